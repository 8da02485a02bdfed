// Zone cropping: the two units of the page-geometry plug-in that cut a
// configured rectangle (the zone) out of a page's images.
#pragma once

#include "pipeline/include/OnxipRecords.h"

namespace zone_cropping {

// Unit orders: the first unit only marks the page, the second crops.
inline constexpr uint32_t kFirstOrder = 0xA000;
inline constexpr uint32_t kSecondOrder = 0x16CCC;

// The process function of both units.
int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext);

}  // namespace zone_cropping
