// The ippi* image primitives that the helper libraries call, with the
// argument order and status values of the published calls. Rotation and
// resizing run on the image primitives of OnxipShare; the cross median is
// our own kernel.
//
// Statuses: 0 success; negative values for refused arguments (null
// pointers, empty regions, unknown codes) and for memory that cannot be had.
#pragma once

#include <cstdint>

#define IMGPRIM_API extern "C" __attribute__((visibility("default")))

using IppStatus = int32_t;

struct IppiSize {
    int32_t width;
    int32_t height;
};

struct IppiRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

inline constexpr IppStatus ippStsNoErr = 0;
inline constexpr IppStatus ippStsBadArgErr = -5;
inline constexpr IppStatus ippStsSizeErr = -6;
inline constexpr IppStatus ippStsNullPtrErr = -8;
inline constexpr IppStatus ippStsMemAllocErr = -9;
inline constexpr IppStatus ippStsMaskSizeErr = -33;

// Mask codes of the median filters.
inline constexpr int32_t ippMskSize3x3 = 33;
inline constexpr int32_t ippMskSize5x5 = 55;

// Interpolation codes of the resize and the rotation.
inline constexpr int32_t IPPI_INTER_NN = 1;
inline constexpr int32_t IPPI_INTER_LINEAR = 2;
inline constexpr int32_t IPPI_INTER_CUBIC = 4;
// Added to a rotation's interpolation code: the turned image's edges are
// blended into the destination.
inline constexpr int32_t IPPI_SMOOTH_EDGE = INT32_MIN;

// Median of the cross-shaped neighbourhood (the pixel and its 4 or 8
// nearest neighbours along the row and the column, for the 3x3 and 5x5
// masks) of every pixel of the dstRoi region. src and dst address the
// region's first pixel; the mask reads one (3x3) or two (5x5) pixels
// around the region, which the caller keeps inside the image.
IMGPRIM_API IppStatus ippiFilterMedianCross_8u_C1R(const uint8_t* src, int32_t srcStep, uint8_t* dst,
                                                   int32_t dstStep, IppiSize dstRoi, int32_t mask);

// Resamples the source region into dst (dstRoiSize pixels from dst's first
// pixel) by the factors: destination pixel (u, v) takes the source at
// (u / xFactor, v / yFactor), clamped to the region (the first pixels of
// both images coincide). Interpolation nearest, linear or cubic.
IMGPRIM_API IppStatus ippiResize_8u_C1R(const uint8_t* src, IppiSize srcSize, int32_t srcStep, IppiRect srcRoi,
                                        uint8_t* dst, int32_t dstStep, IppiSize dstRoiSize, double xFactor,
                                        double yFactor, int32_t interpolation);

// The shifts that make ippiRotate_8u_C*R turn about (xCenter, yCenter).
IMGPRIM_API IppStatus ippiGetRotateShift(double xCenter, double yCenter, double angle, double* xShift,
                                         double* yShift);

// Rotates the source region by angle degrees about the origin (counter-
// clockwise on screen for positive angles, rows counted downwards) and
// shifts it: source (x, row) lands on (x cos a + row sin a + xShift,
// -x sin a + row cos a + yShift). Only destination pixels of dstRoi whose
// source lies inside srcRoi are written.
IMGPRIM_API IppStatus ippiRotate_8u_C1R(const uint8_t* src, IppiSize srcSize, int32_t srcStep, IppiRect srcRoi,
                                        uint8_t* dst, int32_t dstStep, IppiRect dstRoi, double angle, double xShift,
                                        double yShift, int32_t interpolation);
IMGPRIM_API IppStatus ippiRotate_8u_C3R(const uint8_t* src, IppiSize srcSize, int32_t srcStep, IppiRect srcRoi,
                                        uint8_t* dst, int32_t dstStep, IppiRect dstRoi, double angle, double xShift,
                                        double yShift, int32_t interpolation);

struct IppiPoint {
    int32_t x;
    int32_t y;
};

// Three-channel form of ippiResize_8u_C1R (pixels of three bytes).
IMGPRIM_API IppStatus ippiResize_8u_C3R(const uint8_t* src, IppiSize srcSize, int32_t srcStep, IppiRect srcRoi,
                                        uint8_t* dst, int32_t dstStep, IppiSize dstRoiSize, double xFactor,
                                        double yFactor, int32_t interpolation);

// Destination pixel (u, v) of dstRoiSize takes the source at (xMap[v][u],
// yMap[v][u]), interpolated linearly or cubically (neighbours clamped to
// srcRoi); a pixel whose map point lies outside srcRoi is left as it is.
// Map steps are in bytes.
IMGPRIM_API IppStatus ippiRemap_8u_C1R(const uint8_t* src, IppiSize srcSize, int32_t srcStep, IppiRect srcRoi,
                                       const float* xMap, int32_t xMapStep, const float* yMap, int32_t yMapStep,
                                       uint8_t* dst, int32_t dstStep, IppiSize dstRoiSize, int32_t interpolation);
IMGPRIM_API IppStatus ippiRemap_8u_C3R(const uint8_t* src, IppiSize srcSize, int32_t srcStep, IppiRect srcRoi,
                                       const float* xMap, int32_t xMapStep, const float* yMap, int32_t yMapStep,
                                       uint8_t* dst, int32_t dstStep, IppiSize dstRoiSize, int32_t interpolation);

// Widening to 16-bit signed and narrowing back with saturation; steps in bytes.
IMGPRIM_API IppStatus ippiConvert_8u16s_C1R(const uint8_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep,
                                            IppiSize roi);
IMGPRIM_API IppStatus ippiConvert_8u16s_C3R(const uint8_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep,
                                            IppiSize roi);
IMGPRIM_API IppStatus ippiConvert_16s8u_C1R(const int16_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep,
                                            IppiSize roi);
IMGPRIM_API IppStatus ippiConvert_16s8u_C3R(const int16_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep,
                                            IppiSize roi);

// General convolution of the region: dst(x, y) = sum over the kernel of
// kernel[j][i] x src(x + anchor.x - i, y + anchor.y - j), divided by the
// divisor (rounded to nearest) and saturated. src and dst address the
// region's first pixel; the kernel reads around the region, which the caller
// keeps inside the image.
IMGPRIM_API IppStatus ippiFilter_16s_C1R(const int16_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep,
                                         IppiSize dstRoi, const int32_t* kernel, IppiSize kernelSize,
                                         IppiPoint anchor, int32_t divisor);
IMGPRIM_API IppStatus ippiFilter_16s_C3R(const int16_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep,
                                         IppiSize dstRoi, const int32_t* kernel, IppiSize kernelSize,
                                         IppiPoint anchor, int32_t divisor);
IMGPRIM_API IppStatus ippiFilter_8u_C1R(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep,
                                        IppiSize dstRoi, const int32_t* kernel, IppiSize kernelSize,
                                        IppiPoint anchor, int32_t divisor);

// Interleaved RGB to three planes of Y, U + 128, V + 128 (U = 0.492 (B - Y),
// V = 0.877 (R - Y)), and back; saturated.
IMGPRIM_API IppStatus ippiRGBToYUV_8u_C3P3R(const uint8_t* src, int32_t srcStep, uint8_t* const dst[3],
                                            int32_t dstStep, IppiSize roi);
IMGPRIM_API IppStatus ippiYUVToRGB_8u_P3C3R(const uint8_t* const src[3], int32_t srcStep, uint8_t* dst,
                                            int32_t dstStep, IppiSize roi);
