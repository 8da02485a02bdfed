// The matching fill of torn edges: outside a traced (torn or folded)
// stretch of the outline the image takes the mean colour of the paper along
// that stretch; outside a straight stretch the paper's border pixels are
// extended outward, each new pixel the mean of seven pixels nearer the
// paper.
#pragma once

#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"

#include <vector>

namespace advanced {

// Paints the image outside the lists (side order) with matching colours; d
// is the margin of the fill.
void FillTornEdgesMatching(const OnxipImageInfo& image, EdgeLists* lists, int32_t d);

// Moves every list d pixels into the document, trims the corners and marks
// the first and last four points of each list as traced.
void ShiftInward(EdgeLists* lists, int32_t d);

// One counter-clockwise loop: left first to last, bottom first to last,
// right last to first, top last to first.
void BuildOutline(std::vector<EdgePoint>* outline, const EdgeLists& lists);

// Per-byte mean (truncated) of up to seven pixels one step towards the
// paper from (x, y) (direction 0 from column x + 1, 1 from row y - 1, 2
// from column x - 1, 3 from row y + 1) at offsets -3..3 along the other
// coordinate kept within low..high and inside the image; black when none.
void MeanOfSeven(const OnxipImageInfo& image, int32_t x, int32_t y, int32_t direction, int32_t low, int32_t high,
                 uint8_t out[3]);

}  // namespace advanced
