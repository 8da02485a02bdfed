/*
 * Samples a grey page area on a coarse grid and counts the pixels clearly darker than a neighbour;
 * one mark beyond the budget makes the page not white. MakeArea comes first, turning resolution
 * and limits into the sampling step and the margins that leave room for reading neighbours. Two
 * judges stop at that count and differ in table, distance and logging. The third shrinks pages of
 * 600 dpi or more to a quarter, and after the count it may also binarise the area and search for a
 * large connected dark object.
 */
#include "plugins/OnxipDetectBlankPage/judge/WhitePaper.h"

#include "imaging/bitmap/CABitmapLabel.h"

#include "imaging/bitmap/CABitmap.h"
#include "imaging/include/Tz4ImageInfo.h"
#include "pipeline/include/OnxLog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>

namespace blank {

namespace {

constexpr uint32_t kLogDetail = 0x40;

// kuro scales the budget of marks; bibun is the contrast a sample must exceed to be one.
struct Sensitivity {
    int32_t kuro;
    int32_t bibun;
};

// Rows -5..5, then "other".
constexpr Sensitivity kContrastTable[12] = {{20, 30}, {30, 30}, {50, 30}, {20, 35}, {20, 40}, {25, 40},
                                            {25, 45}, {30, 50}, {50, 60}, {50, 80}, {50, 128}, {24, 40}};
constexpr Sensitivity kFineTable[12] = {{24, 40}, {24, 40}, {24, 40}, {20, 30}, {20, 35}, {24, 40},
                                        {24, 45}, {30, 45}, {24, 40}, {24, 40}, {24, 40}, {24, 40}};
// Same kuro as kFineTable, with each bibun 15 lower.
constexpr Sensitivity kObjectsTable[12] = {{24, 25}, {24, 25}, {24, 25}, {20, 15}, {20, 20}, {24, 25},
                                           {24, 30}, {30, 30}, {24, 25}, {24, 25}, {24, 25}, {24, 25}};

Sensitivity Lookup(const Sensitivity (&table)[12], int32_t sens) {
    return sens >= -5 && sens <= 5 ? table[sens + 5] : table[11];
}

// The judged area and its sampling geometry.
struct Area {
    const uint8_t* origin;  // pixel (left, top)
    int32_t stride;
    int32_t w, h;
    // Pixels in 1/25 inch, about a millimetre: 8 at 200 dpi.
    int32_t ux, uy;
    // Sampling step in pixels, used for both axes though derived from ux alone.
    int32_t t;
    // Margins left unsampled on each side, in pixels.
    int32_t mx, my;
};

// False when the area is unusable. A resolution below 25 gives a unit of 0 and is refused here,
// before the divisions by ux and uy further down.
bool MakeArea(const Tz4ImageInfo& image, Area* a) {
    a->ux = image.resX / 25;
    a->uy = image.resY / 25;
    a->w = image.right - image.left + 1;
    a->h = image.bottom - image.top + 1;
    // The unit sets the limits at the width and height less the edge, one
    // beyond the last pixel without an edge; the samples and their
    // neighbours stay a margin inside them.
    if (!image.data || a->ux <= 0 || a->uy <= 0 || a->w <= 0 || a->h <= 0 || image.left < 0 || image.top < 0 ||
        image.right > image.width || image.bottom > image.height)
        return false;
    a->stride = image.stride;
    a->origin = image.data + static_cast<ptrdiff_t>(image.top) * image.stride + image.left;
    a->t = a->ux / 2 + 1;
    // Sides of 158 units or more lose 16 units at each end, shorter ones 4. An A4 width at 200 dpi
    // is 206 units, so mx is 128 pixels.
    a->mx = (a->w / a->ux >= 158 ? 16 : 4) * a->ux;
    a->my = (a->h / a->uy >= 158 ? 16 : 4) * a->uy;
    return true;
}

// The largest amount by which a neighbour at distance d is brighter than p;
// 0 when none is.
inline int32_t Contrast(const uint8_t* p, ptrdiff_t stride, int32_t d) {
    // No bounds check: the sample must lie at least d pixels inside the image. Only the dark side
    // of an edge scores: 193 beside 235 gives 42, 235 beside 193 gives 0.
    const int32_t c = *p;
    const int32_t m = std::max(std::max(p[-d], p[d]), std::max(p[-d * stride], p[d * stride]));
    return m > c ? m - c : 0;
}

int32_t Distance(int32_t res, int32_t at600) { return res >= 600 ? at600 : res >= 300 ? 4 : 2; }

// Marks over the sampled inner area against the budget count0: 1 white,
// 0 not white.
int32_t CountContrastMarks(const Area& a, int32_t d, int32_t bibun, int32_t count0, bool log) {
    const int32_t x0 = a.mx, y0 = a.my;
    const int32_t xEnd = a.w - 1 - a.mx, yEnd = a.h - 1 - a.my;
    // An area with no room between its margins is not white. 60 pixels at 200 dpi give w = 61 and
    // mx = 32, so xEnd is 28, below x0.
    if (x0 >= xEnd || y0 >= yEnd) return kNotWhite;
    int32_t left = count0;
    for (int32_t y = y0; y <= yEnd; y += a.t) {
        const uint8_t* row = a.origin + static_cast<ptrdiff_t>(y) * a.stride;
        for (int32_t x = x0; x <= xEnd; x += a.t) {
            if (Contrast(row + x, a.stride, d) <= bibun) continue;
            // Exactly count0 marks still pass; the next one ends the scan.
            if (--left < 0) {
                if (log) OnxLog(kLogDetail, "Blank:uragami: th=%d count0=%d count=%d result=NoWhite", bibun, count0, -1);
                return kNotWhite;
            }
        }
    }
    if (log) OnxLog(kLogDetail, "Blank:uragami: th=%d count0=%d count=%d result=  White", bibun, count0, left);
    return kWhite;
}

int32_t JudgeByContrast(const Tz4ImageInfo* image, const int32_t* sens, const Sensitivity (&table)[12], int32_t at600,
                        bool log) {
    if (!image || image->bitsPerPixel != 8) return kRefused;
    if (log && image->resX < 25) return kRefused;
    Area a{};
    if (!MakeArea(*image, &a)) return kRefused;
    const int32_t s = sens ? *sens : 0;
    const Sensitivity k = Lookup(table, s);
    if (log) OnxLog(kLogDetail, "Blank:TZ4JDGWP: pPrmI=%d iKuroCount=%d bibun=%d", s, k.kuro, k.bibun);
    // Independent of the area's size. At 200 dpi and sensitivity 0, method 0 gets 25 * 8 / 5 = 40
    // marks.
    const int32_t count0 = k.kuro * a.ux / a.t;
    return CountContrastMarks(a, Distance(image->resX, at600), k.bibun, count0, log);
}

// The 4 x 4 block means of a 600 dpi (or finer) page.
struct Reduced {
    std::unique_ptr<uint8_t[]> pixels;
    // info.data points into pixels, so info is usable only while this object lives.
    Tz4ImageInfo info{};
};

bool Reduce(const Tz4ImageInfo& in, Reduced* out) {
    // Up to three leftover columns and rows at the right and bottom are dropped.
    const int32_t w = in.width / 4, h = in.height / 4;
    if (w <= 0 || h <= 0) return false;
    out->pixels.reset(new (std::nothrow) uint8_t[static_cast<size_t>(w) * h]);
    if (!out->pixels) return false;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* dst = out->pixels.get() + static_cast<size_t>(y) * w;
        const uint8_t* r0 = in.data + static_cast<ptrdiff_t>(4 * y) * in.stride;
        for (int32_t x = 0; x < w; ++x) {
            uint32_t sum = 0;
            for (int32_t j = 0; j < 4; ++j) {
                const uint8_t* p = r0 + static_cast<ptrdiff_t>(j) * in.stride + 4 * x;
                sum += p[0] + p[1] + p[2] + p[3];
            }
            // Sixteen pixels sum to at most 4080, so the shifted mean fits a byte; fractions are
            // cut off.
            dst[x] = static_cast<uint8_t>(sum >> 4);
        }
    }
    out->info = in;
    out->info.data = out->pixels.get();
    out->info.width = w;
    out->info.height = h;
    out->info.stride = w;
    out->info.size = w * h;
    out->info.resX = in.resX / 4;
    out->info.resY = in.resY / 4;
    out->info.left = out->info.top = 0;
    out->info.right = w - 1;
    out->info.bottom = h - 1;
    return true;
}

// Smallest side, in pixels, of a dark object that counts. At 200 dpi: 12 for -2, 31 for -1 and 63
// otherwise.
int32_t MinObjectSize(int32_t r, int32_t sens) {
    if (sens == -2) return (r * 8 / 72) / 2 + 1;
    if (sens == -1) return r * 11 / 72 + 1;
    return 1 + static_cast<int32_t>(std::floor(r * 8 / 25.4));
}

int32_t WhiteJudgeObjectsScan(const Tz4ImageInfo& image, int32_t sens) {
    Area a{};
    if (!MakeArea(image, &a)) return kRefused;
    const Sensitivity k = Lookup(kObjectsTable, sens);
    const int32_t d = Distance(image.resX, 6);
    const int32_t count0 = k.kuro * a.ux / a.t;
    const double a4 = (1 + std::floor(297.0 * image.resY / 25.4)) * (1 + std::floor(210.0 * image.resX / 25.4));
    // Scales the budget by the area's share of an A4 sheet at this resolution, rounded: half a
    // sheet turns 38 marks into 19.
    auto budget = static_cast<int64_t>(static_cast<double>(count0) * a.w * a.h / a4 + 0.5);
    const int32_t x0 = a.mx, y0 = a.my;
    // Past this point cols and rows are at least 2, so samples cannot be 0.
    if (x0 >= a.w - 1 - a.mx || y0 >= a.h - 1 - a.my) return kNotWhite;
    const int32_t cols = a.w - a.mx - x0, rows = a.h - a.my - y0;
    const uint8_t* inner = a.origin + static_cast<ptrdiff_t>(y0) * a.stride + x0;

    // Grey threshold from every 4th pixel of every 4th row.
    double hist[256] = {};
    const double samples = static_cast<double>((rows + 3) / 4) * ((cols + 3) / 4);
    for (int32_t y = 0; y < rows; y += 4) {
        const uint8_t* row = inner + static_cast<ptrdiff_t>(y) * a.stride;
        for (int32_t x = 0; x < cols; x += 4) hist[row[x]] += 1;
    }
    for (double& v : hist) v = v * 100.0 / samples;
    // m stays unclamped for the later test against 128. Paper of a uniform 235 splits at 215,
    // which the clamp lowers to 210.
    const int32_t m = TwoLevelThreshold(hist);
    const int32_t threshold = std::clamp(m, 190, 210);

    const bool small = (1 + static_cast<int32_t>(a.w * 25.4 / image.resX)) < 90 ||
                       (1 + static_cast<int32_t>(a.h * 25.4 / image.resY)) < 90;
    int32_t centre = k.bibun, band = k.bibun;
    // Areas with both sides of 90 mm or more replace the table's bibun. The band limit is 15
    // higher, so marks there need more contrast to count.
    if (!small) {
        centre = sens == 1 ? 50 : sens == 2 ? 70 : 30;
        band = centre + 15;
    }
    // True near either end or around the middle of n. With n = 1399 and margin 128: below 128,
    // from 636 to 762, or above 1271.
    const auto inBand = [](int32_t v, int32_t n, int32_t margin) {
        return v < margin || ((n - margin) / 2 < v && v < (n + margin) / 2) || v > n - margin;
    };
    for (int32_t y = 0; y < rows; y += a.t) {
        const uint8_t* row = inner + static_cast<ptrdiff_t>(y) * a.stride;
        const bool bandRow = inBand(y, rows, a.my);
        for (int32_t x = 0; x < cols; x += a.t) {
            const int32_t limit = bandRow || inBand(x, cols, a.mx) ? band : centre;
            if (Contrast(row + x, a.stride, d) > limit && --budget < 0) return kNotWhite;
        }
    }
    // With so low a split the mark count alone decides, and no objects are searched for.
    if (m <= 128) return kWhite;

    // Dark bitmap of the inner area; its last row and column stay clear.
    const int32_t rowBytes = (cols + 7) / 8;
    const size_t bitmapBytes = static_cast<size_t>(rowBytes) * rows;
    // The trailing parentheses zero the bitmap; the loops below only ever set dark pixels.
    std::unique_ptr<uint8_t[]> bits(new (std::nothrow) uint8_t[bitmapBytes]());
    if (!bits) return kNoWorkMemory;
    const auto t8 = static_cast<uint8_t>(threshold);
    // Whole bytes that exclude the last column: 16 columns give one, and the tail loop handles
    // pixels 8 to 14.
    const int32_t fullBytes = (cols - 1) / 8;
    for (int32_t y = 0; y + 1 < rows; ++y) {
        const uint8_t* row = inner + static_cast<ptrdiff_t>(y) * a.stride;
        uint8_t* out = bits.get() + static_cast<size_t>(y) * rowBytes;
        for (int32_t i = 0; i < fullBytes; ++i) {
            const uint8_t* p = row + 8 * i;
            uint8_t v = 0;
            for (int k = 0; k < 8; ++k) v = static_cast<uint8_t>(v | ((p[k] <= t8) << (7 - k)));
            out[i] = v;
        }
        for (int32_t x = 8 * fullBytes; x + 1 < cols; ++x)
            if (row[x] <= threshold) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }

    const int32_t minW = MinObjectSize(image.resX, sens), minH = MinObjectSize(image.resY, sens);
    CABitmapInfo desc{bits.get(), static_cast<int32_t>(bitmapBytes), 1, cols, rows, rowBytes};
    LabelResult labels{};
    if (LabelBoxesInfo(&desc, nullptr, &labels) != 0) return kNoWorkMemory;
    int32_t answer = kWhite;
    // Components are read from index 1 to count inclusive.
    for (int32_t i = 1; i <= labels.count; ++i) {
        const ComponentBox& b = labels.components[i];
        // Both sides must reach the minimum, so a long thin rule is no object.
        if (b.right - b.left + 1 >= minW && b.bottom - b.top + 1 >= minH) {
            answer = kNotWhite;
            // Leaves by break so that the labels are still freed.
            break;
        }
    }
    FreeLabelResult(&labels);
    return answer;
}

}  // namespace

int32_t TwoLevelThreshold(const double histogram[256]) {
    double best = std::numeric_limits<double>::infinity();
    int32_t answer = 10;
    for (int32_t b = 10; b <= 239; ++b) {
        // Level b belongs to the upper range. With 10 at level 40 and 90 at level 230, b = 192 and
        // 193 tie for the least sum.
        const double low = b / 2.0, high = (b + 255) / 2.0;
        double s = 0;
        for (int32_t c = 0; c < 256; ++c) {
            const double dv = c - (c < b ? low : high);
            s += histogram[c] * dv * dv;
        }
        // The strict comparison keeps the lowest b on a tie, and 10 for an empty histogram.
        if (s < best) {
            best = s;
            answer = b;
        }
    }
    return answer;
}

int32_t WhiteJudgeContrast(const Tz4ImageInfo* image, const int32_t* sens) {
    return JudgeByContrast(image, sens, kContrastTable, 8, true);
}

int32_t WhiteJudgeFine(const Tz4ImageInfo* image, const int32_t* sens) {
    return JudgeByContrast(image, sens, kFineTable, 6, false);
}

int32_t WhiteJudgeObjects(const Tz4ImageInfo* image, const int32_t* sens) {
    // data is checked here because Reduce reads it before MakeArea can refuse a null.
    if (!image || image->bitsPerPixel != 8 || !image->data) return kRefused;
    const int32_t s = sens ? *sens : 0;
    if (image->resX >= 600) {
        Reduced reduced;
        if (!Reduce(*image, &reduced)) return kRefused;
        return WhiteJudgeObjectsScan(reduced.info, s);
    }
    return WhiteJudgeObjectsScan(*image, s);
}

}  // namespace blank
