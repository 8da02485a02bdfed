// The colour table extraction: a region of a page through the table
// library into pointer-linked records (cells, ruled lines, frames), and
// their release.
#include "ocr/kkcall/ColorTableExtract.h"

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/TableFrame.h"
#include "ocr/base/BitmapInfoUtil.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/ThreadBinding.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/WorkerThreads.h"
#include "ocr/kkcall/ColorTableLists.h"
#include "ocr/tableocr/TableRecords.h"
#include "platform/module/Module.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace color_table_extract_impl {

using TableMainFn = int32_t (*)(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t, HyouResultSet*, int32_t,
                                const void*, const void*, const void*, int32_t, int32_t, int32_t, int32_t);
using TableMain2Fn = int32_t (*)(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t, HyouResultSet*,
                                 int32_t, const void*, const void*, const void*, int32_t, int32_t, int32_t, int32_t,
                                 GridInfo*, const void*, uint32_t, uint32_t, int32_t, int32_t);
using FreeAllFn = void (*)(HyouResultSet);
using SetIntFn = int32_t (*)(int32_t);

constexpr int kMargin = 64;
constexpr uint32_t kEndMarker = 0x80000000u;

void free_node_record(DocNode* n);
void free_line_record(DocRuledLine* l);
void free_cell_record(DocCell* c);

inline uint32_t pack(int x, int y) { return static_cast<uint32_t>(x & 0xFFFF) | static_cast<uint32_t>(y & 0xFFFF) << 16; }

uint32_t map_kind(uint32_t code) {
    switch (code) {
    case 1: return 1;
    case 2: return 4;
    case 3: return 5;
    case 8: return 6;
    case 9: return 7;
    case 10: return 8;
    default: return 0;
    }
}

// The two input buffers: the region with a white margin of 64 pixels.
struct InputBuffers {
    uint8_t* first = nullptr;
    uint8_t* second = nullptr;
    int width = 0, height = 0;
    ~InputBuffers() {
        OCR_FREE(first);
        OCR_FREE(second);
    }
};

bool make_input(const uint8_t* region, int page_width, int rows, int x0, int x1, InputBuffers* in) {
    const int B = x1 / 8 - x0 / 8 + 1, stride = B + 16, H = rows + 2 * kMargin;
    const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(H);
    in->first = static_cast<uint8_t*>(OCR_CALLOC(size, 1));
    in->second = static_cast<uint8_t*>(OCR_MALLOC(size));
    if (!in->first || !in->second) return false;
    const size_t page_bytes = static_cast<size_t>((page_width + 7) / 8);
    const uint8_t first_mask = static_cast<uint8_t>(0xFF >> (x0 % 8));
    const uint8_t last_mask = static_cast<uint8_t>(0xFF << (7 - x1 % 8));
    for (int r = 0; r < rows; ++r) {
        uint8_t* row = in->first + static_cast<size_t>(kMargin + r) * stride + 8;
        std::memcpy(row, region + static_cast<size_t>(r) * page_bytes, static_cast<size_t>(B));
        row[0] &= first_mask;
        row[B - 1] &= last_mask;
    }
    std::memcpy(in->second, in->first, size);
    in->width = (x1 & ~7) - (x0 & ~7) + 8 + 2 * kMargin;
    in->height = H;
    return true;
}

// Appends the pointer unless the list holds it already; false without memory.
template <class T>
bool add_unique(T*** list, uint32_t* count, T* item) {
    if (!item) return true;
    for (uint32_t i = 0; i < *count; ++i)
        if ((*list)[i] == item) return true;
    auto* grown = static_cast<T**>(OCR_REALLOC(*list, (static_cast<size_t>(*count) + 1) * sizeof(T*)));
    if (!grown) return false;
    grown[(*count)++] = item;
    *list = grown;
    return true;
}

inline OcrBox line_box(const DocRuledLine& l) {
    return OcrBox{std::min(l.box.x1, l.box.x2), std::min(l.box.y1, l.box.y2), std::max(l.box.x1, l.box.x2),
                  std::max(l.box.y1, l.box.y2)};
}
// The boxes meet once each is made one pixel wider and higher.
inline bool meets(const OcrBox& a, const OcrBox& b) {
    return a.x1 <= b.x2 + 1 && b.x1 <= a.x2 + 1 && a.y1 <= b.y2 + 1 && b.y1 <= a.y2 + 1;
}
inline bool inside(const OcrBox& in, const OcrBox& out) {
    return in.x1 >= out.x1 && in.y1 >= out.y1 && in.x2 <= out.x2 && in.y2 <= out.y2;
}

DocRuledLine* make_line(const HyouLine& l, uint32_t orientation) {
    auto* o = static_cast<DocRuledLine*>(OCR_CALLOC(1, sizeof(DocRuledLine)));
    if (!o) return nullptr;
    o->box = OcrBox{l.box.x1, l.box.y1, l.box.x2, l.box.y2};
    o->kind = map_kind(l.type);
    o->weight = l.thickness;
    o->style = o->kind == 5 ? 0 : orientation;
    return o;
}

DocRuledLine* pick(DocRuledLine** lines, uint32_t count, int32_t index) {
    return index >= 0 && static_cast<uint32_t>(index) < count ? lines[index] : nullptr;
}

// Whether a library line lies along a frame side given as two points: of
// the side's direction (a slope under 1 in 8), its ends within a few pixels
// of the side's ends along it, and crossing the side within a few pixels at
// the side's middle. The library gives a frame side straight through the
// middle of its rule, so on a skewed page the rule's own line meets it
// there and parts from it by half the skew's rise at the ends.
bool lies_along(const OcrBox& line, const OcrBox& side, bool horizontal) {
    constexpr int kNear = 4;
    const auto along = [horizontal](const OcrBox& b, int end) {
        return horizontal ? (end ? b.x2 : b.x1) : (end ? b.y2 : b.y1);
    };
    const auto across = [horizontal](const OcrBox& b, int end) {
        return horizontal ? (end ? b.y2 : b.y1) : (end ? b.x2 : b.x1);
    };
    int lu1 = along(line, 0), lv1 = across(line, 0), lu2 = along(line, 1), lv2 = across(line, 1);
    int su1 = along(side, 0), sv1 = across(side, 0), su2 = along(side, 1), sv2 = across(side, 1);
    if (lu2 < lu1) std::swap(lu1, lu2), std::swap(lv1, lv2);
    if (su2 < su1) std::swap(su1, su2), std::swap(sv1, sv2);
    const int run = lu2 - lu1;
    if (run <= 0 || 8 * std::abs(lv2 - lv1) > run) return false;
    if (std::abs(lu1 - su1) > kNear || std::abs(lu2 - su2) > kNear) return false;
    const double middle = (su1 + su2) / 2.0;
    const double side_at = su2 == su1 ? (sv1 + sv2) / 2.0 : sv1 + (sv2 - sv1) * (middle - su1) / (su2 - su1);
    const double line_at = lv1 + static_cast<double>(lv2 - lv1) * (middle - lu1) / run;
    return std::abs(line_at - side_at) <= kNear;
}

// One library table into t; false when memory runs out (t keeps what it
// made, for the release of the set). one_bit: the region came as a 1-bit
// page (no colour area), whose lines the library gives by their two ends.
bool convert_table(const HYOU& h, uint32_t index, ColorTableResult* t, bool one_bit) {
    t->region = index;
    const uint32_t nh = h.side1 && h.side1_count > 0 ? static_cast<uint32_t>(h.side1_count) : 0;
    const uint32_t nv = h.side2 && h.side2_count > 0 ? static_cast<uint32_t>(h.side2_count) : 0;
    const uint32_t nc = h.cells && h.cell_count > 0 ? static_cast<uint32_t>(h.cell_count) : 0;
    const uint32_t nf = h.side3 && h.side3_count > 0 ? static_cast<uint32_t>(h.side3_count) : 0;
    // 1. Lines.
    if (nh && !(t->lines1 = static_cast<DocRuledLine**>(OCR_CALLOC(nh, sizeof(DocRuledLine*))))) return false;
    for (; t->line1_count < nh; ++t->line1_count)
        if (!(t->lines1[t->line1_count] = make_line(h.side1[t->line1_count], 1))) return false;
    if (nv && !(t->lines2 = static_cast<DocRuledLine**>(OCR_CALLOC(nv, sizeof(DocRuledLine*))))) return false;
    for (; t->line2_count < nv; ++t->line2_count)
        if (!(t->lines2[t->line2_count] = make_line(h.side2[t->line2_count], 2))) return false;
    // 2. Cells and the end marker.
    if (!(t->nodes = static_cast<DocNode**>(OCR_CALLOC(nc + 1, sizeof(DocNode*))))) return false;
    for (uint32_t c = 0; c <= nc; ++c) {
        auto* n = static_cast<DocNode*>(OCR_CALLOC(1, sizeof(DocNode)));
        if (!n) return false;
        t->nodes[t->node_count++] = n;
        if (c == nc) {
            n->flags = kEndMarker;
            break;
        }
        const HYOUCell& lc = h.cells[c];
        n->box = OcrBox{lc.box.x1, lc.box.y1, lc.box.x2, lc.box.y2};
        n->flags = static_cast<uint16_t>(lc.kind);
        const int boxes = static_cast<int16_t>(lc.rect_count);
        if (lc.rects && boxes > 0) {
            n->exclusions = static_cast<OcrBox*>(OCR_MALLOC(sizeof(OcrBox) * static_cast<size_t>(boxes)));
            if (!n->exclusions) return false;
            for (int b = 0; b < boxes; ++b)
                n->exclusions[b] = OcrBox{lc.rects[b].x1, lc.rects[b].y1, lc.rects[b].x2, lc.rects[b].y2};
            n->exclusion_count = boxes;
        }
        DocRuledLine* left = pick(t->lines2, nv, lc.lines[0]);
        DocRuledLine* right = pick(t->lines2, nv, lc.lines[2]);
        DocRuledLine* top = pick(t->lines1, nh, lc.lines[1]);
        DocRuledLine* bottom = pick(t->lines1, nh, lc.lines[3]);
        if (left && right && right->box.x1 < left->box.x1) std::swap(left, right);
        if (top && bottom && bottom->box.y1 < top->box.y1) std::swap(top, bottom);
        n->border_left = left, n->border_top = top, n->border_right = right, n->border_bottom = bottom;
    }
    // 3-5. Frames with their cells and lines.
    if (nf && !(t->cells = static_cast<DocCell**>(OCR_CALLOC(nf, sizeof(DocCell*))))) return false;
    bool ok = true;
    OcrBox table{};
    for (uint32_t f = 0; ok && f < nf; ++f) {
        const CellArea& a = h.side3[f];
        auto* fr = static_cast<DocCell*>(OCR_CALLOC(1, sizeof(DocCell)));
        if (!fr) {
            ok = false;
            break;
        }
        t->cells[t->cell_count++] = fr;
        fr->box = OcrBox{a.box.x1, a.box.y1, a.box.x2, a.box.y2};
        // A side's line takes the frame record's two points, but on a 1-bit
        // page a line of the library that lies along the side keeps its own
        // two ends: the frame record gives the side straight through the
        // middle of a skewed rule, which put the outer side of every cell
        // on the frame several pixels off its drawn rule away from the
        // rule's middle. The lines' order, and so the cells' rows, columns
        // and spans, stay as they are. The grey and colour paths give their
        // lines by box corners, not ends, and keep the frame's points.
        // The frame box is widened by the frame record's points either way,
        // so the frame and table boxes, and the regions later steps cut
        // from them, stay as they were.
        const auto points = [&a](int k) {
            return OcrBox{a.corners[4 * k], a.corners[4 * k + 1], a.corners[4 * k + 2], a.corners[4 * k + 3]};
        };
        const auto side = [&points, one_bit](DocRuledLine* l, int k) {
            const OcrBox s = points(k);
            if (l && !(one_bit && lies_along(l->box, s, k % 2 == 0))) l->box = s;
            return l;
        };
        fr->border_top = side(pick(t->lines1, nh, a.lines[0]), 0);
        fr->border_right = side(pick(t->lines2, nv, a.lines[3]), 1);
        fr->border_bottom = side(pick(t->lines1, nh, a.lines[1]), 2);
        fr->border_left = side(pick(t->lines2, nv, a.lines[2]), 3);
        if (fr->border_left) fr->box.x1 = std::min({fr->box.x1, points(3).x1, points(3).x2});
        if (fr->border_top) fr->box.y1 = std::min({fr->box.y1, points(0).y1, points(0).y2});
        if (fr->border_right) fr->box.x2 = std::max({fr->box.x2, points(1).x1, points(1).x2});
        if (fr->border_bottom) fr->box.y2 = std::max({fr->box.y2, points(2).y1, points(2).y2});
        fr->corner_flags = a.words[0] & 0xFFFF;
        fr->corner_value = a.words[0] >> 16;
        fr->flags = a.words[1] == 1 ? 1 : 0;
        fr->frame_weight = a.meanThickness;
        for (DocRuledLine* l : {fr->border_top, fr->border_bottom, fr->border_left, fr->border_right})
            ok = ok && kkcall_color_add_cell_unique(l, fr) && add_unique(&fr->cell_lines, &fr->cell_line_count, l);
        // The cells inside the frame that no earlier frame holds become
        // this frame's.
        uint32_t want = 0;
        for (uint32_t c = 0; c < nc; ++c) want += !t->nodes[c]->frame && inside(t->nodes[c]->box, fr->box);
        if (ok && want) {
            fr->nodes = static_cast<DocNode**>(OCR_CALLOC(want, sizeof(DocNode*)));
            ok = fr->nodes != nullptr;
            for (uint32_t c = 0; ok && c < nc; ++c) {
                DocNode* n = t->nodes[c];
                if (!n->frame && inside(n->box, fr->box)) n->frame = fr, fr->nodes[fr->node_count++] = n;
            }
        }
        for (uint32_t i = 0; ok && i < nh; ++i) {
            DocRuledLine* l = t->lines1[i];
            if (l != fr->border_top && l != fr->border_bottom && meets(line_box(*l), fr->box))
                ok = kkcall_color_add_cell_unique(l, fr) && add_unique(&fr->cell_lines, &fr->cell_line_count, l);
        }
        for (uint32_t i = 0; ok && i < nv; ++i) {
            DocRuledLine* l = t->lines2[i];
            if (l != fr->border_left && l != fr->border_right && meets(line_box(*l), fr->box))
                ok = kkcall_color_add_cell_unique(l, fr) && add_unique(&fr->cell_lines, &fr->cell_line_count, l);
        }
        // 6. The table box.
        table = f == 0 ? fr->box
                       : OcrBox{std::min(table.x1, fr->box.x1), std::min(table.y1, fr->box.y1),
                                std::max(table.x2, fr->box.x2), std::max(table.y2, fr->box.y2)};
    }
    t->corner1 = pack(table.x1, table.y1);
    t->corner2 = pack(table.x2, table.y2);
    return ok;
}

inline void move_box(OcrBox& b, bool keep_zero) {
    if (keep_zero && !b.x1 && !b.y1 && !b.x2 && !b.y2) return;
    b.x1 = static_cast<uint16_t>(b.x1 - kMargin), b.y1 = static_cast<uint16_t>(b.y1 - kMargin);
    b.x2 = static_cast<uint16_t>(b.x2 - kMargin), b.y2 = static_cast<uint16_t>(b.y2 - kMargin);
}
inline uint32_t move_point(uint32_t p) { return pack(static_cast<int>(p & 0xFFFF) - kMargin, static_cast<int>(p >> 16) - kMargin); }

// Every record of the set moved from the margined image to the region.
void move_to_region(ColorTableExtraction* out) {
    for (uint32_t t = 0; t < out->count; ++t) {
        ColorTableResult& r = out->tables[t];
        if (r.corner1 || r.corner2) r.corner1 = move_point(r.corner1), r.corner2 = move_point(r.corner2);
        for (uint32_t i = 0; i < r.node_count; ++i) {
            DocNode* n = r.nodes[i];
            move_box(n->box, true);
            for (int b = 0; n->exclusions && b < static_cast<int16_t>(n->exclusion_count & 0xFFFF); ++b)
                move_box(n->exclusions[b], true);
        }
        for (uint32_t i = 0; i < r.line1_count; ++i) move_box(r.lines1[i]->box, false);
        for (uint32_t i = 0; i < r.line2_count; ++i) move_box(r.lines2[i]->box, false);
        for (uint32_t i = 0; i < r.cell_count; ++i) move_box(r.cells[i]->box, false);
    }
}

}  // namespace color_table_extract_impl

int kkcall_color_table_extract(plat::HMODULE library, const void* dib, const uint8_t* region, int page_width, int rows,
                               int resolution, const uint8_t* binary, int binary_width, int binary_height,
                               int binary_resolution, ColorTableExtraction* out, ColorTableImage* patch,
                               uint32_t corner1, uint32_t corner2, int x_offset, int y_offset, GridInfo* grid,
                               uint32_t flow_flags) {
    using namespace color_table_extract_impl;
    if (patch) *patch = ColorTableImage{};
    if (!out) return 1;
    std::memset(out, 0, sizeof(*out));
    const int x0 = static_cast<int>(corner1 & 0xFFFF), y0 = static_cast<int>(corner1 >> 16);
    const int x1 = static_cast<int>(corner2 & 0xFFFF), y1 = static_cast<int>(corner2 >> 16);
    if (!region || rows <= 0 || x1 < x0 || resolution <= 0) return 1;
    // 1. The binary image's scale.
    const int U = resolution < binary_resolution ? binary_resolution / resolution : 1;
    // 2. The input buffers.
    InputBuffers in;
    if (!make_input(region, page_width, rows, x0, x1, &in)) return 1;
    const int W = in.width, H = in.height;
    // 3. The colour area (and the binary image's) of a colour page.
    void* colour = nullptr;
    uint8_t* bin = nullptr;
    int bin_w = 0, bin_h = 0;
    struct CutHold {
        void*& colour;
        uint8_t*& bin;
        ~CutHold() {
            OCR_FREE(colour);
            OCR_FREE(bin);
        }
    } cuts{colour, bin};
    if (dib && dib_palette_size(dib) != 2) {
        // The document flow's copy of the page stores its rows from the top
        // under a positive header height, the order of the 1-bit region: the
        // cut keeps that order, so that the colour area lies on the region.
        if (cut_out_color_image(dib, x0 + x_offset, y0 + y_offset, x1 + x_offset, y1 + y_offset, kMargin,
                                x0 % 8 + kMargin, 71 - x1 % 8, 1, &colour))
            return 1;
        if (binary) {
            const auto cx = [&](int v) { return std::clamp(v * U, 0, std::max(binary_width - 1, 0)); };
            const auto cy = [&](int v) { return std::clamp(v * U, 0, std::max(binary_height - 1, 0)); };
            const int m = (kMargin + 1) * U;
            if (cut_out_bin_image(binary, binary_width, cx(x0 + x_offset), cy(y0 + y_offset), cx(x1 + x_offset),
                                  cy(y1 + y_offset), m, m, m, &bin, &bin_w, &bin_h))
                return 1;
        }
    }
    const uint8_t* colour_pixels =
        colour ? static_cast<const uint8_t*>(colour) + 40 + 4 * static_cast<size_t>(dib_palette_size(colour)) : nullptr;
    // 4. The library's entries.
    const auto entry = [library](const char* name) {
        return library ? plat::GetProcAddress(library, name) : static_cast<plat::FARPROC>(nullptr);
    };
    const auto table_main = reinterpret_cast<TableMainFn>(entry("TableMain"));
    const auto table_main2 = reinterpret_cast<TableMain2Fn>(entry("TableMain2"));
    const auto free_all = reinterpret_cast<FreeAllFn>(entry("FreeHYOUALL"));
    const auto set_threads = reinterpret_cast<SetIntFn>(entry("SetTableEnableThread"));
    const auto set_max_label = reinterpret_cast<SetIntFn>(entry("SetTableMaxLabel"));
    if (!table_main || !free_all || (grid && !table_main2)) return kColorTableNoLibrary;
    const int option_b = flow_flags & 0x80 ? 3 : 1;
    // The binary resolution goes with the colour area, binary pixels given
    // or not; a 1-bit page passes none.
    const int bin_res = colour ? binary_resolution : 0;
    HyouResultSet result{};
    int32_t code;
    if (!grid) {
        // 5. The first generation.
        code = table_main(in.first, in.second, W, H, W, resolution, &result, 1, colour, colour_pixels, bin, bin_w, bin_h,
                          bin_res, option_b);
    } else {
        // 6. The second generation: its thread count decided and set under
        // the engine's thread lock.
        if (const int rc = global_lock_threads()) return rc;
        const int threads = engine_param_UseThread() && dyn_pthread_available() && worker_thread_count == 0 ? 2 : 0;
        if (set_threads) set_threads(threads);
        if (const int rc = global_unlock_threads()) return rc;
        if (set_max_label) set_max_label(engine_param_TblMaxLabel());
        code = table_main2(in.first, in.second, W, H, W, resolution, &result, 1, colour, colour_pixels, bin, bin_w,
                           bin_h, bin_res, option_b, grid, dib, corner1, corner2, x_offset, y_offset);
    }
    const auto release = [&](int rc) {
        if (patch) {
            OCR_FREE(patch->pixels);
            *patch = ColorTableImage{};
        }
        free_all(result);
        return rc;
    };
    // 7. The region as the library left its working image.
    if (patch) {
        const int bytes = (W - 2 * kMargin + 7) / 8, patch_rows = H - 2 * kMargin, stride = W / 8;
        patch->pixels = static_cast<uint8_t*>(OCR_MALLOC(static_cast<size_t>(bytes) * static_cast<size_t>(patch_rows)));
        if (!patch->pixels) return release(1);
        patch->row_bytes = bytes;
        patch->height = patch_rows;
        for (int r = 0; r < patch_rows; ++r)
            std::memcpy(patch->pixels + static_cast<size_t>(r) * bytes,
                        in.second + static_cast<size_t>(kMargin + r) * stride + kMargin / 8, static_cast<size_t>(bytes));
    }
    // 8. The library's code.
    const int rc16 = static_cast<uint16_t>(code);
    if (rc16) return release(rc16 == 1 || rc16 == 2 || rc16 == 8 || rc16 == 9 || rc16 == 14 ? rc16 : 3);
    // 10. Nothing found.
    if (!result.tables || result.tableCount <= 0 || result.cellTotal <= 0) return release(8);
    // 9. Clamped into the image without its margin, converted, moved.
    clip_table_results(result.tables, result.tableCount, kMargin, kMargin, W, H);
    out->tables = static_cast<ColorTableResult*>(OCR_CALLOC(static_cast<size_t>(result.tableCount), sizeof(ColorTableResult)));
    bool ok = out->tables != nullptr;
    uint32_t cells = 0;
    for (int32_t i = 0; ok && i < result.tableCount; ++i) {
        ok = convert_table(result.tables[i], static_cast<uint32_t>(i), &out->tables[i], colour == nullptr);
        cells += out->tables[i].node_count ? out->tables[i].node_count - 1 : 0;  // without the end marker
        ++out->count;
    }
    out->totals[0] = result.cellTotal, out->totals[1] = result.hLineTotal, out->totals[2] = result.vLineTotal;
    out->totals[3] = result.areaTotal, out->totals[4] = result.partTotal;
    // A library total of cells that no table carries is no cell either.
    if (!ok || !cells) {
        kkcall_color_free_tables(out);
        return release(ok ? 8 : 1);
    }
    free_all(result);
    move_to_region(out);
    if (grid) {
        for (int32_t i = 0; grid->rowY && i < grid->rowCount; ++i) grid->rowY[i] -= kMargin;
        for (int32_t i = 0; grid->columnX && i < grid->columnCount; ++i) grid->columnX[i] -= kMargin;
    }
    return 0;
}

namespace color_table_extract_impl {

void free_node_record(DocNode* n) {
    if (!n) return;
    OCR_FREE(n->exclusions);
    OCR_FREE(n);
}
void free_line_record(DocRuledLine* l) {
    if (!l) return;
    OCR_FREE(l->cells);
    OCR_FREE(l->nodes);
    OCR_FREE(l);
}
void free_cell_record(DocCell* c) {
    if (!c) return;
    OCR_FREE(c->nodes);
    OCR_FREE(c->cell_lines);
    OCR_FREE(c);
}

}  // namespace color_table_extract_impl

void kkcall_color_free_tables(ColorTableExtraction* result) {
    namespace impl = color_table_extract_impl;
    if (!result) return;
    // A record whose owner is set was taken over by a table block and goes
    // with it; the rest go here.
    for (uint32_t t = 0; result->tables && t < result->count; ++t) {
        ColorTableResult& r = result->tables[t];
        for (uint32_t i = 0; r.nodes && i < r.node_count; ++i)
            if (r.nodes[i] && !r.nodes[i]->owner) impl::free_node_record(r.nodes[i]);
        for (uint32_t i = 0; r.lines1 && i < r.line1_count; ++i)
            if (r.lines1[i] && !r.lines1[i]->block) impl::free_line_record(r.lines1[i]);
        for (uint32_t i = 0; r.lines2 && i < r.line2_count; ++i)
            if (r.lines2[i] && !r.lines2[i]->block) impl::free_line_record(r.lines2[i]);
        for (uint32_t i = 0; r.cells && i < r.cell_count; ++i)
            if (r.cells[i] && !r.cells[i]->block) impl::free_cell_record(r.cells[i]);
        OCR_FREE(r.nodes);
        OCR_FREE(r.lines1);
        OCR_FREE(r.lines2);
        OCR_FREE(r.cells);
    }
    OCR_FREE(result->tables);
    OCR_FREE(result->image.pixels);
    std::memset(result, 0, sizeof(*result));
}
