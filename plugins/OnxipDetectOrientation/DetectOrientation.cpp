#include "plugins/OnxipDetectOrientation/DetectOrientation.h"

#include "plugins/OnxipDetectOrientation/decision/PageDirection.h"
#include "plugins/OnxipDetectOrientation/ocr/OcrBinding.h"
#include "plugins/OnxipDetectOrientation/services/HelperBinding.h"
#include "plugins/LeastForm/LeastForm.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipParamIds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace DetectOrientation {

namespace {

constexpr uint32_t kPageFlags = 0x0F83, kRefStream = 0x10083, kRotation = 0x30083;
constexpr int32_t kFlagZones = 1, kFlagZoneMode2 = 2, kFlagSettledEarly = 0x10;
constexpr uint32_t kDumpLevel = 0x8000000;
constexpr size_t kRotationByte = 3;  // byte 67 of the page record
constexpr int32_t kNothingDone = onxip_plugin::kNothingDone;

// The stream's rotation code; for stream 0 also the page record's byte,
// and streams 1 and 2 when the page was not cut into zones.
void WriteRotation(uint32_t page, uint32_t stream, int32_t code, int32_t flags) {
    OnxipCommonSetPageParamInt32Ex(page, stream, kRotation, code);
    if (stream != 0) return;
    OnxipPageInfo record{};
    record.size = kOnxipPageInfoSize;
    if (OnxipCommonGetPageData(page, &record, 0, ONXIP_KIND_NONE, nullptr) == ONXIP_OK) {
        record.bytes64[kRotationByte] = static_cast<uint8_t>(code);
        OnxipCommonSetPageData(page, &record, 0, ONXIP_KIND_NONE, nullptr);
    }
    if (!(flags & kFlagZones)) {
        OnxipCommonSetPageParamInt32Ex(page, 1, kRotation, code);
        OnxipCommonSetPageParamInt32Ex(page, 2, kRotation, code);
    }
}

// A numeric parameter as value / divisor.
float Ratio(uint32_t pl, uint32_t id, const OnxipIpunitExtInfo* ext, float fallback) {
    OnxipParamEntry entry{};
    if (OnxipCommonGetIpunitParam(pl, (id >> 12) & 0xFFF, id, &entry, ext) != ONXIP_OK || entry.kind <= 0)
        return fallback;
    return static_cast<float>(entry.value) / static_cast<float>(entry.kind);
}

}  // namespace

int32_t RotationCodeOf(int32_t d) { return d >= 1 && d <= 3 ? d + 1 : 1; }

int32_t AcceptedDirection(int32_t d, int32_t c, float q, int32_t maxConfidence, float minDiffRate) {
    return c > maxConfidence || q < minDiffRate ? -1 : d;
}

void format_dump_name(char* buffer, size_t size, int32_t d, int32_t c, float q) {
    std::snprintf(buffer, std::min<size_t>(size, 60), "DetectOrientation_%d_%d_%f", d, c, static_cast<double>(q));
}

int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext) {
    static const char* const kFn = "DetectOrientation::Process";
    const onxip_plugin::UnitCall call(kFn, pl, page, ext);
    if (!ext || ext->stream < 0 || ext->stream > 2) return ONXIP_ERR_INVALID_ARG;
    const auto s = static_cast<uint32_t>(ext->stream);
    // 1.
    if (call.Value(DETECT_ORIENTATION_ENABLE, 1) == 0) return kNothingDone;
    // 2. Decided already, on this stream or on its reference stream.
    int32_t flags = 0;
    if (OnxipCommonGetPageParamInt32(page, kPageFlags, &flags) != ONXIP_OK) flags = 0;
    if (!(flags & kFlagSettledEarly)) {
        int32_t r = 0;
        if ((flags & kFlagZones) && (OnxipCommonGetPageParamInt32Ex(page, s, kRefStream, &r) != ONXIP_OK || r < 0 || r > 2))
            r = static_cast<int32_t>(s);
        int32_t code = 0;
        if (OnxipCommonGetPageParamInt32Ex(page, static_cast<uint32_t>(r), kRotation, &code) == ONXIP_OK && code != 0) {
            if (static_cast<int32_t>(s) == r) return kNothingDone;
            WriteRotation(page, s, code, flags);
            return ONXIP_OK;
        }
    }
    // 3.-4. Which unit answers for the page.
    const uint32_t order = unit ? unit->order : kFirstOrder;
    if (order == kSecondOrder) {
        if (!(flags & kFlagZones)) return kNothingDone;
        const int32_t types = std::max(call.ListCount(ONXIP_PARAM_BARCODE_SYMBOLOGIES, 40), 0);
        if (types == 0 && !(flags & kFlagZoneMode2)) return kNothingDone;
        if (types != 0 && !(flags & kFlagZoneMode2)) {
            flags |= kFlagSettledEarly;
            OnxipCommonSetPageParamInt32(page, kPageFlags, flags);
        }
    } else if ((flags & (kFlagZones | kFlagZoneMode2)) == (kFlagZones | kFlagZoneMode2)) {
        return kNothingDone;
    }
    // 5.
    const int32_t maxConfidence = call.Value(DETECT_ORIENTATION_MAX_CONFIDENCE, 99999);
    const float minDiffRate = Ratio(pl, DETECT_ORIENTATION_MIN_DIFF_RATE, ext, 0.0f);
    const int32_t options = call.Value(DETECT_ORIENTATION_OPTIONS, 0);
    const bool inPlace = options & 1;
    // 6.
    OnxipPageInfo record{};
    record.size = kOnxipPageInfoSize;
    int32_t rc = OnxipCommonGetPageData(page, &record, s, ONXIP_KIND_NONE, nullptr);
    if (rc != ONXIP_OK) return rc;
    // 7. The grey image (derived by the core from a colour one).
    OnxipImageInfo image{};
    image.size = kOnxipImageInfoSize;
    if (OnxipCommonGetPageData(page, nullptr, s, ONXIP_KIND_SOURCE, &image) != ONXIP_OK) return kNothingDone;
    bool converted = false;
    if (image.bitsPerPixel == 24) {
        image = OnxipImageInfo{};
        image.size = kOnxipImageInfoSize;
        rc = OnxipCommonGetPageData(page, nullptr, s, ONXIP_KIND_GRAY, &image);
        if (rc != ONXIP_OK) {
            WriteRotation(page, s, 0, flags);
            return rc;
        }
        converted = true;
    }
    // 8.
    if (!image.data || image.width == 0 || image.height == 0 || image.bitsPerPixel != 8) {
        OnxLog(ONXLOG_ERROR, "%s not-gray-image %d", kFn, image.bitsPerPixel);
        return kNothingDone;
    }
    // 9. The decision smooths a busy page in place unless asked to keep the
    // page: it works on the page itself when asked to work in place, on the
    // grey image the core derived for it (removed afterwards), and keeps
    // the page as it is otherwise. A private copy is made only where the
    // dump of the smoothed page is asked for.
    const bool dump = (OnxLogGetMask() & kDumpLevel) != 0;
    const bool ownCopy = !inPlace && !converted && dump;
    const bool keepPage = !inPlace && !dump;
    OnxipImageInfo copy{};
    if (ownCopy) {
        rc = onxip_plugin::AllocImageLike(image, 8, &copy);
        if (rc != ONXIP_OK) {
            OnxLog(ONXLOG_ERROR, "%s cannot-alloc-new-buffer", kFn);
            WriteRotation(page, s, 0, flags);
            return rc;
        }
        std::memcpy(copy.data, image.data, std::min(copy.dataSize, image.dataSize));
    }
    const OnxipImageInfo& work = ownCopy ? copy : image;
    auto release = [&] {
        if (ownCopy) OnxipCommonFreeMem(copy.data);
    };
    // 10.
    rc = orient::init_ocr_context();
    if (rc == ONXIP_OK) rc = Binarization::LoadOnxHelper();
    if (rc != ONXIP_OK) {
        release();
        return rc;
    }
    {
        // Without its engine or either model (missing, or refused as damaged)
        // no page can be decided, and none is turned on a guess: the page goes
        // on as scanned. The context's creation told why, once.
        const orient::OrientationContext* context = orient::ocr_context();
        if (!context || !context->engine || !context->cascade || !context->lang) {
            OnxLog(ONXLOG_TRACE, "%s no-ocr-context engine=%d model=%d lang_model=%d", kFn,
                   context && context->engine, context && context->cascade, context && context->lang);
            release();
            return kNothingDone;
        }
    }
    // 11.
    int32_t d = -1, c = -1;
    float q = -2.0f;
    const int32_t decision =
        orient::auto_page_direction_detection(static_cast<uint8_t*>(work.data), static_cast<int32_t>(work.width),
                                              static_cast<int32_t>(work.height), static_cast<int32_t>(work.bytesPerLine),
                                              work.dpi & 0xFFFF, &d, &c, &q, keepPage);
    // 12. The work image is dumped before a derived grey image leaves the page.
    char tag[60];
    format_dump_name(tag, sizeof tag, d, c, q);
    OnxLogImageRaw(kDumpLevel, work.height, work.width, work.bytesPerLine, 8, work.dpi, work.data, tag);
    if (!inPlace && converted) OnxipCommonSetPageData(page, nullptr, s, ONXIP_KIND_GRAY, ONXIP_IMAGE_FREE);
    OnxLog(decision != 0 ? ONXLOG_ERROR : ONXLOG_TRACE,
           "auto_page_direction_detection rc=%d dir=%d confidence=%d diff_rate=%f", decision, d, c,
           static_cast<double>(q));
    release();
    if (decision == orient::kDecisionNoMemory) return ONXIP_ERR_NO_MEMORY;
    // Any other result is only logged: the direction, confidence and
    // difference rate are taken as they came back.
    WriteRotation(page, s, RotationCodeOf(AcceptedDirection(d, c, q, maxConfidence, minDiffRate)), flags);
    return ONXIP_OK;
}

}  // namespace DetectOrientation
