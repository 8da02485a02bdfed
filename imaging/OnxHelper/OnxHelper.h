// OnxHelper, the binarisation kernels that the orientation and blank-page
// plug-ins load by name from their own folder. Every image argument is a
// pointer to the first pixel of the region, its row step in bytes and a
// RoiSize (width, height) shared by all images of one call; row 0 is the
// top row. The library keeps no state between calls.
#pragma once

#include <cstdint>

#define ONXHELPER_API extern "C" __attribute__((visibility("default")))

struct RoiSize {
    int32_t width;
    int32_t height;
};

// Marks the edge pixels of a grey image: at each pixel where the response
// of a 5 x 5 centre-surround filter (kernel A for selector 0, B otherwise)
// is zero or negative, changes sign across the pixel in one of four
// directions and the grey values there show a gradient above gradThreshold
// or a curvature above curvThreshold, it writes 1 into the marker image, a
// blend of its own value and its darkest neighbour (weight in eighths for
// its own value) into the threshold image, and counts its darkest 3 x 3
// value in darkHist and its own value in edgeHist (64 bins of four grey
// levels each). Nothing else is written; callers clear images and
// histograms first. Only rows and columns 4 to size - 5 can be marked.
// The 8-bit variant works in bands of 16-bit rows that fit workBudget bytes
// (at least nine rows); the result equals one pass over the whole image.
// 1 on success, 0 on failure (no memory, null pointers, an empty size).
ONXHELPER_API int32_t onxHelper_GetEdgeThreshold8u8u(const uint8_t* src, int32_t srcStep, uint8_t* marker,
                                                     int32_t markerStep, uint8_t* threshold, int32_t thresholdStep,
                                                     const RoiSize* size, uint8_t kernelSelector,
                                                     int32_t curvThreshold, int32_t gradThreshold, int32_t weight,
                                                     int32_t* darkHist, int32_t* edgeHist, int32_t workBudget);

// As above on a 16-bit source (values 0 to 255; the step is in bytes), in
// one pass. Values outside 0 to 255 count in the nearest histogram bin.
ONXHELPER_API int32_t onxHelper_GetEdgeThreshold16s8u(const int16_t* src, int32_t srcStep, uint8_t* marker,
                                                      int32_t markerStep, uint8_t* threshold, int32_t thresholdStep,
                                                      const RoiSize* size, uint8_t kernelSelector,
                                                      int32_t curvThreshold, int32_t gradThreshold, int32_t weight,
                                                      int32_t* darkHist, int32_t* edgeHist);

// Binarises an 8-bit grey image into 0/1 (1 where the pixel is at or above
// its threshold). A pixel with edge pixels in its 5 x 5 neighbourhood (the
// marker and threshold images of onxHelper_GetEdgeThreshold8u8u, with the
// source's step) is compared with their mean threshold, every other pixel
// and the four-pixel frame along the border with globalThreshold. Rows are
// worked one at a time, well within workBudget. 1 on success, 0 on
// failure (no memory, null pointers, an empty size).
ONXHELPER_API int32_t onxHelper_BinarizeTo8uCombined(const uint8_t* src, int32_t srcStep, const uint8_t* marker,
                                                     const uint8_t* threshold, uint8_t globalThreshold,
                                                     const RoiSize* size, int32_t workBudget, uint8_t* dst,
                                                     int32_t dstStep);

// dst = 1 where src x count >= threshold, else 0 (the threshold step is in
// bytes, its lowest bit ignored). Nothing happens for an empty size.
ONXHELPER_API void onxHelper_BinarizeTo8u(const uint8_t* src, int32_t srcStep, const int16_t* threshold,
                                          int32_t thresholdStep, const uint8_t* count, int32_t countStep,
                                          uint8_t* dst, int32_t dstStep, const RoiSize* size);

// The 5 x 5 window sum without the centre of each pixel of rows and
// columns 2 to size - 3, modulo 256; then every 0 of the whole output,
// border included, becomes fill. 1 on success, 0 when the work row cannot
// be had (output untouched) or the fill fails.
ONXHELPER_API int32_t onxHelper_SumFilter8u(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep,
                                            const RoiSize* size, uint8_t fill);

// As onxHelper_SumFilter8u with 16-bit sums (the output step is in bytes,
// its lowest bit ignored); every sum of 0 or less that it writes becomes
// fill, the two-pixel border is left as it was. 1 on success, 0 when the
// work row cannot be had.
ONXHELPER_API int32_t onxHelper_SumFilter8u16s(const uint8_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep,
                                               const RoiSize* size, int16_t fill);
