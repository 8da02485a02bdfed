// Slot and model feature queries.
#include "vazazu/scanctl/params/FeatureQueries.h"

#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"

#include "platform/twain/Twain.h"

namespace {

// Answers small questions about the current scan setup by combining model option bits, slot
// records, the image output mode and module settings. The functions take their inputs from
// module-wide state at the moment of the call and change none of it themselves, so an answer holds
// only until that state changes. Many of them split the output mode into its code and its 0x8000
// flag, then test the code against inclusive ranges. The larger predicates build on the smaller
// ones: the multi-level read decision asks the cropping test, which falls back on the special-read
// test, and the control default asks which controls are enabled.
bool FeatureQueriesInRange(WORD c, WORD low, WORD high) { return c >= low && c <= high; }
bool IsColorMode(WORD m) { return m >= 5 && m <= 7; }
// The colour and gray groups here match IsColorComposition and IsGrayComposition, so a change to
// the ImageComposition values has to be made in both places.
bool FeatureQueriesIsGrayMode(WORD m) { return m == 2 || m == 8; }

// The output-mode check of the dialog controls: fails for flagged multi-image
// codes whose model option bit is missing.
bool OutputModeCheckPasses() {
    const WORD c = GetImageOutputMode();
    if ((c & kOutputModeFlag8000) == 0) return true;
    const WORD code = c & kOutputModeCodeMask;
    const DWORD mif = model::MultiImageFlags();
    // Codes 3 to 18 depend on model bit 0x40 and the groups in the next test on bit 0x20. A
    // flagged code outside these ranges, such as 30, passes whatever the model bits are.
    if (FeatureQueriesInRange(code, 3, 18) && (mif & 0x40) == 0) return false;
    if ((FeatureQueriesInRange(code, 19, 21) || FeatureQueriesInRange(code, 26, 28) || FeatureQueriesInRange(code, 45, 50)) && (mif & 0x20) == 0) return false;
    return true;
}

bool CarrierSheetMode1Or3() { return IsCarrierSheetMode1Or3(); }

// Both public split queries end here. The cheap model and resolution tests come first, the
// comparison with the other side runs only for a remaining candidate, and any carrier-sheet mode
// rules the split out last.
bool SplitAvailable(int requested, WORD xRes, WORD yRes, WORD divideMode, WORD setSameDuplex,
                    const ImageSlotParam& slot, const ImageSlotParamEx& ext) {
    if ((model::ModelFlags334() & 0x1000) == 0) return false;
    // Either a request or a non-zero divide mode is enough, but a resolution of exactly 1200 on
    // one axis already rules the split out.
    bool candidate = (requested != 0 || divideMode != 0) && xRes != 1200 && yRes != 1200;
    candidate = candidate && GetImageOutputMode() == 0 && DsCaller().PackageCaller != 1;
    if (candidate && model::SideSettingKind() == 2 && setSameDuplex == 1) {
        // The slot is compared with the opposite side: edited slot index 2 selects the front
        // store, any other index the back store. Strict level 1 makes differences between two
        // binary slots count as well.
        const bool showsBack = ModuleSettings().EditedSlotIndex == 2;
        const ImageSlotPair& other = showsBack ? FrontSideStore : BackSideStore;
        if (AreSlotModeGroupsDifferent(slot, ext, other.param, other.ex, 1)) candidate = false;
    }
    return candidate && GetCarrierSheetMode3State() == 0 && !IsCarrierSheetMode1(WorkingParam) &&
           !IsCarrierSheetMode2();
}

}  // namespace

// position is written only for ids with bit 31 set while a model is selected; in the other cases
// it keeps the caller's value. An id of 0 passes for any selected model, because the mask test
// then asks for no bits.
bool IsModelCapabilityBit(DWORD id, DWORD* position) {
    if (SelectedModelId == 0xFFFF) return false;
    if ((id & 0x80000000) == 0) return (model::ModelFlags326() & id) == id;
    const DWORD* list = model::ExtraCapabilities();
    if (!list) {
        if (position) *position = 0;
        return false;
    }
    // list[0] holds the count and the entries start at list[1]. With {2, 0x80000001, 0x80000023},
    // looking up 0x80000023 gives true and position 1, while 0x8000001D gives false and position
    // 2.
    const DWORD count = list[0];
    for (DWORD i = 0; i < count; ++i) {
        if (list[1 + i] == id) {
            if (position) *position = i;
            return true;
        }
    }
    if (position) *position = count;
    return false;
}

bool IsModelFlag2000000() {
    return (model::ModelFlags326() & 0x2000000) != 0 || (model::MultiImageFlags() & 0x1) != 0;
}

bool HasExtCap80000001() {
    return (model::ModelFlags326() & 0x2000000) != 0 || IsModelCapabilityBit(0x80000001) ||
           (model::MultiImageFlags() & 0x2) != 0;
}

// Stricter than HasExtCap80000001: the list entry and option bit 0x2 must both be present here,
// where the other query accepts either one, or model flag 0x2000000 alone.
bool HasExtCap80000001Option() { return IsModelCapabilityBit(0x80000001) && (model::MultiImageFlags() & 0x2) != 0; }
bool HasModelFlag10() { return (model::MultiImageFlags() & 0x10) != 0; }
bool HasModelFlag1000At100() { return (model::ImageFlags() & 0x1000) != 0; }
bool HasModelFlag400() { return (model::ModelFlags334() & 0x400) != 0; }
WORD GetMaxResolution600() { return model::MaxResolution() > 600 ? 600 : model::MaxResolution(); }

// A flatbed selection (PaperSupply 1) can replace the scanner type. Models with both flag bits
// report 23 and never reach the second rule, which turns type 20 into 26.
WORD GetEffectiveModelId() {
    const WORD type = model::ScannerType();
    if ((model::ModelFlags208() & 0x4000) != 0 && (model::SourceFlags() & 0x1) != 0)
        return WorkingParam.PaperSupply == 1 ? 23 : type;
    return type == 20 && WorkingParam.PaperSupply == 1 ? 26 : type;
}

// The low byte is 3 on models with flag 0x80 and 2 on the others; a high byte of 0xFF is added
// when size detection is present and flag 0x400 is clear. The exception is a halftone image with
// SEE set, which drops from 3 to 2, though only without that high byte.
WORD GetDetectionModeCode() {
    const bool sizeByDevice = model::SizeDetectKind() != 0 && (model::ModelFlags252() & 0x400) == 0;
    if ((model::ModelFlags334() & 0x80) != 0) {
        if (sizeByDevice) return 0xFF03;
        return WorkingParamEx.SEE != 0 && WorkingParam.ImageComposition == 1 ? 2 : 3;
    }
    return sizeByDevice ? 0xFF02 : 2;
}

// Only the low byte counts, so 0x0108 passes just as 8 does.
bool IsDropOutKind7To10(WORD v) { return FeatureQueriesInRange(v & 0xFF, 7, 10); }

// The composition test excludes just the colour values 5 to 7 of the defined range, so gray 2 and
// 8 pass along with the binary ones.
bool IsSlotBinaryOnModelFlag10(const ImageSlotParam& s, const ImageSlotParamEx& x) {
    return (model::GammaFlags() & 0x10) != 0 && (s.ImageComposition <= 4 || s.ImageComposition == 8) &&
           x.GammaPattern == 4;
}

bool HasRotationAngle() {
    if (FrontSideStore.param.RotationAngle != 0.0) return true;
    // The back store keeps its angle while duplex is off, so it is consulted only when duplex is
    // selected.
    return IsDuplexSelected() && BackSideStore.param.RotationAngle != 0.0;
}

WORD GetEffectiveDoubleFeed() {
    WORD kind = WorkingParam.DoubleFeed;
    if (kind == 0 && CapabilityValues().DeviceEvent != 0) kind = ModuleSettings().DefaultDoubleFeed;
    // This also applies to a kind taken from the default above. With DoubleFeed 0, a device event
    // set, default 6 and InformMFOccurred 0, kind becomes 6 and the result is 0.
    if (FeatureQueriesInRange(kind, 5, 7) && !(ModuleSettings().InformMFOccurred != 0 && (model::MultifeedFlags() & 0x400) != 0))
        return 0;
    return kind;
}

// Compares in two stages: first the groups the IsSlot predicates report, then the details inside a
// shared group. Colour and gray details always count, binary details only when strict is 1.
bool AreSlotModeGroupsDifferent(const ImageSlotParam& p, const ImageSlotParamEx& px, const ImageSlotParam& q,
                                const ImageSlotParamEx& qx, int strict) {
    if (IsSlotColor(p, px) != IsSlotColor(q, qx) || IsSlotGray(p, px) != IsSlotGray(q, qx) ||
        IsSlotBinary(p, px) != IsSlotBinary(q, qx) || IsSlotMultiLevelRead(p, px) != IsSlotMultiLevelRead(q, qx))
        return true;
    if (IsSlotColor(p, px) && IsSlotColor(q, qx) && p.ImageComposition != q.ImageComposition) return true;
    if (IsSlotGray(p, px) && IsSlotGray(q, qx) &&
        (p.ImageComposition != q.ImageComposition || p.ExecMondrelS != q.ExecMondrelS))
        return true;
    if (strict == 1 && IsSlotBinary(p, px) && IsSlotBinary(q, qx)) {
        if (p.ImageComposition != q.ImageComposition) return true;
        // Testing p alone is enough from here on, since unequal compositions have already
        // returned. Two b/w slots that differ only in AutoBin are therefore different with strict
        // 1 and alike with strict 0.
        if (p.ImageComposition == 0 && (p.AutoBin != q.AutoBin || px.AutoSeparation != qx.AutoSeparation))
            return true;
        if ((p.ImageComposition == 1 || p.ImageComposition == 2) && px.SEE != qx.SEE) return true;
    }
    return false;
}

// A level of -1 means the slot's own BorderDetectionAcc decides; any other level is judged in its
// place. GrayCropping overrides everything, even an output mode that would otherwise refuse.
bool NeedsGrayReadForCropping(int level, const ImageSlotParam& s, const ImageSlotParamEx& x) {
    if (s.GrayCropping != 0) return true;
    const WORD mode = GetImageOutputMode();
    if (mode != 0 && (mode & kOutputModeFlag8000) == 0) return false;
    if ((model::ModelFlags326() & 0x40000000) != 0 || (model::ModelFlags334() & 0x80) != 0) {
        // Thresholds differ by model. With level -1 and accuracy 4 this branch does not answer yes
        // and control goes on to the special-read test, while the last branch, starting at
        // accuracy 3, answers yes.
        if ((level == -1 && s.BorderDetectionAcc >= 5) || level >= 3) return true;
    } else if (model::ModelKind() == 15 && level != -1) {
        // For this model kind an explicit level is not compared at all: the composition settles
        // the answer and the special-read test is not reached.
        return s.ImageComposition == 2 || FeatureQueriesInRange(s.ImageComposition, 5, 8);
    } else if ((level == -1 && s.BorderDetectionAcc >= 3) || level >= 1) {
        return true;
    }
    return IsSlotSpecialReadCase(s, x, 0, 0);
}

bool IsDuplexAccuracy5(const ImageSlotParam& s) {
    if ((model::ModelFlags326() & 0x40000000) == 0 && (model::ModelFlags334() & 0x80) == 0) return false;
    if (model::DuplexUnit() == 0 || s.PaperSupply != 0 || s.BorderDetectionAcc != 5) return false;
    const WORD mode = GetImageOutputMode();
    if (mode != 0 && (mode & kOutputModeFlag8000) == 0 && (mode & kOutputModeFlag4000) == 0) return false;
    // Auto size kind 6 cannot be combined with carrier-sheet mode 1 or 3; other kinds pass under
    // those modes.
    if (GetAutoSizeSkewKind(s) == 6 && (IsCarrierSheetMode1(WorkingParam) || GetCarrierSheetMode3State() != 0))
        return false;
    return true;
}

// Narrower than IsDuplexAccuracy5: only model flag 0x80 qualifies, capability 0x80000023 excludes,
// and carrier-sheet modes 1 and 3 refuse for every kind. A kind of -1 has the kind worked out from
// the slot.
bool IsDuplexAccuracy5Kind6(int kind, const ImageSlotParam& s) {
    if ((model::ModelFlags334() & 0x80) == 0 || model::DuplexUnit() == 0 || s.PaperSupply != 0 ||
        s.BorderDetectionAcc != 5 || IsModelCapabilityBit(0x80000023) || IsCarrierSheetMode1(WorkingParam) ||
        GetCarrierSheetMode3State() != 0)
        return false;
    const WORD mode = GetImageOutputMode();
    // Code 22 is accepted even without a flag; other non-zero modes need flag 0x4000 or 0x8000.
    if (!(mode == 0 || (mode & kOutputModeCodeMask) == 22 || (mode & (kOutputModeFlag4000 | kOutputModeFlag8000))))
        return false;
    return kind == -1 ? GetAutoSizeSkewKind(s) == 6 : kind == 6;
}

bool IsDuplexOrCarrierSheet() {
    // IsDuplexAccuracy5 refuses kind 6 under carrier-sheet mode 1, so that mode needs its own term
    // here.
    return IsDuplexSelected() || (IsDuplexAccuracy5(WorkingParam) && GetAutoSizeSkewKind(WorkingParam) == 6) ||
           IsCarrierSheetMode1(WorkingParam) || IsCarrierSheetMode2();
}

// Mode 0 asks the function to consult the output mode itself; mode 2 means judge exactly the slot
// passed in. Any non-zero output mode that is not refused turns 0 into 2.
bool IsSlotSpecialReadCase(const ImageSlotParam& s, const ImageSlotParamEx& x, int mode, int flags) {
    if (mode == 0) {
        const WORD d = GetImageOutputMode();
        if (FeatureQueriesInRange(d & kOutputModeCodeMask, 3, 21) && (d & kOutputModeFlag8000) == 0) return false;
        if (d != 0) mode = 2;  // step 3
    }
    if (mode != 2 && model::SideSettingKind() != 2 && s.SetSameDuplex != 0 && s.DoubleSide != 0) {
        // With shared duplex settings both sides are judged, and one special side is enough. The
        // work is done on copies so that taking over the caller's rotation leaves the stores
        // unchanged, and passing mode 2 stops the recursion after one level.
        ImageSlotPair front = FrontSideStore;
        ImageSlotPair back = BackSideStore;
        front.param.Rotation = s.Rotation;
        back.param.Rotation = s.Rotation;
        return IsSlotSpecialReadCase(front.param, front.ex, 2, flags | 1) ||
               IsSlotSpecialReadCase(back.param, back.ex, 2, flags | 1);
    }
    const WORD k = GetAutoSizeSkewKind(s);
    const bool sized = k == 4 || k == 6;
    const DWORD gray = ModuleSettings().GrayReadMode;
    // Needs a sized kind (4 or 6) and a source other than the feeder, besides the two model
    // conditions.
    const bool x40 = (model::ModelFlags334() & 0x40) != 0 && IsModelCapabilityBit(0x8000001D) && sized &&
                     !IsAdfSource();
    // Only b/w and halftone can be special. A b/w slot with BorderDetection 3 and accuracy 5
    // qualifies without any GrayReadMode bit, whereas a halftone slot with the same values still
    // needs such a bit or x40.
    switch (s.ImageComposition) {
    case 1:
        return (x.SEE == 0 && (gray & 0x1) != 0 && sized && s.BorderDetectionAcc != 2) ||
               (gray & 0x20000000) != 0 || x40;
    case 0:
        if ((gray & 0x40000000) != 0 || x40) return true;
        return ((gray & 0x4) != 0 && sized) || (s.BorderDetection == 3 && s.BorderDetectionAcc == 5);
    default: return false;
    }
}

// Judges the working pair, with the first matching reason winning. Gray and colour qualify at
// once, compositions 3 and 4 never do, and only b/w and halftone go through the remaining tests.
bool NeedsMultiLevelRead() {
    const ImageSlotParam& w = WorkingParam;
    const WORD m = w.ImageComposition;
    if (m == 2 || FeatureQueriesInRange(m, 5, 8)) return true;
    if (m != 0 && m != 1) return false;
    // Drop-out colour 6 always needs the multi-level read, colour 5 only on models without dropout
    // bit 0x8.
    if (w.DropOutColor == 6 || (w.DropOutColor == 5 && (model::DropoutFlags() & 0x8) == 0)) return true;
    if (GetAutoSizeSkewKind(w) == 6 && NeedsGrayReadForCropping(-1, w, WorkingParamEx)) return true;
    if (w.SpeedPriorityRes == 2 && model::SpeedPriorityRead() != 0) return true;
    if ((GetImageOutputMode() & kOutputModeFlag8000) != 0) return true;
    return IsSlotSpecialReadCase(w, WorkingParamEx, 0, 0);
}

bool IsSplitImageAvailable(int requested) {
    const ImageSlotParam& w = WorkingParam;
    return SplitAvailable(requested, w.XResolution, w.YResolution, w.DivideMode, w.SetSameDuplex, w, WorkingParamEx);
}

bool IsSplitImageAvailableForSlot(const ImageSlotParam& s) {
    // The request is fixed at 0, so the slot's DivideMode alone can make it a candidate. The
    // extension is always the working one, which matters when the slot is compared with the other
    // side.
    return SplitAvailable(0, s.XResolution, s.YResolution, s.DivideMode, s.SetSameDuplex, s, WorkingParamEx);
}

bool IsJpegOutput(const ImageSlotParam& s, const ImageSlotParamEx& x) {
    // This setting decides before the negotiated compression is looked at, so the capability
    // values cannot veto it.
    if (x.CompressAtXfer == 6) return true;
    if (CapabilityValues().Compression != TWCP_JPEG) return false;
    if (CapabilityValues().PixelFlavor == TWPF_VANILLA) return false;
    // Compositions 7 and 8 are not accepted here; they count as JPEG only through a flagged
    // multi-image code below.
    if (s.ImageComposition == 2 || s.ImageComposition == 5 || s.ImageComposition == 6) return true;
    const WORD mode = GetImageOutputMode();
    const WORD code = mode & kOutputModeCodeMask;
    return (mode & kOutputModeFlag8000) != 0 &&
           (FeatureQueriesInRange(code, 3, 18) || FeatureQueriesInRange(code, 19, 21) || FeatureQueriesInRange(code, 26, 28) || FeatureQueriesInRange(code, 45, 50));
}

bool IsSlotExtOptionApplicable(const ImageSlotParam& s, const ImageSlotParamEx& x) {
    const bool b = IsSlotBinary(s, x), g = IsSlotGray(s, x), c = IsSlotColor(s, x);
    const bool h = (model::GammaFlags() & 0x80) != 0;
    const bool qualifies = b || g || (h && c);
    // The answer once one of the model or mode conditions below applies. Patterns 0 to 2 serve
    // binary and gray, pattern 6 needs gamma bit 0x80 and then serves colour too.
    const bool f = ((x.GammaPattern <= 2) && (b || g)) || (x.GammaPattern == 6 && h && (c || g || b));
    if (!model::DeviceToneTable() || !qualifies) return false;
    if ((model::ModelFlags334() & 0x200) != 0) return f;
    if ((model::ModelFlags334() & 0x400) != 0 && (model::DropoutFlags() & 0x4000) == 0 &&
        IsDropOutKind7To10(s.DropOutColor))
        return f;
    const WORD mode = GetImageOutputMode();
    const WORD code = mode & kOutputModeCodeMask;
    const DWORD mif = model::MultiImageFlags();
    if ((mode & kOutputModeFlag8000) != 0 &&
        ((FeatureQueriesInRange(code, 3, 18) && (mif & 0x40) != 0) ||
         ((FeatureQueriesInRange(code, 19, 21) || FeatureQueriesInRange(code, 45, 50)) && (mif & 0x20) != 0) ||
         (FeatureQueriesInRange(code, 26, 28) && (mif & 0x20) == 0)))
        return f;
    return false;
}

bool IsControlEnabledForMode(int kind, const ImageSlotParam& s) {
    const BYTE gamma = model::GammaFlags();
    const WORD m = s.ImageComposition;
    // Kinds 0, 1 and 2 share this test; 1 and 2 add one gamma bit each. Gray is refused when a
    // gamma table exists without bit 0x10.
    auto kindZero = [&] {
        if (!OutputModeCheckPasses()) return false;
        if (IsColorMode(m)) return false;
        if (FeatureQueriesIsGrayMode(m) && (gamma & 0x10) == 0 && model::GammaTable() != 0) return false;
        return !CarrierSheetMode1Or3();
    };
    switch (kind) {
    case 0: return kindZero();
    case 1: return (gamma & 0x2) != 0 && kindZero();
    case 2: return (gamma & 0x4) != 0 && kindZero();
    case 4:
        // The gray restriction of kindZero is not repeated because bit 0x10, required here,
        // already lifts it. Kind 3 has no case and so is never offered.
        if ((gamma & 0x10) == 0 || !OutputModeCheckPasses() || IsColorMode(m)) return false;
        return !CarrierSheetMode1Or3();
    case 5: return (gamma & 0x20) != 0;
    case 6:
        if ((gamma & 0x80) == 0 || !(m == 2 || FeatureQueriesInRange(m, 5, 8))) return false;
        if (!OutputModeCheckPasses() || CarrierSheetMode1Or3()) return false;
        return !(FeatureQueriesIsGrayMode(m) && (gamma & 0x10) == 0 && model::GammaTable() != 0);
    default: return false;
    }
}

// The caller's value survives only where kind 6 is enabled. For a colour slot with gamma flags
// 0x20, kind 6 fails for lack of 0x80 and kind 0 fails on colour, so the result is 5.
WORD GetControlDefault(WORD v) {
    if (IsControlEnabledForMode(6, WorkingParam)) return v;
    if (IsControlEnabledForMode(0, WorkingParam)) return 0;
    return (model::GammaFlags() & 0x20) != 0 ? 5 : 0;
}
