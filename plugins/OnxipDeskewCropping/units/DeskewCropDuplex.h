// The unit "Deskew-Crop-Duplex" (ip code 0x002, order 0x11800): crops the
// front and the back page of one sheet together.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace DeskewCropDuplex {

// The unit body.
int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext);

}  // namespace DeskewCropDuplex
