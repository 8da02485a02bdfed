// The edge lists carried into the cropped output image.
#pragma once

#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"

namespace advanced {

// Maps the edge lists into the output with the crop's angle and shifts.
// 0 when done.
int32_t TransformEdgesAfterCrop(EdgeLists* lists, const OnxipImageInfo& output, double angle, double xShift,
                                double yShift);

}  // namespace advanced
