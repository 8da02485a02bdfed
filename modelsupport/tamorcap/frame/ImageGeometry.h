// Image geometry of a window (SC_ComputeImageInfo, SC_ComputeImageInfo2),
// the plain SET WINDOW export and its tone formula.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"

namespace tamorcap {

// The tone formula of the plain window: input level / 255 without an input
// range, gamma a byte with 10 as neutral; 0-255.
int CalcToneValue(BYTE level, int brightness, BYTE shadow, int contrast, BYTE highlight, BYTE gamma);

// The first 90 bytes of the last image information computed.
inline constexpr size_t kImageInfoCopyBytes = 90;
const BYTE* LastImageInfo();

}  // namespace tamorcap
