// The document search of the GorbCrop engine: up to four document sides
// found with a line transform over the edge points, and the skew angle.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"

namespace gorbcrop {

// Finds up to four document lines on the work image with the scan-line
// buffers (diagonal entries each): their count and the skew angle
// (radians). 0, or 0x8104 when no document outline can be established.
int32_t GetDocPos(LineRecord lines[4], const WorkImage& work, uint32_t* profile, int32_t* gradient,
                  int32_t diagonal, double* angle, int32_t* count);

}  // namespace gorbcrop
