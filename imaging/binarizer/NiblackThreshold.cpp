#include "imaging/binarizer/NiblackThreshold.h"

#include "imaging/binarizer/Binarizer.h"
#include "imaging/binarizer/GreyRegion.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace binarizer {
namespace {

constexpr uint8_t kRootTable[256] = {
    1,   16,  22,  27,  32,  35,  39,  42,  45,  48,  50,  53,  55,  57,  59,  61,  64,  65,  67,  69,  71,  73,
    75,  76,  78,  80,  81,  83,  84,  86,  87,  89,  90,  91,  93,  94,  96,  97,  98,  100, 101, 102, 104, 105,
    106, 107, 108, 110, 111, 112, 113, 114, 115, 116, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129,
    130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 139, 140, 141, 142, 143, 144, 145, 146, 147, 147, 148, 149,
    150, 151, 152, 153, 153, 154, 155, 156, 157, 157, 158, 159, 160, 161, 161, 162, 163, 164, 165, 165, 166, 167,
    168, 168, 169, 170, 171, 171, 172, 173, 174, 174, 175, 176, 177, 177, 178, 179, 179, 180, 181, 182, 182, 183,
    184, 184, 185, 186, 186, 187, 188, 188, 189, 190, 190, 191, 192, 192, 193, 194, 194, 195, 196, 196, 197, 198,
    198, 199, 200, 200, 201, 202, 202, 203, 203, 204, 205, 205, 206, 207, 207, 208, 208, 209, 210, 210, 211, 211,
    212, 213, 213, 214, 214, 215, 216, 216, 217, 217, 218, 219, 219, 220, 220, 221, 221, 222, 223, 223, 224, 224,
    225, 225, 226, 227, 227, 228, 228, 229, 229, 230, 231, 231, 232, 232, 233, 233, 234, 234, 235, 235, 236, 237,
    237, 238, 238, 239, 239, 240, 240, 241, 241, 242, 242, 243, 243, 244, 245, 245, 246, 246, 247, 247, 248, 248,
    249, 249, 250, 250, 251, 251, 252, 252, 253, 253, 254, 254, 255, 255};

// Window sums of a clipped square window.
struct WindowSums {
    int n = 0;   // pixels
    int e = 0;   // sum of grey values
    int q = 0;   // sum of squares
};

WindowSums SumWindow(const uint8_t* grey, int stride, int xa, int xb, int ya, int yb) {
    WindowSums s;
    for (int y = ya; y <= yb; ++y) {
        const uint8_t* row = grey + static_cast<size_t>(y) * stride;
        int e = 0, q = 0;
        for (int x = xa; x <= xb; ++x) {
            const int v = row[x];
            e += v;
            q += v * v;
        }
        s.e += e;
        s.q += q;
    }
    s.n = (xb - xa + 1) * (yb - ya + 1);
    return s;
}

// Grey difference of a window against threshold t: bright mean minus dark
// mean (integer means), 0 when a class is empty.
int GreyDifference(const uint8_t* grey, int stride, int xa, int xb, int ya, int yb, int t) {
    unsigned darkSum = 0, darkCount = 0, brightSum = 0, brightCount = 0;
    for (int y = ya; y <= yb; ++y) {
        const uint8_t* row = grey + static_cast<size_t>(y) * stride;
        for (int x = xa; x <= xb; ++x) {
            const int v = row[x];
            if (v < t) {
                darkSum += static_cast<unsigned>(v);
                ++darkCount;
            } else {
                brightSum += static_cast<unsigned>(v);
                ++brightCount;
            }
        }
    }
    if (!darkCount || !brightCount) return 0;
    return static_cast<int>(brightSum / brightCount) - static_cast<int>(darkSum / darkCount);
}

constexpr const char* kGridUnit = "NiblackGrid";

// Row buffers of the grid method, one allocation.
struct GridRows {
    int* colE;          // per column: sum over the band of rows
    int* colQ;          //             sum of squares
    int* colT;          //             threshold of the window the column lies in
    int* colDark;       //             sum of the values below it
    int* colDarkCount;  //             and their number
    int* lineT;         // five lines of thresholds for the interpolation
    int* lineG;         // and five of grey differences
    uint8_t* fg;        // per column: foreground of the current row
};

// The pixel kernels, compiled for the base instruction set and for AVX2
// (chosen at load time by the processor): the same integer results.
__attribute__((target_clones("avx2", "default"))) void AddRow(const uint8_t* __restrict row, int w,
                                                              int* __restrict sum, int* __restrict squares) {
    for (int x = 0; x < w; ++x) {
        const int v = row[x];
        sum[x] += v;
        squares[x] += v * v;
    }
}

__attribute__((target_clones("avx2", "default"))) void AddDarkRow(const uint8_t* __restrict row, int w,
                                                                  const int* __restrict threshold,
                                                                  int* __restrict darkSum, int* __restrict darkCount) {
    for (int x = 0; x < w; ++x) {
        const int v = row[x];
        const int dark = v < threshold[x];
        darkSum[x] += dark * v;
        darkCount[x] += dark;
    }
}

// Foreground where n2 v < tSum and gSum >= minD, ORed into fg.
__attribute__((target_clones("avx2", "default"))) void TestPixels(const uint8_t* __restrict src, int end,
                                                                  const int* __restrict tSum,
                                                                  const int* __restrict gSum, int n2, int minD,
                                                                  uint8_t* __restrict fg) {
    for (int x = 0; x < end; ++x)
        fg[x] |= static_cast<uint8_t>((n2 * src[x] < tSum[x]) & (gSum[x] >= minD));
}

// The same test against the running lines, which then step to the next row.
__attribute__((target_clones("avx2", "default"))) void TestPixelsAndStep(const uint8_t* __restrict src, int end,
                                                                         int* __restrict tSum, int* __restrict gSum,
                                                                         const int* __restrict tStep,
                                                                         const int* __restrict gStep, int n2, int minD,
                                                                         uint8_t* __restrict fg) {
    for (int x = 0; x < end; ++x) {
        fg[x] |= static_cast<uint8_t>((n2 * src[x] < tSum[x]) & (gSum[x] >= minD));
        tSum[x] += tStep[x];
        gSum[x] += gStep[x];
    }
}

// a / b truncated toward zero, by a double division: for |a| below 2^53 the
// correctly rounded quotient never crosses an integer the exact one does
// not reach, so truncating it gives the integer quotient (and pipelines
// better than an integer division).
inline int64_t Quotient(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<double>(a) / static_cast<double>(b));
}

// Thresholds and grey differences at every grid point. The windows of one
// grid row lie side by side in one band of rows (side 2t + 1 <= n, step n),
// so each pass reads every pixel once into column sums, and the window sums
// are sums of t-wide stretches of them: the same integers as summing each
// window. The dark class is summed branch-free; the bright one is the rest.
void GridStatistics(const uint8_t* grey, int w, int h, int greyStride, int n, float k, int d, int e, int* thresholds,
                    int* diffs, const GridRows& r) {
    const int t = (n - 1) / 2;
    const int64_t n2 = static_cast<int64_t>(n) * n;
    const int fullK = static_cast<int>(static_cast<float>(n2) * k);
    // Column sums become running sums along the row (in 32-bit unsigned
    // arithmetic, whose differences are the 32-bit window sums).
    auto running = [w](int* a, int* b) {
        unsigned sa = 0, sb = 0;
        for (int x = 0; x < w; ++x) {
            sa += static_cast<unsigned>(a[x]);
            sb += static_cast<unsigned>(b[x]);
            a[x] = static_cast<int>(sa);
            b[x] = static_cast<int>(sb);
        }
    };
    auto span = [](const int* a, int xa, int xb) {
        return static_cast<unsigned>(a[xb]) - (xa > 0 ? static_cast<unsigned>(a[xa - 1]) : 0u);
    };
    for (int j = 0; j < e; ++j) {
        const int cy = j * n;
        const int ya = std::max(cy - t, 0), yb = std::min(cy + t, h - 1);
        std::memset(r.colE, 0, sizeof(int) * w);
        std::memset(r.colQ, 0, sizeof(int) * w);
        for (int y = ya; y <= yb; ++y) AddRow(grey + static_cast<size_t>(y) * greyStride, w, r.colE, r.colQ);
        running(r.colE, r.colQ);
        std::fill(r.colT, r.colT + w, INT32_MIN);
        int* tRow = thresholds + static_cast<size_t>(j) * d;
        for (int i = 0; i < d; ++i) {
            const int cx = i * n;
            const int xa = std::max(cx - t, 0), xb = std::min(cx + t, w - 1);
            const int sumE = static_cast<int>(span(r.colE, xa, xb)), sumQ = static_cast<int>(span(r.colQ, xa, xb));
            const int count = (xb - xa + 1) * (yb - ya + 1);
            // V = N^2 x variance >= 0; V / N^2 is at most 16256.
            const int64_t v = static_cast<int64_t>(sumQ) * count - static_cast<int64_t>(sumE) * sumE;
            const int root = NiblackIntSqrt(static_cast<unsigned>(Quotient(v, static_cast<int64_t>(count) * count)));
            const int kk = count == n2 ? fullK : static_cast<int>(k * static_cast<float>(count));
            const int threshold = static_cast<int>(Quotient(sumE + static_cast<int64_t>(kk) * root, count));
            tRow[i] = threshold;
            std::fill(r.colT + xa, r.colT + xb + 1, threshold);
        }
        std::memset(r.colDark, 0, sizeof(int) * w);
        std::memset(r.colDarkCount, 0, sizeof(int) * w);
        for (int y = ya; y <= yb; ++y)
            AddDarkRow(grey + static_cast<size_t>(y) * greyStride, w, r.colT, r.colDark, r.colDarkCount);
        running(r.colDark, r.colDarkCount);
        int* gRow = diffs + static_cast<size_t>(j) * d;
        for (int i = 0; i < d; ++i) {
            const int cx = i * n;
            const int xa = std::max(cx - t, 0), xb = std::min(cx + t, w - 1);
            const unsigned darkSum = span(r.colDark, xa, xb), darkCount = span(r.colDarkCount, xa, xb);
            const unsigned total = span(r.colE, xa, xb);
            const unsigned count = static_cast<unsigned>((xb - xa + 1) * (yb - ya + 1));
            const unsigned brightSum = total - darkSum, brightCount = count - darkCount;
            gRow[i] = darkCount && brightCount
                          ? static_cast<int>(Quotient(brightSum, brightCount)) -
                                static_cast<int>(Quotient(darkSum, darkCount))
                          : 0;
        }
    }
}

// Grid-column values interpolated along a row, times n: for column x at
// offset a of cell i, (n - a) P[i] + a P[i + 1] (the last grid column
// standing in for the one beyond). Two rows of values at once.
void InterpolateAlong(const int* __restrict p, const int* __restrict q, int d, int n, int w, int* __restrict lineP,
                      int* __restrict lineQ) {
    for (int i = 0; i < d; ++i) {
        const int x0 = i * n, i1 = std::min(i + 1, d - 1);
        const int last = std::min(n - 1, w - 1 - x0);
        int vp = n * p[i], vq = n * q[i];
        const int sp = p[i1] - p[i], sq = q[i1] - q[i];
        int* __restrict outP = lineP + x0;
        int* __restrict outQ = lineQ + x0;
        for (int a = 0; a <= last; ++a, vp += sp, vq += sq) {
            outP[a] = vp;
            outQ[a] = vq;
        }
    }
}

// A pixel on a grid column is also tested by the cell to its left with the
// folded column offset: against n times that cell's left column at this
// row, which is the running line's value at the cell's left column.
void TestGridColumns(const uint8_t* src, int w, int n, int d, const int* lineT, const int* lineG, int minD,
                     uint8_t* fg) {
    const int n2 = n * n;
    for (int i = 0, x = 0; i < d && x + n < w; ++i, x += n)
        fg[x + n] |= static_cast<uint8_t>((n2 * src[x + n] < lineT[x]) & (lineG[x] >= minD));
}

// Eight foreground bytes (0 or 1, leftmost first) to one byte each, the
// leftmost pixel in the highest bit (a little-endian load).
void PackRow(const uint8_t* fg, int w, uint8_t* row) {
    static_assert(std::endian::native == std::endian::little);
    for (int x = 0; x < w; x += 8) {
        uint64_t eight;
        std::memcpy(&eight, fg + x, 8);
        row[x >> 3] = static_cast<uint8_t>((eight * 0x8040201008040201ull) >> 56);
    }
}

// Bilinear interpolation of thresholds and grey differences between grid
// points with integer weights, row by row. The weights are separable: row
// offset b of the cells of grid row j tests against (n - b) H[j] + b H[j + 1]
// with H the grid row interpolated along x, which is kept as a running line
// (n H[j] plus H[j + 1] - H[j] per row): the same integers as the cells'
// weights. A grid row is also the folded last row of the cells above it,
// tested against n H[j - 1].
void GridInterpolate(const uint8_t* grey, int w, int h, int greyStride, int n, float minDeltaG, int d, int e,
                     const int* thresholds, const int* diffs, uint8_t* out, int outStride, const GridRows& r) {
    const int minD = static_cast<int>(static_cast<float>(n * n) * minDeltaG);
    const int n2 = n * n;
    const int end = std::min(w, d * n);
    int *pointT = r.lineT, *pointG = r.lineG;      // per grid column: n P[j], then P[j + 1] - P[j]
    int *stepPointT = pointT + w, *stepPointG = pointG + w;
    int *curT = stepPointT + w, *curG = stepPointG + w;  // the running lines
    int *aboveT = curT + w, *aboveG = curG + w;          // n H of grid row j - 1
    int *deltaT = aboveT + w, *deltaG = aboveG + w;
    auto foldedRow = [&](const uint8_t* src) {
        TestPixels(src, end, aboveT, aboveG, n2, minD, r.fg);
        TestGridColumns(src, w, n, d, aboveT, aboveG, minD, r.fg);
    };
    for (int j = 0; j < e; ++j) {
        const int j1 = std::min(j + 1, e - 1);
        const int *t0 = thresholds + static_cast<size_t>(j) * d, *t1 = thresholds + static_cast<size_t>(j1) * d;
        const int *g0 = diffs + static_cast<size_t>(j) * d, *g1 = diffs + static_cast<size_t>(j1) * d;
        for (int i = 0; i < d; ++i) {
            pointT[i] = n * t0[i];
            pointG[i] = n * g0[i];
            stepPointT[i] = t1[i] - t0[i];
            stepPointG[i] = g1[i] - g0[i];
        }
        // Interpolation along x is linear: n H[j] and H[j + 1] - H[j] are
        // the interpolations of these.
        InterpolateAlong(pointT, pointG, d, n, w, curT, curG);
        InterpolateAlong(stepPointT, stepPointG, d, n, w, deltaT, deltaG);
        for (int b = 0; b < n; ++b) {
            const int y = j * n + b;
            if (y >= h) break;
            const uint8_t* src = grey + static_cast<size_t>(y) * greyStride;
            std::memset(r.fg, 0, static_cast<size_t>(w) + 8);
            if (b == 0 && j >= 1) foldedRow(src);
            TestGridColumns(src, w, n, d, curT, curG, minD, r.fg);
            if (b == 0) {
                std::memcpy(aboveT, curT, sizeof(int) * w);
                std::memcpy(aboveG, curG, sizeof(int) * w);
            }
            TestPixelsAndStep(src, end, curT, curG, deltaT, deltaG, n2, minD, r.fg);
            PackRow(r.fg, w, out + static_cast<size_t>(y) * outStride);
        }
    }
    // The row on the grid row below the last cells, when the image ends there.
    const int y = e * n;
    if (y < h) {
        const uint8_t* src = grey + static_cast<size_t>(y) * greyStride;
        std::memset(r.fg, 0, static_cast<size_t>(w) + 8);
        foldedRow(src);
        PackRow(r.fg, w, out + static_cast<size_t>(y) * outStride);
    }
}

inline void SetBit(uint8_t* row, int x) { row[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7)); }
inline void ClearBit(uint8_t* row, int x) { row[x >> 3] &= static_cast<uint8_t>(~(0x80u >> (x & 7))); }

}  // namespace

int NiblackIntSqrt(unsigned x) {
    // Exact floor of the root below 1024.
    static const auto kExact = [] {
        std::array<uint8_t, 1024> roots{};
        for (int r = 0, x2 = 0; x2 < 1024; ++x2) {
            if ((r + 1) * (r + 1) <= x2) ++r;
            roots[static_cast<size_t>(x2)] = static_cast<uint8_t>(r);
        }
        return roots;
    }();
    if (x < 1024) return kExact[x];
    if (x <= 65024) return kRootTable[((x + 128) % 65536) / 256];
    return 255;
}

int NiblackGridBinarize(const uint8_t* grey, int w, int h, int greyStride, int n, float k, float /*ignored*/,
                        float minDeltaG, uint8_t* out, int outStride) {
    std::memset(out, 0, static_cast<size_t>(h) * outStride);
    if (n < 1 || w < 1 || h < 1) return 0;
    const int d = (w + n - 2) / n;
    const int e = (h + n - 2) / n;
    const size_t points = static_cast<size_t>(std::max(d, 0)) * std::max(e, 0);
    auto* grid = static_cast<int*>(tracked_malloc(std::max<size_t>(2 * points, 1) * sizeof(int), kGridUnit, __LINE__));
    const size_t columns = static_cast<size_t>(w);
    auto* rows = static_cast<int*>(tracked_malloc(
        (15 * columns + columns / 4 + 4) * sizeof(int), kGridUnit, __LINE__));
    if (!grid || !rows) {
        if (grid) tracked_free(grid, kGridUnit, __LINE__);
        if (rows) tracked_free(rows, kGridUnit, __LINE__);
        return kNiblackGridNoMemory;
    }
    if (d > 0 && e > 0) {
        GridRows r;
        r.colE = rows;
        r.colQ = r.colE + columns;
        r.colT = r.colQ + columns;
        r.colDark = r.colT + columns;
        r.colDarkCount = r.colDark + columns;
        r.lineT = r.colDarkCount + columns;
        r.lineG = r.lineT + 5 * columns;
        r.fg = reinterpret_cast<uint8_t*>(r.lineG + 5 * columns);
        GridStatistics(grey, w, h, greyStride, n, k, d, e, grid, grid + points, r);
        GridInterpolate(grey, w, h, greyStride, n, minDeltaG, d, e, grid, grid + points, out, outStride, r);
    }
    tracked_free(grid, kGridUnit, __LINE__);
    tracked_free(rows, kGridUnit, __LINE__);
    return 0;
}

void NiblackPixelBinarize(const uint8_t* grey, int w, int h, int greyStride, int n, float k, float minRatio,
                          float minDeltaG, uint8_t* out, int outStride, int x0, int y0, int x1, int y1) {
    const int t = (n - 1) / 2;
    for (int y = y0; y <= y1; ++y) {
        const int ya = std::max(y - t, 0), yb = std::min(y + t, h - 1);
        const uint8_t* src = grey + static_cast<size_t>(y) * greyStride;
        uint8_t* row = out + static_cast<size_t>(y) * outStride;
        for (int x = x0; x <= x1; ++x) {
            const int xa = std::max(x - t, 0), xb = std::min(x + t, w - 1);
            const WindowSums s = SumWindow(grey, greyStride, xa, xb, ya, yb);
            const float count = static_cast<float>(s.n);
            const float mean = static_cast<float>(s.e) / count;
            const float variance = static_cast<float>(s.q) / count - mean * mean;
            bool foreground = false;
            if (variance >= 0.0f) {
                const float sd = std::sqrt(variance);
                const int threshold = static_cast<int>(mean + k * sd);
                if (src[x] < threshold) {
                    const int dg = GreyDifference(grey, greyStride, xa, xb, ya, yb, threshold);
                    foreground = minRatio <= sd / static_cast<float>(dg + 1) && minDeltaG <= static_cast<float>(dg);
                }
            }
            if (foreground)
                SetBit(row, x);
            else
                ClearBit(row, x);
        }
    }
}

}  // namespace binarizer

extern "C" __attribute__((visibility("default"))) int NiblackDeltaG(BinHeader header, BinBits bits, int window,
                                                                    float k, float minRatio, float minDeltaG,
                                                                    uint8_t** out, int* outStride, int left, int top,
                                                                    int right, int bottom) {
    using namespace binarizer;
    GreyRegion grey;
    const int rc = BuildGreyRegion(header, bits, left, top, right, bottom, GreyFormula::Grey1000, grey);
    if (rc != kBinarizerOk) return rc;
    const int stride = BinImgStride(grey.w);
    uint8_t* image = AllocBinImg(stride, grey.h);
    if (!image) {
        grey.Release();
        return kBinarizerNoMemory;
    }
    NiblackPixelBinarize(grey.px, grey.w, grey.h, grey.stride, window, k, minRatio, minDeltaG, image, stride, 0, 0,
                         grey.w - 1, grey.h - 1);
    grey.Release();
    *out = image;
    *outStride = stride;
    return kBinarizerOk;
}
