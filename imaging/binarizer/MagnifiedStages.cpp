/*
 * Binarizes a grey image on a grid magnified s times by bilinear interpolation. One path builds
 * the whole magnified image and thresholds it with NiblackGridBinarize; the other visits active
 * cells of four neighbouring pixels and compares interpolated samples with an Otsu limit taken
 * from the source pixels. The Otsu path only sets bits, so out must arrive zeroed and hold the
 * size MagnifiedSizeOf gives.
 */
#include "imaging/binarizer/MagnifiedStages.h"

#include "imaging/binarizer/BinImgBits.h"
#include "imaging/binarizer/GreyRegion.h"
#include "imaging/binarizer/NiblackThreshold.h"
#include "imaging/binarizer/OtsuThreshold.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>

namespace binarizer {
// Source pixels lie s samples apart with none after the last: w = 5 and s = 3 give 13 columns and
// a 4-byte stride.
MagnifiedSize MagnifiedSizeOf(int w, int h, int s) {
    MagnifiedSize m;
    m.w = s * (w - 1) + 1;
    m.h = s * (h - 1) + 1;
    m.stride = BinImgStride(m.w);
    return m;
}

int SubPixelNiblackBinarize(const uint8_t* grey, int greyStride, const uint8_t* /*coarse*/, int w, int h,
                            int /*coarseStride*/, int window, float k, float minDeltaG, float ignored, int s,
                            uint8_t* out, int* outW, int* outH, int* outS) {
    if (window <= 1 || s < 1) return 1;
    const MagnifiedSize m = MagnifiedSizeOf(w, h, s);
    *outW = m.w;
    *outH = m.h;
    *outS = m.stride;
    auto* big = static_cast<uint8_t*>(
        tracked_calloc(static_cast<size_t>(m.h), static_cast<size_t>(m.w), "SubPixelNiblack", __LINE__));
    if (!big) return kNiblackGridNoMemory;
    if (w >= 2 && h >= 2) {
        const int s2 = s * s;
        for (int Y = 0; Y < m.h; ++Y) {
            int y = Y / s, b = Y % s;
            // The last row has no row below it, so it is taken as the bottom edge of the cell
            // above: with h = 4 and s = 3, Y = 9 becomes y = 2, b = 3.
            if (y == h - 1) y = h - 2, b = s;
            const uint8_t* r0 = grey + static_cast<size_t>(y) * greyStride;
            const uint8_t* r1 = r0 + greyStride;
            uint8_t* dst = big + static_cast<size_t>(Y) * m.w;
            for (int x = 0; x < w - 1; ++x) {
                // Left and right columns of the cell at this row offset, times s.
                const int left = (s - b) * r0[x] + b * r1[x];
                const int right = (s - b) * r0[x + 1] + b * r1[x + 1];
                uint8_t* d = dst + static_cast<size_t>(x) * s;
                // A cell leaves its right edge to its neighbour; the last cell has none and writes
                // it itself.
                const int aEnd = x == w - 2 ? s : s - 1;
                for (int a = 0; a <= aEnd; ++a) d[a] = static_cast<uint8_t>(((s - a) * left + a * right) / s2);
            }
        }
    }
    NiblackGridBinarize(big, m.w, m.h, m.w, window, k, ignored, minDeltaG, out, m.stride);
    tracked_free(big, "SubPixelNiblack", __LINE__);
    return 0;
}

int SubPixelOtsuBinarize(const uint8_t* grey, int greyStride, const uint8_t* coarse, int w, int h, int coarseStride,
                         int window, double weight, int s, uint8_t* out, int* outW, int* outH, int* outS) {
    if (window <= 1) return 1;
    const MagnifiedSize m = MagnifiedSizeOf(w, h, s);
    *outW = m.w;
    *outH = m.h;
    *outS = m.stride;
    if (s < 1) return 0;
    const int half = window / 2, s2 = s * s;
    for (int y = 0; y + 1 < h; ++y) {
        const uint8_t* r0 = grey + static_cast<size_t>(y) * greyStride;
        const uint8_t* r1 = r0 + greyStride;
        for (int x = 0; x + 1 < w; ++x) {
            if (!ActiveCell(coarse, coarseStride, x, y)) continue;
            int sd = 0;
            // One threshold serves all s * s samples of the cell; the window is clipped at the
            // image edges.
            const int t = BlockOtsu(grey, greyStride, std::max(0, x - half), std::max(0, y - half),
                                    std::min(w - 1, x + half), std::min(h - 1, y + half), sd);
            const double limit = t + weight * sd;
            const int p00 = r0[x], p10 = r0[x + 1], p01 = r1[x], p11 = r1[x + 1];
            for (int b = 0; b < s; ++b) {
                // The + 1 here and in X shifts samples down and right, so row 0 and column 0 are
                // not written and the last cell ends exactly at s * (w - 1).
                uint8_t* row = out + static_cast<size_t>(s * y + b + 1) * m.stride;
                for (int a = 0; a < s; ++a) {
                    const int v = ((s - b) * (s - a) * p00 + (s - b) * a * p10 + b * (s - a) * p01 + b * a * p11) / s2;
                    if (limit > v) {
                        const int X = s * x + a + 1;
                        // The leftmost pixel is the high bit: X = 10 sets 0x20 in byte 1.
                        row[X >> 3] |= static_cast<uint8_t>(0x80u >> (X & 7));
                    }
                }
            }
        }
    }
    return 0;
}

}  // namespace binarizer
