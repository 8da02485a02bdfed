// The "Reverse-Color" unit: inverts the images of a stream in place (every
// byte of each image replaced by its complement).
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace ReverseColor {

// The process function: 1 when inversion is off, else 0 or the failure of
// a core call. Only the stream's output kinds are inverted while the trim
// unit's ONXIP_PARAM_TRIM_OUTPUT_KINDS_ONLY is on.
int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext);

}  // namespace ReverseColor
