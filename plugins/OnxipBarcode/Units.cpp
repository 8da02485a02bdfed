// OnxipBarcode: the plug-in entry with the patch-code unit, the two barcode
// units and their 28 parameters. Recognition needs the barcode engine, which
// is not part of this build: the units pass a page on only while their code
// lists are empty (the units switched off), and fail it otherwise.
#include "plugins/LeastForm/LeastForm.h"

#include "pipeline/include/OnxLog.h"

#include <atomic>
#include <climits>
#include <iterator>

namespace {

using onxip_plugin::kNothingDone;
using onxip_plugin::UnitCall;

// Code lists: u32 size 40, i32 count, up to 32 one-byte codes.
constexpr uint32_t kListSize = 40;

int32_t PatchCodeProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("Barcode::Process_PatchCode", pl, page, ext);
    // A list that cannot be read is no list: the unit is off.
    return call.ListCount(0x15001, kListSize) <= 0 ? kNothingDone : call.Refuse("patch-code search");
}

int32_t BarcodeProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("Barcode::Process_Barcode", pl, page, ext);
    return call.ListCount(0x1D001, kListSize) <= 0 ? kNothingDone : call.Refuse("barcode search");
}

OnxipIpunitEntry g_units[] = {
    {0x15, 0x16000, "PatchCode", &PatchCodeProcess, 0, 0, 0x1C, 0x01, 0, {0, 0}},
    {0x1D, 0x1D000, "Barcode-1", &BarcodeProcess, 0, 0, 0x1C, 0x01, 0, {0, 0}},
    {0x1D, 0x16AB8, "Barcode-2", &BarcodeProcess, 0, 0, 0x1C, 0x01, 0, {0, 0}},
};

constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
OnxipParamEntry g_params[] = {
    {0x15001, 0, -2, 0, kListSize, 3, nullptr},  // patch codes
    {0x15002, 80, 1, 0, 255, 3, nullptr},
    {0x15003, 0, -2, 0, kListSize, 3, nullptr},  // patch-code directions
    {0x15004, 0, 1, kMin, kMax, 3, nullptr},
    {0x15005, 0, 1, kMin, kMax, 3, nullptr},
    {0x15006, 0, 1, kMin, kMax, 3, nullptr},
    {0x15007, 0, 1, kMin, kMax, 3, nullptr},
    {0x15008, 0, 1, 0, kMax, 3, nullptr},
    {0x15009, 1, 1, 0, 1, 3, nullptr},
    {0x1D001, 0, -1, 0, kListSize, 3, nullptr},  // symbologies
    {0x1D014, 0, 1, kMin, kMax, 3, nullptr},
    {0x1D003, 0, -2, 0, kListSize, 3, nullptr},  // barcode directions
    {0x1D004, 0, 1, 0, kMax, 3, nullptr},
    {0x1D005, 0, 1, 0, kMax, 3, nullptr},
    {0x1D006, 0, 1, 0, kMax, 3, nullptr},
    {0x1D007, 0, 1, 0, kMax, 3, nullptr},
    {0x1D008, 1, 1, 0, kMax, 3, nullptr},
    {0x1D009, 0, 1, 0, 1, 3, nullptr},
    {0x1D00A, 1, 1, 0, 1, 3, nullptr},
    {0x1D00B, 6, 1, 0, 13, 3, nullptr},
    {0x1D00C, 1, 1, 0, 1, 3, nullptr},
    {0x1D00D, 1, 1, 0, 1, 3, nullptr},
    {0x1D00E, 60, 1, 0, 255, 3, nullptr},
    {0x1D00F, 110, 1, 0, 255, 3, nullptr},
    {0x1D010, 0, 1, 0, 255, 3, nullptr},
    {0x1D011, 50, 1, 0, 255, 3, nullptr},
    {0x1D012, 230, 1, 0, 255, 3, nullptr},
    {0x1D013, 1000, 1, 0, 9999, 3, nullptr},
};

int32_t Shutdown(OnxipIpunitInfo*) { return 0; }

}  // namespace

// The plug-in entry: fills the descriptor (35 for null, 33 for a wrong size).
ONXIP_PLUGIN_EXPORT int32_t OnxipIpunitInit(OnxipIpunitInfo* info) {
    return onxip_plugin::FillDescriptor(info, "OnxipBarcode", 0x00070001, 0x000E0000, g_units, std::size(g_units),
                                        g_params, std::size(g_params), &Shutdown);
}
