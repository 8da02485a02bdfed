/*
 * Runs the streak detector once on a 24-bit colour page that is still to be cropped and records
 * how many streaks it found. The page record is read first and decides whether there is work; the
 * image is then checked, the page is marked as done, and the detector works on the image. The
 * count and a dump of the image are written whether or not the detector succeeded.
 */
#include "plugins/OnxipDeskewCropping/units/RemoveStreakNoise.h"

#include "plugins/OnxipDeskewCropping/PageFields.h"
#include "plugins/OnxipDeskewCropping/UnitParams.h"
#include "plugins/OnxipDeskewCropping/streak/StreakNoiseDetector.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"

namespace RemoveStreakNoise {

namespace {

// Returned for a page image that has no pixels or is not 24 bits deep.
constexpr int32_t kNoPixels = 51;
constexpr uint32_t kImageDump = 0x4000000;

}  // namespace

int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    static const char* const kFn = "RemoveStreakNoise::Process";
    using namespace onxdc;
    // 1.
    if (ReadUnitParam(pl, ONXIP_PARAM_RMVSTK_IP_ENABLE, ext) == 0) return 1;
    const uint32_t stream = StreamOf(ext);
    OnxipPageInfo record{};
    record.size = kOnxipPageInfoSize;
    int32_t rc = OnxipCommonGetPageData(page, &record, stream, ONXIP_KIND_NONE, nullptr);
    if (rc != ONXIP_OK) return rc;
    // Skips a page that was marked by an earlier call, and one whose crop state says that there is
    // no cropping left to do.
    if ((PageStateFlags(record) & kStateStreakNoiseDone) || PageCropState(record) != kCropToDo) return 1;
    // 2. The main image: the colour image (a grey one is refused below).
    OnxipImageInfo image{};
    image.size = kOnxipImageInfoSize;
    rc = OnxipCommonGetPageData(page, nullptr, stream, ONXIP_KIND_SOURCE, &image);
    if (rc != ONXIP_OK) return rc;
    if (!image.data || image.bitsPerPixel != 24) return kNoPixels;
    // 3. Marked before the work, so that a page that comes back to the unit
    // is not cleaned twice.
    PageStateFlags(record) |= kStateStreakNoiseDone;
    // If the mark cannot be stored the unit stops before the image is touched, as the page could
    // otherwise be cleaned again later.
    rc = OnxipCommonSetPageData(page, &record, stream, ONXIP_KIND_NONE, nullptr);
    if (rc != ONXIP_OK) return rc;
    // 4.
    int32_t count = -1;
    const int32_t ec = RemoveStreakNoiseImage(&image, &record, &count);
    int32_t result = 0;
    // A detector error is logged and becomes result 1, so the page is not failed because of it.
    if (ec != 0) {
        OnxLog(ONXLOG_ERROR, "%s page=0x%08X ec=%d", kFn, page, ec);
        result = 1;
    }
    // 5.
    if (count >= 0)
        OnxLog(ONXLOG_TRACE, "%s page=0x%08X side=%d NoiseCount=%d [Removed streak noise]", kFn, page,
               PageSide(record), count);
    else
        OnxLog(ONXLOG_ERROR, "%s page=0x%08X side=%d NoiseCount=%d [Can not remove streak noise]", kFn, page,
               PageSide(record), count);
    // Stored after a failure too: count starts at -1 and keeps that value unless the detector sets
    // it.
    OnxipCommonSetPageParamInt32(page, ONXIP_PAGE_PARAM_STREAK_NOISE_COUNT, count);
    OnxLogImageRaw(kImageDump, image.height, image.width, image.bytesPerLine, image.bitsPerPixel, image.dpi, image.data,
                   "RemoveStreak");
    return result;
}

}  // namespace RemoveStreakNoise
