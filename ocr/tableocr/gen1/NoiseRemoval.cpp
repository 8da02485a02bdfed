/*
 * Cleans noise out of 1-bit table pages, where a set bit is black and the high bit of a byte is
 * its leftmost pixel. The cleaners edit the caller's page in place, so later steps see what
 * earlier ones cleared. One routine takes the whole page: it clears small labelled boxes, then
 * builds the reduced page and stores its size in g_tablePage. The others take a window with
 * inclusive bounds: one drops components by size and thickness, two trim specks and stroke ends,
 * and one smooths the window to grey and thresholds it again.
 */
#include "ocr/tableocr/gen1/NoiseRemoval.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/Label4.h"
#include "ocr/tableocr/SrcCmn/BlockLabel.h"
#include "ocr/tableocr/SrcCmn/LabelImage.h"
#include "ocr/tableocr/SrcCmn/LineRecords.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/gen1/PageReduce.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kNoiseUnit = "DelNoise";

// A 1-bit page with white outside it.
struct Page {
    uint8_t* bits;
    int width, height;
    size_t stride;
    bool At(int y, int x) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        // Column 10, for example, is in byte 1 and is shifted down by 5, so its mask is 0x20.
        return (bits[stride * y + (x >> 3)] >> (7 - (x & 7))) & 1;
    }
    void Clear(int y, int x) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        bits[stride * y + (x >> 3)] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
    }
    // Gives 0 outside the page, so a caller may ask for the byte after the last one without a
    // check of its own.
    uint8_t Byte(int y, int j) const {
        if (y < 0 || y >= height || j < 0 || j >= static_cast<int>(stride)) return 0;
        return bits[stride * y + j];
    }
};

void ClearBox(uint8_t* page, size_t stride, const LblRect& r) {
    for (int y = r.y1; y <= r.y2; ++y) tbl_bits_clear(page + stride * y, r.x1, r.x2);
}

// Whether a small box lies inside one of the dotted lines, read at full scale.
bool InsideDottedLine(const LblRect& r, int f, int tateCount, const TateLine* tate, int yokoCount,
                      const YokoLine* yoko) {
    for (int i = 0; i < tateCount; ++i) {
        const TateLine& t = tate[i];
        // The boxes are in full-resolution pixels and the lines in reduced ones, hence the factor
        // f. Across the line the whole reduced pixels count, along it both ends are the last full
        // pixel of the reach: with f = 2, left 10 and right 12 give columns 20 to 25, topReach 5
        // and bottomReach 20 give rows 11 to 41.
        if (r.x1 >= f * t.left && r.x2 <= f * (t.right + 1) - 1 && r.y1 >= f * (t.topReach + 1) - 1 &&
            r.y2 <= f * (t.bottomReach + 1) - 1)
            return true;
    }
    for (int i = 0; i < yokoCount; ++i) {
        const YokoLine& l = yoko[i];
        if (r.x1 >= f * (l.leftReach + 1) - 1 && r.x2 <= f * (l.rightReach + 1) - 1 && r.y1 >= f * l.top &&
            r.y2 <= f * (l.bottom + 1) - 1)
            return true;
    }
    return false;
}

// Pixels of a run with a white 4-neighbour inside the page (a neighbour
// outside the page counts as black).
int BoundaryPixels(const Page& p, int y, int a, int b) {
    const int last = static_cast<int>(p.stride) - 1;
    const uint8_t* row = p.bits + p.stride * y;
    int n = 0;
    for (int j = a >> 3; j <= b >> 3; ++j) {
        const unsigned full = row[j];
        // The row is shifted so that the bit of column x holds the pixel at x - 1 or x + 1, which
        // tests eight pixels at once. The neighbouring bytes supply the pixel that crosses the
        // byte border.
        const unsigned prevB = j > 0 ? row[j - 1] : 0xFFu, nextB = j < last ? row[j + 1] : 0xFFu;
        unsigned left = ((full >> 1) | (prevB << 7)) & 0xFF;
        unsigned right = ((full << 1) | (nextB >> 7)) & 0xFF;
        // The row can end inside a byte, so the neighbour after the last column is forced to black
        // here. With a width of 13 the last column is 12, in byte 1, and the bit set is 0x08.
        if (j == (p.width - 1) >> 3) right |= 0x80u >> ((p.width - 1) & 7);
        const unsigned up = y > 0 ? p.bits[p.stride * (y - 1) + j] : 0xFFu;
        const unsigned down = y + 1 < p.height ? p.bits[p.stride * (y + 1) + j] : 0xFFu;
        // Limits the count to columns a to b, since the first and last byte can also hold pixels
        // of other runs.
        unsigned mask = 0xFF;
        if (j == a >> 3) mask &= 0xFFu >> (a & 7);
        if (j == b >> 3) mask &= (0xFFu << (7 - (b & 7))) & 0xFF;
        const unsigned interior = left & right & up & down;
        n += __builtin_popcount(full & mask & ~interior & 0xFF);
    }
    return n;
}

}  // namespace

// Returns 0, 10 when the label list can't be allocated, -1 when labelling fails, or the code of
// the reduction. If the reduction fails, the page has already been cleaned, but noiseFree and the
// sizes in g_tablePage are left as they were.
int DelNoise(uint8_t* page, int tateCount, int yokoCount, const TateLine* tate, const YokoLine* yoko,
             uint8_t** noiseFree, int resolution, int32_t* labelWork, int32_t* rowBuffer) {
    const int fw = g_tablePage.fullWidth, fh = g_tablePage.fullHeight, f = g_tablePage.stretch;
    const size_t stride = static_cast<size_t>((fw + 7) / 8);
    // Room for the most labels the labeller can return, and its entry 0
    // (it writes the entries it returns: not cleared).
    auto* labels = static_cast<LblRect*>(tracked_malloc((kPageLabelCapacity + 4) * sizeof(LblRect), kNoiseUnit, __LINE__));
    if (!labels) return 10;
    int count = 0;
    if (lbefs_xy2(page, rowBuffer, labelWork, (fw + 7) / 8 * 8, 0, 0, fw - 1, fh - 1, &count, &labels) < 0) {
        tracked_free(labels, kNoiseUnit, __LINE__);
        return -1;
    }
    // Entries are read from 1 to count; entry 0 is not a component.
    for (int k = 1; k <= count; ++k) {
        const LblRect& r = labels[k];
        const int w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1;
        // Boxes of up to 3 by 3 pixels go wherever they lie; larger ones go only inside a given
        // line. Clearing takes the whole box, including black of another component that reaches
        // into it.
        if (w <= 3 && h <= 3) {
            ClearBox(page, stride, r);
            continue;
        }
        // The limits shrink as f grows: with f = 1 a box may be 50 by 25 pixels, with f = 2 only
        // 25 by 12.
        if (w * f <= 50 && h * f <= 25 && InsideDottedLine(r, f, tateCount, tate, yokoCount, yoko))
            ClearBox(page, stride, r);
    }
    tracked_free(labels, kNoiseUnit, __LINE__);
    TablePageDesc desc{};
    // The descriptor is filled with 16-bit values, so the page sizes and resolution * f must not
    // exceed 32767.
    desc.width = static_cast<int16_t>(fw);
    desc.height = static_cast<int16_t>(fh);
    desc.rowBytes = static_cast<int16_t>(stride);
    desc.resolution = static_cast<int16_t>(resolution * f);
    desc.pixels = page;
    int w = 0, h = 0, res = 0, factor = 0;
    uint8_t* reduced = nullptr;
    if (const int rc = S_StretchImg(&desc, &w, &h, &reduced, &res, &factor); rc != 0) return rc;
    g_tablePage.labelWidth = w;
    g_tablePage.labelHeight = h;
    *noiseFree = reduced;
    return 0;
}

// Returns 0, or the labeller's code, in which case nothing has been cleared.
int niblack4_filter_components(uint8_t* page, int width, int height, int x1, int y1, int x2, int y2, int minPixels,
                               int minSize) {
    const size_t stride = static_cast<size_t>((width + 7) / 8);
    const ClabelWindow window{static_cast<uint16_t>(x1), static_cast<int16_t>(y1), static_cast<uint16_t>(x2)};
    ClabelComponent* comps = nullptr;
    uint16_t n = 0;
    int bands = 0;
    int* bandIndex = nullptr;
    // Labelling starts at the byte that holds x1 and covers whole bytes, so run columns count from
    // that byte and rows from y1. With x1 = 13 and x2 = 30 it covers 24 columns from column 8, and
    // a run column of 5 is page column 13; dx adds the 8 back.
    const int rc = clabel4_label(&comps, &n, page + stride * y1 + x1 / 8, (x2 / 8 - x1 / 8) * 8 + 8, y2 - y1 + 1,
                                 static_cast<int>(stride), &bands, &bandIndex, &window);
    if (rc != kClabelOk) return rc;
    const Page p{page, width, height, stride};
    const int dx = 8 * (x1 / 8);
    for (int i = 0; i < n; ++i) {
        const ClabelComponent& c = comps[i];
        int pixels = 0, boundary = 0;
        for (int r = 0; r < c.runCount; ++r) {
            const ClabelRun& run = c.runs[r];
            pixels += run.last - run.first + 1;
            boundary += BoundaryPixels(p, run.row + y1, run.first + dx, run.last + dx);
        }
        const int size = (c.xmax - c.xmin + 1) + (c.ymax - c.ymin + 1);
        // Size is width plus height. The last test drops components that are nearly all outline: a
        // stroke two pixels thick has only boundary pixels and goes, while a lone 3 by 3 block has
        // 9 pixels and 8 on the boundary, and 90 is not below 88.
        if (pixels < minPixels || size < minSize || (boundary > 0 && 10 * pixels < 11 * boundary))
            for (int r = 0; r < c.runCount; ++r) {
                const ClabelRun& run = c.runs[r];
                tbl_bits_clear(page + stride * (run.row + y1), run.first + dx, run.last + dx);
            }
    }
    clabel4_free(comps, n, bandIndex);
    return 0;
}

int tbl_clean_specks1(uint8_t* page, int width, int height, int x1, int x2, int y1, int y2) {
    Page p{page, width, height, static_cast<size_t>((width + 7) / 8)};
    for (int pass = 0; pass < 3; ++pass)
        for (int y = y1; y <= y2; ++y) {
            // Last column cleared in this row as the left end of a stroke.
            int c = 0;
            for (int x = x1; x <= x2; ++x) {
                if (!p.Byte(y, x >> 3)) {
                    x |= 7;  // a white byte: on to the next one
                    continue;
                }
                if (!p.At(y, x)) continue;
                const bool l = p.At(y, x - 1), r = p.At(y, x + 1);
                // A pixel with no side neighbours goes when the row above or below is white around
                // it. As clearing is in place and rows run downwards, a lone vertical stroke one
                // pixel wide goes from its top down within one pass.
                if (!l && !r &&
                    ((!p.At(y - 1, x - 1) && !p.At(y - 1, x) && !p.At(y - 1, x + 1)) ||
                     (!p.At(y + 1, x - 1) && !p.At(y + 1, x) && !p.At(y + 1, x + 1)))) {
                    p.Clear(y, x);
                    continue;
                }
                if (p.At(y - 1, x) || p.At(y + 1, x)) continue;
                const bool rightCol = p.At(y - 1, x + 1) || r || p.At(y + 1, x + 1);
                const bool leftCol = p.At(y - 1, x - 1) || l || p.At(y + 1, x - 1);
                // Black on both sides means the pixel joins two parts, so it stays.
                if (rightCol && leftCol) continue;
                if (rightCol) {
                    // Without this test a horizontal stroke would be eaten from the left in a
                    // single pass. As it is, a lone run at columns 10 to 16 loses one pixel at
                    // each end per pass: 11 to 15, 12 to 14, then 13 alone.
                    if (x - 1 == c) continue;
                    p.Clear(y, x);
                    c = x;
                    continue;
                }
                p.Clear(y, x);
            }
        }
    return static_cast<int>(p.stride);
}

int tbl_clean_specks2(uint8_t* page, int width, int height, int x1, int x2, int y1, int y2) {
    Page p{page, width, height, static_cast<size_t>((width + 7) / 8)};
    auto columnBlack = [&](int x, int y) {
        return p.At(y - 1, x) || p.At(y, x) || p.At(y + 1, x) || p.At(y + 2, x);
    };
    // Does the same trimming for strokes up to two pixels thick. Rows stop before y2 because each
    // step also handles row y + 1.
    for (int pass = 0; pass < 2; ++pass)
        for (int y = y1; y < y2; ++y) {
            int c = 0;
            for (int x = x1; x <= x2; ++x) {
                const int j = x >> 3;
                // The tests at the last column of a byte also look at x + 1, so the byte is
                // skipped only if the next one starts white.
                if (!p.Byte(y, j) && !p.Byte(y + 1, j) && !(p.Byte(y, j + 1) & 0x80)) {
                    x |= 7;
                    continue;
                }
                if ((p.At(y, x) || p.At(y, x + 1)) && !p.At(y, x - 1) && !p.At(y, x + 2)) {
                    bool above = true, below = true;
                    for (int k = x - 1; k <= x + 2; ++k) {
                        above = above && !p.At(y - 1, k);
                        below = below && !p.At(y + 1, k);
                    }
                    // A piece at most two pixels wide, with white on both sides, goes when the
                    // four columns around it are white above or below.
                    if (above || below) {
                        p.Clear(y, x);
                        p.Clear(y, x + 1);
                    }
                }
                if ((p.At(y, x) || p.At(y + 1, x)) && !p.At(y - 1, x) && !p.At(y + 2, x)) {
                    if (columnBlack(x + 1, y)) {
                        // Kept when it joins black on both sides, or when the column before it was
                        // just cleared as a left end, so a stroke loses one column there per pass.
                        if (columnBlack(x - 1, y) || x == c + 1) continue;
                        p.Clear(y, x);
                        p.Clear(y + 1, x);
                        c = x;
                    } else {
                        p.Clear(y, x);
                        p.Clear(y + 1, x);
                    }
                }
            }
        }
    return static_cast<int>(p.stride);
}

// Picks the level that best separates the histogram into values up to and including it and values
// above it, by between-class variance. The total must be the sum of the histogram; 0 gives level
// 0.
int grey_otsu_threshold(const uint32_t* histogram, uint64_t total) {
    if (!total) return 0;
    double muT = 0;
    for (int i = 0; i < 256; ++i) muT += static_cast<double>(i) * histogram[i] / static_cast<double>(total);
    double omega = 0, mu = 0, best = -1;
    int level = 0;
    for (int k = 0; k < 256; ++k) {
        const double pk = static_cast<double>(histogram[k]) / static_cast<double>(total);
        omega += pk;
        mu += k * pk;
        const double denom = omega * (1 - omega);
        const double score = denom < 0.00001 ? 0 : (muT * omega - mu) * (muT * omega - mu) / denom;
        // The strict comparison keeps the lowest of equal levels: half the pixels at 17 and half
        // at 255 give 17. A histogram with a single value scores 0 throughout and gives 0.
        if (score > best) {
            best = score;
            level = k;
        }
    }
    return level;
}

// Returns 0, also for an empty window, or 1 when the grey buffer can't be allocated, with the page
// unchanged.
int niblack4_rebinarize_window(uint8_t* page, int width, int x1, int x2, int y1, int y2) {
    static constexpr int kKernel[5][5] = {{5, 5, 11, 5, 5},
                                          {5, 11, 11, 11, 5},
                                          {11, 11, 46, 11, 11},
                                          {5, 11, 11, 11, 5},
                                          {5, 5, 11, 5, 5}};
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    if (w <= 0 || h <= 0) return 0;
    auto* grey = static_cast<int16_t*>(tracked_malloc(sizeof(int16_t) * static_cast<size_t>(w) * h, "niblack4", __LINE__));
    if (!grey) return 1;
    std::fill(grey, grey + static_cast<size_t>(w) * h, static_cast<int16_t>(255));
    const size_t stride = static_cast<size_t>((width + 7) / 8);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = page + stride * (y + y1);
        for (int x = 0; x < w; ++x) {
            if (!tbl_bit(row, x + x1)) continue;
            for (int dy = -2; dy <= 2; ++dy) {
                const int yy = y + dy;
                if (yy < 0 || yy >= h) continue;
                int16_t* g = grey + static_cast<size_t>(w) * yy;
                for (int dx = -2; dx <= 2; ++dx) {
                    const int xx = x + dx;
                    // The kernel adds up to 238, so grey stays between 17 and 255 and can index
                    // the histogram directly. Changed weights must keep the sum at 255 or less.
                    if (xx >= 0 && xx < w) g[xx] = static_cast<int16_t>(g[xx] - kKernel[dy + 2][dx + 2]);
                }
            }
        }
    }
    uint32_t hist[256] = {};
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) ++hist[grey[i]];
    const int t = grey_otsu_threshold(hist, static_cast<uint64_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = page + stride * (y + y1);
        const int16_t* g = grey + static_cast<size_t>(w) * y;
        for (int x = 0; x < w; ++x) {
            const int px = x + x1;
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (px & 7));
            // Values equal to the level belong to the dark class and turn black. An all-white
            // window has level 0 and grey 255, so it stays white.
            if (g[x] > t) row[px >> 3] &= static_cast<uint8_t>(~bit);
            else row[px >> 3] |= bit;
        }
    }
    tracked_free(grey, "niblack4", __LINE__);
    return 0;
}
