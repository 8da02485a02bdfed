// The BG-Smoothing unit: flattens the uniform colour areas of a colour page
// (or also turns its main colour white), or, on a black-and-white stream
// whose binarisation analyses the background, prepares the colour image
// for binarisation.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace BGSmoothing {

// 0 done (also when no colour cluster was found: the page keeps its
// image), 1 nothing to do, 51 no pixels, 52 not a 24-bit image, 2049 no
// pixel memory for the new image, or the failing core call's code.
int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext);

}  // namespace BGSmoothing
