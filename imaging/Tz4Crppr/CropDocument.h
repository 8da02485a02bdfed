// Cutting the document out of the scan by the position Tz4GetDocPos found:
// an axis-aligned rectangle from the four corners, or (with a skew) the
// image rotated back and the rectangle of the rotated corners, the black
// margins the rotation leaves at the borders painted white.
#pragma once

#include "imaging/Tz4Crppr/Tz4Crppr.h"

#include <cstdint>

namespace tz4 {

// The body of Tz4Cropping. 0, -2 (no memory), -4 (output under 10 mm in a
// direction) or -5 (the rotation failed).
int32_t CropDocument(Tz4ImageInfo* source, TZ4CRPINFO* position, Tz4ImageInfo* output);

// Paints the black runs that touch the borders of a 24-bit image white, in
// place: from the start and the end of each row, row after row from the top
// and from the bottom while the row's border pixel is black.
void WhitenRotationMargins(Tz4ImageInfo* image);

}  // namespace tz4
