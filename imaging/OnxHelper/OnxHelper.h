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
