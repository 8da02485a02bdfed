/*
 * Decides from the call's parameters whether a page is to be smoothed, runs the colour smoothing
 * into a new image and stores that image as the page's colour. A request for mono output takes the
 * binarization route with its own conditions, a fixed level and a sensitivity; otherwise the
 * enable switch, the mode and the level apply. The new buffer stays with this code until the page
 * data is set, so an exit after the allocation that does not store the buffer frees it.
 */
#include "plugins/OnxipBackgroundSmoothing/BGSmoothing.h"

#include "plugins/OnxipBackgroundSmoothing/ColorSmoothing.h"
#include "plugins/LeastForm/LeastForm.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipParamIds.h"

namespace BGSmoothing {

namespace {

constexpr int32_t kNoPixels = 51;
constexpr int32_t kNoPixelMemory = 2049;

}  // namespace

int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    static const char* const kFn = "BGSmoothing::Process";
    const onxip_plugin::UnitCall call(kFn, pl, page, ext);
    // 1.-2.
    const bool on = call.Value(ONXIP_PARAM_BACKGROUNDSMOOTHING_IP_ENABLE, 0) != 0;
    const bool binarization = ext && (ext->outputKindMask & ONXIP_KIND_MASK_MONO);
    int32_t sensitivity = 0;
    if (!binarization) {
        if (!on) return onxip_plugin::kNothingDone;
    } else {
        // The enable switch is not consulted on this route; both parameters must have exactly
        // these values or the page is left alone.
        if (!call.Is(ONXIP_PARAM_BIN_KIND, 1) || !call.Is(ONXIP_PARAM_BIN_AUTO_ANALYZE_BG, 2))
            return onxip_plugin::kNothingDone;
        sensitivity = call.Value(ONXIP_PARAM_BIN_SENSITIVITY, 0);
    }
    // 3.
    const int32_t mode = binarization ? 0 : call.Value(ONXIP_PARAM_BACKGROUNDSMOOTHING_MODE, 0);
    // Level 5 widens each histogram range by 5 on both sides and cuts the peak merge limit to 8 -
    // 5 = 3.
    const int32_t level = binarization ? 5 : call.Value(ONXIP_PARAM_BACKGROUNDSMOOTHING_LEVEL, 0);
    // 4.
    const uint32_t stream = ext && ext->stream > 0 && ext->stream <= 2 ? static_cast<uint32_t>(ext->stream) : 0;
    OnxipPageInfo record{};
    record.size = kOnxipPageInfoSize;
    OnxipImageInfo image{};
    image.size = kOnxipImageInfoSize;
    int32_t rc = OnxipCommonGetPageData(page, &record, stream, ONXIP_KIND_SOURCE, &image);
    if (rc != ONXIP_OK) return rc;
    if (!image.data) return kNoPixels;
    if (image.bitsPerPixel != 24) return ONXIP_ERR_IMAGE_FORMAT;
    // 5.
    OnxipImageInfo smoothed{};
    rc = onxip_plugin::AllocImageLike(image, 24, &smoothed);
    if (rc != ONXIP_OK) return rc;
    OnxLog(ONXLOG_TRACE, "%s mode=%d level=%d Binsens=%d", kFn, mode, level, sensitivity);
    // 6.
    int32_t result = 1;
    // A null buffer despite a good return code leaves result at 1, which ends as kNoPixelMemory.
    if (smoothed.data) {
        const bg_smoothing::RgbImage src{static_cast<const uint8_t*>(image.data), static_cast<int32_t>(image.bytesPerLine),
                                         static_cast<int32_t>(image.width), static_cast<int32_t>(image.height),
                                         image.dpi};
        const bg_smoothing::RgbTarget dst{static_cast<uint8_t*>(smoothed.data),
                                          static_cast<int32_t>(smoothed.bytesPerLine)};
        result = bg_smoothing::onxColorSmoothing(src, level, mode == 1, binarization, sensitivity, dst);
    }
    // 7.
    if (result == 0) {
        rc = OnxipCommonSetPageData(page, nullptr, stream, ONXIP_KIND_COLOR, &smoothed);
        if (rc != ONXIP_OK) {
            OnxipCommonFreeMem(smoothed.data);
            return rc;
        }
        // The grey image is derived again from the new colour image.
        OnxipCommonSetPageData(page, nullptr, stream, ONXIP_KIND_GRAY, ONXIP_IMAGE_FREE);
        return ONXIP_OK;
    }
    // 8.
    OnxLog(ONXLOG_ERROR, "%s onxColorSmoothing=%d", kFn, result);
    OnxipCommonFreeMem(smoothed.data);
    // A result of 3, no cluster found, reports success once the new image is dropped, so the page
    // keeps its old colour image.
    return result == 1 ? kNoPixelMemory : ONXIP_OK;
}

}  // namespace BGSmoothing
