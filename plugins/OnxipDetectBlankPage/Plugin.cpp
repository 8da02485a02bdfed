// OnxipDetectBlankPage: the plug-in entry with its two blank-page units and
// six parameters (DetectBlankPage.cpp); the shutdown releases OnxHelper.
#include "plugins/OnxipDetectBlankPage/DetectBlankPage.h"
#include "plugins/OnxipDetectOrientation/services/HelperBinding.h"
#include "plugins/LeastForm/LeastForm.h"

#include "pipeline/include/OnxipParamIds.h"
#include "platform/module/Module.h"

#include <atomic>
#include <iterator>
#include <string>

namespace {

OnxipIpunitEntry g_units[] = {
    {0x005, blank::kFirstOrder, "Detect-Blank-Page-1", &blank::Process, 0, 0, 0x1C, 0x01, 0, {0, 0}},
    {0x005, blank::kSecondOrder, "Detect-Blank-Page-2", &blank::Process, 0, 0, 0x1C, 0x01, 0, {0, 0}},
};

OnxipParamEntry g_params[] = {
    {ONXIP_PARAM_BLANK_PAGE_ENABLE, 1, 1, 0, 1, 3, nullptr},  // detection on
    {ONXIP_PARAM_BLANK_PAGE_PRCSTP, 0, 1, 0, 2, 3, nullptr},  // PrcStp
    {ONXIP_PARAM_BLANK_PAGE_EDGEW, 0, 3, 0, 30, 3, nullptr},  // edgeW
    {ONXIP_PARAM_BLANK_PAGE_SENS, 0, 1, -5, 5, 3, nullptr},   // Sens
    {ONXIP_PARAM_BLANK_PAGE_METHOD, 0, 1, 0, 2, 3, nullptr},  // method
    {ONXIP_PARAM_BLANK_PAGE_BLEEDI, 0, 1, 0, 1, 3, nullptr},  // BLEEDi
    {0, 0, 0, 0, 0, 0, nullptr},                              // end of the table, not counted
};

int32_t Shutdown(OnxipIpunitInfo*) { return Binarization::UnloadOnxHelper(); }

plat::HMODULE g_module = nullptr;
std::string g_moduleFile;
std::atomic<int32_t> g_attachCount{0};

}  // namespace

// The plug-in entry: fills the descriptor (35 for null, 33 for a wrong size).
ONXIP_PLUGIN_EXPORT int32_t OnxipIpunitInit(OnxipIpunitInfo* info) {
    return onxip_plugin::FillDescriptor(info, "OnxipDetectBlankPage", 0x00070001, 0x000D0000, g_units,
                                        std::size(g_units), g_params, std::size(g_params) - 1, &Shutdown);
}

// Records the module's handle and file at its first attach and counts the
// attachments (never below 0).
ONXIP_PLUGIN_EXPORT plat::BOOL DllMain(plat::HMODULE module, plat::DWORD reason, void*) {
    if (reason == plat::DLL_PROCESS_ATTACH && g_attachCount.fetch_add(1) == 0) {
        g_module = module;
        g_moduleFile = plat::ModuleFileName(module);
    } else if (reason == plat::DLL_PROCESS_DETACH) {
        int32_t n = g_attachCount.load();
        while (n > 0 && !g_attachCount.compare_exchange_weak(n, n - 1)) {
        }
    }
    return 1;
}
