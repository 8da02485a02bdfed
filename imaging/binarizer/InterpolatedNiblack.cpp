// Niblack thresholds of the image magnified s times by bilinear
// interpolation, with a window of W magnified pixels centred on a source
// pixel, computed from the source pixels in closed form: bilinear
// interpolation is separable, so the window's sum of samples is a weighted
// sum of source pixels and its sum of squared samples a weighted sum of the
// squares and of the products of horizontally, vertically and diagonally
// adjacent source pixels. The weights depend only on (s, W).
#include "imaging/binarizer/BinImgBits.h"
#include "imaging/binarizer/MagnifiedStages.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace binarizer {
namespace {

enum Weight {
    kSumInner = 0,
    kSumRing = 1,
    kSumOuter = 2,
    kSquareInner = 3,
    kSquareRing = 4,
    kSquareOuter = 5,
    kPairInner = 6,
    kPairInnerRing = 7,
    kPairRingOuter = 8,
    kTwoQ = 23,
    kRest = 24,
};

constexpr int64_t kBeyond = 255 * 255;  // a product whose right or lower partner lies beyond the region

}  // namespace

int TSubNibPrepareWeights(TSubNibParams& params) {
    const int s = params.scale, W = params.window;
    if (W <= 1 || s <= 0 || W % 2 == 0 || W < 2 * s) return 1;
    const int a = (W - 1) / 2, q = a / s, r = a % s;
    // One-dimensional weights of source offsets -(q + 1) .. q + 1 (index
    // offset + q + 1): every sample u of -a .. a lies between offsets
    // floor(u / s) and the next one, with weights s - f and f
    // (f = u - s floor(u / s)).
    enum Kind { kSum, kSquare, kPair };
    const int o = q + 1;
    auto oneD = [&](int index, Kind kind) {
        int acc = 0;
        for (int u = -a; u <= a; ++u) {
            const int fl = u >= 0 ? u / s : -((-u + s - 1) / s);
            const int f = u - fl * s;
            const int j = fl + o;
            if (kind == kPair) {
                if (j == index) acc += (s - f) * f;
            } else if (kind == kSum) {
                acc += (j == index ? s - f : 0) + (j + 1 == index ? f : 0);
            } else {
                acc += (j == index ? (s - f) * (s - f) : 0) + (j + 1 == index ? f * f : 0);
            }
        }
        return acc;
    };
    int* w = params.weights;
    std::memset(w, 0, sizeof params.weights);
    w[kSumInner] = oneD(o, kSum);
    w[kSumRing] = oneD(o + q, kSum);
    w[kSumOuter] = oneD(o + q + 1, kSum);
    w[kSquareInner] = oneD(o, kSquare);
    w[kSquareRing] = oneD(o + q, kSquare);
    w[kSquareOuter] = oneD(o + q + 1, kSquare);
    w[kPairInner] = q >= 2 ? oneD(o, kPair) : 0;
    w[kPairInnerRing] = oneD(o + q - 1, kPair);
    w[kPairRingOuter] = oneD(o + q, kPair);
    w[kTwoQ] = 2 * q;
    w[kRest] = r;
    return 0;
}

int TSubNibThresholdAt(const uint8_t* grey, int w, int h, int greyStride, const TSubNibParams& params, int x, int y,
                       int* result) {
    const int s = params.scale, W = params.window;
    const int* wt = params.weights;
    const int q = wt[kTwoQ] / 2, r = wt[kRest];
    const int e = r > 0 ? q + 1 : q;  // the outer ring has weight only when the window reaches into it
    auto classOf = [q](int d) { return d < q ? 0 : d == q ? 1 : 2; };
    auto sumWeight = [&](int d) { return static_cast<int64_t>(wt[kSumInner + classOf(d < 0 ? -d : d)]); };
    auto squareWeight = [&](int d) { return static_cast<int64_t>(wt[kSquareInner + classOf(d < 0 ? -d : d)]); };
    // Weight of the pair of offsets d and d + 1.
    auto pairWeight = [&](int d) {
        const int far = std::max(d < 0 ? -d : d, d + 1 < 0 ? -(d + 1) : d + 1);
        return static_cast<int64_t>(far < q ? wt[kPairInner] : far == q ? wt[kPairInnerRing] : wt[kPairRingOuter]);
    };
    // A window pixel: the inner block is cut at the region's edge, the rings
    // are taken from the nearest row or column inside it.
    auto at = [&](int i, int j) -> int64_t {
        const int X = x + i, Y = y + j;
        const bool inner = std::max(i < 0 ? -i : i, j < 0 ? -j : j) < q;
        if (inner) {
            if (X < 0 || X >= w || Y < 0 || Y >= h) return 0;
            return grey[static_cast<size_t>(Y) * greyStride + X];
        }
        return grey[static_cast<size_t>(std::clamp(Y, 0, h - 1)) * greyStride + std::clamp(X, 0, w - 1)];
    };
    int64_t s1 = 0, squares = 0, across = 0, down = 0, diagonal = 0;
    for (int j = -e; j <= e; ++j) {
        const int64_t wy = sumWeight(j), qy = squareWeight(j);
        const int64_t py = j < e ? pairWeight(j) : 0;
        const bool lowerBeyond = y + j + 1 > h - 1;
        for (int i = -e; i <= e; ++i) {
            const int64_t v = at(i, j);
            s1 += sumWeight(i) * wy * v;
            squares += squareWeight(i) * qy * v * v;
            const bool rightBeyond = x + i + 1 > w - 1;
            if (i < e) {
                const int64_t px = pairWeight(i);
                if (px && qy) across += 2 * px * qy * (rightBeyond ? kBeyond : v * at(i + 1, j));
                if (px && py) {
                    const bool beyond = rightBeyond || lowerBeyond;
                    diagonal += 2 * px * py *
                                (beyond ? 2 * kBeyond : v * at(i + 1, j + 1) + at(i + 1, j) * at(i, j + 1));
                }
            }
            if (j < e && py) down += 2 * squareWeight(i) * py * (lowerBeyond ? kBeyond : v * at(i, j + 1));
        }
    }
    const int64_t s2 = static_cast<int64_t>(s) * s;
    const double divisor = static_cast<double>(s2) * static_cast<double>(s2);
    const double area = static_cast<double>(W) * W;
    const int m = static_cast<int>((s1 / s2) / (static_cast<int64_t>(W) * W));
    const double md = m;
    double variance = static_cast<double>(squares + across + down + diagonal) / divisor / area - md * md;
    if (r > 0 && variance <= 0.0)
        variance = (squares / divisor + across / divisor + down / divisor + diagonal / divisor) / area - md * md;
    if (variance < 0.0) variance = 0.0;
    *result = static_cast<int>(md + params.k * std::sqrt(variance));
    return 0;
}

int TSubNibBinarize(const uint8_t* grey, int greyStride, const uint8_t* coarse, int w, int h, int coarseStride,
                    int window, double k, int s, uint8_t* out, int* outW, int* outH, int* outS) {
    if (window <= 1) return 1;
    const MagnifiedSize m = MagnifiedSizeOf(w, h, s);
    *outW = m.w;
    *outH = m.h;
    *outS = m.stride;
    const size_t columns = static_cast<size_t>(std::max(w, 1));
    auto* current = static_cast<int*>(tracked_calloc(columns, sizeof(int), "TSubNib", __LINE__));
    auto* next = static_cast<int*>(tracked_calloc(columns, sizeof(int), "TSubNib", __LINE__));
    auto* known = static_cast<uint8_t*>(tracked_calloc(columns, 1, "TSubNib", __LINE__));
    auto release = [&] {
        tracked_free(current, "TSubNib", __LINE__);
        tracked_free(next, "TSubNib", __LINE__);
        tracked_free(known, "TSubNib", __LINE__);
    };
    if (!current || !next || !known) {
        release();
        return 3;
    }
    TSubNibParams params;
    params.scale = s;
    params.window = window;
    params.k = k;
    if (const int rc = TSubNibPrepareWeights(params); rc != 0) {
        release();
        return rc;
    }
    auto threshold = [&](int x, int y) {
        int t = 0;
        TSubNibThresholdAt(grey, w, h, greyStride, params, x, y, &t);
        return t;
    };
    const int s2 = s * s;
    for (int y = 0; y + 1 < h; ++y) {
        std::memset(known, 0, columns);
        std::memset(next, 0, columns * sizeof(int));
        const uint8_t* r0 = grey + static_cast<size_t>(y) * greyStride;
        const uint8_t* r1 = r0 + greyStride;
        int leftTop = 0, leftBottom = 0;  // the previous cell's right corners
        for (int x = 0; x + 1 < w; ++x) {
            if (!ActiveCell(coarse, coarseStride, x, y)) continue;
            int t00, t01;
            if (known[x]) {
                t00 = leftTop;
                t01 = leftBottom;
            } else {
                t00 = current[x] != 0 ? current[x] : threshold(x, y);
                t01 = threshold(x, y + 1);
                next[x] = t01;
            }
            const int t10 = current[x + 1] != 0 ? current[x + 1] : threshold(x + 1, y);
            const int t11 = threshold(x + 1, y + 1);
            next[x + 1] = t11;
            known[x + 1] = 1;
            leftTop = t10;
            leftBottom = t11;
            const int d00 = r0[x] - t00, d10 = r0[x + 1] - t10, d01 = r1[x] - t01, d11 = r1[x + 1] - t11;
            for (int b = 0; b < s; ++b) {
                uint8_t* row = out + static_cast<size_t>(s * y + b + 1) * m.stride;
                for (int a = 0; a < s; ++a) {
                    const int d = (s - b) * (s - a) * d00 + (s - b) * a * d10 + b * (s - a) * d01 + b * a * d11;
                    if (d / s2 < 0) {
                        const int X = s * x + a + 1;
                        row[X >> 3] |= static_cast<uint8_t>(0x80u >> (X & 7));
                    }
                }
            }
        }
        std::swap(current, next);
    }
    release();
    return 0;
}

}  // namespace binarizer
