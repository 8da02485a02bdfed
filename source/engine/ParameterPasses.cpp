// The pipeline record of a scan and the parameter passes: the 84-byte
// OnxipPipelineParam filled from the source's modes and capabilities, and
// the walks over streams, sides and output kinds that scope the pipeline
// (OnxipSetParamExtInfo) and call the capability-to-parameter setters in
// their fixed order.
#include "source/engine/ScanEngine.h"

#include "source/caps/CapabilityLookupLock.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/EngineCaps.h"
#include "source/engine/PipelineBinding.h"

#include "pipeline/include/OnxipParamIds.h"

#include <cstring>
#include <mutex>

namespace {

using namespace engine_caps;
using Setter = bool (CScanEngine::*)(uint32_t, uint32_t*, uint32_t*, uint32_t*);

// Fills the pipeline record from the source's modes, then runs ordered lists of capability setters
// against the pipeline for the streams, sides and output kinds in use. A walk narrows the
// pipeline's scope, switches the source's context (side, capability set, colour mode, feed medium)
// to match, and calls the setters. Record and walk have to agree, because the walk takes the kinds
// of a block from the record. The context is saved first and put back on success and failure
// alike, under the lookup lock. The first failing setter ends a pass with false and an error
// triple of class, code and location.
struct NamedSetter {
    const char* name;
    Setter setter;
};
// Pairs the member pointer with its name as a string, so that a hook can recognize a step by the
// name the code uses.
#define S(name) {#name, &CScanEngine::name}

constexpr uint32_t kMono = ONXIP_KIND_MASK_MONO, kGray = ONXIP_KIND_MASK_GRAY, kColor = ONXIP_KIND_MASK_COLOR;
constexpr uint32_t kAllKinds = kMono | kGray | kColor;

// The result is always false, so a caller can write a test followed by || Fail(...). Null outputs
// are skipped. Locations are based at 0x70000: 0x410 is reported as 0x70410.
bool Fail(uint32_t* cls, uint32_t* code, uint32_t* loc, uint32_t c, uint32_t k, uint32_t where) {
    if (cls) *cls = c;
    if (code) *code = k;
    if (loc) *loc = 0x70000 + where;
    return false;
}

// Reads the condition code at the time of the call, so it has to follow the failed capability read
// directly. Condition code 13 comes out as class 8, code 0x1000D.
bool Missing(uint32_t* cls, uint32_t* code, uint32_t* loc, uint32_t where) {
    return Fail(cls, code, loc, 8, 0x10000u | static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode()), where);
}

uint32_t KindOfPixelType(int32_t pixelType) {
    switch (pixelType) {
    case TWPT_BW: return kMono;
    case TWPT_GRAY: return kGray;
    case TWPT_RGB: return kColor;
    default: return 0;
    }
}

// The low byte of a stream id is its pixel type: 0x8101 gives 1, TWPT_GRAY, and so kGray, while
// CapsetOfStream maps the same id to set 2.
uint32_t KindOfStream(TW_UINT16 streamId) { return KindOfPixelType(streamId & 0xFF); }

// The fixed output kinds of the automatic multi-image modes; 0 for others.
uint32_t KindsOfMultiImageMode(int mode) {
    switch (mode) {
    case 3: return kColor | kMono;
    case 4: return kColor | kGray;
    case 5: return kGray | kMono;
    case 6: return kAllKinds;
    default: return 0;
    }
}

// The capability set a stream id selects; -1 for ids outside the three ranges.
int CapsetOfStream(TW_UINT16 id) {
    if (id <= 2) return 0;
    if (id >= 0x8000 && id <= 0x8002) return 1;
    if (id >= 0x8100 && id <= 0x8102) return 2;
    return -1;
}

struct Streams {
    TW_UINT16 count = 0;
    TW_UINT16 ids[18] = {};
};

// Serves both the filling of the record and the walks over it, so both clip at the same count and
// index j means the same stream in each.
Streams ScanStreams(CTWAINDS_Vondra* ds, int side) {
    Streams s;
    ds->getScanStreams(static_cast<TW_UINT16>(side), &s.count, s.ids);
    if (s.count > 3) s.count = 3;  // the record has three stream blocks
    return s;
}

uint32_t& SideMask(OnxipStreamParam& block, int side) { return side == 0 ? block.frontKindMask : block.backKindMask; }

// The kind of a single-image side: the pixel type (multi-image 0) or the
// first scan stream (1); false when ICAP_PIXELTYPE is missing.
bool SingleKind(CTWAINDS_Vondra* ds, int side, int mode, bool pixelTypeOnly, uint32_t& kind) {
    if (mode == 0 || pixelTypeOnly) {
        int32_t pixelType = 0;
        if (!ReadInt(ds, ICAP_PIXELTYPE, pixelType)) return false;
        kind = KindOfPixelType(pixelType);
        return true;
    }
    const Streams s = ScanStreams(ds, side);
    // A side without streams gets kind 0, which is no error: with an empty mask StreamBlocks runs
    // no kind sequence and goes straight to the common block.
    kind = s.count > 0 ? KindOfStream(s.ids[0]) : 0;
    return true;
}

// One side of a record filled by the rules of setting modes 0 and 1.
// multiStream says which multi-image modes take one block per stream.
bool FillOneSide(CTWAINDS_Vondra* ds, OnxipPipelineParam* record, int side, uint8_t outputSides,
                 uint8_t paramSides, bool forImage, uint32_t* c, uint32_t* k, uint32_t* l) {
    const int mode = ds->getMultiImageMode();
    // The two kinds of record differ in mode 2: the scan record gives it one block per stream,
    // while the image record treats it as a single image of the current pixel type. Mode 7 is per
    // stream in both.
    const bool multi = forImage ? mode == 7 : (mode == 2 || mode == 7);
    if (multi) {
        const Streams s = ScanStreams(ds, side);
        for (int i = 0; i < s.count; ++i) {
            SideMask(record->streams[i], side) = KindOfStream(s.ids[i]);
            record->streams[i].outputSideMask = outputSides;
            record->streams[i].paramSideMask = paramSides;
        }
        return true;
    }
    uint32_t kind = 0;
    if (mode <= 1 || (forImage && mode == 2)) {
        if (!SingleKind(ds, side, mode, forImage, kind)) return Missing(c, k, l, 0x400 + side);
    } else if (mode <= 6) {
        kind = KindsOfMultiImageMode(mode);
    } else {
        return true;  // no such mode: the record stays as it is
    }
    SideMask(record->streams[0], side) = kind;
    record->streams[0].outputSideMask = outputSides;
    record->streams[0].paramSideMask = paramSides;
    return true;
}

}  // namespace

// ---- the pipeline record ----

bool CScanEngine::FillPipelineRecord(OnxipPipelineParam* record, uint32_t* c, uint32_t* k, uint32_t* l) {
    // The front and back settings go to FillOneSide. For both sides the loop does the work itself,
    // because the two sides share the stream blocks and their masks have to be merged.
    CTWAINDS_Vondra* ds = owner;
    // The side switched below is the source's context, which other threads
    // look capabilities up in: it changes under the lookup lock.
    std::lock_guard<std::recursive_mutex> hold(CapabilityLookupLock());
    const INDIVIDUAL_MODE kept = ds->getIndividualMode();
    bool ok = true;
    switch (ds->getSettingMode()) {
    case SETTING_FRONT: ok = FillOneSide(ds, record, 0, 1, 1, false, c, k, l); break;
    case SETTING_BACK: ok = FillOneSide(ds, record, 1, 2, 2, false, c, k, l); break;
    case SETTING_BOTH:
        for (int side = 0; side < 2 && ok; ++side) {
            // Multi-image mode, pixel type and streams are read after this switch, so that they
            // are those of the side in hand. Under INDIVIDUAL_BOTH nothing is switched and both
            // rounds read the same context.
            if (kept != INDIVIDUAL_BOTH) ds->setIndividualMode(side == 0 ? INDIVIDUAL_FRONT : INDIVIDUAL_BACK);
            const int mode = ds->getMultiImageMode();
            if (mode == 2 || mode == 7) {
                const Streams s = ScanStreams(ds, side);
                const uint8_t bit = side == 0 ? 1 : 2;
                for (int j = 0; j < s.count; ++j) {
                    SideMask(record->streams[j], side) = KindOfStream(s.ids[j]);
                    // Front and back are merged bit by bit. With two streams in front and one at
                    // the back, block 0 ends at 3 and block 1 at 1, provided the masks came in as
                    // 0.
                    record->streams[j].outputSideMask |= bit;
                    record->streams[j].paramSideMask |= bit;
                }
                continue;
            }
            uint32_t kind = 0;
            if (mode <= 1) {
                if (!SingleKind(ds, side, mode, false, kind)) {
                    ok = Missing(c, k, l, 0x402);
                    break;
                }
            } else if (mode <= 6) {
                kind = KindsOfMultiImageMode(mode);
            } else {
                continue;
            }
            SideMask(record->streams[0], side) = kind;
            record->streams[0].outputSideMask = 3;
            record->streams[0].paramSideMask = kept != INDIVIDUAL_BOTH ? 3 : 1;
        }
        break;
    default: break;
    }
    // Reached on failure too, since the break above leaves only the loop. A return placed earlier
    // would leave the source on the wrong side.
    ds->setIndividualMode(kept);
    return ok;
}

// The record describes one side, so with SETTING_BOTH the current individual mode selects it: back
// for INDIVIDUAL_BACK, front otherwise. Carrier sheet type 1 is tested first and pairs an output
// mask of 3 with the front's parameter mask of 1.
bool CScanEngine::FillPipelineRecordForImage(OnxipPipelineParam* record, uint32_t* c, uint32_t* k, uint32_t* l) {
    CTWAINDS_Vondra* ds = owner;
    // The side switched below is the source's context, which other threads
    // look capabilities up in: it changes under the lookup lock.
    std::lock_guard<std::recursive_mutex> hold(CapabilityLookupLock());
    const INDIVIDUAL_MODE kept = ds->getIndividualMode();
    bool ok = true;
    switch (ds->getSettingMode()) {
    case SETTING_FRONT: ok = FillOneSide(ds, record, 0, 1, 1, true, c, k, l); break;
    case SETTING_BACK: ok = FillOneSide(ds, record, 1, 2, 2, true, c, k, l); break;
    case SETTING_BOTH:
        if (snapshot.carrierSheetType == 1)
            ok = FillOneSide(ds, record, 0, 3, 1, true, c, k, l);
        else if (kept == INDIVIDUAL_BACK)
            ok = FillOneSide(ds, record, 1, 2, 2, true, c, k, l);
        else
            ok = FillOneSide(ds, record, 0, 1, 1, true, c, k, l);
        break;
    default: break;
    }
    ds->setIndividualMode(kept);
    return ok;
}

bool CScanEngine::SetRecordFeed(OnxipPipelineParam* record, uint32_t* c, uint32_t* k, uint32_t* l) {
    bool feeder = false;
    if (ReadBool(owner, CAP_FEEDERENABLED, feeder)) {
        record->feed = feeder ? 1 : 2;
        return true;
    }
    // An unsupported feeder capability is treated like a feeder that is off and gives feed 2.
    // Other condition codes count as failures.
    if (CTWAINDS_Vondra::getConditionCode() != TWCC_CAPUNSUPPORTED) return Missing(c, k, l, 0x410);
    record->feed = 2;
    return true;
}

// The first rule that applies wins: no active feeder gives 0, automatic deskew 1, the listed
// models or a carrier sheet 2. The background capability is consulted, and required, after these
// have not applied.
bool CScanEngine::SetRecordBackground(OnxipPipelineParam* record, uint32_t* c, uint32_t* k, uint32_t* l) {
    bool feeder = false;
    if (!ReadBool(owner, CAP_FEEDERENABLED, feeder)) {
        feeder = false;  // no feeder capability: a flatbed
        CTWAINDS_Vondra::setConditionCode(0);
    }
    if (!feeder) {
        record->bgColor = 0;
        return true;
    }
    bool deskew = false;
    if (!ReadBool(owner, ICAP_AUTOMATICDESKEW, deskew)) {
        deskew = false;
        // Clears the condition code of a read that is allowed to fail, so that it can't be taken
        // for the cause of a later error.
        CTWAINDS_Vondra::setConditionCode(0);
    }
    if (deskew) {
        record->bgColor = 1;
        return true;
    }
    const TW_UINT16 id = CTWAINDS_Vondra::m_ScannerID;
    if (id == 19 || (id >= 21 && id <= 23) || id == 28 || snapshot.carrierSheetType != 0) {
        record->bgColor = 2;
        return true;
    }
    int32_t v = 0;
    if (!ReadNumber(owner, ICAP_EXT_BACKGROUNDCOLOR, v)) return Missing(c, k, l, 0x420);
    // The 0x50 bits are tested before the 0xA0 bits, so 0x30, which has one of each, gives 2. 0x20
    // gives 1, and a nonzero value with none of these bits, such as 0x08, gives 0.
    record->bgColor = (v == 0 || (v & 0x50)) ? 2 : (v & 0xA0) ? 1 : 0;
    return true;
}

bool CScanEngine::SetRecordOrientation(OnxipPipelineParam* record, uint32_t* c, uint32_t* k, uint32_t* l) {
    bool autoRotate = false;
    if (!ReadBool(owner, ICAP_AUTOMATICROTATE, autoRotate)) return Missing(c, k, l, 0x430);
    if (autoRotate) {
        record->orientation = 0;
        return true;
    }
    float rotation = 0;
    if (!ReadFix32Any(owner, ICAP_ROTATION, rotation)) return Missing(c, k, l, 0x431);
    // Brings negative angles into the range of the cases: -90 becomes 270, code 4. The cast then
    // drops any fraction. Automatic rotation has already returned with code 0.
    if (rotation < 0) rotation += 360.0f;
    switch (static_cast<int>(rotation)) {
    case 0: case 360: record->orientation = 1; break;
    case 90: record->orientation = 2; break;
    case 180: record->orientation = 3; break;
    case 270: record->orientation = 4; break;
    default: break;  // the rotation capability offers no other angle
    }
    return true;
}

bool CScanEngine::SetScannerNameParam(uint32_t pl, uint32_t* c, uint32_t* k, uint32_t* l) {
    struct {
        uint32_t size;
        char name[34];
        uint8_t zero[2];
    } block{};
    static_assert(sizeof block == 40);
    block.size = sizeof block;
    std::memcpy(block.name, "Dummy", 5);
    const OnxipEntryTable& api = OnxipEntries();
    const int32_t rc = api.SetParamStruct
                           ? api.SetParamStruct(pl, ONXIP_PIPELINE_IP_CODE, ONXIP_PARAM_SCANNER_NAME, &block)
                           : ONXIP_ERR_NOT_STARTED;
    return rc == ONXIP_OK || Fail(c, k, l, 1, static_cast<uint32_t>(rc), 0x440);
}

// ---- the passes ----

namespace {

// Array order is call order. The binary list includes automatic brightness, while the gray and
// colour list leaves it out, because pass B puts the feed-medium reset before or after that step.
constexpr NamedSetter kToneBinary[] = {S(SetPresetParam), S(SetBrightnessParam), S(SetContrastParam),
                                       S(SetGammaParam), S(SetBinaryShadowParam), S(SetBinaryHighlightParam),
                                       S(SetCustomGammaParam), S(SetAutoBrightParam)};
constexpr NamedSetter kToneBeforeAuto[] = {S(SetPresetParam), S(SetBrightnessParam), S(SetContrastParam),
                                           S(SetGammaParam), S(SetShadowParam), S(SetHighlightParam),
                                           S(SetCustomGammaParam)};
constexpr NamedSetter kAutoBright[] = {S(SetAutoBrightParam)};
constexpr NamedSetter kBinaryStep3[] = {S(SetBitDepthReductionParam), S(SetTvqSensitivityParam),
                                        S(SetBackgroundThresholdParam), S(SetCharacterWidthParam),
                                        S(SetFadingCompensationParam), S(SetNoiseFilterParam),
                                        S(SetPatternRemovalParam), S(SetThresholdParam)};
constexpr NamedSetter kBinaryStep4[] = {S(SetStvqVarianceParam), S(SetAtvqThresholdParam), S(SetHalftoneParams),
                                        S(SetDropoutColorParams)};
constexpr NamedSetter kBinaryStep5[] = {S(SetResolutionParam), S(SetImageInverseParam), S(SetBinaryEmphasisParam),
                                        S(SetWhiteLevelFollowParam)};
constexpr NamedSetter kToneStep5[] = {S(SetResolutionParam), S(SetImageInverseParam), S(SetColorEmphasisParam),
                                      S(SetWhiteLevelFollowParam)};
constexpr NamedSetter kSmoothing[] = {S(SetBackgroundSmoothingParams)};
constexpr NamedSetter kSmoothingSrgb[] = {S(SetBackgroundSmoothingParams), S(SetSrgbParam)};
constexpr NamedSetter kDropout[] = {S(SetDropoutColorParams)};
constexpr NamedSetter kAssistBinary[] = {S(SetAssistScanBinaryParams)};
constexpr NamedSetter kAssistTone[] = {S(SetAssistScanToneParams)};
// The A endings add the output area parameters and the B endings do not. These and the assist
// lists are what pass A has beyond pass B.
constexpr NamedSetter kBinaryEndA[] = {S(SetCarrierToneParamsBinary), S(SetOutputAreaParams)};
constexpr NamedSetter kToneEndA[] = {S(SetCarrierToneParams), S(SetOutputAreaParams)};
constexpr NamedSetter kBinaryEndB[] = {S(SetCarrierToneParamsBinary)};
constexpr NamedSetter kCarrierTone[] = {S(SetCarrierToneParams)};
// The common list is cut in two because SetAutoColorParams runs between the halves and takes the
// record as an extra argument, which the Setter type can't express.
constexpr NamedSetter kCommonBeforeAutoColor[] = {S(SetCarrierSheetModeParams)};
constexpr NamedSetter kCommonAfterAutoColor[] = {
    S(SetSwitchStreamParams), S(SetCropDeskewParams),  S(SetEdgeFillerParams),  S(SetRotateEnableParam),
    S(SetTrimParams),         S(SetPunchHoleParam),    S(SetBlankPageParams),   S(SetBlankPageSensitivityParam),
    S(SetQualityCheckParams), S(SetBarcodeParams),     S(SetPatchCodeParams),   S(SetSplitParams),
    S(SetDigitalEndorserParams), S(SetStreakRemovalParam), S(SetDetectOrientationParam)};

// One walk of a pass: the error triple, the pipeline, the scope record and
// the calls of the setters (or of the test stand-in).
struct PassWalk {
    CScanEngine* engine;
    uint32_t pl;
    uint32_t *c, *k, *l;
    // Kept across calls: the pass sets size, stream and side, and Scope changes the kind mask
    // alone before it sends the whole record.
    OnxipExtInfo ext{};

    bool Call(const NamedSetter& s) {
        // With a hook installed the member pointer is not used, which is why Common may pass
        // nullptr there. A false from the hook becomes class 7, code 3, location 0x704F0.
        if (engine->passSetterHook) {
            return engine->passSetterHook(engine, s.name, engine->passSetterContext) ||
                   Fail(c, k, l, 7, 3, 0x4F0);
        }
        return (engine->*s.setter)(pl, c, k, l);
    }
    template <size_t N>
    bool Run(const NamedSetter (&list)[N]) {
        for (const NamedSetter& s : list)
            if (!Call(s)) return false;
        return true;
    }
    void Scope(uint32_t mask) {
        // The setters are given the pipeline but no stream, side or kind, so the scope has to be
        // sent before them for their values to reach the intended block.
        ext.outputKindMask = mask;
        const OnxipEntryTable& api = OnxipEntries();
        if (api.SetParamExtInfo) api.SetParamExtInfo(pl, &ext);  // its result is not checked
    }
    CTWAINDS_Vondra* ds() const { return engine->owner; }
    bool CarrierIsis() const {
        return engine->snapshot.carrierSheetType != 0 && ds()->getDsType() == DS_TYPE_ISIS;
    }
    void FeedReset() {
        if (CarrierIsis()) ds()->setFeedmediaType(FEEDMEDIA_NORMAL);
    }
    bool Common(const OnxipPipelineParam* record) {
        // Runs with the colour mode that the last kind block left, since StreamBlocks does not
        // reset it. The passes restore it afterwards.
        Scope(kAllKinds);
        if (!Run(kCommonBeforeAutoColor)) return false;
        if (engine->passSetterHook ? !Call({"SetAutoColorParams", nullptr})
                                   : !engine->SetAutoColorParams(pl, record, c, k, l))
            return false;
        return Run(kCommonAfterAutoColor);
    }
};

// Pass A's sequence of one kind.
bool KindSequenceA(PassWalk& w, uint32_t kind) {
    const bool assisted = w.engine->scanKind == 1 || w.engine->scanKind == 3;
    if (kind == kMono) {
        // The chain stops at the first list that fails. FeedReset returns nothing, so the comma
        // expression supplies the true that keeps the chain going. On an ISIS carrier-sheet scan
        // the tone setters before it run with the carrier-sheet medium, those after it with the
        // normal one.
        return (!assisted || w.Run(kAssistBinary)) && w.Run(kToneBinary) && (w.FeedReset(), true) &&
               w.Run(kBinaryStep3) && w.Run(kBinaryStep4) && w.Run(kBinaryStep5) && w.Run(kBinaryEndA);
    }
    const bool gray = kind == kGray;
    return (!assisted || w.Run(kAssistTone)) && w.Run(kToneBeforeAuto) && w.Run(kAutoBright) &&
           (w.FeedReset(), true) && (gray ? w.Run(kSmoothing) : w.Run(kSmoothingSrgb)) &&
           (!gray || w.Run(kDropout)) && w.Run(kToneStep5) && w.Run(kToneEndA);
}

// Pass B's sequence of one kind.
bool KindSequenceB(PassWalk& w, uint32_t kind, int settingMode) {
    if (kind == kMono) {
        return w.Run(kToneBinary) && (w.FeedReset(), true) && w.Run(kBinaryStep3) && w.Run(kBinaryStep4) &&
               w.Run(kBinaryStep5) && w.Run(kBinaryEndB);
    }
    if (!w.Run(kToneBeforeAuto)) return false;
    // The place of the reset decides which medium is set while SetAutoBrightParam runs on an ISIS
    // carrier-sheet scan: the normal one for a single-side setting, the carrier sheet's when both
    // sides are set.
    if (settingMode != SETTING_BOTH) w.FeedReset();
    if (!w.Run(kAutoBright)) return false;
    if (settingMode == SETTING_BOTH) w.FeedReset();
    const bool gray = kind == kGray;
    return (gray ? w.Run(kSmoothing) : w.Run(kSmoothingSrgb)) && (!gray || w.Run(kDropout)) && w.Run(kToneStep5) &&
           w.Run(kCarrierTone);
}

// The kind blocks of one stream and side, then the common block.
bool StreamBlocks(PassWalk& w, const OnxipPipelineParam* record, int stream, int side, bool passB, int settingMode) {
    const OnxipStreamParam& block = record->streams[stream];
    // The kinds come from the record and not from the stream id, so one stream can run several:
    // kAllKinds gives three sequences, in the order mono, gray, colour, and a mask of 0 gives
    // none.
    const uint32_t mask = side == 0 ? block.frontKindMask : block.backKindMask;
    static constexpr struct {
        uint32_t kind;
        COLOR_MODE colour;
    } kKinds[3] = {{kMono, COLOR_MODE_BW}, {kGray, COLOR_MODE_GRAY}, {kColor, COLOR_MODE_RGB}};
    for (const auto& kk : kKinds) {
        if (!(mask & kk.kind)) continue;
        w.Scope(kk.kind);
        w.ds()->setColorMode(kk.colour);
        const FEEDMEDIA_TYPE keptMedium = w.ds()->getFeedmediaType();
        w.ds()->setFeedmediaType(w.CarrierIsis() ? FEEDMEDIA_CARRIERSHEET : FEEDMEDIA_NORMAL);
        const bool ok = passB ? KindSequenceB(w, kk.kind, settingMode) : KindSequenceA(w, kk.kind);
        // Put back before the result is tested, so a failing setter can't leave the medium
        // changed, and the common block runs with the original one.
        w.ds()->setFeedmediaType(keptMedium);
        if (!ok) return false;
    }
    return w.Common(record);
}

}  // namespace

bool CScanEngine::RunParameterPass(uint32_t pl, const OnxipPipelineParam* record, uint32_t* c, uint32_t* k,
                                   uint32_t* l) {
    CTWAINDS_Vondra* ds = owner;
    // The side switched below is the source's context, which other threads
    // look capabilities up in: it changes under the lookup lock.
    std::lock_guard<std::recursive_mutex> hold(CapabilityLookupLock());
    const int settingMode = ds->getSettingMode();
    const INDIVIDUAL_MODE kept = ds->getIndividualMode();
    PassWalk w{this, pl, c, k, l};
    w.ext.size = sizeof w.ext;
    const int sides = settingMode == SETTING_BOTH ? 2 : 1;
    for (int b = 0; b < sides; ++b) {
        // For a single-side setting the mode's value is itself the side number.
        const int side = settingMode == SETTING_BOTH ? b : settingMode;
        const Streams streams = ScanStreams(ds, side);
        for (int j = 0; j < streams.count; ++j) {
            w.ext.stream = static_cast<int8_t>(j);
            w.ext.side = static_cast<int8_t>(side);
            // The one case without a switch is SETTING_BOTH with INDIVIDUAL_BOTH: both rounds then
            // use the same context and differ in the scope's side and the side's kind mask.
            if (settingMode != SETTING_BOTH || kept != INDIVIDUAL_BOTH)
                ds->setIndividualMode(side == 0 ? INDIVIDUAL_FRONT : INDIVIDUAL_BACK);
            const CAPSET_MODE keptCapset = ds->getCapsetMode();
            const int capset = CapsetOfStream(streams.ids[j]);
            if (capset >= 0) ds->setCapsetMode(static_cast<CAPSET_MODE>(capset));
            const COLOR_MODE keptColour = ds->getColorMode();
            const bool ok = StreamBlocks(w, record, j, side, false, settingMode);
            // Colour mode and capability set go back after each stream, before the failure test.
            // The individual mode goes back once, at either exit.
            ds->setColorMode(keptColour);
            ds->setCapsetMode(keptCapset);
            if (!ok) {
                ds->setIndividualMode(kept);
                return false;
            }
        }
    }
    ds->setIndividualMode(kept);
    return true;
}

// This is pass B. It covers one side, or both for carrier sheet type 1, and one stream unless the
// multi-image mode is 7, the same mode for which FillPipelineRecordForImage fills one block per
// stream.
bool CScanEngine::RunImageParameterPass(uint32_t pl, const OnxipPipelineParam* record, uint32_t* c, uint32_t* k,
                                        uint32_t* l) {
    CTWAINDS_Vondra* ds = owner;
    // The side switched below is the source's context, which other threads
    // look capabilities up in: it changes under the lookup lock.
    std::lock_guard<std::recursive_mutex> hold(CapabilityLookupLock());
    const int settingMode = ds->getSettingMode();
    const INDIVIDUAL_MODE kept = ds->getIndividualMode();
    const int multiImage = ds->getMultiImageMode();
    PassWalk w{this, pl, c, k, l};
    w.ext.size = sizeof w.ext;
    int sides[2] = {settingMode, 0};
    int sideCount = 1;
    if (settingMode == SETTING_BOTH) {
        if (snapshot.carrierSheetType == 1) {
            sides[0] = 0;
            sides[1] = 1;
            sideCount = 2;
        } else {
            sides[0] = kept == INDIVIDUAL_BACK ? 1 : 0;
        }
    }
    for (int n = 0; n < sideCount; ++n) {
        const int side = sides[n];
        Streams streams;
        if (multiImage == 7) {
            streams = ScanStreams(ds, side);
        } else {
            streams.count = 1;
        }
        for (int j = 0; j < streams.count; ++j) {
            w.ext.stream = static_cast<int8_t>(j);
            w.ext.side = static_cast<int8_t>(side);
            const CAPSET_MODE keptCapset = ds->getCapsetMode();
            if (multiImage == 7) {
                // Under SETTING_BOTH the individual mode stays as the caller left it. Outside mode
                // 7 neither the side nor the capability set is switched.
                if (settingMode != SETTING_BOTH)
                    ds->setIndividualMode(side == 0 ? INDIVIDUAL_FRONT : INDIVIDUAL_BACK);
                const int capset = CapsetOfStream(streams.ids[j]);
                if (capset >= 0) ds->setCapsetMode(static_cast<CAPSET_MODE>(capset));
            }
            const COLOR_MODE keptColour = ds->getColorMode();
            const bool ok = StreamBlocks(w, record, j, side, true, settingMode);
            ds->setColorMode(keptColour);
            ds->setCapsetMode(keptCapset);
            if (!ok) {
                ds->setIndividualMode(kept);
                return false;
            }
        }
    }
    ds->setIndividualMode(kept);
    return true;
}
