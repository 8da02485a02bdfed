// The SET WINDOW descriptor of a side: the standard window fields, the
// vendor identification and the standard (0x00) and compact (0xFF) vendor
// blocks; the derived builder of the multi-image slots shares the steps.
#include "vazazu/scanctl/params/WindowDescriptor.h"

#include "vazazu/scanctl/caps/CapStore.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/params/DescriptorContext.h"
#include "vazazu/scanctl/params/JpegLevel.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/params/SystemChecks.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "platform/twain/Twain.h"
#include "platform/twain/TwainCapabilities.h"

namespace {

// What a builder works from: the side's slot, and the record whose
// composition, dropout and feed switches decide (the working pair for the
// side builder, the slot itself for the derived one).
struct Ctx {
    // The references alias the caller's records and copy nothing, so a Ctx must not outlive the
    // call that built it.
    const ImageSlotParam& s;
    const ImageSlotParamEx& x;
    const ImageSlotParam& w;
    const ImageSlotParamEx& wx;
    // For the side builder 1 is the second side; for the derived builder this is the slot index,
    // and GammaSelector tells 1, 4, 5 and 6 apart.
    int side;
    // Selects the slot's own composition, compression query and read parameters where the side
    // builder would consult the working pair or the scan window.
    bool derived;
};

// For a derived slot w is the slot itself, so this equals c.s.ImageComposition; for a side it can
// differ from it.
WORD WorkingComposition(const Ctx& c) { using namespace desc; return c.w.ImageComposition; }

// Brightness and contrast take 128 under these conditions; `colourBit` is
// the bit of the flag byte at 330 that marks the model's colour rule.
bool NeutralLevel(const Ctx& c, DWORD colourBit) {
    using namespace desc;
    const WORD wc = WorkingComposition(c);
    // Brightness passes bit 0x80 and contrast bit 0x40, so a model can keep one adjustable for
    // compositions 5 to 7 while the other goes neutral.
    if ((W330() & colourBit) == 0 && In(wc, 5, 7)) return true;
    if (c.s.ImageComposition == 2 && M().GammaTable != 0 && (M().GammaFlags & 0x10) != 0 && c.x.GammaPattern == 5)
        return true;
    const DWORD f = M().MultiImageFlags;
    const WORD code = Code();
    if ((In(code, 3, 18) && (f & 0x40)) || ((In(code, 19, 21) || In(code, 26, 28) || In(code, 45, 50)) && (f & 0x20)))
        return true;
    return In(Dropout(c.s), 7, 10) && (M().DropoutFlags & 0x4000) == 0;
}

// Settles the composition byte in ordered steps, each working on the result of the one before. An
// 8 does not come out: it becomes 2, or 5 when dropout or the carrier forces colour.
BYTE ImageComposition(const Ctx& c) {
    using namespace desc;
    const WORD orig = c.s.ImageComposition;
    const WORD dc = Dropout(c.w);
    const DWORD df = M().DropoutFlags;
    const bool gray4 = (M().ImageFlags & 0x1000) != 0;
    const bool carrier = CarrierMode12();
    const bool soft = SoftwareDropout(c.w);
    WORD v = orig;
    if (orig == 6 || orig == 7 || (orig == 8 && !gray4) || dc == 5 || (dc == 6 && (df & 0x10) == 0) || carrier) v = 5;
    const bool hwDrop5 = (df & 0x8) != 0 && dc == 5;
    // Undoes the switch to 5 made just above when the model handles dropout 5 itself. This also
    // wins over the carrier: composition 1 with dropout 5 returns to 1, and 8 becomes 2.
    if (hwDrop5 && (orig <= 2 || orig == 8)) v = orig == 8 ? 2 : orig;
    // The test on v keeps a 5 chosen above; without it a carrier scan would fall back to 2.
    if ((M().ReadFlags & 0x200) && (WorkingComposition(c) == 0 || WorkingComposition(c) == 1) && dc != 5 && dc != 6 &&
        v <= 1)
        v = 2;
    if (v == 8 && !(dc == 5 || (dc == 6 && (df & 0x10) == 0) || carrier)) v = 2;
    if (v <= 1) {
        const bool grayRead = (GetAutoSizeSkewKind(c.s) == 6 && NeedsGrayReadForCropping(-1, c.s, c.x)) ||
                              IsSlotSpecialReadCase(c.s, c.x, 0, 0);
        // Software dropout or the carrier blocks the change to a gray read, unless the model's own
        // dropout 5 has already put the composition back.
        if (grayRead && (!(soft || carrier) || hwDrop5)) v = 2;
    }
    if (v <= 1 && c.w.SpeedPriorityRes == 2 && dc != 5 && dc != 6) v = 2;
    // Comes after the steps that raise 0 or 1 to 2, so it reaches just the scans that are still 0.
    if (v == 0 && (c.x.AutoSeparation || c.x.SEE) && !soft && !carrier) v = 1;
    // Has to stay last: dropout 7 to 10 without flag 0x4000 needs 5 even where an earlier step
    // settled on 2.
    if ((df & 0x4000) == 0 && (v <= 2 || v == 8) && In(dc, 7, 10)) v = 5;
    return static_cast<BYTE>(v);
}

// Takes the slot's own halftone when one is wanted and nothing blocks it; otherwise the value
// follows from the composition byte already resolved for the device, not from the slot's.
WORD HalftonePattern(const Ctx& c, BYTE composition) {
    using namespace desc;
    const bool blocked = SoftwareDropout(c.w) || CarrierMode12() || Dropout7To10(c.w);
    const bool wanted = c.s.ImageComposition == 1 || (ImageProcessing() && (c.x.AutoSeparation || c.x.SEE));
    if (wanted && !blocked) {
        // Returns before the 0x100 offset below, so this value is the same on all models.
        if (c.s.HalfTone == 5) return 0x200;
        WORD v = c.s.HalfTone;
        // HalfTone 4 gives 0x80, or 0x81 for the second side under the model flag and
        // SetSameDuplex. With bit 0x10 of W330 clear, the next step makes them 0x180 and 0x181.
        if (v == 4) v = (c.side == 1 && (W326() & 0x40000000) && c.s.SetSameDuplex) ? 0x81 : 0x80;
        if ((W330() & 0x10) == 0) v = static_cast<WORD>(v + 0x100);
        return v;
    }
    if (M().HalftonePatternCount != 0) return 0;
    if (composition == 0) return 0xFFFF;
    if (composition == 2 || In(composition, 5, 8)) return 0x7F;
    return 0;
}

// Table choices 1 to 3 use the fixed argument 8. Choice 2 and the default share type 0x81, so
// there the argument alone tells them apart.
void JpegBytes(const ImageSlotParamEx& x, BYTE* type, BYTE* argument) {
    using namespace desc;
    switch (x.DownloadQTable) {
    case 1: *type = 0x82, *argument = 8; return;
    case 2: *type = 0x81, *argument = 8; return;
    case 3: *type = 0x83, *argument = 8; return;
    default: *type = 0x81, *argument = static_cast<BYTE>(LevelFromPercent(x.JpegQuality)); return;
    }
}

// Works in two stages: the settings propose a type and argument, then the compression query can
// cancel them or, for a derived slot, replace them.
void Compression(BYTE* d, const Ctx& c) {
    using namespace desc;
    BYTE type = 0, arg = 0;
    const WORD at = c.x.CompressAtXfer;
    if (at == 0) {
        if (IsJpegOutput(c.s, c.x)) JpegBytes(c.x, &type, &arg);
    } else {
        const WORD wc = WorkingComposition(c);
        const CapabilityModuleValues& caps = CapabilityValues();
        WORD scheme = 0;
        // Compositions 2 and 5 to 7 take their scheme from the capability values, and stay
        // uncompressed on native transfer or when the model has no compression support; the others
        // use CompressAtXfer directly.
        if (wc == 2 || In(wc, 5, 7)) {
            if (M().CompressionCaps != 0 && caps.XferMech != TWSX_NATIVE) scheme = caps.Compression;
        } else {
            scheme = at;
        }
        // Schemes other than 2, 4, 5 and 6 leave both bytes 0, which is also the result of a
        // scheme that was not set.
        switch (scheme) {
        case 2: type = 1; break;
        case 4:
            type = 2;
            arg = static_cast<BYTE>(wc == 2 || In(wc, 5, 7) ? caps.CcittKFactor : 4);
            break;
        case 5: type = 3; break;
        case 6: JpegBytes(c.x, &type, &arg); break;
        default: break;
        }
    }
    if (!c.derived) {
        WORD code = 0, argument = 0;
        // The side builder uses just the yes or no of the query; the code and argument it fills in
        // are dropped.
        if (!GetFrontCompression(&code, &argument, 1)) type = arg = 0;
    } else {
        WORD code = 0, argument = 0;
        if (!GetSlotCompression(&code, &argument, 1, c.s, c.x)) {
            type = arg = 0;
        } else if (!EitherFlag() && Code() != 0) {
            // Here the query's answer overrides the proposal, but a zero Code() or a set
            // EitherFlag() keeps the proposed bytes.
            type = static_cast<BYTE>(code);
            arg = static_cast<BYTE>(argument);
        }
    }
    d[wd::CompressionType] = type;
    d[wd::CompressionArgument] = arg;
}

// Most kinds that can vary read the composition byte, so it must be in the descriptor before this
// runs. Kind 2 instead tests the working composition. The result picks the vendor block in both
// builders.
BYTE VendorIdentification(const BYTE* d, const Ctx& c) {
    using namespace desc;
    switch (Kind()) {
    case 0x40: return 0xC0;
    case 4: case 0x10: case 0x100: case 0x20: case 0x200: return d[wd::Composition] == 5 ? 0xC1 : 0x00;
    case 2: return WorkingComposition(c) == 5 ? 0xFF : 0x00;
    case 0x80: return 0xFF;
    default: return 0x00;
    }
}

// The standard fields and the vendor identification; returns it.
BYTE BuildCommon(BYTE* d, const Ctx& c) {
    using namespace desc;
    // This is the shared record, so each build overwrites the read parameters of the one before.
    ReadParamRecord& rp = DescriptorReadParams();
    const bool carrier = CarrierMode12();
    if (c.derived) {
        ComputeSlotReadParams(const_cast<ImageSlotParamEx*>(&c.x), const_cast<ImageSlotParam*>(&c.s), &rp,
                              kReadParamsDeviceWindow, 0);
        // The carrier pass runs second on the same record, so its values stand wherever both
        // passes write.
        if (CarrierModeOrState())
            ComputeSlotReadParams(const_cast<ImageSlotParamEx*>(&c.x), const_cast<ImageSlotParam*>(&c.s), &rp,
                                  kReadParamsCarrierSide, 0);
    } else if (Mode() == 0 || EitherFlag() || carrier) {
        // This path computes from the scan window without being given the slot; the branch below
        // hands over the side's own pair.
        ComputeScanWindow(&rp, kReadParamsDeviceWindow);
        if (carrier) ComputeScanWindow(&rp, kReadParamsCarrierSide);
    } else {
        ComputeSlotReadParams(const_cast<ImageSlotParamEx*>(&c.x), const_cast<ImageSlotParam*>(&c.s), &rp,
                              kReadParamsDeviceWindow, 0);
        if (carrier)
            ComputeSlotReadParams(const_cast<ImageSlotParamEx*>(&c.x), const_cast<ImageSlotParam*>(&c.s), &rp,
                                  kReadParamsCarrierSide, 0);
    }

    d[wd::WindowId] = 0;
    Put16(d, wd::XResolution, rp.XResolution);
    Put16(d, wd::YResolution, rp.YResolution);
    DWORD left = rp.Left;
    // Centres narrower paper in the feeder. With a maximum width of 10368 and a table width of
    // 102000, paper is 10200 and left grows by 84. The comparison keeps the unsigned subtraction
    // from wrapping.
    if ((W326() & 0x100) && IsAdfSource()) {
        const DWORD maxWidth = CurrentMaxSizeRow().width & 0xFFFF;
        const DWORD paper = CurrentPaperEntry.Width / 10;
        if (paper < maxWidth) left += (maxWidth - paper) / 2;
    }
    PutWindow(d, left, rp.Top, rp.Width, rp.Length);

    d[wd::Brightness] = static_cast<BYTE>(NeutralLevel(c, 0x80) ? 128 : c.s.Brightness);
    // Automatic binarisation is signalled by threshold 0, so the slot's own threshold is dropped
    // then.
    d[wd::Threshold] = static_cast<BYTE>(c.s.AutoBin == 1 ? 0 : c.s.Threshold);
    // Bit 0x20 is tested first, so such a model gets 0 even where the neutral rule would give 128.
    d[wd::Contrast] = static_cast<BYTE>((W330() & 0x20) ? 0 : NeutralLevel(c, 0x40) ? 128 : c.s.Contrast);
    // Must precede the halftone word, the vendor identification and the vendor blocks, which read
    // this byte back from the descriptor.
    d[wd::Composition] = ImageComposition(c);
    d[wd::BitsPerSample] = static_cast<BYTE>(GetReadBitDepthEx(nullptr, 1, c.s, c.x));
    Put16(d, wd::Halftone, HalftonePattern(c, d[wd::Composition]));
    d[wd::Padding] = static_cast<BYTE>((W330() & 1) ? 3 : 0);
    Put16(d, wd::BitOrder, 0);
    Compression(d, c);
    const BYTE id = VendorIdentification(d, c);
    d[wd::VendorId] = id;
    return id;
}

// Byte 49 of the standard blocks.
BYTE GammaSelector(const Ctx& c) {
    using namespace desc;
    const WORD p = c.x.GammaPattern;
    const bool lists1A = !c.derived && Lists(0x8000001A);
    // True when the byte can carry the pattern number itself. Pattern 0 on a model with bit
    // 0x40000000 needs the listed 0x8000001A, which is not looked up for derived slots.
    const bool send = p != 4 && p != 5 && p != 6 && (!(W326() & 0x40000000) || p != 0 || lists1A) &&
                      !IsSlotExtOptionApplicable(c.s, c.x) && !DerivedMultiImageMode();
    BYTE b;
    const bool flagTone = EitherFlag() && ToneSource();
    if (send) {
        // Renumbers the patterns: 0 stays 0, 1 becomes 2, 2 becomes 3 and 3 becomes 1.
        b = static_cast<BYTE>(p == 0 ? 0 : p == 3 ? 1 : p + 1);
    } else if (c.derived) {
        switch (c.side) {
        case 1: case 5: b = 129; break;
        case 4: b = (W326() & 0x40000000) ? 130 : 128; break;
        case 6: b = (W326() & 0x40000000) ? 131 : 129; break;
        default: b = 128; break;
        }
    } else {
        const bool second = c.side == 1 && DuplexChosen() && (WorkingParam.SetSameDuplex || flagTone);
        b = second ? 129 : 128;
    }
    // Overrides all choices above, yet the next step can still raise side 1 from 128 to 129, so
    // the two must keep this order.
    if (W330() & 0x08) b = 128;
    if ((W326() & 0x800000) && b == 128 && c.side == 1) {
        const bool same = c.derived ? c.s.SetSameDuplex != 0 : DuplexChosen() && c.s.SetSameDuplex != 0;
        if (same || flagTone) b = 129;
    }
    return b;
}

// Packs the density and gamma curves into the high byte and the filter bits into the low one. In
// mode 1, gamma 2 and density 3 give 19 * 256 = 0x1300; smoothing on and a 3x3 filter alone make
// it 0x1304.
WORD ThresholdWord(const ImageSlotParamEx& x) {
    using namespace desc;
    WORD v = 0;
    switch (M().ImageProcessingMode) {
    case 1:
        v = static_cast<WORD>(x.ScanMode ? (x.GammaCurveDTP * 8 + x.DensityCurveDTP) * 256
                                         : (x.GammaCurveOCR * 8 + x.DensityCurveOCR) * 256);
        break;
    case 2: case 4: case 5: v = static_cast<WORD>(x.DensityCurveOCR * 256); break;
    case 3: v = x.DensityCurveOCR == 1 ? 1024 : x.DensityCurveOCR == 2 ? 1792 : 0; break;
    default: break;
    }
    // The bit is inverted: it is set when smoothing is off.
    if (!x.Smoothing) v |= 0x2000;
    if (x.ThresholdLevel) v += 1;
    if (x.Filtering) v |= 0x8000;
    if (x.FilterOn) {
        if (x.FilterSize5x5) v += 16;
        if (x.FilterSize4x4) v += 8;
        if (x.FilterSize3x3) v += 4;
        if (x.FilterSize2x2) v += 2;
    }
    // Marks that no filter size was chosen, whether the filter is off or on without a size. The
    // example above without its filter would be 0x1320.
    if ((v & 0x1E) == 0) v += 0x20;
    return v;
}

void ImageProcessingBytes(BYTE* d, const Ctx& c) {
    using namespace desc;
    // Clears the whole range first, so a model without image processing gets zeros and the later
    // steps need to write just what applies.
    for (size_t i = 50; i <= 56; ++i) d[i] = 0;
    if (!ImageProcessing()) return;
    const ImageSlotParamEx& x = c.x;
    const WORD sc = c.derived ? c.s.ImageComposition : WorkingComposition(c);
    d[50] = (x.EdgeExtract && !x.AutoSeparation && !x.SEE) ? 0x80 : 0;
    // Edge extraction wins over outline smoothing, which wins over emphasis; an emphasis of 3
    // gives 96.
    d[51] = x.EdgeExtract ? 0 : x.OutlineSmooth ? (M().SeeCapable == 0 ? 0x80 : 0xA0) : static_cast<BYTE>(x.OutlineEmphasis * 32);
    // ToneBytes runs later and may fill this byte again with the gray emphasis.
    if (sc == 2 || sc == 8) d[51] = 0;
    d[52] = (x.SEE && (M().ImageFlags & 0x80)) ? 64 : x.AutoSeparation ? 128 : 0;
    d[53] = (x.Mirror && (M().ImageFlags & 0x08)) ? 128 : 0;
    const bool mirrorOff = c.derived ? sc == 2 : (sc == 2 || sc == 8);
    if (mirrorOff && (W330() & 0x04)) d[53] = 0;
    const WORD hwRotation = c.derived ? c.x.HardwareRotation : c.wx.HardwareRotation;
    // Added after the mirror bit is cleared, so the rotation code survives on compositions that
    // drop mirroring.
    if (M().HardwareRotationKind == 1 && hwRotation) d[53] = static_cast<BYTE>(d[53] + RotationCode(c.s.Rotation));
    const bool autoBinOff = c.s.AutoBin && !x.AutoMode && (c.derived || c.s.ImageComposition != 1);
    // Binarisation without the automatic mode discards edge, outline, separation, mirror and
    // rotation together. The side builder exempts slots of composition 1.
    if (autoBinOff) d[50] = d[51] = d[52] = d[53] = 0;

    if (!c.s.AutoBin) return;
    if (x.AutoMode) {
        const WORD v = x.AutoBinVariance;
        // These models take uneven steps of 1, 96 and 192 for variances 1 to 3; the others take
        // multiples of 32, so 3 gives 96.
        if (M().ImageProcessingMode == 3 || (W330() & 0x02))
            d[54] = v == 1 ? 1 : v == 2 ? 96 : v == 3 ? 192 : 0;
        else
            d[54] = static_cast<BYTE>(v * 32);
    } else {
        Put16(d, 55, ThresholdWord(x));
    }
}

// Byte 58 of the standard block.
void BackgroundByte(BYTE* d, const Ctx& c) {
    using namespace desc;
    if (c.derived) {
        d[58] = static_cast<BYTE>(c.x.LowSpeed);
        return;
    }
    if (M().BackgroundSupport == 0) {
        if ((M().GrayForSpeedPriority & 1) == 0) {
            d[58] = 0;
        } else if ((M().SourceFlags & 1) == 0 || c.s.PaperSupply == 1) {
            // When neither condition holds, byte 58 keeps what the buffer already contained.
            d[58] = c.x.LowSpeed == 1 ? 2 : 0;
        }
        return;
    }
    if (c.s.BackGroundAuto) {
        d[58] = c.s.BackGroundCompensate ? 192 : 128;
    } else if (d[wd::Composition] == 0 && d[wd::BitsPerSample] == 8 && !(Flag8000() && In(Code(), 3, 18))) {
        d[58] = 128;
    } else {
        d[58] = 0;
    }
}

// Sends either a paper code with zero sizes or an explicit size. It needs the window fields in
// place and may move or replace that window, so later readers see the changed values.
void PaperBytes(BYTE* d, const Ctx& c) {
    using namespace desc;
    const DWORD kind = Kind();
    const DWORD winWidth = Get32(d, wd::Width), winLength = Get32(d, wd::Length);
    const bool framesSet = FindCapValue(ICAP_FRAMES) != 0;
    PaperBlock p;
    if (kind & 0x42) {
        p.width = CurrentMaxSizeRow().width;
        p.length = Up10(CurrentPaperEntry.Length) & 0xFFFF;
    } else if (c.w.LongPage == 1) {
        // Frames set by the application supply the long page's size; otherwise the window stands
        // in for the paper. The side builder then cuts the width to the carrier.
        p.width = framesSet ? c.w.LongPageWidth / 10 : winWidth;
        p.length = framesSet ? c.w.LongPageLength / 10 : winLength;
        if (!c.derived) p.width = CutToCarrierWidth(p.width);
    } else if ((GetOverscanCode(0) & 0xFFFF) != 0) {
        p.width = CutToCarrierWidth(winWidth);
        p.length = Up10(CurrentPaperEntry.Length) & 0xFFFF;
    } else {
        if (c.derived && (kind == 256 || kind == 512)) {
            const PaperSizeEntry* e = FindPaperSizeEntry(c.s.PaperSize);
            const BYTE code = e ? e->DeviceByte : 0xC0;
            // 0xC0 stands for a size without a code of its own, as does an entry missing from the
            // table; both send explicit measures.
            if (code != 0xC0) {
                p = PaperBlock{code, 0, 0};
            } else {
                p = PaperGrownToWindow(d, c.s);
            }
        } else {
            BYTE code = CurrentPaperEntry.DeviceByte;
            if (kind & 0x20) code = 0xC0;
            const PaperSizeEntry* e = FindPaperSizeEntry(c.s.PaperSize);
            const DWORD sw = e ? e->Width / 10 : 0, sl = e ? e->Length / 10 : 0;
            const DWORD right = Get32(d, wd::Left) + winWidth, bottom = Get32(d, wd::Top) + winLength;
            // A code is good just while the window lies inside the slot's paper. An unknown paper
            // size counts as 0 by 0, so any window with an extent falls through to explicit
            // measures.
            if (code != 0xC0 && right <= sw && bottom <= sl) {
                p = PaperBlock{code, 0, 0};
            } else {
                p = PaperGrownToWindow(d, c.s);
            }
        }
        if (IsCarrierSheetLabelModel()) {
            const WORD sc = c.derived ? c.s.ImageComposition : WorkingComposition(c);
            const bool gray = c.derived ? (sc == 2 || (sc == 8 && !(M().ImageFlags & 0x1000))) : (sc == 2 || sc == 8);
            // Replaces the choice made above and rewrites the window to cover the whole area from
            // 0,0. Gray gets half the length, 20736 instead of 41472.
            p.code = 0xC0;
            p.width = 14592;
            p.length = gray ? 20736 : 41472;
            PutWindow(d, 0, 0, p.width, p.length);
        }
    }
    PutPaper(d, p);
}

void ToneBytes(BYTE* d, const Ctx& c, int side) {
    using namespace desc;
    (void)side;
    const DWORD flags = M().ToneFlags;
    const WORD wc = c.derived ? c.s.ImageComposition : WorkingComposition(c);
    if (flags & 0x200000) {
        // Without ToneSource() a side takes its tone from the working pair; a derived slot uses
        // its own records regardless.
        const bool t = c.derived || ToneSource();
        const ImageSlotParam& r = t ? c.s : WorkingParam;
        const ImageSlotParamEx& x = t ? c.x : WorkingParamEx;
        if (wc == 2 || wc == 8) {
            PutTone(d, 0, x.ShadowRed, x.ShadowGreen, x.ShadowBlue);
            PutTone(d, 1, x.HighlightRed, x.HighlightGreen, x.HighlightBlue);
        } else {
            // Outside compositions 2 and 8 the slot's shadow and highlight are ignored for the
            // full range 0 to 255.
            PutTone3(d, 0, 0);
            PutTone3(d, 1, 255);
        }
        PutTone3(d, 2, r.Contrast);
        // Brightness is sent inverted: 100 becomes 156, and the neutral 128 stays 128.
        PutTone3(d, 3, static_cast<WORD>(256 - r.Brightness));
        PutTone(d, 4, x.GammaRed, x.GammaGreen, x.GammaBlue);

        const WORD D = DefaultGammaD();
        // Replaces the channel gammas written above when the model has a default gamma and the
        // composition is 0 or 1.
        if (D != 0 && (wc == 0 || wc == 1)) {
            const WORD D6 = DefaultGammaD6();
            const WORD p = c.x.GammaPattern;
            const WORD gs = GammaTenths(c.x);
            WORD g;
            if (c.derived) {
                // Patterns 0 and 6 stand for the model's defaults at composition 1 and for gamma
                // 1.0 (10 tenths) at composition 0; other patterns use the slot's own gamma.
                g = wc == 1 ? (p == 0 ? D : p == 6 ? D6 : gs) : ((p == 0 || p == 6) ? 10 : gs);
            } else {
                const bool T = ToneSource();
                const WORD P = WorkingParamEx.GammaPattern;
                const WORD gw = GammaTenths(WorkingParamEx);
                // When true, the side's pattern decides alone. Otherwise the working pattern P is
                // looked at first: at composition 1 with P 0 and side pattern 3, the side's gamma
                // is used if T holds, else D.
                const bool S = T && (WorkingParam.SetSameDuplex || Flag8000());
                if (wc == 0) {
                    g = S ? ((p == 0 || p == 6) ? 10 : gs)
                          : P == 0 ? ((!T || p == 0) ? 10 : gs)
                          : P == 6 ? (p == 6 ? 10 : gs)
                                   : (T ? gs : gw);
                } else {
                    g = S ? (p == 0 ? D : p == 6 ? D6 : gs)
                          : P == 0 ? ((!T || p == 0) ? D : gs)
                          : P == 6 ? ((!T || p == 6) ? D6 : gs)
                                   : (T ? gs : gw);
                }
            }
            PutTone3(d, 4, g);
        }
        // Follows the default-gamma step so that the option's gamma wins for a package caller.
        if (!c.derived && DsCaller().PackageCaller) PutTone3(d, 4, SourceOptions().MNDRGamma);
        const bool grayEmphasis = c.derived ? wc == 2 : (wc == 2 || wc == 8);
        // Overwrites the outline byte that ImageProcessingBytes cleared for gray; an emphasis of 2
        // gives 64.
        if (grayEmphasis && In(c.x.SaveGrayEmphasis, 1, 3)) d[51] = static_cast<BYTE>(c.x.SaveGrayEmphasis * 32);
    }
    const bool neutral = c.derived ? (NeutralToneMode(true, false) || Dropout7To10(WorkingParam))
                                   : NeutralToneMode(false, true);
    // Stays last because a neutral tone has to replace whatever the steps above wrote.
    if (neutral) WriteNeutralTone(d);
}

void FillStandard(BYTE* d, const Ctx& c) {
    using namespace desc;
    d[49] = GammaSelector(c);
    // Must come before ToneBytes, which may rewrite byte 51; in the other order the clearing here
    // would lose the gray emphasis.
    ImageProcessingBytes(d, c);
    BackgroundByte(d, c);
    d[59] = d[60] = 0;
    PaperBytes(d, c);
    const WORD sc = c.s.ImageComposition;
    d[70] = (ImageProcessing() && sc == 0 && c.s.AutoBin) ? (c.x.AutoMode ? 128 : 64) : 0;
    const WORD dc = Dropout(c.s);
    // Maps dropout 7 to 10 onto 128 to 131.
    d[71] = (Kind() == 512 && (M().DropoutFlags & 0x2000) && In(dc, 7, 10)) ? static_cast<BYTE>(dc + 121) : 0;
    ToneBytes(d, c, c.side);
}

// Starts byte 50 from the feeder or non-feeder base; both compact fillers then add their colour or
// dropout value to it, so this has to run first.
void FillCompactHead(BYTE* d, const ImageSlotParam& slot) {
    using namespace desc;
    (void)slot;
    d[wd::VendorId] = 0xFF;
    d[49] = 0x09;
    d[50] = IsAdfSource() ? 0xC0 : 0x40;
}

}  // namespace

// One zero-initialised set serves all callers, so a pointer into it shows whatever was built there
// last.
WindowDescriptorBuffers& WindowDescriptors() {
    using namespace desc;
    static WindowDescriptorBuffers buffers{};
    return buffers;
}

BYTE* WindowDescriptorBuffer(int index) {
    using namespace desc;
    WindowDescriptorBuffers& b = WindowDescriptors();
    if (index == 1) return b.Second;
    if (index >= 3 && index <= 6) return b.Slot[index - 3];
    // Index 0 lands here, as do 2 and values out of range, so an unknown index shares the first
    // side's buffer.
    return b.First;
}

// BuildCommon fills this record; it holds zeros before the first build and the latest build's
// values afterwards.
ReadParamRecord& DescriptorReadParams() {
    using namespace desc;
    static ReadParamRecord record{};
    return record;
}

// Starts from the current paper, grows it to the window's far edges where these pass the slot's
// paper, then limits it to the device maximum. It may also shift the window's origin in the
// descriptor.
desc::PaperBlock desc::PaperGrownToWindow(BYTE* d, const ImageSlotParam& slot) {
    using namespace desc;
    const MaxSizeRow& max = CurrentMaxSizeRow();
    const PaperSizeEntry* e = FindPaperSizeEntry(slot.PaperSize);
    const DWORD sw = e ? e->Width / 10 : 0, sl = e ? e->Length / 10 : 0;
    const DWORD left = Get32(d, wd::Left), top = Get32(d, wd::Top);
    const DWORD width = Get32(d, wd::Width), length = Get32(d, wd::Length);
    PaperBlock p;
    p.width = Up10(CurrentPaperEntry.Width) & 0xFFFF;
    p.length = Up10(CurrentPaperEntry.Length) & 0xFFFF;
    if (sw < left + width) p.width = left + width;
    if (sl < top + length) p.length = top + length;
    // A maximum of 0 means no limit. With maximum 10368, left 400 and width 10200, the paper would
    // be 10600; it is cut to 10368 and left moves to 168, so the window ends at the edge.
    if (max.width != 0 && p.width > max.width) {
        p.width = max.width;
        Put32(d, wd::Left, width >= max.width ? 0 : max.width - width);
    }
    if (max.length != 0 && p.length > max.length) {
        p.length = max.length;
        Put32(d, wd::Top, length >= max.length ? 0 : max.length - length);
    }
    return p;
}

// Expects the standard fields to be filled already, since the steps read the window, composition
// and bit depth from the descriptor.
void FillVendorBlockStandard(BYTE* d, const ImageSlotParam& slot, const ImageSlotParamEx& ext, int side) {
    using namespace desc;
    FillStandard(d, Ctx{slot, ext, WorkingParam, WorkingParamEx, side, false});
}

// Passes the slot as both source and deciding record, so the working pair's composition and
// dropout do not steer the shared steps that read them through the context.
void FillDerivedVendorBlockStandard(BYTE* d, const ImageSlotParam& slot, const ImageSlotParamEx& ext, int index) {
    using namespace desc;
    FillStandard(d, Ctx{slot, ext, slot, ext, index, true});
}

void FillVendorBlockCompact(BYTE* d, const ImageSlotParam& slot, const ImageSlotParamEx& ext) {
    using namespace desc;
    FillCompactHead(d, slot);
    if (Kind() == 2) {
        const WORD dc = Dropout(slot);
        d[50] = static_cast<BYTE>(d[50] + (dc == 2 ? 8 : dc == 3 ? 16 : dc == 4 ? 24 : 32));
    }
    d[51] = static_cast<BYTE>(ext.HighlightRed);
    // Keeps the shadow below 255.
    d[52] = static_cast<BYTE>(ext.ShadowRed > 254 ? 254 : ext.ShadowRed);
    // Window units are 1/1200 inch, so this gives pixels per line: 300 dpi over 10200 units is
    // 2550. Composition 5 stores three times that, 7650.
    const DWORD perLine = Get16(d, wd::XResolution) * Get32(d, wd::Width) / 1200;
    Put16(d, 53, d[wd::Composition] == 5 ? perLine * 3 : perLine);
    Put16(d, 55, Get16(d, wd::YResolution) * Get32(d, wd::Length) / 1200);
    Put16(d, 57, 0);
}

void FillVendorBlockCompactTable(BYTE* d, const ImageSlotParam& slot, const ImageSlotParamEx&) {
    using namespace desc;
    FillCompactHead(d, slot);
    // A local record keeps the shared read parameters from BuildCommon untouched.
    ReadParamRecord front{};
    ComputeScanWindow(&front, kReadParamsDeviceWindow);
    Put16(d, 42, Up10(CurrentPaperEntry.Length));
    const WORD dc = Dropout(slot);
    const bool gray = d[wd::Composition] == 2;
    BYTE add = 0;
    // The order sets the priority: composition 5 first, then dropout 2 to 4 even on gray. Gray
    // with dropout 3 adds 8, while gray without a listed dropout adds 16.
    if (d[wd::Composition] == 5) add = 32;
    else if (dc == 2) add = 16;
    else if (dc == 3) add = 8;
    else if (dc == 4) add = 24;
    else if (dc == 5 && gray) add = 48;
    else if (gray) add = 16;
    d[50] = static_cast<BYTE>(d[50] + add);
    Put16(d, 51, 255);
    Put16(d, 53, front.BytesPerLine);
    Put16(d, 55, front.Lines);
}

int BuildSlotWindowDescriptor(const ImageSlotParam& slot, const ImageSlotParamEx& ext, BYTE* d, int side) {
    using namespace desc;
    const Ctx c{slot, ext, WorkingParam, WorkingParamEx, side, false};
    // BuildCommon must finish before any vendor block is filled, because the blocks read its
    // fields back; its return value selects the block.
    switch (BuildCommon(d, c)) {
    case 0xC0: FillVendorBlockPreset(d, slot, ext); break;
    case 0xC1: FillVendorBlockColour(d, slot, ext, side); break;
    case 0xFF:
        if (Kind() == 0x80) FillVendorBlockCompactTable(d, slot, ext);
        else FillVendorBlockCompact(d, slot, ext);
        break;
    default: FillVendorBlockStandard(d, slot, ext, side); break;
    }
    return 1;
}

// Follows the same path as the side builder but with the slot as its own deciding record. The
// preset and compact blocks are shared; the colour and standard ones have derived forms.
int BuildDerivedWindowDescriptor(const ImageSlotParam& slot, const ImageSlotParamEx& ext, BYTE* d, int index) {
    using namespace desc;
    const Ctx c{slot, ext, slot, ext, index, true};
    switch (BuildCommon(d, c)) {
    case 0xC0: FillVendorBlockPreset(d, slot, ext); break;
    case 0xC1: FillDerivedVendorBlockColour(d, slot, ext, index); break;
    case 0xFF:
        if (Kind() == 0x80) FillVendorBlockCompactTable(d, slot, ext);
        else FillVendorBlockCompact(d, slot, ext);
        break;
    default: FillDerivedVendorBlockStandard(d, slot, ext, index); break;
    }
    return 1;
}
