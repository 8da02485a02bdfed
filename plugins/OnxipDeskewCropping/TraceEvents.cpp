// The trace provider {BA912BAB-AA55-4E6D-A79B-587D5E8E70AF}: registered at
// the first attach, its enable state kept from the enable callback.
#include "plugins/OnxipDeskewCropping/TraceEvents.h"

#include "platform/base/SystemInfo.h"
#include "platform/log/Etw.h"

#include <atomic>

namespace onxdc {

namespace {

constexpr plat::GUID kProvider = {0xBA912BAB, 0xAA55, 0x4E6D, {0xA7, 0x9B, 0x58, 0x7D, 0x5E, 0x8E, 0x70, 0xAF}};
constexpr uint64_t kKeyword = 0x8000000000000000ull;
constexpr uint8_t kLevel = 4;

// Atomic because the enable callback can run on another thread while units are writing events.
std::atomic<plat::REGHANDLE> g_handle{0};
std::atomic<bool> g_enabled{false};
std::atomic<uint8_t> g_level{0};
std::atomic<uint64_t> g_matchAny{0};
std::atomic<uint64_t> g_matchAll{0};

void EtwEnableCallback(const plat::GUID*, plat::ULONG isEnabled, plat::UCHAR level, plat::ULONGLONG matchAny,
                       plat::ULONGLONG matchAll, plat::EVENT_FILTER_DESCRIPTOR*, void*) {
    // The filter values are stored before g_enabled is set, and g_enabled is cleared before they
    // are zeroed, so a first enable is not seen with its filters still unset. Other control codes
    // change nothing.
    if (isEnabled == plat::EVENT_CONTROL_CODE_ENABLE_PROVIDER) {
        g_level = level;
        g_matchAny = matchAny;
        g_matchAll = matchAll;
        g_enabled = true;
    } else if (isEnabled == plat::EVENT_CONTROL_CODE_DISABLE_PROVIDER) {
        g_enabled = false;
        g_level = 0;
        g_matchAny = 0;
        g_matchAll = 0;
    }
}

int32_t RegisterEtwProvider() {
    // A held handle makes a repeated call a no-op. After a failed registration the handle stays 0,
    // so a later call tries again.
    if (g_handle != 0) return 0;
    plat::REGHANDLE handle = 0;
    const plat::ULONG rc = plat::EventRegister(&kProvider, &EtwEnableCallback, nullptr, &handle);
    if (rc == 0) g_handle = handle;
    return static_cast<int32_t>(rc);
}

// Level 0 or at least 4, bit 63 among the match-any keywords and no
// match-all keyword beyond bit 63.
bool EventEnabled() {
    // Both tests are needed: the callback can run before EventRegister returns, when g_enabled is
    // already true but g_handle is still 0.
    if (!g_enabled || g_handle == 0) return false;
    const uint8_t level = g_level;
    return (level == 0 || level >= kLevel) && (g_matchAny & kKeyword) != 0 && (g_matchAll & ~kKeyword) == 0;
}

void Write(uint16_t id, const int32_t* result) {
    if (!EventEnabled()) return;
    // Start id 101 is odd and gets opcode 10; its stop id 102 gets 11.
    const plat::EVENT_DESCRIPTOR descriptor{id, 0, 9, kLevel, static_cast<uint8_t>(id % 2 ? 10 : 11), 0, kKeyword};
    plat::EVENT_DATA_DESCRIPTOR data{};
    // The descriptor keeps the address of the result, not a copy, so the value must live until
    // EventWrite returns.
    if (result) plat::EventDataDescCreate(&data, result, sizeof *result);
    plat::EventWrite(g_handle, &descriptor, result ? 1 : 0, result ? &data : nullptr);
}

}  // namespace

int32_t RegisterEtwProviderForVersion(uint32_t majorVersion) {
    // Version 5 gives 50 without touching the handle; 6 registers.
    if (majorVersion <= 5) return 50;
    return RegisterEtwProvider();
}

int32_t RegisterEtwProviderIfVista() { return RegisterEtwProviderForVersion(plat::GetOsVersion().major); }

void UnregisterEtwProvider() {
    // The exchange lets just one caller obtain the handle, so a repeated call does not unregister
    // it twice.
    const plat::REGHANDLE handle = g_handle.exchange(0);
    if (handle != 0) plat::EventUnregister(handle);
    g_enabled = false;
}

void WriteUnitStart(uint16_t startId) { Write(startId, nullptr); }

void WriteUnitStop(uint16_t startId, int32_t result) { Write(static_cast<uint16_t>(startId + 1), &result); }

}  // namespace onxdc
