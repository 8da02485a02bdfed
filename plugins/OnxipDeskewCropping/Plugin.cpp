// OnxipDeskewCropping: the plug-in entry with its seven units and sixteen
// parameters, its start-up and tear-down, and the module entry.
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipParamIds.h"
#include "platform/base/Types.h"
#include "platform/kernel/Sync.h"
#include "platform/module/Module.h"
#include "plugins/LeastForm/LeastForm.h"
#include "plugins/OnxipDeskewCropping/PluginState.h"
#include "plugins/OnxipDeskewCropping/TraceEvents.h"
#include "plugins/OnxipDeskewCropping/advanced/SinCosTable.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/CropEntry.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/CroppingLibrary.h"
#include "plugins/OnxipDeskewCropping/units/CarrierSheet.h"
#include "plugins/OnxipDeskewCropping/units/ContentsDeskew.h"
#include "plugins/OnxipDeskewCropping/units/DeskewCropDuplex.h"
#include "plugins/OnxipDeskewCropping/units/DeskewCropping.h"
#include "plugins/OnxipDeskewCropping/units/RQMXCheck.h"
#include "plugins/OnxipDeskewCropping/units/RemovePunchHole.h"
#include "plugins/OnxipDeskewCropping/units/RemoveStreakNoise.h"

#include <climits>
#include <iterator>
#include <new>

namespace {

using onxdc::LockSlot;

using UnitBody = int32_t (*)(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit,
                             const OnxipIpunitExtInfo* ext);

int32_t DeskewCroppingBody(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    return DeskewCropping::Process(ext, pl, page);
}

// The registered process function of a unit: its start event, the body, its
// stop event with the body's result, which it returns unchanged.
template <UnitBody Body, uint16_t StartEvent>
int32_t UnitEntry(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext) {
    onxdc::WriteUnitStart(StartEvent);
    const int32_t result = Body(pl, page, unit, ext);
    onxdc::WriteUnitStop(StartEvent, result);
    return result;
}

OnxipIpunitEntry g_units[] = {
    {0x021, 0x10000, "Remove-Streak-Noise", &UnitEntry<&RemoveStreakNoise::Process, onxdc::kEventStreakNoise>, 0, 0,
     0x1C, 0x01, 1, {0, 0}},
    {0x002, 0x11000, "Carrier-Sheet", &UnitEntry<&CarrierSheet::Process, onxdc::kEventCarrierSheet>, 0, 0, 0x1C, 0x01,
     1, {0, 0}},
    {0x002, 0x11800, "Deskew-Crop-Duplex", &UnitEntry<&DeskewCropDuplex::Process, onxdc::kEventDeskewCropDuplex>, 0, 0,
     0x1C, 0x01, 1, {0, 0}},
    {0x002, 0x12000, "Deskew-Crop", &UnitEntry<&DeskewCroppingBody, onxdc::kEventDeskewCrop>, 0, 0, 0x1C, 0x01, 1,
     {0, 0}},
    {0x003, 0x15000, "RQMX", &UnitEntry<&RQMXCheck::Process, onxdc::kEventRQMX>, 0, 0, 0x1C, 0x01, 0, {0, 0}},
    {0x014, 0x15800, "Remove-Punch-Hole", &UnitEntry<&RemovePunchHole::Process, onxdc::kEventPunchHole>, 0, 0, 0x1C,
     0x01, 1, {0, 0}},
    {0x023, 0x16800, "Contents-Deskew", &UnitEntry<&ContentsDeskew::Process, onxdc::kEventContentsDeskew>, 0, 0, 0x1C,
     0x01, 1, {0, 0}},
};

constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
OnxipParamEntry g_params[] = {
    {ONXIP_PARAM_RMVSTK_IP_ENABLE, 0, 1, 0, 1, 3, nullptr},              // RemoveStreakNoise
    {ONXIP_PARAM_CROP_MODE, 0, 1, 0, 2, 7, nullptr},                     // CropMode
    {ONXIP_PARAM_CROP_ERROR_REPORT, 0, 1, 0, 2, 7, nullptr},             // CropErrorReport
    {ONXIP_PARAM_CROP_FLAGS, 3, 1, 0, kMax, 7, nullptr},                 // CropFlags
    {ONXIP_PARAM_OVER_UNDER_CROP_LENGTH, 0, 1, kMin, kMax, 7, nullptr},  // OverUnderCropLength
    {ONXIP_PARAM_DUPLEX_CROP_SIDES, 0, 1, 0, 3, 7, nullptr},             // DuplexCropSides
    {ONXIP_PARAM_TORN_EDGE_FILL, 0, 1, 0, 3, 7, nullptr},                // TornEdgeFill
    {ONXIP_PARAM_TORN_EDGE_FILL_MODE, 3, 1, 0, 3, 7, nullptr},           // TornEdgeFillMode
    {ONXIP_PARAM_CROP_ENGINE, 0, 1, 0, 1, 7, nullptr},                   // CropEngine
    {ONXIP_PARAM_CROP_CS_MODE, 0, 1, -14, 33, 7, nullptr},               // CarrierSheetMode
    {ONXIP_PARAM_CROP_CS_JOB, 0, -1, 0, static_cast<int32_t>(sizeof(CarrierSheet::CarrierSheetJob)), 7, nullptr},
    {ONXIP_PARAM_RQMX_CHECK, 0, 1, 0, 1, 3, nullptr},                    // RQMXCheck
    {ONXIP_PARAM_RQMX_ACTION, 0, 1, 0, 2, 3, nullptr},                   // RQMXAction
    {ONXIP_PARAM_PUNCH_HOLE_REMOVE, 0, 1, 0, 2, 3, nullptr},             // PunchHoleRemove
    {ONXIP_PARAM_PUNCH_HOLE_OUTPUT_KINDS_ONLY, 0, 1, 0, 1, 3, nullptr},  // PunchHoleOutputKindsOnly
    {ONXIP_PARAM_CONTENTS_DESKEW, 0, 1, 0, 1, 7, nullptr},               // ContentsDeskew
};

LockSlot* const kLockSlots[] = {&onxdc::CarrierEngineLock, &onxdc::CarrierJobLock, &onxdc::SinCosTableLock,
                                &onxdc::GorbCropLock, &onxdc::ContentsDeskewLock};

int g_attachCount = 0;

}  // namespace

namespace onxdc {

// The core unloads the plug-in: the carrier-sheet engine, the advanced
// engine's table and the GorbCrop engine's cached state go. The cropping
// library stays until the tear-down.
int32_t OnxipIpunitShutdown(OnxipIpunitInfo*) {
    onxdc::SysDep::UnloadLib();
    advanced::FreeSinCosTable();
    gorbcrop::GorbCrpRelease();
    return 0;
}

int32_t PluginStartup() {
    for (LockSlot* slot : kLockSlots) {
        if (*slot) continue;
        auto* lock = new (std::nothrow) plat::CRITICAL_SECTION;
        if (!lock) continue;
        plat::InitializeCriticalSection(lock);
        *slot = lock;
    }
    ResetDefaultLutSet();
    return 0;
}

void PluginTeardown() {
    gorbcrop::FreeTz4Crppr();
    advanced::FreeSinCosTable();
    gorbcrop::GorbCrpRelease();
    for (auto it = std::rbegin(kLockSlots); it != std::rend(kLockSlots); ++it) {
        LockSlot* slot = *it;
        if (!*slot) continue;
        plat::DeleteCriticalSection(*slot);
        delete *slot;
        *slot = nullptr;
    }
    UnregisterEtwProvider();
}

}  // namespace onxdc

// The plug-in entry: 35 for a null descriptor, 33 for a wrong size word;
// otherwise the descriptor is filled, the locks and DefaultLutSet made, and
// the result is 0.
ONXIP_PLUGIN_EXPORT int32_t OnxipIpunitInit(OnxipIpunitInfo* info) {
    const int32_t rc = onxip_plugin::FillDescriptor(info, "OnxipDeskewCropping", 0x00070001, 0x000D0000, g_units,
                                                    std::size(g_units), g_params, std::size(g_params),
                                                    &onxdc::OnxipIpunitShutdown);
    if (rc != ONXIP_OK) return rc;
    return onxdc::PluginStartup();
}

// The module entry: the trace provider at the first attach, the tear-down
// at the last detach.
extern "C" __attribute__((visibility("default"))) plat::BOOL DllMain(plat::HMODULE module, plat::DWORD reason, void*) {
    onxdc::KeepPluginModule(module);
    if (reason == plat::DLL_PROCESS_ATTACH) {
        if (g_attachCount == 0) onxdc::RegisterEtwProviderIfVista();
        ++g_attachCount;
    } else if (reason == plat::DLL_PROCESS_DETACH) {
        const int before = g_attachCount--;
        if (before <= 1) {
            onxdc::PluginTeardown();
            g_attachCount = 0;
        }
    }
    return plat::TRUE;
}
