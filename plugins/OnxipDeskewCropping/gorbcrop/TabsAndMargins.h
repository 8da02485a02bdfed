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

// Pushes each side out, by bisection towards the image border, as far as a
// line there still crosses document content: 1 when a side moved more than
// 2 mm, else 0. The out sides (in the order of the current ones) are
// filled either way.
int32_t CheckDocumentTabs(TabCheckRequest* request, const WorkImage& work);

// Moves one side (sides in left, bottom, right, top order) out in place.
void PushLeftSideOut(uint32_t* profile, const WorkImage& work, LineRecord sides[4], int32_t* gradient, int32_t n);
void PushRightSideOut(uint32_t* profile, const WorkImage& work, LineRecord sides[4], int32_t* gradient, int32_t n);
void PushTopSideOut(uint32_t* profile, const WorkImage& work, LineRecord sides[4], int32_t* gradient, int32_t n);
void PushBottomSideOut(uint32_t* profile, const WorkImage& work, LineRecord sides[4], int32_t* gradient, int32_t n);

// Moves the sides (left, bottom, right, top) by the margins of the two
// margin words (0.1 mm; left and bottom in the first word's low and high
// half, right and top in the second's) at the resolution given: a positive
// margin inward, a negative one outward.
void ApplyMargins(LineRecord sides[4], int32_t resolution, uint32_t firstWord, uint32_t secondWord);

// Describes the rectangle of four sides deskewed by the angle (radians):
// the corners that lie top-left, top-right, bottom-left and bottom-right
// after deskewing (unrotated), the deskewed size and the angle in degrees.
void DescribeCropRectangle(const LineRecord sides[4], GorbCropRect* out, double angle);

}  // namespace gorbcrop
