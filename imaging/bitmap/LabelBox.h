// The result records of the connected-component labeller, which the bitmap
// routines read as well: one box per component and the labelling result.
#pragma once

#include <cstdint>

// One component: its inclusive bounding box, its number (1 upwards; 0 marks
// a box that a filter dropped) and a word that is always 0.
struct LabelBox {
    int16_t x1;
    int16_t y1;
    int16_t x2;
    int16_t y2;
    int32_t number;
    int32_t reserved;
};
static_assert(sizeof(LabelBox) == 16);

// A labelling: the window used, the boxes (count + 1 entries from the C
// heap, entry 0 all zero, entry i numbered i), the count, the largest box
// area (bytes per row times rows) and a word that is always 0.
struct LabelResult {
    int32_t x0;
    int32_t y0;
    int32_t x1;
    int32_t y1;
    LabelBox* boxes;
    int32_t count;
    int32_t largestArea;
    int32_t reserved;
};
