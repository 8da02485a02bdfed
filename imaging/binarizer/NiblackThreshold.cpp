#include "imaging/binarizer/NiblackThreshold.h"

#include "imaging/binarizer/Binarizer.h"
#include "imaging/binarizer/GreyRegion.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cmath>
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

inline void SetBit(uint8_t* row, int x) { row[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7)); }
inline void ClearBit(uint8_t* row, int x) { row[x >> 3] &= static_cast<uint8_t>(~(0x80u >> (x & 7))); }

}  // namespace

int NiblackIntSqrt(unsigned x) {
    if (x < 1024) {
        int r = static_cast<int>(std::sqrt(static_cast<double>(x)));
        while (r * r > static_cast<int>(x)) --r;
        while ((r + 1) * (r + 1) <= static_cast<int>(x)) ++r;
        return r;
    }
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
    auto* thresholds = static_cast<int*>(tracked_malloc(std::max<size_t>(points, 1) * sizeof(int), "NiblackGrid", __LINE__));
    auto* diffs = static_cast<int*>(tracked_malloc(std::max<size_t>(points, 1) * sizeof(int), "NiblackGrid", __LINE__));
    if (!thresholds || !diffs) {
        if (thresholds) tracked_free(thresholds, "NiblackGrid", __LINE__);
        if (diffs) tracked_free(diffs, "NiblackGrid", __LINE__);
        return kNiblackGridNoMemory;
    }
    const int t = (n - 1) / 2;
    const int64_t n2 = static_cast<int64_t>(n) * n;
    const int fullK = static_cast<int>(static_cast<float>(n2) * k);
    for (int j = 0; j < e; ++j) {
        const int cy = j * n;
        const int ya = std::max(cy - t, 0), yb = std::min(cy + t, h - 1);
        for (int i = 0; i < d; ++i) {
            const int cx = i * n;
            const int xa = std::max(cx - t, 0), xb = std::min(cx + t, w - 1);
            const WindowSums s = SumWindow(grey, greyStride, xa, xb, ya, yb);
            const int64_t v = static_cast<int64_t>(s.q) * s.n - static_cast<int64_t>(s.e) * s.e;
            int root, kk;
            if (s.n == n2) {
                root = NiblackIntSqrt(static_cast<unsigned>(v / (n2 * n2)));
                kk = fullK;
            } else {
                root = NiblackIntSqrt(static_cast<unsigned>(v / (static_cast<int64_t>(s.n) * s.n)));
                kk = static_cast<int>(k * static_cast<float>(s.n));
            }
            const int threshold = (s.e + kk * root) / s.n;
            const size_t idx = static_cast<size_t>(j) * d + i;
            thresholds[idx] = threshold;
            diffs[idx] = GreyDifference(grey, greyStride, xa, xb, ya, yb, threshold);
        }
    }
    // Bilinear interpolation with integer weights: for row offset b the left
    // column carries L = (n - b') T[TL] + b' T[BL], the right column R likewise,
    // and the weighted sum at column offset a is n L + a' (R - L); offsets of
    // n fold to 0, so the next grid line is also tested with this cell's
    // top-left weights.
    const int minD = static_cast<int>(static_cast<float>(n2) * minDeltaG);
    for (int j = 0; j < e; ++j) {
        const int j1 = std::min(j + 1, e - 1);
        for (int i = 0; i < d; ++i) {
            const int i1 = std::min(i + 1, d - 1);
            const int tTL = thresholds[static_cast<size_t>(j) * d + i], tTR = thresholds[static_cast<size_t>(j) * d + i1];
            const int tBL = thresholds[static_cast<size_t>(j1) * d + i], tBR = thresholds[static_cast<size_t>(j1) * d + i1];
            const int gTL = diffs[static_cast<size_t>(j) * d + i], gTR = diffs[static_cast<size_t>(j) * d + i1];
            const int gBL = diffs[static_cast<size_t>(j1) * d + i], gBR = diffs[static_cast<size_t>(j1) * d + i1];
            const int x0 = i * n;
            const int aEnd = std::min(n, w - 1 - x0);
            for (int b = 0; b <= n; ++b) {
                const int y = j * n + b;
                if (y >= h) break;
                const int bb = b < n ? b : 0;
                const int tl = (n - bb) * tTL + bb * tBL, tr = (n - bb) * tTR + bb * tBR;
                const int gl = (n - bb) * gTL + bb * gBL, gr = (n - bb) * gTR + bb * gBR;
                const uint8_t* src = grey + static_cast<size_t>(y) * greyStride + x0;
                uint8_t* row = out + static_cast<size_t>(y) * outStride;
                int tSum = n * tl, gSum = n * gl;
                const int tStep = tr - tl, gStep = gr - gl;
                const int lastA = std::min(aEnd, n - 1);
                for (int a = 0; a <= lastA; ++a, tSum += tStep, gSum += gStep) {
                    if (n * n * static_cast<int>(src[a]) < tSum && gSum >= minD) SetBit(row, x0 + a);
                }
                if (aEnd == n && n * n * static_cast<int>(src[n]) < n * tl && n * gl >= minD) SetBit(row, x0 + n);
            }
        }
    }
    tracked_free(thresholds, "NiblackGrid", __LINE__);
    tracked_free(diffs, "NiblackGrid", __LINE__);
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
