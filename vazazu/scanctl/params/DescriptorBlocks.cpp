// The colour (0xC1) and preset (0xC0) vendor blocks of the window
// descriptor, the derived colour block of the multi-image slots, the panel
// tone presets and the output-mode step that builds the slot descriptors.
#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/caps/CapStore.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/params/DescriptorContext.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "platform/twain/Twain.h"
#include "platform/twain/TwainCapabilities.h"

#include <algorithm>

namespace {

// The panel presets: per group, gamma by level 5..1, brightness by level
// 5..1, highlight by type 0..3 (halftone: at level 5 and at levels 4-1),
// shadow, threshold by level 5..1 (black and white only).
struct PresetGroup {
    // Entry 0 belongs to level 5 and entry 4 to level 1, so level v is read at 5 - v; brightness
    // and threshold use the same order.
    WORD gamma[5];
    WORD brightness[5];
    WORD highlight[4];
    WORD highlightLow[4];  // levels 4-1
    WORD shadow;
    // Left zero in the groups for other compositions and for automatic binarisation;
    // FillVendorBlockPreset sends it only for composition 0 without AutoBin, which picks kBinary.
    WORD threshold[5];
};
constexpr PresetGroup kGray{{12, 14, 16, 18, 20}, {50, 50, 50, 50, 50}, {245, 210, 200, 210}, {245, 210, 200, 210}, 5,
                            {}};
constexpr PresetGroup kColour{{12, 14, 16, 18, 20}, {50, 50, 50, 50, 50}, {245, 210, 200, 210},
                              {245, 210, 200, 210}, 10, {}};
// The one group whose highlight depends on the level: type 0 gives 245 at level 5 but 225 at
// levels 4-1, and type 1 gives 255 or 235.
constexpr PresetGroup kHalftone{{12, 14, 16, 17, 18}, {50, 50, 50, 50, 50}, {245, 255, 180, 190},
                                {225, 235, 180, 190}, 5, {}};
constexpr PresetGroup kBinaryAuto{{12, 14, 16, 17, 18}, {50, 50, 50, 70, 80}, {245, 255, 200, 210},
                                  {245, 255, 200, 210}, 5, {}};
// Here the level changes only the threshold, from 196 at level 5 to 64 at level 1; gamma and
// brightness stay fixed.
constexpr PresetGroup kBinary{{11, 11, 11, 11, 11}, {50, 50, 50, 50, 50}, {245, 255, 200, 210}, {245, 255, 200, 210},
                              5, {196, 160, 128, 96, 64}};

// The side's record for the tone words: the slot with the tone-source
// flag, else the working record.
const ImageSlotParamEx& ToneExt(const ImageSlotParamEx& x) { using namespace desc; return ToneSource() ? x : WorkingParamEx; }

// The model's colour or gray tone preset (words 15-17: gamma, shadow,
// highlight) for a slot on gamma pattern 6.
void ApplyTonePreset(BYTE* d, const ImageSlotParam& s, const ImageSlotParamEx& x) {
    using namespace desc;
    // Each early return leaves the tone words as the caller wrote them, so this has to run after
    // the slot's own words are in place. Contrast and brightness are not touched in any case.
    if ((M().GammaFlags & 0x80) == 0 || x.GammaPattern != 6) return;
    const WORD sc = s.ImageComposition;
    const bool colour = In(sc, 5, 7), gray = sc == 2 || sc == 8;
    if (!colour && !gray) return;
    const auto* r = static_cast<const BYTE*>(M().DefaultTables[colour ? 5 : 4]);
    if (r == nullptr) return;
    PutTone3(d, 4, Get16(r, 30));
    PutTone3(d, 0, Get16(r, 32));
    PutTone3(d, 1, Get16(r, 34));
}

// Picks the paper block by the first case that matches: long page, overscan, carrier sheet, coded
// paper size, then the current paper entry. The window's width and length must already be in `d`,
// since several cases copy them. Where no code is set, PaperBlock's default 0xC0 goes out together
// with an explicit size.
void ColourPaper(BYTE* d, const ImageSlotParam& s, bool derived) {
    using namespace desc;
    const ImageSlotParam& w = derived ? s : WorkingParam;
    const DWORD winWidth = Get32(d, wd::Width), winLength = Get32(d, wd::Length);
    PaperBlock p;
    // Rounded up so the block is not shorter than the sheet: an entry width of 21001 becomes 2101,
    // where plain division would give 2100. The mask then keeps the low 16 bits.
    const DWORD roundedWidth = Up10(CurrentPaperEntry.Width) & 0xFFFF;
    const DWORD roundedLength = Up10(CurrentPaperEntry.Length) & 0xFFFF;
    if (w.LongPage == 1) {
        const bool framesSet = FindCapValue(ICAP_FRAMES) != 0;
        p.width = framesSet ? w.LongPageWidth / 10 : winWidth;
        p.length = framesSet ? w.LongPageLength / 10 : winLength;
        // The model's limit applies only if it is set and smaller: 900 under a limit of 850
        // becomes 850, and a limit of 0 changes nothing. A derived slot keeps its long-page width;
        // the overscan case below cuts both kinds.
        if (!derived) p.width = CutToCarrierWidth(p.width);
    } else if ((GetOverscanCode(0) & 0xFFFF) != 0) {
        p.width = CutToCarrierWidth(winWidth);
        p.length = winLength;
    } else if (!derived && IsCarrierSheetMode1(WorkingParam) && M().CarrierSheetWidth != 0) {
        const ReadParamRecord& rp = DescriptorReadParams();
        // Measured from the origin to the far edge of the read area, so the offset counts too:
        // Left 100 and Width 2000 give 2100.
        p.width = rp.Left + rp.Width;
        p.length = rp.Top + rp.Length;
    } else if (derived && (Kind() == 256 || Kind() == 512)) {
        const PaperSizeEntry* e = FindPaperSizeEntry(s.PaperSize);
        // A size without a table entry is handled like one whose entry has code 0xC0. Any other
        // code goes out alone, with width and length 0.
        const BYTE code = e ? e->DeviceByte : 0xC0;
        p = code != 0xC0 ? PaperBlock{code, 0, 0} : PaperBlock{0xC0, roundedWidth, roundedLength};
    } else {
        p.width = roundedWidth;
        p.length = roundedLength;
    }
    PutPaper(d, p);
}

// Fills the block for both entry points; `derived` chooses between two sets of rules that differ
// in where values come from (working record or slot) and in which `index` values matter. The tone
// words are written in layers, each later step overwriting earlier ones, so the order of those
// steps decides the result.
void FillColour(BYTE* d, const ImageSlotParam& s, const ImageSlotParamEx& x, int index, bool derived) {
    using namespace desc;
    const WORD kind = Kind();
    const bool T = ToneSource();
    const DWORD df = M().DropoutFlags;
    const ImageSlotParam& W = WorkingParam;

    // 49 and the clearing of 55.
    d[49] = 128;
    const bool flagTone = EitherFlag() && T;
    if (!derived) {
        const bool kind16 = kind == 16 || (W326() & 0x800000);
        if (kind16 || kind == 256 || kind == 512) {
            const bool twoSided = DuplexChosen() || CarrierMode12();
            // For a direct window only index 1 can leave 128, and only on the kinds tested above.
            if (index == 1 && ((twoSided && s.SetSameDuplex) || flagTone)) d[49] = 129;
        }
    } else {
        const bool kind16 = kind == 16 || (W326() & 0x800000);
        const bool wide = kind == 256 || kind == 512;
        if ((kind16 || wide) && (index == 1 || index == 5 || index == 6) && (s.SetSameDuplex || flagTone)) d[49] = 129;
        // The order of these lines matters. On kinds 256 and 512, indexes 5 and 6 get 129 whatever
        // the slot says, and the next line lets flagTone alone decide index 1. SetSameDuplex
        // therefore affects index 1 only on the other kinds.
        if (wide && (index == 5 || index == 6)) d[49] = 129;
        if (wide && index == 1) d[49] = flagTone ? 129 : 128;
    }

    // 50-51.
    const bool wideSide = (M().MaintenanceFlags & 0x200) != 0 || M().FamilyCode == 15;
    // The first matching test wins, so a model listing 0x80000024 never reaches the kind 32 or
    // 0x8000002D rules.
    if (Lists(0x80000024)) {
        d[50] = 1;
        d[51] = derived ? 5 : (wideSide ? 0 : 5);
    } else if (kind == 32) {
        d[50] = 1;
        d[51] = 5;
    } else if (derived && Lists(0x8000002D)) {
        d[50] = 1;
        d[51] = 0;
    } else {
        d[51] = 0;
        if (derived)
            d[50] = (GetAutoSizeSkewKind(s) == 4 && wideSide) ? 1 : 0;
        else
            d[50] = (Lists(0x8000002D) || (Lists(0x80000014) && GetAutoSizeSkewKind(W) == 4) || Lists(0x80000019)) ? 1 : 0;
    }

    // 54 colour emphasis.
    if (M().ImageFlags & 0x400) {
        const WORD e = x.SaveColorEmphasis;
        // Values 0 and 4 both send 0, and the steps on either side are 32 apart: 1-3 give 32, 64,
        // 96, and 5-7 give 128, 160, 192. Without the model flag the byte keeps what the buffer
        // held.
        d[54] = static_cast<BYTE>(e == 0 || e == 4 ? 0 : e <= 3 ? e * 32 : (e - 1) * 32);
    }
    // 55 the hardware rotation code. The byte holds nothing else in this
    // block, so it starts from 0 on every build rather than from what an
    // earlier build of the same buffer left there.
    const WORD hw = derived ? x.HardwareRotation : WorkingParamEx.HardwareRotation;
    // RotationCode swaps 2 and 3, so Rotation 2 is sent as 3 and 3 as 2. The angle comes from the
    // slot in both modes; only the switch for hardware rotation comes from the working record for
    // a direct window.
    d[55] = (M().HardwareRotationKind == 1 && hw) ? RotationCode(s.Rotation) : 0;

    // 58 background.
    if (s.BackGroundAuto)
        d[58] = s.BackGroundCompensate ? 192 : 128;
    else if (s.ImageComposition == 0 && !(Flag8000() && In(Code(), 3, 18)))
        d[58] = 128;
    else
        d[58] = 0;

    ColourPaper(d, s, derived);

    // 104-133 tone words.
    const WORD D = DefaultGammaD(), D6 = DefaultGammaD6();
    const WORD p = x.GammaPattern;
    if (!derived) {
        const WORD wc = W.ImageComposition;
        // True for dropout 5 or 6 without its model flag, 7-10 without 0x4000, or a carrier-sheet
        // mode. Compositions 0, 1, 2 and 8 then send per-colour tone words as 5-7 do, while 3 and
        // 4 keep the single contrast and brightness.
        const bool condition = SoftwareDropout(W) || CarrierModeOrState() || Dropout7To10(W);
        const bool colourRead = In(wc, 2, 8) || condition;
        const ImageSlotParamEx& tx = ToneExt(x);
        if (colourRead) {
            PutTone(d, 0, tx.ShadowRed, tx.ShadowGreen, tx.ShadowBlue);
            PutTone(d, 1, tx.HighlightRed, tx.HighlightGreen, tx.HighlightBlue);
        } else {
            // Compositions 0 and 1 without such a condition get the full range, 0 to 255, instead
            // of the record's limits.
            PutTone3(d, 0, 0);
            PutTone3(d, 1, 255);
        }
        if (((wc <= 2 || wc == 8) && !condition) || wc == 3 || wc == 4) {
            PutTone3(d, 2, W.Contrast);
            PutTone3(d, 3, W.Brightness);
        } else {
            PutTone(d, 2, tx.ContrastRed, tx.ContrastGreen, tx.ContrastBlue);
            // Mirrored around 128: a stored 100 is sent as 156, and 128 stays 128. A stored 0
            // gives 256, which still fits because each tone value is a 16-bit word.
            PutTone(d, 3, 256 - tx.BrightnessRed, 256 - tx.BrightnessGreen, 256 - tx.BrightnessBlue);
        }
        PutTone(d, 4, tx.GammaRed, tx.GammaGreen, tx.GammaBlue);
        ApplyTonePreset(d, s, x);
        if (D != 0 && (SoftwareDropout(W) || Dropout7To10(W)) && !CarrierModeOrState()) {
            // GammaTenths adds 0.05 before truncating, so a factor of 1.8 whose product comes out
            // just under 18 still gives 18.
            const WORD g = GammaTenths(tx);
            if (wc == 1) PutTone3(d, 4, p == 0 ? D : p == 6 ? D6 : g);
            // On composition 0, patterns 0 and 6 send 10, a gamma of 1.0, whereas composition 1
            // above takes the model's D or D6 for them.
            if (wc == 0) PutTone3(d, 4, (p != 0 && p != 6) ? g : 10);
        }
        if (DsCaller().PackageCaller) PutTone3(d, 4, SourceOptions().MNDRGamma);
        // Has to stay last: WriteNeutralTone replaces all fifteen words, including the gamma just
        // set for a package caller, with 0, 255, 128, 128 and 10 per group.
        const bool neutral = NeutralToneMode(true, true) ||
                             ((wc <= 4 || wc == 8) && (df & 0x4000) == 0 && In(Dropout(W), 7, 10));
        if (neutral) WriteNeutralTone(d);
        return;
    }

    const WORD sc = s.ImageComposition;
    const bool soft = (Dropout(W) == 6 && (df & 0x10) == 0) || (Dropout(s) == 5 && (df & 0x8) == 0);
    const bool d710 = In(Dropout(s), 7, 10) && (df & 0x4000) == 0;
    // These slots send the full shadow and highlight range but keep their own contrast and
    // brightness for each colour.
    if ((sc <= 2 || sc == 8) && (soft || d710)) {
        PutTone3(d, 0, 0);
        PutTone3(d, 1, 255);
        PutTone(d, 2, x.ContrastRed, x.ContrastGreen, x.ContrastBlue);
        PutTone(d, 3, 256 - x.BrightnessRed, 256 - x.BrightnessGreen, 256 - x.BrightnessBlue);
    } else {
        PutTone(d, 0, x.ShadowRed, x.ShadowGreen, x.ShadowBlue);
        PutTone(d, 1, x.HighlightRed, x.HighlightGreen, x.HighlightBlue);
        if (sc <= 4 || sc == 8) {
            PutTone3(d, 2, s.Contrast);
            PutTone3(d, 3, 256 - s.Brightness);
        } else {
            PutTone(d, 2, x.ContrastRed, x.ContrastGreen, x.ContrastBlue);
            PutTone(d, 3, 256 - x.BrightnessRed, 256 - x.BrightnessGreen, 256 - x.BrightnessBlue);
        }
    }
    PutTone(d, 4, x.GammaRed, x.GammaGreen, x.GammaBlue);
    ApplyTonePreset(d, s, x);
    const bool dropNoHw = (Dropout(s) == 5 && (df & 0x8) == 0) || (Dropout(s) == 6 && (df & 0x10) == 0) || d710;
    if (D != 0 && dropNoHw) {
        // Unlike the direct window, other compositions are covered as well: they get the slot's
        // factor in tenths on all three colours. That replaces a gamma set by ApplyTonePreset,
        // while the preset's shadow and highlight remain.
        const WORD gs = GammaTenths(x);
        if (sc == 1) PutTone3(d, 4, p == 0 ? D : p == 6 ? D6 : gs);
        else if (sc == 0) PutTone3(d, 4, (p == 0 || p == 6) ? 10 : gs);
        else PutTone3(d, 4, gs);
    }
    const bool neutral = NeutralToneMode(true, true) || (!In(sc, 5, 7) && (df & 0x4000) == 0 && In(Dropout(s), 7, 10));
    if (neutral) WriteNeutralTone(d);
}

}  // namespace

// Returns false with `*out` untouched when the type is above 3, the level is outside 1-5, or the
// composition is not 0, 1, 2 or 5. `autoBin` matters only for composition 0. Example: composition
// 1, type 0, level 2 reads entry 3 and gives gamma 17, brightness 50, highlight 225 and shadow 5.
bool LookupPanelTonePreset(WORD composition, bool autoBin, WORD t, WORD v, PanelTonePreset* out) {
    using namespace desc;
    if (t > 3 || v < 1 || v > 5) return false;
    const PresetGroup* g = nullptr;
    switch (composition) {
    case 0: g = autoBin ? &kBinaryAuto : &kBinary; break;
    case 1: g = &kHalftone; break;
    case 2: g = &kGray; break;
    case 5: g = &kColour; break;
    default: return false;
    }
    const int i = 5 - v;  // level 5 first
    out->gamma = g->gamma[i];
    out->contrast = 50;
    out->brightness = g->brightness[i];
    out->highlight = v == 5 ? g->highlight[t] : g->highlightLow[t];
    out->shadow = g->shadow;
    out->threshold = g->threshold[i];
    return true;
}

void FillVendorBlockColour(BYTE* d, const ImageSlotParam& slot, const ImageSlotParamEx& ext, int side) {
    using namespace desc;
    FillColour(d, slot, ext, side, false);
}

void FillDerivedVendorBlockColour(BYTE* d, const ImageSlotParam& slot, const ImageSlotParamEx& ext, int index) {
    using namespace desc;
    FillColour(d, slot, ext, index, true);
}

// Most values come from the working pair, not from the arguments: `s` supplies only PaperSupply,
// and `x` only the binarisation variance and the two emphasis levels. The window's width and
// length must be in `d` beforehand.
void FillVendorBlockPreset(BYTE* d, const ImageSlotParam& s, const ImageSlotParamEx& x) {
    using namespace desc;
    const ImageSlotParam& W = WorkingParam;
    const ImageSlotParamEx& WX = WorkingParamEx;
    // The numbers skipped here (58, 61-69, 72-78, 80-82, 84-88) are all assigned further down, so
    // bytes 49-91 are fully rewritten on each call and keep nothing from an earlier build of the
    // buffer.
    for (size_t i : {49, 50, 51, 52, 53, 54, 55, 56, 57, 59, 60, 70, 71, 79, 83, 89, 90, 91}) d[i] = 0;

    const bool flatbed = (M().SourceFlags & 1) != 0;
    // On a model with the flatbed flag, low speed counts only for a slot whose PaperSupply is 1;
    // without that flag it counts for every slot.
    d[58] = (WX.LowSpeed == 1 && (!flatbed || s.PaperSupply == 1)) ? 2 : 0;

    const DWORD winWidth = Get32(d, wd::Width), winLength = Get32(d, wd::Length);
    PaperBlock p;
    if (W.LongPage == 1 || (GetOverscanCode(0) & 0xFFFF) != 0) {
        const bool framesSet = FindCapValue(ICAP_FRAMES) != 0;
        p.width = framesSet ? W.LongPageWidth / 10 : winWidth;
        p.length = framesSet ? W.LongPageLength / 10 : winLength;
    } else {
        // Takes the larger of paper and window in each direction, so the block is never smaller
        // than the window: paper 2101 with window 2200 sends 2200.
        p.width = std::max<DWORD>(Up10(CurrentPaperEntry.Width) & 0xFFFF, winWidth);
        p.length = std::max<DWORD>(Up10(CurrentPaperEntry.Length) & 0xFFFF, winLength);
    }
    PutPaper(d, p);

    // 72-78 automatic binarisation by document type.
    d[72] = d[73] = d[74] = 0;
    d[75] = 1;
    d[76] = 1;
    d[77] = 6;
    d[78] = 0;
    if (W.AutoBin && WX.AutoMode) {
        const WORD v = x.AutoBinVariance;
        static constexpr BYTE kLevel74[3] = {0, 3, 7};
        static constexpr BYTE kType1[3] = {0xD0, 0xE0, 0xF0};
        static constexpr BYTE kType23[3] = {0xB0, 0xC0, 0xD0};
        const bool type23 = WX.DocumentType == 2 || WX.DocumentType == 3;
        d[77] = WX.DocumentType == 1 ? 5 : type23 ? 4 : 6;
        // A variance outside 1-3 leaves bytes 72 and 74 at 0, though byte 77 still follows the
        // document type. Example: type 2 with variance 3 gives 4 in byte 77, 0xD0 in 72 and 7 in
        // 74.
        if (v >= 1 && v <= 3) {
            d[72] = type23 ? kType23[v - 1] : kType1[v - 1];
            d[74] = kLevel74[v - 1];
        }
    }
    // Grouped differently from type23 above: type 2 belongs to both pairs, and type 3 takes the
    // default values here. These bytes are set whether or not AutoBin is on.
    const bool type12 = WX.DocumentType == 1 || WX.DocumentType == 2;
    d[80] = type12 ? 0xD2 : 0xDC;
    d[81] = 0x14;
    d[82] = type12 ? 0 : 6;

    // 84-88 emphasis.
    const WORD wc = W.ImageComposition;
    d[84] = d[85] = d[86] = 0;
    d[87] = d[88] = 15;
    const WORD oe = x.OutlineEmphasis, ce = x.SaveColorEmphasis;
    auto put = [d](BYTE a, BYTE b, BYTE c, BYTE e, BYTE f) {
        d[84] = a, d[85] = b, d[86] = c, d[87] = e, d[88] = f;
    };
    // The working composition chooses the scale, the slot's extension the level. Outline level 2
    // sends 3, 1, 1, 4, 4 on composition 1 but 3, 2, 2, 8, 8 on composition 0; compositions 5-7
    // use the colour emphasis instead, and 2 sends zeros. Levels outside 1-3 also send zeros.
    if (wc == 1) {
        if (oe >= 1 && oe <= 3) put(3, static_cast<BYTE>(oe - 1), static_cast<BYTE>(oe - 1), 4, 4);
        else put(0, 0, 0, 0, 0);
    } else if (wc == 2) {
        put(0, 0, 0, 0, 0);
    } else if (In(wc, 5, 7)) {
        if (ce >= 1 && ce <= 3) put(1, static_cast<BYTE>(ce - 1), 0, 4, 0);
        else put(0, 0, 0, 0, 0);
    } else {
        if (oe >= 1 && oe <= 3) put(3, static_cast<BYTE>(oe), static_cast<BYTE>(oe), 8, 8);
        else put(0, 0, 0, 0, 0);
    }

    // 104-133 tone block from the working pair.
    PutTone(d, 0, WX.ShadowRed, WX.ShadowGreen, WX.ShadowBlue);
    PutTone(d, 1, WX.HighlightRed, WX.HighlightGreen, WX.HighlightBlue);
    if (wc == 2 || In(wc, 5, 7)) {
        PutTone(d, 2, WX.ContrastRed, WX.ContrastGreen, WX.ContrastBlue);
        // Sent as stored, without the 256 - value mirroring that FillColour applies to its
        // per-colour brightness.
        PutTone(d, 3, WX.BrightnessRed, WX.BrightnessGreen, WX.BrightnessBlue);
        PutTone(d, 4, WX.GammaRed, WX.GammaGreen, WX.GammaBlue);
    } else {
        PutTone3(d, 2, W.Contrast);
        PutTone3(d, 3, W.Brightness);
        PutTone3(d, 4, WX.GammaPattern != 0 ? static_cast<WORD>(static_cast<int>(WX.GammaCorrection * 10)) : 10);
    }
    PanelTonePreset preset{};
    // The lookup is the last test, so a failed one leaves the working pair's tone words standing.
    // A successful one replaces all five groups.
    if (WX.ScannerPanel && WX.ScannerDial && (wc <= 2 || wc == 5) &&
        LookupPanelTonePreset(wc, W.AutoBin != 0, WX.DocumentType, WX.DocumentTypeLevel, &preset)) {
        PutTone3(d, 0, preset.shadow);
        PutTone3(d, 1, preset.highlight);
        PutTone3(d, 2, preset.contrast);
        PutTone3(d, 3, preset.brightness);
        PutTone3(d, 4, preset.gamma);
        // Limited to the group that has thresholds; the other groups hold 0 and would wipe the
        // threshold already in the descriptor.
        if (wc == 0 && !W.AutoBin) d[wd::Threshold] = static_cast<BYTE>(preset.threshold);
    }
    // Placed after the panel preset so that the package caller's gamma wins over it.
    if (DsCaller().PackageCaller) PutTone3(d, 4, SourceOptions().MNDRGamma);
}

void ApplyOutputModeSettings() {
    using namespace desc;
    const bool code16 = Code() == 0x16;
    // Comes before anything below reads the slots, so the descriptors are built from the reloaded
    // values. Code 0x16 skips the reload.
    if (!code16) ReloadEditedSlot();
    // The main dialog reads the records again when it next refreshes.
    if (M().SendCompressionState != 0) {
        WORD code = 0;
        // `code` counts only when the query succeeds; on failure the slot is treated as not JPEG.
        const bool jpeg = GetFrontCompression(&code, nullptr, 1) && code == TWCP_JPEG;
        DWORD flag = DeviceConnectionKind == -1 || DeviceConnectionKind == 0 || jpeg ||
                             GetReadBitDepth(WorkingParamEx, nullptr, 1, WorkingParam) == 1
                         ? 1
                         : 0;
        supportlib::SC_Escape(13, &flag, nullptr);
    }
    MIScanParam& mi = MultiImageParam;
    auto build = [&mi](int slot) {
        // Slot n uses buffer and index 3 + n, so slots 0-3 fill buffers 3-6.
        BuildDerivedWindowDescriptor(mi.Slot[slot], mi.SlotEx[slot], WindowDescriptorBuffer(3 + slot), 3 + slot);
    };
    if (M().DuplexCapable != 0 && WorkingParam.DoubleSide != 0 && IsAdfSource()) {
        build(0);
        build(2);
        // With duplex from the ADF, code 0x16 builds only slots 0 and 2, and buffers 4 and 6 are
        // not written here. Without duplex, slots 0 and 1 are built for every code.
        if (!code16) {
            build(1);
            build(3);
        }
    } else {
        build(0);
        build(1);
    }
}
