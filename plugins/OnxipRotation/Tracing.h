// The plug-in's event-tracing provider: units write a start event before
// their work and an end event with their 4-byte status after it, while a
// trace consumer enables the provider for level-4 events with keyword
// 0x8000000000000000.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace rotation_trace {

// Registers the provider (once; the module's first attach) and unregisters it.
void RegisterProvider();
void UnregisterProvider();

bool Enabled();
void WriteStart(uint16_t eventId);
void WriteEnd(uint16_t eventId, int32_t status);

// A unit's process function wrapped in its start event (startId) and end
// event (startId + 1).
template <OnxipIpunitProc Fn, uint16_t StartId>
int32_t Traced(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext) {
    const bool on = Enabled();
    if (on) WriteStart(StartId);
    const int32_t status = Fn(pl, page, unit, ext);
    if (on) WriteEnd(StartId + 1, status);
    return status;
}

}  // namespace rotation_trace
