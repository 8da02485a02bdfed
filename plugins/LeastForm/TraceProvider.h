// A plug-in's event-tracing provider: registered at the module's first
// attach on systems whose major version is above 5, it writes a unit's
// start event before its work and its end event with the unit's 4-byte
// status after it, only while a trace consumer enables the provider at
// level 0 or 4 and above with keyword bit 63 and no other required keyword.
// ProcessWithTrace wraps a unit's process function in those two events.
#pragma once

#include "pipeline/include/OnxipRecords.h"
#include "platform/base/Guid.h"

#include <atomic>
#include <cstdint>

namespace onxip_plugin {

class TraceProvider {
public:
    explicit TraceProvider(const plat::GUID& id) : id_(id) {}

    // Registers the provider (once); 0, 50 on a system of major version 5
    // or below, or the registration's error.
    int32_t Register();
    int32_t RegisterForVersion(uint32_t majorVersion);
    void Unregister();
    bool Enabled() const;
    // Events on channel 9, level 4, keyword bit 63: the start event (opcode
    // 10, no data) and the end event (opcode 11, the status).
    void WriteStart(uint16_t eventId) const;
    void WriteEnd(uint16_t eventId, int32_t status) const;

    // The enable state a trace consumer gives (from the enable callback).
    void OnEnable(uint32_t isEnabled, uint8_t level, uint64_t matchAny, uint64_t matchAll);

private:

    plat::GUID id_;
    std::atomic<uint64_t> handle_{0};
    std::atomic<bool> enabled_{false};
    std::atomic<uint8_t> level_{0};
    std::atomic<uint64_t> matchAny_{0};
    std::atomic<uint64_t> matchAll_{0};
};

// The process function a traced unit puts into its unit table: the worker
// inside the provider's start event (StartId, no data) and end event
// (StartId + 1, the worker's status), both written only while the provider
// is enabled. The worker's status is passed on unchanged.
template <TraceProvider& Provider, OnxipIpunitProc Worker, uint16_t StartId = 101>
int32_t ProcessWithTrace(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext) {
    const bool on = Provider.Enabled();
    if (on) Provider.WriteStart(StartId);
    const int32_t status = Worker(pl, page, unit, ext);
    if (on) Provider.WriteEnd(StartId + 1, status);
    return status;
}

}  // namespace onxip_plugin
