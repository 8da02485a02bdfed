// The show-through check of the blank-page unit: of the two sides of one
// duplex sheet, finds the side whose few marks are only the mirror image of
// the other side's content shining through the paper and paints them over
// with that side's background grey. The check keeps no state.
#pragma once

#include <cstdint>

struct OnxipImageInfo;

namespace blank {

// Which side the check corrected.
inline constexpr int32_t kNoSide = 0;
inline constexpr int32_t kFrontSide = 1;
inline constexpr int32_t kBackSide = 2;

// front and back are 8-bit images whose rows lie at a pitch of their width.
// With copy set the corrected side goes into a copy described by out (its
// pixels from malloc, the caller frees them); without, that side's own
// pixels are painted. *poPage names the corrected side. 0, or -1 when
// memory runs out or the binarisation fails (*poPage then keeps the side
// chosen so far).
int32_t ShowThroughCheck(const OnxipImageInfo* front, OnxipImageInfo* out, const OnxipImageInfo* back, bool copy,
                         int32_t* poPage);

// dst (set all white, 1, by the caller) becomes src (0 black, 1 white)
// without the black components whose bounding box is at most size x size
// pixels. 0, or -1 when labelling runs out of memory.
int32_t RemoveSmallSpecks(int32_t width, const uint8_t* src, uint8_t* dst, int32_t height, int32_t size);

// The black pixels of a mask in its top and bottom j rows and in the first
// and last j pixels of the rows between.
int64_t BorderBlackCount(int32_t j, const uint8_t* mask, int32_t height, int32_t width);

// Spreads the black pixels of src over a square of kind - 1 pixels (kind 14:
// 13 x 13, kind 10: 9 x 9) into dst, set all white by the caller, whose
// border of half that size stays white. 0, or -1 when the primitive fails.
int32_t MaskMorphology(const uint8_t* src, int32_t height, int32_t width, uint8_t* dst, int32_t kind);

}  // namespace blank
