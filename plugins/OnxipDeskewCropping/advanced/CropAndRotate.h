// The crop of the advanced engine: the output image is the document
// rectangle of the input, rotated straight.
#pragma once

#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"

namespace advanced {

// Rotates and cuts the rectangle (side order) out of the input into the
// output, which the parameter record's call-back allocates; gives the x and
// y shifts of the rotation. 0, 54, or the call-back's code.
int32_t CropAndRotate(double* xShift, double* yShift, const OnxipImageInfo& input, const DocLine rectangle[4],
                      const AdvancedCropParam& param, OnxipImageInfo* output, double angle);

}  // namespace advanced
