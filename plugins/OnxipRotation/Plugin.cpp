// OnxipRotation, the page-geometry plug-in: its entry with nine units and 34
// parameters, and its event-tracing provider. The units live in files of
// their own: splitting (Split.cpp), turning (Rotation.cpp), trimming
// (Trim.cpp), inversion (ReverseColor.cpp), edge painting (EraseEdge.cpp),
// the resolution change (ChangeResolution.cpp) and zone cropping
// (ZoneCropping.cpp).
#include "plugins/OnxipRotation/ChangeResolution.h"
#include "plugins/OnxipRotation/EraseEdge.h"
#include "plugins/OnxipRotation/ReverseColor.h"
#include "plugins/OnxipRotation/Rotation.h"
#include "plugins/OnxipRotation/Split.h"
#include "plugins/OnxipRotation/Trim.h"
#include "plugins/OnxipRotation/ZoneCropping.h"
#include "plugins/LeastForm/LeastForm.h"
#include "plugins/LeastForm/TraceProvider.h"

#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipParamIds.h"
#include "platform/module/Module.h"
#include "platform/outside/OnxipShare/ImagePrimitives.h"

#include <atomic>
#include <climits>
#include <iterator>
#include <string>

namespace {

// {2A0C669F-861E-4FE3-B111-CA8D6219E2C0}
onxip_plugin::TraceProvider g_trace({0x2A0C669F, 0x861E, 0x4FE3, {0xB1, 0x11, 0xCA, 0x8D, 0x62, 0x19, 0xE2, 0xC0}});

// A unit's process function inside its start event (StartId) and end event
// (StartId + 1).
template <OnxipIpunitProc Fn, uint16_t StartId>
constexpr OnxipIpunitProc Traced = &onxip_plugin::ProcessWithTrace<g_trace, Fn, StartId>;

OnxipIpunitEntry g_units[] = {
    {0x1A, 0x17000, "Split-Page", Traced<&Split::Process, 101>, 0, 0, 0x1C, 0x01, 0, {0, 0}},
    {0x17, 0x98000, "Rotate-Page", Traced<&rotation::Process, 103>, 0, 0, 0x1C, 0x01, 3, {0, 0}},
    {0x19, 0x18000, "Trim-Page", Traced<&OnxipIpunitProcess_Trim, 105>, 0, 0, 0x1C, 0x01, 1, {0, 0}},
    {0x1E, 0x9A000, "Reverse-Color", Traced<&ReverseColor::Process, 107>, 0, 0, 0x1C, 0x01, 3, {0, 0}},
    {0x18, 0x9B000, "Erase-Edge", Traced<&EraseEdge::Process, 109>, 0, 0, 0x1C, 0x01, 3, {0, 0}},
    {0x1F, CustReso::kFirstOrder, "Change-Resolution-1", Traced<&CustReso::Process, 111>, 0, 0, 0x1C, 0x01, 1, {0, 0}},
    {0x1F, CustReso::kSecondOrder, "Change-Resolution-2", Traced<&CustReso::Process, 111>, 0, 0, 0x1C, 0x01, 3, {0, 0}},
    {0x25, zone_cropping::kFirstOrder, "Zone-Cropping-1", &zone_cropping::Process, 0, 0, 0x1C, 0x01, 3, {0, 0}},
    {0x25, zone_cropping::kSecondOrder, "Zone-Cropping-2", &zone_cropping::Process, 0, 0, 0x1C, 0x01, 3, {0, 0}},
};

constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
OnxipParamEntry g_params[] = {
    {ONXIP_PARAM_RESULT_LOG_PATH, 0, ONXIP_PARAM_KIND_PATH, 0, 1036, 7, nullptr},
    {ONXIP_PARAM_SETTINGS_PATH_1, 0, ONXIP_PARAM_KIND_PATH, 0, 1036, 7, nullptr},
    {ONXIP_PARAM_SETTINGS_PATH_2, 0, ONXIP_PARAM_KIND_PATH, 0, 1036, 7, nullptr},
    {ONXIP_PARAM_SETTINGS_PATH_3, 0, ONXIP_PARAM_KIND_PATH, 0, 1036, 7, nullptr},
    {ONXIP_PARAM_OUTPUT_AREA, 0, -9, 0, 20, 7, nullptr},
    {ONXIP_PARAM_SPLIT_ENABLE, 0, 1, 0, 1, 3, nullptr},
    {ONXIP_PARAM_SPLIT_BACK_SIDE_ORDER, 0, 1, 0, 2, 7, nullptr},
    {ONXIP_PARAM_SPLIT_FOLLOW_ROTATION, 0, 1, 0, 2, 3, nullptr},
    {ONXIP_PARAM_ROTATE_SETUP, 10, 1, 0, 1024, 7, nullptr},
    {ONXIP_PARAM_ROTATE_ENABLE, 1, 1, 0, 2, 0, nullptr},
    {ONXIP_PARAM_ROTATE_OUTPUT_KINDS_ONLY, 1, 1, 0, 1, 0, nullptr},
    {ONXIP_PARAM_TRIM_ENABLE, 0, 1, 0, 2, 0, nullptr},
    {ONXIP_PARAM_TRIM_OUTPUT_KINDS_ONLY, 1, 1, 0, 1, 0, nullptr},
    {ONXIP_PARAM_TRIM_FILL, 0, 1, 0, 255, 0, nullptr},
    {ONXIP_PARAM_TRIM_TOP, kMin, 1, kMin, kMax, 0, nullptr},
    {ONXIP_PARAM_TRIM_BOTTOM, kMin, 1, kMin, kMax, 0, nullptr},
    {ONXIP_PARAM_TRIM_LEFT, kMin, 1, kMin, kMax, 0, nullptr},
    {ONXIP_PARAM_TRIM_RIGHT, kMin, 1, kMin, kMax, 0, nullptr},
    {ONXIP_PARAM_REVERSE_COLOR, 0, 1, 0, 1, 0, nullptr},
    {ONXIP_PARAM_ERASE_EDGE_ENABLE, 0, 1, 0, 1, 0, nullptr},
    {ONXIP_PARAM_ERASE_EDGE_OUTPUT_KINDS_ONLY, 1, 1, 0, 1, 0, nullptr},
    {ONXIP_PARAM_ERASE_EDGE_COLOR, 0, 1, -1, 16777215, 0, nullptr},
    {ONXIP_PARAM_ERASE_EDGE_TOP, 0, 1, kMin, kMax, 0, nullptr},
    {ONXIP_PARAM_ERASE_EDGE_BOTTOM, 0, 1, kMin, kMax, 0, nullptr},
    {ONXIP_PARAM_ERASE_EDGE_LEFT, 0, 1, kMin, kMax, 0, nullptr},
    {ONXIP_PARAM_ERASE_EDGE_RIGHT, 0, 1, kMin, kMax, 0, nullptr},
    // Listed twice in the table, with the same values.
    {ONXIP_PARAM_ERASE_EDGE_OUTPUT_KINDS_ONLY, 1, 1, 0, 1, 0, nullptr},
    {ONXIP_PARAM_RESOLUTION_DPI, 0, 1, 0, 1200, 0, nullptr},
    {ONXIP_PARAM_RESOLUTION_INTERPOLATION, 1, 1, 0, 2, 0, nullptr},
    {ONXIP_PARAM_ZONE_CROP_MODE, 0, 1, 0, 2, 3, nullptr},
    {ONXIP_PARAM_ZONE_CROP_MIN_SIZE, 2000, 1, 1000, 100000, 7, nullptr},
    {ONXIP_PARAM_ZONE_CROP_AREA, 0, -9, 0, 20, 0, nullptr},
    {ONXIP_PARAM_ZONE_CROP_TOLERANCE, 103, 1, 100, 200, 7, nullptr},
    {ONXIP_PARAM_ZONE_CROP_FLAGS, 0, 1, kMin, kMax, 7, nullptr},
    {0, 0, 0, 0, 0, 0, nullptr},  // end of the table, not counted
};

int32_t Shutdown(OnxipIpunitInfo*) { return 0; }

// The module's handle and file name, recorded at its first attach.
plat::HMODULE g_module = nullptr;
std::string g_moduleFile;
std::atomic<int32_t> g_attachCount{0};

}  // namespace

// The plug-in entry: fills the descriptor (35 for null, 33 for a wrong
// size, OnxipShare untouched then) and sets up OnxipShare.
ONXIP_PLUGIN_EXPORT int32_t OnxipIpunitInit(OnxipIpunitInfo* info) {
    const int32_t rc = onxip_plugin::FillDescriptor(info, "OnxipRotation", 0x00060001, 0x00040000, g_units,
                                                    std::size(g_units), g_params, std::size(g_params) - 1, &Shutdown);
    if (rc != ONXIP_OK) return rc;
    OnxipShareInit();
    return ONXIP_OK;
}

// Process attach and detach: the first attach records the module and
// registers the tracing provider, the last detach unregisters it.
ONXIP_PLUGIN_EXPORT plat::BOOL DllMain(plat::HMODULE module, plat::DWORD reason, void*) {
    if (reason == plat::DLL_PROCESS_ATTACH && g_attachCount.fetch_add(1) == 0) {
        g_module = module;
        g_moduleFile = plat::ModuleFileName(module);
        g_trace.Register();
    } else if (reason == plat::DLL_PROCESS_DETACH && g_attachCount.fetch_sub(1) == 1) {
        g_trace.Unregister();
    }
    return 1;
}
