// The unit "RQMX" (ip code 0x003, order 0x15000): flags folded corners and
// poor crops.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace RQMXCheck {

// The engine call of the unit (the caller holds GorbCropLock): the page's
// RQMX state is set and the record stored. 0, 34, 51, a page-data error or
// the folded engine error.
int32_t RunRQMXCheck(const OnxipIpunitExtInfo* ext, OnxipPageInfo* record, uint32_t pl, uint32_t page);

// The unit body: 0, 1, 34, 115 (a failed check with RQMXAction 2), the
// folded engine error or a page-data error.
int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext);

}  // namespace RQMXCheck
