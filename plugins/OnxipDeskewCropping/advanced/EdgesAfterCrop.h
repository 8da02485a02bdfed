// The edge lists carried into the cropped output image: the crop's rotation
// and shift, clamped into the output, with the chain repaired where the
// rotation repeated a point or left a one-pixel hole.
#pragma once

#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"

namespace advanced {

// Maps the edge lists (side order) into the output with the crop's angle
// (radians) and shifts. Always 0.
int32_t TransformEdgesAfterCrop(EdgeLists* lists, const OnxipImageInfo& output, double angle, double xShift,
                                double yShift);

}  // namespace advanced
