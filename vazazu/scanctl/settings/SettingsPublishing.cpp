// Publishing the settings records into the capability objects.
#include "vazazu/scanctl/settings/SettingsPublishing.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapStore.h"
#include "vazazu/scanctl/caps/CapValueConverters.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/caps/DatCapability.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/ScanWindowSteps.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"

#include "source/core/CustomVocabulary.h"

#include "platform/twain/Twain.h"

#include <cstdio>
#include <cstring>

// Sends the current scan settings to the support library as TWAIN capability values, and puts the
// capabilities that last one session back to their defaults. PublishSettingsToCaps and
// PublishSlotToCaps each send pixel type, bit depth, feeder, indicators and compression
// themselves, keeping copies of most of them in CapabilityValues(), and then leave the rest to
// PublishCommonRows. Both send through a Publisher, which decides for each capability whether a
// value set by the application stays. ResetVolatileCapabilities also works in the other direction:
// it resets capabilities and reads several of the results back into the shared records. These
// three functions return early when no support library is bound.
char DeviceSerialPrefix[4] = {};
DWORD DeviceSerialNumber = 0;

namespace {

constexpr WORD kSettingsPublishingCapExtPreScan = 0x80D6;
constexpr WORD kSettingsPublishingCapExtStapleDetection = 0x80DC;
constexpr WORD kSettingsPublishingCapExtPanelDisable = 0x8118;

// One publication pass: skips capabilities the application set when asked.
class Publisher {
public:
    // Both publishing functions test the binding before they build a Publisher, so they pass true
    // for bound. With false, each send would do nothing.
    Publisher(bool keepApplicationValues, bool bound) : keep_(keepApplicationValues), bound_(bound) {}
    // Holds back a capability only in a pass that keeps application values. Without keep_ the
    // lookup is not even made, so a slot pass overwrites whatever the application set.
    bool Skipped(WORD cap) const { return keep_ && FindCapValue(cap) == 1; }
    // The library receives only the address of this by-value copy, so T alone fixes how many bytes
    // it finds there. That is why callers cast to WORD, DWORD or double before sending; a changed
    // cast changes the data the library reads. The copy lives only until the call returns.
    template <typename T>
    void Init(WORD cap, T value) {
        if (Skipped(cap) || !bound_) return;
        supportlib::CAP_InitCapability(cap, &value);
    }
    template <typename T>
    void Update(WORD cap, T value) {
        if (Skipped(cap) || !bound_) return;
        supportlib::CAP_SetUpdatingData(cap, &value);
    }
    // CAP_SetUpdatingData when `updating`, else CAP_InitCapability.
    template <typename T>
    void Send(WORD cap, T value, bool updating) {
        if (updating) Update(cap, value);
        else Init(cap, value);
    }
    // For records, frames and strings, where the caller already has a buffer. Sending these
    // through Init would pass the address of a pointer instead of the data.
    void InitBytes(WORD cap, const void* data) {
        if (Skipped(cap) || !bound_) return;
        supportlib::CAP_InitCapability(cap, data);
    }

private:
    bool keep_;
    bool bound_;
};

// The eight names are separate members, not an array, so a table of pointers makes them selectable
// by index. An index of 8 or more is answered without touching the table.
const char* DitherName(const ImageSlotParamEx& x, WORD index) {
    const char* names[8] = {x.DownloadDither1, x.DownloadDither2, x.DownloadDither3, x.DownloadDither4,
                            x.DownloadDither5, x.DownloadDither6, x.DownloadDither7, x.DownloadDither8};
    return index < 8 ? names[index] : "";
}

// Double-sided counts only when three things agree: the model has a duplex unit, the paper comes
// from supply 0 and the setting asks for it. DoubleSide left on while another supply is chosen is
// therefore published as single-sided.
bool DuplexOn(const ImageSlotParam& w) { return model::DuplexUnit() != 0 && w.PaperSupply == 0 && w.DoubleSide != 0; }

// Rows 8 to 78 of the publication (everything after the compression).
void PublishCommonRows(Publisher& p, const ImageSlotParam& record) {
    // The record argument supplies the rotation angle and nothing else. The other rows read
    // WorkingParam, WorkingParamEx, the side stores and the module values as they stand at the
    // call, so those must be loaded before either publishing function runs.
    const ImageSlotParam& W = WorkingParam;
    const ImageSlotParamEx& X = WorkingParamEx;
    CapabilityModuleValues& m = CapabilityValues();
    p.Init(ICAP_XRESOLUTION, static_cast<double>(W.XResolution));
    p.Init(ICAP_YRESOLUTION, static_cast<double>(W.YResolution));
    p.Init(ICAP_XNATIVERESOLUTION, static_cast<double>(model::Row().BaseResolution));
    p.Init(ICAP_YNATIVERESOLUTION, static_cast<double>(model::Row().BaseResolution));
    // One value feeds both CAP_EXT_DUALSIDE and CAP_DUPLEXENABLED, so the two capabilities cannot
    // disagree within a pass.
    const DWORD duplex = DuplexOn(W) ? 1 : 0;
    p.Init(CAP_EXT_DUALSIDE, duplex);
    p.Init(CAP_EXT_SELSCANNER, static_cast<DWORD>(m.SelectedScanner));
    p.Init(ICAP_EXT_BACKSIDEROTAION, W.Binding);
    p.Init(ICAP_FLIPROTATION, static_cast<WORD>(W.Binding == 3 ? TWFR_FANFOLD : TWFR_BOOK));
    p.Init(ICAP_LIGHTSOURCE, GetFilterForDropout(ICAP_LIGHTSOURCE));
    const WORD filter = GetFilterForDropout(ICAP_FILTER);
    // The filter travels as two DWORDs: a flag, then the code. A code of 255 gives the flag 0, and
    // any other code gives 1, so code 3 is sent as {1, 3}.
    const DWORD filterRecord[2] = {filter != 255 ? 1u : 0u, filter};
    p.InitBytes(ICAP_FILTER, filterRecord);
    m.JpegQuality = X.JpegQuality;
    p.Init(ICAP_JPEGQUALITY, X.JpegQuality);
    p.Init(CAP_DUPLEXENABLED, duplex);
    WORD twss = TWSS_NONE;
    DWORD width = 0, length = 0;
    GetSupportedSizeCode(&twss, &width, &length);
    // A long page has no standard size code, so the code found for the paper is dropped. Width and
    // length still go out as GetSupportedSizeCode filled them in.
    if (W.LongPage != 0) twss = TWSS_NONE;
    p.Init(ICAP_SUPPORTEDSIZES, twss);
    p.Init(ICAP_EXT_PAPERWIDTH, width);
    p.Init(ICAP_EXT_PAPERLENGTH, length);
    p.Init(ICAP_EXT_LONGPAGEWIDTH, width);
    p.Init(ICAP_EXT_LONGPAGELENGTH, length);
    m.PixelFlavor = 0;
    p.Init(ICAP_THRESHOLD, static_cast<double>(W.Threshold));
    // Settings hold brightness and contrast as 1 to 255 with 128 in the middle, while the
    // capability is centred on zero: 128 becomes 0, 1 becomes -127 and 255 becomes 127. The
    // threshold above is sent without a shift.
    p.Init(ICAP_BRIGHTNESS, static_cast<double>(W.Brightness) - 128);
    p.Init(ICAP_CONTRAST, static_cast<double>(W.Contrast) - 128);
    // An index at or beyond the model's number of halftone patterns falls back to pattern 0, so
    // the capability cannot name a pattern the model does not have.
    p.Init(ICAP_HALFTONES, static_cast<WORD>(W.HalfTone < model::Row().HalftonePatternCount ? W.HalfTone : 0));
    if (const char* name = DitherName(X, X.DitherIndex); name[0] != 0) {
        // The zeroed 256-byte buffer and the copy limit of 255 guarantee a terminator even when
        // the name fills the whole space.
        char text[256] = {};
        std::strncpy(text, name, 255);
        p.InitBytes(ICAP_CUSTHALFTONE, text);
    }
    p.Init(CAP_JOBCONTROL, static_cast<WORD>(W.JobSeparation >= 1 && W.JobSeparation <= 4 ? W.JobSeparation : 0));
    p.Init(CAP_ENDORSER, m.InitialCount);
    const WORD p2 = W.PaperSize;
    // Landscape paper codes are the even ones from 2 to 30 and everything above 33. Code 4 gives
    // landscape, codes 3, 31 and 33 give portrait, and code 34 gives landscape. New paper codes
    // have to fit this pattern or be handled here.
    const bool landscape = p2 > 33 || (p2 >= 2 && p2 <= 30 && p2 % 2 == 0);
    p.Init(ICAP_ORIENTATION, static_cast<WORD>(landscape ? TWOR_LANDSCAPE : TWOR_PORTRAIT));
    ResetOrientationCap();
    p.Init(ICAP_GAMMA, X.GammaCorrection);
    // ReadAhead is split over two capabilities: 1 turns on CAP_EXT_READAHEAD and 2 turns on
    // CAP_AUTOSCAN. No value turns on both.
    p.Init(CAP_EXT_READAHEAD, static_cast<WORD>(W.ReadAhead == 1 ? 1 : 0));
    p.Init(ICAP_ROTATION, record.RotationAngle);
    p.Init(CAP_AUTOSCAN, static_cast<DWORD>(W.ReadAhead == 2 ? 1 : 0));
    // The library takes the two buffer counts as doubles.
    p.Init(CAP_MAXBATCHBUFFERS, static_cast<double>(W.CachePage));
    p.Init(CAP_EXT_MAXBUFFERSIZE, static_cast<double>(W.CacheSize));
    p.Init(CAP_CLEARBUFFERS, W.ClearBuffers);
    // The library takes two frames: the current one and the one a reset
    // returns to (the paper's).
    TW_FRAME frames[2]{};
    ComputeScanRect(&frames[0], &frames[1]);
    p.InitBytes(ICAP_FRAMES, frames);
    p.Init(ICAP_AUTOMATICDESKEW, static_cast<DWORD>(W.BorderDetection == 2 ? 1 : 0));
    p.Init(ICAP_OVERSCAN, static_cast<WORD>(W.DefaultOverScan != 0 ? 1 : 0));
    p.Init(ICAP_NOISEFILTER, static_cast<WORD>(model::ModelSubKind() != 0 && X.FilterOn != 0 ? 1 : 0));
    // Both TWAIN constants are negative (-1 for automatic, -2 for disabled), so the value has to
    // be sent as a signed 32-bit number.
    p.Init(ICAP_AUTODISCARDBLANKPAGES,
           static_cast<LONG>(model::BlankSkipSupport() != 0 && X.BlankSkipEnable != 0 ? TWBP_AUTO : TWBP_DISABLE));
    p.Init(ICAP_EXT_BACKGROUNDCOLOR, GetBackgroundColorCap());
    p.Init(ICAP_AUTOMATICBORDERDETECTION, static_cast<DWORD>(W.BorderDetection == 3 ? 1 : 0));
    p.Init(ICAP_HIGHLIGHT, static_cast<double>(X.HighlightRed));
    p.Init(ICAP_SHADOW, static_cast<double>(X.ShadowRed));
    const EndorserSettingRecord& e = EndorserSettings()[0];
    // EnableEndorse is published only when the model's endorser flags share a bit with 0x333. On
    // other models the capability reads 0, whatever the setting record still holds.
    p.Init(CAP_PRINTERENABLED, static_cast<DWORD>((model::Row().EndorserFlags & 0x333) != 0 ? e.EnableEndorse : 0));
    p.InitBytes(CAP_PRINTERSTRING, e.EndorseString);
    p.Init(CAP_EXT_DOUBLEFEEDCONTROL, static_cast<WORD>(W.DoubleFeed >= 1 && W.DoubleFeed <= 4 ? W.DoubleFeed : 0));
    p.Init(CAP_EXT_FEEDSIDEORDER, static_cast<WORD>(W.BackSide != 0 ? 2 : 0));
    p.Init(ICAP_EXT_LONGPAGE, static_cast<DWORD>(model::SupportsLongPages() ? W.LongPage : 0));
    p.Init(CAP_PRINTER, static_cast<WORD>(e.EnableEndorse == 2 ? 0 : 3));
    p.Init(CAP_FEEDERORDER, static_cast<WORD>(W.BackSide != 0 ? TWFO_LASTPAGEFIRST : TWFO_FIRSTPAGEFIRST));
    p.Init(ICAP_EXT_QTABLE, X.DownloadQTable);
    p.Init(ICAP_EXT_MULTIIMAGEMODE, static_cast<DWORD>(W.Multistream != 0 && W.ColorAutoDetect != 0 ? 1 : 0));
    // Row 51: the last-page values of the page reading start again (that code is not built).
    if (p.Skipped(ICAP_BITORDERCODES) == false && IsSupportDllBound()) {
        WORD bitOrder = 0;  // "BitOrderCodes": no key in this build's settings table
        supportlib::CAP_Escape(ICAP_BITORDERCODES, 1, &bitOrder);
        supportlib::CAP_Escape(ICAP_BITORDERCODES, 2, &bitOrder);
        p.Init(ICAP_BITORDERCODES, bitOrder);
    }
    p.Update(CAP_EXT_VIRTUALDUPLEXSELECTED, W.VirtualDuplex);
    p.Update(ICAP_AUTOMATICROTATE, DWORD{0});
    p.Update(ICAP_EXT_HOLEPUNCHREMOVAL, W.PunchHoleRmove);
    p.Init(ICAP_EXT_MULTIIMAGESETTING, GetMultiImageSetting());
    // Tone levels come from the first image slot when multistream or colour detection is on,
    // otherwise from the front side when both sides are scanned, otherwise from the working
    // settings. The order matters: with multistream and DoubleSide both set, the slot wins.
    const ImageSlotParam& levels =
        (W.Multistream != 0 || W.ColorAutoDetect != 0) ? MultiImageParam.Slot[0]
        : W.DoubleSide != 0                             ? FrontSideStore.param
                                                        : W;
    p.Init(ICAP_EXT_BRIGHTNESS, static_cast<double>(levels.Brightness) - 128);
    p.Init(ICAP_EXT_THRESHOLD, static_cast<double>(levels.Threshold));
    p.Init(ICAP_EXT_CONTRAST, static_cast<double>(levels.Contrast) - 128);
    p.Update(ICAP_EXT_COLOREMPHASIS, X.SaveColorEmphasis);
    // Combines two settings into one code. With the hardware cache, ReadAhead 2 gives 4 and
    // anything else gives 3. Without it, ReadAhead 2 gives 2, 1 gives 1 and the rest give 0.
    const WORD cacheMode = W.HardwareCache != 0 ? (W.ReadAhead == 2 ? 4 : 3)
                                                : (W.ReadAhead == 2 ? 2 : W.ReadAhead == 1 ? 1 : 0);
    p.Update(ICAP_EXT_CACHEMODE, cacheMode);
    // A nonzero CounterMode means counting down, expressed by a negated step. In the 16-bit word
    // sent, a step of 1 then becomes 0xFFFF.
    p.Update(ICAP_EXT_ENDORSERCOUNTERSTEP, static_cast<WORD>(m.CounterMode != 0 ? -m.CounterStep : m.CounterStep));
    p.Init(ICAP_EXT_CARRIERSHEET, GetCarrierSheetCapValue());
    p.Init(ICAP_EXT_SPLITIMAGE, static_cast<WORD>(IsSplitImageAvailable(1) && W.DivideMode == 1 ? 1 : 0));
    p.Init(ICAP_EXT_CROPPRIORITY, GetCropPriorityCode());
    p.Init(CAP_EXT_PREPICK, static_cast<WORD>(W.EnablePrePick != 2 ? 1 : 0));
    p.Init(CAP_EXT_PAPERPROTECTION, static_cast<WORD>(W.PaperProtection == 0 ? 0 : W.PaperProtection == 2 ? 2 : 1));
    p.Init(CAP_EXT_HWCOMPRESSION, static_cast<WORD>(X.CompressAtXfer == 6 ? 1 : 0));
    p.Update(kSettingsPublishingCapExtPreScan, static_cast<DWORD>(W.PreScan));
    p.Update(ICAP_EXT_OVER_UNDER_CROP, W.OverUnderCrop);
    p.Update(ICAP_EXT_OVER_UNDER_CROPSIZE, W.OverUnderCropSize);
    p.Update(ICAP_EXT_RQMX_CHECK, CapNegotiation().ImageQualityCheck);
    p.Update(CAP_EXT_FEEDALERT, static_cast<DWORD>(W.FeedAlert));
    p.Update(kSettingsPublishingCapExtStapleDetection, static_cast<DWORD>(W.StapleDetection));
    p.Init(CAP_EXT_SYNCHRONOUSEJECTION, static_cast<WORD>(W.SynchronousEjection == 2 ? 2 : 0));
    // AutoMode has an effect only while AutoBin is 1. An AutoMode other than 1 or 2 publishes 0,
    // the same as having AutoBin off.
    const WORD bin = W.AutoBin == 1 ? (X.AutoMode == 2 ? 2 : X.AutoMode == 1 ? 1 : 0) : 0;
    p.Update(ICAP_EXT_BINMODE, bin);
    p.Update(ICAP_EXT_STVQVARIANCE, X.AutoBinVariance);
    // The setting is limited to 1 to 255 before it is mirrored, which keeps the published number
    // in 1 to 255 as well: 173 gives 83, 0 counts as 1 and gives 255, and 300 counts as 255 and
    // gives 1.
    const WORD t = W.ThresholdMndrs == 0 ? 1 : (W.ThresholdMndrs > 255 ? 255 : W.ThresholdMndrs);
    p.Init(ICAP_EXT_ATVQTHRESHOLD, static_cast<double>(256 - t));
    char serial[256] = {};
    std::snprintf(serial, sizeof serial, "%s", FormatSerialNumber(DeviceSerialPrefix, DeviceSerialNumber).c_str());
    p.InitBytes(CAP_SERIALNUMBER, serial);
    p.Init(CAP_AUTOMATICSENSEMEDIUM, static_cast<DWORD>(X.ScannerPanel == 1 && X.ADFPaperCheck == 1 ? 1 : 0));
    p.Init(CAP_EXT_ABNORMALSKEWCHECK_ENABLED, W.CheckOverSkew);
    p.Init(ICAP_EXT_MULTIFEED_MODECHANGE_PAPERLENGTH, W.MultifeedLength);
    p.Init(CAP_EXT_VERTLINEMASK_ENABLED, W.VerticalLineDetect);
    p.Init(CAP_EXT_JPEGCOMPRESSION_CONTROL, X.JpegCompressionControl);
    p.Init(kSettingsPublishingCapExtPanelDisable, X.PanelDisable);
}

}  // namespace

// Several compositions share a pixel type: 2 and 8 are both gray, 6 and 7 are both palette. The
// bit depth is worked out separately, and a composition not listed here is published as black and
// white.
WORD PixelTypeOfComposition(WORD c) {
    if (c == 2 || c == 8) return TWPT_GRAY;
    if (c == 5) return TWPT_RGB;
    if (c == 6 || c == 7) return TWPT_PALETTE;
    return TWPT_BW;
}

WORD GetBackgroundColorCap() {
    // In a slot output mode the sides are read from image slots 0 and 2, otherwise from the front
    // and back side stores.
    const bool slotMode = (GetImageOutputMode() & kOutputModeCodeMask) != 0;
    const ImageSlotParam& front = slotMode ? MultiImageParam.Slot[0] : FrontSideStore.param;
    const ImageSlotParam& back = slotMode ? MultiImageParam.Slot[2] : BackSideStore.param;
    // Each side owns two bits: 16 and 32 for the front, 64 and 128 for the back. Front colour 0
    // with back colour 1 gives 16 + 128 = 144. A colour other than 0 or 1 leaves both bits of its
    // side clear.
    WORD f = 0;
    if (front.BackgroundColor == 0) f |= 16;
    if (front.BackgroundColor == 1) f |= 32;
    if (back.BackgroundColor == 0) f |= 64;
    if (back.BackgroundColor == 1) f |= 128;
    return f;
}

std::string FormatSerialNumber(const char prefix[4], DWORD n) {
    // The 30 characters leave out I, O, Q, S, X and Z. Their count is tied to the 3000000 limit
    // below: 2999999 / 100000 is 29, the last index. Changing one requires changing the other.
    static constexpr char kAlphabet[] = "0123456789ABCDEFGHJKLMNPRTUVWY";
    char text[32];
    const bool hasPrefix = prefix[0] || prefix[1] || prefix[2] || prefix[3];
    if (hasPrefix) {
        // With a prefix, the hundred-thousands become one character: 1234567 gives index 12, so
        // the prefix is followed by C34567. From 3000000 on, the text is the number alone, without
        // the prefix. The precision in %.4s is needed because the prefix array has no room for a
        // terminator.
        if (n < 3000000)
            std::snprintf(text, sizeof text, "%.4s%c%05u", prefix, kAlphabet[n / 100000], n % 100000);
        else
            std::snprintf(text, sizeof text, "%08u", n);
    } else {
        // Numbers below 1000000 are padded to six digits and larger ones to eight: 1234 gives
        // 001234 and 1234567 gives 01234567.
        std::snprintf(text, sizeof text, n < 1000000 ? "%06u" : "%08u", n);
    }
    return text;
}

int PublishSettingsToCaps(int keepApplicationValues, int keepIndicators, ImageSlotParam* record) {
    if (!IsSupportDllBound()) return kNothingPublished;
    const ImageSlotParam& W = WorkingParam;
    const ImageSlotParam& R = record ? *record : W;
    CapabilityModuleValues& m = CapabilityValues();
    const DWORD compliance = CapNegotiation().ComplianceLevel;
    // Must come before the first row is sent. A pass that keeps application values leaves this
    // call out.
    if (!keepApplicationValues) supportlib::CAP_InitCapability(0, nullptr);
    Publisher p(keepApplicationValues != 0, true);

    const WORD pixelType = PixelTypeOfComposition(W.ImageComposition);
    m.PixelType = pixelType;
    // Bit 0 of the compliance level selects an update of the existing capability instead of an
    // initialisation, here and for the bit depth reduction.
    p.Send(ICAP_PIXELTYPE, pixelType, (compliance & 0x1) != 0);
    m.BitDepthReduction = GetBitDepthReduction(m.BitDepthReduction);
    p.Send(ICAP_BITDEPTHREDUCTION, m.BitDepthReduction, (compliance & 0x1) != 0);
    WORD depth = GetReadBitDepthEx(nullptr, 0, W, WorkingParamEx);
    // With both low compliance bits set, the pixel type is read back from the library, because an
    // application may have negotiated one that differs from the settings. If that is RGB, the
    // depth is computed again to match it.
    if ((compliance & 0x3) == 0x3) {
        WORD current = 0;
        supportlib::CAP_GetSettingData(ICAP_PIXELTYPE, &current);
        if (current == TWPT_RGB) depth = GetReadBitDepth(WorkingParamEx, nullptr, 0, W);
    }
    p.Init(ICAP_BITDEPTH, depth);
    m.Units = 0;
    const DWORD feeder = R.PaperSupply == 0 ? 1 : 0;
    m.FeederEnabled = feeder;
    p.Init(CAP_FEEDERENABLED, feeder);
    // The default is set only when no application value has to be kept. Otherwise m.Indicators
    // keeps its earlier value, and that is what the row below sends unless the Publisher skips it.
    if (!(keepIndicators && FindCapValue(CAP_INDICATORS) == 1)) {
        m.Indicators = 1;  // "DefaultShowIndicator": no key in this build's settings table, on
        m.IndicatorWord = 0;
    }
    p.Init(CAP_INDICATORS, m.Indicators);
    m.Compression = TWCP_NONE;
    p.Init(ICAP_COMPRESSION, WORD{TWCP_NONE});
    if (model::ModelKind() == 4) m.CcittKFactor = 0;
    PublishCommonRows(p, R);
    return 0;
}

DWORD CapPublishingFlag = 0;

int PublishSlotToCaps(const ImageSlotParam& record) {
    if (!IsSupportDllBound()) return kNothingPublished;
    CapabilityModuleValues& m = CapabilityValues();
    const DWORD compliance = CapNegotiation().ComplianceLevel;
    // With keep set to false, no row of a slot pass gives way to an application value.
    Publisher p(false, true);
    m.BitDepthReduction = GetBitDepthReduction(m.BitDepthReduction);
    p.Init(ICAP_BITDEPTHREDUCTION, m.BitDepthReduction);
    const WORD pixelType = PixelTypeOfComposition(record.ImageComposition);
    p.Update(ICAP_PIXELTYPE, pixelType);
    m.PixelType = pixelType;
    WORD depth = 1;
    if (pixelType == TWPT_GRAY) depth = WorkingParam.ImageComposition == 8 ? 4 : 8;
    if (pixelType == TWPT_RGB) depth = 8;
    if (pixelType == TWPT_PALETTE) depth = WorkingParam.ImageComposition == 7 ? 4 : 8;
    p.Send(ICAP_BITDEPTH, depth, (compliance & 0x2) != 0);
    p.Init(ICAP_UNITS, WORD{0});
    // Only PaperSupply 1 turns the feeder off here. The result also sets automatic feeding, so the
    // two go out equal.
    const DWORD feeder = record.PaperSupply == 1 ? 0 : 1;
    m.FeederEnabled = m.AutoFeed = feeder;
    p.Init(CAP_FEEDERENABLED, feeder);
    p.Init(CAP_AUTOFEED, feeder);
    m.IndicatorWord = 0;
    p.Init(CAP_INDICATORS, m.Indicators);
    // Compression and indicators are republished from the module values; unlike
    // PublishSettingsToCaps, this pass does not put them back to defaults first.
    p.Init(ICAP_COMPRESSION, m.Compression);
    PublishCommonRows(p, record);
    return 0;
}

WORD ResetVolatileCapabilities() {
    if (!IsSupportDllBound()) return TWRC_FAILURE;
    CapabilityModuleValues& m = CapabilityValues();
    auto reset = [](WORD cap) {
        // MSG_RESET needs only the capability id, so the container type is left open and the
        // handle is null.
        TW_CAPABILITY c{cap, TWON_DONTCARE16, nullptr};
        supportlib::CAP_CapsOperation(MSG_RESET, &c);
    };
    auto init = [](WORD cap, auto value) { supportlib::CAP_InitCapability(cap, &value); };
    auto update = [](WORD cap, auto value) { supportlib::CAP_SetUpdatingData(cap, &value); };
    // The library writes straight into the referenced variable, so its type must have the width of
    // the capability.
    auto read = [](WORD cap, auto& out) { supportlib::CAP_GetSettingData(cap, &out); };
    m.AutoFeed = WorkingParam.PaperSupply == 0 ? 1 : 0;
    init(CAP_AUTOFEED, m.AutoFeed);
    WorkingParam.OutErrorMsg = 1;
    m.ErrorMessageMode = 0;
    init(CAP_EXT_OUTERRORMSG, WORD{1});
    update(CAP_EXT_OUTERRORMSG2, WORD{0});
    reset(CAP_EXT_PAUSESCANNING);
    m.SelectedScanner = 0;
    init(CAP_EXT_SELSCANNER, DWORD{0});
    reset(CAP_EXT_TWCPLLEVEL);
    // Read back at once because the publishing functions choose between initialising and updating
    // by this level.
    read(CAP_EXT_TWCPLLEVEL, CapNegotiation().ComplianceLevel);
    reset(CAP_EXT_VIRTUALDUPLEX);
    EndorserSettingRecord* e = EndorserSettings();
    // When endorsing is off, it is switched on in both the record and the library while the
    // printer index and mode are reset, then switched off in both again. Already enabled endorsing
    // skips the block and keeps its index and mode.
    if ((model::Row().EndorserFlags & 0x333) != 0 && e[0].EnableEndorse == 0) {
        e[0].EnableEndorse = 1;
        update(CAP_PRINTERENABLED, DWORD{1});
        reset(CAP_PRINTERINDEX);
        read(CAP_PRINTERINDEX, m.EndorserIndex);
        reset(CAP_PRINTERMODE);
        e[0].EnableEndorse = 0;
        update(CAP_PRINTERENABLED, DWORD{0});
    }
    // Every copy of the endorser record is cleared, not just the first one, whose string is
    // published next.
    for (int i = 0; i < kEndorserSettingCopies; ++i) std::memset(e[i].EndorseString, 0, sizeof e[i].EndorseString);
    supportlib::CAP_InitCapability(CAP_PRINTERSTRING, e[0].EndorseString);
    reset(CAP_XFERCOUNT);
    reset(ICAP_CCITTKFACTOR);
    read(ICAP_CCITTKFACTOR, m.CcittKFactor);
    const WORD index = WorkingParamEx.DitherIndex;
    char* names[8] = {WorkingParamEx.DownloadDither1, WorkingParamEx.DownloadDither2, WorkingParamEx.DownloadDither3,
                      WorkingParamEx.DownloadDither4, WorkingParamEx.DownloadDither5, WorkingParamEx.DownloadDither6,
                      WorkingParamEx.DownloadDither7, WorkingParamEx.DownloadDither8};
    // Only the selected dither name is cleared and published. An index outside the table leaves
    // all eight names alone.
    if (index < 8) {
        std::memset(names[index], 0, 256);
        supportlib::CAP_InitCapability(ICAP_CUSTHALFTONE, names[index]);
    }
    reset(ICAP_EXT_RQMX_CHECK);
    read(ICAP_EXT_RQMX_CHECK, CapNegotiation().ImageQualityCheck);
    reset(ICAP_EXT_RQMX_STATE);
    reset(ICAP_EXT_LENGTHDETECTION);
    WORD lengthDetection = 0;
    read(ICAP_EXT_LENGTHDETECTION, lengthDetection);
    // The value read from the library passes through the model override while it is still in the
    // local variable.
    ApplyModelOverride(lengthDetection);
    reset(ICAP_EXT_MULTIFEEDERRORMODE);
    reset(ICAP_IMAGEFILEFORMAT);
    read(ICAP_IMAGEFILEFORMAT, m.FileFormat);
    reset(ICAP_JPEGPIXELTYPE);
    init(ICAP_PIXELFLAVOR, m.PixelFlavor);
    reset(ICAP_UNDEFINEDIMAGESIZE);
    read(ICAP_UNDEFINEDIMAGESIZE, m.UndefinedSize);
    m.Units = 0;
    init(ICAP_UNITS, WORD{0});
    m.XferMech = 0;
    init(ICAP_XFERMECH, WORD{0});
    return TWRC_SUCCESS;
}
