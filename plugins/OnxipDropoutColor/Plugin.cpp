// OnxipDropoutColor: the plug-in entry with the Dropout-Color and
// Assist-Scan units and their 21 parameters. The colour dropout of a colour
// image and the assisted-scan variants are not built yet: the units pass a
// page on only where they would leave it as it is, and fail it otherwise.
#include "plugins/LeastForm/LeastForm.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"

#include <atomic>
#include <climits>
#include <iterator>

namespace {

using onxip_plugin::kNothingDone;
using onxip_plugin::UnitCall;

int32_t DropoutColorProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("DropoutColor::Process", pl, page, ext);
    if (call.Is(0xC001, 0)) return kNothingDone;
    const int32_t mode = call.Value(0xC002, 2);
    if (mode == 0 || mode == 4) return kNothingDone;  // the core's own grey conversion
    const uint32_t stream = ext && ext->stream > 0 && ext->stream <= 2 ? static_cast<uint32_t>(ext->stream) : 0;
    OnxipPageInfo record{};
    record.size = kOnxipPageInfoSize;
    int32_t rc = OnxipCommonGetPageData(page, &record, stream, ONXIP_KIND_NONE, nullptr);
    if (rc != ONXIP_OK) return rc;
    OnxipImageInfo image{};
    image.size = kOnxipImageInfoSize;
    rc = OnxipCommonGetPageData(page, nullptr, stream, ONXIP_KIND_SOURCE, &image);
    if (rc != ONXIP_OK) return rc;
    if (!image.data) return 51;
    if (image.bitsPerPixel == 8) return kNothingDone;  // no colour to drop
    if (image.bitsPerPixel != 24) return ONXIP_ERR_IMAGE_FORMAT;
    return call.Refuse(0xC002);
}

int32_t AssistScanProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("AssistScan::Process", pl, page, ext);
    // Off, the unit only notes the unadjusted tone values in the page record
    // for the tone units; the image is not touched.
    return call.Is(0x22001, 0) ? kNothingDone : call.Refuse(0x22001);
}

OnxipIpunitEntry g_units[] = {
    {0x00C, 0x54000, "Dropout-Color", &DropoutColorProcess, 0, 0, 0x18, 0x00, 2, {0, 0}},
    {0x022, 0x51800, "Assist-Scan", &AssistScanProcess, 0, 0, 0x1C, 0x01, 0, {0, 0}},
};

constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
OnxipParamEntry g_params[] = {
    {0xC001, 1, 1, 0, 1, 0, nullptr},      // Dropout-Color on
    {0xC002, 2, 1, 1, 7, 0, nullptr},      // dropout mode
    {0xC003, 0, -1, 0, 24, 0, nullptr},    // KeyColorRecord
    {0xC004, 50, 1, 0, 100, 0, nullptr},   // saturated dropout level
    {0x22001, 0, 1, 0, 1, 7, nullptr},     // assisted scanning on
    {0x22002, 0, -1, 0, 108, 7, nullptr},  // AssistVariantList
    {0x2200B, 0, 1, kMin, kMax, 3, nullptr},
    {0x2200C, 0, 1, kMin, kMax, 3, nullptr},
    {0x2200D, 0, 1, kMin, kMax, 3, nullptr},
    {0x2200E, 0, 1, kMin, kMax, 3, nullptr},
    {0x2200F, 18, 1, kMin, kMax, 3, nullptr},
    {0x22010, 18, 1, kMin, kMax, 3, nullptr},
    {0x22011, 0, 1, kMin, kMax, 3, nullptr},
    {0x22015, 0, 1, kMin, kMax, 3, nullptr},
    {0x22016, 0, 1, kMin, kMax, 3, nullptr},
    {0x22017, 10, 1, kMin, kMax, 3, nullptr},
    {0x22018, 0, 1, kMin, kMax, 3, nullptr},
    {0x22019, 0, 1, kMin, kMax, 3, nullptr},
    {0x2201A, 0, 1, kMin, kMax, 3, nullptr},
    {0x2201B, 10, 1, kMin, kMax, 3, nullptr},
    {0x2201C, 10, 1, kMin, kMax, 3, nullptr},
};

int32_t Shutdown(OnxipIpunitInfo*) { return 0; }

}  // namespace

// The plug-in entry: fills the descriptor (35 for null, 33 for a wrong size).
ONXIP_PLUGIN_EXPORT int32_t OnxipIpunitInit(OnxipIpunitInfo* info) {
    return onxip_plugin::FillDescriptor(info, "OnxipDropoutColor", 0x00040001, 0x00170000, g_units, std::size(g_units),
                                        g_params, std::size(g_params), &Shutdown);
}
