// Punch-hole detection along the document's edges.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"

namespace gorbcrop {

// Clears the hole list and fills it with the confirmed holes along the four
// document lines of the work image; with patternCheck 1 a side's holes must
// pass the punch-pattern check. 0 when done (holes found or not), -1 when a
// work buffer cannot be had.
int32_t DetectPHs(const LineRecord lines[4], uint32_t* profile, const WorkImage& image, int32_t* gradient, int32_t n,
                  int32_t patternCheck, HoleList* out);

}  // namespace gorbcrop
