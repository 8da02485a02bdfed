// OnxipDetectColor: the plug-in entry with the two colour-detection units,
// the stream switch and their eight parameters. The colour judgement and the
// length-based switch are not built yet: the units pass a page on only while
// they are switched off, and fail it otherwise.
#include "plugins/LeastForm/LeastForm.h"

#include "pipeline/include/OnxLog.h"

#include <atomic>
#include <iterator>

namespace {

using onxip_plugin::kNothingDone;
using onxip_plugin::UnitCall;

int32_t DetectColorProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("DetectColor::Process", pl, page, ext);
    return call.Is(0x7001, 0) ? kNothingDone : call.Refuse(0x7001);
}

int32_t SwitchStreamProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("SwitchStream::Process", pl, page, ext);
    // The switch works only when its parameter is exactly 1.
    return !call.Is(0x24001, 1) ? kNothingDone : call.Refuse(0x24001);
}

OnxipIpunitEntry g_units[] = {
    {0x007, 0x1B000, "Detect-Color-1", &DetectColorProcess, 0, 0, 0x1C, 0x01, 0, {0, 0}},
    {0x007, 0x16A66, "Detect-Color-2", &DetectColorProcess, 0, 0, 0x1C, 0x01, 0, {0, 0}},
    {0x024, 0x1C000, "Switch-Stream", &SwitchStreamProcess, 0, 0, 0x1C, 0x01, 0, {0, 0}},
};

OnxipParamEntry g_params[] = {
    {0x7001, 0, 1, 0, 1, 2, nullptr},            // colour detection on
    {0x7002, 0, 1, 0, 28, 2, nullptr},           // output kinds allowed
    {0x7003, 0, 1, -7, 7, 2, nullptr},           // sensitivity
    {0x7004, 0, 1, 0, 1, 2, nullptr},            // hue-weighted test
    {0x7005, 0, 1, 0, 1, 2, nullptr},            // no effect
    {0x24001, 0, 1, 0, 1, 2, nullptr},           // stream switch on
    {0x24002, 0, 1, 0, 0x7FFFFFFF, 2, nullptr},  // length threshold
    {0x24003, 2, 1, 1, 2, 2, nullptr},           // not read
};

int32_t Shutdown(OnxipIpunitInfo*) { return 0; }

}  // namespace

// The plug-in entry: fills the descriptor (35 for null, 33 for a wrong size).
ONXIP_PLUGIN_EXPORT int32_t OnxipIpunitInit(OnxipIpunitInfo* info) {
    return onxip_plugin::FillDescriptor(info, "OnxipDetectColor", 0x00070001, 0x00070000, g_units, std::size(g_units),
                                        g_params, std::size(g_params), &Shutdown);
}
