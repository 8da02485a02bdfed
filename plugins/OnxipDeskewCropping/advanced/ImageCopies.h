// Whole-image copies of the advanced engine: the working copy, the fixed
// window and the image diagonal.
#pragma once

#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"

namespace advanced {

// The destination takes the source record and a new block of the source's
// data size (pipeline memory) holding a copy of its pixels: 0, or 34.
int32_t CopyImage(OnxipImageInfo* destination, const OnxipImageInfo& source);

// trunc(sqrt(width^2 + height^2) + 0.5), the squares summed in 64 bits.
int32_t ImageDiagonal(const OnxipImageInfo& image);

// Clears every byte of the image's block outside the rows [top, bottom) and,
// within them, the bytes [left, right) of each row: what a copy into that
// rectangle leaves unwritten. The output call-back hands out blocks that are
// not cleared, so that a page written whole is not written twice.
void ClearOutside(const OnxipImageInfo& image, size_t left, size_t right, size_t top, size_t bottom);

// The output is the window of outWidth x outHeight pixels at (offsetX,
// offsetY) of the input: allocated by the call-back (with the parameter
// record's context), white when fillWhite is 1, and holding the input's
// pixels where the window overlaps it. 0, or the call-back's code.
int32_t CopyFixedWindow(OnxipImageInfo* output, const OnxipImageInfo& input, const AdvancedCropParam& param);

}  // namespace advanced
