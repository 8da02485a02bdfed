// Refinement of the four edge lists along the document sides.
#pragma once

#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"

namespace advanced {

// Refines the edge lists along the detected lines on the analysis image.
// 0 when done.
int32_t InterpolateEdges(EdgeLists* lists, int32_t* profile, const OnxipImageInfo& image, const DocLine lines[4],
                         int32_t count, int32_t* gradient);

}  // namespace advanced
