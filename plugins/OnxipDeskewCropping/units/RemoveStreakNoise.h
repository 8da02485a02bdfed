// The unit "Remove-Streak-Noise" (ip code 0x021, order 0x10000): removes
// streak noise from a page image.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace RemoveStreakNoise {

// The unit body.
int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext);

}  // namespace RemoveStreakNoise
