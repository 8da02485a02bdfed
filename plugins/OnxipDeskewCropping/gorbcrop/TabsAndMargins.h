// The tab check, the crop margins and the crop-rectangle record of the
// GorbCrop engine.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"

namespace gorbcrop {

// A tab-check request: the scan-line buffers (n entries), the current sides
// and the sides the check gives back.
struct TabCheckRequest {
    uint32_t* profile;
    int32_t* gradient;
    int32_t n;
    LineRecord current[4];
    LineRecord out[4];
};

// Widens the sides over tabs: 1 when a side moved more than 2 mm, 0
// otherwise (the out sides are filled either way); negative on failure.
int32_t CheckDocumentTabs(TabCheckRequest* request, const WorkImage& work);
// Moves the sides by the margins of the two margin words (0.1 mm) at the
// resolution given. 0 when done.
int32_t ApplyMargins(LineRecord sides[4], int32_t resolution, uint32_t firstWord, uint32_t secondWord);
// Describes the rectangle of four sides deskewed by the angle (radians).
// 0 when done.
int32_t DescribeCropRectangle(const LineRecord sides[4], GorbCropRect* out, double angle);

}  // namespace gorbcrop
