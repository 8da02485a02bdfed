// Carrying capability values into the scan-parameter records.
#include "vazazu/scanctl/caps/CapabilityApply.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapStore.h"
#include "vazazu/scanctl/caps/CapValueConverters.h"
#include "vazazu/scanctl/caps/DatCapability.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/ColorProfiles.h"
#include "vazazu/scanctl/params/FeaturePredicates.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/ScanWindowSteps.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/params/SlotRecordSets.h"
#include "vazazu/scanctl/scan/PaperWait.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "source/core/CustomVocabulary.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Text.h"
#include "platform/twain/Twain.h"

#include <cmath>
#include <cstring>

namespace {

constexpr WORD kCapExtPreScan = 0x80D6;
constexpr WORD kCapExtStapleDetection = 0x80DC;
constexpr WORD kCapExtPanelDisable = 0x8118;

// One row ties a capability id to the form in which its value is read back from the library.
struct KindRow {
    WORD cap;
    CapValueKind kind;
};

using K = CapValueKind;
// The table of ids that ApplyCapabilityValue accepts; an id without a row is refused before its
// value is read. The kind must agree with the CapBuffer member that the id's case uses, for
// example `real` for K::Real.
constexpr KindRow kValueKinds[] = {
    // Kind 0: u16.
    {ICAP_PIXELTYPE, K::U16}, {ICAP_PIXELFLAVOR, K::U16}, {ICAP_BITDEPTHREDUCTION, K::U16}, {ICAP_BITDEPTH, K::U16},
    {ICAP_COMPRESSION, K::U16}, {ICAP_CCITTKFACTOR, K::U16}, {ICAP_SUPPORTEDSIZES, K::U16},
    {ICAP_HALFTONES, K::U16}, {ICAP_UNITS, K::U16}, {CAP_XFERCOUNT, K::U16}, {ICAP_IMAGEFILEFORMAT, K::U16},
    {CAP_JOBCONTROL, K::U16}, {ICAP_XFERMECH, K::U16}, {CAP_DUPLEX, K::U16}, {CAP_EXT_OUTERRORMSG, K::U16},
    {ICAP_ORIENTATION, K::U16}, {CAP_EXT_READAHEAD, K::U16}, {CAP_CLEARBUFFERS, K::U16},
    {ICAP_EXT_BACKSIDEROTAION, K::U16}, {ICAP_BITORDERCODES, K::U16}, {ICAP_PIXELFLAVORCODES, K::U16},
    {ICAP_FLIPROTATION, K::U16}, {ICAP_JPEGPIXELTYPE, K::U16}, {ICAP_JPEGQUALITY, K::U16},
    {ICAP_LIGHTSOURCE, K::U16}, {ICAP_OVERSCAN, K::U16}, {ICAP_NOISEFILTER, K::U16},
    {CAP_FEEDERALIGNMENT, K::U16}, {CAP_FEEDERORDER, K::U16}, {ICAP_EXT_BACKGROUNDCOLOR, K::U16},
    {ICAP_EXT_OVERSCAN, K::U16}, {CAP_PRINTER, K::U16}, {CAP_PRINTERMODE, K::U16},
    {CAP_EXT_DOUBLEFEEDCONTROL, K::U16}, {CAP_EXT_FEEDSIDEORDER, K::U16}, {ICAP_EXT_QTABLE, K::U16},
    {CAP_EXT_VIRTUALDUPLEX, K::U16}, {CAP_EXT_VIRTUALDUPLEXSELECTED, K::U16}, {ICAP_EXT_HOLEPUNCHREMOVAL, K::U16},
    {ICAP_EXT_MULTIIMAGESETTING, K::U16}, {ICAP_EXT_COLOREMPHASIS, K::U16}, {ICAP_EXT_CACHEMODE, K::U16},
    {ICAP_EXT_ENDORSERCOUNTERSTEP, K::U16}, {ICAP_EXT_CARRIERSHEET, K::U16}, {ICAP_EXT_SPLITIMAGE, K::U16},
    {ICAP_EXT_CROPPRIORITY, K::U16}, {CAP_EXT_PREPICK, K::U16}, {CAP_EXT_PAPERPROTECTION, K::U16},
    {CAP_EXT_HWCOMPRESSION, K::U16}, {ICAP_EXT_OVER_UNDER_CROP, K::U16}, {ICAP_EXT_OVER_UNDER_CROPSIZE, K::U16},
    {CAP_EXT_SYNCHRONOUSEJECTION, K::U16}, {ICAP_EXT_BINMODE, K::U16}, {ICAP_EXT_STVQVARIANCE, K::U16},
    {ICAP_EXT_LENGTHDETECTION, K::U16}, {CAP_EXT_HIGHQUALITYPRINT, K::U16}, {CAP_EXT_OFFMODE, K::U16},
    {CAP_EXT_OUTERRORMSG2, K::U16}, {CAP_EXT_ABNORMALSKEWCHECK_ENABLED, K::U16},
    {CAP_EXT_VERTLINEMASK_ENABLED, K::U16}, {ICAP_EXT_POLLINGSCANBTN_ERR, K::U16},
    {CAP_EXT_JPEGCOMPRESSION_CONTROL, K::U16},
    // Kind 1: u32.
    {ICAP_EXT_PAPERWIDTH, K::U32}, {ICAP_EXT_PAPERLENGTH, K::U32}, {CAP_ENDORSER, K::U32},
    {CAP_MAXBATCHBUFFERS, K::U32}, {CAP_EXT_MAXBUFFERSIZE, K::U32}, {ICAP_AUTODISCARDBLANKPAGES, K::U32},
    {CAP_PRINTERINDEX, K::U32}, {ICAP_EXT_LONGPAGEWIDTH, K::U32}, {ICAP_EXT_LONGPAGELENGTH, K::U32},
    {ICAP_EXT_RQMX_CHECK, K::U32}, {ICAP_EXT_RQMX_STATE, K::U32}, {CAP_EXT_TWCPLLEVEL, K::U32},
    {CAP_EXT_PAUSESTATE, K::U32}, {ICAP_EXT_MULTIFEED_MODECHANGE_PAPERLENGTH, K::U32},
    {kCapExtPanelDisable, K::U32},
    // Kind 2: BOOL.
    {CAP_FEEDERENABLED, K::Bool}, {CAP_CLEARPAGE, K::Bool}, {CAP_FEEDPAGE, K::Bool}, {CAP_REWINDPAGE, K::Bool},
    {CAP_INDICATORS, K::Bool}, {CAP_AUTOFEED, K::Bool}, {ICAP_UNDEFINEDIMAGESIZE, K::Bool},
    {CAP_EXT_DUALSIDE, K::Bool}, {CAP_DUPLEXENABLED, K::Bool}, {CAP_ENABLEDSUIONLY, K::Bool},
    {CAP_EXT_SELSCANNER, K::Bool}, {CAP_CUSTOMDSDATA, K::Bool}, {ICAP_EXTIMAGEINFO, K::Bool},
    {CAP_AUTOSCAN, K::Bool}, {ICAP_AUTOMATICDESKEW, K::Bool}, {ICAP_AUTOMATICBORDERDETECTION, K::Bool},
    {CAP_PRINTERENABLED, K::Bool}, {ICAP_EXT_LONGPAGE, K::Bool}, {CAP_REACQUIREALLOWED, K::Bool},
    {ICAP_EXT_MULTIIMAGEMODE, K::Bool}, {ICAP_AUTOMATICROTATE, K::Bool}, {kCapExtPreScan, K::Bool},
    {CAP_EXT_FEEDALERT, K::Bool}, {kCapExtStapleDetection, K::Bool}, {CAP_EXT_PAUSESCANNING, K::Bool},
    // Kind 3: double.
    {ICAP_XRESOLUTION, K::Real}, {ICAP_YRESOLUTION, K::Real}, {ICAP_THRESHOLD, K::Real}, {ICAP_BRIGHTNESS, K::Real},
    {ICAP_CONTRAST, K::Real}, {ICAP_GAMMA, K::Real}, {ICAP_XSCALING, K::Real}, {ICAP_YSCALING, K::Real},
    {ICAP_MINIMUMWIDTH, K::Real}, {ICAP_MINIMUMHEIGHT, K::Real}, {ICAP_ROTATION, K::Real},
    {ICAP_HIGHLIGHT, K::Real}, {ICAP_SHADOW, K::Real}, {ICAP_EXT_BRIGHTNESS, K::Real},
    {ICAP_EXT_THRESHOLD, K::Real}, {ICAP_EXT_CONTRAST, K::Real}, {ICAP_EXT_ATVQTHRESHOLD, K::Real},
    // Kinds 4-6.
    {ICAP_CUSTHALFTONE, K::Text}, {CAP_PRINTERSTRING, K::Text}, {CAP_PRINTERSUFFIX, K::Text},
    {ICAP_FRAMES, K::Frame}, {ICAP_FILTER, K::Record}, {CAP_DEVICEEVENT, K::Record},
};
// Adding or removing a row means changing this number too, which catches a row lost or doubled by
// an edit.
static_assert(std::size(kValueKinds) == 125);

// A value buffer wide enough for every kind.
union CapBuffer {
    // The members overlay the same bytes, so a value must be read through the member of its own
    // kind. The buffer is cleared before use, so a value narrower than the member read is extended
    // with zeros.
    WORD u16;
    DWORD u32;
    LONG i32;
    double real;
    char text[256];
    TW_FRAME frame;
    // The largest member, which sets the size of the union; the record kinds are picked out of it
    // by byte offset.
    BYTE raw[512];
};

bool HasAdf() { return (model::SourceFlags() & 0xE) != 0; }
bool HasDuplexUnit() { return model::DuplexUnit() != 0; }
// True for a non-zero output mode code other than 22. Callers then remember the value in
// CapabilityValues() where they keep one, but leave the image settings in the records alone.
bool OtherOutputModeThan22() {
    const WORD c = GetImageOutputMode() & kOutputModeCodeMask;
    return c != 0 && c != 22;
}
// Rounds a non-negative value by adding 0.555 and truncating, so a fraction of about .445 or more
// goes up: 300.4 becomes 300 and 300.45 becomes 301. The offset also absorbs a value that lies
// slightly below a whole number. Signed levels such as brightness do their own rounding.
WORD MadeWhole(double v) { return static_cast<WORD>(static_cast<LONG>(v + 0.555)); }

bool RgbCommonKept() {
    // The "IsNotRGBCommon" setting has no key in this build's settings table: off.
    return false;
}

// The three side records with their extensions.
struct SidePair {
    // Both pointers refer to global records and own nothing.
    ImageSlotParam* r;
    ImageSlotParamEx* x;
};
// The order is working, front, back. ApplyPixelType fills its `binary` array by this index and
// ApplyBitDepthReductionRead reads it by the same index, so the two must go on using one order.
SidePair kSides[] = {{&WorkingParam, &WorkingParamEx},
                     {&FrontSideStore.param, &FrontSideStore.ex},
                     {&BackSideStore.param, &BackSideStore.ex}};

// Tells whether a record's settings make black and white out of a gray image. ApplyPixelType then
// keeps such a record in gray instead of giving it the black-and-white pixel type.
bool BwAsBinarisedGray(const ImageSlotParam& r, const ImageSlotParamEx& x) {
    return (r.ImageComposition == 2 && r.ExecMondrel != 0) || (r.ExecMondrelS != 0 && x.AutoMode == 2);
}

// Reads ICAP_BITDEPTHREDUCTION back as the module's reduction and applies
// it: to the side records whose pixel type became black and white (`sides`,
// the per-side form of a duplex scan with its own settings per side), else
// to the three side records.
void ApplyBitDepthReductionRead(const bool* sides) {
    WORD reduction = 0;
    supportlib::CAP_GetSettingData(ICAP_BITDEPTHREDUCTION, &reduction);
    // Remembered before the output mode test, so the value is kept even when the records are left
    // untouched.
    CapabilityValues().BitDepthReduction = reduction;
    if (OtherOutputModeThan22()) return;
    if (sides == nullptr) {
        // Without a per-side selection the reduction goes through the common setter; with one,
        // only the records marked in `sides` are touched, so a side kept in gray does not receive
        // a binary reduction.
        ApplyBitDepthReduction(reduction);
        return;
    }
    for (size_t i = 0; i < std::size(kSides); ++i)
        if (sides[i]) ApplyBitDepthReductionTo(reduction, *kSides[i].r, *kSides[i].x);
}

// Applies a pixel type in one of two ways. In a duplex scan with SetSameDuplex non-zero, each side
// record is judged by its own settings; otherwise the working record decides for all. With
// TWPT_BW, for example, a front side that binarises gray gets TWPT_GRAY while the back side gets
// TWPT_BW, and only the back side is marked for the bit depth reduction.
void ApplyPixelType(WORD v) {
    CapabilityValues().PixelType = v;
    const WORD mode = GetImageOutputMode() & kOutputModeCodeMask;
    if (mode != 0 && mode != 22) return;
    const bool perSide = IsDuplexSelected() && WorkingParam.SetSameDuplex != 0;
    bool binary[std::size(kSides)] = {};
    if (perSide) {
        for (size_t i = 0; i < std::size(kSides); ++i) {
            SidePair& s = kSides[i];
            const bool asGray = v == TWPT_BW && BwAsBinarisedGray(*s.r, *s.x);
            SetSlotPixelType(*s.r, asGray ? TWPT_GRAY : v);
            binary[i] = v == TWPT_BW && !asGray;
        }
    } else if (!(v == TWPT_BW && BwAsBinarisedGray(WorkingParam, WorkingParamEx))) {
        SetImageModeFromIndex(v);
    }
    // The reduction follows the pixel type because `binary` is known only after each side has been
    // decided; it is read afresh from the library, since it may have been set before the pixel
    // type was.
    if (v == TWPT_BW) ApplyBitDepthReductionRead(perSide ? binary : nullptr);
}

// Selects a downloaded dither pattern by name from the eight name slots of the working extension.
// An empty name only clears CustomPattern; a model without dither download ignores the name.
void ApplyCustomHalftone(const char* name) {
    CapabilityModuleValues& m = CapabilityValues();
    if (name[0] == 0) {
        m.CustomPattern = 0;
        return;
    }
    if (model::Row().DitherDownloadSupport == 0) return;
    ForThree([](ImageSlotParam& r) { r.HalfTone = 4; });
    char* names[8] = {WorkingParamEx.DownloadDither1, WorkingParamEx.DownloadDither2, WorkingParamEx.DownloadDither3,
                      WorkingParamEx.DownloadDither4, WorkingParamEx.DownloadDither5, WorkingParamEx.DownloadDither6,
                      WorkingParamEx.DownloadDither7, WorkingParamEx.DownloadDither8};
    // A name already present, in any letter case, reuses its slot, so that setting the same
    // pattern again takes no second one.
    int index = -1;
    for (int i = 0; i < 8 && index < 0; ++i)
        if (plat::EqualsNoCase(names[i], name)) index = i;
    if (index < 0) {
        // A new name takes the first empty slot. When all eight are taken, index 0 stays and the
        // first name is overwritten.
        index = 0;
        for (int i = 0; i < 8; ++i)
            if (names[i][0] == 0) {
                index = i;
                break;
            }
        // The whole slot is cleared before the copy so that nothing of a longer earlier name
        // remains behind the new one; the copy is given 255 of the 256 bytes, which leaves room
        // for the terminator.
        std::memset(names[index], 0, 256);
        plat::CopyPadded(names[index], 255, name);
    }
    ForThreeExtensions([&](ImageSlotParamEx& x) { x.DitherIndex = static_cast<WORD>(index); });
    // Puts the library's reduction in step with the module's. The value 2 is TWAIN's
    // TWBR_CUSTHALFTONE; if only the module's copy changed, the next ApplyBitDepthReductionRead
    // would bring the library's older reduction back.
    const WORD two = 2;
    supportlib::CAP_InitCapability(ICAP_BITDEPTHREDUCTION, &two);
    m.BitDepthReduction = 2;
    m.CustomPattern = 1;
}

// The library's X resolution into every slot: the Y resolution follows it
// on a model that ties Y to X (the library's Y is then X's); otherwise the
// library's own Y resolution, which the application set, goes into the
// records beside it.
void ApplyResolution(WORD x) {
    // The working Y resolution is the fallback for the case where the library reports no positive
    // value.
    WORD y = WorkingParam.YResolution;
    if ((model::ResolutionFlags() & 0x3) != 0) {
        y = x;
    } else {
        double libraryY = 0;
        supportlib::CAP_GetSettingData(ICAP_YRESOLUTION, &libraryY);
        if (libraryY > 0) y = MadeWhole(libraryY);
        SetYResolutionAllSlots(y);
    }
    // Packed with X in the low word and Y in the high word: 300 by 200 is 0x00C8012C.
    SetResolutionAllSlots(static_cast<DWORD>(x) | (static_cast<DWORD>(y) << 16));
}

// PaperSupply becomes 0 for the feeder and 1 otherwise. A model without a feeder gets 1 whatever
// the application asked for, while FeederEnabled still keeps the requested value.
void ApplyFeederEnabled(DWORD v) {
    CapabilityValues().FeederEnabled = v;
    WORD supply = 1;
    if (HasAdf()) {
        // Back-side scanning is dropped when the feeder is switched off. The test reads
        // WorkingParam before PaperSupply is changed, and the write goes to every record to keep
        // them alike.
        if (v == 0 && WorkingParam.BackSide != 0) ForEveryRecord([](ImageSlotParam& r) { r.BackSide = 0; });
        supply = v == 0 ? 1 : 0;
    }
    ForEveryRecord([&](ImageSlotParam& r) { r.PaperSupply = supply; });
    // Comes last, so that the variant is resolved with the new paper supply already in the
    // records.
    ResolveModelVariant();
}

// Without a duplex unit the request is stored as 0, and CapabilityValues().Duplex receives that
// result instead of the request.
void ApplyDuplexEnabled(DWORD v) {
    const WORD d = HasDuplexUnit() ? static_cast<WORD>(v != 0 ? 1 : 0) : 0;
    ForEveryRecord([&](ImageSlotParam& r) { r.DoubleSide = d; });
    CapabilityValues().Duplex = d;
    // BackSide and DoubleSide are kept from being on together: asking for duplex clears BackSide
    // here, and ApplyBackOrder clears DoubleSide when it sets BackSide.
    if (v != 0 && WorkingParam.BackSide != 0) ForEveryRecord([](ImageSlotParam& r) { r.BackSide = 0; });
}

// Sets one dimension at a time; the other keeps what it had, so a full custom size takes both
// capabilities, in either order.
void ApplyPaperDimension(WORD cap, DWORD v) {
    const bool width = cap == ICAP_EXT_PAPERWIDTH;
    ForEveryRecord([&](ImageSlotParam& r) { (width ? r.CustomWidth : r.CustomLength) = v; });
    // In carrier-sheet mode 3 the paper stays the carrier sheet: the custom dimension is
    // remembered in the records, but paper size and scan region are not replaced by it.
    if (GetCarrierSheetMode3State() != 0) {
        if (const PaperSizeEntry* e = FindPaperSizeEntry(kPaperCarrierSheet)) CurrentPaperEntry = *e;
        return;
    }
    ForEveryRecord([&](ImageSlotParam& r) {
        r.PaperSize = kPaperCustom;
        r.RegionLeft = r.RegionTop = 0;
        (width ? r.RegionWidth : r.RegionLength) = v;
    });
    // The table entry itself is changed through the pointer, and only then copied to
    // CurrentPaperEntry. A later lookup of the custom size therefore finds the new dimension as
    // well.
    PaperSizeEntry* custom = FindPaperSizeEntry(kPaperCustom);
    (width ? custom->Width : custom->Length) = v;
    CurrentPaperEntry = *custom;
}

// Does nothing unless LongPage is already on, so ICAP_EXT_LONGPAGE has to be applied before the
// two sizes.
void ApplyLongPageSize(WORD cap, DWORD v) {
    if (WorkingParam.LongPage == 0) return;
    ResolveModelVariant();
    const MaxSizeRow& row = MaxSizeOfType(10);
    // The table's maximum is in units ten times coarser than `v`, so a row width of 1200 limits
    // `v` to 12000. A limit of 0 means that there is none.
    const DWORD limit = 10 * (cap == ICAP_EXT_LONGPAGEWIDTH ? row.width : row.length);
    if (limit != 0 && v > limit) v = limit;
    ForEveryRecord([&](ImageSlotParam& r) { (cap == ICAP_EXT_LONGPAGEWIDTH ? r.LongPageWidth : r.LongPageLength) = v; });
}

// A value the model cannot carry out is written as 0 instead of being ignored: anything above 4,
// anything on a model with no multifeed flags, and 1 when flag bit 0 is missing.
void ApplyDoubleFeedControl(WORD v) {
    const WORD word = model::MultifeedFlags();
    const bool ok = word != 0 && v <= 4 && (v != 1 || (word & 0x1) != 0);
    ForEveryRecord([&](ImageSlotParam& r) { r.DoubleFeed = ok ? v : 0; });
}

// The two feeding-order capabilities use different codes for the same choice, so the caller passes
// the codes for front and back. A value equal to neither changes nothing. Choosing the back also
// switches off long pages and duplex in the same pass over the records.
void ApplyBackOrder(WORD v, WORD front, WORD back) {
    if (v == front) ForEveryRecord([](ImageSlotParam& r) { r.BackSide = 0; });
    if (v == back)
        ForEveryRecord([](ImageSlotParam& r) {
            r.BackSide = 1;
            r.LongPage = 0;
            r.DoubleSide = 0;
        });
}

// Two capabilities share OutErrorMsg and ErrorMessageMode, so the one applied last wins.
// CAP_EXT_OUTERRORMSG2 stores its value as the mode and turns the flag on only for 0.
// CAP_EXT_OUTERRORMSG works the other way: 0 and 2 pick a fixed mode with the flag off, and every
// other value clears the mode with the flag on.
void ApplyErrorMessage(WORD cap, WORD v) {
    WORD out = 1;
    if (cap == CAP_EXT_OUTERRORMSG2) {
        CapabilityValues().ErrorMessageMode = v;
        out = v == 0 ? 1 : 0;
    } else if (v == 0) {
        CapabilityValues().ErrorMessageMode = 0x8C01;
        out = 0;
    } else if (v == 2) {
        CapabilityValues().ErrorMessageMode = 0x0C01;
        out = 0;
    } else {
        CapabilityValues().ErrorMessageMode = 0;
    }
    ForEveryRecord([&](ImageSlotParam& r) { r.OutErrorMsg = out; });
}

// An empty string, or a model with none of the tested endorser flags, leaves the present string as
// it is, so a string cannot be erased through this function.
void ApplyPrinterString(const char* text) {
    if (text[0] == 0 || (model::Row().EndorserFlags & 0x333) == 0) return;
    for (int i = 0; i < kEndorserSettingCopies; ++i) {
        char* out = EndorserSettings()[i].EndorseString;
        std::memset(out, 0, sizeof EndorserSettings()[i].EndorseString);
        // The copy takes at most 86 characters and brings no terminator; the zeros written just
        // before end a shorter text.
        std::memcpy(out, text, strnlen(text, 86));
    }
    // With split images available the text also goes into the three extensions, there with a limit
    // of 84 characters.
    if (IsSplitImageAvailable(0))
        ForThreeExtensions([&](ImageSlotParamEx& x) {
            std::memset(x.DEndoString, 0, sizeof x.DEndoString);
            std::memcpy(x.DEndoString, text, strnlen(text, 84));
        });
}

}  // namespace

CapabilityModuleValues& CapabilityValues() {
    // A local static is built on the first call, so the values can be used from any initialiser
    // without regard to the order in which files are initialised. All callers share this one
    // object.
    static CapabilityModuleValues values;
    return values;
}

// `kind` may be null when the caller only wants to know whether the id is known. For an unknown id
// it is left unwritten, so it must not be read after a false result.
bool FindCapValueKind(WORD cap, CapValueKind* kind) {
    for (const KindRow& r : kValueKinds)
        if (r.cap == cap) {
            if (kind) *kind = r.kind;
            return true;
        }
    return false;
}

int CapValueKindCount() { return static_cast<int>(std::size(kValueKinds)); }

// ---- Value setters.

void SetThreshold(WORD v) {
    // Limits the threshold to 1..255: 0 becomes 1, and 256 or more becomes 255.
    const WORD t = v == 0 ? 1 : (v >= 256 ? 255 : v);
    ForFive([&](ImageSlotParam& r) { r.Threshold = r.Threshold_ncs = t; });
}
void SetThresholdAll(WORD v) {
    SetThreshold(v);
    // Read back from the working record rather than taken from `v`, so that the multi-image slots
    // get the limited value. SetThreshold has to run first.
    const WORD t = WorkingParam.Threshold;
    ForSlots([&](ImageSlotParam& r) { r.Threshold = r.Threshold_ncs = t; });
}

namespace {
// Shared by brightness and contrast: `main` writes the level of a record and `channels` writes the
// red, green and blue levels of an extension, both with the same stored number.
template <typename Main, typename Channels>
void SetLevel(WORD v, Main main, Channels channels) {
    // Shifts a signed level to an unsigned one. A level of -20 arrives as the WORD 0xFFEC; adding
    // 128 and cutting to 16 bits gives 108. The range -127..127 becomes 1..255, with 128 as
    // neutral.
    const WORD stored = static_cast<WORD>(v + 128);
    const bool keepCommon = IsModelCapabilityBit(0x80000038) && RgbCommonKept();
    ForFive([&](ImageSlotParam& r) { main(r, stored); });
    ForFiveExtensions([&](ImageSlotParamEx& x) {
        channels(x, stored);
        if (!keepCommon) x.RGBCommon = 0;
    });
}
}  // namespace

WORD LimitOverUnderCropSize(DWORD v) {
    // A model limit of 0 means no limit. The last step then still caps at 0xFFFF, because a plain
    // cast would wrap: 70000 would turn into 4464.
    const DWORD largest = model::Row().Field422;
    if (largest != 0 && v > largest) v = largest;
    return static_cast<WORD>(v > 0xFFFF ? 0xFFFF : v);
}

void SetBrightness(WORD v) {
    SetLevel(v, [](ImageSlotParam& r, WORD s) { r.Brightness = r.Brightness_ncs = s; },
             [](ImageSlotParamEx& x, WORD s) {
                 x.BrightnessRed = x.BrightnessGreen = x.BrightnessBlue = s;
                 x.BrightnessRed_ncs = x.BrightnessGreen_ncs = x.BrightnessBlue_ncs = s;
             });
}
void SetBrightnessAll(WORD v) {
    SetBrightness(v);
    // This is the stored form with the 128 already added; passing `v` to the slots would leave
    // them without the shift.
    const WORD s = WorkingParam.Brightness;
    ForSlots([&](ImageSlotParam& r) { r.Brightness = r.Brightness_ncs = s; });
    ForSlotExtensions([&](ImageSlotParamEx& x) { x.RGBCommon = 0; });
}
void SetContrast(WORD v) {
    SetLevel(v, [](ImageSlotParam& r, WORD s) { r.Contrast = r.Contrast_ncs = s; },
             [](ImageSlotParamEx& x, WORD s) {
                 x.ContrastRed = x.ContrastGreen = x.ContrastBlue = s;
                 x.ContrastRed_ncs = x.ContrastGreen_ncs = x.ContrastBlue_ncs = s;
             });
}
void SetContrastAll(WORD v) {
    SetContrast(v);
    // As with brightness, the slots copy the shifted level that SetContrast has just stored.
    const WORD s = WorkingParam.Contrast;
    ForSlots([&](ImageSlotParam& r) { r.Contrast = r.Contrast_ncs = s; });
    ForSlotExtensions([&](ImageSlotParamEx& x) { x.RGBCommon = 0; });
}
// Unlike brightness and contrast, the value is stored as it comes, without the shift by 128, and
// RGBCommon is not touched. SetShadow does the same.
void SetHighlight(WORD v) {
    ForFiveExtensions([&](ImageSlotParamEx& x) {
        x.HighlightRed = x.HighlightGreen = x.HighlightBlue = v;
        x.HighlightRed_ncs = x.HighlightGreen_ncs = x.HighlightBlue_ncs = v;
    });
}
void SetShadow(WORD v) {
    ForFiveExtensions([&](ImageSlotParamEx& x) {
        x.ShadowRed = x.ShadowGreen = x.ShadowBlue = v;
        x.ShadowRed_ncs = x.ShadowGreen_ncs = x.ShadowBlue_ncs = v;
    });
}
void SetGamma(double v) {
    // The channel fields hold gamma in tenths, rounded like MadeWhole: 2.2 gives 22, and 1.85
    // gives 19 because 18.5 + 0.555 passes 19. GammaCorrection keeps the exact value beside them.
    const WORD tenths = static_cast<WORD>(static_cast<LONG>(v * 10 + 0.555));
    const bool keepCommon = IsModelCapabilityBit(0x80000038) && RgbCommonKept();
    ForFiveExtensions([&](ImageSlotParamEx& x) {
        x.GammaCorrection = v;
        x.GammaPattern = 5;
        x.GammaRed = x.GammaGreen = x.GammaBlue = tenths;
        x.GammaRed_ncs = x.GammaGreen_ncs = x.GammaBlue_ncs = tenths;
        if (!keepCommon) x.RGBCommon = 0;
    });
}
void SetPunchHoleRemoval(WORD v) {
    ForEveryRecord([&](ImageSlotParam& r) { r.PunchHoleRmove = v; });
}
void SetColorEmphasis(WORD v) {
    ForEveryExtension([&](ImageSlotParamEx& x) { x.SaveColorEmphasis = v; });
}
// Splits a signed step into magnitude and direction. 0xFFFF is -1 and is stored as step 1 with
// mode 1; 3 is stored as step 3 with mode 0. The negation is done in int, so even 0x8000 gives
// 32768 without overflow.
void SetCounterStep(WORD v) {
    CapabilityModuleValues& m = CapabilityValues();
    if ((v & 0x8000) != 0) {
        m.CounterStep = -static_cast<int16_t>(v);
        m.CounterMode = 1;
    } else {
        m.CounterStep = v;
        m.CounterMode = 0;
    }
    // The settings "CounterStep" and "CounterMode" and the two endorser copies.
    const WORD step = static_cast<WORD>(m.CounterStep), mode = static_cast<WORD>(m.CounterMode);
    ImprinterSettings().CounterStep = step;
    ImprinterSettings().CounterMode = mode;
    for (int i = 1; i < kEndorserSettingCopies; ++i) {
        EndorserSettings()[i].CounterStep = step;
        EndorserSettings()[i].CounterMode = mode;
    }
}
// A zero clears ADFPaperCheck but leaves ScannerPanel as it was; a non-zero value sets both.
void SetScannerPanel(WORD v) {
    ForEveryExtension([&](ImageSlotParamEx& x) {
        if (v != 0) x.ScannerPanel = 1;
        x.ADFPaperCheck = v != 0 ? 1 : 0;
    });
}
// Turns the cache mode into a read-ahead path and a hardware cache flag, then lets the scan
// settings and the model overrule the request. The rules run in order and later ones win. An
// unlisted value starts from 0 for both.
void SetCacheModeValue(WORD v) {
    WORD path = 0, hardware = 0;
    switch (v) {
    case 1: path = 1; break;
    case 2: path = 2; break;
    case 3: hardware = 1; break;
    case 4: path = 2, hardware = 1; break;
    default: break;
    }
    const ImageSlotParam& w = WorkingParam;
    // Several images per page, colour detection, blank page skipping and separate settings per
    // side each force path 2. With blank skipping on, a request for mode 1 therefore ends as path
    // 2.
    if (w.Multistream != 0 || w.ColorAutoDetect != 0 || WorkingParamEx.BlankSkipEnable != 0 ||
        (model::SideSettingKind() == 2 && w.SetSameDuplex != 0))
        path = 2;
    if (model::BufferedRead() == 0) hardware = 0;
    const WORD code = GetImageOutputMode() & kOutputModeCodeMask;
    // Comes after the general rules because it replaces both results for this model kind and these
    // output modes, whatever mode was requested.
    if (model::ModelKind() == 15 && code >= 19 && code <= 21) {
        path = 2;
        hardware = model::BufferedRead() != 0 ? 1 : 0;
    }
    auto write = [&](ImageSlotParam& r) {
        r.ReadAhead = path;
        r.HardwareCache = hardware;
    };
    ForThree(write);
    ForSlots(write);
}
// Settings 1 and 2 choose multistream, 3 and 4 choose colour detection, so the two fields are
// never both on. Odd settings use composition 5 and even ones composition 2. Setting 3, for
// example, gives composition 5, Multistream 0 and ColorAutoDetect 1.
void SetMultiImageSetting(WORD v) {
    WORD composition = 0, detect = 0;
    bool on = true;
    switch (v) {
    case 1: composition = 5; break;
    case 2: composition = 2; break;
    case 3: composition = 5, detect = 1; break;
    case 4: composition = 2, detect = 1; break;
    default: on = false; break;
    }
    auto write = [&](ImageSlotParam& r) {
        r.Multistream = on && detect == 0 ? 1 : 0;
        r.ColorAutoDetect = detect;
    };
    ForThree(write);
    ForSlots(write);
    // An unlisted setting, 0 included, switches both features off above and leaves the
    // compositions as they are.
    if (!on) return;
    auto comp = [&](ImageSlotParam& r) {
        r.ImageComposition = composition;
        r.ColorReduce = 0;
    };
    ForThree(comp);
    // Of the four slots only 0 and 2 take the composition. ApplyBackgroundColor pairs slots 0 and
    // 1 with the front and 2 and 3 with the back, so these are the first slot of each side.
    // GetMultiImageSetting later judges by slot 0.
    comp(MultiImageParam.Slot[0]);
    comp(MultiImageParam.Slot[2]);
}
// Rebuilds the setting from the records. The base is 1 when slot 0 holds a colour composition and
// 2 otherwise, and the mode adds an offset: a base of 2 with colour detection gives 4, and with
// Multistream 3 and a non-zero order it gives 14.
WORD GetMultiImageSetting() {
    const ImageSlotParam& w = WorkingParam;
    if (w.Multistream == 0 && w.ColorAutoDetect == 0) return 0;
    const WORD first = IsColorComposition(MultiImageParam.Slot[0].ImageComposition) ? 1 : 2;
    // Colour detection (Multistream 2's form) adds 2; the second multi-image
    // family (Multistream 3) adds 10, or 12 when its order puts the binary
    // image second.
    if (w.ColorAutoDetect != 0 || w.Multistream == 2) return static_cast<WORD>(first + 2);
    if (w.Multistream == 3) return static_cast<WORD>(first + (w.MultiStreamOrder == 0 ? 10 : 12));
    return first;
}

// ---- The special rules.

BOOL ApplyFilterCap(WORD value, WORD cap) {
    // Translates a filter or a light source into the dropout colour code of the records. Only the
    // filter path adapts the code to what the model supports; the light source path stores its
    // translation directly. Returns 0, with nothing written, only for a custom colour without a
    // pattern name.
    WORD code = 1;
    if (cap == ICAP_FILTER) {
        switch (value) {
        case TWFT_RED: code = 3; break;
        case TWFT_GREEN: code = 2; break;
        case TWFT_BLUE: code = 4; break;
        case TWFT_NONE: code = 6; break;
        case TWFT_WHITE: code = 5; break;
        case 0x8001: code = 7; break;
        case 0x8002: code = 8; break;
        case 0x8003: code = 9; break;
        default: code = 1; break;
        }
        // The replacements run in sequence and build on each other. On a model with neither flag
        // 0x8 nor flag 0x8000, TWFT_WHITE starts as 5, becomes 6 for lack of the white lamp and,
        // if 6 is not supported either, ends as 2. Changing the order would let an unsupported
        // code through.
        const DWORD flags = model::DropoutFlags();
        const bool whiteLamp = (flags & 0x8) != 0;
        if (code == 1 && (flags & 0x8000) == 0) code = 2;
        if (code == 5 && !whiteLamp) code = 6;
        if (code == 6 && ((model::ImageFlags() & 0x100) == 0 || model::ModelKind() == 12))
            code = (flags & 0x8000) != 0 ? 1 : (whiteLamp ? 5 : 2);
        if (code >= 7 && code <= 9) {
            if ((flags & 0x4000) != 0 || (model::ModelFlags334() & 0x400) != 0) {
                // A custom colour is defined by its dropout pattern file.
                if (CustomDropoutPatternName(static_cast<WORD>(code - 7))[0] == '\0') return 0;
            } else {
                // A model without custom colours gets a fixed code instead of a refusal.
                code = (flags & 0x8000) != 0 ? 1 : 2;
            }
        }
    } else {
        switch (value) {
        case 0: code = 3; break;
        case 1: code = 2; break;
        case 2: code = 4; break;
        case 4: code = 5; break;
        case 3: code = 6; break;
        default: code = 1; break;
        }
    }
    ForThree([&](ImageSlotParam& r) { r.DropOutColor = code; });
    ForSlots([&](ImageSlotParam& r) { r.DropOutColor = code; });
    return 1;
}

// The way back from the stored dropout colour to the capability value, judged by the low byte
// alone. One table serves both capabilities because TWAIN numbers red, green, blue, none and white
// alike for filters and light sources. A model without dropout flags answers with the remembered
// default.
WORD GetFilterForDropout(WORD cap) {
    const DWORD flags = model::DropoutFlags();
    if (flags == 0) return CapabilityValues().DefaultFilter;
    const WORD d = WorkingParam.DropOutColor & 0xFF;
    // Custom codes are reported only for ICAP_FILTER on a model that has them; in all other cases
    // they read as 3, which is none.
    const bool custom = cap == ICAP_FILTER && ((flags & 0x4000) != 0 || (model::ModelFlags334() & 0x400) != 0);
    switch (d) {
    case 2: return 1;
    case 3: return 0;
    case 4: return 2;
    case 5: return 4;
    case 7: return custom ? 0x8001 : 3;
    case 8: return custom ? 0x8002 : 3;
    case 9: return custom ? 0x8003 : 3;
    case 10: return custom ? 0x8004 : 3;
    default: return 3;
    }
}

// Moves the compositions to ones that suit the compression just chosen. Composition 8, for
// example, becomes 0 under compressions 2 to 5, but 2 under JPEG. Other compressions change
// nothing.
void AdaptCompositionToCompression(WORD c) {
    // In TWAIN 2 to 5 are the CCITT Group 3 and Group 4 codings, which hold only two-level images.
    if (c >= 2 && c <= 5) {
        ForThree([](ImageSlotParam& r) {
            const WORD k = r.ImageComposition;
            if (k == 2 || (k >= 5 && k <= 8)) r.ImageComposition = 0;
        });
    } else if (c == TWCP_JPEG) {
        auto adapt = [](ImageSlotParam& r) {
            switch (r.ImageComposition) {
            case 3: r.ImageComposition = 0; break;
            case 6:
            // ColorReduce is cleared together with the composition it belonged to.
            case 7: r.ImageComposition = 5, r.ColorReduce = 0; break;
            case 8: r.ImageComposition = 2, r.ColorReduce = 0; break;
            default: break;
            }
        };
        ForThree(adapt);
        ForSlots(adapt);
    }
}

// Returns 1 when the mode was applied. Anything but disable and auto, such as a size in bytes,
// returns 0 and changes nothing.
BOOL ApplyAutoDiscardBlankPages(LONG v) {
    if (v == TWBP_DISABLE) {
        ForEveryExtension([](ImageSlotParamEx& x) { x.BlankSkipEnable = 0; });
        return 1;
    }
    if (v == TWBP_AUTO) {
        // The working record's rates are taken by value first, then spread to all records, so that
        // every side skips blanks by the same rates.
        const WORD black = WorkingParam.SkipRateBlack, white = WorkingParam.SkipRateWhite;
        const WORD colors = WorkingParamEx.SkipRateColors;
        ForEveryExtension([&](ImageSlotParamEx& x) {
            x.BlankSkipEnable = 1;
            x.SkipRateColors = colors;
        });
        ForEveryRecord([&](ImageSlotParam& r) {
            // Blank skipping goes with read-ahead path 2, the same rule that SetCacheModeValue
            // keeps. Disabling it does not put the earlier path back.
            r.ReadAhead = 2;
            r.SkipRateBlack = black;
            r.SkipRateWhite = white;
        });
        return 1;
    }
    return 0;
}

// Finds the paper code that fits the current paper size in the new orientation and makes it the
// paper of every record. Rotations by 0 and 180 degrees count as portrait, all others as
// landscape.
void ApplyOrientationToPaperSize(WORD o) {
    const bool portrait = o == TWOR_ROT0 || o == TWOR_ROT180;
    const bool carrier = IsCarrierSheetMode1(WorkingParam) || IsCarrierSheetMode2();
    WORD ss = 0xFFFF;
    GetSupportedSizeCode(&ss, nullptr, nullptr);
    struct Row {
        // A carrierCode of 0 means that the size has no code of its own for the carrier sheet; the
        // portrait or landscape code is used then.
        WORD twss, carrierCode, portraitCode, landscapeCode;
    };
    static constexpr Row kRows[] = {
        {TWSS_A4, 34, 3, 4},        {TWSS_JISB5, 35, 13, 14},   {TWSS_USLETTER, 36, 19, 20}, {TWSS_USLEGAL, 0, 21, 22},
        {TWSS_A5, 0, 5, 6},         {TWSS_ISOB4, 0, 11, 12},    {TWSS_ISOB6, 0, 15, 16},     {TWSS_USLEDGER, 0, 17, 18},
        {TWSS_USEXECUTIVE, 0, 29, 30}, {TWSS_A3, 0, 1, 2},      {TWSS_ISOB3, 0, 9, 10},      {TWSS_A6, 0, 7, 8},
        {TWSS_C4, 0, 23, 24},       {TWSS_C5, 0, 25, 26},       {TWSS_C6, 0, 27, 28},        {TWSS_BUSINESSCARD, 0, 31, 31},
    };
    // Stays -1 when no row matches, and then nothing is changed. US Letter gives 19 in portrait
    // and 20 in landscape, but 36 with a carrier sheet in either orientation.
    int code = -1;
    if (ss == TWSS_NONE) {
        if (carrier) code = 37;
    } else {
        for (const Row& r : kRows)
            if (r.twss == ss) code = carrier && r.carrierCode != 0 ? r.carrierCode : (portrait ? r.portraitCode : r.landscapeCode);
    }
    // Stopping when the code is already current keeps a region the application has narrowed from
    // being reset to the full sheet.
    if (code < 0 || code == WorkingParam.PaperSize) return;
    const PaperSizeEntry* e = FindPaperSizeEntry(static_cast<WORD>(code));
    if (!e) return;
    CurrentPaperEntry = *e;
    ForEveryRecord([&](ImageSlotParam& r) {
        r.PaperSize = static_cast<WORD>(code);
        r.RegionLeft = r.RegionTop = 0;
        r.RegionWidth = e->Width;
        r.RegionLength = e->Length;
    });
    PublishPaperFrame();
}

// `f` carries two bits per side: 0x20 and 0x80 switch front and back on, 0x10 and 0x40 take border
// detection 4 away from them. With 0x60 the front is switched on and the back loses its detection
// 4. A value of 0 writes background 2 to five records and leaves border detection alone.
WORD ApplyBackgroundColor(WORD f) {
    if (f == 0) {
        ForFive([](ImageSlotParam& r) { r.BackgroundColor = 2; });
        return 0;
    }
    const bool slotMode = (GetImageOutputMode() & kOutputModeCodeMask) != 0;
    ImageSlotParam* s = MultiImageParam.Slot;
    FrontSideStore.param.BackgroundColor = (f & 0x20) != 0 ? 1 : 0;
    BackSideStore.param.BackgroundColor = (f & 0x80) != 0 ? 1 : 0;
    // The working record stands for both sides here, so it is set when either side is on.
    WorkingParam.BackgroundColor = (f & 0xA0) != 0 ? 1 : 0;
    auto set4 = [](ImageSlotParam& r) { r.BorderDetection = 4; };
    // Removes only mode 4, so that deskew or border detection chosen through another capability
    // survives.
    auto clear4 = [](ImageSlotParam& r) {
        if (r.BorderDetection == 4) r.BorderDetection = 0;
    };
    if ((f & 0x20) != 0) {
        set4(FrontSideStore.param), set4(WorkingParam);
        // The slots are touched only in an output mode other than 0: 0 and 1 belong to the front,
        // 2 and 3 to the back.
        if (slotMode) set4(s[0]), set4(s[1]);
    }
    if ((f & 0x80) != 0) {
        set4(BackSideStore.param);
        if (slotMode) set4(s[2]), set4(s[3]);
    }
    // The clearing bits are handled after the setting bits, so if both are given for one side,
    // mode 4 ends up removed.
    if ((f & 0x10) != 0) {
        clear4(FrontSideStore.param), clear4(WorkingParam);
        if (slotMode) clear4(s[0]), clear4(s[1]);
    }
    if ((f & 0x40) != 0) {
        clear4(BackSideStore.param);
        if (slotMode) clear4(s[2]), clear4(s[3]);
    }
    return f;
}

// Keeps the exact angle and a whole-number copy side by side; both are written together so that
// they cannot disagree.
void ApplyRotationAngle(double a) {
    const WORD whole = MadeWhole(a);
    auto write = [&](ImageSlotParam& r) {
        r.RotationAngle = a;
        r.Rotation = whole;
    };
    ForThree(write);
    ForSlots(write);
}

// Returns the result of SetScanAreaIfFits, which tells whether the area was accepted.
int ApplyFrame(const TW_FRAME& f) {
    auto edge = [](const TW_FIX32& v) {
        // A TW_FIX32 is a signed whole part plus a fraction in 65536ths. The edge is stored in
        // 12000ths of an inch, so 8.5 inches (whole 8, fraction 32768) becomes 102000. A negative
        // edge is moved to 0, since the result is unsigned.
        const double inches = v.Whole + v.Frac / 65536.0;
        return inches <= 0 ? DWORD{0} : static_cast<DWORD>(inches * 12000.0);
    };
    const AreaRect r{edge(f.Left), edge(f.Top), edge(f.Right), edge(f.Bottom)};
    return SetScanAreaIfFits(r);
}

// Resets the orientation inside the library. Returns the library's result code, or 0xFFFF when no
// support DLL is bound.
WORD ResetOrientationCap() {
    if (!IsSupportDllBound()) return 0xFFFF;
    TW_CAPABILITY cap{ICAP_ORIENTATION, 0xFFFF, nullptr};
    CapTripletRecord record{nullptr, DG_CONTROL, DAT_CAPABILITY, MSG_RESET, &cap};
    TW_UINT16 condition = 0;
    const WORD rc = supportlib::CAP_DispatchCapability(&record, &condition);
    // The reset hands back a container that under TWAIN the caller has to free; here that is this
    // function.
    if (cap.hContainer) plat::GlobalFree(cap.hContainer);
    // After a reset the orientation no longer counts as set by the application, so
    // ApplyCapabilityValue will pass over it.
    SetCapValue(ICAP_ORIENTATION, 0);
    return rc;
}

// Applies a carrier-sheet choice as a change from one kind of paper supply to another. Kinds 7, 9
// and 10 are the carrier-sheet ones; any other number is an ordinary supply. The order is: save
// the side stores, choose the paper, switch the mode, then set the region from the paper's entry.
void ApplyCapabilityEffects(WORD v) {
    const int mode3 = GetCarrierSheetMode3State();
    const WORD current = IsCarrierSheetMode1(WorkingParam) ? 7 : mode3 == 1 ? 9 : mode3 == 2 ? 10 : WorkingParam.PaperSupply;
    WORD target = 0xFFFF;
    const bool sheetSizes = (v >= 0x1001 && v <= 0x100A) || (v >= 0x1010 && v <= 0x1015) || v == 0x10FF || v == 0x1100;
    if (v == 0)
        target = WorkingParam.DoubleSide == 1 ? 1 : 0;
    else if (v == 1 || v == 2 || v == 3 || v == 255)
        target = 7;
    else if (sheetSizes)
        target = HasDuplexUnit() && WorkingParam.PaperSupply == 0 && WorkingParam.DoubleSide != 0 ? 10 : 9;
    // An unlisted value names no target kind: nothing changes.
    auto carrierKind = [](WORD k) { return k == 7 || k == 9 || k == 10; };
    // Leaves early when neither the present nor the requested kind is a carrier sheet. A 0 sent
    // during an ordinary scan therefore does not overwrite the side stores or the paper size.
    if (target == 0xFFFF || (!carrierKind(current) && !carrierKind(target))) return;

    FrontSideStore.param = WorkingParam;
    FrontSideStore.ex = WorkingParamEx;
    // A back side with settings of its own keeps them; with SetSameDuplex 0 it takes the working
    // record as the front does.
    if (WorkingParam.SetSameDuplex == 0 || current == 5) {
        BackSideStore.param = WorkingParam;
        BackSideStore.ex = WorkingParamEx;
    }
    // Choosing a sheet maps the value to a paper code, for example 0x1003 to 40 and 0x1012 to 50.
    // The values 1, 2 and 3 take 3, 19 and 13, the portrait codes of A4, US Letter and JIS B5 in
    // ApplyOrientationToPaperSize.
    WORD paper = WorkingParam.PaperSize;
    if (v != 0) {
        if (v == 1) paper = 3;
        else if (v == 2) paper = 19;
        else if (v == 3) paper = 13;
        else if (v == 255) paper = 37;
        else if (v >= 0x1001 && v <= 0x100A) paper = static_cast<WORD>(38 + (v - 0x1001));
        else if (v >= 0x1010 && v <= 0x1015) paper = static_cast<WORD>(48 + (v - 0x1010));
        else if (v == 0x10FF) paper = 54;
        else if (v == 0x1100) paper = 0;
    } else {
        // On leaving the carrier sheet, its special codes are turned back into ordinary papers,
        // such as 36 into 19. A code not listed here stays as it is.
        const WORD p = WorkingParam.PaperSize;
        if (p == 34 || p == 37 || p == 38 || p == 42 || (p >= 47 && p <= 53)) paper = 3;
        else if (p == 35) paper = 13;
        else if (p == 36) paper = 19;
        else if (p == 46) paper = 31;
    }
    ForEveryRecord([&](ImageSlotParam& r) { r.PaperSize = paper; });
    if (v != 0) {
        // The carrier sheet's colour profile is read afresh.
        CarrierSheetProfile = ColorProfile{};
        ReadCsColorProfileIni();
    }
    SetCarrierSheetModeFromCodes(target, current);
    const PaperSizeEntry* e = nullptr;
    if (v == 0x1100) {
        // For 0x1100 the custom entry takes over the carrier sheet's size. This changes the table
        // itself, so the custom paper keeps that size until it is set again.
        PaperSizeEntry* custom = FindPaperSizeEntry(kPaperCustom);
        const PaperSizeEntry* sheet = FindPaperSizeEntry(kPaperCarrierSheet);
        custom->Width = sheet->Width;
        custom->Length = sheet->Length;
        e = custom;
    } else {
        e = FindPaperSizeEntry(paper);
    }
    if (!e) return;
    CurrentPaperEntry = *e;
    ForEveryRecord([&](ImageSlotParam& r) {
        r.RegionLeft = r.RegionTop = 0;
        r.RegionWidth = e->Width;
        r.RegionLength = e->Length;
        // Only on leaving the carrier sheet are the custom dimensions replaced as well, by the
        // size of the paper returned to.
        if (v == 0) {
            r.CustomWidth = e->Width;
            r.CustomLength = e->Length;
        }
    });
}

// Carries one capability from the library into the records. The value is read back from the
// library instead of being passed in, so it must be stored there first. Without the DLL the result
// is 1 for MSG_SET and 0 otherwise; an unknown id gives kCapabilityNotApplied, and an id whose
// flag is 0 gives 0.
DWORD ApplyCapabilityValue(WORD msg, WORD cap) {
    if (!IsSupportDllBound()) return msg == MSG_SET ? 1 : 0;
    CapValueKind kind;
    if (!FindCapValueKind(cap, &kind)) return kCapabilityNotApplied;
    if (FindCapValue(cap) == 0) return 0;
    // Y is folded into X only after the flag test above, because the flags of X and Y are separate
    // and the one of the id actually named must decide. ApplyResolution then fetches the library's
    // Y itself.
    if (cap == ICAP_YRESOLUTION) cap = ICAP_XRESOLUTION;
    if (cap == ICAP_YSCALING) cap = ICAP_XSCALING;

    CapBuffer b;
    // Clearing the whole buffer keeps `v32` valid when the library writes only two bytes, and
    // leaves the text and record forms empty if nothing is written.
    std::memset(&b, 0, sizeof b);
    supportlib::CAP_GetSettingData(cap, &b);
    // Three views of the same bytes; each case must use the one that matches its kind in
    // kValueKinds.
    const WORD v16 = b.u16;
    const DWORD v32 = b.u32;
    const double real = b.real;
    CapabilityModuleValues& m = CapabilityValues();
    const bool outputOther = OtherOutputModeThan22();

    switch (cap) {
    case CAP_XFERCOUNT: m.XferCount = v16; break;
    case ICAP_XFERMECH: m.XferMech = v16; break;
    case ICAP_UNITS: m.Units = v16; break;
    case ICAP_PIXELFLAVOR: m.PixelFlavor = v16; break;
    case ICAP_CCITTKFACTOR: m.CcittKFactor = v16; break;
    case ICAP_IMAGEFILEFORMAT: m.FileFormat = v16; break;
    case CAP_AUTOFEED: m.AutoFeed = v32; break;
    case CAP_INDICATORS:
        m.Indicators = v32;
        m.IndicatorWord = 0;
        break;
    case ICAP_COMPRESSION:
        m.Compression = v16;
        // A compression of 0 is none and fits every composition, so it needs no adapting.
        if ((GetImageOutputMode() & kOutputModeCodeMask) != 0 && v16 != 0) AdaptCompositionToCompression(v16);
        break;
    case ICAP_PIXELTYPE:
    case ICAP_JPEGPIXELTYPE: ApplyPixelType(v16); break;
    case ICAP_BITDEPTHREDUCTION:
        m.BitDepthReduction = v16;
        if (!outputOther) ApplyBitDepthReduction(v16);
        break;
    case ICAP_BITDEPTH:
        if (outputOther) break;
        SetBitDepth(v16);
        // A depth of 1 bit needs a way to reduce gray to two levels, so the library's reduction is
        // applied again after the depth.
        if (v16 == 1) ApplyBitDepthReductionRead(nullptr);
        break;
    case ICAP_XRESOLUTION: ApplyResolution(MadeWhole(real)); break;
    case ICAP_XSCALING:
        SetResolutionAllSlots(static_cast<DWORD>(MadeWhole(real)) | (static_cast<DWORD>(WorkingParam.YResolution) << 16));
        break;
    case ICAP_THRESHOLD: SetThreshold(MadeWhole(real)); break;
    // Brightness and contrast run from -127 to 127: a negative value is made
    // whole away from zero as a positive one is, since adding 0.555 and
    // truncating towards zero would give -20 as -19 (one step brighter or
    // softer than the application set).
    case ICAP_BRIGHTNESS: SetBrightness(static_cast<WORD>(static_cast<LONG>(real + (real < 0 ? -0.555 : 0.555)))); break;
    case ICAP_CONTRAST: SetContrast(static_cast<WORD>(static_cast<LONG>(real + (real < 0 ? -0.555 : 0.555)))); break;
    case ICAP_HIGHLIGHT: SetHighlight(MadeWhole(real)); break;
    case ICAP_SHADOW: SetShadow(MadeWhole(real)); break;
    case ICAP_GAMMA: {
        int check = 0;
        // Asks the library first whether gamma is really set; a check of 0 leaves the gamma fields
        // as they are.
        supportlib::CAP_CheckSetCaps(ICAP_GAMMA, &check);
        if (check != 0) SetGamma(real);
        break;
    }
    case ICAP_HALFTONES: ForThree([&](ImageSlotParam& r) { r.HalfTone = v16; }); break;
    // The forced zero in the last byte keeps the text search within the buffer, however long a
    // name the library delivered.
    case ICAP_CUSTHALFTONE: b.text[255] = 0, ApplyCustomHalftone(b.text); break;
    case ICAP_FILTER: {
        WORD present = 0, value = 0;
        std::memcpy(&present, b.raw, 2);  // the record's u32 present flag (low half)
        std::memcpy(&value, b.raw + 4, 2);
        if (present != 0) ApplyFilterCap(value, ICAP_FILTER);
        break;
    }
    case ICAP_LIGHTSOURCE: ApplyFilterCap(v16, ICAP_LIGHTSOURCE); break;
    case ICAP_FLIPROTATION: ForEveryRecord([&](ImageSlotParam& r) { r.Binding = v16 == TWFR_FANFOLD ? 1 : 0; }); break;
    case ICAP_JPEGQUALITY:
        m.JpegQuality = v16;
        ForEveryExtension([&](ImageSlotParamEx& x) { x.JpegQuality = v16; });
        break;
    case ICAP_ORIENTATION:
        ApplyOrientationToPaperSize(v16);
        // Needed although the call above also publishes: that function returns early, without
        // publishing, when the paper code does not change.
        PublishPaperFrame();
        break;
    case ICAP_ROTATION: ApplyRotationAngle(real); break;
    case ICAP_FRAMES:
        if (msg == MSG_SET) {
            ApplyFrame(b.frame);
        } else {
            // Any message other than MSG_SET puts sizes and orientation back to their defaults and
            // then publishes the resulting paper frame.
            ResetSupportedSizes();
            ResetOrientationCap();
            PublishPaperFrame();
        }
        break;
    case ICAP_NOISEFILTER:
        // Only switching off is carried out; a non-zero value leaves FilterOn as it is.
        if (v16 == 0) ForEveryExtension([](ImageSlotParamEx& x) { x.FilterOn = 0; });
        break;
    case ICAP_AUTODISCARDBLANKPAGES: ApplyAutoDiscardBlankPages(b.i32); break;
    case ICAP_UNDEFINEDIMAGESIZE:
        ApplyModelOverride(0);
        if (v32 != 0)
            ForEveryRecord([](ImageSlotParam& r) { r.BorderDetection = 1; });
        else if (WorkingParam.BorderDetection == 1)
            ForEveryRecord([](ImageSlotParam& r) { r.BorderDetection = 0; });
        m.UndefinedSize = v32;
        break;
    // Undefined size, deskew, border detection and overscan share the one BorderDetection field,
    // so they exclude each other and the last one switched on wins. Switching off deskew or border
    // detection writes 0 whichever mode was stored.
    case ICAP_AUTOMATICDESKEW: ForEveryRecord([&](ImageSlotParam& r) { r.BorderDetection = v32 != 0 ? 2 : 0; }); break;
    case ICAP_AUTOMATICBORDERDETECTION:
        ForEveryRecord([&](ImageSlotParam& r) { r.BorderDetection = v32 != 0 ? 3 : 0; });
        break;
    case ICAP_OVERSCAN:
        ApplyModelOverride(0);
        if ((model::OverscanSides() & 0x44) != 0) {
            // Taken before the loop because the loop also writes the working record; read inside,
            // the answer would change after the first record.
            const bool wasFour = WorkingParam.BorderDetection == 4;
            ForEveryRecord([&](ImageSlotParam& r) {
                if (v16 != 0) {
                    r.BorderDetection = 4;
                    r.DefaultOverScan = 4;
                } else {
                    if (wasFour) r.BorderDetection = 0;
                    r.DefaultOverScan = 0;
                }
            });
        }
        m.Overscan = v16;
        break;
    case CAP_FEEDERENABLED: ApplyFeederEnabled(v32); break;
    case CAP_DUPLEXENABLED:
    case CAP_EXT_DUALSIDE: ApplyDuplexEnabled(v32); break;
    case CAP_JOBCONTROL: ForEveryRecord([&](ImageSlotParam& r) { r.JobSeparation = v16; }); break;
    case CAP_ENDORSER:
        m.InitialCount = v32;
        // The count reaches the extensions only while EndorseSync is on; ApplyMultiImageModeCap
        // can switch that off. InitialCount is kept in either case.
        if (ModuleSettings().EndorseSync != 0) ForEveryExtension([&](ImageSlotParamEx& x) { x.DEndoCount = v32; });
        break;
    case CAP_PRINTER:
        for (int i = 0; i < kEndorserSettingCopies; ++i) EndorserSettings()[i].EndorseSurface = v16 != 0 ? 1 : 0;
        break;
    case CAP_PRINTERENABLED:
        for (int i = 0; i < kEndorserSettingCopies; ++i)
            EndorserSettings()[i].EnableEndorse = model::Row().EndorserFlags != 0 ? static_cast<WORD>(v32) : 0;
        break;
    case CAP_PRINTERINDEX: m.EndorserIndex = v32; break;
    case CAP_PRINTERSTRING: b.text[255] = 0, ApplyPrinterString(b.text); break;
    case CAP_AUTOSCAN: {
        const WORD path = WorkingParam.ReadAhead;
        if (path == 1 || path == 2) {
            const WORD next = path == 1 ? 2 : 0;
            ForEveryRecord([&](ImageSlotParam& r) { r.ReadAhead = next; });
        }
        break;
    }
    case CAP_MAXBATCHBUFFERS: ForEveryRecord([&](ImageSlotParam& r) { r.CachePage = v32; }); break;
    case CAP_EXT_MAXBUFFERSIZE: ForEveryRecord([&](ImageSlotParam& r) { r.CacheSize = v32; }); break;
    case CAP_CLEARBUFFERS: ForEveryRecord([&](ImageSlotParam& r) { r.ClearBuffers = v16; }); break;
    case CAP_DEVICEEVENT: {
        DWORD count = 0;
        std::memcpy(&count, b.raw, 4);
        // The record is a 32-bit count followed by 16-bit event codes. The cap of 64 bounds a
        // large count: the last code then ends at byte 132, well inside the 512-byte buffer.
        for (DWORD i = 0; i < count && i < 64; ++i) {
            WORD event = 0;
            std::memcpy(&event, b.raw + 4 + 2 * i, 2);
            if (event == 12) m.PaperJamEvent = 1;
            if (event == 13) m.DeviceEvent = 1;
        }
        break;
    }
    case CAP_FEEDERORDER: ApplyBackOrder(v16, TWFO_FIRSTPAGEFIRST, TWFO_LASTPAGEFIRST); break;
    case CAP_EXT_FEEDSIDEORDER: ApplyBackOrder(v16, 0, 2); break;
    case CAP_AUTOMATICSENSEMEDIUM: SetScannerPanel(v16); break;
    case ICAP_SUPPORTEDSIZES:
        SelectPaperSizeKind(v16, 1);
        m.LastSupportedSize = v16;
        break;
    case ICAP_EXT_PAPERWIDTH:
    case ICAP_EXT_PAPERLENGTH: ApplyPaperDimension(cap, v32); break;
    case CAP_EXT_OUTERRORMSG:
    case CAP_EXT_OUTERRORMSG2: ApplyErrorMessage(cap, v16); break;
    case CAP_EXT_SELSCANNER: m.SelectedScanner = static_cast<WORD>(v32); break;
    case CAP_EXT_READAHEAD: ForEveryRecord([&](ImageSlotParam& r) { r.ReadAhead = v16; }); break;
    case ICAP_EXT_BACKSIDEROTAION: ForEveryRecord([&](ImageSlotParam& r) { r.Binding = v16; }); break;
    case ICAP_EXT_BACKGROUNDCOLOR:
        ApplyBackgroundColor(v16);
        ApplyModelOverride(0);
        break;
    case CAP_EXT_DOUBLEFEEDCONTROL: ApplyDoubleFeedControl(v16); break;
    case ICAP_EXT_LONGPAGE: {
        // A model without long pages stores 0 for any request, which also makes ApplyLongPageSize
        // ignore the sizes.
        const WORD lp = model::SupportsLongPages() ? static_cast<WORD>(v32 != 0 ? 1 : 0) : 0;
        ForEveryRecord([&](ImageSlotParam& r) { r.LongPage = lp; });
        break;
    }
    case ICAP_EXT_LONGPAGEWIDTH:
    case ICAP_EXT_LONGPAGELENGTH: ApplyLongPageSize(cap, v32); break;
    case kCapExtPreScan: ForEveryRecord([&](ImageSlotParam& r) { r.PreScan = v32 != 0 ? 1 : 0; }); break;
    case ICAP_EXT_OVER_UNDER_CROP: ForEveryRecord([&](ImageSlotParam& r) { r.OverUnderCrop = v16; }); break;
    case ICAP_EXT_OVER_UNDER_CROPSIZE: {
        const WORD size = LimitOverUnderCropSize(v16);
        ForEveryRecord([&](ImageSlotParam& r) { r.OverUnderCropSize = size; });
        break;
    }
    case CAP_EXT_FEEDALERT: ForEveryRecord([&](ImageSlotParam& r) { r.FeedAlert = v32 != 0 ? 1 : 0; }); break;
    case kCapExtStapleDetection: ForEveryRecord([&](ImageSlotParam& r) { r.StapleDetection = v32 != 0 ? 1 : 0; }); break;
    case CAP_EXT_ABNORMALSKEWCHECK_ENABLED:
        if (model::SkewCheckSupport() != 0) ForEveryRecord([&](ImageSlotParam& r) { r.CheckOverSkew = v16; });
        break;
    case ICAP_EXT_MULTIFEED_MODECHANGE_PAPERLENGTH:
        if (!IsModelCapabilityBit(0x80000033)) break;
        ForEveryRecord([&](ImageSlotParam& r) {
            r.MultifeedLength = v32;
            // The length is taken as signed, so 0 or a negative value switches the check off while
            // the number itself is still stored.
            r.MultifeedLengthEnable = static_cast<LONG>(v32) > 0 ? 1 : 0;
        });
        break;
    case ICAP_EXT_RQMX_CHECK: CapNegotiation().ImageQualityCheck = v32; break;
    case ICAP_EXT_HOLEPUNCHREMOVAL: SetPunchHoleRemoval(v16); break;
    case ICAP_EXT_MULTIIMAGESETTING: SetMultiImageSetting(v16); break;
    case ICAP_EXT_BRIGHTNESS: SetBrightnessAll(static_cast<WORD>(static_cast<LONG>(real + (real < 0 ? -0.555 : 0.555)))); break;
    case ICAP_EXT_THRESHOLD: SetThresholdAll(MadeWhole(real)); break;
    case ICAP_EXT_CONTRAST: SetContrastAll(static_cast<WORD>(static_cast<LONG>(real + (real < 0 ? -0.555 : 0.555)))); break;
    case ICAP_EXT_COLOREMPHASIS: SetColorEmphasis(v16); break;
    case ICAP_EXT_CACHEMODE: SetCacheModeValue(v16); break;
    case ICAP_EXT_ENDORSERCOUNTERSTEP: SetCounterStep(v16); break;
    case ICAP_EXT_CARRIERSHEET:
        ApplyCapabilityEffects(v16);
        // Recorded even when ApplyCapabilityEffects returned early without changing the records.
        m.CarrierSheet = v16;
        break;
    case ICAP_EXT_SPLITIMAGE: ApplySplitImageCap(v16); break;
    case ICAP_EXT_CROPPRIORITY: ApplyCropPriorityCap(v16); break;
    case CAP_EXT_PREPICK: ApplyPrePickCap(v16); break;
    case CAP_EXT_PAPERPROTECTION: ApplyPaperProtectionCap(v16); break;
    case CAP_EXT_HWCOMPRESSION: ApplyHwCompressionCap(v16); break;
    case ICAP_EXT_QTABLE: ApplyQTableCap(v16); break;
    case ICAP_EXT_MULTIIMAGEMODE: ApplyMultiImageModeCap(static_cast<WORD>(v32)); break;
    case ICAP_EXT_BINMODE:
        // Like bit depth and its reduction, the three binarisation capabilities from here on are
        // skipped in an output mode other than 0 and 22.
        if (!outputOther) ApplyBinModeCap(v16);
        break;
    case ICAP_EXT_STVQVARIANCE:
        if (!outputOther) ApplyStvqVarianceCap(v16);
        break;
    case ICAP_EXT_ATVQTHRESHOLD:
        if (!outputOther) ApplyAtvqThresholdCap(MadeWhole(real));
        break;
    case CAP_EXT_TWCPLLEVEL: CapNegotiation().ComplianceLevel = v32; break;
    case CAP_EXT_SYNCHRONOUSEJECTION: ForEveryRecord([&](ImageSlotParam& r) { r.SynchronousEjection = v16; }); break;
    case ICAP_EXT_LENGTHDETECTION: ApplyModelOverride(v16); break;
    case CAP_EXT_JPEGCOMPRESSION_CONTROL: ForEveryExtension([&](ImageSlotParamEx& x) { x.JpegCompressionControl = v16; }); break;
    case kCapExtPanelDisable: SetPanelDisableAll(v32); break;
    default: break;
    }
    // Reaching this point counts as applied, also for an id that is in the kind table but has no
    // case above and so changes no record.
    return 1;
}
