/*
 * Registers an event provider and writes the start and end events of the plug-in's units.
 * Registration and removal share g_handle under g_lock, where 0 means not registered, so repeated
 * calls of either do nothing more. EnableCallback reduces a consumer's request to g_enabled, which
 * Enabled reads without the lock on the path of each traced unit.
 */
#include "plugins/OnxipRotation/Tracing.h"

#include "platform/log/Etw.h"

#include <atomic>
#include <mutex>

namespace rotation_trace {

namespace {

// {2A0C669F-861E-4FE3-B111-CA8D6219E2C0}
constexpr plat::GUID kProviderId = {0x2A0C669F, 0x861E, 0x4FE3, {0xB1, 0x11, 0xCA, 0x8D, 0x62, 0x19, 0xE2, 0xC0}};
constexpr ULONGLONG kKeyword = 0x8000000000000000ull;
constexpr UCHAR kLevel = 4;

std::mutex g_lock;
plat::REGHANDLE g_handle = 0;
std::atomic<bool> g_enabled{false};

// Level 0 and an empty matchAny mask mean no restriction. A request at level 3 leaves tracing off,
// as does a matchAll bit other than kKeyword. The callback takes no lock, so it can run while
// RegisterProvider still holds g_lock.
void EnableCallback(const plat::GUID*, ULONG isEnabled, UCHAR level, ULONGLONG matchAny, ULONGLONG matchAll,
                    plat::EVENT_FILTER_DESCRIPTOR*, void*) {
    g_enabled = isEnabled == plat::EVENT_CONTROL_CODE_ENABLE_PROVIDER && (level == 0 || level >= kLevel) &&
                (matchAny == 0 || (matchAny & kKeyword) != 0) && (matchAll & ~kKeyword) == 0;
}

plat::EVENT_DESCRIPTOR Descriptor(uint16_t id) { return {id, 0, 0, kLevel, 0, 0, kKeyword}; }

}  // namespace

void RegisterProvider() {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_handle == 0) plat::EventRegister(&kProviderId, &EnableCallback, nullptr, &g_handle);
}

void UnregisterProvider() {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_handle != 0) plat::EventUnregister(g_handle);
    g_handle = 0;
    g_enabled = false;
}

bool Enabled() { return g_enabled.load(std::memory_order_relaxed); }

void WriteStart(uint16_t eventId) {
    const plat::EVENT_DESCRIPTOR d = Descriptor(eventId);
    plat::EventWrite(g_handle, &d, 0, nullptr);
}

void WriteEnd(uint16_t eventId, int32_t status) {
    const plat::EVENT_DESCRIPTOR d = Descriptor(eventId);
    plat::EVENT_DATA_DESCRIPTOR data;
    plat::EventDataDescCreate(&data, &status, sizeof status);
    plat::EventWrite(g_handle, &d, 1, &data);
}

}  // namespace rotation_trace
