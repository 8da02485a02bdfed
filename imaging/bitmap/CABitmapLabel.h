// The connected-component labeller of the bitmap library: the 8-connected
// groups of ink pixels in a rectangle of a 1-bit bitmap, one inclusive
// bounding box per group, numbered in the raster order of each group's
// first pixel; optionally also a 16-bit image of the numbers. The bitmap
// is only read.
#pragma once

#include <cstdint>

class CABitmap;
struct ABRect;
struct CABitmapInfo;

// One component: its inclusive box in bitmap coordinates, its number (its
// index in the array; 0 marks a box that a filter dropped) and a word that
// is always 0.
struct ComponentBox {
    uint16_t left;
    uint16_t top;
    uint16_t right;
    uint16_t bottom;
    int32_t label;
    int32_t reserved;
};
static_assert(sizeof(ComponentBox) == 16);

// A labelling: the clipped rectangle, the boxes (count + 1 entries from the
// C heap, entry 0 all zero), the count, the byte size of a 1-bit copy of
// the largest box ((right - left + 8) / 8 x rows) and a word that is 0.
struct LabelResult {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    ComponentBox* components;
    int32_t count;
    int32_t maxByteArea;
    int32_t reserved;
};

// Labels the rectangle (clipped to the bitmap; one that starts at or beyond
// the right or bottom edge becomes the pixel (0, 0), one left empty by the
// clipping has no components) of a 1-bit bitmap. Very large, very noisy
// rectangles are labelled in passes of at most 64000 provisional labels:
// the row where a pass stops is labelled by both passes. 0, or -1 when
// memory runs out (the result then all zero). The caller frees the result
// with FreeLabelResult.
int LabelBoxes(const CABitmap& bitmap, LabelResult* result, const ABRect& rect);
int LabelBoxesAll(const CABitmap& bitmap, LabelResult* result);
// The same over the area {x, y, width, height} of the described bitmap, or
// over the whole bitmap for a null area.
int LabelBoxesInfo(const CABitmapInfo* info, const int32_t* area, LabelResult* result);
// LabelBoxes in one pass that also (re)creates labelImage as a 16-bit image
// of the clipped rectangle holding each pixel's component number (0 for
// white). When the pass stops on its label capacity the rows after it stay
// 0 and their components unreported. 0 or -1.
int LabelImage(const CABitmap& bitmap, LabelResult* result, CABitmap* labelImage, const ABRect& rect);
int LabelImageAll(const CABitmap& bitmap, LabelResult* result, CABitmap* labelImage);

// Frees the box array when there is one and zeroes the whole result. 0.
int FreeLabelResult(LabelResult* result);
