/*
 * Turns a page bitmap into a direction code by labelling its components, estimating a typical
 * character size, picking small windows of likely body text and letting them vote. Windows come by
 * two routes: text blocks found in table cells, and clusters of isolated character-sized marks
 * whose surroundings have a suitable run density. Decide runs both routes, crops the chosen
 * windows and hands them to doc_direction_best_rotation, which recognises four turned copies and
 * returns the cheapest. The segmentation and recognition calls leave a pending result that
 * FetchBlocks collects, so a fetch has to follow its own call before another is made.
 */
#include "ocr/base/DocDirection.h"

#include "ocr/Lineexe/Clust2.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/LayoutResult.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/ResultHandover.h"
#include "ocr/base/SegmentExports.h"
#include "ocr/base/TableFigureExport.h"
#include "ocr/base/TextRecognize.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "ocr/base/tools/SizeHistogram.h"
#include "ocr/kkcall/TableFigure4.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace doc_direction_detail {

// Corners are inclusive page pixels, so a width is x2 - x1 + 1. The area is filled in by whoever
// builds the window and serves only to sort by size.
struct Window {
    int x1, y1, x2, y2;
    uint32_t area;
};

// A component's box with inclusive corners: x1 = 10 and x2 = 19 make w() 10.
struct Comp {
    int x1, y1, x2, y2;
    int w() const { return x2 - x1 + 1; }
    int h() const { return y2 - y1 + 1; }
};

// Owns the arrays of one result, so early returns and exceptions release them. Pass it by pointer:
// a copy would hold the same pointers and release them a second time.
struct Set {
    OcrResultSet set{};
    ~Set() { free_result_buffers(&set, nullptr); }
};

// Fetches the pending result of the last export sized by its counts.
uint32_t FetchBlocks(const OcrTextCounts& counts, Set* out) {
    // Failure becomes bad_alloc, which yobl_ocr_doc_direction turns into status 1; the caller's
    // Set cleans up during unwinding.
    if (!alloc_result_arrays(counts, &out->set)) throw std::bad_alloc();
    return take_pending_result(&out->set);
}

// The leftmost pixel is the highest bit of its byte. For x = 10 that is byte 1, shifted right by
// 5, which is the mask 0x20 that SetBit uses. Neither function checks bounds.
inline bool Bit(const uint8_t* bits, int row_bytes, int x, int y) {
    return (bits[static_cast<size_t>(y) * row_bytes + (x >> 3)] >> (7 - (x & 7))) & 1;
}
inline void SetBit(uint8_t* bits, int row_bytes, int x, int y) {
    bits[static_cast<size_t>(y) * row_bytes + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
}

// Black pixels of a box over its area.
double BlackDensity(const uint8_t* bits, int row_bytes, int x1, int y1, int x2, int y2) {
    // The box is inclusive and must lie inside the bitmap with x2 >= x1 and y2 >= y1, or the area
    // below could be zero.
    uint64_t black = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) black += Bit(bits, row_bytes, x, y);
    return static_cast<double>(black) / (static_cast<double>(x2 - x1 + 1) * (y2 - y1 + 1));
}

// A window copied into rows of its own (32-bit aligned).
std::vector<uint8_t> Crop(const uint8_t* bits, int row_bytes, const Window& w, int* out_row_bytes) {
    const int width = w.x2 - w.x1 + 1, rows = w.y2 - w.y1 + 1;
    // Rounds the row up to whole 32-bit words: 33 pixels take 8 bytes. The vector starts zeroed,
    // so only black pixels are copied and the padding stays white.
    const int rb = (width + 31) / 32 * 4;
    std::vector<uint8_t> out(static_cast<size_t>(rb) * rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x)
            if (Bit(bits, row_bytes, w.x1 + x, w.y1 + y)) SetBit(out.data(), rb, x, y);
    *out_row_bytes = rb;
    return out;
}

// The recognition cost of the rotated window: the first candidates'
// distances over its characters, structure codes left out. -1: failed,
// with the failing status in *failure.
int64_t RecognitionCost(const uint8_t* bits, int row_bytes, int rows, uint32_t* failure) {
    // The full padded row width is used, so padding columns belong to the recognised region as
    // white margin.
    const int width = row_bytes * 8;
    // Packed as Decide unpacks it: resolution in the low half, row bytes in the high half. The
    // resolution is given as 400 whatever the page's own, and the region's end is the last pixel,
    // x low and y high.
    OcrBitImage im{400u | static_cast<uint32_t>(row_bytes) << 16, static_cast<uint32_t>(rows), bits, 0,
                   static_cast<uint32_t>(width - 1) | static_cast<uint32_t>(rows - 1) << 16, nullptr, 0};
    OcrTextCounts counts{};
    if (const uint32_t rc = yobl_ocr_text(im, 2, 0x1FFFF, 0, nullptr, &counts)) {
        *failure = rc;
        return -1;
    }
    Set s;
    if (const uint32_t rc = FetchBlocks(counts, &s)) {
        *failure = rc;
        return -1;
    }
    // doc_direction_best_rotation skips negative costs, so the -1 of a failure cannot win as the
    // cheapest.
    return doc_direction_score(s.set);
}

}  // namespace doc_direction_detail

int doc_direction_best_rotation(const uint8_t* bits, int row_bytes, int rows, uint32_t* failure) {
    // Lets the rest of the function store a status without testing for a null pointer.
    uint32_t unused = 0;
    if (!failure) failure = &unused;
    namespace d = doc_direction_detail;
    const int width = row_bytes * 8;
    // -1 also means that no cost has been recorded yet, so the first successful rotation is taken
    // whatever its cost.
    int best = -1;
    int64_t best_cost = 0;
    for (int r = 0; r < 4; ++r) {
        std::vector<uint8_t> img;
        int rb = row_bytes, n = rows;
        if (r == 0) {
            img.assign(bits, bits + static_cast<size_t>(row_bytes) * rows);
        } else if (r == 2) {
            // The target must start all white because the loop sets black pixels and clears none.
            // Pixel (x, y) moves to (width - 1 - x, rows - 1 - y).
            img.assign(static_cast<size_t>(row_bytes) * rows, 0);
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < width; ++x)
                    if (d::Bit(bits, row_bytes, x, y)) d::SetBit(img.data(), rb, width - 1 - x, rows - 1 - y);
        } else {
            // A quarter turn makes the old rows into columns, padded to whole 32-bit words: 40
            // rows give w1 = 64 and 8 bytes a row. The new height is the old width.
            const int w1 = (rows + 31) / 32 * 32;
            rb = w1 / 8;
            n = width;
            img.assign(static_cast<size_t>(rb) * n, 0);
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < width; ++x) {
                    // Rotation 1 sends old row 0 to the right edge, so with 40 rows in 64 columns
                    // the content fills columns 24 to 63. Rotation 3 sends it to the left edge and
                    // fills columns 0 to 39, with old column 0 at the bottom.
                    if (!d::Bit(bits, row_bytes, x, y)) continue;
                    if (r == 1)
                        d::SetBit(img.data(), rb, w1 - 1 - y, x);
                    else
                        d::SetBit(img.data(), rb, y, width - 1 - x);
                }
        }
        const int64_t cost = d::RecognitionCost(img.data(), rb, n, failure);
        // One failed rotation does not end the search; its status stays in *failure even if
        // another rotation succeeds, so callers must look at the returned value first.
        if (cost < 0) continue;
        // The strict comparison keeps the earlier rotation on a tie: costs 50, 40, 40, 60 give 1.
        if (best < 0 || cost < best_cost) best = r, best_cost = cost;
    }
    return best;
}

namespace doc_direction_detail {

uint32_t Decide(const OcrBitImage& image, uint32_t* direction) {
    // The low half of the word is the resolution, with 0 read as 400; the high half is the bytes
    // per row.
    const int res_word = static_cast<int16_t>(image.resolution_rowbytes & 0xFFFF);
    const int dpi = res_word == 0 ? 400 : res_word;
    const int row_bytes = static_cast<int>(image.resolution_rowbytes >> 16);
    const int W = row_bytes * 8, H = static_cast<int16_t>(image.rows & 0xFFFF);
    const uint8_t* bits = image.pixels;
    // Pixel sizes scaled from 400 dpi, where S = 58, M = 90 and P = 60. At 300 dpi integer
    // division gives 43, 67 and 44. S is the standard character size, M the margin searched around
    // a mark, P the largest side a mark may have.
    const int S = dpi * 58 / 400, M = dpi * 90 / 400, P = 2 * M / 3;

    std::vector<Window> candidates;
    candidates.reserve(1024);
    *direction = 0;
    // 2: the page's components.
    LabelRect* labels = nullptr;
    int32_t* bands = nullptr;
    int32_t n32 = 0, band_count = 0;
    const LabelWindow whole{0, 0, static_cast<uint16_t>(W - 1), static_cast<uint16_t>(H - 1)};
    const int lc = clabel_label_all(&labels, &n32, bits, W, H, row_bytes, &band_count, &bands, &whole);
    // The bands are not used here and are released before the status is looked at, so the returns
    // below need not do it.
    OCR_FREE(bands);
    if (lc == 8) return 0;  // a blank page: upright
    if (lc) return static_cast<uint32_t>(lc);
    const uint16_t count = static_cast<uint16_t>(n32);
    // Copies the boxes so that the label array can be released once both histograms are built.
    std::vector<Comp> comps(count);
    for (int i = 0; i < count; ++i) comps[i] = {labels[i].x1, labels[i].y1, labels[i].x2, labels[i].y2};
    // 3-4: dominant sizes, corrected against the standard size.
    uint16_t *hist = nullptr, largest = 0, peak = 0, lo = 0, up = 0;
    int err = 0;
    if (size_histogram_rects(labels, count, &hist, &largest, &peak, kHistogramHeights)) {
        OCR_FREE(labels);
        return 1;
    }
    int Hd = histogram_dominant_size(hist, largest, peak, &lo, &up, &err);
    OCR_FREE(hist);
    hist = nullptr;
    // An error from the height pass skips the second histogram, so only the labels are left to
    // release. The pointer was reset above because the call fills it anew.
    if (err || size_histogram_rects(labels, count, &hist, &largest, &peak, 0)) {
        OCR_FREE(labels);
        return 1;
    }
    int Wd = histogram_dominant_size(hist, largest, peak, &lo, &up, &err);
    OCR_FREE(hist);
    OCR_FREE(labels);
    if (err) return 1;
    // Keeps the dominant height as measured, before the correction below; the isolation test
    // compares marks with this raw value.
    const int R = Hd;
    // A size below half the standard is replaced by the other one, or by S if both are too small.
    // At 400 dpi, width 20 and height 40 become 40 and 40; 10 and 10 become 58 and 58. The height
    // line runs second and relies on the width already being corrected.
    if (Wd < S / 2) Wd = Hd < S / 2 ? S : Hd;
    if (Hd < S / 2) Hd = Wd < S / 2 ? S : Wd;
    const int L = Wd, K = Hd;

    // 5: text and table/figure blocks of the region.
    OcrTextCounts counts{};
    const uint32_t sr = yobl_ocr_segment(image, 4, &counts);
    // A low half of 8 is not an error: the code goes on with no blocks, selects no components and
    // ends in the upright answer.
    if (sr != 0 && (sr & 0xFFFF) != 8) return sr;
    // Must outlive the loops below, since blocks points into it. It starts zeroed, so without a
    // fetch blocks is null and the count is taken as 0.
    Set page_blocks;
    if (sr == 0) {
        const uint32_t fr = FetchBlocks(counts, &page_blocks);
        if (fr != 0 && (fr & 0xFFFF) != 3) return fr;
    }
    const OcrBlockResult* blocks = page_blocks.set.blocks;
    const uint32_t block_count = blocks ? page_blocks.set.block_count : 0;

    std::vector<uint8_t> selected(count, 0);
    // True only when the component lies wholly within the box; shared edges count as inside.
    const auto inside = [](const Comp& c, const OcrBox& b) {
        return c.x1 >= b.x1 && c.y1 >= b.y1 && c.x2 <= b.x2 && c.y2 <= b.y2;
    };
    // 6: text found in table cells.
    std::vector<Window> table_windows;
    for (uint32_t bi = 0; bi < block_count; ++bi) {
        if (blocks[bi].kind != 1) continue;
        // Same bitmap with a narrower region, so the boxes that come back are used as page
        // coordinates. The page's exclusions are dropped for this copy.
        OcrBitImage cell_page = image;
        cell_page.region_start = blocks[bi].box.x1 | static_cast<uint32_t>(blocks[bi].box.y1) << 16;
        cell_page.region_end = blocks[bi].box.x2 | static_cast<uint32_t>(blocks[bi].box.y2) << 16;
        cell_page.exclusions = nullptr;
        cell_page.exclusion_count = 0;
        // Not held by an owning type, so every way out of this block has to release it.
        OcrLayoutResult tf{};
        const uint32_t tr = yobl_ocr_tablefigure(cell_page, &tf);
        if (tr) {
            free_segment_result(&tf);
            return tr;
        }
        for (int ci = 0; ci < tf.cell_count && candidates.size() < 99999; ++ci) {
            const OcrBox c = tf.cells[ci].box;
            // Skips all-zero boxes and cells with no extent in one direction.
            if ((!c.x1 && !c.y1 && !c.x2 && !c.y2) || c.x2 == c.x1 || c.y2 == c.y1) continue;
            // A box listed twice would be segmented twice and could put the same window into the
            // vote twice.
            bool repeated = false;
            for (int k = 0; k < ci && !repeated; ++k)
                repeated = !std::memcmp(&tf.cells[k].box, &c, sizeof(OcrBox));
            if (repeated) continue;
            OcrBitImage cell = cell_page;
            cell.region_start = c.x1 | static_cast<uint32_t>(c.y1) << 16;
            cell.region_end = c.x2 | static_cast<uint32_t>(c.y2) << 16;
            OcrTextCounts cc{};
            const uint32_t cr = yobl_ocr_segment(cell, 4, &cc);
            if (cr != 0 && (cr & 0xFFFF) != 8) {
                free_segment_result(&tf);
                return cr;
            }
            // Status 8 has no result to fetch, so the cell is passed over.
            if (cr) continue;
            Set cb;
            const uint32_t fr = FetchBlocks(cc, &cb);
            if (fr != 0 && (fr & 0xFFFF) != 3) {
                free_segment_result(&tf);
                return fr;
            }
            for (uint32_t k = 0; cb.set.blocks && k < cb.set.block_count; ++k) {
                const OcrBlockResult& b = cb.set.blocks[k];
                if (b.kind != 0) continue;
                const double dens = BlackDensity(bits, row_bytes, b.box.x1, b.box.y1, b.box.x2, b.box.y2);
                // Both limits are exclusive. A 100 x 50 block with 1000 black pixels has 0.2 and
                // stays; with 2500 it has 0.5 and is dropped.
                if (!(dens > 0.1 && dens < 0.4)) continue;
                const int bw = b.box.x2 - b.box.x1 + 1, bh = b.box.y2 - b.box.y1 + 1;
                // A block at least one character in size and under a quarter of the page each way
                // can vote as a window itself.
                if (L <= bw && bw < W / 4 && K <= bh && bh < H / 4) {
                    if (candidates.size() < 99999)
                        candidates.push_back({b.box.x1, b.box.y1, b.box.x2, b.box.y2,
                                              static_cast<uint32_t>(bw) * static_cast<uint32_t>(bh)});
                } else {
                    // A block too small or too large for that gives its components to the
                    // isolated-mark search instead.
                    for (int i = 0; i < count; ++i)
                        if (inside(comps[i], b.box)) selected[i] = 1;
                }
            }
        }
        free_segment_result(&tf);
    }
    const auto by_area = [](const Window& a, const Window& b) { return a.area > b.area; };
    if (!candidates.empty()) {
        std::sort(candidates.begin(), candidates.end(), by_area);
        // Only the three largest blocks vote, as each window costs four recognitions.
        table_windows.assign(candidates.begin(), candidates.begin() + std::min<size_t>(candidates.size(), 3));
    }
    // 7: components of the page's text blocks.
    for (uint32_t bi = 0; bi < block_count; ++bi) {
        if (blocks[bi].kind != 0) continue;
        for (int i = 0; i < count; ++i)
            if (!selected[i] && inside(comps[i], blocks[bi].box)) selected[i] = 1;
    }
    // From here on indexes refer to sel, not to the label order: columns, isolated, stamp and
    // Density::index all use them.
    std::vector<Comp> sel;
    for (int i = 0; i < count; ++i)
        if (selected[i]) sel.push_back(comps[i]);
    comps.clear();
    comps.shrink_to_fit();
    // 8: the components covering each column.
    std::vector<std::vector<int>> columns(static_cast<size_t>(W));
    // A component spanning columns 10 to 12 is entered in three lists, so a neighbour search reads
    // only the columns of its window.
    for (int i = 0; i < static_cast<int>(sel.size()); ++i)
        for (int x = sel[i].x1; x <= sel[i].x2 && x < W; ++x) columns[x].push_back(i);
    // 9-10: isolated character-sized marks.
    std::vector<uint8_t> isolated(sel.size(), 0);
    // stamp[j] == i means that component j was already tested against mark i, so a wide neighbour
    // is examined once rather than once per column. -1 matches no mark.
    std::vector<int> stamp(sel.size(), -1);
    for (int i = 0; i < static_cast<int>(sel.size()); ++i) {
        const Comp& c = sel[i];
        const int w = c.w(), h = c.h();
        if (w > P || h > P) continue;
        // Marks outside R / 2 to 2 * R count as isolated untested. They can still matter: with R =
        // 10 and sizes corrected to 58, a 55 x 56 mark exceeds 2 * R yet passes the size check of
        // step 11.
        if (w > 2 * R || h > 2 * R || w < R / 2 || h < R / 2) {
            isolated[i] = 1;  // no neighbours to test
            continue;
        }
        const int wx1 = std::max(0, c.x1 - M), wx2 = std::min(c.x2 + M, W - 1);
        const int wy1 = std::max(0, c.y1 - M), wy2 = std::min(c.y2 + M, H - 1);
        bool alone = true;
        for (int x = wx1; x <= wx2 && alone; ++x)
            for (int j : columns[x]) {
                if (stamp[j] == i) continue;
                stamp[j] = i;
                const Comp& nb = sel[j];
                // The column lists ensure horizontal overlap only, so vertical overlap is checked
                // here.
                if (nb.y2 < wy1 || nb.y1 > wy2) continue;
                // A component that encloses the whole search window, such as a frame, is no
                // neighbour.
                if (nb.x1 < wx1 && nb.y1 < wy1 && wx2 < nb.x2 && wy2 < nb.y2) continue;
                // Small neighbours, the mark itself included, are harmless; one larger than P
                // rules the mark out. The break leaves the inner loop and alone ends the outer
                // one.
                if (nb.w() > P || nb.h() > P) {
                    alone = false;
                    break;
                }
            }
        isolated[i] = alone;
    }
    columns.clear();
    // 11: run density of each isolated mark's context window.
    struct Density {
        // Index into sel. A density of 0 marks the window as ruled out.
        int index;
        Window window;
        float density;
    };
    std::vector<Density> densities;
    for (int i = 0; i < static_cast<int>(sel.size()); ++i) {
        if (!isolated[i]) continue;
        const Comp& c = sel[i];
        // Keeps marks within 5 pixels of the typical size: for L = 40, widths 35 to 45.
        if (std::abs(c.w() - L) > 5 || std::abs(c.h() - K) > 5) continue;
        // Three character sizes are added on each side, cut at the page edge. A mark at x 200 to
        // 239 with L = 40 gives 80 to 359, 280 pixels.
        Window win{std::max(0, c.x1 - 3 * L), std::max(0, c.y1 - 3 * K), std::min(c.x2 + 3 * L, W - 1),
                   std::min(c.y2 + 3 * K, H - 1), 0};
        win.area = static_cast<uint32_t>(win.x2 - win.x1 + 1) * static_cast<uint32_t>(win.y2 - win.y1 + 1);
        uint64_t runs = 0;
        // Counts where black runs start, so stroke thickness does not matter: the row 0110111 has
        // two. In a 280 x 280 window, 1300 runs give about 0.0166, inside the first band of step
        // 13.
        for (int y = win.y1; y <= win.y2; ++y)
            for (int x = win.x1; x <= win.x2; ++x)
                if (Bit(bits, row_bytes, x, y) && (x == win.x1 || !Bit(bits, row_bytes, x - 1, y))) ++runs;
        float dens = static_cast<float>(static_cast<double>(runs) / win.area);
        int crop_rb = 0;
        // The crop is labelled afresh to find anything over twice the typical size, such as a rule
        // or a picture part; one such component sets the density to 0.
        const std::vector<uint8_t> crop = Crop(bits, row_bytes, win, &crop_rb);
        LabelRect* cl = nullptr;
        int32_t* cb = nullptr;
        int32_t cn = 0, cbc = 0;
        const LabelWindow cw{0, 0, static_cast<uint16_t>(win.x2 - win.x1), static_cast<uint16_t>(win.y2 - win.y1)};
        const int crc = clabel_label_all(&cl, &cn, crop.data(), crop_rb * 8, win.y2 - win.y1 + 1, crop_rb, &cbc, &cb,
                                         &cw);
        OCR_FREE(cb);
        if (crc == 1) return 1;
        if (crc && crc != 8) return static_cast<uint32_t>(crc);
        for (int k = 0; k < cn; ++k)
            if (cl[k].x2 - cl[k].x1 + 1 > 2 * L || cl[k].y2 - cl[k].y1 + 1 > 2 * K) dens = 0;
        OCR_FREE(cl);
        densities.push_back({i, win, dens});
    }
    bool usable = false;
    // The widening loop below ends only if some density is not 0, which this test guarantees.
    for (const Density& dn : densities) usable |= dn.density != 0;
    std::vector<Window> cluster_windows;
    if (usable) {
        // 13: the density band, widened until it holds a mark.
        float lower = 0.016f, upper = 0.017f;
        std::vector<int> picked;
        // The band starts at 0.016 to 0.017, then becomes 0.014 to 0.037, then 0.012 to 0.057,
        // until it takes in at least one mark. The lower limit stops at 0.
        for (;;) {
            for (int k = 0; k < static_cast<int>(densities.size()); ++k) {
                const float dv = densities[k].density;
                if (dv != 0 && lower <= dv && dv <= upper) picked.push_back(k);
            }
            if (!picked.empty()) break;
            upper += 0.02f;
            lower = std::max(0.0f, lower - 0.002f);
        }
        // 14: cluster the marks' top-left corners.
        const int C = std::min<int>(static_cast<int>(picked.size()), 5);
        std::vector<uint16_t> corners(picked.size() * 2);
        for (size_t k = 0; k < picked.size(); ++k) {
            const Comp& c = sel[densities[picked[k]].index];
            corners[2 * k] = static_cast<uint16_t>(c.x1), corners[2 * k + 1] = static_cast<uint16_t>(c.y1);
        }
        Cluster* clusters = nullptr;
        if (clust2_hierarchical(static_cast<int>(picked.size()), corners.data(), kClustUint16, 2, C, &clusters) != 0)
            return 1;
        int made = 0;
        for (int k = 0; k < static_cast<int>(picked.size()) && made < C; ++k) {
            const Cluster& cl = clusters[k];
            // Entries without an id or members are not live clusters; the scan goes on until C
            // live ones are found or the entries run out.
            if (cl.id < 0 || cl.count <= 0) continue;
            ++made;
            // The mean need not fall on a mark, so the member nearest to it by |dx| + |dy| stands
            // for the cluster. Corners at x 100, 110 and 160 with equal y have mean 123.3, and 110
            // wins.
            int rep = cl.members[0];
            float best = -1;
            for (int m = 0; m < cl.count; ++m) {
                const int s = cl.members[m];
                const float dist = std::fabs(corners[2 * s] - cl.mean[0]) + std::fabs(corners[2 * s + 1] - cl.mean[1]);
                if (best < 0 || dist < best) best = dist, rep = s;
            }
            // Members are positions in picked, which leads to densities and from there to sel.
            const Comp& c = sel[densities[picked[rep]].index];
            Window win{std::max(0, c.x1 - 3 * L), std::max(0, c.y1 - 3 * K), std::min(c.x2 + 3 * L, W - 1),
                       std::min(c.y2 + 3 * K, H - 1), 0};
            win.area = static_cast<uint32_t>(win.x2 - win.x1 + 1) * static_cast<uint32_t>(win.y2 - win.y1 + 1);
            cluster_windows.push_back(win);
        }
        // Every entry has its own mean, skipped ones too, while the members are released once
        // through entry 0. The array goes last because both are reached through it.
        for (int k = 0; k < static_cast<int>(picked.size()); ++k) OCR_FREE(clusters[k].mean);
        OCR_FREE(clusters[0].members);
        OCR_FREE(clusters);
        std::sort(cluster_windows.begin(), cluster_windows.end(), by_area);
        // With table windows present three cluster windows are kept, so at most six vote;
        // otherwise up to five.
        const size_t keep = table_windows.empty() ? static_cast<size_t>(C) : 3;
        if (cluster_windows.size() > keep) cluster_windows.resize(keep);
    } else if (table_windows.empty()) {
        // No window from either route: the answer stays at the upright value stored at the start.
        return 0;
    }
    // 16-17: each window votes for its cheapest rotation.
    std::vector<Window> voters = table_windows;
    voters.insert(voters.end(), cluster_windows.begin(), cluster_windows.end());
    int votes[4] = {0, 0, 0, 0};
    int voted = 0;
    uint32_t failure = 0;
    for (const Window& w : voters) {
        int crop_rb = 0;
        std::vector<uint8_t> crop;
        // Caught here so that a failed crop gets its own status; left to the exported function it
        // would come back as 1.
        try {
            crop = Crop(bits, row_bytes, w, &crop_rb);
        } catch (const std::bad_alloc&) {
            return kOcrCatRecognition;
        }
        const int r = doc_direction_best_rotation(crop.data(), crop_rb, w.y2 - w.y1 + 1, &failure);
        // Votes are counted by the rotation applied to the window, not by the page's direction.
        if (r >= 0) ++votes[r], ++voted;
    }
    // A window that cannot be read is left out of the vote, but when no
    // window could be read at all there is no decision: upright would be a
    // guess reported as a result. The recognition's failure is answered
    // instead (running out of memory as the bare out-of-memory code).
    if (voted == 0) return (failure & 0xFFFF) == kOcrNoMemory && (failure >> 16) <= 1 ? kOcrNoMemory : failure;
    // Ties go to the lower rotation: votes 2, 2, 1, 0 choose 0. The winner is the turn that makes
    // the text upright, so the page is turned the opposite way: 1 is reported as 3 and 3 as 1,
    // while 0 and 2 are their own inverses.
    int winner = 0;
    for (int r = 1; r < 4; ++r)
        if (votes[r] > votes[winner]) winner = r;
    *direction = winner == 1 ? 3u : winner == 3 ? 1u : static_cast<uint32_t>(winner);
    return 0;
}

}  // namespace doc_direction_detail

OCR_EXPORT uint32_t yobl_ocr_doc_direction(OcrBitImage image, uint32_t* direction) {
    if (const uint32_t rc = check_layout_args(image, 4, direction)) {
        // A separate variable because the merge takes the status by address.
        uint32_t status = rc;
        return merge_error_code(&status, kOcrCatArgs);
    }
    // Allocation failures from the vectors and from FetchBlocks end here, so bad_alloc does not
    // cross the exported boundary.
    try {
        return doc_direction_detail::Decide(image, direction);
    } catch (const std::bad_alloc&) {
        return 1;  // *direction is 0 unless the very first allocation failed
    }
}
