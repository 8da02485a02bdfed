// OnxipDetectBlankPage: the plug-in entry with its two blank-page units and
// six parameters. The white-paper judges and the show-through check are not
// built yet: the units pass a page on only while detection is switched off,
// and fail it otherwise.
#include "plugins/LeastForm/LeastForm.h"

#include "pipeline/include/OnxLog.h"

#include <atomic>
#include <iterator>

namespace {

using onxip_plugin::kNothingDone;
using onxip_plugin::UnitCall;

int32_t DetectBlankPageProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("Blank: DetectBlankPage::Process", pl, page, ext);
    return call.Is(0x5001, 0) ? kNothingDone : call.Refuse(0x5001);
}

OnxipIpunitEntry g_units[] = {
    {0x005, 0x19000, "Detect-Blank-Page-1", &DetectBlankPageProcess, 0, 0, 0x1C, 0x01, 0, {0, 0}},
    {0x005, 0x168CC, "Detect-Blank-Page-2", &DetectBlankPageProcess, 0, 0, 0x1C, 0x01, 0, {0, 0}},
};

OnxipParamEntry g_params[] = {
    {0x5001, 1, 1, 0, 1, 3, nullptr},   // detection on
    {0x5002, 0, 1, 0, 2, 3, nullptr},   // PrcStp
    {0x5003, 0, 3, 0, 30, 3, nullptr},  // edgeW
    {0x5004, 0, 1, -5, 5, 3, nullptr},  // Sens
    {0x5005, 0, 1, 0, 2, 3, nullptr},   // method
    {0x5006, 0, 1, 0, 1, 3, nullptr},   // BLEEDi
};

int32_t Shutdown(OnxipIpunitInfo*) { return 0; }

}  // namespace

// The plug-in entry: fills the descriptor (35 for null, 33 for a wrong size).
ONXIP_PLUGIN_EXPORT int32_t OnxipIpunitInit(OnxipIpunitInfo* info) {
    return onxip_plugin::FillDescriptor(info, "OnxipDetectBlankPage", 0x00070001, 0x000D0000, g_units, std::size(g_units),
                                        g_params, std::size(g_params), &Shutdown);
}
