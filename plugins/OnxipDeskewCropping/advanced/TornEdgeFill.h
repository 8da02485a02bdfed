// Filling of torn edges of the document with white, black or matching
// colours.
#pragma once

#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"

namespace advanced {

// Fills what lies outside the edge lists (mode 1, 2 or 3). 0 when done.
int32_t FillTornEdges(int32_t mode, EdgeLists* lists, OnxipImageInfo* image);

}  // namespace advanced
