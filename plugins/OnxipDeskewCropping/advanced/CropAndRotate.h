// The crop of the advanced engine: the output image is the document
// rectangle of the input rotated straight, a fixed window placed on the
// document's top-left corner, or the whole input.
#pragma once

#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"

namespace advanced {

// A turn that moves no output pixel by this much (pixels) or more is none:
// the page is copied, not interpolated. The document search's angle carries
// noise of a few thousandths of a degree on a straight page, which would
// otherwise cost a full interpolating turn and soften the page.
inline constexpr double kLeastTurn = 0.5;

// True when turning by the angle (radians), with the shifts applied after it,
// moves some pixel of the output (width x height) by kLeastTurn or more.
bool NeedsTurn(double angle, const OnxipImageInfo& output, double xShift, double yShift);

// Makes the output of the crop kind in the parameter record: kind 2 copies
// the input; kinds 1 and 3 rotate the input by the angle (radians) so that
// the rectangle (side order) stands straight and cut it out, or cut the
// fixed window at its offset from the document's top-left corner. The
// parameter record's call-back allocates the output. Gives the x and y
// shifts applied after the rotation (kinds 1 and 3); a turn NeedsTurn finds
// too small is left out and the rectangle copied straight. 0, 54 (rotation failed
// or an empty rectangle), or the call-back's code; on failure the output
// holds no pixel data.
int32_t CropAndRotate(double* xShift, double* yShift, const OnxipImageInfo& input, const DocLine rectangle[4],
                      const AdvancedCropParam& param, OnxipImageInfo* output, double angle);

}  // namespace advanced
