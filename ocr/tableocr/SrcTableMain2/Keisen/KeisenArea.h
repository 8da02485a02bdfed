// The table area of the ruled-line driver: the table box and the parts of
// the page outside it, where no ruled line is searched.
#pragma once

#include <cstdint>

struct KeisenArea {
    int32_t x0, y0, x1, y1;  // the table box
    int32_t rectCount;
    int32_t* rects;  // rectCount rectangles of four int32 x0, y0, x1, y1
    int32_t topCount, bottomCount, leftCount, rightCount;
};
