// OnxipBackgroundSmoothing: the plug-in entry with its one unit and three
// parameters (BGSmoothing.cpp, on the colour cluster analysis of
// ColorAnalysis.cpp and the passes of ColorSmoothing.cpp), and its
// event-tracing provider.
#include "plugins/OnxipBackgroundSmoothing/BGSmoothing.h"
#include "plugins/LeastForm/LeastForm.h"
#include "plugins/LeastForm/TraceProvider.h"

#include "pipeline/include/OnxipParamIds.h"
#include "platform/module/Module.h"
#include "platform/outside/OnxipShare/ImagePrimitives.h"

#include <atomic>
#include <iterator>

namespace {

// {42C50EF3-30CB-433B-84C3-8F8D3F842E31}
onxip_plugin::TraceProvider g_trace({0x42C50EF3, 0x30CB, 0x433B, {0x84, 0xC3, 0x8F, 0x8D, 0x3F, 0x84, 0x2E, 0x31}});
std::atomic<int32_t> g_attachCount{0};

OnxipIpunitEntry g_units[] = {
    {0x009, 0x52000, "BG-Smoothing", &onxip_plugin::ProcessWithTrace<g_trace, &BGSmoothing::Process>, 0, 0, 0x1C,
     0x00, 1, {0, 0}},
};

OnxipParamEntry g_params[] = {
    {ONXIP_PARAM_BACKGROUNDSMOOTHING_IP_ENABLE, 0, 1, 0, 1, 0, nullptr},  // smoothing on
    {ONXIP_PARAM_BACKGROUNDSMOOTHING_MODE, 0, 1, 0, 1, 0, nullptr},       // 1 also turns the main colour white
    {ONXIP_PARAM_BACKGROUNDSMOOTHING_LEVEL, 0, 1, -5, 5, 0, nullptr},     // widens (> 0) or narrows (< 0) the clusters
    {0, 0, 0, 0, 0, 0, nullptr},                                          // end of the table, not counted
};

int32_t Shutdown(OnxipIpunitInfo*) { return 0; }

}  // namespace

// The plug-in entry: fills the descriptor (35 for null, 33 for a wrong size).
ONXIP_PLUGIN_EXPORT int32_t OnxipIpunitInit(OnxipIpunitInfo* info) {
    const int32_t rc =
        onxip_plugin::FillDescriptor(info, "OnxipBackgroundSmoothing", 0x00000001, 0x00B60000, g_units,
                                     std::size(g_units), g_params, std::size(g_params) - 1, &Shutdown);
    if (rc != ONXIP_OK) return rc;
    OnxipShareInit();
    return ONXIP_OK;
}

// Process attach and detach: the first attach registers the tracing
// provider, the last detach unregisters it.
ONXIP_PLUGIN_EXPORT plat::BOOL DllMain(plat::HMODULE, plat::DWORD reason, void*) {
    if (reason == plat::DLL_PROCESS_ATTACH && g_attachCount.fetch_add(1) == 0) {
        g_trace.Register();
    } else if (reason == plat::DLL_PROCESS_DETACH && g_attachCount.fetch_sub(1) == 1) {
        g_trace.Unregister();
    }
    return 1;
}
