// The unit "Remove-Punch-Hole" (ip code 0x014, order 0x15800): covers
// punch holes.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace RemovePunchHole {

// The per-kind loop of the unit (the caller holds GorbCropLock): 0, 1, 34,
// 51, the folded engine error or a page-data error.
int32_t RunPunchHoleRemove(const OnxipIpunitExtInfo* ext, uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit,
                           const OnxipPageInfo& record, int32_t mode);

// The unit body.
int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext);

}  // namespace RemovePunchHole
