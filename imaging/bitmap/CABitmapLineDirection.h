// The direction of the text lines of a 1-bit page: nine windows of about
// two inches each vote by where the projections of their character-sized
// components have gaps; the majority decides. No state between calls; the
// bitmap is only read.
#pragma once

#include <cstdint>

class CABitmap;
struct CABitmapInfo;

inline constexpr int kLinesHorizontal = 1;
inline constexpr int kLinesVertical = 2;
inline constexpr int kLinesUndecided = 3;

// Over the area {x, y, width, height} of the 1-bit bitmap at its resolution
// (dpi): 1 = the lines run along x, 2 = along y, 3 = undecided (also below
// about 14 dpi, where no character size is left), -1 when memory runs out.
int TestLineDirection(const int32_t area[4], const CABitmap& bitmap, int32_t dpi);
// The same on described pixels, viewed without copying.
int TestLineDirectionInfo(const CABitmapInfo& info, const int32_t area[4], int32_t dpi);
