// The scan start's mode-select values.
#include "vazazu/scanctl/scan/ModeSelectValues.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapStore.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include <cstring>

namespace {

// Turns the model record, the settings slots and the scan state into the values of the device's
// mode-select calls. Functions that compute a value are kept apart from those that send it, and
// some results, such as the pixel type and the interlace choice, are only returned to the caller.
// Many decisions hang on the auto-size kind, which is worked out again from WorkingParam at each
// use. Computing is not free of side effects: the double-feed step can change the model record and
// the page-guide step can clear a word of the back-side slot, so later calls see the changed
// values.
ScannerTableEntry& ModeSelectValuesM() { return CurrentModelRecord; }
const ImageSlotParam& ModeSelectValuesW() { return WorkingParam; }
WORD ModeSelectValuesK() { return GetAutoSizeSkewKind(WorkingParam); }
bool ModeSelectValuesBit(DWORD word, int bit) { return (word >> bit) & 1; }
bool Mode5() { return IsDuplexAccuracy5(WorkingParam); }
bool CarrierMode1Or3() { return IsCarrierSheetMode1(WorkingParam) || GetCarrierSheetMode3State() != 0; }
bool OutputModeIs(WORD lo, WORD hi) {
    // The mask drops the two top bits, among them the 0x8000 that MultiImage() tests, so 0x8013
    // counts as mode 19.
    const WORD m = GetImageOutputMode() & 0x3FFF;
    return m >= lo && m <= hi;
}
bool MultiImage() { return (GetImageOutputMode() & 0x8000) != 0; }
DWORD ModeSelectValuesCapValue(WORD cap) {
    DWORD v = 0;
    // Without the support library the answer is 0, which callers cannot tell from a stored 0.
    if (IsSupportDllBound()) supportlib::CAP_GetSettingData(cap, &v);
    return v;
}
// Page-guide word of a side record: the word after Binding.
WORD& PageGuideWord(ImageSlotParam& r) { return r.BackgroundColor; }

// Gives the four-bit code of a dropout colour, moved to the upper half for `high`: code 3 gives
// 0x09 or 0x90. Codes 6 to 9 count only with `noneAndCustom`; an unlisted code gives 0.
BYTE NibbleOf(WORD code, bool high, bool noneAndCustom) {
    BYTE v = 0;
    switch (code) {
    case 2: v = 0x08; break;
    case 3: v = 0x09; break;
    case 4: v = 0x0B; break;
    case 6: v = noneAndCustom ? 0x0D : 0; break;
    case 7: case 8: case 9: v = noneAndCustom ? 0x0E : 0; break;
    default: break;
    }
    return high ? static_cast<BYTE>(v << 4) : v;
}

BYTE WhiteNibbleOf(WORD code, bool high, bool family400000) {
    BYTE v = 0;
    switch (code) {
    case 2: v = 0x08; break;
    case 3: v = 0x09; break;
    case 4: v = 0x0B; break;
    // Code 5 has a value only in the 0x400000 family; the codes from 6 up give 0 here, unlike in
    // NibbleOf.
    case 5: v = family400000 ? 0x0C : 0; break;
    default: break;
    }
    return high ? static_cast<BYTE>(v << 4) : v;
}

// The percentage triple of a code; false for a code without one.
bool Triple(WORD code, bool back, BYTE* out) {
    const SourceOptionsBlock& o = SourceOptions();
    switch (code) {
    case 2: out[0] = 0; out[1] = 100; out[2] = 0; return true;
    case 3: out[0] = 100; out[1] = 0; out[2] = 0; return true;
    case 4: out[0] = 0; out[1] = 0; out[2] = 100; return true;
    case 5: {
        const WORD r = back ? o.DropoutRateBackR : o.DropoutRateFrontR;
        const WORD g = back ? o.DropoutRateBackG : o.DropoutRateFrontG;
        const WORD b = back ? o.DropoutRateBackB : o.DropoutRateFrontB;
        // Three zero rates are replaced by 100 each, so code 5 never yields an all-zero triple
        // from unset rates.
        if (r == 0 && g == 0 && b == 0) {
            out[0] = out[1] = out[2] = 100;
        } else {
            out[0] = static_cast<BYTE>(r);
            out[1] = static_cast<BYTE>(g);
            out[2] = static_cast<BYTE>(b);
        }
        return true;
    }
    // `out` is left untouched here, so callers must look at the result before they mark the triple
    // as present.
    default: return false;
    }
}

}  // namespace

bool IsSlotWord90Reached(int flags) { return NeedsGrayReadForCropping(flags, WorkingParam, WorkingParamEx); }
bool IsSlotGrayColorOption() { return IsSlotGrayOrColor(WorkingParam, WorkingParamEx); }

WORD ComputeReadPixelType() {
    const WORD ic = ModeSelectValuesW().ImageComposition;
    const WORD drop = ModeSelectValuesW().DropOutColor;
    const DWORD df = ModeSelectValuesM().DropoutFlags;
    const bool monoMode = ic == 0 || ic == 1 || ic == 2 || ic == 8;
    // The base value from the composition: 5 to 7 give 2, 2 and 8 give 1, the rest 0. The tests
    // below override it in turn, so their order matters.
    WORD p = (ic >= 5 && ic <= 7) ? 2 : (ic == 2 || ic == 8) ? 1 : 0;
    if (drop == 5 && (!ModeSelectValuesBit(df, 3) || !monoMode)) p = 2;
    else if (!ModeSelectValuesBit(df, 4) && drop == 6) p = 2;
    else if (IsCarrierSheetMode1(WorkingParam) || IsCarrierSheetMode2()) p = 2;
    // Only the low byte is compared here, so 0x0107 counts as 7, while the tests for 5 and 6 take
    // the whole word.
    const WORD low = drop & 0xFF;
    if (!ModeSelectValuesBit(df, 14) && low >= 7 && low <= 10 && monoMode) p = 2;
    // This can also lower a 2 set above: composition 0 with dropout 7 on a model without flag bit
    // 14 becomes 2 in the line before and 1 here.
    if (ModeSelectValuesBit(ModeSelectValuesM().ReadFlags, 9) && (ic == 0 || ic == 1) && drop != 5 && drop != 6) p = 1;
    else if (p == 0 && ((ModeSelectValuesK() == 6 && IsSlotWord90Reached(-1)) ||
                        IsSlotSpecialReadCase(WorkingParam, WorkingParamEx, 0, 0)))
        p = 1;
    // Comes last so that these multi-image output modes get 2 whatever was chosen before.
    if (MultiImage() && (OutputModeIs(19, 21) || OutputModeIs(26, 28) || OutputModeIs(45, 50))) p = 2;
    return p;
}

InterlaceChoice ComputeInterlaceChoice(WORD bits, WORD compressionType, DWORD windowLength) {
    InterlaceChoice c;
    const bool both = IsDuplexOrCarrierSheet();
    // A one-bit read interlaces only when it is uncompressed and longer than 0x5100; exactly
    // 0x5100 does not count. Deeper reads need no minimum length.
    c.interlace = both && ModeSelectValuesM().InterlaceKind != 0 && (bits > 1 || (compressionType == 0 && windowLength > 0x5100));
    WORD compression = 0, argument = 0;
    GetFrontCompression(&compression, &argument, 1);
    c.jpegInterlace = (both && ModeSelectValuesBit(ModeSelectValuesM().CapabilityWord2, 14) && bits > 1 && compression == 6) ? 2 : 0;
    c.hardwareCache = FrontSideStore.param.HardwareCache;
    // On these two families interlacing switches the hardware cache off, so this must follow the
    // interlace decision.
    if ((ModeSelectValuesM().FamilyCode == 3 || ModeSelectValuesM().FamilyCode == 12) && c.interlace) c.hardwareCache = 0;
    return c;
}

BYTE ComputeDrvFuncConfirm() {
    BYTE v = 0;
    // Bit 28 gives 2 and bit 24 adds 1, so both give 3. With neither the value is 0 and
    // SendDrvFuncConfirmModeSelect sends nothing.
    if (ModeSelectValuesBit(ModeSelectValuesM().CapabilityWord2, 28)) v = 2;
    if (ModeSelectValuesBit(ModeSelectValuesM().CapabilityWord2, 24)) v = static_cast<BYTE>(v + 1);
    return v;
}

BYTE ComputePrePick() {
    const WORD p = ModeSelectValuesW().EnablePrePick;
    return p == 0 ? 0x00 : p == 1 ? 0xC0 : 0x80;
}

// Returns the twelve values in the argument order of SC_ModeSelectAutoSizeDetect. D, L and V are
// first set from the kind and then corrected step by step, so moving a correction changes the
// outcome.
std::array<int, 12> ComputeAutoSizeDetect() {
    const WORD k = ModeSelectValuesK();
    const DWORD cw2 = ModeSelectValuesM().CapabilityWord2, cw3 = ModeSelectValuesM().CapabilityWord3;
    int D = (k == 1 || k == 4 || k == 8 || (k == 6 && (SourceOptions().BorderDetectionOpt & 1)) ||
             (ModeSelectValuesBit(cw3, 20) && CarrierMode1Or3())) ? 1 : 0;
    int L, V;
    // Where the model lacks either size option, L is set for kind 4 alone. With both it is set for
    // kind 3, and for kind 4 unless Mode5() holds.
    if (ModeSelectValuesM().SizeDetectOptionB == 0 || ModeSelectValuesM().SizeDetectOptionA == 0) L = k == 4 ? 1 : 0;
    else L = (k == 3 || (k == 4 && !Mode5())) ? 1 : 0;
    if (ModeSelectValuesBit(ModeSelectValuesM().MaintenanceFlags, 9) && ModuleSettings().LongPageSwitch && ModeSelectValuesW().LongPage && k == 6) {
        L = 0;
        V = 1;
    } else {
        // V is bit 7 of the overscan code: 0x80 gives 1, 0x7F gives 0.
        V = (GetOverscanCode(1) >> 7) & 1;
        if (k == 4 && Mode5()) D = 0;
    }
    if (!ModeSelectValuesBit(ModeSelectValuesM().PageGuideSupport, 2) && !IsModelCapabilityBit(0x80000006) && ModeSelectValuesW().PaperSupply == 1) D = L = 0;
    if (ModeSelectValuesBit(cw3, 20) && CarrierMode1Or3() && k == 6) {
        V = 1;
        L = 0;
    }
    // Models with this mask bit do not get L and V together; L stays and V gives way.
    if (ModeSelectValuesBit(ModeSelectValuesM().AutoDetectMask, 8) && L == 1 && V == 1) V = 0;
    // Cropping needs both the mode and a size; if one is 0, both go out as 0. The size is sent
    // times ten, so 25 becomes 250.
    const bool crop = ModeSelectValuesBit(cw2, 18) && k == 4 && ModeSelectValuesW().OverUnderCrop && ModeSelectValuesW().OverUnderCropSize;
    int kindFlag = 0;
    if (ModeSelectValuesBit(ModeSelectValuesM().ControlFlags, 10) && (k == 4 || (k == 6 && !IsDuplexAccuracy5Kind6(k, WorkingParam))))
        kindFlag = ModeSelectValuesBit(cw2, 21) ? 3 : 1;
    return {(k == 4 && !Mode5()) ? 1 : 0,
            D,
            V,
            L,
            0,
            0,
            static_cast<int>(ScanState().AutoSizeValue),
            kindFlag,
            crop ? ModeSelectValuesW().OverUnderCrop : 0,
            crop ? static_cast<int>(static_cast<WORD>(ModeSelectValuesW().OverUnderCropSize * 10)) : 0,
            WorkingParamEx.JpegCompressionControl == 1 ? 1 : 0,  // the word after GammaBlue_ncs
            (ModeSelectValuesW().BorderDetectionAcc == 2 || ModeSelectValuesW().BorderDetectionAcc == 3) ? 0 : 1};
}

BYTE ComputePageGuideColor() {
    const DWORD pg = ModeSelectValuesM().PageGuideSupport;
    // The clearing happens in the stored back-side slot, not in a copy, and must come before the
    // word is read for the low part below.
    if (!ModeSelectValuesBit(pg, 1)) PageGuideWord(BackSideStore.param) = 0;
    const WORD k = ModeSelectValuesK();
    BYTE a;
    if (k == 5 || k == 6 || k == 8) a = ModeSelectValuesBit(pg, 1) ? 0xB0 : 0xA0;
    else if (k > 2) a = ModeSelectValuesM().SizeDetectOptionB ? 0xB0 : 0xA0;
    else {
        const WORD f = PageGuideWord(FrontSideStore.param);
        a = f == 0 ? 0x80 : f == 1 ? 0xA0 : 0;
    }
    const WORD b = PageGuideWord(BackSideStore.param);
    // The two parts are joined by OR: front 1 and back 1 give 0xA0 | 0x90 = 0xB0, front 0 and back
    // 1 give 0x90.
    BYTE byte = static_cast<BYTE>(a | (b == 0 ? 0x80 : b == 1 ? 0x90 : 0));
    // From here on 0x84 replaces the whole byte, whatever front and back asked for.
    if (ModeSelectValuesBit(ModeSelectValuesM().CapabilityWord2, 22) && (k == 9 || CarrierMode1Or3())) byte = 0x84;
    if (k == 1 && FindCapValue(0x8108) && ModeSelectValuesCapValue(0x8108) == 11) byte = 0x84;
    return byte;
}

WORD DoubleFeedSetting() {
    if (ModeSelectValuesW().DoubleFeed) return ModeSelectValuesW().DoubleFeed;
    // The module's default applies only when the slot has no setting of its own and
    // DoubleFeedDefault is on.
    if (ScanState().DoubleFeedDefault == 0) return 0;
    return ModuleSettings().DefaultDoubleFeed;
}

bool ComputeDoubleFeed(std::array<BYTE, 3>* bytes) {
    ScannerTableEntry& m = ModeSelectValuesM();
    // Must be a reference to the shared record: the family change below has to be in place before
    // the family is tested and a table picked, and later calls find 0x200 already there.
    const WORD id = m.ModelId;
    if (ModeSelectValuesW().CheckPaperJam && (m.DoubleFeedFamily & 0x100) && id != 8005 && id != 8006 && id != 8007 && id != 8009 &&
        !ModeSelectValuesBit(m.MaintenanceFlags, 14))
        m.DoubleFeedFamily = 0x200;  // kept for the rest of the process
    // On false `bytes` is not written, and SendDoubleFeedModeSelect then sends nothing.
    if (m.DoubleFeedFamily == 0) return false;
    const DWORD cw2 = m.CapabilityWord2;
    const WORD f = DoubleFeedSetting();
    const bool family100 = (m.DoubleFeedFamily & 0x100) != 0;
    static constexpr BYTE k100[8] = {0xC0, 0x00, 0x90, 0x88, 0x98, 0xD0, 0xC8, 0xD8};
    static constexpr BYTE k200[8] = {0xC0, 0x00, 0xD0, 0xC8, 0xD8, 0x00, 0x00, 0x00};
    // The setting is the table index: 2 gives 0x90 in the 0x100 family and 0xD0 otherwise. From 8
    // up the byte is 0, which keeps the index inside the tables.
    BYTE b1 = f < 8 ? (family100 ? k100[f] : k200[f]) : 0;
    // With no double-feed setting but the skew check on, 0xC0 becomes 0x80; the skew bit 0x20 is
    // added further down, except in carrier-sheet modes 1 and 3.
    if (family100 && f == 0 && ModeSelectValuesBit(cw2, 13) && ModeSelectValuesW().CheckOverSkew) b1 = 0x80;
    if (family100 && ModeSelectValuesBit(cw2, 26) && ModeSelectValuesCapValue(0x8111) == 1) b1 |= 0xC0;
    const bool m1 = (ScanState().MultifeedOptionBits & 2) != 0;
    if (m1) b1 |= 0x40;
    if (ModeSelectValuesW().CheckOverSkew && !CarrierMode1Or3()) b1 |= 0x20;
    auto protection = [&]() -> BYTE {
        // A nonzero PaperSupply overrides the protection setting; otherwise 1 gives 0xC0, 2 gives
        // 0 and the rest 0x80.
        if (ModeSelectValuesW().PaperSupply) return 0x80;
        return ModeSelectValuesW().PaperProtection == 1 ? 0xC0 : ModeSelectValuesW().PaperProtection == 2 ? 0x00 : 0x80;
    };
    BYTE b2 = 0;
    if (ModeSelectValuesBit(cw2, 15)) b2 = (!ModeSelectValuesBit(m.CapabilityWord3, 20) && IsCarrierSheetMode1(WorkingParam)) ? 0x80 : protection();
    const BYTE b3 = ModeSelectValuesBit(cw2, 29) ? protection() : 0;
    // Bit 0x08 is set on each model with this capability; 0x04 joins it only for option value 1
    // while the multifeed option bit is off.
    if (ModeSelectValuesBit(cw2, 19)) b2 |= (GetSlotOption80Value(WorkingParam) == 1 && !m1) ? 0x0C : 0x08;
    if (IsModelCapabilityBit(0x80000008)) b2 |= 0x20;  // the slot's own 0x80000008 choice is not kept yet
    *bytes = {b1, b2, b3};
    return true;
}

DropoutChoice ComputeDropout() {
    DropoutChoice c;
    // The shifts clear the lower 16 bits, which hold separate flags, so the family can be compared
    // for equality.
    const DWORD family = ModeSelectValuesM().DropoutFlags >> 16 << 16;
    const WORD c0 = FrontSideStore.param.DropOutColor;
    const WORD c1 = BackSideStore.param.DropOutColor;
    const bool both = IsDuplexOrCarrierSheet();
    BYTE* r = c.record.data();
    if (family == 0x10000) return c;
    if (family == 0x20000) {
        c.descriptorByte = true;
        // This family carries the colour in the window descriptor: codes 2, 3 and 4 become 4, 2
        // and 1. The function returns before `send` is set.
        c.byte45 = c0 == 2 ? 4 : c0 == 3 ? 2 : c0 == 4 ? 1 : 0;
        c.backDescriptor = both;
        return c;
    }
    c.send = true;
    if (family == 0x40000) {
        r[0] = c0 == 2 ? 0x88 : c0 == 3 ? 0x99 : c0 == 4 ? 0xBB : 0;
    } else if (family == 0x80000 && ModeSelectValuesM().BufferMode != 13) {
        // Front rates go to bytes 2 to 4, back rates to bytes 5 to 7. Front code 2 with back code
        // 3 gives 0xCC in byte 0, then 0, 100, 0 and 100, 0, 0.
        if (ModeSelectValuesW().BackSide == 0 || both) {
            if (Triple(c0, false, r + 2)) r[0] = 0xCC;
        } else if (Triple(c0, true, r + 5)) {
            r[0] = 0xC0;
        }
        // With both sides read, a back code without a triple clears byte 0 even if the front had
        // one.
        if (both && !Triple(c1, true, r + 5)) r[0] = 0;
    } else if (family == 0x80000 || family == 0x400000) {
        const bool f400 = family == 0x400000;
        r[0] = WhiteNibbleOf(c0, false, f400);
        if (both || ModeSelectValuesW().BackSide) r[0] |= WhiteNibbleOf(c1, true, f400);
    } else {
        const bool custom = family == 0x200000;
        // A read of the back side alone puts the code of the front slot in the upper half: code 3
        // gives 0x90 instead of 0x09.
        const bool low = ModeSelectValuesW().BackSide == 0 || IsDuplexSelected();
        r[0] = NibbleOf(c0, !low, custom);
        if (both) r[0] |= NibbleOf(c1, true, custom);
    }
    return c;
}

BufferReadChoice ComputeBufferRead(WORD hc) {
    BufferReadChoice c;
    const ScannerTableEntry& m = ModeSelectValuesM();
    if (m.FamilyCode == 3 || m.FamilyCode == 12) {
        c = {BufferReadChoice::kBufferRead, hc == 1, 0, 0xC0, 0};
        return c;
    }
    int s = 0;
    const LONG pending = ScanState().PendingXferCount;
    // A pending count of -1 is not a number of images, so s stays 0 for it.
    if (ModeSelectValuesBit(m.CapabilityWord2, 11) && pending != -1) {
        int n = IsDuplexSelected() ? 2 : 1;
        if (IsSplitImageAvailable(0)) n *= 2;
        if (OutputModeIs(3, 18)) n *= 2;
        // Converts images to sheets, rounded up: 5 pending images in duplex with split images make
        // n = 4 and s = 2.
        s = static_cast<int16_t>((pending + n - 1) / n);
    }
    const DWORD v = ModeSelectValuesCapValue(0x8109);
    const WORD sync = ModeSelectValuesW().SynchronousEjection;  // the word after PreScan
    if (sync == 2 || (v & 1)) {
        // Both reasons can hold at once and give 2 + 8 = 10; synchronous ejection then decides the
        // kind of call.
        const int flags = (sync == 2 ? 2 : 0) + ((v & 1) ? 8 : 0);
        if (sync == 2) c = {BufferReadChoice::kSynchronousEjection, flags, s, 0, 0};
        else c = {BufferReadChoice::kHighQualityPrint, flags, s, 0, hc == 1};
        return c;
    }
    int o = 0;
    if (ModeSelectValuesBit(m.CapabilityWord2, 26) && hc) {
        const WORD f = DoubleFeedSetting();
        // 0x80 needs the cache, a double-feed setting, and either carrier-sheet mode 1 or 3 or
        // capability 0x8111 equal to 1.
        if (f && (IsCarrierSheetMode1Or3() || ModeSelectValuesCapValue(0x8111) == 1)) o = 0x80;
    }
    c = {BufferReadChoice::kBufferRead, hc == 1, s, 0, o};
    return c;
}

// On false neither output is written, so the caller may use them only after true.
bool ComputeInterlacedRead(const InterlaceChoice& choice, int* first, int* second) {
    const DWORD kind = ModeSelectValuesM().InterlaceKind;
    if (kind == 1 || (kind == 2 && IsDuplexOrCarrierSheet() && ModeSelectValuesBit(ModeSelectValuesM().CapabilityWord2, 14))) {
        *first = choice.interlace ? 1 : 0;
        *second = choice.jpegInterlace;
        return true;
    }
    if (ScanState().InterlaceRequest == 1 && ModeSelectValuesM().FamilyCode == 15) {
        *first = IsSlotGrayColorOption() ? 1 : 0;
        *second = choice.jpegInterlace;
        return true;
    }
    return false;
}

int ComputeHardwareRotation() {
    if (ModeSelectValuesM().HardwareRotationKind && WorkingParamEx.HardwareRotation && ModeSelectValuesW().Rotation)
        return WorkingParamEx.HardwareRotation & 0xFF;
    return 0;
}

WORD PaperSizeFromReadCode(DWORD code) {
    // Only the low four bits count: 0x14 is read as 4 and gives 3. An unlisted code falls back to
    // the paper size of the current settings.
    switch (code & 0xF) {
    case 3: return 1;
    case 4: return 3;
    case 5: return 5;
    case 12: return 11;
    case 13: return 13;
    default: return ModeSelectValuesW().PaperSize;
    }
}

WORD SendPrePickModeSelect() { return supportlib::SC_ModeSelectPrePick(DeviceHandle, ComputePrePick()); }

WORD SendAutoSizeDetectModeSelect() {
    const auto v = ComputeAutoSizeDetect();
    return supportlib::SC_ModeSelectAutoSizeDetect(DeviceHandle, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8],
                                                   v[9], v[10], v[11]);
}

WORD SendPageGuideModeSelect() { return supportlib::SC_ModeSelectPageGuideColor(DeviceHandle, ComputePageGuideColor()); }

WORD SendDoubleFeedModeSelect() {
    std::array<BYTE, 3> b{};
    // A model without double-feed detection reports 0, the same as a successful send.
    if (!ComputeDoubleFeed(&b)) return 0;
    return supportlib::SC_ModeSelectDoubleFeed(DeviceHandle, b[0], b[1], b[2]);
}

WORD SendDropoutModeSelect() {
    const DropoutChoice c = ComputeDropout();
    if (!c.send) return 0;
    DWORD words[2];
    // Copying the bytes keeps their order in memory, so byte 0 of the record stays first whatever
    // the host's byte order.
    std::memcpy(words, c.record.data(), sizeof words);
    return supportlib::SC_ModeSelectDropOutColor(DeviceHandle, words);
}

WORD SendDrvFuncConfirmModeSelect() {
    const BYTE v = ComputeDrvFuncConfirm();
    return v ? supportlib::SC_ModeSelectDrvFuncConfirm(DeviceHandle, v) : 0;
}

WORD SendBufferReadModeSelect(WORD hc) {
    const BufferReadChoice c = ComputeBufferRead(hc);
    switch (c.kind) {
    case BufferReadChoice::kSynchronousEjection:
        // Synchronous ejection takes three values; the fourth is dropped, and ComputeBufferRead
        // leaves it 0 for this kind.
        return supportlib::SC_ModeSelectSynchronousEjection(DeviceHandle, c.a, c.b, c.c);
    case BufferReadChoice::kHighQualityPrint:
        return supportlib::SC_ModeSelectHighQualityPrint(DeviceHandle, c.a, c.b, c.c, c.d);
    default:
        return supportlib::SC_ModeSelectBufferRead(DeviceHandle, c.a, c.b, c.c, c.d);
    }
}
