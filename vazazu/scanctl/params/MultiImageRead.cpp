// Multi-image read settings of both sides.
#include "vazazu/scanctl/params/MultiImageRead.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/params/ColorProfiles.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/MultiImageSlotSetters.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/SharedQueries.h"

#include "platform/twain/Twain.h"
#include "platform/twain/TwainCapabilities.h"

#include <cstring>

namespace {

// Settles how the image slots of a multi-image scan are read together. ApplyMultiImageOutput ranks
// each slot pair by read depth, adjusts drop-out colour, colour reading, gamma and
// shadow/highlight within the pair, then copies the deeper slot into the front and back stores.
// PublishReadPixelType derives the read depth and pixel type from the front store, so it reflects
// a new choice only when it runs afterwards. The steps change shared records in place:
// MultiImageParam, the side stores, SavedSlot and WorkingParam.
bool In(int v, int lo, int hi) { return v >= lo && v <= hi; }
const ScannerTableEntry& M() { return CurrentModelRecord; }
WORD Mode() { return GetImageOutputMode(); }
WORD Code() { return Mode() & kOutputModeCodeMask; }
bool Has8000() { return (Mode() & kOutputModeFlag8000) != 0; }
bool Has4000() { return (Mode() & kOutputModeFlag4000) != 0; }

// Compositions outside these groups (3, 4 or above 8) give 0 and so rank below even a one-bit
// slot.
int ReadDepth(const ImageSlotParam& s) {
    const WORD c = s.ImageComposition;
    if (c <= 1) return 1;
    if (c == 2 || c == 8) return 8;
    if (In(c, 5, 7)) return 24;
    return 0;
}

// Equal depths take p (the primary) under these output modes.
bool PrimaryOnEqualDepth(const ImageSlotParam& primary) {
    const WORD c = Code();
    return (Has8000() && In(c, 19, 21)) || (primary.MultiStreamOrder == 1 && Has8000() && In(c, 3, 18)) ||
           (Has4000() && Has8000() && In(c, 29, 44));
}

// The default tone record (byte 270) and the colour-profile record (282).
WORD ToneWord(int table, size_t offset) {
    const auto* r = static_cast<const BYTE*>(M().DefaultTables[table]);
    // A model without the record gives 0, which the callers below take as no value of its own:
    // gamma can then fall back to 1.0, and highlight becomes 255.
    if (r == nullptr) return 0;
    WORD v;
    std::memcpy(&v, r + offset, 2);
    return v;
}
WORD DefaultToneGamma() { return ToneWord(1, 12); }
WORD DefaultToneShadow() { return ToneWord(1, 14); }
WORD DefaultToneHighlight() { return ToneWord(1, 16); }
WORD ColorProfileGamma() { return ToneWord(4, 12); }

// A gamma in tenths from a model record, taken in single precision.
double Tenths(WORD v) { return static_cast<double>(static_cast<float>(v) / 10.0f); }

void SetDialogCopiesReadInColor(WORD value) {
    for (ImageSlotParam& s : SavedSlot) s.ReadInColor = value;
}

// RIC(x): the record and all four slotParams.
void Ric(ImageSlotParam& record, WORD value) {
    record.ReadInColor = value;
    SetMultiImageSlotsReadInColor(value);
}

// The secondary gamma and shadow/highlight act in these output modes.
bool SecondaryToneMode(bool with4000Codes19To21) {
    if (!Has8000()) return false;
    const WORD c = Code();
    // The gamma step passes false and stays out of codes 19-21 under flag 4000; the
    // shadow/highlight step passes true and may run there.
    if (!with4000Codes19To21 && Has4000() && In(c, 19, 21)) return false;
    const DWORD f = M().MultiImageFlags;
    return (In(c, 3, 18) && (f & 0x40) == 0) ||
           ((In(c, 19, 21) || In(c, 26, 28) || In(c, 45, 50)) && (f & 0x20) == 0);
}

}  // namespace

int CompareSlotReadDepth(const ImageSlotParam& a, const ImageSlotParam& b) {
    const int x = ReadDepth(a), y = ReadDepth(b);
    return x > y ? 1 : x < y ? -1 : 0;
}

// first is the slot that governs the pair and second the one that follows it; swapping them
// changes the result, since the drop-out colour passes from first to second only.
void ApplySecondaryDropOut(ImageSlotParam& first, ImageSlotParam& second) {
    SettingsLockHold hold;
    const DWORD df = M().DropoutFlags;
    auto follow = [&] {
        // Under 0x2000 the second slot keeps its own drop-out colour when both colours, or
        // neither, are of the 7-10 class; in other cases it takes the first's.
        const bool byClass = (df & 0x2000) != 0 &&
                             IsDropOutKind7To10(first.DropOutColor) == IsDropOutKind7To10(second.DropOutColor);
        if (!byClass) second.DropOutColor = first.DropOutColor;
    };
    const WORD fc = first.ImageComposition;
    const WORD code = Code();
    // This mode forces colour reading on the side stores and carrier-sheet sets too, so it is
    // settled before the drop-out rules and returns.
    if (Has4000() && In(code, 19, 21)) {
        if (fc == 2 || fc == 8) {
            follow();
            Ric(first, 1);
        }
        Ric(second, 1);
        SetDialogCopiesReadInColor(1);
        for (ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param, &CarrierSheetSetA.param,
                                  &CarrierSheetSetB.param})
            r->ReadInColor = 1;
        return;
    }
    if (In(fc, 5, 7)) {
        second.DropOutColor = first.DropOutColor;
        Ric(second, 1);
        SetDialogCopiesReadInColor(1);
        return;
    }
    if (fc != 2 && fc != 8) return;
    follow();
    // For the second slot this is only a starting value: the branches below write it again, except
    // where both slots share a 7-10 colour under 0x2000, which leaves it at 1.
    if (In(code, 19, 21) || In(code, 26, 44)) {
        Ric(first, 1);
        Ric(second, 1);
    }
    // Outside the 0x2000 case, colours 5, 6 and 7-10 need a colour read unless the model has the
    // matching bit, 0x8, 0x10 or 0x4000; PublishReadPixelType tests the same bits.
    const WORD b = first.DropOutColor & 0xFF;
    if (b == 6) {
        const WORD v = (df & 0x10) ? 0 : 1;
        Ric(second, v);
        SetDialogCopiesReadInColor(v);
    } else if (In(b, 7, 10) && (df & 0x2000)) {
        // A difference here, such as 7 against 9, means follow() let the second slot keep its own
        // colour; both records are then read in colour.
        if (b == (second.DropOutColor & 0xFF)) {
            SetDialogCopiesReadInColor(0);
        } else {
            Ric(first, 1);
            Ric(second, 1);
            SetDialogCopiesReadInColor(0);
        }
    } else if (In(b, 7, 10)) {
        if (df & 0x4000) {
            Ric(second, 0);
        } else {
            Ric(second, 1);
            SetDialogCopiesReadInColor(1);
        }
    } else if (b == 5) {
        const WORD v = (df & 0x8) ? 0 : 1;
        Ric(second, v);
        SetDialogCopiesReadInColor(v);
    } else {
        Ric(second, 0);
        SetDialogCopiesReadInColor(0);
    }
}

void ApplySecondaryGamma(ImageSlotParam& first, ImageSlotParamEx& firstExt, ImageSlotParam& second,
                         ImageSlotParamEx& secondExt) {
    if (!SecondaryToneMode(false)) return;
    if (secondExt.GammaPattern != 4 && IsSlotExtOptionApplicable(second, secondExt)) return;

    const WORD tone = DefaultToneGamma();
    auto profileOrDefault = [&](bool colourProfile) {
        if (IsColorProfileUsable(WorkingParam, WorkingParamEx)) return firstExt.DefaultGamma / 10.0;
        // The profile's gamma counts only on a model that also has a default tone gamma; without
        // that the result is 1.0.
        if (tone != 0) return Tenths(colourProfile ? ColorProfileGamma() : tone);
        return 1.0;
    };
    const ImageSlotParamEx* tested;
    double g;
    if (first.ImageComposition == 2 || first.ImageComposition == 8) {
        tested = &firstExt;
        g = profileOrDefault(false);
    } else if (second.ImageComposition == 0) {
        tested = &secondExt;
        g = tone != 0 ? Tenths(tone) : 1.0;
    } else if (second.ImageComposition == 1) {
        tested = &secondExt;
        g = profileOrDefault(false);
    } else {
        tested = &secondExt;
        g = profileOrDefault(true);
    }
    // Pattern 5 on the tested record leaves both records untouched, so running this step a second
    // time on the same pair changes nothing.
    if (tested->GammaPattern == 5) return;
    for (ImageSlotParamEx* x : {&firstExt, &secondExt}) {
        x->GammaPattern = 5;
        x->GammaCorrection = g;
        // The 0.05 makes up for truncation: 18 tenths in single precision come back as 1.79999995,
        // and ten times that would be cut to 17 instead of 18.
        const WORD tenths = static_cast<WORD>(static_cast<int>(g * 10 + 0.05));
        x->GammaRed = x->GammaGreen = x->GammaBlue = tenths;
    }
}

void ApplySecondaryShadowHighlight(ImageSlotParam& second, ImageSlotParamEx& secondExt) {
    if (!SecondaryToneMode(true)) return;
    if (second.ExecMondrelS == 0 || secondExt.AutoMode != 2) return;
    const WORD shadow = DefaultToneShadow();
    const WORD highlight = DefaultToneHighlight() == 0 ? 255 : DefaultToneHighlight();
    secondExt.ShadowRed = secondExt.ShadowGreen = secondExt.ShadowBlue = shadow;
    secondExt.HighlightRed = secondExt.HighlightGreen = secondExt.HighlightBlue = highlight;
}

// Mind the argument order: the slots come secondary first, the extensions primary first.
void ApplySecondaryImageSettings(ImageSlotParam& secondary, ImageSlotParam& primary, ImageSlotParamEx& primaryExt,
                                 ImageSlotParamEx& secondaryExt) {
    const int order = CompareSlotReadDepth(primary, secondary);
    // A one-bit primary with a colour secondary makes the secondary first; a tie goes to the
    // primary only where PrimaryOnEqualDepth holds.
    const bool primaryFirst = order > 0 || (order == 0 && PrimaryOnEqualDepth(primary));
    ImageSlotParam& first = primaryFirst ? primary : secondary;
    ImageSlotParam& second = primaryFirst ? secondary : primary;
    ImageSlotParamEx& firstExt = primaryFirst ? primaryExt : secondaryExt;
    ImageSlotParamEx& secondExt = primaryFirst ? secondaryExt : primaryExt;
    ApplySecondaryDropOut(first, second);
    ApplySecondaryGamma(first, firstExt, second, secondExt);
    ApplySecondaryShadowHighlight(second, secondExt);
}

int UnifySlotReadInColor(ImageSlotParam (&slotParams)[4], ImageSlotParamEx (&exts)[4]) {
    SettingsLockHold hold;
    bool anyColourRead = false;
    const bool duplex = M().DuplexCapable != 0 && WorkingParam.PaperSupply == 0 && WorkingParam.DoubleSide != 0;
    if (duplex) {
        WORD depth[4];
        for (int i = 0; i < 4; ++i) {
            const WORD r = slotParams[i].ReadInColor;
            // The first pass spreads slot 0's value over all four slots, so the later passes start
            // from it too.
            for (ImageSlotParam& s : slotParams) s.ReadInColor = r;
            depth[i] = GetReadBitDepth(exts[i], nullptr, 1, slotParams[i]);
        }
        // Slots 0 and 1 are held against 2 and 3; one differing depth is enough to turn on colour
        // reading.
        anyColourRead = depth[0] != depth[2] || depth[1] != depth[3];
    } else {
        for (int i = 0; i < 4 && !anyColourRead; ++i) {
            if (In(slotParams[i].ImageComposition, 5, 7)) continue;
            const WORD r = slotParams[i].ReadInColor;
            // ReadInColor is cleared for the query, so that the answer rests on the other
            // settings; afterwards this slot's value is written to all four.
            for (ImageSlotParam& s : slotParams) s.ReadInColor = 0;
            WORD colour = 0;
            GetReadBitDepth(exts[i], &colour, 1, slotParams[i]);
            for (ImageSlotParam& s : slotParams) s.ReadInColor = r;
            if (colour != 0) anyColourRead = true;
        }
        if (!anyColourRead) return 0;
    }
    if (!anyColourRead) return 0;
    for (ImageSlotParam& s : slotParams) {
        if (!In(s.ImageComposition, 5, 7)) SetMultiImageSlotsReadInColor(1);
    }
    SetDialogCopiesReadInColor(1);
    return 1;
}

void ApplyMultiImageOutput() {
    MIScanParam& mi = MultiImageParam;
    const bool duplex = M().DuplexCapable != 0 && WorkingParam.DoubleSide != 0;
    auto choose = [&](int p, int q) {
        const int order = CompareSlotReadDepth(mi.Slot[p], mi.Slot[q]);
        if (order != 0) return order > 0 ? p : q;
        return PrimaryOnEqualDepth(WorkingParam) ? p : q;
    };
    auto copyInto = [&](ImageSlotPair& store, int slot) {
        store.param = mi.Slot[slot];
        store.ex = mi.SlotEx[slot];
    };
    ImageSlotPair* written;
    // One pair serves both sides here: slots 0 and 1 without duplex, 0 and 2 for duplex under code
    // 22. Front and back then hold the same record.
    if (!duplex || Code() == 22) {
        const int other = duplex ? 2 : 1;
        ApplySecondaryImageSettings(mi.Slot[other], mi.Slot[0], mi.SlotEx[0], mi.SlotEx[other]);
        copyInto(BackSideStore, choose(0, other));
        FrontSideStore = BackSideStore;
        written = &BackSideStore;
    } else {
        ApplySecondaryImageSettings(mi.Slot[1], mi.Slot[0], mi.SlotEx[0], mi.SlotEx[1]);
        ApplySecondaryImageSettings(mi.Slot[3], mi.Slot[2], mi.SlotEx[2], mi.SlotEx[3]);
        UnifySlotReadInColor(mi.Slot, mi.SlotEx);
        copyInto(FrontSideStore, choose(0, 1));
        written = &FrontSideStore;
    }
    if (!IsSourceUiShown()) {
        // Read before WorkingParamEx is overwritten below; the stores get the count first, so that
        // copy brings it back.
        const DWORD count = WorkingParamEx.DEndoCount;
        FrontSideStore.ex.DEndoCount = BackSideStore.ex.DEndoCount = count;
        for (ImageSlotParamEx& x : mi.SlotEx) x.DEndoCount = count;
        WorkingParam = written->param;
        WorkingParamEx = FrontSideStore.ex;
    }
    // By now the slot extensions carry the count if no source UI is shown, so this copy keeps it;
    // ties are then settled by the WorkingParam just taken from the front store.
    if (duplex && Code() != 22) copyInto(BackSideStore, choose(2, 3));
}

// Later rules override earlier ones: composition first, then drop-out colour, then cropping or
// speed priority for a depth still at 0, and the output mode last. The order of these blocks
// therefore decides the result.
void PublishReadPixelType() {
    const ImageSlotParam& s = FrontSideStore.param;
    const ImageSlotParamEx& x = FrontSideStore.ex;
    const WORD c = s.ImageComposition;
    const DWORD df = M().DropoutFlags;
    WORD depth, type;
    if (In(c, 5, 7)) {
        depth = 2;
        type = c == 5 ? TWPT_RGB : TWPT_PALETTE;
    } else if (c == 2 || c == 8) {
        depth = type = 1;
    } else {
        depth = type = 0;
    }
    if (c <= 2 || c == 8) {
        const WORD d = s.DropOutColor & 0xFF;
        if ((d == 5 && !(df & 0x8)) || (d == 6 && !(df & 0x10)) || (In(d, 7, 10) && !(df & 0x4000)) ||
            IsReadInColor(s))
            depth = type = 2;
    }
    if (depth == 0) {
        if ((GetAutoSizeSkewKind(WorkingParam) == 6 && NeedsGrayReadForCropping(-1, s, x)) ||
            (s.SpeedPriorityRes == 2 && M().GrayForSpeedPriority != 0))
            depth = type = 1;
    }
    const WORD code = Code();
    const bool either = Has8000() || Has4000();
    if (((In(code, 19, 21) || In(code, 45, 50)) && either) || (In(code, 29, 44) && Has4000() && Has8000()) ||
        (In(code, 26, 28) && Has8000()))
        depth = type = 2;
    supportlib::SC_SetReadPixelType(DeviceHandle, depth);
    // The support library is told only when it is bound, while the capability table takes the type
    // either way.
    if (IsSupportDllBound()) supportlib::CAP_SetUpdatingData(ICAP_PIXELTYPE, &type);
    CapabilityValues().PixelType = type;
}
