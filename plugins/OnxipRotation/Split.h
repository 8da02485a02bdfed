// The "Split-Page" unit: cuts every image of a page that is marked for
// splitting (split count 1) into two halves, keeps one and hands the other
// to the page the core queued behind it for that purpose, which then joins
// the pipeline after this unit.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace Split {

// The process function: 1 when there is nothing to split (off, the page
// not marked, no receiving page or one that is filled already), 0 when the
// page was split, else the failure of a core call or an allocation.
int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext);

}  // namespace Split
