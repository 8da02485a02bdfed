// OnxipDropoutColor: the plug-in entry with the Dropout-Color and
// Assist-Scan units and their 21 parameters (DropoutColor.cpp,
// AssistScan.cpp), and the plug-in's lifetime.
#include "plugins/OnxipDropoutColor/AssistScan.h"
#include "plugins/OnxipDropoutColor/DropoutColor.h"
#include "plugins/LeastForm/LeastForm.h"

#include "pipeline/include/OnxipParamIds.h"
#include "platform/module/Module.h"

#include <atomic>
#include <climits>
#include <iterator>
#include <string>

namespace {

OnxipIpunitEntry g_units[] = {
    {0x00C, 0x54000, "Dropout-Color", &DropoutColor::Process, 0, 0, 0x18, 0x00, 2, {0, 0}},
    {0x022, 0x51800, "Assist-Scan", &AssistScan::Process, 0, 0, 0x1C, 0x01, 0, {0, 0}},
};

constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
OnxipParamEntry g_params[] = {
    {ONXIP_PARAM_DROPOUTCOLOR_IP_ENABLE, 1, 1, 0, 1, 0, nullptr},     // Dropout-Color on
    {ONXIP_PARAM_DROPOUTCOLOR_COLOR, 2, 1, 1, 7, 0, nullptr},         // dropout mode
    {ONXIP_PARAM_DROPOUTCOLOR_KEY_COLORS, 0, -1, 0, 24, 0, nullptr},  // KeyColorRecord
    {ONXIP_PARAM_DROPOUTCOLOR_LEVEL, 50, 1, 0, 100, 0, nullptr},      // saturated dropout level
    {ONXIP_PARAM_ASSIST_ENABLE, 0, 1, 0, 1, 7, nullptr},              // assisted scanning on
    {ONXIP_PARAM_ASSIST_VARIANT_LIST, 0, -1, 0, 108, 7, nullptr},     // AssistVariantList
    {ONXIP_PARAM_ASSIST_TONE_LIMIT_1, 0, 1, kMin, kMax, 3, nullptr},
    {ONXIP_PARAM_ASSIST_TONE_LIMIT_2, 0, 1, kMin, kMax, 3, nullptr},
    {ONXIP_PARAM_ASSIST_SHADOW_STEP, 0, 1, kMin, kMax, 3, nullptr},
    {ONXIP_PARAM_ASSIST_HIGHLIGHT_STEP, 0, 1, kMin, kMax, 3, nullptr},
    {ONXIP_PARAM_ASSIST_BRIGHTNESS_STEP, 18, 1, kMin, kMax, 3, nullptr},
    {ONXIP_PARAM_ASSIST_CONTRAST_STEP, 18, 1, kMin, kMax, 3, nullptr},
    {ONXIP_PARAM_ASSIST_GAMMA_STEP, 0, 1, kMin, kMax, 3, nullptr},
    {ONXIP_PARAM_ASSIST_THRESHOLD_LIMIT_1, 0, 1, kMin, kMax, 3, nullptr},
    {ONXIP_PARAM_ASSIST_THRESHOLD_LIMIT_2, 0, 1, kMin, kMax, 3, nullptr},
    {ONXIP_PARAM_ASSIST_BIN_SENSITIVITY_STEP, 10, 1, kMin, kMax, 3, nullptr},
    {ONXIP_PARAM_ASSIST_FADING_COMPENSATION_STEP, 0, 1, kMin, kMax, 3, nullptr},
    {ONXIP_PARAM_ASSIST_CHARACTER_WIDTH_STEP, 0, 1, kMin, kMax, 3, nullptr},
    {ONXIP_PARAM_ASSIST_NOISE_FILTER_STEP, 0, 1, kMin, kMax, 3, nullptr},
    {ONXIP_PARAM_ASSIST_BACKGROUND_THRESHOLD_STEP, 10, 1, kMin, kMax, 3, nullptr},
    {ONXIP_PARAM_ASSIST_ATVQ_THRESHOLD_STEP, 10, 1, kMin, kMax, 3, nullptr},
    {0, 0, 0, 0, 0, 0, nullptr},  // end of the table, not counted
};

int32_t Shutdown(OnxipIpunitInfo*) { return 0; }

// The module's handle and file name, recorded at its first attach, and the
// count of attachments.
plat::HMODULE g_module = nullptr;
std::string g_moduleFile;
std::atomic<int32_t> g_attachCount{0};

}  // namespace

// The plug-in entry: fills the descriptor (35 for null, 33 for a wrong size)
// and creates the plug-in lock the first time.
ONXIP_PLUGIN_EXPORT int32_t OnxipIpunitInit(OnxipIpunitInfo* info) {
    const int32_t rc = onxip_plugin::FillDescriptor(info, "OnxipDropoutColor", 0x00040001, 0x00170000, g_units,
                                                    std::size(g_units), g_params, std::size(g_params) - 1, &Shutdown);
    if (rc != ONXIP_OK) return rc;
    dropout::CreateUnitLock();  // 39 when it exists already
    return ONXIP_OK;
}

// Process attach and detach: the last detach frees the saturation tables
// and the lock.
ONXIP_PLUGIN_EXPORT plat::BOOL DllMain(plat::HMODULE module, plat::DWORD reason, void*) {
    if (reason == plat::DLL_PROCESS_ATTACH && g_attachCount.fetch_add(1) == 0) {
        g_module = module;
        g_moduleFile = plat::ModuleFileName(module);
    } else if (reason == plat::DLL_PROCESS_DETACH && g_attachCount.fetch_sub(1) <= 1) {
        dropout::ReleasePluginState();
        g_attachCount = 0;
    }
    return 1;
}
