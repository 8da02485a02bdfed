// Following the holes of one scan line toward the document edge, a pixel
// at a time, and merging what every line saw.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/PunchHoleDetection.h"

namespace gorbcrop {

// 1 when holes seen on the caller's line are seen again on the next line
// out and the merged (and, with patternCheck 1, pattern-checked) list is not
// empty: holes then holds that list and offset the line where tracking
// stopped. 0 otherwise (holes and offset unchanged when no next line saw a
// hole). Sides are in role order (left, bottom, right, top).
int32_t TrackHolesToEdge(const WorkImage& image, const LineRecord sides[4], int32_t side, int32_t patternCheck,
                         int32_t* offset, HoleList* holes, HoleScanParams params);

}  // namespace gorbcrop
