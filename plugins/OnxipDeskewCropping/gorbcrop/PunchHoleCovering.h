// Covering of found punch holes in the output image.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"

namespace gorbcrop {

// Moves the hole records from the work image into an image scaled by
// 1 / scale whose origin lies at (offsetX, offsetY). 0 when done.
int32_t ScaleHolesToOutput(HoleList* holes, int32_t offsetX, int32_t offsetY, double scale);
// Paints the holes over with the fill colour (0xFFFFFF white, 0x80000000
// the colour around the hole). 0 when done.
int32_t CoverPHs(WorkImage* image, const HoleList& holes, uint32_t fillColor);

}  // namespace gorbcrop
