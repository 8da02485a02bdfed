// The primitives of the mini driver's image correction: three-channel
// resize, remap through coordinate maps, 8/16-bit conversion, general
// convolution and the RGB/YUV planes. Each pixel loop runs over plain rows
// with no call or allocation inside.
#include "platform/imgprim/Ipp.h"

#include "platform/outside/OnxipShare/ImagePrimitives.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// Works on interleaved or planar pixel rows whose steps are in bytes, which is why row pointers to
// wider types are computed through uint8_t pointers. Most of the public ippi functions just pick
// the sample type and channel count for one of three templates, Remap, Convert and Filter; the
// resize passes its work to OnxipShareResize24, and the two YUV functions have loops of their own.
// The templates and YUV functions check pointers and sizes before they write a pixel, and report
// through IppStatus. Results that may leave the sample range go through the saturating helpers
// here.
inline uint8_t Sat8(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }
inline int16_t Sat16(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }
// Rounds halves up by adding 0.5 and truncating, so 2.5 gives 3. The range tests come first, so a
// large overshoot is clamped before the conversion to int.
inline uint8_t Sat8f(float v) { return static_cast<uint8_t>(v <= 0.f ? 0 : v >= 255.f ? 255 : static_cast<int>(v + 0.5f)); }

// Catmull-Rom weights of the four neighbours at fraction t.
inline void CubicWeights(float t, float w[4]) {
    // The weights add up to 1: t = 0 gives 0, 1, 0, 0 and t = 0.5 gives -0.0625, 0.5625, 0.5625,
    // -0.0625. The negative outer weights can push a result below 0 or above 255, so callers must
    // saturate it.
    const float t2 = t * t, t3 = t2 * t;
    w[0] = -0.5f * t3 + t2 - 0.5f * t;
    w[1] = 1.5f * t3 - 2.5f * t2 + 1.f;
    w[2] = -1.5f * t3 + 2.f * t2 + 0.5f * t;
    w[3] = 0.5f * t3 - 0.5f * t2;
}

// Walks the destination and fetches each pixel from the source position its two map entries name.
// A position outside the source rectangle leaves the destination pixel as it was, so the caller
// decides the background by filling dst beforehand.
template <int N>
IppStatus Remap(const uint8_t* src, IppiSize srcSize, int32_t srcStep, IppiRect roi, const float* xMap,
                int32_t xMapStep, const float* yMap, int32_t yMapStep, uint8_t* dst, int32_t dstStep,
                IppiSize dstSize, int32_t interpolation) {
    if (!src || !xMap || !yMap || !dst) return ippStsNullPtrErr;
    if (srcSize.width < 1 || srcSize.height < 1 || dstSize.width < 1 || dstSize.height < 1) return ippStsSizeErr;
    if (interpolation != IPPI_INTER_NN && interpolation != IPPI_INTER_LINEAR && interpolation != IPPI_INTER_CUBIC)
        return ippStsBadArgErr;
    // Cuts the rectangle down to the image and keeps inclusive limits: x = -5 with width 20 on a
    // 10-pixel row gives 0 to 9. An empty intersection is a size error.
    const int32_t x0 = std::max(roi.x, 0), y0 = std::max(roi.y, 0);
    const int32_t x1 = std::min(roi.x + roi.width, srcSize.width) - 1;
    const int32_t y1 = std::min(roi.y + roi.height, srcSize.height) - 1;
    if (x1 < x0 || y1 < y0) return ippStsSizeErr;
    const float fx0 = static_cast<float>(x0), fx1 = static_cast<float>(x1);
    const float fy0 = static_cast<float>(y0), fy1 = static_cast<float>(y1);
    // Neighbours beyond the rectangle repeat its edge pixel, so interpolation near a border never
    // reads outside it.
    auto at = [&](int32_t x, int32_t y) {
        x = x < x0 ? x0 : x > x1 ? x1 : x;
        y = y < y0 ? y0 : y > y1 ? y1 : y;
        return src + static_cast<ptrdiff_t>(y) * srcStep + static_cast<ptrdiff_t>(x) * N;
    };
    for (int32_t v = 0; v < dstSize.height; ++v) {
        const float* mx = reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(xMap) + static_cast<ptrdiff_t>(v) * xMapStep);
        const float* my = reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(yMap) + static_cast<ptrdiff_t>(v) * yMapStep);
        uint8_t* d = dst + static_cast<ptrdiff_t>(v) * dstStep;
        // A row that only moves vertically (x maps to itself, one y for the
        // whole row, as the colour-plane shift asks) is a 4-tap (cubic) or
        // 2-tap (linear) filter down the columns.
        if (interpolation != IPPI_INTER_NN && x0 == 0 && dstSize.width <= x1 + 1 && my[0] >= fy0 && my[0] <= fy1) {
            bool vertical = true;
            // The comparison is exact on purpose of equality: one entry that differs at all sends
            // the whole row to the general loop below.
            for (int32_t u = 0; u < dstSize.width && vertical; ++u) vertical = mx[u] == static_cast<float>(u) && my[u] == my[0];
            if (vertical) {
                const int32_t iy = static_cast<int32_t>(my[0]);
                const float ty = my[0] - static_cast<float>(iy);
                // Linear filtering uses the two middle taps with zero outer weights, so one loop
                // serves both modes. For ty = 0.25 the weights are 0, 0.75, 0.25, 0.
                float w[4] = {0.f, 1.f - ty, ty, 0.f};
                if (interpolation == IPPI_INTER_CUBIC) CubicWeights(ty, w);
                const uint8_t* r[4];
                for (int j = 0; j < 4; ++j) {
                    // Taps above or below the rectangle repeat its first or last row: with iy = 0
                    // and y0 = 0, the first tap reads row 0 instead of row -1.
                    const int32_t yy = std::clamp(iy - 1 + j, y0, y1);
                    r[j] = src + static_cast<ptrdiff_t>(yy) * srcStep;
                }
                const int32_t n = dstSize.width * N;
                // Channels need no separate handling, since each byte is combined with the bytes
                // straight above and below it. The horizontal pass can be left out because a
                // whole-number x has the weights 0, 1, 0, 0.
                for (int32_t i = 0; i < n; ++i) d[i] = Sat8f(w[0] * r[0][i] + w[1] * r[1][i] + w[2] * r[2][i] + w[3] * r[3][i]);
                continue;
            }
        }
        for (int32_t u = 0; u < dstSize.width; ++u, d += N) {
            const float x = mx[u], y = my[u];
            // Written as a negated test so that a NaN coordinate, for which each comparison is
            // false, is skipped as well.
            if (!(x >= fx0 && x <= fx1 && y >= fy0 && y <= fy1)) continue;
            // Truncation equals rounding down here, because the test above leaves no negative
            // coordinates; the fractions therefore lie in 0 to below 1.
            const int32_t ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y);
            const float tx = x - static_cast<float>(ix), ty = y - static_cast<float>(iy);
            if (interpolation == IPPI_INTER_NN) {
                const uint8_t* p = at(static_cast<int32_t>(x + 0.5f), static_cast<int32_t>(y + 0.5f));
                for (int c = 0; c < N; ++c) d[c] = p[c];
            } else if (interpolation == IPPI_INTER_LINEAR) {
                // On the last column or row, the neighbour at ix + 1 or iy + 1 is clamped back to
                // the edge pixel, so the blend returns that pixel's value.
                const uint8_t* p00 = at(ix, iy);
                const uint8_t* p10 = at(ix + 1, iy);
                const uint8_t* p01 = at(ix, iy + 1);
                const uint8_t* p11 = at(ix + 1, iy + 1);
                for (int c = 0; c < N; ++c) {
                    const float top = p00[c] + (p10[c] - p00[c]) * tx;
                    const float bottom = p01[c] + (p11[c] - p01[c]) * tx;
                    d[c] = Sat8f(top + (bottom - top) * ty);
                }
            } else {
                float wx[4], wy[4];
                CubicWeights(tx, wx);
                CubicWeights(ty, wy);
                float acc[N] = {};
                // The cubic footprint runs from ix - 1 to ix + 2. With limits 0 to 9, ix from 1 to
                // 7 can read the rows directly; other positions take the slower branch, which
                // clamps each neighbour.
                if (ix - 1 >= x0 && ix + 2 <= x1 && iy - 1 >= y0 && iy + 2 <= y1) {
                    // Inside: the 4 x 4 neighbours straight from the rows.
                    const uint8_t* p = src + static_cast<ptrdiff_t>(iy - 1) * srcStep + static_cast<ptrdiff_t>(ix - 1) * N;
                    for (int j = 0; j < 4; ++j, p += srcStep) {
                        for (int c = 0; c < N; ++c) {
                            const float row = wx[0] * p[c] + wx[1] * p[N + c] + wx[2] * p[2 * N + c] + wx[3] * p[3 * N + c];
                            acc[c] += wy[j] * row;
                        }
                    }
                } else {
                    for (int j = 0; j < 4; ++j) {
                        float row[N] = {};
                        for (int i = 0; i < 4; ++i) {
                            const uint8_t* p = at(ix - 1 + i, iy - 1 + j);
                            for (int c = 0; c < N; ++c) row[c] += wx[i] * p[c];
                        }
                        for (int c = 0; c < N; ++c) acc[c] += wy[j] * row[c];
                    }
                }
                // Rounded and clamped once, after both directions are summed, so overshoot in one
                // row can still be balanced by another.
                for (int c = 0; c < N; ++c) d[c] = Sat8f(acc[c]);
            }
        }
    }
    return ippStsNoErr;
}

template <typename S, typename D, int N>
IppStatus Convert(const S* src, int32_t srcStep, D* dst, int32_t dstStep, IppiSize roi) {
    if (!src || !dst) return ippStsNullPtrErr;
    if (roi.width < 1 || roi.height < 1) return ippStsSizeErr;
    // Channels are converted alike, so a row is treated as width times N samples.
    const int32_t n = roi.width * N;
    for (int32_t y = 0; y < roi.height; ++y) {
        const S* s = reinterpret_cast<const S*>(reinterpret_cast<const uint8_t*>(src) + static_cast<ptrdiff_t>(y) * srcStep);
        D* d = reinterpret_cast<D*>(reinterpret_cast<uint8_t*>(dst) + static_cast<ptrdiff_t>(y) * dstStep);
        // Narrowing to bytes saturates, so -3 becomes 0 and 300 becomes 255; widening from 8 to 16
        // bits keeps each value exactly.
        if constexpr (sizeof(D) == 1)
            for (int32_t i = 0; i < n; ++i) d[i] = Sat8(s[i]);
        else
            for (int32_t i = 0; i < n; ++i) d[i] = static_cast<D>(s[i]);
    }
    return ippStsNoErr;
}

// Convolution row by row: each kernel tap adds its shifted source row into
// an accumulator row, so the inner loop is a plain multiply-add.
template <typename T, int N>
IppStatus Filter(const T* src, int32_t srcStep, T* dst, int32_t dstStep, IppiSize roi, const int32_t* kernel,
                 IppiSize ks, IppiPoint anchor, int32_t divisor) {
    if (!src || !dst || !kernel) return ippStsNullPtrErr;
    if (roi.width < 1 || roi.height < 1 || ks.width < 1 || ks.height < 1) return ippStsSizeErr;
    if (divisor == 0) return ippStsBadArgErr;
    const int32_t n = roi.width * N;
    std::vector<int32_t> acc;
    try {
        acc.resize(static_cast<size_t>(n));
    } catch (...) {
        return ippStsMemAllocErr;
    }
    // Half the divisor is added to the magnitude before dividing, so halves round away from zero:
    // with divisor 16, a sum of 24 gives 2, 23 gives 1 and -24 gives -2.
    const int32_t half = std::abs(divisor) / 2;
    for (int32_t y = 0; y < roi.height; ++y) {
        std::fill(acc.begin(), acc.end(), 0);
        for (int32_t j = 0; j < ks.height; ++j) {
            // The kernel is applied mirrored, as convolution demands: for 3 x 3 with anchor 1,1,
            // kernel row 0 reads source row y + 1 and kernel row 2 reads y - 1. Nothing is
            // clamped, so src must have readable pixels around the area: anchor.y rows below and
            // ks.height - 1 - anchor.y rows above, and likewise in columns to the right and left.
            const T* row = reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(src) +
                                                      static_cast<ptrdiff_t>(y + anchor.y - j) * srcStep);
            for (int32_t i = 0; i < ks.width; ++i) {
                const int32_t k = kernel[j * ks.width + i];
                // A zero tap adds nothing, so its whole pass over the row is saved.
                if (!k) continue;
                const T* s = row + static_cast<ptrdiff_t>(anchor.x - i) * N;
                int32_t* a = acc.data();
                for (int32_t x = 0; x < n; ++x) a[x] += k * s[x];
            }
        }
        T* d = reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(dst) + static_cast<ptrdiff_t>(y) * dstStep);
        const int32_t* a = acc.data();
        // Gives the same values as the general branch, where half would be 0, without a division
        // per sample.
        if (divisor == 1) {
            for (int32_t x = 0; x < n; ++x) d[x] = sizeof(T) == 1 ? static_cast<T>(Sat8(a[x])) : static_cast<T>(Sat16(a[x]));
        } else {
            for (int32_t x = 0; x < n; ++x) {
                const int32_t v = a[x] >= 0 ? (a[x] + half) / divisor : -((-a[x] + half) / divisor);
                d[x] = sizeof(T) == 1 ? static_cast<T>(Sat8(v)) : static_cast<T>(Sat16(v));
            }
        }
    }
    return ippStsNoErr;
}

}  // namespace

IppStatus ippiResize_8u_C3R(const uint8_t* src, IppiSize srcSize, int32_t srcStep, IppiRect srcRoi, uint8_t* dst,
                            int32_t dstStep, IppiSize dstRoiSize, double xFactor, double yFactor,
                            int32_t interpolation) {
    // The negated comparison refuses NaN as well as zero and negative factors. Pointers and sizes
    // are passed on as given.
    if (!(xFactor > 0.0) || !(yFactor > 0.0)) return ippStsBadArgErr;
    // The shifts follow from the factors: 0 at factor 1, 0.25 at 0.5 and -0.5 at 2. The
    // destination rectangle starts at 0,0, so dst must point at the first pixel to be written.
    return OnxipShareResize24(src, OnxipShareSize{srcSize.width, srcSize.height}, srcStep,
                              OnxipShareRect{srcRoi.x, srcRoi.y, srcRoi.width, srcRoi.height}, dst, dstStep,
                              OnxipShareRect{0, 0, dstRoiSize.width, dstRoiSize.height}, xFactor, yFactor,
                              0.5 - 0.5 * xFactor, 0.5 - 0.5 * yFactor, interpolation, nullptr);
}

IppStatus ippiRemap_8u_C1R(const uint8_t* src, IppiSize srcSize, int32_t srcStep, IppiRect srcRoi, const float* xMap,
                           int32_t xMapStep, const float* yMap, int32_t yMapStep, uint8_t* dst, int32_t dstStep,
                           IppiSize dstRoiSize, int32_t interpolation) {
    return Remap<1>(src, srcSize, srcStep, srcRoi, xMap, xMapStep, yMap, yMapStep, dst, dstStep, dstRoiSize,
                    interpolation);
}

// One pair of map entries moves all three channels of a pixel together.
IppStatus ippiRemap_8u_C3R(const uint8_t* src, IppiSize srcSize, int32_t srcStep, IppiRect srcRoi, const float* xMap,
                           int32_t xMapStep, const float* yMap, int32_t yMapStep, uint8_t* dst, int32_t dstStep,
                           IppiSize dstRoiSize, int32_t interpolation) {
    return Remap<3>(src, srcSize, srcStep, srcRoi, xMap, xMapStep, yMap, yMapStep, dst, dstStep, dstRoiSize,
                    interpolation);
}

IppStatus ippiConvert_8u16s_C1R(const uint8_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep, IppiSize roi) {
    return Convert<uint8_t, int16_t, 1>(src, srcStep, dst, dstStep, roi);
}
IppStatus ippiConvert_8u16s_C3R(const uint8_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep, IppiSize roi) {
    return Convert<uint8_t, int16_t, 3>(src, srcStep, dst, dstStep, roi);
}
IppStatus ippiConvert_16s8u_C1R(const int16_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, IppiSize roi) {
    return Convert<int16_t, uint8_t, 1>(src, srcStep, dst, dstStep, roi);
}
IppStatus ippiConvert_16s8u_C3R(const int16_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, IppiSize roi) {
    return Convert<int16_t, uint8_t, 3>(src, srcStep, dst, dstStep, roi);
}

// Sums saturate to -32768 to 32767, so negative results of a kernel survive in the 16-bit image
// until a conversion to 8 bits clamps them.
IppStatus ippiFilter_16s_C1R(const int16_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep, IppiSize dstRoi,
                             const int32_t* kernel, IppiSize kernelSize, IppiPoint anchor, int32_t divisor) {
    return Filter<int16_t, 1>(src, srcStep, dst, dstStep, dstRoi, kernel, kernelSize, anchor, divisor);
}
IppStatus ippiFilter_16s_C3R(const int16_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep, IppiSize dstRoi,
                             const int32_t* kernel, IppiSize kernelSize, IppiPoint anchor, int32_t divisor) {
    return Filter<int16_t, 3>(src, srcStep, dst, dstStep, dstRoi, kernel, kernelSize, anchor, divisor);
}
IppStatus ippiFilter_8u_C1R(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, IppiSize dstRoi,
                            const int32_t* kernel, IppiSize kernelSize, IppiPoint anchor, int32_t divisor) {
    return Filter<uint8_t, 1>(src, srcStep, dst, dstStep, dstRoi, kernel, kernelSize, anchor, divisor);
}

// Writes three full-size planes that share one step; chroma is not subsampled.
IppStatus ippiRGBToYUV_8u_C3P3R(const uint8_t* src, int32_t srcStep, uint8_t* const dst[3], int32_t dstStep,
                                IppiSize roi) {
    if (!src || !dst || !dst[0] || !dst[1] || !dst[2]) return ippStsNullPtrErr;
    if (roi.width < 1 || roi.height < 1) return ippStsSizeErr;
    for (int32_t y = 0; y < roi.height; ++y) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStep;
        const ptrdiff_t o = static_cast<ptrdiff_t>(y) * dstStep;
        uint8_t *py = dst[0] + o, *pu = dst[1] + o, *pv = dst[2] + o;
        for (int32_t x = 0; x < roi.width; ++x, s += 3) {
            const float r = s[0], g = s[1], b = s[2];
            const float yy = 0.299f * r + 0.587f * g + 0.114f * b;
            py[x] = Sat8f(yy);
            // Colour differences are centred on 128, so a grey pixel of 100, 100, 100 gives Y 100
            // and U and V 128. Strong colours can leave the byte range: pure red comes to about
            // 285 for V and is stored as 255.
            pu[x] = Sat8f(0.492f * (b - yy) + 128.f);
            pv[x] = Sat8f(0.877f * (r - yy) + 128.f);
        }
    }
    return ippStsNoErr;
}

IppStatus ippiYUVToRGB_8u_P3C3R(const uint8_t* const src[3], int32_t srcStep, uint8_t* dst, int32_t dstStep,
                                IppiSize roi) {
    if (!src || !src[0] || !src[1] || !src[2] || !dst) return ippStsNullPtrErr;
    if (roi.width < 1 || roi.height < 1) return ippStsSizeErr;
    for (int32_t y = 0; y < roi.height; ++y) {
        const ptrdiff_t o = static_cast<ptrdiff_t>(y) * srcStep;
        const uint8_t *py = src[0] + o, *pu = src[1] + o, *pv = src[2] + o;
        uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstStep;
        for (int32_t x = 0; x < roi.width; ++x, d += 3) {
            const float yy = py[x], u = pu[x] - 128.f, v = pv[x] - 128.f;
            // These factors undo the forward ones: 1.140 is about 1 / 0.877 and 2.032 about 1 /
            // 0.492. The green factors follow from solving the luminance sum for green, for
            // example 0.299 * 1.140 / 0.587, about 0.581.
            d[0] = Sat8f(yy + 1.140f * v);
            d[1] = Sat8f(yy - 0.394f * u - 0.581f * v);
            d[2] = Sat8f(yy + 2.032f * u);
        }
    }
    return ippStsNoErr;
}
