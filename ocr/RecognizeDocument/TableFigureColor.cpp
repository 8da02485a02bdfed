// Tables, figures and line-like regions of a colour page.
#include "ocr/RecognizeDocument/TableFigureColor.h"

#include "ocr/Lineexe/Nest2d.h"
#include "ocr/Lineexe/RuledLines.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/RedStamp.h"
#include "ocr/RecognizeDocument/TableFrame.h"
#include "ocr/RecognizeDocument/TextBlockColor.h"
#include "ocr/Ryouiki/AreaDiscretionColor.h"
#include "ocr/Ryouiki/AreaSet.h"
#include "ocr/Ryouiki/Discriminate.h"
#include "ocr/Ryouiki/DottedGrids.h"
#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/Ryouiki/SegmentGroups.h"
#include "ocr/base/BitmapInfoUtil.h"
#include "ocr/base/CompanionModules.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/Profiler.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "ocr/base/tools/SizeHistogram.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace table_figure_color_impl {

constexpr int kListFigures = 0, kListSeparators = 2, kListLines = 4;

inline int comp_size(const LabelRect& r) { return std::max(r.x2 - r.x1 + 1, r.y2 - r.y1 + 1); }

// The components above the size limit (3, raised up to 10 while more than
// 65535 pass it). 8 when none or still too many.
int keep_large_components(const LabelRect* in, int count, LabelRect** out, uint16_t* out_count) {
    *out = nullptr;
    *out_count = 0;
    int limit = 3, kept = 0;
    for (;; ++limit) {
        kept = 0;
        for (int i = 0; i < count; ++i) kept += comp_size(in[i]) > limit;
        if (kept <= 65535 || limit == 10) break;
    }
    if (kept == 0 || kept > 65535) return 8;
    auto* list = static_cast<LabelRect*>(OCR_CALLOC(kept, sizeof(LabelRect)));
    if (!list) return 1;
    int k = 0;
    for (int i = 0; i < count; ++i)
        if (comp_size(in[i]) > limit) list[k++] = in[i];
    *out = list;
    *out_count = static_cast<uint16_t>(kept);
    return 0;
}

int dominant_char_height(const LabelRect* rects, uint16_t count, int* height) {
    uint16_t* hist = nullptr;
    uint16_t largest = 0, peak = 0, lower = 0, upper = 0;
    if (size_histogram_rects(rects, count, &hist, &largest, &peak, kHistogramHeights)) return 1;
    int error = 0;
    *height = histogram_dominant_size(hist, largest, peak, &lower, &upper, &error);
    OCR_FREE(hist);
    return error ? 1 : 0;
}

// The figure-or-not test of a candidate that is no table.
inline bool is_figure(const AreaCandidate& c, int dpi) {
    const int need = std::max(120, static_cast<int>(0.3 * dpi));
    return c.x2 - c.x1 + 1 >= need && c.y2 - c.y1 + 1 >= need;
}

// Five empty candidate lists with room for every candidate each. Null when
// memory runs out.
AreaSet* alloc_candidate_lists(int count) {
    AreaSet* set = area_set_new();
    if (!set) return nullptr;
    for (AreaList& l : set->lists) {
        l.entries = static_cast<AreaEntry*>(OCR_CALLOC(static_cast<size_t>(count), sizeof(AreaEntry)));
        if (!l.entries) {
            area_set_free(set);
            return nullptr;
        }
    }
    return set;
}

void append_entry(AreaList& list, const AreaCandidate& c, uint32_t word) {
    list.entries[list.count++] =
        AreaEntry{c.x1, c.y1, c.x2, c.y2, static_cast<uint16_t>(word & 0xFFFF), static_cast<uint16_t>(word >> 16)};
}

// The nested boxes of the components merged into their enclosing ones.
// 0, or 1 when memory runs out.
int merge_nested_boxes(LabelRect* boxes, uint16_t count, LabelRect** merged, uint16_t* merged_count) {
    *merged = nullptr;
    *merged_count = 0;
    if (!count) return 0;
    *merged = static_cast<LabelRect*>(OCR_CALLOC(count, sizeof(LabelRect)));
    if (!*merged) return 1;
    return nest2d_merge_nested(boxes, count, merged, merged_count) ? 1 : 0;
}

// The dominant mean extent of the boxes, at least `floor` (40 but in the
// cells of a reduced page, see find_table_candidates). 0, or 1 when memory
// runs out.
int dominant_region_size(const LabelRect* boxes, uint16_t count, int* size, uint16_t* length, int floor = 40) {
    uint16_t* hist = nullptr;
    uint16_t peak = 0, lower = 0, upper = 0;
    if (ryoiki_size_histogram(boxes, count, &hist, length, &peak)) return 1;
    int error = 0;
    const int dominant = histogram_dominant_size(hist, *length, peak, &lower, &upper, &error);
    OCR_FREE(hist);
    if (error) return 1;
    *size = std::max(dominant, floor);
    return 0;
}

// A working-page coordinate from one of the page at its input resolution
// (scale s), to the nearest: the document multiplies it by s again.
inline uint16_t to_working(int v, int s) { return static_cast<uint16_t>((v + s / 2) / s); }
void box_to_working(OcrBox& b, int s) {
    b.x1 = to_working(b.x1, s), b.y1 = to_working(b.y1, s);
    b.x2 = to_working(b.x2, s), b.y2 = to_working(b.y2, s);
}

// Every position of a table block read at the input resolution moved onto
// the working page: its box, its lines, its cells' nodes (with the boxes
// they leave out; the closing entry is no position, as when the blocks are
// placed) and its frames. Its image, the result patch, is no page position
// and is kept as it came.
void block_to_working(DocBlock* b, int s) {
    box_to_working(b->box, s);
    for (uint32_t i = 0; b->ruled_lines && i < b->ruled_line_count; ++i)
        if (b->ruled_lines[i]) box_to_working(b->ruled_lines[i]->box, s);
    for (uint32_t i = 0; b->sub_nodes && i < b->sub_node_count; ++i) {
        DocNode* n = b->sub_nodes[i];
        if (!n || n->flags == 0x80000000u) continue;
        box_to_working(n->box, s);
        for (int e = 0; n->exclusions && e < static_cast<int16_t>(n->exclusion_count & 0xFFFF); ++e)
            box_to_working(n->exclusions[e], s);
    }
    for (uint32_t i = 0; b->cells && i < b->cell_count; ++i)
        if (b->cells[i]) box_to_working(b->cells[i]->box, s);
}

// The 1-bit page a candidate is read on by the 1-bit table call: the page
// at its input resolution where the flow works on a reduced copy (scale
// input pixels a working pixel), else the working page's own (scale 1).
// Its pixel (0, 0) is the page's (ox, oy) at that resolution (both 0 for a
// whole page; ox a multiple of 8).
struct OneBitPage {
    const uint8_t* pixels;
    int row_bytes, rows, dpi, scale;
    int ox = 0, oy = 0;
};

OneBitPage full_resolution_page(const FullResolutionPage& f) {
    return OneBitPage{f.bits->pixels, static_cast<int>(f.bits->resolution_rowbytes >> 16),
                      static_cast<int16_t>(f.bits->rows & 0xFFFF),
                      static_cast<int16_t>(f.bits->resolution_rowbytes & 0xFFFF), f.scale};
}

using TensenNiblackFn = int (*)(const void*, const uint8_t*, int, float, float, float, int, int, uint8_t**, int*, int,
                                int, int, int);
using FreeBinFn = int (*)(uint8_t*);

// The window of a grey or colour page binarised for the dots of its dotted
// rules (pixels null when there is none). The binarisation the table steps
// read otherwise removes every component whose box is six pixels or less
// wide and high together, and a dotted rule's dots at 200 dpi (two by
// three pixels) and many at 300 are no larger: on those pages the dotted
// grid's dots were gone before the table library looked for them, and the
// page had no table. Here the same Niblack thresholds are followed by the
// binariser's variant for images that may hold dotted lines, whose size
// limit is taken from the resolution.
struct DottedWindow {
    uint8_t* pixels = nullptr;  // the binariser's image, released through it
    OneBitPage page{};
    DottedWindow() = default;
    DottedWindow(const DottedWindow&) = delete;
    DottedWindow& operator=(const DottedWindow&) = delete;
    ~DottedWindow() {
        if (pixels) reinterpret_cast<FreeBinFn>(binarizer_binding.free_bin_img)(pixels);
    }
};

// The window x1..y2 (page pixels at the resolution dpi, scale of them a
// working pixel) of the 8- or 24-bit page dib into *out; rows_from_top: the
// dib stores its rows from the top under a positive height (the flow's
// copies), else the header's sign says. 0 (also for a page of another
// depth, or when no binariser is bound: *out stays empty), 1 out of memory,
// 8 another binarisation failure.
int binarise_dotted_window(const void* dib, bool rows_from_top, int dpi, int scale, int x1, int y1, int x2, int y2,
                           DottedWindow* out) {
    const auto tensen = reinterpret_cast<TensenNiblackFn>(binarizer_binding.niblack_noise_remove_tensen_fast);
    const auto release = reinterpret_cast<FreeBinFn>(binarizer_binding.free_bin_img);
    if (!dib || !tensen || !release || scale < 1) return 0;
    const auto* head = static_cast<const uint8_t*>(dib);
    int32_t width = 0, height = 0;
    uint16_t depth = 0;
    std::memcpy(&width, head + 4, 4);
    std::memcpy(&height, head + 8, 4);
    std::memcpy(&depth, head + 14, 2);
    if (depth != 8 && depth != 24) return 0;
    const bool bottom_up = height > 0 && !rows_from_top;
    const int rows = height < 0 ? -height : height;
    x2 = std::min(x2, width - 1), y2 = std::min(y2, rows - 1);
    // The window from a byte that is also a whole working pixel, so that the
    // candidates' boxes divide exactly.
    const int x0 = x1 - x1 % (8 * scale);
    if (x0 < 0 || y1 < 0 || x2 < x0 || y2 < y1) return 0;
    // The binariser reads rows as stored under a positive height.
    uint8_t header[40];
    std::memcpy(header, head, sizeof header);
    const int32_t stored = rows;
    std::memcpy(header + 8, &stored, 4);
    const int top = bottom_up ? rows - 1 - y2 : y1, bottom = bottom_up ? rows - 1 - y1 : y2;
    uint8_t* bin = nullptr;
    int stride = 0;
    // Components of three pixels or more whose box is more than dpi / 100 + 1
    // pixels wide and high together (3 at 200 dpi, 4 at 300) are kept: the
    // specks below that are no dots a rule is drawn with. (6 and 3 + dpi /
    // 100 kept no dot at 200 dpi; 4 and 1 + dpi / 100, 3 and 2 + dpi / 100,
    // or 2 and dpi / 100 lost dotted cells there.)
    const int least_pixels = 3, least_size = dpi / 100 + 1;
    const int rc = tensen(header, bmi_bits(dib), 5, -0.1f, 8.0f, 8.0f, least_pixels, least_size, &bin, &stride, x0,
                          top, x2, bottom);
    if (rc || !bin) {
        if (bin) release(bin);
        return rc == 4 ? 1 : 8;  // 4: the binariser's out of memory
    }
    const int h = y2 - y1 + 1;
    if (bottom_up) {
        // Rows from the top, turned in place.
        auto* row = static_cast<uint8_t*>(OCR_MALLOC(static_cast<size_t>(stride)));
        if (!row) {
            release(bin);
            return 1;
        }
        for (int y = 0; y < h / 2; ++y) {
            uint8_t* a = bin + static_cast<size_t>(y) * stride;
            uint8_t* b = bin + static_cast<size_t>(h - 1 - y) * stride;
            std::memcpy(row, a, static_cast<size_t>(stride));
            std::memcpy(a, b, static_cast<size_t>(stride));
            std::memcpy(b, row, static_cast<size_t>(stride));
        }
        OCR_FREE(row);
    }
    out->pixels = bin;
    out->page = OneBitPage{bin, stride, h, dpi, scale, x0, y1};
    return 0;
}

// True when at least half the pixels of row y of p from x1 to x2 are black.
bool half_black_row(const OneBitPage& p, int x1, int x2, int y) {
    const uint8_t* row = p.pixels + static_cast<size_t>(y) * p.row_bytes;
    int black = 0;
    int x = x1;
    for (; x <= x2 && (x & 7); ++x) black += (row[x >> 3] >> (7 - (x & 7))) & 1;
    for (; x + 7 <= x2; x += 8) black += __builtin_popcount(row[x >> 3]);
    for (; x <= x2; ++x) black += (row[x >> 3] >> (7 - (x & 7))) & 1;
    return 2 * black >= x2 - x1 + 1;
}

// The window's top and bottom rows (y1, y2 on p, of a reduced page: scale
// input rows a working row) moved outward, a working row at a time, over
// rows at least half black just outside it, up to 1/20 inch. The
// candidate's box comes from the working page's components, and there the
// Niblack call's grid can lose a thick rule's outer rows: where the rule's
// edge falls between a grid window on the paper and one inside the rule,
// both flat, the grey difference is nil at both and the rows between are
// paper; the rows left fell to the noise removal where a band's end cut
// them off (thick 4455 at 300 dpi: the top frame rule drawn at page rows
// 245-260, held at working rows 128-130 only). The window then began
// inside the rule, on this page whole, and the library read the rule's
// middle from its rows inside the window: the first row's top side 4
// pixels low. A whole working row at a time, so that the library's
// halving of the window keeps its pairing of the page's rows.
void reach_over_cut_rules(const OneBitPage& p, int x1, int x2, int* y1, int* y2) {
    const int s = p.scale, most = p.dpi / 20;
    if (s < 2 || x2 < x1) return;
    for (int moved = 0; moved + s <= most && *y1 - s >= 0; moved += s) {
        bool black = true;
        for (int y = *y1 - s; black && y < *y1; ++y) black = half_black_row(p, x1, x2, y);
        if (!black) break;
        *y1 -= s;
    }
    for (int moved = 0; moved + s <= most && *y2 + s < p.rows; moved += s) {
        bool black = true;
        for (int y = *y2 + 1; black && y <= *y2 + s; ++y) black = half_black_row(p, x1, x2, y);
        if (!black) break;
        *y2 += s;
    }
}

// The candidate read by the 1-bit table call on that page, its blocks
// under a node of their own at working positions (*scratch, null when out
// of memory; free_layout_tree releases it). No cell list: the result
// patch's cells would stand at input positions in the working page's list,
// or twice in it (which the flow does not read). The call's code. grow:
// working pixels the window reaches past the candidate's box on each side;
// with it, on the page (not in a cell), the window's top and bottom also
// reach over the rows of a thick rule the box cut (reach_over_cut_rules).
// other_phase: the window's top one page row off (up, or down at the
// page's top row), so that the library's halving of the window pairs the
// rows the other way.
uint32_t frame_on_one_bit_page(const TableFigureContext& ctx, const OneBitPage& p, const AreaCandidate& c,
                               DocNode** scratch, uint32_t* n, TableFrameRecord** recs, int grow = 0,
                               bool other_phase = false) {
    *n = 0;
    *recs = nullptr;
    const int s = p.scale, g = grow * s;
    *scratch = static_cast<DocNode*>(OCR_CALLOC(1, sizeof(DocNode)));
    if (!*scratch) return 1;
    const int x1 = std::max((c.x1 + ctx.origin_x) * s - p.ox - g, 0);
    int y1 = std::max((c.y1 + ctx.origin_y) * s - p.oy - g, 0);
    if (other_phase) y1 += y1 > 0 ? -1 : 1;
    const int x2 = std::min((c.x2 + ctx.origin_x + 1) * s - 1 - p.ox + g, p.row_bytes * 8 - 1);
    int y2 = std::min((c.y2 + ctx.origin_y + 1) * s - 1 - p.oy + g, p.rows - 1);
    // The page's own candidates only: in a cell the box lies within the
    // host's rules, and a window reaching over them read the host cell as a
    // table of itself, again in its cell, without end.
    if (grow > 0 && !ctx.root->owner) reach_over_cut_rules(p, x1, x2, &y1, &y2);
    const uint32_t c1 = static_cast<uint32_t>(x1) | static_cast<uint32_t>(y1) << 16;
    const uint32_t c2 = static_cast<uint32_t>(x2) | static_cast<uint32_t>(y2) << 16;
    const uint32_t rc = get_table_frame(nullptr, p.pixels, p.row_bytes * 8, p.rows, p.dpi, c1, c2, n, recs, 1, p.ox,
                                        p.oy, *scratch, nullptr, ctx.engine, ctx.options);
    for (uint32_t i = 0; s > 1 && i < (*scratch)->block_count; ++i)
        if ((*scratch)->blocks[i]) block_to_working((*scratch)->blocks[i], s);
    return rc;
}

// The blocks of the scratch node moved to the end of the root's list. 0, 1
// out of memory (the scratch node keeps them).
int adopt_blocks(DocNode* root, DocNode* scratch) {
    if (!scratch->block_count) return 0;
    auto** grown = static_cast<DocBlock**>(
        OCR_REALLOC(root->blocks, (static_cast<size_t>(root->block_count) + scratch->block_count) * sizeof(DocBlock*)));
    if (!grown) return 1;
    root->blocks = grown;
    for (uint32_t i = 0; i < scratch->block_count; ++i) {
        DocBlock* b = scratch->blocks[i];
        if (b) b->node = root;
        root->blocks[root->block_count++] = b;
        scratch->blocks[i] = nullptr;
    }
    scratch->block_count = 0;
    return 0;
}

// A cell node that can hold text: the closing entry and the slivers no
// character fits in (narrower or lower than `least` pixels: the grey path
// gives such a row or column of cells between a rule's two edges, or
// beside a frame's side, where none is drawn) are left out.
inline bool text_cell(const DocNode* n, int least) {
    return n && n->flags != 0x80000000u && n->box.x2 - n->box.x1 + 1 >= least && n->box.y2 - n->box.y1 + 1 >= least;
}

// The table blocks of a node from `first` on: how many, their cells that
// can hold text and the box they lie in together. A cell given twice in a
// block (a second node with the same box: the grey path gives a table's
// last columns twice on some colour pages whose words touch the rules)
// counts once.
struct TableSpan {
    uint32_t tables = 0, cells = 0;
    OcrBox box{0xFFFF, 0xFFFF, 0, 0};
};
TableSpan tables_from(const DocNode* node, uint32_t first, int least) {
    TableSpan t;
    const auto same = [](const OcrBox& a, const OcrBox& b) {
        return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
    };
    for (uint32_t i = first; node && i < node->block_count; ++i) {
        const DocBlock* b = node->blocks[i];
        if (!b || b->kind != kDocBlockTable) continue;
        ++t.tables;
        t.box = OcrBox{std::min(t.box.x1, b->box.x1), std::min(t.box.y1, b->box.y1), std::max(t.box.x2, b->box.x2),
                       std::max(t.box.y2, b->box.y2)};
        for (uint32_t k = 0; b->sub_nodes && k < b->sub_node_count; ++k) {
            const DocNode* c = b->sub_nodes[k];
            if (!text_cell(c, least)) continue;
            bool twice = false;
            for (uint32_t j = 0; !twice && j < k; ++j)
                twice = text_cell(b->sub_nodes[j], least) && same(b->sub_nodes[j]->box, c->box);
            t.cells += !twice;
        }
    }
    return t;
}

// True when a cell of the table blocks of `one` that can hold text holds
// the point.
bool holds_middle(const DocNode& one, int x, int y, int least) {
    for (uint32_t j = 0; j < one.block_count; ++j) {
        const DocBlock* t = one.blocks[j];
        if (!t || t->kind != kDocBlockTable) continue;
        for (uint32_t k = 0; t->sub_nodes && k < t->sub_node_count; ++k) {
            const DocNode* h = t->sub_nodes[k];
            if (text_cell(h, least) && x >= h->box.x1 && x <= h->box.x2 && y >= h->box.y1 && y <= h->box.y2)
                return true;
        }
    }
    return false;
}

// The cells of the table blocks of a node from `first` on that can hold
// text, each place once: a cell whose middle lies inside a cell of an
// earlier block is not counted again. Around thick rules the grey path may
// give one candidate's table in several overlapping blocks, and the cells
// where they overlap came twice into their count. With `beside` (the box
// of the table blocks of `one`), a cell narrower than `narrow` whose middle
// lies left or right of that box is not counted either, nor a cell
// narrower or lower than `narrow` whose middle lies within the box's rows
// and in no cell of `one` that can hold text (see
// classify_table_candidates).
uint32_t distinct_cells(const DocNode* node, uint32_t first, int least, const OcrBox* beside = nullptr,
                        int narrow = 0, const DocNode* one = nullptr) {
    uint32_t n = 0;
    for (uint32_t i = first; node && i < node->block_count; ++i) {
        const DocBlock* b = node->blocks[i];
        if (!b || b->kind != kDocBlockTable) continue;
        for (uint32_t k = 0; b->sub_nodes && k < b->sub_node_count; ++k) {
            const DocNode* c = b->sub_nodes[k];
            if (!text_cell(c, least)) continue;
            const int mx = (c->box.x1 + c->box.x2) / 2, my = (c->box.y1 + c->box.y2) / 2;
            if (beside && (mx < beside->x1 || mx > beside->x2) && c->box.x2 - c->box.x1 + 1 < narrow) continue;
            if (beside && one && my >= beside->y1 && my <= beside->y2 &&
                (c->box.x2 - c->box.x1 + 1 < narrow || c->box.y2 - c->box.y1 + 1 < narrow) &&
                !holds_middle(*one, mx, my, least))
                continue;
            // A cell given twice in its block (the same box) counts once, as
            // in tables_from.
            bool again = false;
            for (uint32_t m = 0; !again && m < k; ++m) {
                const DocNode* d = b->sub_nodes[m];
                again = text_cell(d, least) && d->box.x1 == c->box.x1 && d->box.y1 == c->box.y1 &&
                        d->box.x2 == c->box.x2 && d->box.y2 == c->box.y2;
            }
            for (uint32_t j = first; !again && j < i; ++j) {
                const DocBlock* e = node->blocks[j];
                if (!e || e->kind != kDocBlockTable) continue;
                for (uint32_t m = 0; !again && e->sub_nodes && m < e->sub_node_count; ++m) {
                    const DocNode* d = e->sub_nodes[m];
                    again = text_cell(d, least) && mx >= d->box.x1 && mx <= d->box.x2 && my >= d->box.y1 &&
                            my <= d->box.y2;
                }
            }
            n += !again;
        }
    }
    return n;
}

// A side of a cell that no drawn rule gives: none, or a colour boundary
// (kinds 6 to 8).
inline bool undrawn(const DocRuledLine* l) { return !l || l->kind >= 6; }

// True when the table blocks of a node from `first` on have cells and
// no cell among them has a drawn side: each of its four sides is missing
// or a colour boundary. Such a table is the edge of a shaded area, not a
// grid of rules.
bool no_drawn_side(const DocNode* node, uint32_t first) {
    bool any = false;
    for (uint32_t i = first; node && i < node->block_count; ++i) {
        const DocBlock* b = node->blocks[i];
        if (!b || b->kind != kDocBlockTable) continue;
        for (uint32_t k = 0; b->sub_nodes && k < b->sub_node_count; ++k) {
            const DocNode* c = b->sub_nodes[k];
            if (!c || c->flags == 0x80000000u) continue;
            if (!undrawn(c->border_top) || !undrawn(c->border_bottom) || !undrawn(c->border_left) ||
                !undrawn(c->border_right))
                return false;
            any = true;
        }
    }
    return any;
}

// 1 (top) or 2 (bottom) when the cell lies wholly above or below the
// 1-bit reading's table (within `margin`), its middle across the table's
// box, and its side away from the table is not drawn: a cell of a table's
// open first or last row (a table without a frame, whose outer rows no
// rule closes); else 0. The 1-bit call gives no cell there, as none is
// drawn, where the grey path closes it at a colour boundary. The table's
// top and bottom are read at the cell's middle, from the 1-bit cells over
// it (the box where none is): on a skewed page an open row's cell at the
// table's lower end reaches past the box's top, set by its higher end, by
// the skew over the width (frameless seeds 832 and 934 at 200 dpi, a degree
// over 1,000 pixels, lost every cell to the grey path's unskewed table).
// Only rows: the 1-bit call closes an open first or last column at its
// rules' ends, so a column it lacks is one it lost. With the 1-bit page
// given, a side away from the table that the grey path read as a rule
// but along which the page has none is not drawn either: the grey path
// closes an open row at the ends of the column rules that run on into it
// (frameless 2939 at 300 dpi, 11369) and at a row of speckles.
bool rule_along(const OneBitPage& p, const DocRuledLine& l, const DocNode& c, bool vertical);
int open_edge_cell(const DocNode& c, const DocNode& one, const OcrBox& box, int margin, int least,
                   const OneBitPage* page = nullptr) {
    const int mx = (c.box.x1 + c.box.x2) / 2;
    if (mx < box.x1 || mx > box.x2) return 0;
    int top = 0xFFFF, bottom = -1;
    for (uint32_t j = 0; j < one.block_count; ++j) {
        const DocBlock* t = one.blocks[j];
        if (!t || t->kind != kDocBlockTable) continue;
        for (uint32_t k = 0; t->sub_nodes && k < t->sub_node_count; ++k) {
            const DocNode* h = t->sub_nodes[k];
            if (!text_cell(h, least) || mx < h->box.x1 || mx > h->box.x2) continue;
            top = std::min(top, static_cast<int>(h->box.y1));
            bottom = std::max(bottom, static_cast<int>(h->box.y2));
        }
    }
    if (bottom < 0) top = box.y1, bottom = box.y2;
    top = std::max(top, static_cast<int>(box.y1));
    bottom = std::min(bottom, static_cast<int>(box.y2));
    const auto open_side = [&](const DocRuledLine* l) {
        return undrawn(l) || (page && !rule_along(*page, *l, c, false));
    };
    if (c.box.y2 <= top + margin && open_side(c.border_top)) return 1;
    if (c.box.y1 >= bottom - margin && open_side(c.border_bottom)) return 2;
    return 0;
}

// True when the table blocks of `one` hold the table the blocks of `node`
// from `first` on give: each of those blocks inside their common box and
// the middle of each of its cells that can hold text inside one of them,
// within `margin` pixels. Cells of an open first or last row beyond their
// common box are left out, the blocks' boxes read without them, and
// counted in *open.
bool covers(const DocNode& one, const DocNode& node, uint32_t first, int margin, int least, uint32_t* open,
            const OneBitPage* page) {
    *open = 0;
    const TableSpan u = tables_from(&one, 0, least);
    const auto within = [margin](const OcrBox& outer, int x1, int y1, int x2, int y2) {
        return x1 >= outer.x1 - margin && y1 >= outer.y1 - margin && x2 <= outer.x2 + margin &&
               y2 <= outer.y2 + margin;
    };
    for (uint32_t i = first; i < node.block_count; ++i) {
        const DocBlock* b = node.blocks[i];
        if (!b || b->kind != kDocBlockTable) continue;
        // The block's box where open row cells stand beyond the common box:
        // that side is read at the common box's.
        OcrBox box = b->box;
        for (uint32_t k = 0; b->sub_nodes && k < b->sub_node_count; ++k) {
            const DocNode* c = b->sub_nodes[k];
            const int side = text_cell(c, least) ? open_edge_cell(*c, one, u.box, margin, least, page) : 0;
            if (!side) continue;
            ++*open;
            if (side == 1) box.y1 = std::max(box.y1, u.box.y1);
            else box.y2 = std::min(box.y2, u.box.y2);
        }
        // A side of the block's box that reaches past every one of its
        // cells (an open row the grey path bounded but gave no cell, at a
        // colour boundary or the window's side) is read at its cells'
        // reach, where the 1-bit reading has them all.
        int reach[4] = {0xFFFF, 0xFFFF, -1, -1};
        for (uint32_t k = 0; b->sub_nodes && k < b->sub_node_count; ++k) {
            const DocNode* c = b->sub_nodes[k];
            if (!text_cell(c, least) || open_edge_cell(*c, one, u.box, margin, least, page)) continue;
            reach[0] = std::min(reach[0], static_cast<int>(c->box.x1));
            reach[1] = std::min(reach[1], static_cast<int>(c->box.y1));
            reach[2] = std::max(reach[2], static_cast<int>(c->box.x2));
            reach[3] = std::max(reach[3], static_cast<int>(c->box.y2));
        }
        if (reach[2] >= 0) {
            box.x1 = std::max<int>(box.x1, reach[0]), box.y1 = std::max<int>(box.y1, reach[1]);
            box.x2 = std::min<int>(box.x2, reach[2]), box.y2 = std::min<int>(box.y2, reach[3]);
        }
        if (!within(u.box, box.x1, box.y1, box.x2, box.y2)) return false;
        for (uint32_t k = 0; b->sub_nodes && k < b->sub_node_count; ++k) {
            const DocNode* c = b->sub_nodes[k];
            if (!text_cell(c, least) || open_edge_cell(*c, one, u.box, margin, least, page)) continue;
            const int mx = (c->box.x1 + c->box.x2) / 2, my = (c->box.y1 + c->box.y2) / 2;
            bool held = false;
            for (uint32_t j = 0; !held && j < one.block_count; ++j) {
                const DocBlock* t = one.blocks[j];
                held = t && t->kind == kDocBlockTable && within(t->box, mx, my, mx, my);
            }
            if (!held) return false;
        }
    }
    return true;
}

// True when a rule of the 1-bit page runs along the grey path's line `l`
// over the extent of the cell `c` (working pixels): along a vertical line
// the page's rows over the cell's height (along a horizontal one its
// columns over the cell's width) with ink in the line's box, a working
// pixel wider each side. A drawn rule inks nearly all of them, a dotted or
// dashed one many short runs spread over the whole extent; the strokes of
// a word that the grey path read as a line ink one to three runs over the
// word's height, well under half of them. A skewed rule's box is rows
// high, and where the rule is not drawn (across a merged cell) the letters
// of a word on its row cross that band in many runs, but only over the
// word's width: runs with a stretch of no ink longer than a tenth of an
// inch (a dotted or dashed rule's gaps are a few pixels) are no rule.
bool rule_along(const OneBitPage& p, const DocRuledLine& l, const DocNode& c, bool vertical) {
    const int s = p.scale;
    const int lo = (vertical ? std::min(l.box.x1, l.box.x2) : std::min(l.box.y1, l.box.y2)) - 1;
    const int hi = (vertical ? std::max(l.box.x1, l.box.x2) : std::max(l.box.y1, l.box.y2)) + 1;
    const int a1 = std::max(lo * s - (vertical ? p.ox : p.oy), 0);
    const int a2 = std::min((hi + 1) * s - 1 - (vertical ? p.ox : p.oy), vertical ? p.row_bytes * 8 - 1 : p.rows - 1);
    const int b1 = std::max((vertical ? c.box.y1 : c.box.x1) * s - (vertical ? p.oy : p.ox), 0);
    const int b2 = std::min(((vertical ? c.box.y2 : c.box.x2) + 1) * s - 1 - (vertical ? p.oy : p.ox),
                            vertical ? p.rows - 1 : p.row_bytes * 8 - 1);
    if (a2 < a1 || b2 < b1) return true;  // nothing to read: taken as drawn
    const auto black = [&p](int x, int y) {
        return (p.pixels[static_cast<size_t>(y) * p.row_bytes + (x >> 3)] >> (7 - (x & 7))) & 1;
    };
    int inked = 0, runs = 0, gap = 0, widest_gap = 0;
    bool in_run = false;
    for (int b = b1; b <= b2; ++b) {
        bool ink = false;
        for (int a = a1; a <= a2 && !ink; ++a) ink = vertical ? black(a, b) : black(b, a);
        inked += ink;
        runs += ink && !in_run;
        in_run = ink;
        gap = ink ? 0 : gap + 1;
        widest_gap = std::max(widest_gap, gap);
    }
    return 2 * inked >= b2 - b1 + 1 || (runs > 3 && widest_gap * 10 <= p.dpi);
}

// The grey path's cells that stand inside a cell of the 1-bit reading which
// holds a table of its own, a nested table: how many (in *hosted). The 1-bit
// call gives a host cell whole and leaves the table in it to the nested pass
// over the cells, where the grey path reads the inner table's rules into the
// outer table and cuts the host into pieces, so those pieces are no cells
// the 1-bit reading lost. A 1-bit cell is looked into only when the middles
// of two or more of the grey path's cells lie in it, and counts as a host
// when the 1-bit call finds a table of at least two cells inside its box
// (one working pixel in, clear of its rules); a cell that merges rows or
// columns the grey path keeps apart holds no table. Such a cell where no
// rule of the 1-bit page runs along any of the grey path's lines that cut
// it holds pieces of itself (cut at a word's strokes): all but one of the
// grey cells in it are counted in *pieces. So a rule the 1-bit reading
// lost, which is on the page, still turns it down. 0, or 1 when memory
// runs out.
int hosted_cells(const TableFigureContext& ctx, const OneBitPage& p, const DocNode& one, const DocNode& node,
                 uint32_t first, int least, const OcrBox& open_box, int margin, uint32_t* hosted,
                 uint32_t* pieces) {
    *hosted = 0;
    *pieces = 0;
    const auto middle_in = [](const DocNode& c, const OcrBox& b) {
        const int mx = (c.box.x1 + c.box.x2) / 2, my = (c.box.y1 + c.box.y2) / 2;
        return mx >= b.x1 && mx <= b.x2 && my >= b.y1 && my <= b.y2;
    };
    const auto grey_cells = [&](const auto& visit) {
        for (uint32_t i = first; i < node.block_count; ++i) {
            const DocBlock* b = node.blocks[i];
            if (!b || b->kind != kDocBlockTable) continue;
            for (uint32_t k = 0; b->sub_nodes && k < b->sub_node_count; ++k) {
                const DocNode* c = b->sub_nodes[k];
                if (text_cell(c, least) && !open_edge_cell(*c, one, open_box, margin, least, &p)) visit(*c);
            }
        }
    };
    for (uint32_t j = 0; j < one.block_count; ++j) {
        const DocBlock* t = one.blocks[j];
        if (!t || t->kind != kDocBlockTable) continue;
        for (uint32_t k = 0; t->sub_nodes && k < t->sub_node_count; ++k) {
            const DocNode* h = t->sub_nodes[k];
            if (!text_cell(h, least)) continue;
            const OcrBox& hb = h->box;
            uint32_t inside = 0;
            grey_cells([&](const DocNode& c) { inside += middle_in(c, hb); });
            if (inside < 2 || hb.x2 - hb.x1 < 2 || hb.y2 - hb.y1 < 2 || hb.x1 <= ctx.origin_x || hb.y1 <= ctx.origin_y)
                continue;
            const AreaCandidate in{static_cast<uint16_t>(hb.x1 + 1 - ctx.origin_x),
                                   static_cast<uint16_t>(hb.y1 + 1 - ctx.origin_y),
                                   static_cast<uint16_t>(hb.x2 - 1 - ctx.origin_x),
                                   static_cast<uint16_t>(hb.y2 - 1 - ctx.origin_y), 0, 0};
            DocNode* scratch = nullptr;
            uint32_t n = 0;
            TableFrameRecord* recs = nullptr;
            const uint32_t rc = frame_on_one_bit_page(ctx, p, in, &scratch, &n, &recs);
            free_table_frame_records(n, recs);
            const bool host = rc == 0 && n && scratch && tables_from(scratch, 0, least).cells >= 2;
            free_layout_tree(nullptr, scratch);
            if (!scratch) return 1;
            if (host) {
                *hosted += inside;
                continue;
            }
            // No table in it: where no rule of the 1-bit page runs along any
            // of the grey path's lines that cut it (lines well inside it),
            // the grey cells in it are pieces of this one drawn cell, cut at
            // a word's strokes; they count as one.
            bool cut = false;
            grey_cells([&](const DocNode& c) {
                if (cut || !middle_in(c, hb)) return;
                const DocRuledLine* sides[4] = {c.border_left, c.border_right, c.border_top, c.border_bottom};
                for (int e = 0; e < 4 && !cut; ++e) {
                    const DocRuledLine* l = sides[e];
                    if (!l) continue;
                    const bool vertical = e < 2;
                    const int at = vertical ? (l->box.x1 + l->box.x2) / 2 : (l->box.y1 + l->box.y2) / 2;
                    const bool within = vertical ? at > hb.x1 + margin && at < hb.x2 - margin
                                                 : at > hb.y1 + margin && at < hb.y2 - margin;
                    cut = within && rule_along(p, *l, c, vertical);
                }
            });
            if (!cut) *pieces += inside - 1;
        }
    }
    return 0;
}

// Calls f(block, k) for each cell k that can hold text of the table blocks
// of a node from `first` on, until f answers false; false then.
template <class F>
bool each_text_cell(const DocNode* node, uint32_t first, int least, F&& f) {
    for (uint32_t i = first; node && i < node->block_count; ++i) {
        const DocBlock* b = node->blocks[i];
        if (!b || b->kind != kDocBlockTable) continue;
        for (uint32_t k = 0; b->sub_nodes && k < b->sub_node_count; ++k)
            if (text_cell(b->sub_nodes[k], least) && !f(*b, k)) return false;
    }
    return true;
}

// The area of the cells that can hold text of the table blocks of a node
// from `first` on, a cell given twice in a block counted once.
int64_t cells_area(const DocNode* node, uint32_t first, int least) {
    int64_t area = 0;
    each_text_cell(node, first, least, [&](const DocBlock& b, uint32_t k) {
        const DocNode* c = b.sub_nodes[k];
        bool twice = false;
        for (uint32_t j = 0; !twice && j < k; ++j) {
            const DocNode* o = b.sub_nodes[j];
            twice = text_cell(o, least) && o->box.x1 == c->box.x1 && o->box.y1 == c->box.y1 &&
                    o->box.x2 == c->box.x2 && o->box.y2 == c->box.y2;
        }
        if (!twice) area += int64_t{c->box.x2 - c->box.x1 + 1} * (c->box.y2 - c->box.y1 + 1);
        return true;
    });
    return area;
}

// A cell's side e (left, top, right, bottom) where its rule crosses the
// middle of the cell, in working pixels; the box's side where it has no
// rule. A cell's box may end at its words, not at its rule: a word by the
// side rule gave the two readings' boxes of one cell 6 pixels apart where
// their rules lay a pixel apart.
int cell_side(const DocNode& c, int e) {
    const DocRuledLine* l = e == 0 ? c.border_left : e == 1 ? c.border_top : e == 2 ? c.border_right : c.border_bottom;
    const int own = e == 0 ? c.box.x1 : e == 1 ? c.box.y1 : e == 2 ? c.box.x2 : c.box.y2;
    if (!l) return own;
    const bool vertical = e == 0 || e == 2;
    const int along = vertical ? (c.box.y1 + c.box.y2) / 2 : (c.box.x1 + c.box.x2) / 2;
    const int a0 = vertical ? l->box.y1 : l->box.x1, a1 = vertical ? l->box.y2 : l->box.x2;
    const int c0 = vertical ? l->box.x1 : l->box.y1, c1 = vertical ? l->box.x2 : l->box.y2;
    if (a1 == a0) return (c0 + c1) / 2;
    return c0 + static_cast<int>(int64_t{c1 - c0} * (along - a0) / (a1 - a0));
}

// True when every cell that can hold text of the table blocks of `first`
// from first_block on has a cell of the table blocks of `other` whose
// sides (cell_side) lie within `slack` working pixels of its own.
bool keeps_every_cell(const DocNode* first, uint32_t first_block, const DocNode* other, int least, int slack) {
    const auto near = [slack](const DocNode& a, const DocNode& b) {
        for (int e = 0; e < 4; ++e)
            if (std::abs(cell_side(a, e) - cell_side(b, e)) > slack) return false;
        return true;
    };
    return each_text_cell(first, first_block, least, [&](const DocBlock& b, uint32_t k) {
        const DocNode& c = *b.sub_nodes[k];
        // kept: some cell of the other reading lies near it (the search stops there).
        return !each_text_cell(other, 0, least,
                               [&](const DocBlock& t, uint32_t m) { return !near(*t.sub_nodes[m], c); });
    });
}

// A dotted grid's candidate read once more with its window's top one page
// row off, on the 1-bit page p, where the first reading's cells (the
// blocks from first_block on) leave part of the grid out. The table
// library labels a page above 100 dpi at half its resolution, each
// labelling pixel the OR of two by two page pixels paired from the
// window's top: a dash or a dot's gap and a rule's rows fall into
// labelling pixels one way or the other by the top row's parity, and a
// dotted or dashed rule that the one pairing chains can be lost in the
// other, with the cells it closes (dashed seed 43, 300 dpi: the right
// frame rule and the last column's 7 cells; dotted seed 163: a column rule,
// the grid read as two tables with three columns between them missing).
// The grid's box is the candidate's less the margin it was widened by; the
// first reading stands when its cells cover nine tenths of it. Else the
// other reading's blocks and records stand in for the first's where its
// cells cover a twentieth of that box more and are more; else, or when it
// fails, the first reading stays. By area first: at the other parity a
// rule may also be split in two or read a pixel or two off, and more cells
// alone were no better reading (dotted seeds 112, 122 and 149); and more
// area alone can be two lost corner cells made up by three run together
// (dashed seed 107). A reading that keeps every cell of the first (each
// side within half the least cell: a rule's width read at the other
// parity) and has more stands in as well, whatever area it adds: a scan's
// sampling moves a page by a pixel, and a grid's last cell, whose bottom
// rule a word touches, was lost at one parity and found at the other, a
// fiftieth of the grid. The cells are compared at their rules (cell_side):
// a cell's box can end at a word by its side rule, and the two readings of
// one cell then lay 6 pixels apart by their boxes, a pixel by their rules
// (dashed seed 2340 at 200 dpi: its last cell came back only so).
// 0, 1 out of memory.
int read_dotted_other_phase(const TableFigureContext& ctx, const OneBitPage& p, const AreaCandidate& c,
                            uint32_t first_block, uint32_t* n, TableFrameRecord** recs) {
    const int least = p.dpi / (20 * p.scale);  // the blocks stand at working positions
    const int margin = std::max(p.dpi, 20) / 20 / p.scale;
    const int64_t grid = int64_t{std::max(c.x2 - c.x1 + 1 - 2 * margin, 1)} * std::max(c.y2 - c.y1 + 1 - 2 * margin, 1);
    const int64_t first = cells_area(ctx.root, first_block, least);
    if (first * 10 >= grid * 9) return 0;
    DocNode* scratch = nullptr;
    uint32_t fn = 0;
    TableFrameRecord* frecs = nullptr;
    const uint32_t frc = frame_on_one_bit_page(ctx, p, c, &scratch, &fn, &frecs, 0, true);
    if (!scratch) return 1;
    int rc = 0;
    if (frc == 0 && fn && tables_from(scratch, 0, least).cells > tables_from(ctx.root, first_block, least).cells &&
        ((cells_area(scratch, 0, least) - first) * 20 > grid ||
         (cells_area(scratch, 0, least) > first && keeps_every_cell(ctx.root, first_block, scratch, least, least / 2)))) {
        while (ctx.root->block_count > first_block) remove_layout_block(ctx.root->blocks[ctx.root->block_count - 1]);
        if (adopt_blocks(ctx.root, scratch)) rc = 1;
        free_table_frame_records(*n, *recs);
        *n = fn, *recs = frecs;
        fn = 0, frecs = nullptr;
    }
    free_table_frame_records(fn, frecs);
    free_layout_tree(nullptr, scratch);
    return rc;
}

int classify_table_candidates(const TableFigureContext& ctx, const AreaCandidate* cand, int count, AreaSet* set,
                              const DottedWindow& dots) {
    const int dpi = static_cast<int16_t>(ctx.page->resolution_rowbytes & 0xFFFF);
    const int row_bytes = static_cast<int>(ctx.page->resolution_rowbytes >> 16);
    const int rows = static_cast<int16_t>(ctx.page->rows & 0xFFFF);
    // A grey or colour page's candidates are read again by the 1-bit call:
    // at the input resolution where the flow works on a reduced copy, else
    // (200 dpi and below) on the working page's own 1-bit image with its
    // thick rules filled (the flow's make_table_step_page), or as it is
    // where the flow gave none.
    const bool grey = ctx.dib && dib_palette_size(ctx.dib) != 2;
    const OneBitPage one_bit = ctx.full     ? full_resolution_page(*ctx.full)
                               : ctx.reread ? full_resolution_page(*ctx.reread)
                                            : OneBitPage{ctx.table_bits, row_bytes, rows, dpi, 1};
    for (int i = 0; i < count; ++i) {
        if (notify_progress(ctx.options, ctx.root)) {
            *ctx.stop = 1;
            return 0;
        }
        const AreaCandidate& c = cand[i];
        uint32_t n = 0;
        TableFrameRecord* recs = nullptr;
        if (ctx.engine != 2) {
            const uint32_t c1 = static_cast<uint32_t>(c.x1 + ctx.origin_x) | static_cast<uint32_t>(c.y1 + ctx.origin_y) << 16;
            const uint32_t c2 = static_cast<uint32_t>(c.x2 + ctx.origin_x) | static_cast<uint32_t>(c.y2 + ctx.origin_y) << 16;
            const bool dotted = c.spare == kDottedGridCandidate;
            uint32_t rc = 0;
            if (dotted && (ctx.full || dots.pixels)) {
                // A dotted grid found on the page at its input resolution
                // (the working page's dots are too small for a dotted line)
                // is read there, on its 1-bit form, and its blocks moved to
                // the working page; a grey or colour page's grid on the
                // window binarised for its dots, where it was found.
                DocNode* scratch = nullptr;
                const OneBitPage& page = dots.pixels ? dots.page : one_bit;
                const uint32_t first_block = ctx.root->block_count;
                rc = frame_on_one_bit_page(ctx, page, c, &scratch, &n, &recs);
                if (scratch && (rc == 0 || rc == 3 || rc == 8) && adopt_blocks(ctx.root, scratch)) rc = 1;
                free_layout_tree(nullptr, scratch);
                if (!scratch) rc = 1;
                if ((rc == 0 || rc == 3 || rc == 8) && read_dotted_other_phase(ctx, page, c, first_block, &n, &recs))
                    rc = 1;
                else if ((rc == 3 || rc == 8) && n)
                    rc = 0;  // the other reading gave the table
            } else {
                // A dotted grid's candidate is read on the 1-bit page: the
                // extraction for grey and colour pages has no candidate for a
                // grid of dots, where the 1-bit one finds it by its dots.
                const void* dib = dotted ? nullptr : ctx.dib;
                const uint32_t first_block = ctx.root->block_count;
                rc = get_table_frame(dib, ctx.table_bits, row_bytes * 8, rows, dpi, c1, c2, &n, &recs, 1, 0, 0,
                                     ctx.root, ctx.cells, ctx.engine, ctx.options);
                if (dotted && (rc == 0 || rc == 3 || rc == 8)) {
                    if (read_dotted_other_phase(ctx, OneBitPage{ctx.table_bits, row_bytes, rows, dpi, 1}, c,
                                                first_block, &n, &recs))
                        rc = 1;
                    else if (rc != 0 && n)
                        rc = 0;  // the other reading gave the table
                }
                if (rc == 0 && n && grey && !dotted && ctx.root->block_count > first_block) {
                    // The grey and colour path records each line from the
                    // top left of its box to the bottom right whichever way
                    // the rule slopes: on a skewed page the cells' sides at
                    // their middles lie several pixels off, a wrong result.
                    // The 1-bit call follows the rules. Where its reading of
                    // the candidate gives a table that holds this one (the
                    // grey path's blocks and the middles of its cells inside
                    // its blocks, no failure) with at least nine in ten as
                    // many cells, its blocks stand in for the grey path's,
                    // as a dotted grid's do. Nine in ten, not as many: the
                    // grey path also gives cells where none is drawn (a
                    // column beside a frame's side, a cell split by a line
                    // that is not there), and slivers no character fits in
                    // are not counted at all. Any other outcome keeps the
                    // grey path's blocks as they are. (Their lines took the
                    // ends of their 1-bit twins where the whole grid paired
                    // line for line; that case now takes the 1-bit blocks.)
                    DocNode* scratch = nullptr;
                    uint32_t fn = 0;
                    TableFrameRecord* frecs = nullptr;
                    // The candidate's box comes from the reduced page, where
                    // a rule's end that covers only part of a working pixel
                    // can be lost: the window reaches a working pixel past
                    // it, so that the rows of a table without an outer frame
                    // keep their first page pixels (a window at the box put
                    // the border that closes the first column two pixels
                    // inside the drawn ends, and its cells off).
                    const uint32_t frc =
                        frame_on_one_bit_page(ctx, one_bit, c, &scratch, &fn, &frecs, one_bit.scale > 1 ? 1 : 0);
                    free_table_frame_records(fn, frecs);
                    const int tolerance = std::max(2, dpi / 50);
                    const int least = dpi / 20;
                    const TableSpan theirs = tables_from(scratch, 0, least);
                    // A column of slivers beyond the side of the 1-bit
                    // reading's table (narrower than 1/10 inch, their middles
                    // outside its box) is no column it lost: in a host cell
                    // the grey path closes the strip of paper between the
                    // host's rule and the sub-table's frame at the window's
                    // side as a column of cells, where none is drawn, and
                    // the sub-table's 1-bit reading, every drawn cell, had
                    // too few against it (four against five or six). Such
                    // cells are left out of the grey path's count, and so is
                    // a strip narrower or lower than 1/10 inch within the
                    // 1-bit table's rows whose middle lies in none of its
                    // cells: on a skewed page the grey path's box of a rule
                    // is the rule's width and the skew's rise wide, and the
                    // strip inside a thick rule's box, or between a side
                    // rule's box and the frame's side, came as a row or
                    // column of cells wider than the least a character fits
                    // in; the 1-bit reading of every drawn cell was turned
                    // down for three too few, and the grey path's lines,
                    // straight across the page, put every cell off.
                    const uint32_t mine =
                        distinct_cells(ctx.root, first_block, least, theirs.tables ? &theirs.box : nullptr, dpi / 10,
                                       scratch);
                    // The cells of an open first or last row (a frameless
                    // table's) are not drawn cells: the 1-bit reading, which
                    // gives none there, is held to the rest. The grey path's
                    // cells are counted once a place (distinct_cells): where
                    // it gave the table in overlapping blocks the overlap
                    // counted twice, and a 1-bit reading with every drawn
                    // cell was turned down (thick rules at 200 dpi).
                    uint32_t open = 0, hosted = 0, pieces = 0;
                    const bool held = frc == 0 && fn && scratch && theirs.tables &&
                                      covers(*scratch, *ctx.root, first_block, 4 * tolerance, least, &open, &one_bit);
                    const uint32_t drawn = mine > open ? mine - open : 0;
                    // The pieces the grey path cuts a host cell into are
                    // left out of its count, as the open rows' cells are.
                    if (held && theirs.cells * 10 < drawn * 9 &&
                        hosted_cells(ctx, one_bit, *scratch, *ctx.root, first_block, least, theirs.box,
                                     4 * tolerance, &hosted, &pieces)) {
                        free_table_frame_records(n, recs);
                        free_layout_tree(nullptr, scratch);
                        return 1;
                    }
                    const uint32_t counted = drawn - std::min(hosted + pieces, drawn);
                    if (held && theirs.cells * 10 >= counted * 9) {
                        while (ctx.root->block_count > first_block)
                            remove_layout_block(ctx.root->blocks[ctx.root->block_count - 1]);
                        if (adopt_blocks(ctx.root, scratch)) rc = 1;
                    } else if (ctx.root->owner && !(frc == 0 && fn && theirs.tables) &&
                               no_drawn_side(ctx.root, first_block)) {
                        // Inside a cell, a table whose cells have no drawn
                        // side, where the 1-bit reading finds no table, is
                        // the edge of the cell's shading: the grey path
                        // closes a halftone-shaded header cell's tint at
                        // colour boundaries as a one-cell table, which came
                        // back as a sub-table no form has. Its blocks are
                        // dropped and the candidate counts as one with no
                        // frame. A sub-table drawn with rules has drawn sides
                        // or a 1-bit reading, and stays.
                        while (ctx.root->block_count > first_block)
                            remove_layout_block(ctx.root->blocks[ctx.root->block_count - 1]);
                        free_table_frame_records(n, recs);
                        n = 0, recs = nullptr;
                    }
                    free_layout_tree(nullptr, scratch);
                    if (!scratch) rc = 1;
                } else if ((rc == 8 || (rc == 0 && !n)) && grey && !dotted && !ctx.root->owner &&
                           ctx.root->block_count == first_block) {
                    // The grey path gave no table on a candidate of the
                    // page, a whole drawn grid lost (a nested form in
                    // colour at 200 dpi), where the 1-bit call reads it.
                    // Its reading stands in when it gives a table of at
                    // least two cells that can hold text; else the
                    // candidate stays without a table. The page's own
                    // candidates only: inside a cell the grey path's "no
                    // table" stands, so no table is made up in a cell.
                    free_table_frame_records(n, recs);
                    n = 0, recs = nullptr;
                    DocNode* scratch = nullptr;
                    const uint32_t frc = frame_on_one_bit_page(ctx, one_bit, c, &scratch, &n, &recs);
                    if (frc == 0 && n && scratch && tables_from(scratch, 0, dpi / 20).cells >= 2) {
                        if (adopt_blocks(ctx.root, scratch)) rc = 1;
                        else rc = 0;
                    } else {
                        free_table_frame_records(n, recs);
                        n = 0, recs = nullptr;
                    }
                    free_layout_tree(nullptr, scratch);
                    if (!scratch) rc = 1;
                }
            }
            if (rc != 0 && rc != 3 && rc != 8) {
                free_table_frame_records(n, recs);
                return static_cast<int>(rc);
            }
        }
        if (n) append_entry(set->lists[0], c, c.index);
        else if (is_figure(c, dpi)) append_entry(set->lists[2], c, c.index);
        free_table_frame_records(n, recs);
    }
    set->lists[0].kind = 0;
    set->lists[2].kind = 2;
    return 0;
}

// The five region lists from the candidates, the separators and the
// split-off ruled lines: figure candidates (list 0), every record (1),
// separators (2, kinds 64 horizontal and 80 vertical), table candidates
// (3) and ruled-line components (4, kind 96).
int regions_from_candidates(const TableFigureContext& ctx, const AreaSet* set, const SeparatorSet& seps,
                            const LabelRect* ruled, uint16_t ruled_count, PtrList* lists) {
    std::vector<RegionBox> figures, tables;
    for (int i = 0; set && i < set->lists[2].count; ++i) {
        const AreaEntry& e = set->lists[2].entries[i];
        figures.push_back(RegionBox{e.x1, e.y1, e.x2, e.y2});
    }
    for (int i = 0; set && i < set->lists[0].count; ++i) {
        const AreaEntry& e = set->lists[0].entries[i];
        tables.push_back(RegionBox{e.x1, e.y1, e.x2, e.y2});
    }
    RegionDiscrimination region{static_cast<uint16_t>(figures.size()), figures.data(),
                                static_cast<uint16_t>(tables.size()), tables.data(), 0, nullptr};
    std::vector<RuledLineEntry> rules;
    for (int i = 0; i < seps.count; ++i) {
        const SeparatorEntry& s = seps.entries[i];
        rules.push_back(RuledLineEntry{s.x1, s.y1, s.x2, s.y2, static_cast<int16_t>(s.kind == 4 ? 4 : 5)});
    }
    const RuledLineList rule_list{static_cast<uint16_t>(rules.size()), rules.data()};
    std::vector<SegComponent> comps(ruled_count);
    for (int i = 0; i < ruled_count; ++i)
        comps[i] = SegComponent{ruled[i].id, ruled[i].x1, ruled[i].y1, ruled[i].x2, ruled[i].y2, {0, 0}};
    PtrList cells{};
    const int rc = segline_groups_from_cells(&region, &rule_list, comps.data(), ruled_count, &lists[1], &lists[3], &lists[kListFigures],
                                             &lists[kListSeparators], &cells, &lists[kListLines], ctx.window_width,
                                             ctx.window_rows);
    OCR_FREE(cells.items);  // holds nothing: no cells are given
    return rc;
}

}  // namespace table_figure_color_impl

int find_table_candidates(const TableFigureContext& ctx, LabelRect* boxes, uint16_t count, AreaSet** candidates,
                          SeparatorSet* separators) {
    namespace impl = table_figure_color_impl;
    *candidates = nullptr;
    int dominant = 0;
    uint16_t length = 0;
    // In a cell, the strips of the cell's own rules that its box takes in
    // along a side (on a skewed page the box of a cell reaches a pixel or
    // two into its rules) are left out of the dominant size: as long as
    // the cell's side, they set it, and a table drawn in the cell (a
    // nested form's sub-table) was then not four times as large and gave
    // no candidate. A strip lies on the window's side or up to two pixels
    // from it, runs along at least half of that side and is no wider than
    // 1/30 inch or 2 pixels (whichever is more) plus a pixel for every 40
    // of its length: its box holds the rule's width and the skewed rule's
    // drift along it. (1/100 inch was too narrow on the working page of a reduced grey
    // or colour page: there the strip of a skewed rule is 3 to 7 pixels
    // wide at 150 dpi, the more the longer the host, and a pixel or two in
    // from the window's side; it set the dominant size, and the host's
    // sub-table gave no candidate.)
    std::vector<LabelRect> inner;
    if (ctx.root->owner) {
        const int dpi = static_cast<int16_t>(ctx.page->resolution_rowbytes & 0xFFFF);
        const int thin = std::max(2, dpi / 30), w = ctx.window_width, h = ctx.window_rows;
        for (uint16_t i = 0; i < count; ++i) {
            const LabelRect& b = boxes[i];
            const int bw = b.x2 - b.x1 + 1, bh = b.y2 - b.y1 + 1;
            const bool strip = (bw <= thin + bh / 40 && 2 * bh >= h && (b.x1 <= 2 || b.x2 >= w - 3)) ||
                               (bh <= thin + bw / 40 && 2 * bw >= w && (b.y1 <= 2 || b.y2 >= h - 3));
            if (!strip) inner.push_back(b);
        }
    }
    const bool strips = !inner.empty() && inner.size() < count;
    // The least dominant size, 40 pixels, is taken at 200 dpi and above.
    // In a cell of a page the flow reads reduced (300 dpi grey and colour
    // pages, worked at 150) it is scaled to the working resolution: 40
    // pixels there is 0.27 inch, a candidate had to be more than an inch
    // across on the mean, and a sub-table of two short rows in its host
    // gave none. The page's own candidates keep 40.
    const int page_dpi = static_cast<int16_t>(ctx.page->resolution_rowbytes & 0xFFFF);
    const int floor = ctx.root->owner && ctx.full && page_dpi > 0 && page_dpi < 200 ? 40 * page_dpi / 200 : 40;
    if (impl::dominant_region_size(strips ? inner.data() : boxes, strips ? static_cast<uint16_t>(inner.size()) : count,
                                   &dominant, &length, floor))
        return 1;
    const int percent = ctx.options ? ctx.options->limit : 0;
    AreaCandidate* cand = nullptr;
    impl::DottedWindow dots;
    bool no_memory = false;
    int n = area_discretion_color(boxes, length, count, dominant, percent, &cand, separators, &no_memory);
    // Out of memory is no page without candidates: the figures and
    // separators would be lost with a success.
    if (no_memory) return 1;
    // Added to the candidates: a grid drawn all in dotted or dashed lines
    // has no block large enough for one, so its page gave no table. The
    // dotted-grid tables the table extraction finds on the whole window
    // (by the grid's dots) that no candidate covers by half are candidates
    // after the others; a page without such a grid keeps its candidates.
    {
        // With the page at its input resolution the grid is looked for
        // there: on the working page of a reduced grey or colour page a
        // dotted rule's dots are too small for a dotted line. The window
        // goes at that resolution and the tables come back at working
        // positions.
        const OcrBitImage* bits = ctx.full ? ctx.full->bits : ctx.page;
        const int s = ctx.full ? ctx.full->scale : 1;
        const int dpi = static_cast<int16_t>(bits->resolution_rowbytes & 0xFFFF);
        const int row_bytes = static_cast<int>(bits->resolution_rowbytes >> 16);
        const int rows = static_cast<int16_t>(bits->rows & 0xFFFF);
        const uint8_t* image = ctx.full ? ctx.full->bits->pixels : ctx.table_bits;
        int total = n > 0 ? n : 0;
        if (total == 0) {
            OCR_FREE(cand);
            cand = nullptr;
        }
        const int x2 = std::min((ctx.origin_x + ctx.window_width) * s - 1, row_bytes * 8 - 1);
        const int y2 = std::min((ctx.origin_y + ctx.window_rows) * s - 1, rows - 1);
        // On a grey or colour page the grid is looked for, and read, on the
        // window binarised for its dots (the page's own binarisation drops
        // the small dots as noise). Not in the pass over the cells: a page's
        // grid is the page's, and that pass stays as it was.
        int rc = 0;
        if (ctx.engine != 2 && ctx.dib && dib_palette_size(ctx.dib) != 2 && !ctx.root->owner) {
            rc = ctx.full ? impl::binarise_dotted_window(ctx.full->dib, false, dpi, s, ctx.origin_x * s,
                                                         ctx.origin_y * s, x2, y2, &dots)
                          : impl::binarise_dotted_window(ctx.dib, true, dpi, 1, ctx.origin_x, ctx.origin_y, x2, y2,
                                                         &dots);
            // A failed binarisation leaves the page's own image to look on.
            if (rc == 8) rc = 0;
        }
        const impl::OneBitPage& d = dots.page;
        if (rc == 0 && ctx.engine != 2)
            rc = dots.pixels ? add_dotted_grid_candidates(d.pixels, d.row_bytes, d.rows, dpi, ctx.origin_x * s - d.ox,
                                                          ctx.origin_y * s - d.oy, x2 - d.ox, y2 - d.oy, s,
                                                          ctx.origin_x - d.ox / s, ctx.origin_y - d.oy / s, &cand,
                                                          &total)
                             : add_dotted_grid_candidates(image, row_bytes, rows, dpi, ctx.origin_x * s,
                                                          ctx.origin_y * s, x2, y2, s, ctx.origin_x, ctx.origin_y,
                                                          &cand, &total);
        if (rc) {
            OCR_FREE(cand);
            return rc;
        }
        n = total;
    }
    if (n <= 0) return 0;
    AreaSet* set = impl::alloc_candidate_lists(n);
    if (!set) {
        OCR_FREE(cand);
        return 1;
    }
    const int rc = impl::classify_table_candidates(ctx, cand, n, set, dots);
    OCR_FREE(cand);
    if (rc) {
        area_set_free(set);
        return rc;
    }
    *candidates = set;
    return 0;
}

int tablefigure_color_regions(const TableFigureContext& ctx, const LabelRect* components, int count, PtrList* lists) {
    namespace impl = table_figure_color_impl;
    LabelRect* kept = nullptr;
    uint16_t n = 0;
    int rc = impl::keep_large_components(components, count, &kept, &n);
    if (rc) return rc;
    LabelRect* ruled = nullptr;
    uint16_t ruled_count = 0;
    LabelRect* merged = nullptr;
    AreaSet* set = nullptr;
    SeparatorSet seps{};
    const auto done = [&](int code) {
        OCR_FREE(kept);
        OCR_FREE(ruled);
        OCR_FREE(merged);
        area_set_free(set);
        OCR_FREE(seps.entries);
        return code;
    };
    if (notify_progress(ctx.options, ctx.root)) {
        *ctx.stop = 1;
        return done(0);
    }
    int height = 0;
    if (impl::dominant_char_height(kept, n, &height)) return done(1);
    if (split_off_ruled_lines(&kept, &n, height, &ruled, &ruled_count)) return done(1);
    uint16_t merged_count = 0;
    if (impl::merge_nested_boxes(kept, n, &merged, &merged_count)) return done(1);
    if (notify_progress(ctx.options, ctx.root)) {
        *ctx.stop = 1;
        return done(0);
    }
    if (merged_count) {
        rc = find_table_candidates(ctx, merged, merged_count, &set, &seps);
        if (rc) return done(rc);
        if (*ctx.stop) return done(0);
    }
    if (notify_progress(ctx.options, ctx.root)) {
        *ctx.stop = 1;
        return done(0);
    }
    return done(impl::regions_from_candidates(ctx, set, seps, ruled, ruled_count, lists));
}

int tablefigure_color_extract(const TableFigureContext& ctx, const LabelRect* components, int count) {
    namespace impl = table_figure_color_impl;
    PtrList lists[5] = {};
    const auto done = [&](int code) {
        for (PtrList& l : lists) free_line_groups(&l);
        return code;
    };
    int rc = tablefigure_color_regions(ctx, components, count, lists);
    if (rc) return done(rc);
    if (*ctx.stop) return done(0);
    struct Descriptor {
        uint16_t kind;
        OcrBox box;
    };
    std::vector<Descriptor> blocks;
    const auto add = [&](const PtrList& list, int which) {
        for (int i = 0; i < list.count; ++i) {
            const LineGroup* g = group_at(list, i);
            uint16_t kind = 4;
            if (which == impl::kListFigures) kind = kDocBlockFigure;
            else if (which == impl::kListSeparators) kind = g->kind == 64 ? 4 : 5;
            blocks.push_back(Descriptor{kind, OcrBox{g->x1, g->y1, g->x2, g->y2}});
        }
    };
    add(lists[impl::kListFigures], impl::kListFigures);
    add(lists[impl::kListSeparators], impl::kListSeparators);
    add(lists[impl::kListLines], impl::kListLines);
    DocNode* root = ctx.root;
    for (const Descriptor& d : blocks) {
        auto* block = static_cast<DocBlock*>(OCR_CALLOC(1, sizeof(DocBlock)));
        auto** grown = block ? static_cast<DocBlock**>(OCR_REALLOC(root->blocks, (root->block_count + 1) * sizeof(DocBlock*)))
                             : nullptr;
        if (!grown) {
            OCR_FREE(block);
            return done(1);
        }
        root->blocks = grown;
        block->node = root;
        block->kind = d.kind;
        block->box = d.box;
        rect_offset_nonempty(&block->box, ctx.origin_x, ctx.origin_y);
        block->direction = 255;
        root->blocks[root->block_count++] = block;
    }
    return done(0);
}

uint32_t table_figure_color(const void* dib, const OcrBitImage& page, const DocumentOptions* options, DocNode* root,
                            int32_t* stop, TableResultList* cells, const OcrBitImage* second, OcrBox** stamps,
                            int engine, const FullResolutionPage* full) {
    *stop = 0;
    if (stamps) *stamps = nullptr;
    if (!page.pixels) return 8;
    const OcrImageWindow window = bitimage_window(page);
    if (notify_progress(options, root)) {
        *stop = 1;
        return 0;
    }
    // The page's components are labelled on the table steps' page where the
    // flow gave one at the working resolution (a grey or colour page at 200
    // dpi and below, make_table_step_page): on the working page the Niblack
    // call leaves a rule as thick as its window, or thicker, hollow and
    // broken, and where every rule across a band of a table was broken
    // there, the table came in pieces, as several candidates, the rows
    // between them in none (thick 26894: 12 of 24 cells). That page has such
    // rules filled and is the working page's size. A cell's window keeps
    // the working page.
    const OcrBitImage* steps = full && full->scale == 1 && full->bits ? full->bits : nullptr;
    const bool filled = !root->owner && steps && steps->pixels &&
                        steps->resolution_rowbytes == page.resolution_rowbytes &&
                        (steps->rows & 0xFFFF) == (page.rows & 0xFFFF);
    const uint8_t* first = filled ? steps->pixels + (window.first - page.pixels) : window.first;
    const uint8_t* image = first;
    uint8_t* copy = nullptr;
    const int exclusions = static_cast<int16_t>(page.exclusion_count & 0xFFFF);
    if (exclusions > 0 && page.exclusions) {
        const size_t size = static_cast<size_t>(window.rows) * window.row_bytes;
        copy = static_cast<uint8_t*>(OCR_MALLOC(size));
        if (!copy) return kOcrStatusNoMemory;
        // Whole page rows from the window's first byte, so that the window
        // keeps the page's row bytes.
        std::memcpy(copy, first, size - (window.first - page.pixels) % window.row_bytes);
        erase_rects_in_bitimage(page.region_start, page.region_end, page.exclusions, exclusions, copy, window.row_bytes);
        image = copy;
    }
    LabelRect* rects = nullptr;
    int32_t count = 0, bands = 0;
    int32_t* band_index = nullptr;
    uint32_t rc = static_cast<uint32_t>(
        clabel_label_all(&rects, &count, image, window.width, window.rows, window.row_bytes, &bands, &band_index, nullptr));
    OCR_FREE(band_index);
    const auto done = [&](uint32_t code) {
        OCR_FREE(rects);
        OCR_FREE(copy);
        return code;
    };
    if (rc == 8) return done(8);
    if (rc) return done(merge_error_code(&rc, 0x40000));
    if (notify_progress(options, root)) {
        *stop = 1;
        return done(0);
    }
    const TableFigureContext ctx{dib,
                                 &page,
                                 second && second->pixels ? second->pixels : page.pixels,
                                 options,
                                 root,
                                 stop,
                                 cells,
                                 engine,
                                 window.origin_x,
                                 window.origin_y,
                                 window.width,
                                 window.rows,
                                 full && full->bits && full->bits->pixels && full->scale >= 2 ? full : nullptr,
                                 full && full->bits && full->bits->pixels && full->scale == 1 ? full : nullptr};
    rc = static_cast<uint32_t>(tablefigure_color_extract(ctx, rects, count));
    if (rc == 8) {
        // Nothing to classify; stamps are still looked for below.
    } else if (rc) {
        return done(merge_error_code(&rc, 0x40000));
    }
    if (*stop) return done(0);
    if (stamps && options && (options->flags & 0x20) && !root->owner) {
        const uint32_t s = detect_red_stamps(dib, page, rects, count, stamps);
        if (s) return done(s);
    }
    return done(rc);
}

uint32_t new_table_cell_step(const void* dib, const OcrBitImage& page, const OcrBitImage* second,
                             const DocumentOptions* options, DocNode* root, int32_t* stop, TableResultList* cells,
                             OcrBox** stamps, int engine, const FullResolutionPage* full) {
    const OcrBitImage page_copy = page;
    const OcrBitImage second_copy = second ? *second : OcrBitImage{};
    profile_begin("新表・罫線・セル抽出");
    const uint32_t rc = table_figure_color(dib, page_copy, options, root, stop, cells, second ? &second_copy : nullptr,
                                           stamps, engine, full);
    profile_end("新表・罫線・セル抽出");
    if ((rc & 0xFFFF) != 0 && (rc & 0xFFFF) != 8) return rc;
    if (!*stop) *stop = notify_progress(options, root);
    return 0;
}
