// Capability value converters.
#include "vazazu/scanctl/caps/CapValueConverters.h"

#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/MultiImageSlotSetters.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"

#include <initializer_list>

namespace {


// Hands each of the five record pairs to `f`, the working pair first and then the two side stores
// and the two carrier-sheet sets. The multi-image slots are not among them, so a converter that
// must reach the slots calls its own slot setter as well.
template <typename F>
void ForEveryPair(F f) {
    f(WorkingParam, WorkingParamEx);
    for (ImageSlotPair* p : {&FrontSideStore, &BackSideStore, &CarrierSheetSetA, &CarrierSheetSetB}) f(p->param, p->ex);
}

template <typename F>
void ForEveryMain(F f) {
    ForEveryPair([&](ImageSlotParam& r, ImageSlotParamEx&) { f(r); });
}

template <typename F>
void CapValueConvertersForEveryExtension(F f) {
    ForEveryPair([&](ImageSlotParam&, ImageSlotParamEx& x) { f(x); });
}

}  // namespace

// A request for 1 on a model without split images is stored as 0, and so is any value other than
// 1, so this converter always writes.
void ApplySplitImageCap(WORD value) {
    const WORD mode = value == 1 && IsSplitImageAvailable(1) ? 1 : 0;
    ForEveryMain([&](ImageSlotParam& r) { r.DivideMode = mode; });
    SetMultiImageSlotsDivideMode(mode);
}

// Stores the value shifted by 2, so 0 to 3 become 2 to 5. GetCropPriorityCode undoes it: 3 is
// stored as 5 and read back as 3, while a stored 4 falls to its default and gives 2.
void ApplyCropPriorityCap(WORD value) {
    if (value > 3) return;
    const WORD acc = static_cast<WORD>(value + 2);
    ForEveryMain([&](ImageSlotParam& r) { r.BorderDetectionAcc = acc; });
    SetMultiImageSlotsBorderDetectionAcc(acc);
}

void ApplyPrePickCap(WORD value) {
    if (value > 1) return;
    const WORD prePick = value == 0 ? 2 : 1;
    ForEveryMain([&](ImageSlotParam& r) { r.EnablePrePick = prePick; });
    SetMultiImageSlotsEnablePrePick(prePick);
}

void ApplyPaperProtectionCap(WORD value) {
    if (value > 2) return;
    ForEveryMain([&](ImageSlotParam& r) { r.PaperProtection = value; });
    SetMultiImageSlotsPaperProtection(value);
}

void ApplyHwCompressionCap(WORD value) {
    if (value > 1) return;
    const WORD compress = value == 1 ? 6 : 0;
    CapValueConvertersForEveryExtension([&](ImageSlotParamEx& x) { x.CompressAtXfer = compress; });
    SetMultiImageExtCompressAtXfer(compress);
}

void ApplyQTableCap(WORD value) {
    CapValueConvertersForEveryExtension([&](ImageSlotParamEx& x) { x.DownloadQTable = value; });
    SetMultiImageExtDownloadQTable(value);
}

// The slot 0 settings in force choose the branch and `value` mostly just switches on or off.
// `slot0` is a reference to the live record, so the tests come before the setters write.
void ApplyMultiImageModeCap(WORD value) {
    const ImageSlotParam& slot0 = MultiImageParam.Slot[0];
    auto multistream = [](WORD m) {
        ForEveryMain([&](ImageSlotParam& r) { r.Multistream = m; });
        SetMultiImageSlotsMultistream(m);
    };
    auto colorDetect = [](WORD c) {
        ForEveryMain([&](ImageSlotParam& r) { r.ColorAutoDetect = c; });
        SetMultiImageSlotsColorAutoDetect(c);
    };
    if (value == 0) {
        multistream(0);
        colorDetect(0);
        return;
    }
    if (slot0.Multistream == 3) {
        // Copied out before any setter runs, so that all records receive the kind slot 0 had on
        // entry.
        const WORD kind = slot0.MultistreamKind;
        multistream(3);
        ForEveryMain([&](ImageSlotParam& r) { r.MultistreamKind = kind; });
        SetMultiImageSlotsMultistreamKind(kind);
        return;
    }
    if (slot0.Multistream == 1) {
        multistream(1);
        colorDetect(0);
    } else if (slot0.ColorAutoDetect != 0) {
        multistream(0);
        colorDetect(value);
    } else {
        multistream(1);
    }
    ModuleSettings().EndorseSync = 0;
}

// Value 2 writes ExecMondrelS 1 together with AutoMode 2, the pair that BwAsBinarisedGray tests
// when a pixel type is applied. Values other than 1 and 2 write the same as 0.
void ApplyBinModeCap(WORD value) {
    ForEveryPair([&](ImageSlotParam& r, ImageSlotParamEx& x) {
        r.AutoBin = value == 1 || value == 2 ? 1 : 0;
        x.AutoMode = value == 2 ? 2 : 1;
        r.ExecMondrelS = value == 2 ? 1 : 0;
        r.ImageComposition = value == 2 ? 2 : 0;
    });
}

void ApplyStvqVarianceCap(WORD value) {
    if (value < 1 || value > 3) return;
    CapValueConvertersForEveryExtension([&](ImageSlotParamEx& x) { x.AutoBinVariance = value; });
}

// The scale is inverted after limiting to 1..255, so the stored threshold also stays within
// 1..255: 0 counts as 1 and gives 255, 100 gives 156, 300 counts as 255 and gives 1.
void ApplyAtvqThresholdCap(WORD value) {
    const WORD limited = value == 0 ? 1 : value > 255 ? 255 : value;
    const WORD threshold = static_cast<WORD>(256 - limited);
    ForEveryMain([&](ImageSlotParam& r) {
        r.ThresholdMndrs = threshold;
        r.ThresholdMndrs_ncs = threshold;
    });
}

WORD GetCropPriorityCode() {
    switch (WorkingParam.BorderDetectionAcc) {
    case 2: return 0;
    case 3: return 1;
    case 5: return 3;
    default: return 2;
    }
}

// The two ranges invert the mapping in ApplyCapabilityEffects: 0x1003 is stored there as paper 40,
// and 40 gives 0x1001 + 2 = 0x1003 here.
WORD GetCarrierSheetCapValue() {
    if (!IsCarrierSheetMode1(WorkingParam) && GetCarrierSheetMode3State() == 0) return 0;
    const WORD p = WorkingParam.PaperSize;
    if (p == 0 || p == 32 || p == 33) return 0x1100;
    if (p == 34 || p == 37) return 1;
    if (p == 35) return 3;
    if (p == 36) return 2;
    if (p >= 38 && p <= 47) return static_cast<WORD>(0x1001 + (p - 38));
    if (p >= 48 && p <= 53) return static_cast<WORD>(0x1010 + (p - 48));
    if (p == 54) return 0x10FF;
    return 0;
}
