// The direction of the text lines of a 1-bit page: nine windows of about
// two inches each vote by where the projections of their character-sized
// blobs have gaps; the majority decides. No state between calls.
#pragma once

#include <cstdint>

class CABitmap;
struct CABitmapInfo;

namespace onxdc {

inline constexpr int kTextHorizontal = 1;
inline constexpr int kTextVertical = 2;
inline constexpr int kTextUndecided = 3;

// Over the region {x, y, width, height} of the 1-bit bitmap (bit 1 = ink)
// at the given resolution (dpi, at least 14): 1 = the lines run along x,
// 2 = along y, 3 = undecided, -1 = memory ran out.
int DetectTextDirection(const CABitmap& bitmap, const int32_t region[4], int32_t resolution);
// The same on described pixels, viewed without copying.
int DetectTextDirectionDesc(const CABitmapInfo& desc, const int32_t region[4], int32_t resolution);

}  // namespace onxdc
