// The connected-component labeller of the shared bitmap library: the
// 8-connected groups of ink pixels in a window of a 1-bit image, one
// inclusive bounding box per group, numbered in the raster order of each
// group's first pixel. It keeps no state and never writes the image.
#pragma once

#include "imaging/bitmap/LabelBox.h"

#include <cstdint>

class CABitmap;
struct CABitmapInfo;

// Labels the window {x0, y0, x1, y1} (inclusive) of a 1-bit bitmap into
// result (its box array from the C heap belongs to the caller: free() or
// FreeLabelResult). The window is clipped to the image; one that starts at
// or beyond the right or bottom edge becomes the pixel (0, 0); one that is
// empty after clipping has no components. Very large, very noisy windows
// are labelled in passes of at most 64000 provisional labels: groups that
// cross the seam between two passes are reported by both. 0, or -1 when
// memory runs out (the result then all zero).
int LabelWindow(const CABitmap& bitmap, const int32_t window[4], LabelResult* result);

// LabelWindow over the rectangle {x, y, width, height} of the described
// 1-bit image, or over the whole image for a null rectangle.
int LabelBitmapComponents(const CABitmapInfo* desc, const int32_t* rect, LabelResult* result);

// Frees the box array when there is one and zeroes the whole result.
void FreeLabelResult(LabelResult* result);
