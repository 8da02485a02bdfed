// The settings value check: one rule per key, chosen by the key name.
#include "vazazu/scanctl/settings/SettingsValueCheck.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/params/FeaturePredicates.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

// Checks one settings value at a time against the rule for its key and writes either the value or
// a replacement. CheckSettingValue picks the path by the row's type: CheckText for strings, inline
// rules for reals, IntegerRule for integers, with ToneRule behind it for brightness, gamma and
// similar keys. A nonzero result is the row id of a replaced value; a missing key, flagged by the
// caller in g_SettingAbsent, gets its default without a report. Some rules read settings already
// loaded, such as the image composition or the combine mode, and some write tone copies into
// WorkingParamEx, so the order in which keys are checked matters.
int g_SettingAbsent = 0;
// Held in tenths, so 22 means a gamma of 2.2. The three preset values replace out-of-range tone
// settings on models for which HasPresetGamma is true.
DWORD PresetGammaValue = 22;
WORD PresetShadowValue = 0;
WORD PresetHighlightValue = 255;

namespace {

using std::string_view;

// ---- The model's features by role (fields of the model record) ----

bool SettingsValueCheckHasDuplexUnit() { return model::DuplexUnit() != 0; }
bool HasFlatbedUnit() { return (model::SourceFlags() & 0x1) != 0; }
bool HasAdfUnit() { return (model::SourceFlags() & 0xE) != 0; }
WORD ModelTypeWord() { return model::ResolutionFlags(); }
DWORD SettingsValueCheckLongPageClass() { return model::Row().BufferSizeValue; }
WORD ImageOptionKind() { return model::ModelSubKind(); }
bool HasSkipRate() { return model::BlankSkipSupport() != 0; }
bool HasSleepMode() { return model::Row().SleepModeSupport != 0; }
bool HasScannerMemory() { return model::Row().ScannerMemoryCapable != 0; }
bool HasDownloadPatterns() { return model::Row().DitherDownloadSupport != 0; }
bool HasHalftoneCapability() { return model::Row().ErrorDiffusion != 0; }
// Two separate bits pass this test. The DoubleFeed rule looks at 0x100 again on its own, because
// value 1 needs that bit in particular.
bool HasMultifeed() { return (model::MultifeedFlags() & 0x300) != 0; }
bool HasExtendedMultifeed() { return (model::MultifeedFlags() & 0x400) != 0; }
bool SettingsValueCheckHasMultiImageOutput() { return (model::Row().CapabilityWord1 & 0x2000000) != 0; }
bool HasExtFunction(DWORD id) { return IsModelCapabilityBit(id); }
bool SettingsValueCheckHasPaperProtection() { return (model::ModelFlags330() & 0x8000) != 0; }
bool HasExtendedBorderDetection() { return (model::ModelFlags330() & 0x400000) != 0; }
// The calling application drives the source through the software
// image-processing option.
bool SoftwareOptionCaller() { return DsCaller().PackageCaller != 0; }

// The default tone record of the model: gamma (tenths), shadow, highlight.
struct ToneDefaults {
    WORD gamma = 0;
    WORD shadow = 0;
    WORD highlight = 0;
};
ToneDefaults ModelToneDefaults() {
    ToneDefaults t;
    // Copied out byte by byte because the table is untyped and its alignment is not known. Without
    // a table all three stay 0; ToneRule then uses 22 for gamma and 255 for highlight, while a
    // shadow of 0 is used as it is.
    const auto* record = static_cast<const BYTE*>(model::Row().DefaultTables[1]);
    if (record) {
        std::memcpy(&t.gamma, record + 12, 2);
        std::memcpy(&t.shadow, record + 14, 2);
        std::memcpy(&t.highlight, record + 16, 2);
    }
    return t;
}
bool HasPresetGamma() { return (model::GammaFlags() & 0x80) != 0; }
bool HasGammaReport() { return (model::GammaFlags() & 0x10) != 0; }

// 0409 is the Windows language identifier of US English. It selects the regional defaults, for
// example paper code 19 instead of 3 and unit 0 instead of 1.
bool UsLanguage() { return LanguageCode == "0409"; }

// ---- Rule endings ----

enum class End { Accept, Replace, Silent, SilentInput };

// The end says where the value goes and whether the key is reported. Accept stores it without a
// report and Replace stores it and reports the row id. Silent stores it without a report, and
// SilentInput also writes it back over the caller's input value.
struct Outcome {
    End end = End::Accept;
    int64_t value = 0;  // the value to write (integers)
};
Outcome Accept(int64_t v) { return {End::Accept, v}; }
Outcome Replace(int64_t v) { return {End::Replace, v}; }
Outcome Silent(int64_t v) { return {End::Silent, v}; }
Outcome SilentInput(int64_t v) { return {End::SilentInput, v}; }

// Both limits are inclusive. A value outside them is reported; SilentRange applies the same test
// but keeps quiet about the replacement.
Outcome Range(int64_t v, int64_t lo, int64_t hi, int64_t replacement) {
    return v >= lo && v <= hi ? Accept(v) : Replace(replacement);
}
Outcome SilentRange(int64_t v, int64_t lo, int64_t hi, int64_t replacement) {
    return v >= lo && v <= hi ? Accept(v) : Silent(replacement);
}

bool IsAny(string_view key, std::initializer_list<string_view> names) {
    for (string_view n : names)
        if (key == n) return true;
    return false;
}
// A key shorter than the prefix yields a shorter piece and compares unequal, so no length test is
// needed.
bool StartsWith(string_view key, string_view prefix) { return key.substr(0, prefix.size()) == prefix; }

// The tone keys' colour condition: the per-colour values follow the common
// one unless a colour image mode is shown with separate colour curves.
bool CommonToneCopies() {
    // The front side's composition decides, whichever key is being checked, so ImageComposition
    // and RGBCommon have to be loaded before the tone keys.
    const WORD composition = FrontSideStore.param.ImageComposition;
    const bool colour = composition >= 5 && composition <= 7;
    // The high byte of RGBCommon marks separate curves: 256, 257 and 258 shift down to 1, while 0,
    // 1 and 2 shift down to 0.
    return !(colour && (WorkingParamEx.RGBCommon >> 8) == 1);
}

Outcome ToneRule(string_view key, int64_t v, bool absent) {
    // The marker for a value that was not given counts only once the range test has failed. It
    // turns a reported replacement into a quiet one that also corrects the caller's input.
    const bool notGiven = v == kSettingNotGiven;
    if (StartsWith(key, "Brightness") || StartsWith(key, "Threshold") || StartsWith(key, "Contrast")) {
        // Zero is outside the range. A Brightness of 300 is replaced by 128 and reported, while a
        // value not given becomes 128 without a report.
        if (v >= 1 && v <= 255) {
            if (CommonToneCopies() && key == "Brightness") {
                // Only the plain key spreads its value over the three colours. A key such as
                // BrightnessRed comes through the same branch without touching the other colours,
                // and a replaced value is not copied either.
                WorkingParamEx.BrightnessRed = WorkingParamEx.BrightnessGreen = WorkingParamEx.BrightnessBlue =
                    static_cast<WORD>(v);
            } else if (CommonToneCopies() && key == "Contrast") {
                WorkingParamEx.ContrastRed = WorkingParamEx.ContrastGreen = WorkingParamEx.ContrastBlue =
                    static_cast<WORD>(v);
            }
            return Accept(v);
        }
        return notGiven ? SilentInput(128) : Replace(128);
    }
    const ToneDefaults d = ModelToneDefaults();
    if (StartsWith(key, "GammaRed") || StartsWith(key, "GammaGreen") || StartsWith(key, "GammaBlue")) {
        if (key.find("Centi") != string_view::npos) {
            // Models without this function take the hundredths keys unchecked.
            if (!HasExtFunction(0x80000038)) return Accept(v);
            if (v >= 1 && v <= 999) return Accept(v);
            // The model table holds tenths and this key hundredths, hence the factor: a table
            // gamma of 18 becomes 180. With no table gamma, 220 stands for the same 2.2 as the 22
            // used below.
            const int64_t r = d.gamma ? d.gamma * 10 : 220;
            return notGiven ? SilentInput(r) : Replace(r);
        }
        if (v >= 1 && v <= 100) return Accept(v);
        // On preset models a bad gamma is corrected without a report, even if the file did contain
        // a value. The shadow and highlight rules below do the same.
        if (HasPresetGamma()) return SilentInput(PresetGammaValue & 0xFFFF);
        const int64_t r = d.gamma ? d.gamma : 22;
        return notGiven ? SilentInput(r) : Replace(r);
    }
    if (StartsWith(key, "Shadow")) {
        if (v >= 0 && v <= 254) return Accept(v);
        if (HasPresetGamma()) return SilentInput(PresetShadowValue);
        return notGiven ? SilentInput(d.shadow) : Replace(d.shadow);
    }
    if (StartsWith(key, "Highlight")) {
        if (v >= 0 && v <= 255) return Accept(v);
        if (HasPresetGamma()) return SilentInput(PresetHighlightValue);
        const int64_t r = d.highlight ? d.highlight : 255;
        return notGiven ? SilentInput(r) : Replace(r);
    }
    (void)absent;
    return Accept(v);
}

// The paper code after the mapping of the retired codes 34-54.
WORD MapRetiredPaperCode(WORD code) {
    // For example, 45 becomes 19 and 50 becomes 3, while a current code such as 20 comes back
    // unchanged.
    switch (code) {
    case 34: case 37: case 38: case 39: case 42: return 3;
    case 35: case 43: return 13;
    case 36: case 45: return 19;
    case 40: return 5;
    case 41: return 7;
    case 44: return 15;
    case 46: case 47: return 31;
    default: return code >= 48 && code <= 54 ? 3 : code;
    }
}

// The integer rules. v is the value (16-bit keys zero-extended, 32-bit keys
// signed); absent is the absent flag.
Outcome IntegerRule(string_view k, int64_t v, bool absent, const SettingsKeyRow& row) {
    const bool is32 = row.type == kSettingInt32;
    // The tests run from top to bottom and the first match decides. The prefixes stay narrow
    // because plain Brightness or Threshold would also catch BrightnessMode, ThresholdLevel and
    // ThresholdMndrs, which have their own rules further down. A new key that starts with Shadow
    // or Highlight would land here.
    if (IsAny(k, {"Brightness", "Threshold", "Contrast", "Brightness_ncs", "Threshold_ncs", "Contrast_ncs"}) ||
        StartsWith(k, "BrightnessR") || StartsWith(k, "BrightnessG") || StartsWith(k, "BrightnessB") ||
        StartsWith(k, "ContrastR") || StartsWith(k, "ContrastG") || StartsWith(k, "ContrastB") ||
        StartsWith(k, "GammaRed") || StartsWith(k, "GammaGreen") || StartsWith(k, "GammaBlue") ||
        StartsWith(k, "Shadow") || StartsWith(k, "Highlight"))
        return ToneRule(k, v, absent);

    if (k == "RGBCommon")
        return (v == 0 || v == 1 || v == 2 || v == 256 || v == 257 || v == 258) ? Accept(v) : Replace(0);
    if (k == "DefaultGamma") return absent || v < 1 || v > 100 ? Silent(16) : Accept(v);
    if (k == "GammaBrightMode") {
        // A missing key takes its default from the read settings, where only the value 1 counts as
        // on.
        if (absent) return Silent(ReadSettings().GammaBrightMode == 1 ? 1 : 0);
        return v == 0 || v == 1 ? Accept(v) : Silent(0);
    }
    if (k == "LutIndex") return Range(v, 0, 7, 0);
    if (k == "Unit") return Range(v, 0, 2, UsLanguage() ? 0 : 1);
    if (k == "Rotation") return Range(v, 0, 4, 0);
    if (k == "FillBit") return v > 255 ? Replace(255) : Accept(v);
    if (k == "Binding") return v == 2 || v == 3 ? Accept(v) : Replace(2);
    if (IsAny(k, {"SrcDialogXPos", "SrcDialogYPos", "SmpDialogXPos", "SmpDialogYPos", "MltDialogXPos",
                  "MltDialogYPos", "IndicatorXPos", "IndicatorYPos"}))
        return static_cast<int32_t>(v) < 0 ? Replace(0) : Accept(v);

    // Model capabilities.
    if (k == "PaperSupply") {
        // Supply 0 needs a document feeder and 1 needs a flatbed; a model without the requested
        // unit is given the other one. Any other value picks the flatbed if there is one.
        if (v == 0) return HasAdfUnit() ? Accept(0) : Replace(1);
        if (v == 1) return HasFlatbedUnit() ? Accept(1) : Replace(0);
        return Replace(HasFlatbedUnit() ? 1 : 0);
    }
    if (k == "LongPage") {
        if (SettingsValueCheckLongPageClass() == 0) return Silent(0);
        // The result is 0 in both cases, but only a model with a document feeder reports the
        // change.
        if (v >= 2) return HasAdfUnit() ? Replace(0) : Silent(0);
        return Accept(v);
    }
    if (k == "VirtualDuplex") {
        // Meant for models without a real duplex unit; where there is one, the setting is forced
        // to 0.
        if (absent || SettingsValueCheckHasDuplexUnit()) return Silent(0);
        return Range(v, 0, 1, 0);
    }
    if (k == "ImageComposition") return IsImageModeSupported(static_cast<WORD>(v)) ? Accept(v) : Replace(0);
    if (k == "HalfTone") {
        // These tests depend on their order. On model type 4, pattern 2 is replaced by 5 before
        // the checks for downloadable patterns, error diffusion and the upper limit are reached.
        if (ModelTypeWord() == 4 && v == 2) return Replace(5);
        if (v == 4 && !HasDownloadPatterns()) return Replace(0);
        if (!HasHalftoneCapability() && v == 5) return Silent(0);
        return v >= 6 ? Replace(0) : Accept(v);
    }
    if (k == "CustomReso") {
        // Model type 4 takes any resolution here. The others must stay within their own minimum
        // and maximum, or they get the model's default.
        if (ModelTypeWord() == 4 || (v >= model::Row().MinResolution && v <= model::Row().MaxResolution))
            return Accept(v);
        return Replace(model::Row().DefaultResolution);
    }
    if (k == "DoubleSide") {
        if (v >= 2) return Replace(0);
        return v == 1 && !SettingsValueCheckHasDuplexUnit() ? Silent(0) : Accept(v);
    }
    if (k == "PaperSize") {
        WORD code = static_cast<WORD>(v);
        // CombineMode has to be loaded before PaperSize, because in modes 1 and 3 the codes 34 to
        // 54 are kept as they are. In other modes an old code is translated first, so 45 is tested
        // and stored as 19.
        const WORD combine = WorkingParam.CombineMode;
        if (combine != 1 && combine != 3) code = MapRetiredPaperCode(code);
        if (IsPaperSizeSupported(WorkingParam, code)) {
            FindPaperSizeEntry(code);
            return Accept(code);
        }
        WORD r = UsLanguage() ? 19 : 3;
        if (model::ModelKind() == 25) r = 7;
        return Replace(r);
    }
    if (IsAny(k, {"ReadAhead", "Emphasis"})) return Range(v, 0, 3, 0);
    if (IsAny(k, {"DoubleFeed", "DefaultDoubleFeed"})) {
        // Support is tested before absence, so a missing key gives 2 only on models that can
        // detect double feeds and 0 on the rest.
        if (!HasMultifeed()) return Silent(0);
        if (absent) return Silent(2);
        const int64_t fallback = 0;
        if (HasExtendedMultifeed()) return Range(v, 0, 7, fallback);
        if (v == 1 && (model::MultifeedFlags() & 0x100) == 0) return Silent(0);
        return Range(v, 0, 4, fallback);
    }
    if (k == "DropOutColor") {
        const DWORD flags = model::DropoutFlags();
        if ((flags & 0xC018) == 0) return Silent(1);
        // The flags set both ends of the range: 0x4000 raises the top from 6 to 10 and 0x8000
        // lowers the bottom from 2 to 1. With 0x4000 but not 0x8000, a value of 1 is replaced by
        // 2.
        const int64_t hi = (flags & 0x4000) ? 10 : 6;
        if (flags & 0x8000) return Range(v, 1, hi, 1);
        // Minus one looks different in the two key widths: a 16-bit key arrives zero-extended as
        // 0xFFFF, a 32-bit key as -1. Both count as no choice and are not reported.
        if (v == 0xFFFF || static_cast<int32_t>(v) == -1) return Silent(2);
        return Range(v, 2, hi, 2);
    }
    if (k == "HardwareCache") {
        if (!HasScannerMemory()) return Silent(0);
        if (absent) return Silent(SoftwareOptionCaller() ? 1 : 0);
        return Range(v, 0, 2, 0);
    }
    // The long-page size: absent, the largest page of the model's own row.
    if (absent && IsAny(k, {"LongPageWidth", "LongPageLength"})) {
        // The result is ten times the table entry, so a width of 110 gives 1100. A size that is
        // present matches no rule and is taken unchanged.
        const MaxSizeRow& own = MaxSizeOfType(model::ScannerType());
        return Silent(10 * static_cast<int64_t>(k == "LongPageWidth" ? own.width : own.length));
    }
    if (k == "CacheSize") return Range(v, 1, 200, 10);
    if (k == "CachePage") return Range(v, 1, 99, 5);
    if (k == "OutlineSmooth") return Range(v, 0, 1, 0);
    if (IsAny(k, {"GammaPattern", "GammaPattern_ncs"})) {
        if (v == 3) return Replace(0);
        // The two special kinds are compared with the whole combined word, so one bit more in
        // either part leads to the general rule. There, compositions 5 to 7 allow pattern 5 alone,
        // which makes ImageComposition a key to load first.
        const WORD kind = ModelGammaPatternKind();
        if (kind == 33) return v == 0 || v == 5 ? Accept(v) : Replace(0);
        if (kind == 7) return Range(v, 0, 2, 0);
        const WORD comp = WorkingParam.ImageComposition;
        if (comp >= 5 && comp <= 7) return v == 5 ? Accept(v) : Replace(5);
        return Range(v, 0, 6, 0);
    }
    if (k == "DensityCurveOCR") {
        switch (ImageOptionKind()) {
        case 1: return Range(v, 0, 5, 0);
        case 2: case 4: case 5: return Range(v, 0, 7, 0);
        case 3: return Range(v, 0, 2, 0);
        default: return Silent(0);
        }
    }
    if (k == "EndorseFont") return Silent(0);
    if (k == "CombineMode") {
        // Carrier-sheet modes 1, 2 and 3 by the model's feature word.
        const DWORD word = model::ModelFlags334();
        // Each mode has its own feature bit, so a model may offer mode 3 without mode 1. A missing
        // key, a mode not offered or a caller using the software option all give 0 quietly.
        const bool offered = (v == 1 && (word & 0x8000)) || (v == 2 && (word & 0x10000)) ||
                             (v == 3 && (word & 0x100000));
        return !absent && offered && !SoftwareOptionCaller() ? Accept(v) : Silent(0);
    }
    if (IsAny(k, {"ReverseImageForm", "AutoBin", "CheckPaperJam", "OldDeviceOnline", "SetSameDuplex",
                  "DeviceEventSyncHw", "DeviceEventStackSize", "FeederClearMode", "ContinuousManualFeed",
                  "CustomResoEnable", "InformJobControl"}))
        return Range(v, 0, 1, 0);
    if (IsAny(k, {"JobSeparation", "DefaultOverScan", "JpegColFormat"})) return Range(v, 0, 4, 0);
    if (k == "ErrMsgShowTime") return v < 65536 ? Accept(v) : Replace(0);

    // Simple ranges and defaults.
    if (IsAny(k, {"OutErrorMsg", "AdjustmentEnabled", "ColorMatrix", "AfterAdfPaperChk"})) return Range(v, 0, 1, 1);
    if (IsAny(k, {"InformCloseRequest", "SEE", "Mirror", "ScanMode", "GammaCurveOCR", "Smoothing", "Filtering",
                  "ThresholdLevel", "FilterSize2x2", "FilterSize3x3", "FilterSize4x4", "FilterSize5x5", "FilterOn",
                  "LowSpeed", "ScannerPanel", "ScannerDial", "ADFPaperCheck", "SendToButton", "ADFReadStart",
                  "ScanButton", "ResolutionMode", "BackSide"}))
        return Range(v, 0, 1, 0);
    // Where the model has background support, the value in the file is ignored and 1 is stored.
    if (IsAny(k, {"BackGroundCompensate", "BackGroundAuto"}))
        return model::Row().BackgroundSupport != 0 ? Silent(1) : Range(v, 0, 1, 0);
    if (k == "SimpleUI") return SoftwareOptionCaller() ? Silent(0) : Range(v, 0, 2, 0);
    if (k == "EdgeExtract" || k == "AutoSeparation") return Range(v, 0, 1, 0);
    if (IsAny(k, {"PunchHoleRmove", "OverUnderCrop", "EndorseSync"})) {
        if (absent) return Silent(0);
        // EndorseSync allows 0 and 1, the other two keys allow 0 to 2.
        return v >= (k == "EndorseSync" ? 2 : 3) ? Silent(0) : Accept(v);
    }
    if (IsAny(k, {"DropOutFilter", "DropOutSpeed"})) return v >= 3 ? Silent(0) : Accept(v);
    if (IsAny(k, {"PrevDllLoad", "DetectSizeAdjust", "PageEdge", "PageEdgeColor", "DigitalEndorser", "DEndoDir",
                  "DEndoStep", "DEndoMode", "DEndoFont", "DropoutRateFrontR", "DropoutRateFrontG",
                  "DropoutRateFrontB", "DropoutRateBackR", "DropoutRateBackG", "DropoutRateBackB", "CropEdgeFill",
                  "CropEdgeFillColor", "CropEdgeFillUnit", "GrayCropping", "OldSupportedCaps",
                  "ReadBufSizeMono", "ReadBufSizeGray", "ReadBufSizeColor", "AsyncReadStep", "MNDRFiltering",
                  "MNDRSmoothing", "DEndoCount"}))
        return absent ? Silent(0) : Accept(v);
    if (IsAny(k, {"SkipRateWhite", "SkipRateBlack"})) return HasSkipRate() ? Range(v, 0, 15, 0) : Silent(0);
    if (k == "SleepTime") return HasSleepMode() ? Range(v, 0, 254, 0) : Silent(0);
    if (k == "SupplyPaperWait") return Range(static_cast<int32_t>(v), 0, 3600, 0);
    if (k == "BorderDetection")
        return (v >= 0 && v <= 4) || v == 6 || (v == 7 && HasExtendedBorderDetection()) ? Accept(v) : Replace(0);
    if (k == "PaperProtection") {
        if (!SettingsValueCheckHasPaperProtection()) return Silent(0);
        return absent || v >= 2 ? Silent(1) : Accept(v);
    }
    if (k == "BlackBkThreshold") return Range(v, 0, 255, model::ScannerType() == 12 ? 82 : 64);
    if (k == "BorderDetectionOpt") return absent ? Silent(3) : Accept(v);
    if (k == "SpeedPriorityRes") return Range(v, 0, 2, 0);
    if (k == "SpeedPriorityDisp") return Range(v, 0, 4, 1);
    if (k == "LightSourceDef") return Range(v, 0, 4, 3);
    if (k == "SetupMemXferMin") return absent ? Silent(0x9400) : Accept(v);
    if (k == "SetupMemXferMax" || k == "SetupMemXferPrefer") return absent ? Silent(0x80000) : Accept(v);
    if (k == "CancelMode") return Range(v, 0, 1, 1);
    if (k == "QuickStart") return model::Row().ButtonStatusKind == 3 ? Silent(1) : Range(v, 0, 1, 0);
    if (k == "PredefineReso") return Range(v, 0, 2, 1);
    if (IsAny(k, {"SuperFineBW", "SuperFineGray", "SuperFineColor", "FineBW", "FineGray", "FineColor", "NormalBW",
                  "NormalGray", "NormalColor"})) {
        // The nine preset resolutions follow the model's limits like CustomReso, but a value
        // outside them is replaced without a report.
        if (v >= model::Row().MinResolution && v <= model::Row().MaxResolution) return Accept(v);
        return Silent(model::Row().DefaultResolution);
    }
    if (k == "ExecMondrel") return v == 1 && ImageOptionKind() == 6 ? Accept(1) : Silent(0);
    if (k == "ColorMatching") return Silent(0);
    if (k == "MNDRThreshold") return absent ? Silent(128) : Accept(v);
    if (k == "PageEdgeUnit") return absent ? Silent(UsLanguage() ? 0 : 1) : Accept(v);
    if (k == "EndorseBoldFont") return absent ? Silent(0) : Silent(0);
    if (IsAny(k, {"MNDRBrightnessMode", "MNDRThresholdMode", "ModifyProductID", "ControlCode"}))
        return absent ? Silent(1) : Accept(v);
    if (k == "JpegSampleRate") return v >= 4 ? Silent(2) : Accept(v);
    if (k == "BlankSkipEnable") return !HasSkipRate() || absent ? Silent(0) : Accept(v);
    if (k == "SkipRateColors") return HasSkipRate() ? Range(v, 0, 5, 0) : Silent(0);
    if (k == "DEndoUnit") return absent ? Silent(UsLanguage() ? 1 : 0) : Accept(v);
    if (k == "BitOrderCodes") return absent || v != 0 ? Silent(1) : Accept(v);
    // An out-of-range value is corrected quietly, unlike BrightnessMode and ThresholdMode, which
    // use Range and report it.
    if (IsAny(k, {"Group31DPadEOL", "JpegXferMode", "NoWarnUndefImg"}))
        return absent ? Silent(0) : SilentRange(v, 0, 1, 0);
    if (k == "CacheErrorMode") return absent ? Silent(0xFFFF) : SilentRange(v, 0, 1, 0);
    if (k == "Multistream")
        return absent || !SettingsValueCheckHasMultiImageOutput() || SoftwareOptionCaller() ? Silent(0) : Accept(v);
    if (k == "MultiStreamOrder") return absent || !SettingsValueCheckHasMultiImageOutput() ? Silent(0) : Accept(v);
    if (k == "ColorAutoDetect") {
        if (absent || v >= 3 || SoftwareOptionCaller()) return Silent(0);
        // Value 2 needs an extra model function; 0 and 1 do not.
        return v == 2 && !HasExtFunction(0x80000022) ? Silent(0) : Accept(v);
    }
    if (k == "DownloadQTable") return absent ? Silent(0) : SilentRange(v, 0, 3, 0);
    if (k == "Adf2FBCropEnable") {
        if (!HasFlatbedUnit()) return Silent(0);
        return absent || v >= 2 ? Silent(1) : Accept(v);
    }
    if (k == "FBCrop") return absent ? Silent(0) : Accept(v);
    if (k == "OldCapCompression") return absent ? Silent(1) : Range(v, 0, 1, 0);
    if (IsAny(k, {"InformMFOccurred", "SupplySuffix"})) return absent ? Silent(0) : Range(v, 0, 1, 0);
    if (k == "AutoRotate") {
        const WORD id = model::ModelId();
        // Models 10 and 11 start with rotation on, even if the file says 0. The library receives
        // the address of state and may change it, so the stored value is the one left after the
        // call. Every path here is silent.
        WORD state = id == 10 || id == 11 || (!absent && v == 1) ? 1 : 0;
        // The device's capability classes keep the state (escape 18).
        if (IsSupportDllBound()) supportlib::SC_Escape(WORD{18}, &state, DeviceHandle);
        return Silent(state);
    }
    if (k == "GRAYREADMODE") return absent ? Silent(3) : Accept(v);
    if (IsAny(k, {"OwnRotate", "IsSupportFBCombine", "MemoryXferRetry"})) {
        if (absent) return Silent(k == "MemoryXferRetry" ? 1 : 0);
        return Silent(v == 1 ? 1 : 0);
    }
    if (k == "OutIniErrMsg") return Silent(absent ? 0 : (v != 0 ? 1 : 0));
    if (k == "AdfDocModeTmp") return absent || v >= 6 ? Silent(0) : Accept(v);
    if (k == "PreScan" || k == "StapleDetection") {
        if (k == "StapleDetection" && !HasExtFunction(0x80000008)) return Silent(0);
        return absent ? Silent(0) : Accept(v);
    }
    if (k == "OverUnderCropSize") return absent ? Silent(0) : Accept(v);
    // Keeps the two lowest bits, so 6 is stored as 2.
    if (k == "MltOldSeq") return Silent(absent ? 0 : (v & 3));
    // The fallback is 1 here, whereas the two length keys below fall back to 0 when the function
    // is missing.
    if (k == "VerticalLineDetect")
        return !HasExtFunction(0x80000034) || absent || v >= 3 ? Silent(1) : Accept(v);
    if (k == "ColorDetectLengthEnable")
        return HasExtFunction(0x80000033) && !absent && v <= 1 ? Accept(v) : Silent(0);
    if (k == "MultifeedLengthEnable")
        return HasExtFunction(0x80000033) && !absent && v <= 2 ? Accept(v) : Silent(0);
    if (k == "NoChkSizeMode") {
        if (!HasExtFunction(0x80000038)) return Accept(v);
        return absent || v != 1 ? Silent(0) : Accept(v);
    }
    if (IsAny(k, {"IsNotRGBCommon", "IsGammaCenti"}))
        return HasExtFunction(0x80000038) && absent ? Silent(0) : Accept(v);
    if (k == "DefaultShadow") return absent || v >= 255 ? Silent(10) : Accept(v);
    if (k == "DefaultHighlight") {
        // The highlight must lie above the preset shadow, so PresetShadowValue has to be set
        // before this key is checked. With a shadow of 240, a missing highlight starts at 230 and
        // is raised to 241.
        int64_t h = absent || v == 0 || v >= 256 ? 230 : v;
        if (h < PresetShadowValue + 1) h = PresetShadowValue + 1;
        return h == v ? Accept(v) : Silent(h);
    }
    if (k == "DensityCurveDTP") return Range(v, 6, 7, 6);
    if (k == "GammaCurveDTP") return Range(v, 2, 3, 2);
    if (IsAny(k, {"DitherIndex", "GammaIndex", "GammaIndex_npc"})) return Range(v, 0, 7, 0);
    if (k == "DocumentType") return Range(v, 0, 4, 0);
    if (k == "WasteMode") return Range(v, 0, 2, 0);
    if (k == "ConfirmSave") return Range(v, 0, 2, 2);
    if (k == "EnableDialogPos") return Range(v, 0, 2, 1);
    if (k == "OutlineEmphasis") return Range(v, 0, 3, 0);
    if (IsAny(k, {"ScalingMode", "DefaultShowIndicator"})) return Range(v, 0, 2, 1);
    if (k == "EnableIndicatorPos") return Range(v, 0, 6, 0);
    // The unsigned cast lets one comparison reject negative values too: -1 turns into 4294967295
    // and is replaced by 30.
    if (k == "IndicatorOffset") return static_cast<uint32_t>(v) <= 100 ? Accept(v) : Replace(30);
    if (k == "HardwareRotation") return Range(v, 0, 1, model::HardwareRotation() ? 1 : 0);
    if (IsAny(k, {"HardwareAutoCrop", "HardwareDeskew", "HardwareCompress"})) return Range(v, 0, 1, 1);
    if (k == "FBCoverSenser") return Range(v, 0, 1, 0);
    if (k == "SoftJpegQuality") return Range(v, 0, 100, 50);
    if (k == "JpegQuality") return Range(v, 0, 100, 65);
    if (k == "ColorReduce") return v == 0 || v == 4 || v == 8 ? Accept(v) : Replace(0);
    if (IsAny(k, {"SaveMonoEmphasis", "SaveColorEmphasis", "SaveGrayEmphasis"})) return SilentRange(v, 0, 8, 0);
    if (IsAny(k, {"BrightnessMode", "ThresholdMode"})) return absent ? Silent(0) : Range(v, 0, 1, 0);
    if (IsAny(k, {"DEndoClear", "DivideMode", "PreRQMXAfterCrop", "ColorDetectLengthMode"}))
        return absent ? Silent(0) : (v >= 2 ? Silent(0) : Accept(v));
    if (IsAny(k, {"CropBoundaryMode", "RealCropSize"})) return absent ? Silent(1) : Accept(v);
    if (k == "MNDRGamma") return absent ? Silent(10) : Accept(v);
    if (k == "ExecMondrelS") return absent ? Silent(0) : (v >= 2 ? Silent(1) : Accept(v));
    // A missing key gives 173 quietly; a value of 0 or above 255 gives the same 173 but is
    // reported.
    if (IsAny(k, {"ThresholdMndrs", "ThresholdMndrs_ncs"})) return absent ? Silent(173) : Range(v, 1, 255, 173);
    if (IsAny(k, {"EnableEndorse", "EndorseSurface", "CounterStep", "CounterMode", "AutoMode", "AutoBinVariance",
                  "CheckOverSkew", "CompressAtXfer", "DefaultFilter", "BorderDetectionAcc", "DummyDetectionAcc",
                  "EnablePrePick", "IsCDTGrayoutMode", "EndorseDirect"}))
        return absent ? Silent(0) : Accept(v);
    (void)is32;
    // The region keys and every key without a rule take the value unchanged.
    return Accept(v);
}

// Writes an integer in the key's width.
void StoreInteger(void* out, const SettingsKeyRow& row, int64_t v, bool zeroExtend16) {
    // A 32-bit key writes four bytes. An accepted 16-bit key also writes four, with the upper half
    // zero, so the output needs that room even for a WORD key. A replacement for a 16-bit key
    // writes only two and leaves the rest of the output as it was.
    if (row.type == kSettingInt32) {
        const DWORD d = static_cast<DWORD>(v);
        std::memcpy(out, &d, sizeof d);
    } else if (zeroExtend16) {
        const DWORD d = static_cast<WORD>(v);
        std::memcpy(out, &d, sizeof d);
    } else {
        const WORD w = static_cast<WORD>(v);
        std::memcpy(out, &w, sizeof w);
    }
}

void StoreText(void* out, const SettingsKeyRow& row, const char* text) {
    // A row size of 0 is treated as 1, which stores just the terminator. Longer text is cut to
    // size - 1 characters, and shorter text is padded with zeros, so the output must really have
    // the full row size.
    const size_t size = row.size ? row.size : 1;
    char* dst = static_cast<char*>(out);
    std::strncpy(dst, text, size - 1);
    dst[size - 1] = '\0';
}

// The folder of the current settings file (without the trailing separator).
std::string SettingsFolder() {
    const std::string& path = g_SettingsPath;
    // Accepts both kinds of separator and cuts at the last one. A path without any gives an empty
    // folder.
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// Text rules; false when the text is taken unchanged.
int32_t CheckText(char* value, const SettingsKeyRow& row, void* out, bool absent) {
    const string_view k = row.key;
    std::string result = value ? value : "";
    // The value from the file is ignored: this key always takes the name of the current scanner.
    // As with the other text rules, the caller gets no report of the change.
    if (k == "ImageScanner") {
        // The length test makes index 11 valid, since the prefix has eleven characters. The file
        // number is one less than the key's, so DownloadLut1 defaults to custom0.lut in the
        // settings folder.
        result = CurrentScannerName;
    } else if (StartsWith(k, "DownloadLut") && k.size() == 12) {
        if (absent) {
            char buffer[600];
            std::snprintf(buffer, sizeof buffer, "%s\\custom%c.lut", SettingsFolder().c_str(), k[11] - 1);
            result = buffer;
        }
    } else if (StartsWith(k, "DownloadDither") || StartsWith(k, "DownloadGamma") ||
               IsAny(k, {"NotDisplayErrorNumbers", "DEndoString", "CustomName", "CustomName2", "CustomName3"})) {
        if (absent) result.clear();
        if (k == "DEndoString" && result.size() >= 84) result.resize(20);
        if (StartsWith(k, "CustomName") && result.size() >= 21) {
            // Do not split a double-byte character at the cut.
            const unsigned char lead = static_cast<unsigned char>(result[19]);
            // Names are limited to 20 bytes. If the twentieth byte lies in the lead ranges of a
            // double-byte character, its second half would be lost, so the cut moves to 19 bytes.
            result.resize((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 19 : 20);
        }
    }
    StoreText(out, row, result.c_str());
    return 0;
}

}  // namespace

// The flags fill the low part and the extra model byte the high part: flags of 7 with an extra
// byte of 1 give 263, which no longer matches kind 7 in the gamma pattern rule.
WORD ModelGammaPatternKind() { return static_cast<WORD>(model::GammaFlags() | (model::Row().Bytes105[0] << 8)); }

int32_t CheckSettingValue(void* value, const SettingsKeyRow& row, void* out, int32_t section, int accept) {
    (void)accept;
    // Leaves the output untouched, so the caller must not rely on it after this case.
    if (section == kNoSettingsSection) return 0;
    const bool absent = g_SettingAbsent != 0;
    // Rules without their own case for a missing key may still end in Replace. Clearing the id
    // here keeps those defaults out of the report.
    const int32_t report = absent ? 0 : row.id;
    // Rules apply only in sections 0 to 3, for ids 1 to 465 and for rows with a key name.
    // Everything else is copied unchanged; a new row with a higher id gets no check until this
    // limit is raised.
    const bool checked = section >= 0 && section <= 3 && row.id >= 1 && row.id <= 465 && row.key;

    switch (row.type) {
    case kSettingText: {
        if (!checked) {
            StoreText(out, row, value ? static_cast<const char*>(value) : "");
            return 0;
        }
        return CheckText(static_cast<char*>(value), row, out, absent);
    }
    case kSettingReal: {
        double d = 0;
        // Copied because the input is an untyped pointer. Without an input the checks start from
        // 0.
        if (value) std::memcpy(&d, value, sizeof d);
        if (checked) {
            const string_view k = row.key;
            if (k == "Rotation") {
                if (absent) {
                    // A missing angle is stored as 999, far outside the valid -180 to 180, so it
                    // can be told apart from an angle of 0. An angle that is present but out of
                    // range becomes 0 and is reported.
                    d = 999.0;
                } else if (d < -180.0 || d > 180.0) {
                    d = 0;
                    std::memcpy(out, &d, sizeof d);
                    return report;
                }
            } else if (k == "GammaCorrection" || k == "GammaCorrection_ncs") {
                if (d >= 0.1 && d <= 10.0) {
                    if (k == "GammaCorrection" && CommonToneCopies()) {
                        // The small addition keeps rounding errors from losing a tenth when the
                        // fraction is cut off: 2.2 becomes 22.05 and then 22. It does not round to
                        // the nearest tenth, as 1.16 becomes 11.
                        const WORD tenths = static_cast<WORD>(static_cast<int>(10.0 * d + 0.05));
                        WorkingParamEx.GammaRed = WorkingParamEx.GammaGreen = WorkingParamEx.GammaBlue = tenths;
                    }
                } else {
                    const ToneDefaults t = ModelToneDefaults();
                    // The preset has priority over the model's table, and 2.2 is used when the
                    // table has no gamma. The correction is always written, but only models with
                    // the gamma report flag return the row id.
                    if (HasPresetGamma())
                        d = PresetGammaValue / 10.0;
                    else
                        d = t.gamma ? t.gamma / 10.0 : 2.2;
                    std::memcpy(out, &d, sizeof d);
                    return HasGammaReport() ? report : 0;
                }
            }
        }
        std::memcpy(out, &d, sizeof d);
        return 0;
    }
    case kSettingInt16:
    case kSettingInt32: {
        int64_t v = 0;
        if (value) {
            if (row.type == kSettingInt32) {
                int32_t l;
                std::memcpy(&l, value, sizeof l);
                // A 32-bit value keeps its sign, while the 16-bit branch below zero-extends, so a
                // stored -1 reaches the rules as 65535 and fails most upper limits.
                v = l;
            } else {
                WORD w;
                std::memcpy(&w, value, sizeof w);
                v = w;
            }
        }
        if (!checked) {
            StoreInteger(out, row, v, false);
            return 0;
        }
        const Outcome o = IntegerRule(row.key, v, absent, row);
        switch (o.end) {
        case End::Accept: StoreInteger(out, row, o.value, true); return 0;
        case End::Replace: StoreInteger(out, row, o.value, false); return report;
        case End::SilentInput:
            // The caller's input is corrected too, in the key's own width, and then the same value
            // goes to the output through the next case. The input may be null, so it is tested
            // first.
            if (value) StoreInteger(value, row, o.value, false);
            [[fallthrough]];
        case End::Silent: StoreInteger(out, row, o.value, false); return 0;
        }
        return 0;
    }
    default:
        return 0;
    }
}
