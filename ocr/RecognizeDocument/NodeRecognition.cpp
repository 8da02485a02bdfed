// Node recognition of the document flow. The recognition of text blocks
// runs on the calling thread, block after block.
#include "ocr/RecognizeDocument/NodeRecognition.h"

#include "ocr/Color/ColourTextImage.h"
#include "ocr/Color/TextImage.h"
#include "ocr/RecognizeDocument/BigChar.h"
#include "ocr/RecognizeDocument/DocumentFlowSteps.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/RedStamp.h"
#include "ocr/RecognizeDocument/TableFigureColor.h"
#include "ocr/RecognizeDocument/TextBlockColor.h"
#include "ocr/RecognizeDocument/TextBlocksFromChars.h"
#include "ocr/base/BitmapInfoUtil.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/ThreadBinding.h"
#include "ocr/base/WorkerThreads.h"
#include "ocr/base/Profiler.h"
#include "ocr/base/RuleRuns.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/base/Time.h"

#include <algorithm>
#include <climits>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace node_recognition_impl {

// A cell node's flags as the table step gives them: the cell's kind, 2 for a
// cell crossed by a diagonal ruled line.
constexpr uint32_t kDocCellDiagonal = 2;

LayoutProcessTime g_times{};
// The widened areas of neighbouring blocks overlap in the shared text
// image: the two workers add their bits one at a time.
std::mutex g_text_image_lock;
uint32_t g_node_calls = 0;

inline uint32_t pack(int x, int y) { return static_cast<uint32_t>(x & 0xFFFF) | static_cast<uint32_t>(y & 0xFFFF) << 16; }

OcrBox cut_to(const OcrBox& b, const OcrBox& n) {
    return OcrBox{std::max(b.x1, n.x1), std::max(b.y1, n.y1), std::min(b.x2, n.x2), std::min(b.y2, n.y2)};
}

// The area a cell takes from the text-block extraction: its box grown on
// each side by the weight of the border there, within the table's box. A
// border's position is one pixel of its rule (the table library's
// labelling pixel about the rule's middle), so the box from border to
// border leaves the rest of the rule's ink outside, on the right and
// bottom of a thin rule: those slivers of the table's outer rules were then
// segmented into a text block over the whole table, and its text was read
// there once more beside the cells. The table's box bounds the growth, so
// nothing outside the table is taken from the page's text.
OcrBox cell_exclusion(const DocCell& cell, const OcrBox& table) {
    const auto grow = [](const DocRuledLine* l) {
        return l && l->weight > 0 ? static_cast<int>(std::ceil(std::min(l->weight, 255.0f))) : 0;
    };
    const OcrBox& b = cell.box;
    const int x1 = std::max<int>(table.x1, b.x1 - grow(cell.border_left));
    const int y1 = std::max<int>(table.y1, b.y1 - grow(cell.border_top));
    const int x2 = std::min<int>(table.x2, b.x2 + grow(cell.border_right));
    const int y2 = std::min<int>(table.y2, b.y2 + grow(cell.border_bottom));
    return OcrBox{static_cast<uint16_t>(std::min<int>(x1, b.x1)), static_cast<uint16_t>(std::min<int>(y1, b.y1)),
                  static_cast<uint16_t>(std::max<int>(x2, b.x2)), static_cast<uint16_t>(std::max<int>(y2, b.y2))};
}

// The page record of a node: the image with the node's box and exclusions.
OcrBitImage node_record(const OcrBitImage& image, const DocNode* node, const OcrBox* exclusions, int count) {
    OcrBitImage r = image;
    r.region_start = pack(node->box.x1, node->box.y1);
    r.region_end = pack(node->box.x2, node->box.y2);
    r.exclusions = exclusions;
    r.exclusion_count = static_cast<uint32_t>(count & 0xFFFF);
    return r;
}

// Where a ruled line of a cell crosses the given position: its row at
// column `at` for a horizontal line, its column at row `at` for a vertical
// one (the line runs from its box's first corner to its second).
int line_at(const DocRuledLine& l, int at, bool horizontal) {
    const int a1 = horizontal ? l.box.x1 : l.box.y1, a2 = horizontal ? l.box.x2 : l.box.y2;
    const int b1 = horizontal ? l.box.y1 : l.box.x1, b2 = horizontal ? l.box.y2 : l.box.x2;
    return a2 == a1 ? (b1 + b2) / 2 : b1 + (b2 - b1) * (at - a1) / (a2 - a1);
}

// The box the table step reads inside a cell: the cell's box, each side
// moved out to just inside its line (the line's width and a pixel clear
// of it, at both ends of the side) where the box stops more than 1/20
// inch short of that. The table library gives some host cells of a nested
// form a box that ends some 30 pixels above their bottom rule, above the
// bottom line of the table drawn in them, and that table then came back
// without its last row. Sides without a line, and boxes within 1/20 inch
// of their lines, keep the cell's box: moved up to every line, a cell of a
// double rule reached its inner rule and found a table there. The cell's
// text is read on its own box as before. (A frame's side is a line of
// kind 6, so kinds are not asked.)
OcrBox table_window(const DocNode& n, int dpi) {
    OcrBox b = n.box;
    const int gap = std::max(2, dpi / 20);
    const auto clear = [](const DocRuledLine& l) { return static_cast<int>(std::ceil(l.weight)) + 1; };
    if (n.border_bottom) {
        const int y = std::min(line_at(*n.border_bottom, b.x1, true), line_at(*n.border_bottom, b.x2, true)) -
                      clear(*n.border_bottom);
        if (y > b.y2 + gap) b.y2 = static_cast<uint16_t>(y);
    }
    if (n.border_top) {
        const int y = std::max(line_at(*n.border_top, b.x1, true), line_at(*n.border_top, b.x2, true)) +
                      clear(*n.border_top);
        if (y < b.y1 - gap) b.y1 = static_cast<uint16_t>(y);
    }
    if (n.border_right) {
        const int x = std::min(line_at(*n.border_right, b.y1, false), line_at(*n.border_right, b.y2, false)) -
                      clear(*n.border_right);
        if (x > b.x2 + gap) b.x2 = static_cast<uint16_t>(x);
    }
    if (n.border_left) {
        const int x = std::max(line_at(*n.border_left, b.y1, false), line_at(*n.border_left, b.y2, false)) +
                      clear(*n.border_left);
        if (x < b.x1 - gap) b.x1 = static_cast<uint16_t>(x);
    }
    return b;
}

// The stamp boxes the root's table step found, shared by the nodes below.
struct StampState {
    OcrBox* boxes = nullptr;
    StampList list{};
    void* page = nullptr;  // the caller's page with the stamps taken out
};
thread_local StampState* g_stamps = nullptr;

int box_count(const OcrBox* boxes) {
    int n = 0;
    while (boxes && (boxes[n].x1 || boxes[n].y1 || boxes[n].x2 || boxes[n].y2)) ++n;
    return n;
}

bool add_block(DocNode* node, uint32_t kind, const OcrBox& box, uint8_t direction) {
    auto* b = static_cast<DocBlock*>(OCR_CALLOC(1, sizeof(DocBlock)));
    auto** grown = b ? static_cast<DocBlock**>(OCR_REALLOC(node->blocks, (node->block_count + 1) * sizeof(DocBlock*)))
                     : nullptr;
    if (!grown) {
        OCR_FREE(b);
        return false;
    }
    node->blocks = grown;
    b->node = node;
    b->kind = kind;
    b->box = box;
    b->direction = direction;
    node->blocks[node->block_count++] = b;
    return true;
}

// The scale of the sub-pixel image against the bi-level page.
int subpixel_scale(const OcrBitImage& subpixel, const OcrBitImage& bilevel) {
    const int sub = static_cast<int16_t>(subpixel.resolution_rowbytes & 0xFFFF);
    const int page = static_cast<int16_t>(bilevel.resolution_rowbytes & 0xFFFF);
    return page > 0 && sub > page ? sub / page : 1;
}

OcrBox scale_box_up(const OcrBox& b, int s) {
    return OcrBox{static_cast<uint16_t>(b.x1 * s), static_cast<uint16_t>(b.y1 * s), static_cast<uint16_t>(b.x2 * s),
                  static_cast<uint16_t>(b.y2 * s)};
}

// A box of the scaled image in the tree's coordinates, rounded outwards.
OcrBox scale_box_down(const OcrBox& b, int s) {
    if (!b.x1 && !b.y1 && !b.x2 && !b.y2) return b;
    return OcrBox{static_cast<uint16_t>(b.x1 / s), static_cast<uint16_t>(b.y1 / s),
                  static_cast<uint16_t>((b.x2 + s - 1) / s), static_cast<uint16_t>((b.y2 + s - 1) / s)};
}

// Brings the blocks from index first on (and their lines) back from the
// sub-pixel image's coordinates, clipped to the node's box.
void scale_blocks_down(DocNode* node, uint32_t first, int s) {
    const auto clip = [node](OcrBox& b) {
        if (!b.x1 && !b.y1 && !b.x2 && !b.y2) return;
        b.x1 = std::max(b.x1, node->box.x1), b.y1 = std::max(b.y1, node->box.y1);
        b.x2 = std::min(b.x2, node->box.x2), b.y2 = std::min(b.y2, node->box.y2);
    };
    for (uint32_t i = first; i < node->block_count; ++i) {
        DocBlock* b = node->blocks[i];
        if (!b) continue;
        b->box = scale_box_down(b->box, s);
        clip(b->box);
        for (uint32_t k = 0; b->lines && k < b->line_count; ++k)
            if (b->lines[k]) {
                b->lines[k]->box = scale_box_down(b->lines[k]->box, s);
                clip(b->lines[k]->box);
            }
    }
}

// Text-block segmentation of the node on an image larger by the scale: the
// segmentation works on a stand-in of the node whose box and borders are
// scaled; the blocks it adds, the widening of the box and the cell lists of
// the borders are then handed to the node itself (block boxes stay scaled
// for scale_blocks_down).
uint32_t segment_on_scaled_image(const OcrBitImage& rec, const DocumentOptions* o, DocNode* node, int frame_lines,
                                 int second_generation, int s) {
    DocNode shadow = *node;
    shadow.box = scale_box_up(node->box, s);
    DocRuledLine* const orig[4] = {node->border_left, node->border_top, node->border_right, node->border_bottom};
    DocRuledLine copies[4]{};
    DocRuledLine* stand_in[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int k = 0; k < 4; ++k) {
        if (!orig[k]) continue;
        for (int j = 0; j < k && !stand_in[k]; ++j)
            if (orig[j] == orig[k]) stand_in[k] = stand_in[j];
        if (stand_in[k]) continue;
        copies[k] = *orig[k];
        copies[k].box = scale_box_up(orig[k]->box, s);
        stand_in[k] = &copies[k];
    }
    shadow.border_left = stand_in[0], shadow.border_top = stand_in[1];
    shadow.border_right = stand_in[2], shadow.border_bottom = stand_in[3];
    const OcrBox scaled_box = shadow.box;
    const TextBlockRequest request{&rec, o, &shadow, frame_lines, second_generation, 0};
    const uint32_t rc = static_cast<uint32_t>(segment_text_blocks_color(request));
    // The block list may have been grown.
    const uint32_t before = node->block_count;
    node->blocks = shadow.blocks;
    node->block_count = shadow.block_count;
    for (uint32_t i = before; i < node->block_count; ++i)
        if (node->blocks[i]) node->blocks[i]->node = node;
    if (std::memcmp(&scaled_box, &shadow.box, sizeof scaled_box) != 0) {
        const OcrBox grown = scale_box_down(shadow.box, s);
        node->box = OcrBox{std::min(node->box.x1, grown.x1), std::min(node->box.y1, grown.y1),
                           std::max(node->box.x2, grown.x2), std::max(node->box.y2, grown.y2)};
    }
    // Borders that now list the stand-in list the node instead.
    for (int k = 0; k < 4; ++k) {
        if (!orig[k] || stand_in[k] != &copies[k]) continue;
        DocRuledLine& c = copies[k];
        if (c.nodes == orig[k]->nodes) continue;
        uint32_t n = 0;
        bool listed = false;
        for (uint32_t i = 0; i < c.node_count; ++i) listed = listed || c.nodes[i] == node;
        for (uint32_t i = 0; i < c.node_count; ++i) {
            if (c.nodes[i] == &shadow) {
                if (listed) continue;
                c.nodes[i] = node;
                listed = true;
            }
            c.nodes[n++] = c.nodes[i];
        }
        orig[k]->nodes = c.nodes;
        orig[k]->node_count = n;
    }
    return rc;
}

// Nothing to read (8) or an empty region (3) ends a block without text, not
// the flow: the recognition driver gives them with its category in the high
// half, as every other status.
inline bool tolerated(uint32_t rc) { return rc == 0 || (rc & 0xFFFF) == 8 || (rc & 0xFFFF) == 3; }

// The rules read under a cell's text: the drawn kinds up to 5 but dotted
// and dashed (1, 3), and for a row rule also the solid lines' colour-boundary
// marks (6 and 8: the colour frame step leaves the frame's lines so marked
// while the cells are read, the last row's bottom rule among them). A side
// line so marked is left: read, its crossing runs cut the row rule's end
// into a sliver inside the block, read as a low line before the word.
inline bool solid_rule(uint32_t kind, bool row_rule) {
    return kind != 1 && kind != 3 && (kind <= 5 || (row_rule && (kind == 6 || kind == 8)));
}

void dib_size(const void* dib, int32_t* w, int32_t* h);

// The luminance of each palette entry of an 8-bit page whose header is
// `header` bytes long (an index past the palette stands for its own level).
void palette_luminance(const void* dib, uint32_t header, uint8_t lut[256]) {
    const int n = std::min(bmi_palette_count(dib), 256);
    const uint8_t* pal = static_cast<const uint8_t*>(dib) + header;
    for (int i = 0; i < 256; ++i)
        lut[i] = i < n ? static_cast<uint8_t>((pal[4 * i] * 29 + pal[4 * i + 1] * 150 + pal[4 * i + 2] * 77) >> 8)
                       : static_cast<uint8_t>(i);
}

// The pixels x1 .. x2, y1 .. y2 (inclusive, inside the page; y from the top,
// or counting the storage's rows from its first where `storage_rows`: the
// prepared page keeps its rows so whatever its header says) of a grey or
// colour page as 1-bit rows (1 = ink, most significant bit first): ink is
// darker than the middle of the copy's darkest and lightest luminance. False
// for another depth or an empty copy.
struct InkCopy {
    std::vector<uint8_t> bits;
    int width = 0, height = 0, row_bytes = 0;
};
bool ink_copy(const void* dib, int x1, int y1, int x2, int y2, bool storage_rows, InkCopy* out) {
    uint16_t depth = 0;
    uint32_t header = 0;
    std::memcpy(&header, dib, 4);
    std::memcpy(&depth, static_cast<const uint8_t*>(dib) + 14, 2);
    if ((depth != 8 && depth != 24 && depth != 32) || x1 > x2 || y1 > y2) return false;
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    uint8_t lut[256];
    if (depth == 8) palette_luminance(dib, header, lut);
    std::vector<uint8_t> lum(static_cast<size_t>(w) * h);
    uint8_t lo = 255, hi = 0;
    const int step = depth / 8;
    int32_t stored_height = 0;
    std::memcpy(&stored_height, static_cast<const uint8_t*>(dib) + 8, 4);
    const bool flip = storage_rows && stored_height > 0;  // bottom-up by its header: storage row y is row rows-1-y
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = bmi_row(dib, flip ? stored_height - 1 - (y1 + y) : y1 + y);
        if (!row) return false;
        uint8_t* l = lum.data() + static_cast<size_t>(y) * w;
        if (depth == 8) {
            for (int x = 0; x < w; ++x) l[x] = lut[row[x1 + x]];
        } else {
            const uint8_t* p = row + static_cast<size_t>(x1) * step;
            for (int x = 0; x < w; ++x, p += step) l[x] = static_cast<uint8_t>((p[0] * 29 + p[1] * 150 + p[2] * 77) >> 8);
        }
        for (int x = 0; x < w; ++x) lo = std::min(lo, l[x]), hi = std::max(hi, l[x]);
    }
    out->width = w, out->height = h, out->row_bytes = (w + 7) / 8;
    out->bits.assign(static_cast<size_t>(out->row_bytes) * h, 0);
    if (hi <= lo) return true;
    const int middle = (lo + hi + 1) / 2;
    for (int y = 0; y < h; ++y) {
        const uint8_t* l = lum.data() + static_cast<size_t>(y) * w;
        uint8_t* b = out->bits.data() + static_cast<size_t>(y) * out->row_bytes;
        for (int x = 0; x < w; ++x)
            if (l[x] < middle) b[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
    return true;
}

// Clears, in the box of a grey or colour page's bi-level image, the ink that
// is no darker than the background beside it: the Niblack grid's threshold
// of a window holding the white paper beyond a rule rises above a shaded
// cell's tint on the rule's inner side, so the tint there came out as ink
// joined to the rule, kept by the cell clean-up as strokes standing on it,
// and the cell's text block took in the whole cell (its corners and rule
// pieces read as marks with the word). A pixel is cleared when it is lighter
// than the middle of the box's darkest and lightest luminance and a
// background pixel beside it (4-neighbours, inside the box) is at most
// `kPeelStep` lighter; the clearing spreads from there, so a tint's blob is
// peeled to the rule, and a stroke's edge stops it at its first darker pixel.
constexpr int kPeelStep = 16;
void peel_flat_ink(const void* dib, const OcrBitImage& bilevel, const OcrBox& box) {
    uint16_t depth = 0;
    uint32_t header = 0;
    std::memcpy(&header, dib, 4);
    std::memcpy(&depth, static_cast<const uint8_t*>(dib) + 14, 2);
    if (depth != 8 && depth != 24 && depth != 32) return;
    int32_t pw = 0, ph = 0;
    dib_size(dib, &pw, &ph);
    const int row_bytes = static_cast<int>(bilevel.resolution_rowbytes >> 16);
    const int rows = static_cast<int16_t>(bilevel.rows & 0xFFFF);
    // The box and a ring of a pixel round it, read but not cleared: a tint's
    // pixel on the box's edge has its background beside it in the ring.
    const int x1 = std::max(0, box.x1 - 1), y1 = std::max(0, box.y1 - 1);
    const int x2 = std::min({static_cast<int>(box.x2) + 1, pw - 1, row_bytes * 8 - 1});
    const int y2 = std::min({static_cast<int>(box.y2) + 1, ph - 1, rows - 1});
    if (x1 > x2 || y1 > y2 || !bilevel.pixels) return;
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    uint8_t lut[256];
    if (depth == 8) palette_luminance(dib, header, lut);
    // The luminance of the box, its ink marked by bit 0x100.
    std::vector<uint16_t> px(static_cast<size_t>(w) * h);
    int lo = 255, hi = 0;
    const int step = depth / 8;
    auto* bits = const_cast<uint8_t*>(bilevel.pixels);
    // The prepared page's rows are stored from the top.
    const uint8_t* page_bits = bmi_bits(dib);
    const int64_t stride = bmi_stride(dib);
    if (!page_bits || stride <= 0) return;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = page_bits + static_cast<size_t>(y1 + y) * static_cast<size_t>(stride);
        const uint8_t* b = bits + static_cast<size_t>(y1 + y) * row_bytes;
        uint16_t* l = px.data() + static_cast<size_t>(y) * w;
        const uint8_t* p = row + static_cast<size_t>(x1) * step;
        for (int x = 0; x < w; ++x, p += step) {
            const int v = depth == 8 ? lut[*p] : (p[0] * 29 + p[1] * 150 + p[2] * 77) >> 8;
            lo = std::min(lo, v), hi = std::max(hi, v);
            const int bx = x1 + x;
            l[x] = static_cast<uint16_t>(v | (((b[bx >> 3] >> (7 - (bx & 7))) & 1) << 8));
        }
    }
    if (hi - lo <= 2 * kPeelStep) return;
    const int middle = (lo + hi + 1) / 2;
    std::vector<int> queue;
    const auto light_ink = [&](int i) {
        const int x = x1 + i % w, y = y1 + i / w;
        return (px[static_cast<size_t>(i)] & 0x100) && (px[static_cast<size_t>(i)] & 0xFF) >= middle && x >= box.x1 &&
               x <= box.x2 && y >= box.y1 && y <= box.y2;
    };
    // Whether ink pixel i has a background pixel beside it at most the step lighter.
    const auto flat_beside = [&](int i) {
        const int x = i % w, y = i / w, v = px[static_cast<size_t>(i)] & 0xFF;
        const auto flat = [&](int j) {
            const uint16_t q = px[static_cast<size_t>(j)];
            return !(q & 0x100) && (q & 0xFF) <= v + kPeelStep;
        };
        return (x > 0 && flat(i - 1)) || (x + 1 < w && flat(i + 1)) || (y > 0 && flat(i - w)) ||
               (y + 1 < h && flat(i + w));
    };
    for (int i = 0; i < w * h; ++i)
        if (light_ink(i) && flat_beside(i)) queue.push_back(i);
    const auto clear_bit = [&](int i) {
        px[static_cast<size_t>(i)] &= 0xFF;
        const int bx = x1 + i % w;
        bits[static_cast<size_t>(y1 + i / w) * row_bytes + (bx >> 3)] &= static_cast<uint8_t>(~(0x80 >> (bx & 7)));
    };
    std::vector<int> peeled;
    while (!queue.empty()) {
        const int i = queue.back();
        queue.pop_back();
        if (!light_ink(i) || !flat_beside(i)) continue;
        clear_bit(i);
        peeled.push_back(i);
        const int x = i % w, y = i / w;
        if (x > 0 && light_ink(i - 1)) queue.push_back(i - 1);
        if (x + 1 < w && light_ink(i + 1)) queue.push_back(i + 1);
        if (y > 0 && light_ink(i - w)) queue.push_back(i - w);
        if (y + 1 < h && light_ink(i + w)) queue.push_back(i + w);
    }
    // A speck of the page that the tint's false ink had joined to the rule is
    // left alone by the peeling, and the binarisation's noise test (width and
    // height spans of 4 or less, or under 6 pixels) no longer saw it: read as
    // text standing under the rule, it joined the next row's word. What the
    // peeling left bare is tested again so: a piece that small, inside the
    // box, is cleared; a piece reaching the ring or a larger one is kept
    // (marked 0x200, so a later fill meeting it keeps its piece too).
    std::vector<int> piece;
    const auto fill = [&](int start) {
        piece.clear();
        piece.push_back(start);
        px[static_cast<size_t>(start)] |= 0x200;
        int xa = start % w, xb = xa, ya = start / w, yb = ya;
        for (size_t k = 0; k < piece.size(); ++k) {
            const int i = piece[k], x = i % w, y = i / w;
            if (x == 0 || y == 0 || x + 1 == w || y + 1 == h) return false;  // reaches the ring
            for (const int j : {i - 1, i + 1, i - w, i + w}) {
                const uint16_t q = px[static_cast<size_t>(j)];
                if (!(q & 0x100)) continue;
                if (q & 0x200) {
                    if (std::find(piece.begin(), piece.end(), j) == piece.end()) return false;  // a kept piece
                    continue;
                }
                px[static_cast<size_t>(j)] |= 0x200;
                piece.push_back(j);
                xa = std::min(xa, j % w), xb = std::max(xb, j % w), ya = std::min(ya, j / w), yb = std::max(yb, j / w);
                if (piece.size() >= 6 && (xb - xa) + (yb - ya) > 4) return false;
            }
        }
        return true;
    };
    for (const int i : peeled) {
        const int x = i % w, y = i / w;
        for (const int j : {x > 0 ? i - 1 : -1, x + 1 < w ? i + 1 : -1, y > 0 ? i - w : -1, y + 1 < h ? i + w : -1}) {
            if (j < 0 || (px[static_cast<size_t>(j)] & 0x300) != 0x100) continue;
            if (fill(j))
                for (const int k : piece) clear_bit(k);
        }
    }
}

// The solid rules that a cell's text touches (the cell clean-up lists the
// cell on each such border), read along their course on the text image: the
// rule's own runs inside the block's region (the text image's coordinates,
// the scale `s` applied) are added to `out`, so the reading leaves the rule
// out and keeps the strokes joined to it. The rule is read across the whole
// cell, not the block: over a word's extent alone the flat feet standing on
// the rule (the base of 2 or 金) can outnumber the bare rule's columns, and
// the foot with the rule became the commonest run, taken for the rule.
//
// A joined run is a letter's foot only where its ink goes on into the cell:
// a run joined on the rule's outer side alone (a pixel a skewed rule's step
// leaves under it, the feet of the word beyond a top or side rule) goes with
// the rule, and so does a bump of a pixel into the cell over no more than two
// positions (where the drawn rule's pieces meet). Beyond a top or side rule
// nothing of the cell's text lies: the block's region there goes too, the
// word of the cell above standing on the top rule among it. Beyond a bottom
// rule a descender may cross it, so only the rule's runs go there.
//
// `page`, when given, is the grey or colour page the block's text image was
// drawn from, text pixel (m x, m y) from page pixel (x, y) (`m` 1, the
// caller's page pixel for pixel, or 2, the prepared page magnified; its rows
// are stored from the top whatever its header says): the text image holds
// only the converted text regions there, the bare rule between them left out,
// so the rule is read on the page's own ink across the cell instead, and its
// runs are those of the text image's rule. Magnified, each run covers its m
// by m pixels and a row (column) more either side across the rule: the
// magnification's rounding fills the notch of each step the skew gives the
// rule with a quarter pixel outside the step's runs.
// The 1-bit image's size and resolution, the caller's page's size (0 without
// one), and the block's box on the image at scale s. False for an empty image
// or a page given with no scale to it.
struct BlockReach {
    int rb = 0, width = 0, height = 0, resolution = 0;
    int32_t page_w = 0, page_h = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
bool block_reach(const OcrBitImage& image, const DocBlock& block, int s, const void* page, int m, BlockReach* r) {
    r->rb = static_cast<int>(image.resolution_rowbytes >> 16);
    r->width = r->rb * 8, r->height = static_cast<int16_t>(image.rows & 0xFFFF);
    r->resolution = static_cast<int16_t>(image.resolution_rowbytes & 0xFFFF);
    if (r->width <= 0 || r->height <= 0 || r->resolution <= 0 || (page && m < 1)) return false;
    if (page) dib_size(page, &r->page_w, &r->page_h);
    r->x1 = block.box.x1 * s, r->y1 = block.box.y1 * s;
    r->x2 = std::min(block.box.x2 * s + s - 1, r->width - 1), r->y2 = std::min(block.box.y2 * s + s - 1, r->height - 1);
    return true;
}

// The rule's ink under the letters standing on a cell's bottom rule, which
// the reading leaves out with the rule: a letter's foot bar drawn along the
// rule (E, L, 2, a kanji's last stroke) lies in the rule's rows and goes
// with it. `given` are the exclusions without those runs, `spans` the
// letters' columns (the text image's), `bottom` the text image's row the
// region reaches down to so that the rule's rows under them are read.
struct TouchingFeet {
    std::vector<OcrBox> given;
    std::vector<std::pair<int, int>> spans;
    int bottom = -1;
};

// The letters standing on a bottom rule: over the rows `top` to `bottom`
// of a 1-bit image (the cell's text above the rule), the runs of columns
// from `from` to `to` holding ink, each a letter or a group of touching
// ones; a run in which a foot joins the rule (`foot`, indexed by column
// from `from`) is added to *spans, its first and last column.
void standing_spans(const uint8_t* bits, int width, int height, int row_bytes, int top, int bottom, int from, int to,
                    const std::vector<char>& foot, std::vector<std::pair<int, int>>* spans) {
    from = std::max(from, 0), to = std::min(to, width - 1), top = std::max(top, 0), bottom = std::min(bottom, height - 1);
    if (from > to || top > bottom) return;
    const int b1 = from >> 3, b2 = to >> 3;
    std::vector<uint8_t> any(static_cast<size_t>(b2 - b1 + 1), 0);
    for (int y = top; y <= bottom; ++y) {
        const uint8_t* row = bits + static_cast<size_t>(y) * row_bytes + b1;
        for (int b = 0; b <= b2 - b1; ++b) any[static_cast<size_t>(b)] |= row[b];
    }
    const auto inked = [&](int x) { return (any[static_cast<size_t>((x >> 3) - b1)] >> (7 - (x & 7))) & 1; };
    for (int x = from; x <= to;) {
        if (!inked(x)) {
            ++x;
            continue;
        }
        int e = x;
        bool stands = false;
        for (; e <= to && inked(e); ++e)
            stands = stands || (e - from < static_cast<int>(foot.size()) && foot[static_cast<size_t>(e - from)]);
        if (stands) spans->push_back({x, e - 1});
        x = e;
    }
}

void touching_rule_exclusions(const OcrBitImage& image, const DocBlock& block, int s, const void* page, int m,
                              std::vector<OcrBox>* out, TouchingFeet* feet) {
    const DocNode* node = block.node;
    if (!node || !image.pixels) return;
    BlockReach r;
    if (!block_reach(image, block, s, page, m, &r)) return;
    const int rb = r.rb, width = r.width, height = r.height, resolution = r.resolution;
    const int32_t page_w = r.page_w, page_h = r.page_h;
    const int rx1 = r.x1, ry1 = r.y1, rx2 = r.x2, ry2 = r.y2;
    const auto add = [&](int x1, int y1, int x2, int y2) {
        x1 = std::max(x1, rx1), y1 = std::max(y1, ry1), x2 = std::min(x2, rx2), y2 = std::min(y2, ry2);
        if (x1 <= x2 && y1 <= y2)
            out->push_back(OcrBox{static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                                  static_cast<uint16_t>(y2)});
    };
    const DocRuledLine* const borders[4] = {node->border_top, node->border_bottom, node->border_left, node->border_right};
    // The copy of the page and the joined runs, kept for the block's sides.
    InkCopy copy;
    struct Joined {
        int at, lo, hi;  // the position and the rule's rows (columns) its neighbours give
        int inward;      // the run's ink beyond them on the cell's side
        int outer;       // its farthest row (column) on the rule's outer side
    };
    std::vector<Joined> joined;
    std::vector<size_t> replaced;  // boxes of *out whose runs feet->given holds split
    for (int side = 0; side < 4; ++side) {
        const DocRuledLine* b = borders[side];
        if (!b || !solid_rule(b->kind, side < 2)) continue;
        if (std::none_of(b->nodes, b->nodes + (b->nodes ? b->node_count : 0), [node](const DocNode* n) { return n == node; }))
            continue;
        const bool across = side < 2;
        // The read image: the text image, or the copy of the page at its own
        // coordinates (the copy's origin ox, oy; the text's m times them).
        RuleRunsFound f;
        int ox = 0, oy = 0, pm = 1;
        // The image the letters above a bottom rule are read on, its rows
        // from `above_oy` (the copy of the page reaches up to the block's
        // top there).
        InkCopy above;
        const uint8_t* above_bits = image.pixels;
        int above_row = rb, above_w = width, above_h = height, above_oy = 0;
        const uint8_t* bits = image.pixels;
        int bits_row = rb, bits_w = width, bits_h = height, res = resolution;
        if (page) {
            pm = m, res = resolution / m;
            const int ps = s / m;  // the prepared page's coordinates to the page's
            // Magnified, a rule thicker than a 64th of an inch is left: the
            // block's conversion draws such a rule in part only (its text
            // regions), and left out as the page's ink gives it, the rest
            // of it was read as boxes after the word.
            if (m > 1 && b->weight * static_cast<float>(ps) * 64.0f > static_cast<float>(res)) continue;
            const int from = (across ? node->box.x1 : node->box.y1) * ps;
            const int to = (across ? node->box.x2 : node->box.y2) * ps + ps - 1;
            const int ax = b->box.x1 * ps, ay = b->box.y1 * ps, bx = b->box.x2 * ps, by = b->box.y2 * ps;
            // The rule's course across the cell within the search's reach (its
            // weight and a fiftieth of an inch) and a margin.
            const int reach = static_cast<int>(b->weight * static_cast<float>(ps) + 0.5f) + res / 50 + 2 * ps;
            const int c_lo = (across ? std::min(ay, by) : std::min(ax, bx)) - reach;
            const int c_hi = (across ? std::max(ay, by) : std::max(ax, bx)) + reach;
            const int x1 = std::max(0, across ? from : c_lo), y1 = std::max(0, across ? c_lo : from);
            const int x2 = std::min(page_w - 1, across ? to : c_hi), y2 = std::min(page_h - 1, across ? c_hi : to);
            if (!ink_copy(page, x1, y1, x2, y2, m > 1, &copy)) continue;
            ox = x1, oy = y1;
            above_bits = nullptr;
            const int top = std::max(0, block.box.y1 * ps);
            if (side == 1 && feet && top < y2 && ink_copy(page, x1, top, x2, y2, m > 1, &above)) {
                above_bits = above.bits.data(), above_row = above.row_bytes, above_w = above.width, above_h = above.height;
                above_oy = top;
            }
            bits = copy.bits.data(), bits_row = copy.row_bytes, bits_w = copy.width, bits_h = copy.height;
            f = find_rule_runs(bits, bits_w, bits_h, bits_row, ax - ox, ay - oy, bx - ox, by - oy,
                               b->weight * static_cast<float>(ps), res, from - (across ? ox : oy), to - (across ? ox : oy));
        } else {
            const int from = (across ? node->box.x1 : node->box.y1) * s;
            const int to = (across ? node->box.x2 : node->box.y2) * s + s - 1;
            f = find_rule_runs(bits, bits_w, bits_h, bits_row, b->box.x1 * s, b->box.y1 * s, b->box.x2 * s, b->box.y2 * s,
                               b->weight * static_cast<float>(s), res, from, to);
        }
        const int along_n = across ? bits_w : bits_h, across_n = across ? bits_h : bits_w;
        const bool inner_before = side == 1 || side == 3;  // the cell lies on the rule's lesser rows (columns)
        const bool outer_free = side != 1;                  // nothing of the cell's text beyond the rule
        const auto ink = [&](int at, int c) {
            const int x = across ? at : c, y = across ? c : at;
            return (bits[static_cast<size_t>(y) * bits_row + (x >> 3)] >> (7 - (x & 7))) & 1;
        };
        joined.clear();
        for (const RuleRun& u : f.under) {
            const int at = across ? u.x1 : u.y1, lo = across ? u.y1 : u.x1, hi = across ? u.y2 : u.x2;
            if (at < 0 || at >= along_n || lo < 0 || hi >= across_n) continue;
            int c = lo;
            while (c <= hi && !ink(at, c)) ++c;
            if (c > hi) continue;
            int run_lo = c, run_hi = c;
            while (run_lo > 0 && ink(at, run_lo - 1)) --run_lo;
            while (run_hi + 1 < across_n && ink(at, run_hi + 1)) ++run_hi;
            joined.push_back(Joined{at, lo, hi, std::max(0, inner_before ? lo - run_lo : run_hi - hi),
                                    inner_before ? std::max(hi, run_hi) : std::min(lo, run_lo)});
        }
        // The text image's box of rows (columns) lo .. hi at position `at`
        // of the read image, the magnification's row more either side, or
        // reaching to reach_lo or reach_hi (text image coordinates) instead.
        const int grow = pm > 1 ? 1 : 0;
        constexpr int kNone = INT_MIN;
        const auto add_run = [&](int at, int lo, int hi, int reach_lo, int reach_hi) {
            const int a1 = (at + (across ? ox : oy)) * pm, a2 = a1 + pm - 1;
            const int c1 = reach_lo != kNone ? reach_lo : (lo + (across ? oy : ox)) * pm - grow;
            const int c2 = reach_hi != kNone ? reach_hi : (hi + (across ? oy : ox)) * pm + pm - 1 + grow;
            if (across) add(a1, c1, a2, c2);
            else add(c1, a1, c2, a2);
        };
        // Beyond a top or side rule, the block's region to its edge.
        const int edge_lo = across ? ry1 : rx1, edge_hi = across ? ry2 : rx2;
        const int beyond_lo = outer_free && !inner_before ? edge_lo : kNone;
        const int beyond_hi = outer_free && inner_before ? edge_hi : kNone;
        // The letters standing on a bottom rule, their columns in the read
        // image: where a foot joins the rule and its ink goes on up.
        std::vector<std::pair<int, int>> spans;
        if (side == 1 && feet && f.found && above_bits) {
            const int from = rx1 / pm - ox, to = rx2 / pm - ox;
            std::vector<char> foot(static_cast<size_t>(std::max(0, to - from + 1)), 0);
            for (const Joined& g : joined)
                if (g.inward > 0 && g.at >= from && g.at <= to) foot[static_cast<size_t>(g.at - from)] = 1;
            standing_spans(above_bits, above_w, above_h, above_row, ry1 / pm - above_oy, f.least - 1 + oy - above_oy, from,
                           to, foot, &spans);
            for (const auto& [x1, x2] : spans) feet->spans.push_back({(x1 + ox) * pm, (x2 + ox) * pm + pm - 1});
        }
        const int gy2 = std::min(height - 1, std::max(ry2, (f.most + oy) * pm + pm - 1 + grow));
        for (const RuleRun& r : f.runs) {
            // A run covers positions first .. last at the same rows: one box.
            const int first = across ? r.x1 : r.y1, last = across ? r.x2 : r.y2;
            const int lo = across ? r.y1 : r.x1, hi = across ? r.y2 : r.x2;
            const int a1 = (first + (across ? ox : oy)) * pm, a2 = (last + (across ? ox : oy)) * pm + pm - 1;
            const int c1 = beyond_lo != kNone ? beyond_lo : (lo + (across ? oy : ox)) * pm - grow;
            const int c2 = beyond_hi != kNone ? beyond_hi : (hi + (across ? oy : ox)) * pm + pm - 1 + grow;
            const size_t before = out->size();
            if (across) add(a1, c1, a2, c2);
            else add(c1, a1, c2, a2);
            if (spans.empty()) continue;
            for (size_t k = before; k < out->size(); ++k) replaced.push_back(k);
            // The second list: the run's positions outside the letters'
            // spans only, down to the rule's outer edge.
            const auto span_at = [&spans](int p) {
                return std::find_if(spans.begin(), spans.end(),
                                    [p](const auto& sp) { return p >= sp.first && p <= sp.second; });
            };
            for (int p = first; p <= last;) {
                const auto in = span_at(p);
                if (in != spans.end()) {
                    p = in->second + 1;
                    continue;
                }
                int q = p;
                while (q + 1 <= last && span_at(q + 1) == spans.end()) ++q;
                const int b1 = (p + ox) * pm, b2 = (q + ox) * pm + pm - 1;
                const int x1 = std::max(b1, rx1), x2 = std::min(b2, rx2), y1 = std::max(c1, ry1), y2 = std::min(c2, gy2);
                if (x1 <= x2 && y1 <= y2)
                    feet->given.push_back(OcrBox{static_cast<uint16_t>(x1), static_cast<uint16_t>(y1),
                                                 static_cast<uint16_t>(x2), static_cast<uint16_t>(y2)});
                p = q + 1;
            }
            feet->bottom = std::max(feet->bottom, gy2);
        }
        const int bump_width = std::max(2, res / 150);
        for (size_t i = 0; i < joined.size();) {
            size_t j = i + 1;
            while (j < joined.size() && joined[j].at == joined[j - 1].at + 1) ++j;
            bool bump = static_cast<int>(j - i) <= bump_width;
            for (size_t k = i; k < j && bump; ++k) bump = joined[k].inward <= 1;
            for (size_t k = i; k < j; ++k) {
                const Joined& g = joined[k];
                if (g.inward == 0 || bump) {
                    // With the rule: its rows and the ink joined outside them.
                    add_run(g.at, inner_before ? g.lo - g.inward : g.outer, inner_before ? g.outer : g.hi + g.inward,
                            beyond_lo, beyond_hi);
                } else if (outer_free) {
                    // A letter's foot: the rule's rows kept with it, the region
                    // beyond them left out.
                    const int c = inner_before ? (g.hi + (across ? oy : ox)) * pm + pm + grow
                                               : (g.lo + (across ? oy : ox)) * pm - 1 - grow;
                    if (inner_before) add_run(g.at, 0, 0, c, edge_hi);
                    else add_run(g.at, 0, 0, edge_lo, c);
                }
            }
            i = j;
        }
    }
    if (!feet) return;
    if (feet->spans.empty()) {
        feet->given.clear();
        return;
    }
    for (size_t k = 0; k < out->size(); ++k)
        if (std::find(replaced.begin(), replaced.end(), k) == replaced.end()) feet->given.push_back((*out)[k]);
}

// A diagonal of the cell's table crossing the block (neither its width nor
// its height under a twentieth of the other) is part of the table's drawing:
// the cell's clean-up cleared it before the segmentation, but the block is
// read on the text image, where the diagonal's pieces through the word came
// out as waves and dashes. Its own runs, read across the cell's box (a
// word's span alone holds too few of them), are left out of the reading; the
// runs where a letter's stroke crosses it are kept whole. `image`, `s`,
// `page` and `m` as for touching_rule_exclusions.
void diagonal_exclusions(const OcrBitImage& image, const DocBlock& block, int s, const void* page, int m,
                         std::vector<OcrBox>* out) {
    const DocNode* node = block.node;
    const DocBlock* table = node ? node->owner : nullptr;
    if (!table || !table->ruled_lines || !image.pixels) return;
    BlockReach r;
    if (!block_reach(image, block, s, page, m, &r)) return;
    const int rb = r.rb, width = r.width, height = r.height, resolution = r.resolution;
    const int32_t page_w = r.page_w, page_h = r.page_h;
    const int rx1 = r.x1, ry1 = r.y1, rx2 = r.x2, ry2 = r.y2;
    InkCopy copy;
    for (uint32_t i = 0; i < table->ruled_line_count; ++i) {
        const DocRuledLine* l = table->ruled_lines[i];
        if (!l) continue;
        const OcrBox& b = l->box;
        SlopingLine slope;
        if (!sloping_line(b.x1, b.y1, b.x2, b.y2, &slope)) continue;
        const bool along_x = slope.along_x;
        const int a1 = slope.a1, a2 = slope.a2;
        const auto course = [&](int a) { return slope.course(a); };
        // Its course over the block's positions along it meets the block.
        const int ba1 = std::max(std::min(a1, a2), along_x ? int(block.box.x1) : int(block.box.y1));
        const int ba2 = std::min(std::max(a1, a2), along_x ? int(block.box.x2) : int(block.box.y2));
        if (ba1 > ba2) continue;
        const int lo_c = std::min(course(ba1), course(ba2)), hi_c = std::max(course(ba1), course(ba2));
        if (hi_c < (along_x ? block.box.y1 : block.box.x1) || lo_c > (along_x ? block.box.y2 : block.box.x2)) continue;
        // Read over the cell's positions along it.
        const int from_t = std::max(std::min(a1, a2), along_x ? int(node->box.x1) : int(node->box.y1));
        const int to_t = std::min(std::max(a1, a2), along_x ? int(node->box.x2) : int(node->box.y2));
        if (from_t >= to_t) continue;
        if (!page) {
            const RuleRunsFound f = find_rule_runs(image.pixels, width, height, rb, b.x1 * s, b.y1 * s, b.x2 * s, b.y2 * s,
                                                   0.0f, resolution, from_t * s, to_t * s + s - 1);
            for (const RuleRun& r : f.runs) {
                const int x1 = std::max(r.x1, rx1), y1 = std::max(r.y1, ry1), x2 = std::min(r.x2, rx2),
                          y2 = std::min(r.y2, ry2);
                if (x1 <= x2 && y1 <= y2)
                    out->push_back(OcrBox{static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                                          static_cast<uint16_t>(y2)});
            }
            continue;
        }
        // On the page the block was drawn from: the cell's box there, its
        // runs brought to the text image (each covering its m by m pixels,
        // and a pixel more either side across the line when magnified).
        const int ps = s / m, res = resolution / m;
        const int x1 = std::max(0, node->box.x1 * ps), y1 = std::max(0, node->box.y1 * ps);
        const int x2 = std::min(page_w - 1, node->box.x2 * ps + ps - 1), y2 = std::min(page_h - 1, node->box.y2 * ps + ps - 1);
        if (!ink_copy(page, x1, y1, x2, y2, m > 1, &copy)) continue;
        const int from = (along_x ? from_t * ps - x1 : from_t * ps - y1), to = (along_x ? to_t * ps - x1 : to_t * ps - y1) + ps - 1;
        const RuleRunsFound f = find_rule_runs(copy.bits.data(), copy.width, copy.height, copy.row_bytes, b.x1 * ps - x1,
                                               b.y1 * ps - y1, b.x2 * ps - x1, b.y2 * ps - y1, 0.0f, res, from, to);
        const int gx = m > 1 && !along_x ? 1 : 0, gy = m > 1 && along_x ? 1 : 0;
        for (const RuleRun& r : f.runs) {
            const int tx1 = std::max((r.x1 + x1) * m - gx, rx1), ty1 = std::max((r.y1 + y1) * m - gy, ry1);
            const int tx2 = std::min((r.x2 + x1) * m + m - 1 + gx, rx2), ty2 = std::min((r.y2 + y1) * m + m - 1 + gy, ry2);
            if (tx1 <= tx2 && ty1 <= ty2)
                out->push_back(OcrBox{static_cast<uint16_t>(tx1), static_cast<uint16_t>(ty1), static_cast<uint16_t>(tx2),
                                      static_cast<uint16_t>(ty2)});
        }
    }
}

// A code that is no letter, digit, kana or kanji: a mark, a symbol, a
// half-width katakana. A letter standing on a rule with its foot bar taken
// away with the rule is often read as one (2 as ？ or ﾌ).
bool mark_code(uint16_t c) {
    if (c <= 0x20 || c == 0x8140 || c >= kOcrCodeReject) return false;
    if (c < 0x80) return !std::isalnum(c);
    return (c >= 0xA1 && c <= 0xDF) || (c >= 0x8141 && c <= 0x81FC);
}
bool letter_code(uint16_t c) {
    if (c < 0x80) return std::isalnum(c) != 0;
    return (c >= 0x824F && c <= 0x8258) || (c >= 0x8260 && c <= 0x8279) || (c >= 0x8281 && c <= 0x829A) ||
           (c >= 0x829F && c <= 0x82F1) || (c >= 0x8340 && c <= 0x8396) || (c >= 0x889F && c < kOcrCodeReject);
}

// A block whose reading left a mark where a letter stands on the cell's
// bottom rule is read again with the rule's ink under the standing letters
// given back (feet.given, the region down to the rule's outer edge); a mark
// standing on the rule takes the second reading's character there when
// that is a letter, digit, kana or kanji nearer its class. The other
// characters keep the first reading: a letter read without the rule's ink
// is as likely right (T, F, A, O with a bar under them read I, E, △, Q).
template <typename Read>
void reread_standing_letters(DocBlock* block, int s, TouchingFeet& feet, const Read& read) {
    const int scale = std::max(s, 1);
    const auto standing = [&](const DocChar* c) {
        const int x1 = c->box.x1 * scale, x2 = c->box.x2 * scale + scale - 1;
        return std::any_of(feet.spans.begin(), feet.spans.end(),
                           [&](const auto& sp) { return x1 <= sp.second && x2 >= sp.first; });
    };
    bool doubt = false;
    for (uint32_t i = 0; i < block->char_count && !doubt; ++i)
        doubt = block->chars[i] && mark_code(block->chars[i]->result[0]) && standing(block->chars[i]);
    if (!doubt) return;
    DocBlock first = *block;
    block->lines = nullptr, block->line_count = 0, block->chars = nullptr, block->char_count = 0;
    const uint16_t y2 = block->box.y2;
    block->box.y2 = static_cast<uint16_t>(std::max<int>(y2, feet.bottom / scale));
    const uint32_t rc = read(feet.given);
    block->box.y2 = y2;
    if (tolerated(rc) && block->char_count == first.char_count) {
        bool same = true;
        for (uint32_t i = 0; i < first.char_count && same; ++i) {
            const DocChar *a = first.chars[i], *b = block->chars[i];
            same = a && b && std::max(a->box.x1, b->box.x1) <= std::min(a->box.x2, b->box.x2);
        }
        for (uint32_t i = 0; i < first.char_count && same; ++i) {
            DocChar* a = first.chars[i];
            const DocChar* b = block->chars[i];
            if (mark_code(a->result[0]) && standing(a) && letter_code(b->result[0]) && b->result[1] < a->result[1])
                std::memcpy(a->result, b->result, sizeof a->result);
        }
    }
    // The second reading's lines and characters go; the block is the first
    // reading's again (its ruled lines, if any, are not the reading's).
    block->ruled_lines = nullptr, block->ruled_line_count = 0;
    free_block_content(block);
    *block = first;
}

uint32_t recognize_text_block(const NodeRecognitionInput& in, DocBlock* block) {
    const DocumentOptions* o = in.options;
    const int s = in.para ? in.para->scale : 1;
    const void* drawn_from_page = nullptr;
    int page_magnified = 1;
    if (o->flags & 0x4) {
        if (in.text_flag) {
            // A block the text-block extraction found is drawn from the
            // caller's page where the page was reduced by the text scale. A
            // node's whole box taken as its block (no extraction) holds the
            // cell's rules, whose crossings came into it at full size as
            // marks (an empty cell between a label and its value read ■■).
            const void* page = (o->flags & 0x2) && in.caller_image ? in.caller_image->dib : nullptr;
            // A table cell's text touching its top or bottom rule (the
            // clean-up lists the cell on that border): its cut stops at the
            // cell's inner box across the page (see draw_block_text_image).
            const DocNode* cell = block->node;
            const auto lists = [cell](const DocRuledLine* l) {
                return l && l->nodes && std::find(l->nodes, l->nodes + l->node_count, cell) != l->nodes + l->node_count;
            };
            const bool touching = cell && cell->owner && cell->owner->kind == kDocBlockTable &&
                                  (lists(cell->border_top) || lists(cell->border_bottom));
            const uint32_t rc = draw_block_text_image(in.dib, *in.para, in.text_image, block->box,
                                                      (o->flags & 0x2C7) == 0x2C7, in.input_resolution, page,
                                                      in.scale, touching ? &cell->box : nullptr);
            if (rc == 8 || rc == 3) return 0x80000000u;  // ends the node quietly
            if (rc) return rc;
            if (page && in.scale >= 2 && in.scale == std::max(s, 1)) drawn_from_page = page, page_magnified = 1;
            // Not reduced at text scale 2, the block was drawn magnified from
            // the prepared page (150 to 275 dpi).
            else if (page && in.scale <= 1 && s == 2) drawn_from_page = in.dib, page_magnified = 2;
        }
        if (!in.chars || !in.char_count) {
            OcrBitImage rec = *in.text_image;
            rec.region_start = pack(block->box.x1 * s, block->box.y1 * s);
            rec.region_end = pack(block->box.x2 * s, block->box.y2 * s);
            // A text image drawn block by block holds the block's area only:
            // the rule is read on the page the block was drawn from, pixel
            // for pixel (a page reduced by the text scale) or magnified.
            std::vector<OcrBox> rule_boxes;
            TouchingFeet feet;
            if (!in.text_flag || drawn_from_page) {
                const void* from_page = in.text_flag ? drawn_from_page : nullptr;
                const int m = in.text_flag ? page_magnified : 1;
                touching_rule_exclusions(*in.text_image, *block, s, from_page, m, &rule_boxes, &feet);
                const size_t own = rule_boxes.size();
                diagonal_exclusions(*in.text_image, *block, s, from_page, m, &rule_boxes);
                if (!feet.spans.empty())
                    feet.given.insert(feet.given.end(), rule_boxes.begin() + static_cast<long>(own), rule_boxes.end());
            }
            const auto read = [&](std::vector<OcrBox>& boxes) {
                boxes.resize(std::min<size_t>(boxes.size(), 0x7FFF));
                rec.exclusions = boxes.empty() ? nullptr : boxes.data();
                rec.exclusion_count = static_cast<uint32_t>(boxes.size());
                const uint32_t t0 = plat::GetTickCount();
                profile_begin("文字認識");
                const uint32_t rc = static_cast<uint32_t>(text_color_recognize(rec, o, block, s));
                profile_end("文字認識");
                g_times.recognition_time += plat::GetTickCount() - t0;
                ++g_times.recognition_calls;
                return rc;
            };
            const uint32_t rc = read(rule_boxes);
            if (!tolerated(rc)) return rc;
            if (!feet.spans.empty() && !*in.stop) reread_standing_letters(block, s, feet, read);
            if (*in.stop) return 0x80000000u;
        }
        if (notify_char_results(o, block->chars, block->char_count)) {
            *in.stop = 1;
            return 0x80000000u;
        }
    }
    const int threshold = engine_param_BigCharTh();
    if (engine_param_RemoveBigCharOnLayoutStructure() && threshold > 0 &&
        // The characters carry the prepared page's coordinates, so the
        // threshold in points is taken at its resolution.
        is_big_char_block(block, BigCharPage{in.dib, in.input_resolution / std::max(in.scale, 1)}, threshold)) {
        free_block_content(block);
        block->kind = kDocBlockFigure;
    }
    return 0;
}

// The text blocks of the whole tree that the two recognition workers
// share, made at the top node when workers may run.
struct WorkContext {
    std::vector<DocBlock*> items;
    size_t next = 0;
    DynMutex mutex{};
    const NodeRecognitionInput* in = nullptr;
};
thread_local WorkContext* g_work = nullptr;

struct WorkerArgs {
    WorkContext* context;
    uint32_t result;
};

uint32_t lock_code(int rc) { return rc == 12 ? 1u : 14u; }

uint32_t recognition_worker(WorkContext* w) {
    for (;;) {
        if (const int rc = dyn_pthread_mutex_lock(&w->mutex)) return lock_code(rc);
        if (w->next >= w->items.size()) {
            dyn_pthread_mutex_unlock(&w->mutex);
            return 0;
        }
        DocBlock* block = w->items[w->next++];
        dyn_pthread_mutex_unlock(&w->mutex);
        if (block->kind != kDocBlockText && block->kind != kDocBlockHand) continue;
        const uint32_t rc = recognize_text_block(*w->in, block);
        if (rc == 0x80000000u) return 0;
        if (rc && !tolerated(rc)) return rc;
    }
}

void* worker_entry(void* argument) {
    auto* a = static_cast<WorkerArgs*>(argument);
    a->result = recognition_worker(a->context);
    global_data_release_thread();
    return nullptr;
}

// Runs the two workers over the shared items: one on a new thread when no
// other engine worker runs, the other here.
uint32_t run_workers(WorkContext* w) {
    if (const int rc = dyn_pthread_mutex_init(&w->mutex, nullptr)) return lock_code(rc);
    WorkerArgs one{w, 0}, two{w, 0};
    DynThreadId thread{};
    bool started = false;
    uint32_t rc = static_cast<uint32_t>(global_lock_threads());
    if (rc == 0) {
        if (worker_thread_count == 0 && dyn_pthread_create(&thread, nullptr, worker_entry, &one) == 0) {
            started = true;
            ++worker_thread_count;
        }
        rc = static_cast<uint32_t>(global_unlock_threads());
    }
    // Worker 1 runs here first when no thread took it, then worker 2.
    if (!started) one.result = recognition_worker(w);
    two.result = recognition_worker(w);
    if (started) {
        void* ignored = nullptr;
        if (dyn_pthread_join(thread, &ignored) != 0 && rc == 0) rc = 14;
        if (global_lock_threads() == 0) {
            --worker_thread_count;
            global_unlock_threads();
        }
    }
    if (const int d = dyn_pthread_mutex_destroy(&w->mutex); d && rc == 0) rc = lock_code(d);
    if (rc) return rc;
    for (uint32_t r : {one.result, two.result})
        if (!tolerated(r)) return r;
    return 0;
}

}  // namespace node_recognition_impl

LayoutProcessTime& layout_process_time() { return node_recognition_impl::g_times; }
uint32_t& layout_node_call_count() { return node_recognition_impl::g_node_calls; }

namespace node_recognition_impl {

// The width and the number of rows of a packed DIB.
void dib_size(const void* dib, int32_t* w, int32_t* h) {
    std::memcpy(w, static_cast<const uint8_t*>(dib) + 4, 4);
    std::memcpy(h, static_cast<const uint8_t*>(dib) + 8, 4);
    *h = *h < 0 ? -*h : *h;
}

void draw_doubled(const uint8_t* text, int row, int tw, int th, uint8_t* dst, int dst_row, int dst_rows, int ox, int oy) {
    const auto bit = [](const uint8_t* r, int x) { return r ? (r[x >> 3] >> (7 - (x & 7))) & 1 : 0; };
    const auto set = [&](int x, int y) {
        if (x < 0 || y < 0 || y >= dst_rows || x >= dst_row * 8) return;
        dst[static_cast<size_t>(y) * dst_row + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
    };
    for (int y = 0; y < th; ++y) {
        const uint8_t* cur = text + static_cast<size_t>(y) * row;
        const uint8_t* up = y > 0 ? cur - row : nullptr;
        const uint8_t* down = y + 1 < th ? cur + row : nullptr;
        for (int x = 0; x < tw; ++x) {
            // A pixel's quarters take the colour of the two neighbours at
            // their corner where those agree and the other two differ from
            // them, which cuts a step's corner or fills its notch.
            const int p = bit(cur, x), a = bit(up, x), d = bit(down, x);
            const int c = x > 0 ? bit(cur, x - 1) : 0, b = x + 1 < tw ? bit(cur, x + 1) : 0;
            const int q0 = c == a && c != d && a != b ? a : p;
            const int q1 = a == b && a != c && b != d ? b : p;
            const int q2 = d == c && d != b && c != a ? c : p;
            const int q3 = b == d && b != a && d != c ? d : p;
            if (!(q0 | q1 | q2 | q3)) continue;
            const int tx = ox + 2 * x, ty = oy + 2 * y;
            if (q0) set(tx, ty);
            if (q1) set(tx + 1, ty);
            if (q2) set(tx, ty + 1);
            if (q3) set(tx + 1, ty + 1);
        }
    }
}

}  // namespace node_recognition_impl

uint32_t draw_block_text_image(const void* dib, const TextImgPara& para, OcrBitImage* text_image, const OcrBox& box,
                               int full_mode, int resolution, const void* page, int reduction, const OcrBox* within) {
    using namespace node_recognition_impl;
    const int s = para.scale > 0 ? para.scale : 1;
    int32_t w = 0, h = 0;
    dib_size(dib, &w, &h);
    int x1 = std::max(0, box.x1 - s), y1 = std::max(0, box.y1 - s);
    int x2 = std::min<int>(w - 1, box.x2 + s), y2 = std::min<int>(h - 1, box.y2 + s);
    // Drawn from the caller's page, a block inside `within` (a touching
    // cell's inner box) is widened no further across than that box: beyond
    // it lies the cell's side rule, and with the side rule along its left or
    // right edge and the bottom rule along its foot, the conversion's region
    // at the cell's corner had half its border dark, was taken for light
    // text on a dark ground, and the cell's paper there (or the whole word)
    // came out as ink, read as boxes (0x81A1) before the word.
    if (within && page && reduction >= 2 && reduction == s) {
        x1 = std::max(x1, std::min<int>(within->x1, box.x1));
        x2 = std::min(x2, std::max<int>(within->x2, box.x2));
    }
    if (x1 > x2 || y1 > y2) return 8;
    uint32_t tw = 0, th = 0, size = 0;
    TextImgPara p = para;
    void* cut = nullptr;
    // Where the page was reduced by the text scale (300 and 400 dpi), text
    // pixel (s x, s y) is the caller's page pixel (s x, s y), the one the
    // reduction sampled, so the block is converted from the caller's page at
    // scale 1. The reduced copy keeps one pixel in four: a stroke of four
    // pixels was two samples, drawn three pixels wide and jagged on the
    // magnified image, and a word the same page reads right in one bit came
    // back with O as ○, A as △ and 2 as ツ.
    if (page && reduction >= 2 && reduction == s) {
        int32_t pw = 0, ph = 0;
        dib_size(page, &pw, &ph);
        const int px2 = std::min<int>(pw - 1, s * x2), py2 = std::min<int>(ph - 1, s * y2);
        if (s * x1 <= px2 && s * y1 <= py2) {
            cut = bmi_crop_rect(page, s * x1, s * y1, px2 + 1, py2 + 1, 0);  // rows by the page's order
            if (!cut) return 1;
            bmi_rows_from_top(cut);  // rows from the top, as the prepared page's are
            p.scale = 1;
            tw = static_cast<uint32_t>(px2 - s * x1 + 1);
            th = static_cast<uint32_t>(py2 - s * y1 + 1);
        }
    }
    // Where the page was not reduced and the text scale is 2 (150 to 275
    // dpi), a block of the text-block extraction is converted at scale 1 and
    // magnified by 2 with its outline's steps rounded. Converted at scale 2,
    // the interpolated threshold drew the round letters as octagons with
    // spurs at their corners: 200 dpi pages read O as ○ or ◎, I as l and A as
    // a mark, where the same page in one bit reads them right.
    const bool doubled = !cut && page && s == 2 && reduction <= 1;
    if (!cut) {
        cut = bmi_crop_rect(dib, x1, y1, x2 + 1, y2 + 1, 1);  // storage rows from the top
        if (!cut) return 1;
        yobl_ocr_ExtractTextPara(static_cast<uint32_t>(resolution), static_cast<uint32_t>(x2 - x1 + 1),
                                 static_cast<uint32_t>(y2 - y1 + 1), &p, &tw, &th, &size);
        p.scale = doubled ? 1 : s;
        p.window_factor = para.window_factor;
        p.niblack_k = para.niblack_k;
        tw = static_cast<uint32_t>((x2 - x1) * p.scale + 1);
        th = static_cast<uint32_t>((y2 - y1) * p.scale + 1);
    }
    const int row = text_image_row_bytes(static_cast<int>(tw));
    auto* text = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(row) * th + 4, 1));
    if (!text) {
        bmi_free(cut);
        return 1;
    }
    // The cut-out's header and palette, then its rows apart.
    const uint8_t* bits = bmi_bits(cut);
    // Outside full mode the edge stage may share its rows with a second
    // thread when no recognition worker runs, on planes halved from 330 dpi.
    const bool threaded = !full_mode && engine_param_UseThread() && worker_thread_count == 0 && dyn_pthread_available();
    const uint32_t rc = full_mode  ? bitmap_to_text_image_doc(cut, bits, 32, p, text, 0, 0, 0)
                        : threaded ? bitmap_to_text_image(cut, bits, 32, p, text, resolution < 330 ? 1 : 2, 2)
                                   : yobl_ocr_BitmapToTextImg(cut, bits, 32, p, text);
    if (rc == 0) {
        const int dst_row = static_cast<int>(text_image->resolution_rowbytes >> 16);
        const int dst_rows = static_cast<int16_t>(text_image->rows & 0xFFFF);
        auto* dst = const_cast<uint8_t*>(text_image->pixels);
        const int ox = s * x1, oy = s * y1;
        const std::lock_guard<std::mutex> hold(node_recognition_impl::g_text_image_lock);
        if (doubled && dst)
            draw_doubled(text, row, static_cast<int>(tw), static_cast<int>(th), dst, dst_row, dst_rows, ox, oy);
        for (uint32_t y = 0; !doubled && dst && y < th && oy + static_cast<int>(y) < dst_rows; ++y) {
            const uint8_t* srow = text + static_cast<size_t>(y) * row;
            uint8_t* drow = dst + static_cast<size_t>(oy + y) * dst_row;
            for (uint32_t x = 0; x < tw; ++x) {
                const int tx = ox + static_cast<int>(x);
                if (tx >= dst_row * 8) break;
                if ((srow[x >> 3] >> (7 - (x & 7))) & 1) drow[tx >> 3] |= static_cast<uint8_t>(0x80 >> (tx & 7));
            }
        }
    }
    OCR_FREE(text);
    bmi_free(cut);
    return rc;
}

int assign_adjacent_borders(DocNode* node) {
    for (uint32_t i = 0; node && i < node->block_count; ++i) {
        DocBlock* b = node->blocks[i];
        if (!b || b->kind != kDocBlockText) continue;
        DocRuledLine* sides[4] = {node->border_left, node->border_top, node->border_right, node->border_bottom};
        const bool near[4] = {std::abs(b->box.x1 - node->box.x1) <= 1, std::abs(b->box.y1 - node->box.y1) <= 1,
                              std::abs(b->box.x2 - node->box.x2) <= 1, std::abs(b->box.y2 - node->box.y2) <= 1};
        auto** list = static_cast<DocRuledLine**>(OCR_CALLOC(4, sizeof(DocRuledLine*)));
        if (!list) return 0;
        int n = 0;
        for (int k = 0; k < 4; ++k) {
            DocRuledLine* l = sides[k];
            if (!l || !near[k]) continue;
            bool bounds = false;
            for (uint32_t j = 0; l->nodes && j < l->node_count; ++j) bounds = bounds || l->nodes[j] == node;
            if (bounds) list[n++] = l;
        }
        OCR_FREE(b->adjacent_borders);
        b->adjacent_borders = n ? list : nullptr;
        b->adjacent_border_count = n;
        if (!n) OCR_FREE(list);
        for (uint32_t c = 0; c < b->cell_count; ++c)
            for (uint32_t k = 0; b->cells[c] && k < b->cells[c]->node_count; ++k)
                if (!assign_adjacent_borders(b->cells[c]->nodes[k])) return 0;
    }
    return 1;
}

uint32_t recognize_node(const NodeRecognitionInput& in, DocNode* node, int only_node_of_cell) {
    using namespace node_recognition_impl;
    (void)only_node_of_cell;
    ++g_node_calls;
    DocumentOptions* o = in.options;
    const bool root = node->owner == nullptr;
    StampState own;
    StampState* stamps = g_stamps;
    if (root && (o->flags & 0x20)) {
        stamps = &own;
        g_stamps = &own;
    }
    const auto finish = [&](uint32_t rc) {
        if (stamps == &own) {
            free_stamp_images(&own.list);
            OCR_FREE(own.boxes);
            if (own.page) {
                if (rc == 0 && !*in.stop && in.stamp_page) *in.stamp_page = own.page;
                else bmi_free(own.page);
            }
            g_stamps = nullptr;
        }
        return rc;
    };
    // Tables and figures.
    if (o->flags & 0x1) {
        OcrBitImage rec = node_record(*in.bilevel, node, node->exclusions, node->exclusion_count);
        if (!root) {
            const OcrBox w = table_window(*node, static_cast<int16_t>(in.bilevel->resolution_rowbytes & 0xFFFF));
            rec.region_start = pack(w.x1, w.y1);
            rec.region_end = pack(w.x2, w.y2);
        }
        const bool figures_only = (o->flags & 0x40) != 0;
        const char* label = figures_only ? "図抽出" : "図表・罫線・セル抽出(旧形式)";
        const uint32_t t0 = plat::GetTickCount();
        profile_begin(label);
        const uint32_t rc = table_figure_color(in.dib, rec, o, node, in.stop, in.cells, nullptr,
                                               stamps == &own ? &own.boxes : nullptr, figures_only ? 2 : 0, in.full);
        profile_end(label);
        g_times.table_time += plat::GetTickCount() - t0;
        ++g_times.table_calls;
        if (rc != 0 && rc != 8) return finish(rc);
        if (*in.stop) return finish(0);
        if (notify_progress(o, node)) {
            *in.stop = 1;
            return finish(0);
        }
    }
    // Stamps: cut out of the caller's page on the root, their blocks removed on every node.
    if ((o->flags & 0x20) && stamps) {
        if (stamps == &own && own.boxes && box_count(own.boxes)) {
            own.page = in.caller_image && in.caller_image->dib ? bmi_to_24bit(in.caller_image->dib) : nullptr;
            if (!own.page) return finish(1);
            std::vector<OcrBox> page_boxes(own.boxes, own.boxes + box_count(own.boxes) + 1);
            for (size_t i = 0; i + 1 < page_boxes.size(); ++i) {
                OcrBox& b = page_boxes[i];
                b = OcrBox{static_cast<uint16_t>(b.x1 * in.scale), static_cast<uint16_t>(b.y1 * in.scale),
                           static_cast<uint16_t>(b.x2 * in.scale), static_cast<uint16_t>(b.y2 * in.scale)};
            }
            if (!extract_stamps(own.page, static_cast<uint32_t>(in.input_resolution), &own.list, page_boxes.data()))
                return finish(1);
        }
        remove_regions_under_stamps(node, stamps->boxes, box_count(stamps->boxes));
    }
    // Cell boxes from their borders.
    for (uint32_t i = 0; i < node->block_count; ++i) {
        DocBlock* b = node->blocks[i];
        if (!b || b->kind != kDocBlockTable) continue;
        for (uint32_t c = 0; c < b->cell_count; ++c) {
            DocCell* cell = b->cells[c];
            if (!cell) continue;
            if (cell->border_left) cell->box.x1 = std::min(cell->border_left->box.x1, cell->border_left->box.x2);
            if (cell->border_top) cell->box.y1 = std::min(cell->border_top->box.y1, cell->border_top->box.y2);
            if (cell->border_right) cell->box.x2 = std::max(cell->border_right->box.x1, cell->border_right->box.x2);
            if (cell->border_bottom) cell->box.y2 = std::max(cell->border_bottom->box.y1, cell->border_bottom->box.y2);
        }
    }
    // Text blocks and lines.
    if (o->flags & 0x2) {
        std::vector<OcrBox> ex;
        for (uint32_t i = 0; i < node->block_count; ++i) {
            DocBlock* b = node->blocks[i];
            if (!b) continue;
            if (b->kind != kDocBlockTable) {
                ex.push_back(cut_to(b->box, node->box));
                continue;
            }
            for (uint32_t c = 0; c < b->cell_count; ++c)
                if (b->cells[c] && b->cells[c]->flags == 0)
                    ex.push_back(cut_to(cell_exclusion(*b->cells[c], b->box), node->box));
        }
        // A cell crossed by a diagonal (kind 2 from the table step) carries
        // the table library's one shape rectangle, its whole inner box, as
        // its own exclusion: the cell's text was never segmented, and a
        // word written in it was lost. The diagonal is cleared with the
        // cell's rules instead, so that rectangle is not used here.
        const int own_ex = node->flags == kDocCellDiagonal ? 0 : static_cast<int16_t>(node->exclusion_count & 0xFFFF);
        for (int k = 0; k < own_ex && node->exclusions; ++k) ex.push_back(node->exclusions[k]);
        const bool on_subpixel = (o->flags & 0x200) && in.subpixel && in.subpixel->pixels;
        // A cell of a grey or colour page: its tint's false ink cleared first.
        // The box is widened by a fiftieth of an inch: the cell's box lies
        // inside its rules, and the tint's false ink beside the rule's inner
        // edge came out as a second thin line inside the rule.
        if (!root && !on_subpixel && in.text_flag && in.dib) {
            const int m = std::max(1, static_cast<int16_t>(in.bilevel->resolution_rowbytes & 0xFFFF) / 50);
            const OcrBox& b = node->box;
            peel_flat_ink(in.dib, *in.bilevel,
                          OcrBox{static_cast<uint16_t>(std::max(0, b.x1 - m)), static_cast<uint16_t>(std::max(0, b.y1 - m)),
                                 static_cast<uint16_t>(b.x2 + m), static_cast<uint16_t>(b.y2 + m)});
        }
        const OcrBitImage& image = on_subpixel ? *in.subpixel : *in.bilevel;
        OcrBitImage rec = node_record(image, node, ex.data(), static_cast<int>(ex.size()));
        // The sub-pixel image is larger by its scale: the segmentation sees
        // the node's box and exclusions at that scale, and the blocks it
        // adds are brought back to the tree's coordinates.
        const int sub_scale = on_subpixel ? subpixel_scale(*in.subpixel, *in.bilevel) : 1;
        std::vector<OcrBox> scaled_ex;
        if (sub_scale > 1) {
            for (const OcrBox& e : ex) scaled_ex.push_back(scale_box_up(e, sub_scale));
            rec.region_start = pack(node->box.x1 * sub_scale, node->box.y1 * sub_scale);
            rec.region_end = pack(node->box.x2 * sub_scale, node->box.y2 * sub_scale);
            rec.exclusions = scaled_ex.data();
        }
        const uint32_t blocks_before = node->block_count;
        const uint32_t t0 = plat::GetTickCount();
        uint32_t rc;
        if (in.chars && in.char_count) {
            if (!in.consumed) return finish(14);
            // The characters carry the tree's coordinates.
            const OcrBitImage char_rec = node_record(image, node, ex.data(), static_cast<int>(ex.size()));
            rc = static_cast<uint32_t>(
                ocr_textblock_emf_for_document(char_rec, in.chars, in.char_count, o->direction, in.consumed, node));
        } else if (in.chars || in.consumed) {
            return finish(14);
        } else {
            profile_begin("テキストブロック・行抽出");
            if (sub_scale > 1) {
                rc = segment_on_scaled_image(rec, o, node, root ? 0 : 1, in.second_generation, sub_scale);
            } else {
                const TextBlockRequest request{&rec, o, node, root ? 0 : 1, in.second_generation, 0};
                rc = static_cast<uint32_t>(segment_text_blocks_color(request));
            }
            profile_end("テキストブロック・行抽出");
            if (sub_scale > 1) scale_blocks_down(node, blocks_before, sub_scale);
        }
        g_times.textblock_time += plat::GetTickCount() - t0;
        ++g_times.textblock_calls;
        if ((rc & 0xFFFF) != 0 && (rc & 0xFFFF) != 8) return finish(rc);
        if (stamps == &own && own.list.count && !restore_stamp_images(in.bilevel, &own.list)) return finish(1);
        if (notify_progress_kind2(o, node)) {
            *in.stop = 1;
            return finish(0);
        }
        if (o->direction == 0 || o->direction == 1)
            for (uint32_t i = 0; i < node->block_count; ++i)
                if (node->blocks[i] && node->blocks[i]->kind == kDocBlockText) node->blocks[i]->direction = o->direction;
    } else if (o->flags & 0x4) {
        if (!add_block(node, kDocBlockText, node->box, o->direction)) return finish(1);
    }
    // The stamp-removed page, prepared like the working page, for the caller.
    if (stamps == &own && own.page) {
        void* prepared = document_flow_impl::prepare_dib(own.page, std::max(in.scale, 1));
        if (!prepared) return finish(1);
        bmi_free(own.page);
        own.page = prepared;
    }
    if (stamps == &own) free_stamp_images(&own.list);
    // Workers: the text blocks of the whole tree are recognised by two
    // workers after the walk, when no caller characters are given.
    WorkContext top;
    bool made_context = false;
    if (!g_work && !in.chars && engine_param_UseThread() && node->block_count && dyn_pthread_available() &&
        worker_thread_count == 0) {
        top.in = &in;
        g_work = &top;
        made_context = true;
    }
    const auto leave = [&](uint32_t rc) {
        if (made_context) g_work = nullptr;
        return finish(rc);
    };
    if (g_work)
        for (uint32_t i = 0; i < node->block_count; ++i)
            if (node->blocks[i] && (node->blocks[i]->kind == kDocBlockText || node->blocks[i]->kind == kDocBlockHand))
                g_work->items.push_back(node->blocks[i]);
    // Blocks in order.
    for (uint32_t i = 0; i < node->block_count; ++i) {
        DocBlock* b = node->blocks[i];
        if (!b) continue;
        if (b->kind == kDocBlockText || b->kind == kDocBlockHand) {
            if (g_work) continue;
            const uint32_t rc = recognize_text_block(in, b);
            if (rc == 0x80000000u) return leave(0);
            if (rc) return leave(rc);
        } else if (b->kind == kDocBlockTable) {
            if (o->table_depth == 1) continue;
            if (o->table_depth != 0) --o->table_depth;
            for (uint32_t c = 0; c < b->cell_count; ++c) {
                DocCell* cell = b->cells[c];
                for (uint32_t k = 0; cell && k < cell->node_count; ++k) {
                    const uint32_t rc = recognize_node(in, cell->nodes[k], cell->node_count == 1);
                    if (rc != 0 && rc != 8) return leave(rc);
                    if (*in.stop) return leave(0);
                }
            }
        }
    }
    if (made_context) {
        g_work = nullptr;
        profile_begin("recogCellTextThreadEntry");
        const uint32_t rc = top.items.empty() ? 0 : run_workers(&top);
        profile_end("recogCellTextThreadEntry");
        if (rc) return finish(rc);
    }
    return finish(0);
}
