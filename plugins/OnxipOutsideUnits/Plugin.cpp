// OnxipOutsideUnits: the units whose parameters the data source sets but
// that no plug-in of the package declares (tone, emphasis, binarisation,
// threshold and halftone, sRGB, white-level follow, the digital endorser),
// with the pipeline-level values the data source and the plug-ins share
// (automatic brightness, binarisation kind, scanner model name). The
// parameter ranges admit every value the data source computes.
//
// The units work on the page's grey and colour images in place, or make its
// black-and-white image from the grey one: the tone curve of the page's own
// set (manual values, a preset, the custom table, automatic brightness from
// the page's histogram), white-level follow, emphasis, the fixed threshold,
// halftones and error diffusion, and the dynamic thresholds (a local
// threshold with a floor that follows the paper), and the sRGB conversion of colour pages; pages of a
// carrier sheet take the second tone set. The digital endorser prints its
// text onto the finished page.
#include "plugins/LeastForm/LeastForm.h"
#include "plugins/OnxipOutsideUnits/DynamicThreshold.h"
#include "plugins/OnxipOutsideUnits/EndorserStamp.h"
#include "plugins/OnxipOutsideUnits/FilterKernels.h"
#include "plugins/OnxipOutsideUnits/HalftoneKernels.h"
#include "plugins/OnxipOutsideUnits/SrgbConversion.h"
#include "plugins/OnxipOutsideUnits/ToneKernels.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipParamIds.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <string>

namespace {

using onxip_plugin::kNothingDone;
using onxip_plugin::UnitCall;

// The parameters of one tone set: automatic brightness (2 on), preset (0
// manual, 1 the custom table, 2..5 the fixed curves), and the manual values
// shadow, highlight, brightness, contrast and gamma (gamma x the divisor
// ONXIP_PARAM_TONE_GAMMA_DIVISOR).
struct ToneSet {
    uint32_t autoBright, preset, shadow, highlight, brightness, contrast, gamma;
};
constexpr ToneSet kToneA = {ONXIP_PARAM_AUTO_BRIGHT,    ONXIP_PARAM_TONE_PRESET,     ONXIP_PARAM_TONE_SHADOW,
                            ONXIP_PARAM_TONE_HIGHLIGHT, ONXIP_PARAM_TONE_BRIGHTNESS, ONXIP_PARAM_TONE_CONTRAST,
                            ONXIP_PARAM_TONE_GAMMA};
constexpr ToneSet kToneB = {ONXIP_PARAM_CARRIER_AUTO_BRIGHT,     ONXIP_PARAM_TONE_CARRIER_PRESET,
                            ONXIP_PARAM_TONE_CARRIER_SHADOW,     ONXIP_PARAM_TONE_CARRIER_HIGHLIGHT,
                            ONXIP_PARAM_TONE_CARRIER_BRIGHTNESS, ONXIP_PARAM_TONE_CARRIER_CONTRAST,
                            ONXIP_PARAM_TONE_CARRIER_GAMMA};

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

// Reads a structure parameter into block (whose first u32 is set to its
// size); false when it cannot be read.
bool ReadBlock(const UnitCall& call, uint32_t id, void* block, uint32_t size) {
    std::memset(block, 0, size);
    std::memcpy(block, &size, sizeof size);
    OnxipParamEntry entry{};
    entry.data = block;
    return OnxipCommonGetIpunitParam(call.pl(), (id >> 12) & 0xFFF, id, &entry, call.ext()) == ONXIP_OK;
}

// The tone curve a set asks for: a fixed table, after the automatic
// brightness stretch of each image's own histogram when that is on.
struct ToneCurve {
    bool automatic = false;
    uint8_t table[256];
};

// The custom tone table block: size 264, count 256, the table.
struct CustomToneBlock {
    uint32_t size;
    uint32_t count;
    uint8_t table[256];
};
static_assert(sizeof(CustomToneBlock) == 264);

// Builds the set's curve. 0, or the unit's refusal of values it cannot use.
// The parameters that may hold a set's custom table, the first that holds one
// is used.
struct CustomTableIds {
    uint32_t first, second;
};

int32_t BuildCurve(const UnitCall& call, const ToneSet& set, CustomTableIds custom, int32_t divisor, ToneCurve* curve) {
    curve->automatic = call.Is(set.autoBright, 2);
    const int32_t preset = call.Value(set.preset, 0);
    const int32_t gamma = outside_units::GammaThousandths(call.Value(set.gamma, divisor), divisor);
    if (preset == 1) {
        // The custom table; without one (no table was set) the identity.
        CustomToneBlock block;
        for (int i = 0; i < 256; ++i) curve->table[i] = static_cast<uint8_t>(i);
        for (const uint32_t id : {custom.first, custom.second})
            if (ReadBlock(call, id, &block, sizeof block) && block.count == 256) {
                std::memcpy(curve->table, block.table, 256);
                break;
            }
        return 0;
    }
    if (preset >= 2 && preset <= 5) {
        if (!outside_units::BuildPresetTable(preset, curve->table)) return call.Refuse(set.preset);
        return 0;
    }
    if (preset != 0) return call.Refuse(set.preset);
    outside_units::ToneValues values;
    values.gammaThousandths = gamma;
    if (!curve->automatic) {
        // The automatic stretch stands in for the manual points.
        values.shadow = call.Value(set.shadow, 0);
        values.highlight = call.Value(set.highlight, 255);
        values.brightness = call.Value(set.brightness, 50);
        values.contrast = call.Value(set.contrast, 50);
    }
    if (!outside_units::BuildToneTable(values, curve->table)) return call.Refuse(set.gamma);
    return 0;
}

// One 8-bit or 24-bit image of the page as the units work on it.
struct PageImageView {
    uint8_t* data;
    size_t stride, rowBytes;
    uint32_t width, height;
    int channels;
};

// Calls work(view) for the page's grey image (when the stream asks for grey
// or black-and-white, which is made from it) and then for its colour image,
// those that the page holds. The grey image goes first: asking for it can
// make it from the colour image, which must not be changed yet. work answers
// whether it changed the image. ONXIP_OK when an image changed, kNothingDone
// when none did, or an error.
template <typename Work>
int32_t ForEachImage(const UnitCall& call, const char* fn, Work work, bool greyToo = true) {
    const uint32_t stream = StreamOf(call.ext());
    const uint32_t kinds = call.ext() ? call.ext()->outputKindMask : 0;
    int32_t changed = 0;
    for (const int32_t kind : {ONXIP_KIND_GRAY, ONXIP_KIND_COLOR}) {
        if (kind == ONXIP_KIND_GRAY && (!greyToo || !(kinds & (ONXIP_KIND_MASK_GRAY | ONXIP_KIND_MASK_MONO))))
            continue;
        OnxipImageInfo image;
        if (!PageImage(call.page(), stream, kind, &image)) continue;
        if (image.format != 0 || (image.bitsPerPixel != 8 && image.bitsPerPixel != 24)) {
            OnxLog(ONXLOG_ERROR, "%s page=0x%08X kind=%d format=%u bpp=%u ec=0x%08X", fn, call.page(), kind,
                   image.format, image.bitsPerPixel, static_cast<uint32_t>(ONXIP_ERR_IMAGE_FORMAT));
            return ONXIP_ERR_IMAGE_FORMAT;
        }
        const int channels = image.bitsPerPixel / 8;
        const size_t rowBytes = static_cast<size_t>(image.width) * channels;
        if (image.bytesPerLine < rowBytes || static_cast<uint64_t>(image.bytesPerLine) * image.height > image.dataSize) {
            OnxLog(ONXLOG_ERROR, "%s page=0x%08X kind=%d width=%u height=%u bpl=%u size=%u", fn, call.page(), kind,
                   image.width, image.height, image.bytesPerLine, image.dataSize);
            return ONXIP_ERR_INVALID_ARG;
        }
        const PageImageView view{static_cast<uint8_t*>(image.data), image.bytesPerLine, rowBytes, image.width,
                                 image.height, channels};
        const int32_t rc = work(view);
        if (rc < 0) return ONXIP_ERR_NO_MEMORY;
        changed += rc;
    }
    return changed ? ONXIP_OK : kNothingDone;
}

// Runs the curve over the page's grey and colour images.
int32_t ToneImages(const UnitCall& call, const ToneCurve& curve) {
    return ForEachImage(call, "Tone::Process", [&](const PageImageView& v) {
        uint8_t table[256];
        std::memcpy(table, curve.table, sizeof table);
        if (curve.automatic) {
            uint64_t histogram[256];
            uint8_t stretch[256];
            outside_units::CountValues(v.data, v.stride, v.rowBytes, v.height, histogram,
                                       outside_units::kHistogramLineStep);
            outside_units::BuildAutoBrightTable(histogram, stretch);
            outside_units::ComposeTables(stretch, curve.table, table);
        }
        if (outside_units::IsIdentity(table)) return 0;
        outside_units::ApplyTable(v.data, v.stride, v.rowBytes, v.height, table);
        return 1;
    });
}

// A page of a carrier sheet (carrier-sheet mode 2 or 3 in its record) takes
// the second tone set, every other page the first.
bool IsCarrierSheetPage(uint32_t page) {
    OnxipPageInfo record{};
    record.size = kOnxipPageInfoSize;
    if (OnxipCommonGetPageData(page, &record, 0, ONXIP_KIND_NONE, nullptr) != ONXIP_OK) return false;
    return record.splitKind == 2 || record.splitKind == 3;
}

int32_t ToneProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("Tone::Process", pl, page, ext);
    const int32_t divisor = call.Value(ONXIP_PARAM_TONE_GAMMA_DIVISOR, 100);
    ToneCurve curve;
    // The carrier-sheet set's custom table is its own for black-and-white
    // streams; grey and colour streams share the page set's.
    const bool carrier = IsCarrierSheetPage(page);
    const int32_t rc =
        carrier
            ? BuildCurve(call, kToneB, {ONXIP_PARAM_TONE_CARRIER_CUSTOM_GAMMA, ONXIP_PARAM_TONE_CUSTOM_GAMMA}, divisor,
                         &curve)
            : BuildCurve(call, kToneA, {ONXIP_PARAM_TONE_CUSTOM_GAMMA, ONXIP_PARAM_TONE_CUSTOM_GAMMA}, divisor, &curve);
    if (rc) return rc;
    if (!curve.automatic && outside_units::IsIdentity(curve.table)) return kNothingDone;
    return ToneImages(call, curve);
}

// Emphasis (ONXIP_PARAM_EMPHASIS): the unsharp mask (1..3), its softening
// opposite that takes out a print screen (4..7), or edge extraction (8),
// over the page's grey and colour images.
int32_t EmphasisProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    static constexpr const char* kFn = "Emphasis::Process";
    const UnitCall call(kFn, pl, page, ext);
    const int32_t emphasis = call.Value(ONXIP_PARAM_EMPHASIS, 0);
    if (emphasis == outside_units::kEdgeExtraction) {
        return ForEachImage(call, kFn, [&](const PageImageView& v) {
            return outside_units::EdgeExtract(v.data, v.stride, v.width, v.height, v.channels) ? 1 : -1;
        });
    }
    const int amount = outside_units::EmphasisAmount(emphasis);
    if (amount == 0) {
        if (emphasis != 0) return call.Refuse(ONXIP_PARAM_EMPHASIS);
        return kNothingDone;
    }
    return ForEachImage(call, kFn, [&](const PageImageView& v) {
        return outside_units::UnsharpMask(v.data, v.stride, v.width, v.height, v.channels, amount) ? 1 : -1;
    });
}

// Binarisation kinds (ONXIP_PARAM_BIN_KIND): 3 a fixed threshold, 5 halftone,
// 6 diffusion, 7 the dither kinds, made by the threshold unit; 1, 2 and 4
// the kinds of the binarisation unit.
constexpr int32_t kFixedThreshold = 3;
bool IsBinarisationUnitKind(int32_t kind) { return kind == 1 || kind == 2 || kind == 4; }

// Makes the stream's black-and-white image from its grey image with
// write(grey, mono), which fills the allocated 1-bit image and answers 0 or
// a pipeline error.
template <typename Write>
int32_t MakeMonoImage(const UnitCall& call, const char* fn, Write write) {
    const uint32_t stream = StreamOf(call.ext());
    OnxipImageInfo gray;
    if (!PageImage(call.page(), stream, ONXIP_KIND_GRAY, &gray)) {
        OnxipImageInfo mono;
        if (PageImage(call.page(), stream, ONXIP_KIND_MONO, &mono)) return kNothingDone;
        OnxLog(ONXLOG_ERROR, "%s page=0x%08X stream=%u no grey image ec=0x%08X", fn, call.page(), stream,
               static_cast<uint32_t>(ONXIP_ERR_NO_IMAGE));
        return ONXIP_ERR_NO_IMAGE;
    }
    if (gray.format != 0 || gray.bitsPerPixel != 8 || gray.bytesPerLine < gray.width ||
        static_cast<uint64_t>(gray.bytesPerLine) * gray.height > gray.dataSize) {
        OnxLog(ONXLOG_ERROR, "%s page=0x%08X format=%u bpp=%u width=%u bpl=%u ec=0x%08X", fn, call.page(),
               gray.format, gray.bitsPerPixel, gray.width, gray.bytesPerLine,
               static_cast<uint32_t>(ONXIP_ERR_IMAGE_FORMAT));
        return ONXIP_ERR_IMAGE_FORMAT;
    }
    OnxipImageInfo mono{};
    mono.size = kOnxipImageInfoSize;
    mono.bitsPerPixel = 1;
    mono.alignment = 1;
    mono.dpi = gray.dpi;
    mono.userWord = gray.userWord;
    mono.width = gray.width;
    mono.height = gray.height;
    if (const int32_t rc = OnxipCommonAllocImage(&mono); rc != ONXIP_OK) return rc;
    if (const int32_t rc = write(gray, mono); rc != ONXIP_OK) {
        OnxipCommonFreeMem(mono.data);
        return rc;
    }
    if (const int32_t rc = OnxipCommonSetPageData(call.page(), nullptr, stream, ONXIP_KIND_MONO, &mono);
        rc != ONXIP_OK) {
        OnxipCommonFreeMem(mono.data);
        OnxLog(ONXLOG_ERROR, "%s page=0x%08X SetPageData ec=0x%08X", fn, call.page(), static_cast<uint32_t>(rc));
        return rc;
    }
    return ONXIP_OK;
}

// The dynamic thresholds (binarisation kinds 1, 2 and 4) from the source's
// binarisation values, after background pattern removal
// (ONXIP_PARAM_BIN_AUTO_ANALYZE_BG).
int32_t BinarisationProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    static constexpr const char* kFn = "Binarisation::Process";
    const UnitCall call(kFn, pl, page, ext);
    outside_units::DynamicThresholdValues v;
    v.kind = call.Value(ONXIP_PARAM_BIN_KIND, 1);
    if (!IsBinarisationUnitKind(v.kind)) return kNothingDone;
    v.sensitivity = call.Value(ONXIP_PARAM_BIN_SENSITIVITY, 0);
    v.fadingCompensation = call.Value(ONXIP_PARAM_BIN_FADING_COMPENSATION, 0);
    v.characterWidth = call.Value(ONXIP_PARAM_BIN_CHARACTER_WIDTH, 0);
    v.noiseFilter = call.Value(ONXIP_PARAM_BIN_NOISE_FILTER, 0);
    v.backgroundThreshold = call.Value(ONXIP_PARAM_BIN_BACKGROUND_THRESHOLD, 0);
    v.variance = call.Value(ONXIP_PARAM_STVQ_VARIANCE, 1);
    v.atvqThreshold = call.Value(ONXIP_PARAM_ATVQ_THRESHOLD, 83);
    const int32_t patternRemoval = call.Value(ONXIP_PARAM_BIN_AUTO_ANALYZE_BG, 0);
    return MakeMonoImage(call, kFn, [&](const OnxipImageInfo& gray, const OnxipImageInfo& mono) {
        v.dpi = gray.dpi ? gray.dpi : 300;
        const auto* grey = static_cast<const uint8_t*>(gray.data);
        size_t greyStride = gray.bytesPerLine;
        // Background pattern removal (1 standard, 2 advanced): the grey page
        // is averaged over 1/60 or 1/40 inch first, which flattens a fine
        // printed background into an even tone while strokes stay dark. The
        // averaged page lives in the thread's workspace, reused page to page.
        outside_units::ThresholdWorkspace& ws = outside_units::ThreadWorkspace();
        if (patternRemoval == 1 || patternRemoval == 2) {
            const uint32_t size = std::max<uint32_t>(v.dpi / (patternRemoval == 1 ? 60 : 40), 3) | 1;
            const size_t bytes = static_cast<size_t>(gray.width) * gray.height;
            try {
                if (ws.flattened.size() < bytes) ws.flattened.resize(bytes);
            } catch (const std::bad_alloc&) {
                return static_cast<int32_t>(ONXIP_ERR_NO_MEMORY);
            }
            if (!outside_units::BoxMean(grey, greyStride, gray.width, gray.height, size, ws.flattened.data(), gray.width))
                return static_cast<int32_t>(ONXIP_ERR_NO_MEMORY);
            grey = ws.flattened.data();
            greyStride = gray.width;
        }
        const int32_t rc = outside_units::DynamicThreshold(v, grey, greyStride, gray.width, gray.height,
                                                           static_cast<uint8_t*>(mono.data), mono.bytesPerLine, &ws);
        // The averaged page spreads every stroke over the paper beside it,
        // and its threshold would print each stroke a pixel or more thicker
        // on every side (filling the narrow gaps of small characters): the
        // pixels the page itself shows as paper beside its neighbourhood
        // stay white, so strokes keep their printed width.
        if (rc == outside_units::kThresholdOk && grey != gray.data)
            outside_units::ClearPaperBesideStrokes(static_cast<const uint8_t*>(gray.data), gray.bytesPerLine, grey,
                                                   greyStride, gray.width, gray.height,
                                                   outside_units::ThresholdSettingsFor(v).minContrast,
                                                   static_cast<uint8_t*>(mono.data), mono.bytesPerLine);
        // A stroke one or two pixels thin (a mincho face's hairlines, a thin
        // rule) averages out to a light grey the threshold takes for paper:
        // the page's own runs of dark pixels a sixtieth of an inch long or
        // more come back, while the pattern's dots, shorter, stay paper.
        if (rc == outside_units::kThresholdOk && grey != gray.data &&
            !outside_units::KeepThinStrokes(static_cast<const uint8_t*>(gray.data), gray.bytesPerLine, grey, greyStride,
                                            gray.width, gray.height, outside_units::ThresholdSettingsFor(v).minContrast,
                                            std::max<uint32_t>(v.dpi / 60, 4), static_cast<uint8_t*>(mono.data),
                                            mono.bytesPerLine))
            return static_cast<int32_t>(ONXIP_ERR_NO_MEMORY);
        if (rc == outside_units::kThresholdOk) {
            OnxLog(ONXLOG_TRACE, "%s page=0x%08X kind=%d", kFn, call.page(), v.kind);
            return static_cast<int32_t>(ONXIP_OK);
        }
        OnxLog(ONXLOG_ERROR, "%s page=0x%08X kind=%d binarisation failed rc=%d", kFn, call.page(), v.kind, rc);
        return rc == outside_units::kThresholdNoMemory ? ONXIP_ERR_NO_MEMORY : ONXIP_ERR_NO_PARAM;
    });
}

// Makes the stream's black-and-white image from its grey image with the
// fixed threshold (ONXIP_PARAM_THRESHOLD, 0..255).
int32_t MakeThresholdImage(const UnitCall& call) {
    static constexpr const char* kFn = "Threshold::Process";
    const auto threshold = static_cast<uint8_t>(std::clamp(call.Value(ONXIP_PARAM_THRESHOLD, 128), 0, 255));
    return MakeMonoImage(call, kFn, [&](const OnxipImageInfo& gray, const OnxipImageInfo& mono) {
        outside_units::ThresholdToBits(static_cast<const uint8_t*>(gray.data), gray.bytesPerLine, gray.width,
                                       gray.height, threshold, static_cast<uint8_t*>(mono.data), mono.bytesPerLine);
        OnxLog(ONXLOG_TRACE, "%s page=0x%08X threshold=%u", kFn, call.page(), threshold);
        return static_cast<int32_t>(ONXIP_OK);
    });
}

// The custom halftone block: size 1040, length, width, height, the items.
struct CustomHalftoneBlock {
    uint32_t size, length, width, height;
    uint8_t items[1024];
};
static_assert(sizeof(CustomHalftoneBlock) == 1040);

// The dither pattern the halftone parameters name: ONXIP_PARAM_HALFTONE_PATTERN
// 0..3 a named pattern, -1 the custom pattern of
// ONXIP_PARAM_HALFTONE_CUSTOM_PATTERN. 0, or the unit's refusal.
int32_t HalftonePattern(const UnitCall& call, outside_units::DitherPattern* pattern) {
    const int32_t number = call.Value(ONXIP_PARAM_HALFTONE_PATTERN, 0);
    if (number != -1)
        return outside_units::NamedPattern(number, pattern) ? 0 : call.Refuse(ONXIP_PARAM_HALFTONE_PATTERN);
    CustomHalftoneBlock block;
    if (!ReadBlock(call, ONXIP_PARAM_HALFTONE_CUSTOM_PATTERN, &block, sizeof block) ||
        !outside_units::CustomPattern(block.length, block.width, block.height, block.items, pattern)) {
        OnxLog(ONXLOG_ERROR, "Threshold::Process page=0x%08X custom halftone unusable length=%u width=%u height=%u",
               call.page(), block.length, block.width, block.height);
        return ONXIP_ERR_NO_PARAM;
    }
    return 0;
}

// Binarisation kinds of this unit: 3 the fixed threshold; 5 the halftone
// pattern; 6 error diffusion; 7 the dither kinds, by pattern
// (ONXIP_PARAM_DITHER_BY_DIFFUSION = 0) or by diffusion (= 1).
int32_t ThresholdProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    static constexpr const char* kFn = "Threshold::Process";
    const UnitCall call(kFn, pl, page, ext);
    const int32_t kind = call.Value(ONXIP_PARAM_BIN_KIND, 1);
    if (IsBinarisationUnitKind(kind)) return kNothingDone;
    if (kind == kFixedThreshold) return MakeThresholdImage(call);
    const bool diffusion = kind == 6 || (kind == 7 && call.Value(ONXIP_PARAM_DITHER_BY_DIFFUSION, 0) == 1);
    if (diffusion) {
        return MakeMonoImage(call, kFn, [&](const OnxipImageInfo& gray, const OnxipImageInfo& mono) {
            return outside_units::ErrorDiffusion(static_cast<const uint8_t*>(gray.data), gray.bytesPerLine,
                                                 gray.width, gray.height, static_cast<uint8_t*>(mono.data),
                                                 mono.bytesPerLine)
                       ? static_cast<int32_t>(ONXIP_OK)
                       : ONXIP_ERR_NO_MEMORY;
        });
    }
    if (kind != 5 && kind != 7) return call.Refuse(ONXIP_PARAM_BIN_KIND);
    auto pattern = std::make_unique<outside_units::DitherPattern>();
    if (const int32_t rc = HalftonePattern(call, pattern.get())) return rc;
    return MakeMonoImage(call, kFn, [&](const OnxipImageInfo& gray, const OnxipImageInfo& mono) {
        outside_units::OrderedDither(static_cast<const uint8_t*>(gray.data), gray.bytesPerLine, gray.width,
                                     gray.height, *pattern, static_cast<uint8_t*>(mono.data), mono.bytesPerLine);
        return static_cast<int32_t>(ONXIP_OK);
    });
}

// sRGB (ONXIP_PARAM_SRGB = 1): the colour image converted from the
// scanner's RGB, encoded with the page's tone gamma, to sRGB. One
// conversion per worker thread, rebuilt when the gamma changes.
int32_t SrgbProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    static constexpr const char* kFn = "Srgb::Process";
    const UnitCall call(kFn, pl, page, ext);
    const int32_t on = call.Value(ONXIP_PARAM_SRGB, 0);
    if (on == 0) return kNothingDone;
    if (on != 1) return call.Refuse(ONXIP_PARAM_SRGB);
    const int32_t divisor = call.Value(ONXIP_PARAM_TONE_GAMMA_DIVISOR, 100);
    const int32_t gamma = outside_units::GammaThousandths(call.Value(kToneA.gamma, divisor), divisor);
    thread_local std::unique_ptr<outside_units::SrgbConversion> conversion;
    thread_local int32_t conversionGamma = -1;
    if (!conversion || conversionGamma != gamma) {
        conversion = std::make_unique<outside_units::SrgbConversion>(gamma);
        conversionGamma = gamma;
    }
    if (!conversion->Valid()) {
        OnxLog(ONXLOG_ERROR, "%s page=0x%08X no conversion for gamma %d ec=0x%08X", kFn, call.page(), gamma,
               static_cast<uint32_t>(ONXIP_ERR_NO_MEMORY));
        conversion.reset();
        return ONXIP_ERR_NO_MEMORY;
    }
    return ForEachImage(
        call, kFn,
        [&](const PageImageView& v) {
            if (v.channels != 3) return 0;
            conversion->Convert(v.data, v.stride, v.width, v.height);
            return 1;
        },
        false);
}

// White-level follow (ONXIP_PARAM_WHITE_LEVEL_FOLLOW, 1 on, 2 automatic): the page's
// paper white, found in its histogram, is lifted to white and the rest
// scaled with it; automatic leaves a page that shows no paper (a photograph
// filling it) as it is.
int32_t WhiteLevelProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    static constexpr const char* kFn = "WhiteLevel::Process";
    const UnitCall call(kFn, pl, page, ext);
    const int32_t mode = call.Value(ONXIP_PARAM_WHITE_LEVEL_FOLLOW, 0);
    if (mode == 0) return kNothingDone;
    if (mode != 1 && mode != 2) return call.Refuse(ONXIP_PARAM_WHITE_LEVEL_FOLLOW);
    return ForEachImage(call, kFn, [&](const PageImageView& v) {
        uint64_t histogram[256];
        uint8_t table[256];
        outside_units::CountValues(v.data, v.stride, v.rowBytes, v.height, histogram,
                                       outside_units::kHistogramLineStep);
        const int paperWhite = outside_units::PaperWhite(histogram);
        // Automatic (2) follows only a page that shows its paper.
        if (mode == 2 && !outside_units::ShowsPaper(histogram, paperWhite)) return 0;
        outside_units::BuildWhiteLevelTable(paperWhite, table);
        if (outside_units::IsIdentity(table)) return 0;
        outside_units::ApplyTable(v.data, v.stride, v.rowBytes, v.height, table);
        return 1;
    });
}

// The endorser block of a page: size 1080, Y and X offsets of the text in
// 1/1000 cm, kind, the text (NUL-terminated).
struct EndorserBlock {
    uint32_t size;
    int32_t yOffset, xOffset;
    uint8_t kind, zero;
    char text[kOnxipEndorserInfoSize - kOnxipEndorserTextOffset];
};
static_assert(sizeof(EndorserBlock) == kOnxipEndorserInfoSize);
static_assert(offsetof(EndorserBlock, text) == kOnxipEndorserTextOffset);

// The endorser's own counter is ONXIP_PARAM_ENDORSER_COUNTER, one value for
// the whole pipeline: the data source sets where a scan begins, each endorsed
// page takes it and moves it on by the step (ONXIP_PARAM_ENDORSER_COUNTER_STEP),
// and a pipeline that carries on the scan's endorsing (the assisted
// pipeline) copies it from there.

// The counter of this page: the printer's counter when the page carries it
// (page parameter 2947 set, the counter in 3203), else the endorser's own.
int64_t PageCounter(const UnitCall& call) {
    int32_t follows = 0, printer = 0;
    if (OnxipCommonGetPageParamInt32(call.page(), 2947, &follows) == ONXIP_OK && follows == 1 &&
        OnxipCommonGetPageParamInt32(call.page(), 3203, &printer) == ONXIP_OK)
        return printer;
    // Workers of one pipeline take their pages' counters one at a time.
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    constexpr uint32_t id = ONXIP_PARAM_ENDORSER_COUNTER;
    const int32_t value = call.Value(id, 0);
    const auto next =
        static_cast<uint32_t>(value) + static_cast<uint32_t>(call.Value(ONXIP_PARAM_ENDORSER_COUNTER_STEP, 1));
    OnxipParamEntry entry{id, static_cast<int32_t>(next), 1, INT32_MIN, INT32_MAX, 7, nullptr};
    OnxipCommonSetIpunitParam(call.pl(), OnxipParamIpCode(id), id, &entry, call.ext());
    return value;
}

// The digital endorser (ONXIP_PARAM_ENDORSER_ENABLE = 1): prints the page's
// endorser text, its counter filled in, at the block's position onto every
// image of the stream (sides by bits 0 front and 1 back of
// ONXIP_PARAM_ENDORSER_SIDE_MASK), in the endorser's font, a line 1/8 inch
// tall; the image carries the counter.
int32_t EndorserProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    static constexpr const char* kFn = "DigitalEndorser::Process";
    const UnitCall call(kFn, pl, page, ext);
    const int32_t on = call.Value(ONXIP_PARAM_ENDORSER_ENABLE, 0);
    if (on == 0) return kNothingDone;
    if (on != 1) return call.Refuse(ONXIP_PARAM_ENDORSER_ENABLE);
    auto block = std::make_unique<EndorserBlock>();
    std::memset(block.get(), 0, sizeof *block);
    block->size = kOnxipEndorserInfoSize;
    OnxipPageInfo record{};
    record.size = kOnxipPageInfoSize;
    record.endorser = reinterpret_cast<OnxipEndorserInfo*>(block.get());
    if (OnxipCommonGetPageData(page, &record, 0, ONXIP_KIND_NONE, nullptr) != ONXIP_OK) return kNothingDone;
    block->text[sizeof block->text - 1] = '\0';
    if (block->text[0] == '\0') return kNothingDone;
    const int32_t side = record.side == 1 ? 1 : 0;
    if (!(call.Value(ONXIP_PARAM_ENDORSER_SIDE_MASK, 3) & (1 << side))) return kNothingDone;
    const int64_t counter = PageCounter(call);
    const std::string text = outside_units::ExpandCounter(block->text, counter);
    const uint32_t stream = StreamOf(ext);
    int32_t stamped = 0;
    for (const int32_t kind : {ONXIP_KIND_MONO, ONXIP_KIND_GRAY, ONXIP_KIND_COLOR}) {
        const uint32_t kindMask = kind == ONXIP_KIND_MONO   ? ONXIP_KIND_MASK_MONO
                                  : kind == ONXIP_KIND_GRAY ? ONXIP_KIND_MASK_GRAY
                                                            : ONXIP_KIND_MASK_COLOR;
        if (!ext || !(ext->outputKindMask & kindMask)) continue;
        OnxipImageInfo image;
        if (!PageImage(page, stream, kind, &image)) continue;
        if (image.format != 0 ||
            (image.bitsPerPixel != 1 && image.bitsPerPixel != 8 && image.bitsPerPixel != 24) ||
            static_cast<uint64_t>(image.bytesPerLine) * image.height > image.dataSize) {
            OnxLog(ONXLOG_ERROR, "%s page=0x%08X kind=%d format=%u bpp=%u ec=0x%08X", kFn, page, kind, image.format,
                   image.bitsPerPixel, static_cast<uint32_t>(ONXIP_ERR_IMAGE_FORMAT));
            return ONXIP_ERR_IMAGE_FORMAT;
        }
        const uint32_t dpi = image.dpi ? image.dpi : 300;
        outside_units::TextMask mask;
        if (!outside_units::RenderText(text, std::max<uint32_t>(dpi / 8, 4), &mask)) {
            OnxLog(ONXLOG_ERROR, "%s page=0x%08X font \"%s\" not usable ec=0x%08X", kFn, page,
                   outside_units::kEndorserFont, static_cast<uint32_t>(ONXIP_ERR_NO_PARAM));
            return ONXIP_ERR_NO_PARAM;
        }
        const auto x = static_cast<int32_t>(static_cast<int64_t>(block->xOffset) * dpi / 2540);
        const auto y = static_cast<int32_t>(static_cast<int64_t>(block->yOffset) * dpi / 2540);
        outside_units::StampText(mask, static_cast<uint8_t*>(image.data), image.bytesPerLine, image.width,
                                 image.height, image.bitsPerPixel, x, y);
        image.userWord = static_cast<uint32_t>(counter);
        if (const int32_t rc = OnxipCommonSetPageData(page, nullptr, stream, kind, &image); rc != ONXIP_OK) return rc;
        ++stamped;
    }
    OnxLog(ONXLOG_TRACE, "%s page=0x%08X side=%d counter=%lld text=\"%s\"", kFn, page, side,
           static_cast<long long>(counter), text.c_str());
    return stamped ? ONXIP_OK : kNothingDone;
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
    // Tone set A (the page's own) and B (carrier-sheet pages), the gamma
    // divisor.
    NUM(ONXIP_PARAM_TONE_PRESET, 0, 0, 5),
    NUM(ONXIP_PARAM_TONE_SHADOW, 0, 0, 255),
    NUM(ONXIP_PARAM_TONE_HIGHLIGHT, 255, 0, 255),
    NUM(ONXIP_PARAM_TONE_BRIGHTNESS, 50, 1, 100),
    NUM(ONXIP_PARAM_TONE_CONTRAST, 50, 1, 100),
    NUM(ONXIP_PARAM_TONE_GAMMA, 100, 0, 100000),
    {ONXIP_PARAM_TONE_CUSTOM_GAMMA, 0, -1, 0, 264, 0, nullptr},
    NUM(ONXIP_PARAM_TONE_CARRIER_PRESET, 0, 0, 5),
    NUM(ONXIP_PARAM_TONE_CARRIER_SHADOW, 0, 0, 255),
    NUM(ONXIP_PARAM_TONE_CARRIER_HIGHLIGHT, 255, 0, 255),
    NUM(ONXIP_PARAM_TONE_CARRIER_BRIGHTNESS, 50, 1, 100),
    NUM(ONXIP_PARAM_TONE_CARRIER_CONTRAST, 50, 1, 100),
    NUM(ONXIP_PARAM_TONE_CARRIER_GAMMA, 100, 0, 100000),
    {ONXIP_PARAM_TONE_CARRIER_CUSTOM_GAMMA, 0, -1, 0, 264, 0, nullptr},
    NUM(ONXIP_PARAM_TONE_GAMMA_DIVISOR, 100, 1, 100000),
    // Emphasis.
    NUM(ONXIP_PARAM_EMPHASIS, 0, kMin, kMax),
    // Binarisation settings.
    NUM(ONXIP_PARAM_BIN_SENSITIVITY, 0, kMin, kMax),
    NUM(ONXIP_PARAM_BIN_FADING_COMPENSATION, 0, kMin, kMax),
    NUM(ONXIP_PARAM_BIN_CHARACTER_WIDTH, 0, kMin, kMax),
    NUM(ONXIP_PARAM_BIN_NOISE_FILTER, 0, kMin, kMax),
    NUM(ONXIP_PARAM_BIN_AUTO_ANALYZE_BG, 0, 0, 2),
    NUM(ONXIP_PARAM_BIN_BACKGROUND_THRESHOLD, 0, kMin, kMax),
    // Threshold and halftone.
    NUM(ONXIP_PARAM_THRESHOLD, 128, kMin, kMax),
    NUM(ONXIP_PARAM_STVQ_VARIANCE, 0, kMin, kMax),
    NUM(ONXIP_PARAM_HALFTONE_PATTERN, 0, -1, kMax),
    {ONXIP_PARAM_HALFTONE_CUSTOM_PATTERN, 0, -1, 0, 1040, 0, nullptr},
    NUM(ONXIP_PARAM_ATVQ_THRESHOLD, 0, kMin, kMax),
    NUM(ONXIP_PARAM_DITHER_BY_DIFFUSION, 0, 0, 1),
    // sRGB, white-level follow.
    NUM(ONXIP_PARAM_SRGB, 0, 0, 1),
    NUM(ONXIP_PARAM_WHITE_LEVEL_FOLLOW, 0, kMin, kMax),
    // Digital endorser: on, side mask, counter (one for the pipeline: its
    // pages count on from it), counter step.
    NUM(ONXIP_PARAM_ENDORSER_ENABLE, 0, 0, 1),
    NUM(ONXIP_PARAM_ENDORSER_SIDE_MASK, 0, kMin, kMax),
    {ONXIP_PARAM_ENDORSER_COUNTER, 0, 1, kMin, kMax, 7, nullptr},
    NUM(ONXIP_PARAM_ENDORSER_COUNTER_STEP, 0, kMin, kMax),
    // Pipeline level: automatic brightness of tone sets A and B (1 off, 2
    // on), binarisation kind, scanner model name.
    NUM(ONXIP_PARAM_AUTO_BRIGHT, 1, 0, 2),
    NUM(ONXIP_PARAM_CARRIER_AUTO_BRIGHT, 1, 0, 2),
    NUM(ONXIP_PARAM_BIN_KIND, 1, 0, 7),
    {ONXIP_PARAM_SCANNER_NAME, 0, -1, 0, 40, 7, nullptr},
};
#undef NUM

int32_t Shutdown(OnxipIpunitInfo*) { return 0; }

}  // namespace

// The plug-in entry: fills the descriptor (35 for null, 33 for a wrong size).
ONXIP_PLUGIN_EXPORT int32_t OnxipIpunitInit(OnxipIpunitInfo* info) {
    return onxip_plugin::FillDescriptor(info, "OnxipOutsideUnits", 0x00000001, 0x00010000, g_units, std::size(g_units),
                                        g_params, std::size(g_params), &Shutdown);
}
