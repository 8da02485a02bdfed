// Geometry of the GorbCrop engine's line records: side order and moves.
// Results are 0 when done.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"

namespace gorbcrop {

// Reorders four sides into left, bottom, right, top.
int32_t OrderLines(LineRecord lines[4]);
// Moves four sides into the coordinates of an image whose origin lies at
// (dx, dy) of the old one.
int32_t TranslateLines(LineRecord lines[4], int32_t dx, int32_t dy);

}  // namespace gorbcrop
