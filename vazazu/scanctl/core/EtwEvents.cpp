// The event-tracing provider around DS_Entry.
#include "vazazu/scanctl/core/EtwEvents.h"

#include "platform/log/Etw.h"

namespace {

constexpr plat::GUID kProviderId = {0x360E436E, 0xCD1B, 0x4AE3, {0xA8, 0x7B, 0x07, 0xD0, 0xF3, 0xBC, 0xD0, 0x95}};
constexpr ULONGLONG kKeyword = 0x8000000000000000ull;
constexpr plat::EVENT_DESCRIPTOR kBeforeCall = {101, 0, 9, 4, 11, 1, kKeyword};
constexpr plat::EVENT_DESCRIPTOR kAfterCall = {102, 0, 9, 4, 12, 1, kKeyword};

struct ProviderState {
    plat::REGHANDLE handle = 0;
    bool enabled = false;
    UCHAR level = 0;
    ULONGLONG anyMask = 0;
    ULONGLONG allMask = 0;
} g_provider;

void EnableCallback(const plat::GUID*, ULONG isEnabled, UCHAR level, ULONGLONG matchAny, ULONGLONG matchAll,
                    plat::EVENT_FILTER_DESCRIPTOR*, void*) {
    g_provider.enabled = isEnabled == plat::EVENT_CONTROL_CODE_ENABLE_PROVIDER;
    g_provider.level = level;
    g_provider.anyMask = matchAny;
    g_provider.allMask = matchAll;
}

}  // namespace

void RegisterDsProvider() {
    if (g_provider.handle == 0) plat::EventRegister(&kProviderId, &EnableCallback, nullptr, &g_provider.handle);
}

void UnregisterDsProvider() {
    if (g_provider.handle != 0) plat::EventUnregister(g_provider.handle);
    g_provider = ProviderState{};
}

bool DsEventsEnabled() {
    const ProviderState& p = g_provider;
    return p.handle != 0 && p.enabled && (p.level == 0 || p.level >= 4) && (p.anyMask & kKeyword) != 0 &&
           (p.allMask == 0 || p.allMask == kKeyword);
}

void WriteDsEntryBegin(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG) {
    plat::EVENT_DATA_DESCRIPTOR data[3];
    plat::EventDataDescCreate(&data[0], &DG, sizeof DG);
    plat::EventDataDescCreate(&data[1], &DAT, sizeof DAT);
    plat::EventDataDescCreate(&data[2], &MSG, sizeof MSG);
    plat::EventWrite(g_provider.handle, &kBeforeCall, 3, data);
}

void WriteDsEntryEnd(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_UINT16 returnCode) {
    plat::EVENT_DATA_DESCRIPTOR data[4];
    plat::EventDataDescCreate(&data[0], &DG, sizeof DG);
    plat::EventDataDescCreate(&data[1], &DAT, sizeof DAT);
    plat::EventDataDescCreate(&data[2], &MSG, sizeof MSG);
    plat::EventDataDescCreate(&data[3], &returnCode, sizeof returnCode);
    plat::EventWrite(g_provider.handle, &kAfterCall, 4, data);
}
