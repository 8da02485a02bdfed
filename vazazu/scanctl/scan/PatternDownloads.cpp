// The scan start's pattern and tone downloads.
#include "vazazu/scanctl/scan/PatternDownloads.h"

#include "vazazu/scanctl/dialogs/JpegQuantTables.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/ToneRecords.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/scan/PaperWait.h"
#include "vazazu/scanctl/scan/ScanStartRoutines.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/settings/PatternFiles.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"

#include "platform/base/Paths.h"

#include <cstring>
#include <vector>

WORD g_GammaSent = 0;
BYTE CustomPatternBuffer[4096] = {};

namespace {


const ScannerTableEntry& PatternDownloadsM() { return CurrentModelRecord; }
bool PatternDownloadsBit(DWORD w, int b) { return (w >> b) & 1; }
bool PatternDownloadsOwn38() { return IsModelCapabilityBit(0x80000038); }
WORD PatternDownloadsK() { return GetAutoSizeSkewKind(WorkingParam); }
bool OutputIn(WORD lo, WORD hi) {
    const WORD m = GetImageOutputMode() & 0x3FFF;
    return m >= lo && m <= hi;
}
bool PatternDownloadsMultiImage() { return (GetImageOutputMode() & 0x8000) != 0; }

WORD PatternDownloadsReport(WORD code) {
    return ShowDeviceError(code, nullptr, ScanState().CurrentErrorKind, ScanState().EndOfBatch,
                           FrontSideStore.param.OutErrorMsg);
}

const char* GammaFileOf(const ImageSlotParamEx& x) {
    const char* names[8] = {x.DownloadGamma1, x.DownloadGamma2, x.DownloadGamma3, x.DownloadGamma4,
                            x.DownloadGamma5, x.DownloadGamma6, x.DownloadGamma7, x.DownloadGamma8};
    return names[x.GammaIndex & 7];
}

// The default tone record of a model: {gamma1, shadow1, highlight1, gamma2, shadow2, highlight2}.
const WORD* ToneRecord(int which) { return static_cast<const WORD*>(PatternDownloadsM().DefaultTables[which]); }
double PatternDownloadsSetGamma(int which, int set) {
    const WORD* t = ToneRecord(which);
    return t ? t[set == 1 ? 0 : 3] / 10.0 : 1.0;
}
constexpr int kToneBinary = 1, kToneGray = 4, kToneColor = 5;  // DefaultTables at 270, 282, 286

bool IsColorProfileUsable(const ImageSlotParamEx& x) { return x.DefaultGamma != 0; }

}  // namespace


int GetQuantTableEntry(int level, const BYTE** first, WORD* firstSize, const BYTE** second, WORD* secondSize, int set) {
    return GetJpegQuantTables(level, set, first, firstSize, second, secondSize);
}

std::string TonePatternFilePath(const char* name) {
    return plat::JoinPath(plat::JoinPath(SettingsFolder(), "Pattern"), name);
}

const char* TonePatternFileName(WORD gammaPattern, WORD halfTone, WORD composition) {
    const bool er = halfTone == 5 && composition == 1;
    if (gammaPattern == 1) return er ? "erSoft.lut" : "Soft.lut";
    if (gammaPattern == 2) return er ? "erSharp.lut" : "Sharp.lut";
    return er ? "erLinear.lut" : "Linear.lut";
}

WORD DownloadCustomDropoutPatterns(WORD batchState) {
    if (batchState == 2 || batchState == 3) return 0;
    const DWORD df = PatternDownloadsM().DropoutFlags;
    if (!PatternDownloadsBit(df, 14) && !HasModelFlag400()) return 0;
    if (PatternDownloadsMultiImage() && (OutputIn(3, 18) || OutputIn(19, 21) || OutputIn(45, 50))) {
        std::vector<WORD> selectors = {8, 16};
        if (PatternDownloadsM().DuplexCapable && WorkingParam.DoubleSide) selectors.insert(selectors.end(), {32, 64});
        for (WORD sel : selectors) {
            const ImageSlotParam* r = GetImageSlotParam(sel, MultiImageParam);
            if (!r) break;
            const WORD ic = r->ImageComposition;
            const WORD c = r->DropOutColor & 0xFF;
            if (!(ic == 0 || ic == 1 || ic == 2 || ic == 8) || c < 7 || c - 7 >= 3) continue;
            std::vector<BYTE> pattern;
            const int result = LoadPatternFileInto(CustomDropoutPatternName(static_cast<WORD>(c - 7)), &pattern);
            if (result != 0) return PatternDownloadsReport(static_cast<WORD>(result));
            std::memcpy(CustomPatternBuffer, pattern.data(), std::min<size_t>(pattern.size(), sizeof CustomPatternBuffer));
        }
    }
    if (PatternDownloadsBit(df, 13)) {
        const int checkOnly = PatternDownloadsBit(PatternDownloadsM().CapabilityWord3, 10) ? 1 : 0;
        const WORD c0 = FrontSideStore.param.DropOutColor & 0xFF;
        if (c0 >= 7) {
            const WORD r = SendDropoutPattern(static_cast<WORD>(c0 - 7), checkOnly);
            if (r != 0) return PatternDownloadsReport(r);
        }
        const WORD c1 = BackSideStore.param.DropOutColor & 0xFF;
        if ((IsDuplexOrCarrierSheet() || WorkingParam.BackSide) && c1 >= 7 && c1 != c0) {
            const WORD r = SendDropoutPattern(static_cast<WORD>(c1 - 7), checkOnly);
            if (r != 0) return PatternDownloadsReport(r);
        }
    } else {
        const WORD c = WorkingParam.DropOutColor & 0xFF;
        if (c >= 7) {
            const WORD r = SendDropoutPattern(static_cast<WORD>(c - 7), PatternDownloadsBit(df, 14) ? 0 : 1);
            if (r != 0) return PatternDownloadsReport(r);
        }
    }
    return 0;
}

WORD CheckDitherFileForStart(int mode) {
    if (PatternDownloadsBit(PatternDownloadsM().CapabilityWord2, 17) && WorkingParam.ImageComposition == 1 && WorkingParam.HalfTone == 4)
        return CheckDitherPatternFile(mode);
    return 0;
}

WORD DownloadDitherPatterns() {
    if (PatternDownloadsM().DitherDownloadSupport == 0 || PatternDownloadsBit(PatternDownloadsM().ReadFlags, 9)) return 0;
    struct Pair {
        const ImageSlotParam* r;
        const ImageSlotParamEx* x;
    };
    std::vector<Pair> pairs;
    if (PatternDownloadsM().DuplexCapable && WorkingParam.DoubleSide && WorkingParam.SetSameDuplex && PatternDownloadsBit(PatternDownloadsM().CapabilityWord1, 30))
        pairs = {{&FrontSideStore.param, &FrontSideStore.ex}, {&BackSideStore.param, &BackSideStore.ex}};
    else
        pairs = {{&FrontSideStore.param, &WorkingParamEx}};
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Pair& p = pairs[i];
        const bool halftone4 = p.r->HalfTone == 4;
        const bool option = (PatternDownloadsM().OptionBoard || PatternDownloadsM().SeeCapable) && (p.x->AutoSeparation || WorkingParamEx.SEE);
        if ((p.r->ImageComposition == 1 && halftone4) || (option && halftone4)) {
            const WORD r = SendDownloadDither(*p.x, static_cast<int>(i), 0);
            if (r != 0) return r;
        }
    }
    return 0;
}

WORD DownloadToneFromSettings(bool* restart) {
    *restart = false;
    if (!PatternDownloadsBit(PatternDownloadsM().ToneFlags, 20)) return 0;
    if (PatternDownloadsOwn38() && g_GammaSent) return 0;
    const ImageSlotParam& w = WorkingParam;
    const ImageSlotParamEx& x = WorkingParamEx;
    const bool centi = SourceOptions().IsNotRGBCommon && SourceOptions().IsGammaCenti;
    const WORD ic = w.ImageComposition;
    auto commonCurve = [&]() -> WORD {
        return centi ? SendGammaFromSettings2(x.GammaRedCenti, w.Contrast, x.HighlightRed, x.ShadowRed, 0, w.Brightness)
                     : SendGammaFromSettings(x.GammaRed, nullptr, x.ShadowRed, 0, x.HighlightRed, w.Brightness,
                                             w.Contrast);
    };
    WORD r;
    if (ic >= 5 && ic <= 7) {
        if ((x.RGBCommon >> 8) == 1) {
            const ToneChannelValues channels{{centi ? x.GammaRedCenti : x.GammaRed, centi ? x.GammaGreenCenti : x.GammaGreen,
                                              centi ? x.GammaBlueCenti : x.GammaBlue},
                                             {x.HighlightRed, x.HighlightGreen, x.HighlightBlue},
                                             {x.ShadowRed, x.ShadowGreen, x.ShadowBlue},
                                             {x.BrightnessRed, x.BrightnessGreen, x.BrightnessBlue},
                                             {x.ContrastRed, x.ContrastGreen, x.ContrastBlue}};
            r = centi ? SendGammaFromSettings2(x.GammaRedCenti, x.ContrastRed, x.HighlightRed, x.ShadowRed, 1,
                                               x.BrightnessRed, &channels)
                      : SendGammaFromSettings(x.GammaRed, nullptr, x.ShadowRed, 1, x.HighlightRed, x.BrightnessRed,
                                              x.ContrastRed, &channels);
        } else {
            r = commonCurve();
        }
    } else if (PatternDownloadsOwn38() && (ic == 2 || ic == 8)) {
        r = commonCurve();
    } else if (x.GammaPattern == 4) {
        r = SendGammaFromSettings(0, GammaFileOf(x), 0, 2, 255, w.Brightness, w.Contrast);
    } else {
        const WORD g = x.GammaPattern == 5 ? static_cast<WORD>(x.GammaCorrection * 10 + 0.5) : 10;
        r = SendGammaFromSettings(g, nullptr, 0, 0, 255, w.Brightness, w.Contrast);
    }
    if (r != 0) {
        PatternDownloadsReport(r);
        if (PatternDownloadsOwn38()) {
            g_GammaSent = 0;
            if (ErrorReportMemory().lastAnswer == 4) {
                *restart = true;
            } else {
                ScanState().PendingXferCount = 0;
            }
            return r;
        }
        return 0;  // without the model's own sequence the start goes on
    }
    g_GammaSent = 1;
    return 0;
}

WORD DownloadTonePatterns() {
    if (PatternDownloadsBit(PatternDownloadsM().ToneFlags, 20)) return 0;
    struct Rec {
        ImageSlotParam* r;
        ImageSlotParamEx* x;
    };
    std::vector<Rec> list;
    const WORD k = PatternDownloadsK();
    bool both;
    if (k == 6 && IsDuplexAccuracy5(WorkingParam))
        both = (WorkingParam.SetSameDuplex && IsDuplexSelected()) || OutputIn(11, 18) || OutputIn(20, 20) ||
               OutputIn(27, 27);
    else
        both = (PatternDownloadsM().DuplexCapable && WorkingParam.DoubleSide && WorkingParam.SetSameDuplex) || OutputIn(11, 18);
    if (both) list = {{&FrontSideStore.param, &FrontSideStore.ex}, {&BackSideStore.param, &BackSideStore.ex}};
    else if (PatternDownloadsMultiImage() && (OutputIn(3, 18) || OutputIn(19, 21) || OutputIn(26, 28) || OutputIn(45, 50)))
        list = {{&FrontSideStore.param, &FrontSideStore.ex}};
    else
        list = {{&WorkingParam, &WorkingParamEx}};

    const DWORD df = PatternDownloadsM().DropoutFlags;
    bool optionTaken = false;
    for (size_t i = 0; i < list.size(); ++i) {
        ImageSlotParam& r = *list[i].r;
        ImageSlotParamEx& x = *list[i].x;
        if (PatternDownloadsBit(PatternDownloadsM().CapabilityWord2, 3) || PatternDownloadsBit(PatternDownloadsM().ToneFlags, 22) || IsCarrierSheetMode1(WorkingParam) ||
            IsCarrierSheetMode2())
            continue;
        const WORD ic = r.ImageComposition;
        const WORD gp = x.GammaPattern;
        const WORD drop = r.DropOutColor & 0xFF;
        const bool colourDrop = (drop == 5 && !PatternDownloadsBit(df, 3)) || (drop == 6 && !PatternDownloadsBit(df, 4)) ||
                                (drop >= 7 && drop <= 10 && !PatternDownloadsBit(df, 14));
        const bool fileApplies = !(ic >= 5 && ic <= 7) && gp != 4 && gp != 5 && (gp != 6 || ic == 0 || ic == 1) &&
                                 colourDrop;
        if (fileApplies) {
            const char* name = TonePatternFileName(gp, r.HalfTone, ic);
            const std::string path = TonePatternFilePath(name);
            std::vector<BYTE> table;
            const int read = ReadPatternTextFileInto(1, path.c_str(), &table, nullptr, nullptr);
            if (read != 0) {
                PatternDownloadsReport(read == 1 ? 290 : 291);
                return 5;
            }
            const WORD sent = supportlib::SC_SendLUT(DeviceHandle, static_cast<int>(i), table.data(), 0);
            // The library answers 0 for a table it took.
            if (sent != 0 && sent != 1) return PatternDownloadsReport(sent);
            continue;
        }
        if (ic >= 5 && ic <= 7) continue;
        double gamma = 0;
        const char* file = nullptr;
        bool send = false;
        if (gp == 4) {
            file = GammaFileOf(x);
            send = true;
        } else if (gp == 5) {
            gamma = x.GammaCorrection;
            send = gamma != 0 || optionTaken;
        } else if (IsSlotExtOptionApplicable(r, x)) {
            const WORD savedShadow = x.ShadowRed, savedHighlight = x.HighlightRed;
            WORD shadow = 0, highlight = 255;
            if (gp == 0 && (ic == 2 || ic == 8) && IsColorProfileUsable(x)) {
                shadow = static_cast<WORD>(x.DefaultShadow);
                highlight = static_cast<WORD>(x.DefaultHighlight);
                gamma = static_cast<double>(x.DefaultGamma);
            } else if (gp == 0 && (ic == 2 || ic == 8)) {
                if (const WORD* t = ToneRecord(kToneGray)) shadow = t[1], highlight = t[2];
                gamma = PatternDownloadsSetGamma(kToneGray, 1);
            } else if (gp == 0 && ic == 1) {
                gamma = 1.6;
            } else if (gp == 6 && (ic == 2 || ic == 8)) {
                if (const WORD* t = ToneRecord(kToneGray)) shadow = t[4], highlight = t[5];
                gamma = PatternDownloadsSetGamma(kToneGray, 2);
            } else if (gp == 6 && ic == 1) {
                gamma = PatternDownloadsSetGamma(kToneBinary, 2);
            } else if (gp == 6 && ic >= 5 && ic <= 7) {
                if (const WORD* t = ToneRecord(kToneColor)) shadow = t[4], highlight = t[5];
                gamma = PatternDownloadsSetGamma(kToneGray, 2);
            } else {
                gamma = 1.0;
            }
            x.ShadowRed = shadow;
            x.HighlightRed = highlight;
            const WORD s = SendGammaPattern(x, r, static_cast<int>(i), nullptr, 0, gamma);
            x.ShadowRed = savedShadow;
            x.HighlightRed = savedHighlight;
            optionTaken = true;
            if (s != 0) return s;
            continue;
        } else if (PatternDownloadsBit(PatternDownloadsM().CapabilityWord1, 30) && gp == 0) {
            gamma = ic == 0 ? 1.0 : IsColorProfileUsable(x) ? static_cast<double>(x.DefaultGamma) : PatternDownloadsSetGamma(kToneBinary, 1);
            send = gamma != 0 || optionTaken;
        } else if (PatternDownloadsBit(PatternDownloadsM().CapabilityWord1, 30) && gp == 6) {
            gamma = ic == 0 ? 1.0 : ic == 1 ? PatternDownloadsSetGamma(kToneBinary, 2) : PatternDownloadsSetGamma(kToneGray, 2);
            send = gamma != 0 || optionTaken;
        }
        if (!send) continue;
        const WORD s = SendGammaPattern(x, r, static_cast<int>(i), file, 0, gamma);
        if (s != 0) return s;
    }
    return 0;
}

WORD DownloadQuantTables() {
    WORD compression = 0, argument = 0;
    GetFrontCompression(&compression, &argument, 1);
    if (compression != 6) return 0;
    const ImageSlotParamEx& x = FrontSideStore.ex;
    if (PatternDownloadsBit(PatternDownloadsM().CapabilityWord1, 26)) return x.DownloadQTable ? SendQuantTableFile() : 0;
    const WORD level = LevelFromPercent(CapabilityValues().JpegQuality);
    int set = 0x81;
    if (x.JpegSampleRate == 1 && (PatternDownloadsM().CompressionCaps & 0x80)) set = 0x82;
    else if (x.JpegSampleRate == 3 && (PatternDownloadsM().CompressionCaps & 0x100)) set = 0x83;
    const BYTE* first = nullptr;
    const BYTE* second = nullptr;
    WORD s1 = 0, s2 = 0;
    if (!GetQuantTableEntry(level, &first, &s1, &second, &s2, set)) GetQuantTableEntry(0, &first, &s1, &second, &s2, set);
    return SendQuantTable(s1, s2, first, second);
}

WORD DownloadPatternsBeforeSheet(bool* restart) {
    *restart = false;
    if (WORD r = CheckDitherFileForStart(1)) return r;
    if (WORD r = DownloadDitherPatterns()) return r;
    if (WORD r = DownloadToneFromSettings(restart); r != 0 || *restart) return r;
    if (WORD r = DownloadTonePatterns()) return r;
    if (WORD r = DownloadQuantTables()) return r;
    // The colour matrix; its result is not tested.
    if (PatternDownloadsBit(PatternDownloadsM().ControlFlags, 8) && SourceOptions().ColorMatrix == 1 && !PatternDownloadsOwn38()) BuildColorMatrix();
    // The white-level correction on models that need it: measured on the
    // device and sent back as per-pixel gains; a failure leaves the device's
    // own correction.
    if (model::NeedsWhiteLevelCorrection()) SendWhiteLevelCorrection(WorkingParam.ImageComposition);
    return 0;
}
