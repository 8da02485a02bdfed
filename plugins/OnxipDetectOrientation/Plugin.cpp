// OnxipDetectOrientation: the plug-in entry with its two orientation units
// and four parameters, its event-tracing provider and the release of the
// OCR context and OnxHelper at shutdown.
#include "plugins/OnxipDetectOrientation/decision/DecisionWorkspace.h"
#include "plugins/OnxipDetectOrientation/DetectOrientation.h"
#include "plugins/OnxipDetectOrientation/ocr/OcrBinding.h"
#include "plugins/OnxipDetectOrientation/services/HelperBinding.h"
#include "plugins/LeastForm/LeastForm.h"
#include "plugins/LeastForm/TraceProvider.h"

#include "pipeline/include/OnxipParamIds.h"
#include "platform/module/Module.h"

#include <atomic>
#include <iterator>
#include <mutex>

namespace {

// {17E23FC2-AC12-4D53-929C-8B3748F91BFF}
onxip_plugin::TraceProvider g_trace({0x17E23FC2, 0xAC12, 0x4D53, {0x92, 0x9C, 0x8B, 0x37, 0x48, 0xF9, 0x1B, 0xFF}});
std::atomic<int32_t> g_attachCount{0};

OnxipIpunitEntry g_units[] = {
    {0x006, DetectOrientation::kFirstOrder, "Detect-Orientation-1", &DetectOrientation::ProcessEntry, 0, 0, 0x1C,
     0x01, 0, {0, 0}},
    {0x006, DetectOrientation::kSecondOrder, "Detect-Orientation-2", &DetectOrientation::ProcessEntry, 0, 0, 0x1C,
     0x01, 0, {0, 0}},
};

OnxipParamEntry g_params[] = {
    {DETECT_ORIENTATION_ENABLE, 1, 1, 0, 1, 3, nullptr},
    {DETECT_ORIENTATION_MAX_CONFIDENCE, 99999, 1, 0, 99999, 3, nullptr},
    {DETECT_ORIENTATION_MIN_DIFF_RATE, 0, 1000, 0, 99999, 3, nullptr},     // / 1000
    {DETECT_ORIENTATION_OPTIONS, 0, 1, INT32_MIN, INT32_MAX, 3, nullptr},  // bit 0: in place
    {0, 0, 0, 0, 0, 0, nullptr},                                           // end of the table, not counted
};

// The last user of the plug-in unloads it: the context goes first, then
// OnxHelper; a later page step would create both again. The decision's
// kept page buffers are freed as well.
int32_t ipunit_shutdown_callback(OnxipIpunitInfo*) {
    {
        const std::lock_guard<std::mutex> lock(orient::unit_lock());
        orient::free_ocr_context();
    }
    orient::free_decision_workspaces();
    return Binarization::UnloadOnxHelper();
}

}  // namespace

namespace DetectOrientation {

int32_t ProcessEntry(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext) {
    return onxip_plugin::ProcessWithTrace<g_trace, &Process>(pl, page, unit, ext);
}

}  // namespace DetectOrientation

// The plug-in entry: fills the descriptor (35 for null, 33 for a wrong size).
ONXIP_PLUGIN_EXPORT int32_t OnxipIpunitInit(OnxipIpunitInfo* info) {
    return onxip_plugin::FillDescriptor(info, "OnxipDetectOrientation", 0x00070001, 0x00080000, g_units,
                                        std::size(g_units), g_params, std::size(g_params) - 1,
                                        &ipunit_shutdown_callback);
}

// The first attach registers the tracing provider; the last detach
// unregisters it.
ONXIP_PLUGIN_EXPORT plat::BOOL DllMain(plat::HMODULE, plat::DWORD reason, void*) {
    if (reason == plat::DLL_PROCESS_ATTACH && g_attachCount.fetch_add(1) == 0) {
        g_trace.Register();
    } else if (reason == plat::DLL_PROCESS_DETACH) {
        int32_t n = g_attachCount.load();
        while (n > 0 && !g_attachCount.compare_exchange_weak(n, n - 1)) {
        }
        if (n <= 1) g_trace.Unregister();
    }
    return 1;
}
