// OnxipBarcode: the plug-in entry with the patch-code unit, the two barcode
// units and their 28 parameters.
#include "plugins/OnxipBarcode/Barcode.h"
#include "plugins/LeastForm/LeastForm.h"

#include "pipeline/include/OnxipParamIds.h"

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
    {ONXIP_PARAM_PATCHCODE_CODES, 0, -2, 0, kListSize, 3, nullptr},       // patch codes to accept
    {ONXIP_PARAM_PATCHCODE_THRESHOLD, 80, 1, 0, 255, 3, nullptr},         // patch-code threshold
    {ONXIP_PARAM_PATCHCODE_DIRECTIONS, 0, -2, 0, kListSize, 3, nullptr},  // patch-code directions
    {ONXIP_PARAM_PATCHCODE_AREA_TOP, 0, 1, kMin, kMax, 3, nullptr},       // search area top, bottom, left, right
    {ONXIP_PARAM_PATCHCODE_AREA_BOTTOM, 0, 1, kMin, kMax, 3, nullptr},
    {ONXIP_PARAM_PATCHCODE_AREA_LEFT, 0, 1, kMin, kMax, 3, nullptr},
    {ONXIP_PARAM_PATCHCODE_AREA_RIGHT, 0, 1, kMin, kMax, 3, nullptr},
    {ONXIP_PARAM_PATCHCODE_OFFSET, 0, 1, 0, kMax, 3, nullptr},           // offset from the page edge
    {ONXIP_PARAM_PATCHCODE_USE_RUNNER, 1, 1, 0, 1, 3, nullptr},          // recognise in the runner
    {ONXIP_PARAM_BARCODE_SYMBOLOGIES, 0, -1, 0, kListSize, 3, nullptr},  // symbologies
    {ONXIP_PARAM_BARCODE_FLAGS, 0, 1, kMin, kMax, 3, nullptr},           // flags
    {ONXIP_PARAM_BARCODE_DIRECTIONS, 0, -2, 0, kListSize, 3, nullptr},   // barcode directions
    {ONXIP_PARAM_BARCODE_AREA_TOP, 0, 1, 0, kMax, 3, nullptr},           // search area top, bottom, left, right
    {ONXIP_PARAM_BARCODE_AREA_BOTTOM, 0, 1, 0, kMax, 3, nullptr},
    {ONXIP_PARAM_BARCODE_AREA_LEFT, 0, 1, 0, kMax, 3, nullptr},
    {ONXIP_PARAM_BARCODE_AREA_RIGHT, 0, 1, 0, kMax, 3, nullptr},
    {ONXIP_PARAM_BARCODE_MAX_COUNT, 1, 1, 0, kMax, 3, nullptr},     // most codes per page
    {ONXIP_PARAM_BARCODE_CHECK_CHARACTER, 0, 1, 0, 1, 3, nullptr},  // check characters
    {ONXIP_PARAM_BARCODE_SEARCH_OPTION, 1, 1, 0, 1, 3, nullptr},
    {ONXIP_PARAM_BARCODE_NW7_CHECK_VALUE, 6, 1, 0, 13, 3, nullptr},  // NW7 check value
    {ONXIP_PARAM_BARCODE_UNUSED_C, 1, 1, 0, 1, 3, nullptr},
    {ONXIP_PARAM_BARCODE_USE_RUNNER, 1, 1, 0, 1, 3, nullptr},      // recognise in the runner
    {ONXIP_PARAM_BARCODE_THRESHOLD_1, 60, 1, 0, 255, 3, nullptr},  // pass thresholds
    {ONXIP_PARAM_BARCODE_THRESHOLD_2, 110, 1, 0, 255, 3, nullptr},
    {ONXIP_PARAM_BARCODE_THRESHOLD_3, 0, 1, 0, 255, 3, nullptr},
    {ONXIP_PARAM_BARCODE_TONE_SHADOW, 50, 1, 0, 255, 3, nullptr},  // tone curve: shadow, highlight, gamma
    {ONXIP_PARAM_BARCODE_TONE_HIGHLIGHT, 230, 1, 0, 255, 3, nullptr},
    {ONXIP_PARAM_BARCODE_TONE_GAMMA, 1000, 1, 0, 9999, 3, nullptr},
    {0, 0, 0, 0, 0, 0, nullptr},  // end of the table, not counted
};

}  // namespace

// The plug-in entry: fills the descriptor (35 for null, 33 for a wrong size).
ONXIP_PLUGIN_EXPORT int32_t OnxipIpunitInit(OnxipIpunitInfo* info) {
    return onxip_plugin::FillDescriptor(info, "OnxipBarcode", 0x00070001, 0x000E0000, g_units, std::size(g_units),
                                        g_params, std::size(g_params) - 1, &OnxipBarcode::Shutdown);
}
