// OnxipDetectColor: the plug-in entry with the two colour-detection units,
// the stream switch and their eight parameters (DetectColor.cpp,
// SwitchStream.cpp).
#include "plugins/OnxipDetectColor/DetectColor.h"
#include "plugins/LeastForm/LeastForm.h"

#include "pipeline/include/OnxipParamIds.h"
#include "platform/module/Module.h"

#include <atomic>
#include <iterator>
#include <string>

namespace {

OnxipIpunitEntry g_units[] = {
    {0x007, detect_color::kFirstOrder, "Detect-Color-1", &detect_color::Process, 0, 0, 0x1C, 0x01, 0, {0, 0}},
    {0x007, detect_color::kSecondOrder, "Detect-Color-2", &detect_color::Process, 0, 0, 0x1C, 0x01, 0, {0, 0}},
    {0x024, 0x1C000, "Switch-Stream", &detect_color::SwitchStream, 0, 0, 0x1C, 0x01, 0, {0, 0}},
};

OnxipParamEntry g_params[] = {
    {ONXIP_PARAM_DETECT_COLOR_ENABLE, 0, 1, 0, 1, 2, nullptr},            // colour detection on
    {ONXIP_PARAM_DETECT_COLOR_ALLOWED_KINDS, 0, 1, 0, 28, 2, nullptr},    // output kinds allowed
    {ONXIP_PARAM_DETECT_COLOR_SENSITIVITY, 0, 1, -7, 7, 2, nullptr},      // sensitivity
    {ONXIP_PARAM_DETECT_COLOR_HUE, 0, 1, 0, 1, 2, nullptr},               // hue-weighted test
    {ONXIP_PARAM_DETECT_COLOR_UNUSED_5, 0, 1, 0, 1, 2, nullptr},          // no effect
    {ONXIP_PARAM_SWITCH_STREAM_ENABLE, 0, 1, 0, 1, 2, nullptr},           // stream switch on
    {ONXIP_PARAM_SWITCH_STREAM_LENGTH, 0, 1, 0, 0x7FFFFFFF, 2, nullptr},  // length threshold
    {ONXIP_PARAM_SWITCH_STREAM_UNUSED_3, 2, 1, 1, 2, 2, nullptr},         // not read
    {0, 0, 0, 0, 0, 0, nullptr},                                          // end of the table, not counted
};

int32_t Shutdown(OnxipIpunitInfo*) { return 0; }

// The module's handle and file name, recorded at its first attach, and
// the count of attachments.
plat::HMODULE g_module = nullptr;
std::string g_moduleFile;
std::atomic<int32_t> g_attachCount{0};

}  // namespace

// The plug-in entry: fills the descriptor (35 for null, 33 for a wrong size).
ONXIP_PLUGIN_EXPORT int32_t OnxipIpunitInit(OnxipIpunitInfo* info) {
    return onxip_plugin::FillDescriptor(info, "OnxipDetectColor", 0x00070001, 0x00070000, g_units, std::size(g_units),
                                        g_params, std::size(g_params) - 1, &Shutdown);
}

ONXIP_PLUGIN_EXPORT plat::BOOL DllMain(plat::HMODULE module, plat::DWORD reason, void*) {
    if (reason == plat::DLL_PROCESS_ATTACH && g_attachCount.fetch_add(1) == 0) {
        g_module = module;
        g_moduleFile = plat::ModuleFileName(module);
    } else if (reason == plat::DLL_PROCESS_DETACH) {
        g_attachCount.fetch_sub(1);
    }
    return 1;
}
