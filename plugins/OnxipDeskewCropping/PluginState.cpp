// The plug-in's locks, its identity LUT set and the module it came from.
#include "plugins/OnxipDeskewCropping/PluginState.h"

#include "pipeline/include/OnxipRecords.h"
#include "platform/kernel/Sync.h"
#include "platform/module/Module.h"

#include <cstring>
#include <string>

namespace onxdc {

// Each slot stays null until PluginStartup fills it and is null again after PluginTeardown; in
// between, a slot whose allocation failed also stays null.
LockSlot CarrierEngineLock = nullptr;
LockSlot CarrierJobLock = nullptr;
LockSlot SinCosTableLock = nullptr;
LockSlot GorbCropLock = nullptr;
LockSlot ContentsDeskewLock = nullptr;

uint8_t DefaultLutSet[kDefaultLutSetSize];

namespace {

void* g_module = nullptr;
char g_moduleFileName[260] = {};

}  // namespace

int32_t EnterUnitLock(LockSlot* slot) {
    if (!slot || !*slot) return ONXIP_ERR_INVALID_ARG;
    plat::EnterCriticalSection(*slot);
    return ONXIP_OK;
}

// Call it only after EnterUnitLock on the same slot returned 0, as ScopedUnitLock does through
// held_.
int32_t LeaveUnitLock(LockSlot* slot) {
    if (!slot || !*slot) return ONXIP_ERR_INVALID_ARG;
    plat::LeaveCriticalSection(*slot);
    return ONXIP_OK;
}

void ResetDefaultLutSet() {
    // The zero fill also supplies the low bytes 5 and 7, so 01 00 reads as 256.
    std::memset(DefaultLutSet, 0, sizeof DefaultLutSet);
    DefaultLutSet[4] = 1;  // entry count 256, big-endian
    DefaultLutSet[6] = 1;  // output range 256, big-endian
    // Entry 5 of table 2 lies at 10 + 512 + 5 = 527; the last write hits byte 1033, the array's
    // end.
    for (size_t table = 0; table < 4; ++table)
        for (size_t i = 0; i < 256; ++i) DefaultLutSet[10 + table * 256 + i] = static_cast<uint8_t>(i);
}

void* PluginModuleHandle() { return g_module; }

const char* PluginModuleFileName() { return g_moduleFileName; }

void KeepPluginModule(void* module) {
    // The first non-null handle wins.
    if (g_module) return;
    g_module = module;
    plat::GetModuleFileNameA(static_cast<plat::HMODULE>(module), g_moduleFileName, sizeof g_moduleFileName);
}

}  // namespace onxdc
