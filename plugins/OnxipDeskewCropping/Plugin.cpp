// OnxipDeskewCropping: the plug-in entry with its seven units and sixteen
// parameters. The units' image work (the cropping engines, the carrier-sheet
// engine, punch-hole covering, the folded-corner check, contents deskew and
// streak removal) is not built yet: each unit passes a page on only when its
// parameters switch it off for that page, and fails the page otherwise.
#include "plugins/LeastForm/LeastForm.h"

#include "pipeline/include/OnxLog.h"

#include <atomic>
#include <climits>
#include <iterator>

namespace {

using onxip_plugin::kNothingDone;
using onxip_plugin::UnitCall;

// The carrier-sheet job record (size word, mode, clipping length and width,
// the job callback, 16 reserved bytes) on this platform.
struct CarrierSheetJob {
    uint32_t size;
    uint32_t mode;
    uint32_t clipLength;
    uint32_t clipWidth;
    int32_t (*callback)(uint32_t pl, uint32_t page);
    uint8_t reserved[16];
};

int32_t RemoveStreakNoiseProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("RemoveStreakNoise::Process", pl, page, ext);
    return call.Is(0x21001, 0) ? kNothingDone : call.Refuse(0x21001);
}

int32_t CarrierSheetProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("CarrierSheet::Process", pl, page, ext);
    return call.Is(0x2015, 0) ? kNothingDone : call.Refuse(0x2015);
}

int32_t DeskewCropDuplexProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("DeskewCropDuplex::Process", pl, page, ext);
    if (call.Is(0x2001, 0) || call.Is(0x2005, 0)) return kNothingDone;
    return call.Refuse(0x2005);
}

int32_t DeskewCroppingProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("DeskewCropping::Process", pl, page, ext);
    return call.Is(0x2001, 0) ? kNothingDone : call.Refuse(0x2001);
}

int32_t RQMXCheckProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("RQMXCheck::Process", pl, page, ext);
    return call.Is(0x3001, 0) ? kNothingDone : call.Refuse(0x3001);
}

int32_t RemovePunchHoleProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("RemovePunchHole::Process", pl, page, ext);
    return call.Is(0x14001, 0) ? kNothingDone : call.Refuse(0x14001);
}

int32_t ContentsDeskewProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("ContentsDeskew::Process", pl, page, ext);
    return call.Is(0x23001, 0) ? kNothingDone : call.Refuse(0x23001);
}

OnxipIpunitEntry g_units[] = {
    {0x021, 0x10000, "Remove-Streak-Noise", &RemoveStreakNoiseProcess, 0, 0, 0x1C, 0x01, 1, {0, 0}},
    {0x002, 0x11000, "Carrier-Sheet", &CarrierSheetProcess, 0, 0, 0x1C, 0x01, 1, {0, 0}},
    {0x002, 0x11800, "Deskew-Crop-Duplex", &DeskewCropDuplexProcess, 0, 0, 0x1C, 0x01, 1, {0, 0}},
    {0x002, 0x12000, "Deskew-Crop", &DeskewCroppingProcess, 0, 0, 0x1C, 0x01, 1, {0, 0}},
    {0x003, 0x15000, "RQMX", &RQMXCheckProcess, 0, 0, 0x1C, 0x01, 0, {0, 0}},
    {0x014, 0x15800, "Remove-Punch-Hole", &RemovePunchHoleProcess, 0, 0, 0x1C, 0x01, 1, {0, 0}},
    {0x023, 0x16800, "Contents-Deskew", &ContentsDeskewProcess, 0, 0, 0x1C, 0x01, 1, {0, 0}},
};

constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
OnxipParamEntry g_params[] = {
    {0x21001, 0, 1, 0, 1, 3, nullptr},      // RemoveStreakNoise
    {0x2001, 0, 1, 0, 2, 7, nullptr},       // CropMode
    {0x2002, 0, 1, 0, 2, 7, nullptr},       // CropErrorReport
    {0x2003, 3, 1, 0, kMax, 7, nullptr},    // CropFlags
    {0x2004, 0, 1, kMin, kMax, 7, nullptr}, // OverUnderCropLength
    {0x2005, 0, 1, 0, 3, 7, nullptr},       // DuplexCropSides
    {0x2006, 0, 1, 0, 3, 7, nullptr},       // TornEdgeFill
    {0x2007, 3, 1, 0, 3, 7, nullptr},       // TornEdgeFillMode
    {0x2008, 0, 1, 0, 1, 7, nullptr},       // CropEngine
    {0x2015, 0, 1, -14, 33, 7, nullptr},    // CarrierSheetMode
    {0x2016, 0, -1, 0, static_cast<int32_t>(sizeof(CarrierSheetJob)), 7, nullptr},  // CarrierSheetJob
    {0x3001, 0, 1, 0, 1, 3, nullptr},       // RQMXCheck
    {0x3002, 0, 1, 0, 2, 3, nullptr},       // RQMXAction
    {0x14001, 0, 1, 0, 2, 3, nullptr},      // PunchHoleRemove
    {0x14002, 0, 1, 0, 1, 3, nullptr},      // PunchHoleOutputKindsOnly
    {0x23001, 0, 1, 0, 1, 7, nullptr},      // ContentsDeskew
};

int32_t Shutdown(OnxipIpunitInfo*) { return 0; }

}  // namespace

// The plug-in entry: fills the descriptor (35 for null, 33 for a wrong size).
ONXIP_PLUGIN_EXPORT int32_t OnxipIpunitInit(OnxipIpunitInfo* info) {
    return onxip_plugin::FillDescriptor(info, "OnxipDeskewCropping", 0x00070001, 0x000D0000, g_units, std::size(g_units),
                                        g_params, std::size(g_params), &Shutdown);
}
