// The unit "RQMX" (ip code 0x003, order 0x15000): flags folded corners and
// poor crops.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace RQMXCheck {

// The unit body.
int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext);

}  // namespace RQMXCheck
