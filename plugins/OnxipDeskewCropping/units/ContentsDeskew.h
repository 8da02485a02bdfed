// The unit "Contents-Deskew" (ip code 0x023, order 0x16800): straightens a
// page by the skew of its printed content.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace ContentsDeskew {

// The unit body.
int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext);

}  // namespace ContentsDeskew
