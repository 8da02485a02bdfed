/*
 * Finds the kind of image a stream's content needs and narrows the stream's output kinds to it.
 * Process reads the settings and the page record, then looks for a kind already stored on the
 * page; only if there is none does JudgeImageKind fetch the images and ask the judge. MaskFor fits
 * the kind to the allowed ones, and the outcome goes into the page record and page integer
 * 0x40083. That integer is what calls share: a later call for the stream, or for one that takes
 * its answer, goes by it instead of judging again.
 */
#include "plugins/OnxipDetectColor/DetectColor.h"

#include "plugins/OnxipDetectColor/judge/BestDepth.h"
#include "plugins/OnxipDetectColor/judge/JudgeImages.h"
#include "plugins/LeastForm/LeastForm.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipParamIds.h"

namespace detect_color {

namespace {

// Bit 0 of the first tells that the streams may differ. The second, read per stream, names the
// stream whose answer this one takes. In the third, 0 means not judged yet.
constexpr uint32_t kZoneFlags = 0x0F83;
constexpr uint32_t kSourceStream = 0x10083;
constexpr uint32_t kKindFound = 0x40083;
constexpr int32_t kNoPixels = 51;

constexpr int32_t kColour = 2, kGrey = 3, kMono = 4;
constexpr uint32_t kAllKinds = ONXIP_KIND_MASK_COLOR | ONXIP_KIND_MASK_GRAY | ONXIP_KIND_MASK_MONO;

// A missing record or a number outside 0 to 2 becomes stream 0, which keeps the index into
// record.streams between 0 and 2.
uint32_t StreamOf(const OnxipIpunitExtInfo* ext) {
    return ext && ext->stream > 0 && ext->stream <= 2 ? static_cast<uint32_t>(ext->stream) : 0;
}

// A failed read gives 0, the same as a value never set, so callers cannot tell the two apart.
int32_t PageInt(uint32_t page, uint32_t id) {
    int32_t v = 0;
    return OnxipCommonGetPageParamInt32(page, id, &v) == ONXIP_OK ? v : 0;
}

int32_t StreamInt(uint32_t page, uint32_t stream, uint32_t id) {
    int32_t v = 0;
    return OnxipCommonGetPageParamInt32Ex(page, stream, id, &v) == ONXIP_OK ? v : 0;
}

// The output mask for the kind found, within the allowed kinds: the kind
// itself when allowed, else the nearest allowed one.
uint32_t MaskFor(int32_t kind, uint32_t allowed) {
    // The last choice is returned untested, so allowed must hold at least one of the three kinds.
    // Black-and-white found with only colour allowed fails both tests and ends at colour.
    const auto pick = [allowed](uint32_t a, uint32_t b, uint32_t c) {
        return (allowed & a) ? a : (allowed & b) ? b : c;
    };
    if (kind == kGrey) return pick(ONXIP_KIND_MASK_GRAY, ONXIP_KIND_MASK_COLOR, ONXIP_KIND_MASK_MONO);
    if (kind == kMono) return pick(ONXIP_KIND_MASK_MONO, ONXIP_KIND_MASK_GRAY, ONXIP_KIND_MASK_COLOR);
    return pick(ONXIP_KIND_MASK_COLOR, ONXIP_KIND_MASK_GRAY, ONXIP_KIND_MASK_MONO);
}

// Copies no pixels: the result points into the core's image and is usable only while that data
// stays in place. The single dpi value fills both resolutions.
Tz4ImageInfo Describe(const OnxipImageInfo& image, int32_t bitsPerPixel) {
    const auto w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
    return {static_cast<uint8_t*>(image.data),
            bitsPerPixel,
            0,
            w,
            h,
            static_cast<int32_t>(image.bytesPerLine),
            static_cast<int32_t>(image.dataSize),
            image.dpi,
            image.dpi,
            0,
            0,
            w - 1,
            h - 1};
}

}  // namespace

int32_t JudgeImageKind(bool hueMode, uint32_t stream, uint32_t page, bool useGrey, int32_t sensitivity,
                       int32_t* kind) {
    // 1.-2.
    OnxipImageInfo main{};
    main.size = kOnxipImageInfoSize;
    int32_t rc = OnxipCommonGetPageData(page, nullptr, stream, ONXIP_KIND_SOURCE, &main);
    if (rc != ONXIP_OK) return rc;
    if (!main.data) return kNoPixels;
    // An image of another depth goes to the judge as it is, which refuses it.
    const Tz4ImageInfo colour = Describe(main, main.bitsPerPixel);
    // 3.
    Tz4ImageInfo grey{};
    if (useGrey) {
        OnxipImageInfo g{};
        g.size = kOnxipImageInfoSize;
        rc = OnxipCommonGetPageData(page, nullptr, stream, ONXIP_KIND_GRAY, &g);
        if (rc != ONXIP_OK) return rc;
        if (!g.data) return kNoPixels;
        if (g.bitsPerPixel != 8) return ONXIP_ERR_IMAGE_FORMAT;
        grey = Describe(g, 8);
    }
    // 4.
    const int32_t mode = hueMode ? judge::kHueMode : 0;
    const int32_t greyOptions[5] = {mode, 0, 0, 0, 0};
    const int32_t colourOptions[4] = {mode, sensitivity, 0, 0};
    const int32_t answer = judge::Tz4GetBestDepthEx2(&colour, useGrey ? &grey : nullptr, greyOptions, colourOptions);
    OnxLog(answer < 0 ? ONXLOG_ERROR : ONXLOG_TRACE, "Tz4GetBestDepthEx2 rc=%d", answer);
    // 5.
    if (answer == judge::kNoMemory) return ONXIP_ERR_NO_MEMORY;
    *kind = answer == 1 ? kMono : answer == 8 ? kGrey : kColour;
    return ONXIP_OK;
}

int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext) {
    static const char* const kFn = "DetectColor::Process";
    const onxip_plugin::UnitCall call(kFn, pl, page, ext);
    // 1.
    if (call.Value(ONXIP_PARAM_DETECT_COLOR_ENABLE, 0) == 0) return onxip_plugin::kNothingDone;
    uint32_t allowed = static_cast<uint32_t>(call.Value(ONXIP_PARAM_DETECT_COLOR_ALLOWED_KINDS, 0)) & kAllKinds;
    // No kind allowed counts as all allowed, which also gives MaskFor the non-empty set it relies
    // on.
    if (allowed == 0) allowed = kAllKinds;
    const int32_t sensitivity = call.Value(ONXIP_PARAM_DETECT_COLOR_SENSITIVITY, 0);
    const bool hue = call.Value(ONXIP_PARAM_DETECT_COLOR_HUE, 0) != 0;
    // 2.
    const uint32_t stream = StreamOf(ext);
    OnxipPageInfo record{};
    record.size = kOnxipPageInfoSize;
    int32_t rc = OnxipCommonGetPageData(page, &record, stream, ONXIP_KIND_NONE, nullptr);
    if (rc != ONXIP_OK) {
        OnxLog(ONXLOG_ERROR, "%s page=0x%08X stream=%d OnxipCommonGetPageData ec=0x%08X", kFn, page, stream, rc);
        return rc;
    }
    // 3.
    const bool separate = (PageInt(page, kZoneFlags) & 1) != 0;
    // Streams that do not differ all look at stream 0's answer.
    const auto source = separate ? static_cast<uint32_t>(StreamInt(page, stream, kSourceStream)) : 0u;
    int32_t kind = StreamInt(page, source, kKindFound);
    int32_t result = ONXIP_OK;
    uint32_t previous = 0;
    // A kind found on another stream spares the judging, but this stream still needs its own mask
    // and so goes on to the steps below.
    if (kind != 0) {
        // 4. Judged already for the stream this one shares.
        if (stream == source) return onxip_plugin::kNothingDone;
    } else {
        // 5.
        if (unit && unit->order == kSecondOrder && !separate) return onxip_plugin::kNothingDone;
        previous = record.streams[stream].outputKindMask;
        // The grey image is used only when all three kinds are allowed; otherwise grey is never
        // found. With colour and grey allowed, a plain text page is judged black-and-white and
        // MaskFor turns that into grey.
        rc = JudgeImageKind(hue, stream, page, allowed == kAllKinds, sensitivity, &kind);
        if (rc != ONXIP_OK) {
            OnxLog(ONXLOG_ERROR, "%s page=0x%08X stream=%d mask=0x%08X JudgeImageKind ec=0x%08X", kFn, page, stream,
                   previous, rc);
            // The error is kept for the return while colour is stored like any kind found, so a
            // repeated call for the same source does not judge again.
            result = rc;
            kind = kColour;
        }
    }
    // 6.-7.
    const uint32_t mask = MaskFor(kind, allowed);
    OnxLog(result ? ONXLOG_ERROR : ONXLOG_TRACE, "%s page=0x%08X stream=%d mask=0x%08X->0x%08X", kFn, page, stream,
           previous, mask);
    record.streams[stream].outputKindMask = mask;
    OnxipCommonSetPageParamInt32Ex(page, stream, kKindFound, kind);
    if (stream == 0) {
        record.bytes64[4] = static_cast<uint8_t>(kind);  // byte 68
        // Only the kind is passed on to streams 1 and 2; their output masks change in their own
        // calls.
        if (!separate)
            for (uint32_t s = 1; s <= 2; ++s) OnxipCommonSetPageParamInt32Ex(page, s, kKindFound, kind);
    }
    rc = OnxipCommonSetPageData(page, &record, stream, ONXIP_KIND_NONE, nullptr);
    // A failed write of the record outranks an earlier judgement error.
    return rc != ONXIP_OK ? rc : result;
}

}  // namespace detect_color
