// The unit "Remove-Punch-Hole" (ip code 0x014, order 0x15800): covers
// punch holes.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace RemovePunchHole {

// The unit body.
int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext);

}  // namespace RemovePunchHole
