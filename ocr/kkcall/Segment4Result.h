// The result of the engine's nested (segment4) segmentation, made and
// released by the cell-analysis side of the engine.
#pragma once

#include <cstdint>

struct Segment4Result;

// Releases a segment4 result: 0 for a null result. The segmentation that
// makes these results is not in this build, so no result of it can exist
// yet; any other pointer is refused as not supported (category layout,
// code 14) and left untouched rather than released by a guess at its form.
uint32_t segment4_release(Segment4Result* result);
