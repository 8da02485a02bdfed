// Text-direction statistics of a region: how much each box overlaps its
// neighbours sideways (horizontal sum) and vertically (vertical sum). The
// layout code takes a clearly larger horizontal sum for horizontal text.
#pragma once

#include "ocr/base/tools/BoxNeighbours.h"

#include <cstdint>

// Over the current links: for each box, the overlap of its x range with its
// upper and lower neighbours' is added to *vertical, the overlap of its y
// range with its left and right neighbours' to *horizontal. An overlap is
// min(end) - max(start) + 1, added even when it is not positive.
void detect_o_collect_stats(const BoxNeighbours* records, const LabelRect* boxes, uint16_t count,
                            int32_t* horizontal, int32_t* vertical);

// The same over the saved links, where a neighbour that is small across the
// direction (narrower than R / 2 for upper and lower, lower than R / 2 for
// left and right) is replaced, one step only, by its own saved neighbour in
// that direction when it has one.
void detect_o_collect_stats2(const BoxNeighbours* records, const LabelRect* boxes, uint16_t count,
                             uint16_t referenceSize, int32_t* horizontal, int32_t* vertical);
