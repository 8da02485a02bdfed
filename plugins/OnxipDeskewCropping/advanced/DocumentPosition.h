// The document's sides and skew on the analysis image, found by line voting.
#pragma once

#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"

namespace advanced {

// Finds the document lines (1 to 4), their count and the skew angle
// (radians) on the analysis image with the two scratch arrays of t entries;
// appends the edge points to the lists when they are given. 0, 34 or 54.
int32_t GetDocumentPosition(const OnxipImageInfo& image, DocLine lines[4], int32_t* profile, int32_t* gradient,
                            int32_t t, double* angle, int32_t* count, EdgeLists* lists);

}  // namespace advanced
