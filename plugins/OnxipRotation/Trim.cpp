/*
 * Trims a page's images by configured distances and stores the results back in the page. The
 * process function reads the settings and the page record, TrimPageImages turns the distances into
 * pixels for each image it finds, and TrimImage makes the copy. Distances are in hundredths of a
 * millimetre until that conversion and in pixels after it.
 */
#include "plugins/OnxipRotation/Trim.h"

#include "plugins/OnxipRotation/PageImages.h"
#include "plugins/LeastForm/LeastForm.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipParamIds.h"

#include <climits>

namespace trim {

namespace {


}  // namespace

int32_t TrimImage(const OnxipImageInfo* source, OnxipImageInfo* result, int32_t top, int32_t bottom, int32_t left,
                  int32_t right, uint8_t fill) {
    // The sums are done in 64 bits because large or negative distances could overflow 32 bits.
    const int64_t height = static_cast<int64_t>(source->height) - top - bottom;
    const int64_t width = static_cast<int64_t>(source->width) - left - right;
    // An image 100 lines high with 30 off the top and 30 off the bottom would keep 40, so all four
    // distances drop to 0 and the whole image is copied.
    if (height < 50 || width < 50) {
        OnxLog(ONXLOG_ERROR, "TrimImage too-small h=%d w=%d", static_cast<int32_t>(height), static_cast<int32_t>(width));
        top = bottom = left = right = 0;
    }
    // A negative distance moves an end outside the source: with top -10 the region starts at line
    // -10, and CopyRegion fills those ten lines.
    return page_images::CopyRegion(*source, top, static_cast<int64_t>(source->height) - bottom - 1, left,
                                   static_cast<int64_t>(source->width) - right - 1, fill, result);
}

int32_t TrimPageImages(int32_t top, uint32_t page, OnxipPageInfo* record, uint32_t stream, bool outputKindsOnly,
                       int32_t bottom, int32_t left, int32_t right, uint8_t fill) {
    // 1.
    if (top == 0 && bottom == 0 && left == 0 && right == 0) return ONXIP_OK;
    // 2.
    static constexpr int32_t kKinds[] = {ONXIP_KIND_COLOR, ONXIP_KIND_GRAY, ONXIP_KIND_MONO};
    // The mask ~0u lets all three kinds through.
    const uint32_t wanted = outputKindsOnly ? record->streams[stream].outputKindMask : ~0u;
    page_images::Held held[page_images::kMaxHeld];
    int32_t count = 0;
    int32_t rc = page_images::ReadStreamImages(page, stream, kKinds, 3, wanted, held, &count);
    if (rc != ONXIP_OK) return rc;
    for (int32_t i = 0; i < count; ++i) {
        const OnxipImageInfo& image = held[i].image;
        // 3.
        const int32_t dpi = image.dpi;
        const int32_t t = OnxipCommonConvertToPixel(top, dpi), b = OnxipCommonConvertToPixel(bottom, dpi);
        const int32_t l = OnxipCommonConvertToPixel(left, dpi), r = OnxipCommonConvertToPixel(right, dpi);
        // Small distances can come out as 0 pixels at a low resolution. The return leaves the
        // whole loop, so images later in the list are not looked at, while those stored before
        // keep their trim.
        if (t == 0 && b == 0 && l == 0 && r == 0) return 1;
        // 4.
        OnxipImageInfo trimmed{};
        rc = TrimImage(&image, &trimmed, t, b, l, r, fill);
        if (rc != ONXIP_OK) return rc;
        rc = OnxipCommonSetPageData(page, record, stream, held[i].kind, &trimmed);
        // The page takes the new pixels only when the store succeeds; until then they belong to
        // this function.
        if (rc != ONXIP_OK) {
            OnxipCommonFreeMem(trimmed.data);
            return rc;
        }
    }
    // 5.
    return rc;
}

}  // namespace trim

int32_t OnxipIpunitProcess_Trim(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    using namespace trim;
    const onxip_plugin::UnitCall call("OnxipIpunitProcess_Trim", pl, page, ext);
    // 1.
    const int32_t mode = call.Value(ONXIP_PARAM_TRIM_ENABLE, 0);
    if (mode == 0) return onxip_plugin::kNothingDone;
    const int32_t outputKindsOnly = call.Value(ONXIP_PARAM_TRIM_OUTPUT_KINDS_ONLY, 1);
    const auto fill = static_cast<uint8_t>(call.Value(ONXIP_PARAM_TRIM_FILL, 0));
    const int32_t top = call.Value(ONXIP_PARAM_TRIM_TOP, INT32_MIN),
                  bottom = call.Value(ONXIP_PARAM_TRIM_BOTTOM, INT32_MIN);
    const int32_t left = call.Value(ONXIP_PARAM_TRIM_LEFT, INT32_MIN),
                  right = call.Value(ONXIP_PARAM_TRIM_RIGHT, INT32_MIN);
    // 2.
    const uint32_t stream = page_images::StreamOf(ext);
    OnxipPageInfo record;
    int32_t rc = page_images::ReadRecord(page, stream, &record);
    if (rc != ONXIP_OK) return rc;
    // 3.
    rc = TrimPageImages(top, page, &record, stream, outputKindsOnly != 0, bottom, left, right, fill);
    if (rc != ONXIP_OK)
        OnxLog(ONXLOG_ERROR, "OnxipIpunitProcess_Trim rc=0x%08X mode=%d target_only=%d size=%d/%d/%d/%d",
               static_cast<uint32_t>(rc), mode, outputKindsOnly, top, bottom, right, left);
    return rc;
}
