// The unit "Remove-Streak-Noise" (ip code 0x021, order 0x10000, first of
// all): removes the vertical streaks that dirt on the glass leaves on a
// colour page, once per page, and stores how many it found in page
// parameter 0x383 (-1 when the backing could not be examined).
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace RemoveStreakNoise {

// The unit body: 0 done, 1 nothing to do or the streaks could not be
// looked for, 51 for a page that is not 24-bit colour, or a page-data error.
int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext);

}  // namespace RemoveStreakNoise
