// The units of the dropout-colour plug-in and the state they share:
// "Dropout-Color" makes the grey image of a page from its colour image so
// that a chosen ink colour vanishes; "Assist-Scan" (AssistScan.h) sets the
// per-page tone and threshold values and makes the variant pages of an
// assisted scan.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>
#include <mutex>

namespace dropout {

struct Plane;

// Mode 7 at the dropout level (0..100), through the plug-in's table cache:
// 0, 1793 when every cache slot holds another level's table in use, 34 when
// a table's memory cannot be had.
int32_t DropoutSaturatedColor(int32_t level, const Plane& colour, const Plane& grey);

// The plug-in lock: created by the first OnxipIpunitInit (0; 39 when it
// exists; 34 without memory), deleted at the last detach with the cache.
int32_t CreateUnitLock();
std::mutex* UnitLock();
void ReleasePluginState();

}  // namespace dropout

namespace DropoutColor {

// The Dropout-Color unit: 1 nothing to do (off, mode 4, a grey page), 0
// done, 51 no pixels, 52 not a 24-bit image, or the failing call's code.
int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext);

}  // namespace DropoutColor
