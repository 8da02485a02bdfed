// The component rectangles of a 1-bit page, or of a box of it, through the
// engine's run labeller, in an array sized to what was found.
#pragma once

#include <cstdint>

struct LabelRect;

// Labels image (width x height pixels, stride bytes a row; box: x1, y1, x2,
// y2 or null for the whole image) with a capacity of 8 x (width + height)
// rectangles (at most 65,535). *rects receives the right-sized array (the
// caller frees it with tracked_free) and *count its length; groups and
// groupIndex (both optional) the labeller's group count and index array
// (freed here when groupIndex is null). 0; 1 out of memory; 8 no component;
// or the labeller's code. On a failure *rects is null and nothing is kept.
int GetLabelData_kk(LabelRect** rects, uint16_t* count, const uint8_t* image, int width, int height, int stride,
                    int32_t* groups, int32_t** groupIndex, const uint16_t* box);
