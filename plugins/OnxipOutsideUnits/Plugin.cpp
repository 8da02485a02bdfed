// OnxipOutsideUnits: the units whose parameters the data source sets but
// that no plug-in of the package declares (tone, emphasis, binarisation,
// threshold and halftone, sRGB, white-level follow, the digital endorser),
// with the pipeline-level values the data source and the plug-ins share
// (automatic brightness, binarisation kind, scanner model name). The
// parameter ranges admit every value the data source computes.
//
// Built: the tone curve of the page's own tone set (manual preset: shadow,
// highlight, brightness, contrast, gamma) on grey and colour images, and the
// fixed-threshold black-and-white image (binarisation kind 3). The other
// units, presets, automatic brightness, the carrier-sheet tone set and the
// other binarisation kinds pass a page on only when their parameters ask for
// no change, and fail the page otherwise.
#include "plugins/LeastForm/LeastForm.h"
#include "plugins/OnxipOutsideUnits/ToneKernels.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <iterator>

namespace {

using onxip_plugin::kNothingDone;
using onxip_plugin::UnitCall;

// The neutral values of one tone set: manual preset, shadow 0, highlight
// 255, brightness and contrast 50 (the middle of 1..100), gamma equal to its
// divisor (1.0).
struct ToneSet {
    uint32_t autoBright, preset, shadow, highlight, brightness, contrast, gamma;
};
constexpr ToneSet kToneA = {0xFFD001, 0xB001, 0xB002, 0xB003, 0xB004, 0xB005, 0xB006};
constexpr ToneSet kToneB = {0xFFD002, 0xB033, 0xB034, 0xB035, 0xB036, 0xB037, 0xB038};

// 0 when the set is neutral, else the first parameter that is not.
uint32_t FirstToneChange(const UnitCall& call, const ToneSet& set, int32_t divisor) {
    if (call.Is(set.autoBright, 2)) return set.autoBright;
    if (!call.Is(set.preset, 0)) return set.preset;
    if (!call.Is(set.shadow, 0)) return set.shadow;
    if (!call.Is(set.highlight, 255)) return set.highlight;
    if (!call.Is(set.brightness, 50)) return set.brightness;
    if (!call.Is(set.contrast, 50)) return set.contrast;
    if (!call.Is(set.gamma, divisor)) return set.gamma;
    return 0;
}

uint32_t StreamOf(const OnxipIpunitExtInfo* ext) {
    return ext && ext->stream > 0 && ext->stream <= 2 ? static_cast<uint32_t>(ext->stream) : 0;
}

// The raw image of the kind that the stream's page holds; false when it
// holds none. A grey image is looked up only when asked to be made.
bool PageImage(uint32_t page, uint32_t stream, int32_t kind, OnxipImageInfo* image) {
    *image = OnxipImageInfo{};
    image->size = kOnxipImageInfoSize;
    return OnxipCommonGetPageData(page, nullptr, stream, kind, image) == ONXIP_OK && image->data;
}

// Runs the tone table over the page's grey image (when the stream asks for
// grey or black-and-white, which is made from it) and its colour image. The
// grey image goes first: asking for it can make it from the colour image,
// which must not be toned yet.
int32_t ToneImages(const UnitCall& call, const uint8_t table[256]) {
    const uint32_t stream = StreamOf(call.ext());
    const uint32_t kinds = call.ext() ? call.ext()->outputKindMask : 0;
    int32_t toned = 0;
    for (const int32_t kind : {ONXIP_KIND_GRAY, ONXIP_KIND_COLOR}) {
        if (kind == ONXIP_KIND_GRAY && !(kinds & (ONXIP_KIND_MASK_GRAY | ONXIP_KIND_MASK_MONO))) continue;
        OnxipImageInfo image;
        if (!PageImage(call.page(), stream, kind, &image)) continue;
        if (image.format != 0 || (image.bitsPerPixel != 8 && image.bitsPerPixel != 24))
            return call.Refuse("tone on a compressed image");
        const size_t rowBytes = static_cast<size_t>(image.width) * (image.bitsPerPixel / 8);
        if (image.bytesPerLine < rowBytes || static_cast<uint64_t>(image.bytesPerLine) * image.height > image.dataSize) {
            OnxLog(ONXLOG_ERROR, "%s page=0x%08X kind=%d width=%u height=%u bpl=%u size=%u", "Tone::Process",
                   call.page(), kind, image.width, image.height, image.bytesPerLine, image.dataSize);
            return ONXIP_ERR_INVALID_ARG;
        }
        outside_units::ApplyTable(static_cast<uint8_t*>(image.data), image.bytesPerLine, rowBytes, image.height, table);
        ++toned;
    }
    return toned ? ONXIP_OK : kNothingDone;
}

int32_t ToneProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("Tone::Process", pl, page, ext);
    const int32_t divisor = call.Value(0xB065, 100);
    // The carrier-sheet set is not built: it must be neutral.
    if (const uint32_t id = FirstToneChange(call, kToneB, divisor)) return call.Refuse(id);
    const ToneSet& a = kToneA;
    if (call.Is(a.autoBright, 2)) return call.Refuse(a.autoBright);
    if (!call.Is(a.preset, 0)) return call.Refuse(a.preset);
    outside_units::ToneValues values;
    values.shadow = call.Value(a.shadow, 0);
    values.highlight = call.Value(a.highlight, 255);
    values.brightness = call.Value(a.brightness, 50);
    values.contrast = call.Value(a.contrast, 50);
    values.gammaThousandths = outside_units::GammaThousandths(call.Value(a.gamma, divisor), divisor);
    uint8_t table[256];
    if (!outside_units::BuildToneTable(values, table)) return call.Refuse(a.gamma);
    if (outside_units::IsIdentity(table)) return kNothingDone;
    return ToneImages(call, table);
}

int32_t EmphasisProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("Emphasis::Process", pl, page, ext);
    return call.Is(0xD001, 0) ? kNothingDone : call.Refuse(0xD001);
}

// Binarisation kinds (parameter 0xFFE003): 3 a fixed threshold, 5 halftone,
// 6 diffusion, 7 the dither kinds, made by the threshold unit; 1, 2 and 4
// the kinds of the binarisation unit.
constexpr uint32_t kBinarisationKind = 0xFFE003;
constexpr int32_t kFixedThreshold = 3;
bool IsBinarisationUnitKind(int32_t kind) { return kind == 1 || kind == 2 || kind == 4; }

int32_t BinarisationProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("Binarisation::Process", pl, page, ext);
    if (IsBinarisationUnitKind(call.Value(kBinarisationKind, 1))) return call.Refuse(kBinarisationKind);
    return kNothingDone;
}

// Makes the stream's black-and-white image from its grey image with the
// fixed threshold (parameter 0xF001, 0..255).
int32_t MakeThresholdImage(const UnitCall& call) {
    static constexpr const char* kFn = "Threshold::Process";
    const uint32_t stream = StreamOf(call.ext());
    OnxipImageInfo gray;
    if (!PageImage(call.page(), stream, ONXIP_KIND_GRAY, &gray)) {
        OnxipImageInfo mono;
        if (PageImage(call.page(), stream, ONXIP_KIND_MONO, &mono)) return kNothingDone;
        OnxLog(ONXLOG_ERROR, "%s page=0x%08X stream=%u no grey image ec=0x%08X", kFn, call.page(), stream,
               static_cast<uint32_t>(ONXIP_ERR_NO_IMAGE));
        return ONXIP_ERR_NO_IMAGE;
    }
    if (gray.format != 0 || gray.bitsPerPixel != 8 || gray.bytesPerLine < gray.width ||
        static_cast<uint64_t>(gray.bytesPerLine) * gray.height > gray.dataSize) {
        OnxLog(ONXLOG_ERROR, "%s page=0x%08X format=%u bpp=%u width=%u bpl=%u ec=0x%08X", kFn, call.page(),
               gray.format, gray.bitsPerPixel, gray.width, gray.bytesPerLine,
               static_cast<uint32_t>(ONXIP_ERR_IMAGE_FORMAT));
        return ONXIP_ERR_IMAGE_FORMAT;
    }
    const auto threshold = static_cast<uint8_t>(std::clamp(call.Value(0xF001, 128), 0, 255));
    OnxipImageInfo mono{};
    mono.size = kOnxipImageInfoSize;
    mono.bitsPerPixel = 1;
    mono.alignment = 1;
    mono.dpi = gray.dpi;
    mono.userWord = gray.userWord;
    mono.width = gray.width;
    mono.height = gray.height;
    if (const int32_t rc = OnxipCommonAllocImage(&mono); rc != ONXIP_OK) return rc;
    outside_units::ThresholdToBits(static_cast<const uint8_t*>(gray.data), gray.bytesPerLine, gray.width, gray.height,
                                   threshold, static_cast<uint8_t*>(mono.data), mono.bytesPerLine);
    if (const int32_t rc = OnxipCommonSetPageData(call.page(), nullptr, stream, ONXIP_KIND_MONO, &mono);
        rc != ONXIP_OK) {
        OnxipCommonFreeMem(mono.data);
        OnxLog(ONXLOG_ERROR, "%s page=0x%08X SetPageData ec=0x%08X", kFn, call.page(), static_cast<uint32_t>(rc));
        return rc;
    }
    OnxLog(ONXLOG_TRACE, "%s page=0x%08X stream=%u threshold=%u", kFn, call.page(), stream, threshold);
    return ONXIP_OK;
}

int32_t ThresholdProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("Threshold::Process", pl, page, ext);
    const int32_t kind = call.Value(kBinarisationKind, 1);
    if (IsBinarisationUnitKind(kind)) return kNothingDone;
    if (kind != kFixedThreshold) return call.Refuse(kBinarisationKind);
    return MakeThresholdImage(call);
}

int32_t SrgbProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("Srgb::Process", pl, page, ext);
    return call.Is(0x16001, 0) ? kNothingDone : call.Refuse(0x16001);
}

int32_t WhiteLevelProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("WhiteLevel::Process", pl, page, ext);
    return call.Is(0x20001, 0) ? kNothingDone : call.Refuse(0x20001);
}

int32_t EndorserProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("DigitalEndorser::Process", pl, page, ext);
    return call.Is(0x1B001, 0) ? kNothingDone : call.Refuse(0x1B001);
}

// Orders: after the grey image exists (Dropout-Color, 0x54000) and before
// the unrequested colour image is released (0x80000); the endorser prints
// on the finished page, after the inversion.
OnxipIpunitEntry g_units[] = {
    {0x020, 0x55000, "White-Level", &WhiteLevelProcess, 0, 0, 0x0C, 0x00, 0, {0, 0}},
    {0x00B, 0x56000, "Tone", &ToneProcess, 0, 0, 0x1C, 0x00, 0, {0, 0}},
    {0x016, 0x57000, "sRGB", &SrgbProcess, 0, 0, 0x04, 0x00, 0, {0, 0}},
    {0x00D, 0x58000, "Emphasis", &EmphasisProcess, 0, 0, 0x1C, 0x00, 0, {0, 0}},
    {0x00F, 0x59000, "Threshold", &ThresholdProcess, 0, 0, 0x10, 0x00, 0, {0, 0}},
    {0x00E, 0x5A000, "Binarisation", &BinarisationProcess, 0, 0, 0x10, 0x00, 0, {0, 0}},
    {0x01B, 0x9A800, "Digital-Endorser", &EndorserProcess, 0, 0, 0x1C, 0x00, 0, {0, 0}},
};

constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
#define NUM(id, def, lo, hi) {id, def, 1, lo, hi, 0, nullptr}
OnxipParamEntry g_params[] = {
    // Tone set A (the page's own) and B (carrier-sheet pages); 0xB065 is the
    // gamma divisor.
    NUM(0xB001, 0, 0, 5), NUM(0xB002, 0, 0, 255), NUM(0xB003, 255, 0, 255), NUM(0xB004, 50, 1, 100),
    NUM(0xB005, 50, 1, 100), NUM(0xB006, 100, 0, 100000), {0xB008, 0, -1, 0, 264, 0, nullptr},
    NUM(0xB033, 0, 0, 5), NUM(0xB034, 0, 0, 255), NUM(0xB035, 255, 0, 255), NUM(0xB036, 50, 1, 100),
    NUM(0xB037, 50, 1, 100), NUM(0xB038, 100, 0, 100000), {0xB03A, 0, -1, 0, 264, 0, nullptr},
    NUM(0xB065, 100, 1, 100000),
    // Emphasis.
    NUM(0xD001, 0, kMin, kMax),
    // Binarisation settings.
    NUM(0xE002, 0, kMin, kMax), NUM(0xE003, 0, kMin, kMax), NUM(0xE004, 0, kMin, kMax), NUM(0xE005, 0, kMin, kMax),
    NUM(0xE009, 0, 0, 2), NUM(0xE00A, 0, kMin, kMax),
    // Threshold and halftone.
    NUM(0xF001, 128, kMin, kMax), NUM(0xF002, 0, kMin, kMax), NUM(0xF003, 0, -1, kMax),
    {0xF004, 0, -1, 0, 1040, 0, nullptr}, NUM(0xF005, 0, kMin, kMax), NUM(0xF006, 0, 0, 1),
    // sRGB, white-level follow.
    NUM(0x16001, 0, 0, 1), NUM(0x20001, 0, kMin, kMax),
    // Digital endorser: on, side mask, counter start, counter step.
    NUM(0x1B001, 0, 0, 1), NUM(0x1B002, 0, kMin, kMax), NUM(0x1B003, 0, kMin, kMax), NUM(0x1B004, 0, kMin, kMax),
    // Pipeline level: automatic brightness of tone sets A and B (1 off, 2
    // on), binarisation kind, scanner model name.
    NUM(0xFFD001, 1, 0, 2), NUM(0xFFD002, 1, 0, 2), NUM(0xFFE003, 1, 0, 7),
    {0xFFF001, 0, -1, 0, 40, 7, nullptr},
};
#undef NUM

int32_t Shutdown(OnxipIpunitInfo*) { return 0; }

}  // namespace

// The plug-in entry: fills the descriptor (35 for null, 33 for a wrong size).
ONXIP_PLUGIN_EXPORT int32_t OnxipIpunitInit(OnxipIpunitInfo* info) {
    return onxip_plugin::FillDescriptor(info, "OnxipOutsideUnits", 0x00000001, 0x00010000, g_units, std::size(g_units),
                                        g_params, std::size(g_params), &Shutdown);
}
