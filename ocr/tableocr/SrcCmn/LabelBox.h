// The label record of the table library's window labellers: number and
// inclusive bounding box of one connected component. Arrays of it are
// 1-based (entry 0 is not a label) and cross between the library's modules,
// so its layout is fixed.
#pragma once

#include <cstdint>

struct LblRect {
    int32_t no;  // label number; 0 once removed
    uint16_t x1, y1, x2, y2;
    int32_t attr;  // left as the caller's buffer held it; the table steps' own mark
};
static_assert(sizeof(LblRect) == 16);
using LabelBox = LblRect;

// The callers allocate this many records for a page.
inline constexpr int kPageLabelCapacity = 0x80000;
