// OnxipBackgroundSmoothing: the plug-in entry with its one unit and three
// parameters. The colour cluster analysis and the smoothing passes are not
// built yet: the unit passes a page on only where the smoothing would not
// run, and fails it otherwise.
#include "plugins/LeastForm/LeastForm.h"

#include "pipeline/include/OnxLog.h"

#include <atomic>
#include <iterator>

namespace {

using onxip_plugin::kNothingDone;
using onxip_plugin::UnitCall;

int32_t BGSmoothingProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("BGSmoothing::Process", pl, page, ext);
    if (ext && (ext->outputKindMask & ONXIP_KIND_MASK_MONO)) {
        // A black-and-white stream is smoothed only on the binarisation path
        // (threshold method 1 with background analysis 2).
        if (!call.Is(0xFFE003, 1) || !call.Is(0xE009, 2)) return kNothingDone;
        return call.Refuse(0xE009);
    }
    return call.Is(0x9001, 0) ? kNothingDone : call.Refuse(0x9001);
}

OnxipIpunitEntry g_units[] = {
    {0x009, 0x52000, "BG-Smoothing", &BGSmoothingProcess, 0, 0, 0x1C, 0x00, 1, {0, 0}},
};

OnxipParamEntry g_params[] = {
    {0x9001, 0, 1, 0, 1, 0, nullptr},   // smoothing on
    {0x9002, 0, 1, 0, 1, 0, nullptr},   // mode
    {0x9003, 0, 1, -5, 5, 0, nullptr},  // level
};

int32_t Shutdown(OnxipIpunitInfo*) { return 0; }

}  // namespace

// The plug-in entry: fills the descriptor (35 for null, 33 for a wrong size).
ONXIP_PLUGIN_EXPORT int32_t OnxipIpunitInit(OnxipIpunitInfo* info) {
    return onxip_plugin::FillDescriptor(info, "OnxipBackgroundSmoothing", 0x00000001, 0x00B60000, g_units, std::size(g_units),
                                        g_params, std::size(g_params), &Shutdown);
}
