// The analysis image of the advanced engine: an 8-bit image at 150-299 dpi
// with the background cancelled or a border added, on which every search
// of the engine runs.
#pragma once

#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"

namespace advanced {

// Makes the analysis image of the input (page flags bit 0: background-cancel
// mode) and gives the scale s (4, 2, 1 or 0.5: analysis coordinates = input
// coordinates x s) and whether an image was made (else the engine works on
// the input). 0, 34 no memory, 52 below 50 dpi. The caller owns a made
// image's pixel data (pipeline memory).
int32_t GetAnalyticalImage(OnxipImageInfo* analysis, const OnxipImageInfo& input, uint32_t pageFlags, double* scale,
                           bool* made);

}  // namespace advanced
