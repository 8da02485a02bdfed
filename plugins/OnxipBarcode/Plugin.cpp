// OnxipBarcode: the plug-in entry with the patch-code unit, the two barcode
// units and their 28 parameters.
#include "plugins/OnxipBarcode/Barcode.h"
#include "plugins/LeastForm/LeastForm.h"

#include <climits>
#include <iterator>

namespace {

constexpr uint32_t kListSize = sizeof(CodeList);

OnxipIpunitEntry g_units[] = {
    {0x15, 0x16000, "PatchCode", &Barcode::Process_PatchCode, 0, 0, 0x1C, 0x01, 0, {0, 0}},
    {0x1D, 0x1D000, "Barcode-1", &Barcode::Process_Barcode, 0, 0, 0x1C, 0x01, 0, {0, 0}},
    {0x1D, 0x16AB8, "Barcode-2", &Barcode::Process_Barcode, 0, 0, 0x1C, 0x01, 0, {0, 0}},
};

constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
OnxipParamEntry g_params[] = {
    {0x15001, 0, -2, 0, kListSize, 3, nullptr},  // patch codes to accept
    {0x15002, 80, 1, 0, 255, 3, nullptr},        // patch-code threshold
    {0x15003, 0, -2, 0, kListSize, 3, nullptr},  // patch-code directions
    {0x15004, 0, 1, kMin, kMax, 3, nullptr},     // search area top, bottom, left, right
    {0x15005, 0, 1, kMin, kMax, 3, nullptr},
    {0x15006, 0, 1, kMin, kMax, 3, nullptr},
    {0x15007, 0, 1, kMin, kMax, 3, nullptr},
    {0x15008, 0, 1, 0, kMax, 3, nullptr},        // offset from the page edge
    {0x15009, 1, 1, 0, 1, 3, nullptr},          // recognise in the runner
    {0x1D001, 0, -1, 0, kListSize, 3, nullptr},  // symbologies
    {0x1D014, 0, 1, kMin, kMax, 3, nullptr},     // flags
    {0x1D003, 0, -2, 0, kListSize, 3, nullptr},  // barcode directions
    {0x1D004, 0, 1, 0, kMax, 3, nullptr},        // search area top, bottom, left, right
    {0x1D005, 0, 1, 0, kMax, 3, nullptr},
    {0x1D006, 0, 1, 0, kMax, 3, nullptr},
    {0x1D007, 0, 1, 0, kMax, 3, nullptr},
    {0x1D008, 1, 1, 0, kMax, 3, nullptr},        // most codes per page
    {0x1D009, 0, 1, 0, 1, 3, nullptr},          // check characters
    {0x1D00A, 1, 1, 0, 1, 3, nullptr},
    {0x1D00B, 6, 1, 0, 13, 3, nullptr},          // NW7 check value
    {0x1D00C, 1, 1, 0, 1, 3, nullptr},
    {0x1D00D, 1, 1, 0, 1, 3, nullptr},          // recognise in the runner
    {0x1D00E, 60, 1, 0, 255, 3, nullptr},        // pass thresholds
    {0x1D00F, 110, 1, 0, 255, 3, nullptr},
    {0x1D010, 0, 1, 0, 255, 3, nullptr},
    {0x1D011, 50, 1, 0, 255, 3, nullptr},        // tone curve: shadow, highlight, gamma
    {0x1D012, 230, 1, 0, 255, 3, nullptr},
    {0x1D013, 1000, 1, 0, 9999, 3, nullptr},
    {0, 0, 0, 0, 0, 0, nullptr},                 // end of the table, not counted
};

}  // namespace

// The plug-in entry: fills the descriptor (35 for null, 33 for a wrong size).
ONXIP_PLUGIN_EXPORT int32_t OnxipIpunitInit(OnxipIpunitInfo* info) {
    return onxip_plugin::FillDescriptor(info, "OnxipBarcode", 0x00070001, 0x000E0000, g_units, std::size(g_units),
                                        g_params, std::size(g_params) - 1, &OnxipBarcode::Shutdown);
}
