/*
 * Computes cross-shaped medians directly and turns resize and rotate calls into OnxipShare calls,
 * returning their status unchanged. The median walks the region row by row through byte steps and
 * picks a five- or nine-value kernel by mask. Resizing supplies a shift derived from the factors,
 * while rotation passes on the caller's shifts, which are normally computed beforehand for a
 * chosen centre. No state is kept between calls.
 */
#include "platform/imgprim/Ipp.h"

#include "platform/outside/OnxipShare/ImagePrimitives.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace {

// Clamps c to the range spanned by a and b, which yields the median without sorting or branching
// on order.
inline uint8_t Median3(uint8_t a, uint8_t b, uint8_t c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Median of five: the larger of the two pair minima and the smaller of the
// two pair maxima bracket the median with c.
inline uint8_t Median5(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t e) {
    // With 10, 200, 10, 90, 90 the bounds are max(10, 90) = 90 and min(200, 90) = 90, so the
    // result is 90.
    return Median3(c, std::max(std::min(a, b), std::min(d, e)), std::min(std::max(a, b), std::max(d, e)));
}

}  // namespace

IppStatus ippiFilterMedianCross_8u_C1R(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep,
                                       IppiSize dstRoi, int32_t mask) {
    if (!src || !dst) return ippStsNullPtrErr;
    if (dstRoi.width < 1 || dstRoi.height < 1) return ippStsSizeErr;
    if (mask != ippMskSize3x3 && mask != ippMskSize5x5) return ippStsMaskSizeErr;
    const int32_t w = dstRoi.width;
    for (int32_t y = 0; y < dstRoi.height; ++y) {
        // The product is widened before multiplying so that a large image cannot overflow 32 bits.
        // Rows above are read again after their output is written, so src and dst must not
        // overlap.
        const uint8_t* c = src + static_cast<ptrdiff_t>(y) * srcStep;
        const uint8_t* up = c - srcStep;
        const uint8_t* down = c + srcStep;
        uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstStep;
        if (mask == ippMskSize3x3) {
            for (int32_t x = 0; x < w; ++x) d[x] = Median5(up[x], down[x], c[x], c[x - 1], c[x + 1]);
        } else {
            const uint8_t* up2 = c - 2 * static_cast<ptrdiff_t>(srcStep);
            const uint8_t* down2 = c + 2 * static_cast<ptrdiff_t>(srcStep);
            for (int32_t x = 0; x < w; ++x) {
                uint8_t v[9] = {up2[x], up[x], c[x - 2], c[x - 1], c[x], c[x + 1], c[x + 2], down[x], down2[x]};
                // Index 4 is the middle of nine values; a partial ordering is enough to put the
                // median there.
                std::nth_element(v, v + 4, v + 9);
                d[x] = v[4];
            }
        }
    }
    return ippStsNoErr;
}

IppStatus ippiResize_8u_C1R(const uint8_t* src, IppiSize srcSize, int32_t srcStep, IppiRect srcRoi, uint8_t* dst,
                            int32_t dstStep, IppiSize dstRoiSize, double xFactor, double yFactor,
                            int32_t interpolation) {
    // Written as a negated comparison so that NaN is refused along with zero and negative factors.
    if (!(xFactor > 0.0) || !(yFactor > 0.0)) return ippStsBadArgErr;
    return OnxipShareResize8(src, OnxipShareSize{srcSize.width, srcSize.height}, srcStep,
                             OnxipShareRect{srcRoi.x, srcRoi.y, srcRoi.width, srcRoi.height}, dst, dstStep,
                             OnxipShareRect{0, 0, dstRoiSize.width, dstRoiSize.height}, xFactor, yFactor,
                             0.5 - 0.5 * xFactor, 0.5 - 0.5 * yFactor, interpolation, nullptr);
}

// Rotates the centre about the origin and returns what is needed to bring it back. For centre (3,
// 0) and 90 degrees the rotated point is (0, -3), so the shifts are (3, 3).
IppStatus ippiGetRotateShift(double xCenter, double yCenter, double angle, double* xShift, double* yShift) {
    if (!xShift || !yShift) return ippStsNullPtrErr;
    const double a = angle * std::numbers::pi / 180.0;
    const double s = std::sin(a), c = std::cos(a);
    *xShift = xCenter - (xCenter * c + yCenter * s);
    *yShift = yCenter - (-xCenter * s + yCenter * c);
    return ippStsNoErr;
}

// Unlike the resize, the destination rectangle keeps its own x and y offset.
IppStatus ippiRotate_8u_C1R(const uint8_t* src, IppiSize srcSize, int32_t srcStep, IppiRect srcRoi, uint8_t* dst,
                            int32_t dstStep, IppiRect dstRoi, double angle, double xShift, double yShift,
                            int32_t interpolation) {
    return OnxipShareRotate8(src, OnxipShareSize{srcSize.width, srcSize.height}, srcStep,
                             OnxipShareRect{srcRoi.x, srcRoi.y, srcRoi.width, srcRoi.height}, dst, dstStep,
                             OnxipShareRect{dstRoi.x, dstRoi.y, dstRoi.width, dstRoi.height}, angle, xShift, yShift,
                             interpolation);
}

IppStatus ippiRotate_8u_C3R(const uint8_t* src, IppiSize srcSize, int32_t srcStep, IppiRect srcRoi, uint8_t* dst,
                            int32_t dstStep, IppiRect dstRoi, double angle, double xShift, double yShift,
                            int32_t interpolation) {
    return OnxipShareRotate24(src, OnxipShareSize{srcSize.width, srcSize.height}, srcStep,
                              OnxipShareRect{srcRoi.x, srcRoi.y, srcRoi.width, srcRoi.height}, dst, dstStep,
                              OnxipShareRect{dstRoi.x, dstRoi.y, dstRoi.width, dstRoi.height}, angle, xShift, yShift,
                              interpolation);
}
