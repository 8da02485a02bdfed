// The stream switch: pages at least as long as the threshold go to the
// second output stream, shorter ones to the first.
#include "plugins/OnxipDetectColor/DetectColor.h"

#include "plugins/LeastForm/LeastForm.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipParamIds.h"

namespace detect_color {

namespace {

constexpr uint32_t kChoice = 0x0783;
constexpr uint32_t kDecidedLength = 0x0883;
constexpr uint32_t kKnownLength = 0x0583;
constexpr uint32_t kCroppedLength = 0x1183;
constexpr uint32_t kSourceStream = 0x10083;

int32_t PageInt(uint32_t page, uint32_t id) {
    int32_t v = 0;
    return OnxipCommonGetPageParamInt32(page, id, &v) == ONXIP_OK ? v : 0;
}

// The page length from the stream's image: rows at its resolution, in
// hundredths of a millimetre; 0 without an image or resolution.
int32_t ImageLength(uint32_t page, uint32_t stream) {
    OnxipImageInfo image{};
    image.size = kOnxipImageInfoSize;
    if (OnxipCommonGetPageData(page, nullptr, stream, ONXIP_KIND_SOURCE, &image) != ONXIP_OK || image.dpi == 0)
        return 0;
    return static_cast<int32_t>(static_cast<int64_t>(image.height) * 2540 / image.dpi);
}

}  // namespace

int32_t SwitchStream(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    static const char* const kFn = "SwitchStream::Process";
    const onxip_plugin::UnitCall call(kFn, pl, page, ext);
    // 1.
    if (call.Value(ONXIP_PARAM_SWITCH_STREAM_ENABLE, 0) != 1) return onxip_plugin::kNothingDone;
    const int32_t decided = PageInt(page, kChoice);
    if (decided > 0) return onxip_plugin::kNothingDone;
    // 2.
    const int32_t threshold = call.Value(ONXIP_PARAM_SWITCH_STREAM_LENGTH, 0);
    const uint32_t stream = ext && ext->stream > 0 && ext->stream <= 2 ? static_cast<uint32_t>(ext->stream) : 0;
    OnxipPageInfo record{};
    record.size = kOnxipPageInfoSize;
    const int32_t rc = OnxipCommonGetPageData(page, &record, stream, ONXIP_KIND_NONE, nullptr);
    if (rc != ONXIP_OK) {
        OnxLog(ONXLOG_ERROR, "%s page=0x%08X stream=%d OnxipCommonGetPageData ec=0x%08X", kFn, page, stream, rc);
        return rc;
    }
    // 3. A length decided before (a page split from this one carries it).
    // Page integers read 0 when never set, so only a length above 0 counts.
    int32_t length = -1;
    if (record.bytes61[0] != 2) {  // byte 61
        const int32_t before = PageInt(page, kDecidedLength);
        if (before > 0) length = before;
    }
    // 4.
    if (length < 0) {
        length = 0;
        if (record.bytes64[0] != 2) length = PageInt(page, kKnownLength);  // byte 64
        if (length == 0) length = PageInt(page, kCroppedLength);
        if (length == 0) {
            length = ImageLength(page, stream);
            if (call.Value(ONXIP_PARAM_SPLIT_ENABLE, 0) == 1) length *= 2;
        }
        OnxipCommonSetPageParamInt32(page, kDecidedLength, length);
    }
    // 5.
    const int32_t choice = decided != 0 ? decided : threshold <= length ? 2 : 1;
    OnxipCommonSetPageParamInt32(page, kChoice, choice);
    OnxLog(ONXLOG_TRACE, "%s param-length=%d page-length=%d result=%d", kFn, threshold, length, choice);
    OnxipCommonSetPageParamInt32Ex(page, static_cast<uint32_t>(choice - 1), kSourceStream, choice - 1);
    return ONXIP_OK;
}

}  // namespace detect_color
