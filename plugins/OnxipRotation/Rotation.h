// The "Rotate-Page" unit: turns the images of a stream to the page's
// reading orientation (the rotation code an earlier orientation step left)
// through OnxipShare, and marks the stream as turned.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace rotation {

// The process function: 1 when nothing is to be turned (turning off, the
// stream turned already, an upright or undecided code), else 0 or the
// failure of a core call or of the turn.
int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext);

// The rotation code for the stream: the per-stream code of the stream this
// one takes its zone from when the page's streams may differ (page integer
// 0x0F83 bit 0) and that code is set, else the page record's byte 67.
int32_t RotationCode(uint32_t page, uint32_t stream, const OnxipPageInfo& record);

}  // namespace rotation
