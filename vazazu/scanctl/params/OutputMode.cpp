// Image-output mode, slot sequence and images per sheet.
#include "vazazu/scanctl/params/OutputMode.h"

#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/SharedQueries.h"

#include <initializer_list>

WORD PendingSideImage = 0;
WORD PendingSecondaryImage = 0;
WORD MultiImageScanFlag = 0;

namespace {

bool OptionBinarises(const ImageSlotParam& s, const ImageSlotParamEx& x) {
    return s.ExecMondrelS != 0 && x.AutoMode == 2;
}

bool OutputModeInRange(WORD c, WORD low, WORD high) { return c >= low && c <= high; }

// The slot pair (primary, secondary) of the multi-image slots.
struct SlotPairKind {
    bool colorBinary, grayBinary, binaryColor, binaryGray;
};

SlotPairKind ClassifyPair(int first, int second) {
    const MIScanParam& mi = MultiImageParam;
    const ImageSlotParam& a = mi.Slot[first];
    const ImageSlotParamEx& ax = mi.SlotEx[first];
    const ImageSlotParam& b = mi.Slot[second];
    const ImageSlotParamEx& bx = mi.SlotEx[second];
    return {IsSlotColor(a, ax) && IsSlotBinary(b, bx), IsSlotGray(a, ax) && IsSlotBinary(b, bx),
            IsSlotBinary(a, ax) && IsSlotColor(b, bx), IsSlotBinary(a, ax) && IsSlotGray(b, bx)};
}

bool SlotColor(int i) { return IsSlotColor(MultiImageParam.Slot[i], MultiImageParam.SlotEx[i]); }
bool SlotGray(int i) { return IsSlotGray(MultiImageParam.Slot[i], MultiImageParam.SlotEx[i]); }

void RepairSlots(std::initializer_list<WORD> compositions) {
    int i = 0;
    for (WORD c : compositions) MultiImageParam.Slot[i++].ImageComposition = c;
}

// Rule 1: the first multi-image family (codes 3-18); 0 when it does not apply.
WORD FirstFamilyCode(bool duplex, bool backOnly) {
    const SlotPairKind p = ClassifyPair(0, 1);
    if (WorkingParam.BackSide == 0 || duplex) {
        if (p.colorBinary) return duplex ? (SlotGray(2) ? 17 : 13) : 5;
        if (p.grayBinary) return duplex ? (SlotColor(2) ? 18 : 14) : 6;
        if (p.binaryColor) return duplex ? (SlotGray(3) ? 15 : 11) : 3;
        if (p.binaryGray) return duplex ? (SlotColor(3) ? 16 : 12) : 4;
        if (WorkingParam.MultiStreamOrder == 2) {
            RepairSlots({0, 2});
            return duplex ? 12 : 4;
        }
        RepairSlots({2, 0});
        return duplex ? 14 : 6;
    }
    (void)backOnly;
    if (p.colorBinary) return 9;
    if (p.grayBinary) return 10;
    if (p.binaryColor) return 7;
    if (p.binaryGray) return 8;
    if (WorkingParam.MultiStreamOrder == 0) {
        RepairSlots({0, 2});
        return 8;
    }
    RepairSlots({2, 0});
    return 10;
}

// Rule 3: the second multi-image family (codes 29-44); 0 when none fits on the back side.
WORD SecondFamilyCode(bool duplex, bool backOnly) {
    const SlotPairKind p = ClassifyPair(0, 1);
    if (backOnly) {
        if (p.colorBinary) return 35;
        if (p.grayBinary) return 36;
        if (p.binaryColor) return 33;
        if (p.binaryGray) return 34;
        return 0;
    }
    if (p.colorBinary) return duplex ? (SlotGray(2) ? 43 : 39) : 31;
    if (p.grayBinary) return duplex ? (SlotColor(2) ? 44 : 40) : 32;
    if (p.binaryColor) return duplex ? (SlotGray(3) ? 41 : 37) : 29;
    if (p.binaryGray) return duplex ? (SlotColor(3) ? 42 : 38) : 30;
    const bool binaryFirst = WorkingParam.MultiStreamOrder == 0;
    if (!duplex) {
        binaryFirst ? RepairSlots({0, 5}) : RepairSlots({5, 0});
        return binaryFirst ? 29 : 31;
    }
    binaryFirst ? RepairSlots({0, 5, 0, 5}) : RepairSlots({5, 0, 5, 0});
    return binaryFirst ? 37 : 39;
}

// Rule 4: different settings on the two sides; 22 or 0.
WORD PerSideCode() {
    const ImageSlotParam& f = FrontSideStore.param;
    const ImageSlotParamEx& fx = FrontSideStore.ex;
    const ImageSlotParam& b = BackSideStore.param;
    const ImageSlotParamEx& bx = BackSideStore.ex;
    if (IsSlotColor(f, fx) != IsSlotColor(b, bx) || IsSlotGray(f, fx) != IsSlotGray(b, bx) ||
        IsSlotBinary(f, fx) != IsSlotBinary(b, bx) || IsSlotMultiLevelRead(f, fx) != IsSlotMultiLevelRead(b, bx))
        return 22;
    if (IsSlotColor(f, fx) && IsSlotColor(b, bx) && f.ImageComposition != b.ImageComposition) return 22;
    if (!IsSlotGray(f, fx) || !IsSlotGray(b, bx)) return 0;
    return f.ImageComposition != b.ImageComposition || f.ExecMondrelS != b.ExecMondrelS ? 22 : 0;
}

// The flag step: bits 14 and 15 of a non-zero code.
WORD AddFlags(WORD c) {
    const WORD code = c & kOutputModeCodeMask;
    const DWORD mif = model::MultiImageFlags();
    const bool scan = MultiImageScanFlag == 1;
    const bool special = GetAutoSizeSkewKind(WorkingParam) == 6 && (model::ModelFlags334() & 0x80) != 0 &&
                         model::DuplexUnit() != 0 && WorkingParam.PaperSupply == 0 &&
                         WorkingParam.BorderDetectionAcc == 5;
    if ((HasExtCap80000001Option() && OutputModeInRange(code, 19, 21)) ||
        ((model::ModelFlags256() & 0x800) != 0 && OutputModeInRange(code, 29, 44))) {
        c |= kOutputModeFlag4000;
        if (scan) c |= kOutputModeFlag8000;
        return c;
    }
    // Steps 3 and 4: the family's option bit and its long-page capability.
    auto familyFlags = [&](DWORD optionBit, DWORD capability) {
        if ((mif & optionBit) != 0 && scan) c |= kOutputModeFlag8000;
        if (special) c |= kOutputModeFlag8000;
        if ((mif & optionBit) != 0 && WorkingParam.PaperSupply == 0 && WorkingParam.LongPage != 0 &&
            IsModelCapabilityBit(capability))
            c |= kOutputModeFlag8000;
        return c;
    };
    if ((model::ModelFlags326() & 0x2000000) != 0 && OutputModeInRange(code, 3, 18)) return familyFlags(0x1, 0x8000002E);
    if ((model::ModelFlags256() & 0x400) != 0 && OutputModeInRange(code, 19, 21)) return familyFlags(0x2, 0x8000002F);
    if (((mif & 0x1) != 0 && OutputModeInRange(code, 3, 18)) ||
        ((mif & 0x2) != 0 && (OutputModeInRange(code, 19, 21) || OutputModeInRange(code, 26, 28))) ||
        ((mif & 0x4) != 0 && OutputModeInRange(code, 29, 44)))
        c |= kOutputModeFlag8000;
    else if (code != 22 && special)
        c |= kOutputModeFlag8000;
    return c;
}

// The pair code of two slots from their raw compositions: 3 B/C, 4 B/G, 5 C/B, 6 G/B, else 0.
WORD RawPairCode(int first, int second) {
    const WORD a = MultiImageParam.Slot[first].ImageComposition;
    const WORD b = MultiImageParam.Slot[second].ImageComposition;
    if (IsBinaryComposition(a) && IsColorComposition(b)) return 3;
    if (IsBinaryComposition(a) && IsGrayComposition(b)) return 4;
    if (IsColorComposition(a) && IsBinaryComposition(b)) return 5;
    if (IsGrayComposition(a) && IsBinaryComposition(b)) return 6;
    return 0;
}

}  // namespace

bool IsSlotColor(const ImageSlotParam& s, const ImageSlotParamEx& x) {
    return IsColorComposition(s.ImageComposition) && !OptionBinarises(s, x);
}

bool IsSlotGray(const ImageSlotParam& s, const ImageSlotParamEx& x) {
    return IsGrayComposition(s.ImageComposition) && !OptionBinarises(s, x);
}

bool IsSlotBinary(const ImageSlotParam& s, const ImageSlotParamEx& x) {
    return IsBinaryComposition(s.ImageComposition) || OptionBinarises(s, x);
}

bool IsDuplexSelected() {
    return model::DuplexUnit() != 0 && WorkingParam.PaperSupply == 0 && WorkingParam.DoubleSide != 0;
}

bool IsBackSideOnly() { return WorkingParam.BackSide != 0 && !IsDuplexSelected(); }

WORD GetImageOutputMode() {
    const bool duplex = IsDuplexSelected();
    const bool backOnly = IsBackSideOnly();
    const ImageSlotParam& w = WorkingParam;

    if (((model::ModelFlags326() & 0x2000000) != 0 || (model::MultiImageFlags() & 0x1) != 0) && w.Multistream == 1)
        return AddFlags(FirstFamilyCode(duplex, backOnly));

    if (HasExtCap80000001() && w.ColorAutoDetect != 0) {
        if (w.ColorAutoDetect == 1) return AddFlags(duplex ? 20 : backOnly ? 21 : 19);
        if (w.ColorAutoDetect == 2) return AddFlags(duplex ? 27 : backOnly ? 28 : 26);
        return 0;
    }

    if ((model::ModelFlags256() & 0x800) != 0 && w.Multistream == 3) {
        const WORD code = SecondFamilyCode(duplex, backOnly);
        return code == 0 ? 0 : AddFlags(code);
    }

    if (model::SideSettingKind() == 2 && w.DoubleSide != 0 && w.SetSameDuplex == 1) {
        const WORD code = PerSideCode();
        return code == 0 ? 0 : AddFlags(code);
    }

    if (IsModelCapabilityBit(0x80000033) && w.ColorDetectLengthEnable != 0) {
        WORD code = duplex ? 47 : backOnly ? 49 : 45;
        if (w.ColorDetectLengthMode != 0) ++code;
        return AddFlags(code | kOutputModeFlag8000);
    }

    // Cleared only where set: the reading thread asks for the mode while
    // the application's calls do, and a store of the same 0 from both would
    // be a write racing the other's read.
    for (WORD* multistream : {&BackSideStore.param.Multistream, &WorkingParam.Multistream,
                              &FrontSideStore.param.Multistream})
        if (*multistream != 0) *multistream = 0;
    return 0;
}

WORD NormalizeOutputModeCode(WORD r) {
    if (r == 19 || r == 21 || r == 22 || OutputModeInRange(r & kOutputModeCodeMask, 29, 44)) return r;
    const WORD p = RawPairCode(0, 1);
    if (r == 1) {
        const WORD q = RawPairCode(2, 3);
        switch (p) {
        case 3: return q == 4 ? 15 : 11;
        case 4: return q == 3 ? 16 : 12;
        case 5: return q == 4 ? 17 : 13;
        case 6: return q == 5 ? 18 : 14;
        default: return p;
        }
    }
    if (r == 2 && OutputModeInRange(p, 3, 6)) return static_cast<WORD>(p + 4);
    return p;
}

void NormalizeOutputModeForDuplex() {
    const WORD c = GetImageOutputMode();
    const WORD code = c & kOutputModeCodeMask;
    WORD request;
    if (IsDuplexSelected())
        request = (c == 22 || c == 20 || OutputModeInRange(code, 37, 44)) ? c : 1;
    else
        request = (c == 19 || c == 21 || OutputModeInRange(code, 29, 36)) ? c : (WorkingParam.BackSide != 0 ? 2 : 0);
    MultiImageParam.OutputMode = NormalizeOutputModeCode(request);
}

bool IsFlaggedMultiImageOutput() {
    const WORD mode = GetImageOutputMode();
    return (mode & kOutputModeCodeMask) != 0 && (mode & (kOutputModeFlag4000 | kOutputModeFlag8000)) != 0;
}

LONG SlotAfter(LONG slot) {
    const DWORD code = MultiImageParam.OutputMode & kOutputModeCodeMask;
    if (code >= 3 && code <= 10) return slot == 0 ? 1 : 0;
    if (code >= 11 && code <= 18) return (slot >= 0 && slot < 3) ? slot + 1 : 0;
    if (code == 20 || code == 22 || code == 27) return slot == 0 ? 2 : 0;
    if (code == 19 || code == 21 || code == 26 || code == 28) return 0;
    return slot;
}

LONG NextMultiImageSlot() {
    LONG& slot = MultiImageParam.CurrentSlot;
    slot = SlotAfter(slot);
    return slot;
}

WORD GetImagesPerSheet() {
    const WORD c = GetImageOutputMode();
    if (c >= 19 && c <= 22) {
        if (model::DuplexUnit() == 0) {
            WorkingParam.DoubleSide = 0;
            return 0;
        }
        return WorkingParam.DoubleSide != 0 && WorkingParam.PaperSupply == 0 ? PendingSideImage : 0;
    }
    const WORD base = IsDuplexFeed() ? PendingSideImage : 0;
    if (c == 0 || (c & kOutputModeFlag8000) != 0) return base;
    return static_cast<WORD>(base + PendingSecondaryImage);
}
