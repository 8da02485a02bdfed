// Read bit depth and compression.
#include "vazazu/scanctl/params/ReadDepth.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/FeaturePredicates.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/params/SlotRecordSets.h"

#include "platform/twain/Twain.h"

#include <cmath>
#include <cstring>

// Turns an image record and the model's capability flags into the depth and colour of the read and
// into the compression of the transfer. Decide is the core: GetReadBitDepth and GetReadBitDepthEx
// wrap it, and GetSlotCompression uses the resulting depth to accept, replace or drop the
// requested compression. The setters go the other way, turning TWAIN pixel type, bit depth and
// reduction values into ImageComposition, ColorReduce and HalfTone, which the queries then look
// at. FileSetupFormat, negative while no format is set, limits the compression of file transfers.
int FileSetupFormat = -1;

namespace {

bool ReadDepthInRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

WORD OutputMode() { return GetImageOutputMode(); }
bool Flag8000() { return (OutputMode() & kOutputModeFlag8000) != 0; }
WORD ModeCode() { return OutputMode() & kOutputModeCodeMask; }

bool ColourDerivedMode() {
    const WORD c = ModeCode();
    return Flag8000() && (ReadDepthInRange(c, 19, 21) || ReadDepthInRange(c, 45, 50));
}
// True for dropout colour 5 or 6 when the model lacks the matching flag, 0x8 or 0x10: colour 5
// with flags 0x10 gives true. Decide then has the image read in colour.
bool SoftwareDropout(const ImageSlotParam& s) {
    const DWORD f = model::DropoutFlags();
    const WORD d = s.DropOutColor & 0xFF;
    return (d == 5 && (f & 0x8) == 0) || (d == 6 && (f & 0x10) == 0);
}
bool Dropout7To10(const ImageSlotParam& s) {
    return IsDropOutKind7To10(s.DropOutColor) && (model::DropoutFlags() & 0x4000) == 0;
}
bool ReadDepthCarrier(const ImageSlotParam& s) { return IsCarrierSheetMode1(s) || IsCarrierSheetMode2(); }
bool GrayAssist(const ImageSlotParam& s, const ImageSlotParamEx& x) {
    return (GetAutoSizeSkewKind(s) == 6 && NeedsGrayReadForCropping(0, s, x)) ||
           (s.SpeedPriorityRes == 2 && model::SpeedPriorityRead() != 0) || Flag8000() ||
           IsSlotSpecialReadCase(s, x, 0, 0);
}
bool ReadInColorWithFlag(const ImageSlotParam& s) { return IsReadInColor(s) && Flag8000(); }

// The decision of GetReadBitDepth: depth and colour flag.
struct Depth {
    WORD bits;
    WORD colour;
};

// R selects what is asked: 0 the depth of the delivered image, 1 the depth the device reads at. It
// must be exactly 0 or 1, because it is also stored as the colour flag; both callers reduce their
// argument to that. Within a case the first matching test wins.
Depth Decide(const ImageSlotParamEx& x, int R, const ImageSlotParam& s) {
    const auto colourRead = [&](WORD outBits) { return Depth{static_cast<WORD>(R ? 24 : outBits), static_cast<WORD>(R)}; };
    switch (s.ImageComposition) {
    case 0:
    case 1: {
        if (ColourDerivedMode()) return colourRead(1);
        if (s.ImageComposition == 0 && ReadInColorWithFlag(s)) return colourRead(1);
        // On these models this test settles the answer: dropout 5 or 6 reads in colour, other
        // records at 8 bits. It must stay ahead of the tests below, which would give 1 bit for a
        // plain record.
        if ((model::Row().ReadFlags & 0x200) != 0) {
            const WORD d = s.DropOutColor & 0xFF;
            if (d == 5 || d == 6) return colourRead(1);
            return Depth{static_cast<WORD>(R ? 8 : 1), 0};
        }
        if (SoftwareDropout(s)) return colourRead(1);
        if (ReadDepthCarrier(s) || Dropout7To10(s)) return colourRead(1);
        if (GrayAssist(s, x)) return Depth{static_cast<WORD>(R ? 8 : 1), 0};
        return Depth{1, 0};
    }
    case 2: {
        const WORD c = ModeCode();
        if (ColourDerivedMode() || (Flag8000() && ReadDepthInRange(c, 26, 28)) || ReadInColorWithFlag(s) ||
            SoftwareDropout(s) || ReadDepthCarrier(s) || Dropout7To10(s))
            return Depth{static_cast<WORD>(R ? 24 : 8), static_cast<WORD>(R)};
        return Depth{8, 0};
    }
    case 5: return Depth{24, 1};
    case 6: return Depth{static_cast<WORD>(R ? 24 : 8), 1};
    case 7: return Depth{static_cast<WORD>(R ? 24 : 4), 1};
    case 8: {
        const WORD c = ModeCode();
        if ((Flag8000() && (ReadDepthInRange(c, 19, 21) || ReadDepthInRange(c, 26, 28))) || ColourDerivedMode() ||
            ReadInColorWithFlag(s) || SoftwareDropout(s) || ReadDepthCarrier(s) || Dropout7To10(s))
            return Depth{static_cast<WORD>(R ? 24 : 4), static_cast<WORD>(R)};
        // Models with flag 0x1000 read 4-bit gray directly; the others read 8 bits for a 4-bit
        // result.
        if ((model::ImageFlags() & 0x1000) != 0) return Depth{4, 0};
        return Depth{static_cast<WORD>(R ? 8 : 4), 0};
    }
    default: return Depth{1, 0};
    }
}

WORD JpegQualityPercent() {
    const WORD q = CapabilityValues().JpegQuality;
    return q == 0 ? 75 : q;
}

// A slot's composition per TWAIN pixel type.
void WritePixelType(ImageSlotParam& r, WORD t, bool anyOtherIsZero) {
    switch (t) {
    case TWPT_BW: r.ImageComposition = 0, r.ColorReduce = 0; break;
    case TWPT_GRAY: r.ImageComposition = 2; break;
    case TWPT_RGB: r.ImageComposition = 5; break;
    case TWPT_PALETTE:
        // A record already at the 4-bit palette (7) stays there; other compositions become 6.
        // ColorReduce is set along with it, 4 for 7 and 8 for 6, because SetBitDepth uses it to
        // choose the composition for 24 bits.
        if (r.ImageComposition == 7) r.ColorReduce = 4;
        else r.ImageComposition = 6, r.ColorReduce = 8;
        break;
    default:
        if (anyOtherIsZero) r.ImageComposition = 0;
        break;
    }
}

}  // namespace

WORD GetReadBitDepth(const ImageSlotParamEx& x, WORD* colour, int readFlag, const ImageSlotParam& s) {
    const Depth d = Decide(x, readFlag ? 1 : 0, s);
    if (colour) *colour = d.colour;
    return d.bits;
}

WORD GetReadBitDepthEx(WORD* record, int readFlag, const ImageSlotParam& s, const ImageSlotParamEx& x) {
    const Depth d = Decide(x, readFlag ? 1 : 0, s);
    WORD bits = d.bits;
    WORD colour = d.colour;
    // Bits are given per channel here: 24 becomes 8 with the colour word set, so composition 5
    // gives 8 and 1. Composition 7 gives 4 for delivery and 8 for reading.
    if (bits == 24) bits = 8, colour = 1;
    if (s.ImageComposition == 6) bits = 8;
    if (record) *record = colour;
    return bits;
}

namespace {
// The record is 16 bytes; the last four are left as they are.
struct ReadPixelRecord {
    ReadPixelInfo words;
    BYTE tail[4];
};
static_assert(sizeof(ReadPixelRecord) == 16);
ReadPixelRecord g_readPixel{};
}  // namespace

void SetReadPixelInfo(const ImageSlotParam& s, void* out, const ImageSlotParamEx& x) {
    // The third word is the delivered depth, as the read flag is 0: composition 5 stores 1, 1, 24,
    // 3, 1, 0 and composition 2 stores 0, 1, 8, 3, 1, 0. The record is kept for
    // CurrentReadPixelInfo even when out is null; otherwise out must hold 16 bytes.
    g_readPixel.words = ReadPixelInfo{static_cast<WORD>(ReadDepthInRange(s.ImageComposition, 5, 7) ? 1 : 0), 1,
                                      GetReadBitDepth(x, nullptr, 0, s), 3, 1, 0};
    if (out) std::memcpy(out, &g_readPixel, sizeof g_readPixel);
}

const ReadPixelInfo& CurrentReadPixelInfo() { return g_readPixel.words; }

bool IsPixelTypeSupported(WORD t) {
    const CapabilityModuleValues& m = CapabilityValues();
    // JFIF files hold JPEG data, which has no bilevel or palette form, so these types are refused
    // before the library is asked.
    if ((t == TWPT_BW || t == TWPT_PALETTE) && m.XferMech == TWSX_FILE && m.FileFormat == TWFF_JFIF) return false;
    if (t == TWPT_GRAY && model::Row().GraySupport == 0) return false;
    if ((t == TWPT_RGB || t == TWPT_PALETTE) && (model::ImageFlags() & 0x100) == 0) return false;
    int current = 0;
    return supportlib::CAP_CheckItemExist(ICAP_PIXELTYPE, &t, &current) != 0;
}

bool IsImageModeSupported(WORD c) {
    switch (c) {
    case 0:
    case 1: return true;
    case 2:
    case 8: return model::Row().GraySupport != 0;
    case 3: return (model::ImageFlags() & 0x80) != 0;
    case 5:
    case 6:
    case 7: return (model::ImageFlags() & 0x100) != 0;
    default: return false;
    }
}

void SetImageModeFromIndex(WORD t) {
    ForThree([&](ImageSlotParam& r) { WritePixelType(r, t, false); });
}

void SetSlotPixelType(ImageSlotParam& slot, WORD t) { WritePixelType(slot, t, true); }

void SetBitDepth(WORD bits) {
    ForThree([&](ImageSlotParam& r) {
        const WORD c = r.ImageComposition;
        switch (bits) {
        case 1: r.ImageComposition = 0, r.ColorReduce = 0; break;
        // Four bits keep the palette family but not full colour: 6 and 7 become 7, while 5 becomes
        // 8, the 4-bit gray.
        case 4: r.ImageComposition = (c == 6 || c == 7) ? 7 : 8, r.ColorReduce = 4; break;
        case 8:
            if (c == 5) r.ColorReduce = 0;
            else if (c == 6 || c == 7) r.ImageComposition = 6, r.ColorReduce = 8;
            else r.ImageComposition = 2, r.ColorReduce = 0;
            break;
        case 24: r.ImageComposition = r.ColorReduce == 8 ? 6 : r.ColorReduce == 4 ? 7 : 5; break;
        default: break;
        }
    });
    // Runs after the loop because it may replace the composition 0 just written, for example by 1
    // for a halftone.
    if (bits == 1) ApplyBitDepthReduction(CapabilityValues().BitDepthReduction);
}

void ApplyBitDepthReduction(WORD twbr) {
    ApplyBitDepthReductionTo(twbr, WorkingParam, WorkingParamEx);
    ApplyBitDepthReductionTo(twbr, FrontSideStore.param, FrontSideStore.ex);
    ApplyBitDepthReductionTo(twbr, BackSideStore.param, BackSideStore.ex);
}

void ApplyBitDepthReductionTo(WORD twbr, ImageSlotParam& r, ImageSlotParamEx& x) {
    const bool patterns = model::Row().DitherDownloadSupport != 0;
    const bool diffusion = model::Row().ErrorDiffusion != 0;
    {
        // The top four bits of the threshold select the method, so 0x90000000 gives 9. Below, 9
        // goes with diffusion, and 8 and 10 with halftone, matching GetBitDepthReduction.
        const DWORD k = x.MNDRThreshold >> 28;
        switch (twbr) {
        case TWBR_THRESHOLD:
            r.ImageComposition = 0, r.ColorReduce = 0;
            x.AutoSeparation = 0, x.SEE = 0;
            // ExecMondrelS takes precedence. A k of 8 to 10 belongs to the other reductions, so
            // ExecMondrel is switched off; 0 to 2 keeps it and raises the composition to 2.
            if (r.ExecMondrelS != 0) {
                r.ImageComposition = 2;
            } else if (r.ExecMondrel != 0) {
                if (k >= 8 && k <= 10) r.ExecMondrel = 0;
                else if (k <= 2) r.ImageComposition = 2;
            }
            break;
        case TWBR_HALFTONE:
            r.ImageComposition = 1, r.ColorReduce = 0;
            // 4 and 5 mark the downloaded pattern and diffusion; left in place they would make
            // GetBitDepthReduction report 2 or 3 instead of 1.
            if (r.HalfTone == 4 || r.HalfTone == 5) r.HalfTone = 0;
            r.ExecMondrelS = 0;
            if (r.ExecMondrel != 0) {
                if (k == 9 || k <= 2) r.ExecMondrel = 0;
                else if (k == 8 || k == 10) r.ImageComposition = 2;
            }
            break;
        case TWBR_CUSTHALFTONE: {
            if (!patterns) break;
            const char* names[8] = {x.DownloadDither1, x.DownloadDither2, x.DownloadDither3, x.DownloadDither4,
                                    x.DownloadDither5, x.DownloadDither6, x.DownloadDither7, x.DownloadDither8};
            // The range test must come first, as it guards the array access. An index past 7 or an
            // empty name falls back to composition 0, plain threshold.
            const bool named = x.DitherIndex < 8 && names[x.DitherIndex][0] != 0;
            r.ImageComposition = named ? 1 : 0;
            r.HalfTone = named ? 4 : 0;
            r.ColorReduce = 0;
            r.ExecMondrel = r.ExecMondrelS = 0;
            break;
        }
        case TWBR_DIFFUSION:
            if (!diffusion) break;
            r.ImageComposition = 1, r.HalfTone = 5, r.ColorReduce = 0;
            r.ExecMondrelS = 0;
            if (r.ExecMondrel != 0) {
                if (k == 9) r.ImageComposition = 2;
                else if (k <= 2 || k == 8 || k == 10) r.ExecMondrel = 0;
            }
            break;
        default: break;
        }
    }
}

WORD GetBitDepthReduction(WORD d) {
    const ImageSlotParam& w = WorkingParam;
    if (w.ImageComposition == 2 && w.ExecMondrel != 0) {
        const DWORD k = WorkingParamEx.MNDRThreshold >> 28;
        return k == 9 ? 3 : (k == 8 || k == 10) ? 1 : 0;
    }
    if (w.ImageComposition == 0 || ReadDepthInRange(w.ImageComposition, 5, 8)) return 0;
    if (w.HalfTone <= 3) return 1;
    if (w.HalfTone == 4) return 2;
    if (w.HalfTone == 5) return 3;
    return d;
}

bool CheckReadDepthOrSizeKind(const ImageSlotParamEx& x, const ImageSlotParam& s) {
    if (SendReadDepthEscape(s, nullptr, x)) return true;
    const WORD k = GetAutoSizeSkewKind(s);
    if (k == 6 || k == 7) return true;
    if (k == 4 && GetAutoSizeValue(x, s)) return true;
    return CapabilityValues().PixelFlavor == 1;
}

bool UsesDeviceJpegForSlot(const ImageSlotParam& s, const ImageSlotParamEx& x, int strict) {
    if (model::ModelKind() == 12 && model::ModelSubKind() == 4 && (s.ImageComposition == 2 || s.ImageComposition == 8))
        return false;
    if ((model::Row().CompressionCaps & 0x78) == 0) return false;
    if (!IsJpegOutput(s, x)) return false;
    const bool jpeg = CapabilityValues().Compression == TWCP_JPEG;
    // A nonzero strict takes away the effect of this test. It concerns a JPEG request alone, so
    // with another compression the same conditions do not rule out device JPEG.
    if (jpeg && CheckReadDepthOrSizeKind(x, s) && strict == 0) return false;
    const WORD c = s.ImageComposition;
    if (c == 2 || ReadDepthInRange(c, 5, 8)) return true;
    return SoftwareDropout(s) || Dropout7To10(s) || ReadDepthCarrier(s) || GrayAssist(s, x) || Flag8000();
}

bool UsesDeviceJpeg() { return UsesDeviceJpegForSlot(WorkingParam, WorkingParamEx, 0); }

// hardware nonzero asks for the compression to use on the device, 0 for the one of the transfer.
// The request is first checked against the delivered depth and then narrowed for the chosen side.
// Either output may be null; the result is 1 when a compression remains.
BOOL GetSlotCompression(WORD* outCode, WORD* outArg, int hardware, const ImageSlotParam& s, const ImageSlotParamEx& x) {
    const CapabilityModuleValues& m = CapabilityValues();
    WORD colour = 0;
    const WORD D = GetReadBitDepth(x, &colour, 0, s);
    const WORD c = m.Compression;
    WORD code = TWCP_NONE, arg = 0;
    // Step 1: what the requested compression allows for the output depth.
    const bool jpegDepth = D == 24 || (D == 8 && !ReadDepthInRange(s.ImageComposition, 6, 7));
    if (c == TWCP_NONE || c == 1) {
        code = TWCP_NONE;
    } else if (ReadDepthInRange(c, 2, 5)) {
        if (D == 1) code = c, arg = m.CcittKFactor;
    } else if (c == TWCP_JPEG) {
        if (jpegDepth) code = c, arg = JpegQualityPercent();
    } else {
        code = c;
    }
    if (hardware) {
        const bool deviceJpeg = UsesDeviceJpegForSlot(s, x, 0);
        if (code == TWCP_NONE) {
            // The device may use JPEG even when no compression was requested or the depth ruled
            // the request out.
            if (deviceJpeg) code = TWCP_JPEG, arg = JpegQualityPercent();
        } else {
            const WORD caps = model::Row().CompressionCaps;
            // Starts as true so that codes not listed here, such as 3, count as missing on the
            // device.
            bool lacks = true;
            if (c == 2) lacks = (caps & 0x1) == 0;
            else if (c == 4) lacks = (caps & 0x2) == 0;
            else if (c == 5) lacks = (caps & 0x4) == 0;
            else if (c == TWCP_JPEG) lacks = (caps & 0x78) == 0;
            const WORD k = GetAutoSizeSkewKind(s);
            // One condition is enough to refuse the requested code; the fallback is device JPEG
            // where possible, else none. Code 5 with caps bit 0x4 set is still refused for a
            // nonzero RotationAngle.
            const bool refused =
                SendReadDepthEscape(s, nullptr, x) || k == 6 || k == 7 || s.RotationAngle != 0 ||
                (model::DuplexUnit() != 0 && WorkingParam.PaperSupply == 0 && WorkingParam.DoubleSide != 0 &&
                 s.Binding == 3) ||
                lacks || (model::ModelKind() == 12 && D == 8 && colour == 0) ||
                ((k == 1 || k == 8) && c != TWCP_JPEG) || (x.CompressAtXfer != 6 && !IsJpegOutput(s, x)) ||
                m.XferMech == TWSX_NATIVE;
            if (refused) {
                code = deviceJpeg ? TWCP_JPEG : TWCP_NONE;
                arg = deviceJpeg ? JpegQualityPercent() : 0;
            }
        }
    } else if (m.XferMech == TWSX_NATIVE) {
        code = TWCP_NONE, arg = 0;
    } else if (m.XferMech == TWSX_FILE && FileSetupFormat >= 0) {
        bool keep = false;
        // The compression must suit the file format: a JPEG request with TIFF set up is dropped to
        // TWCP_NONE, as is any compression for a format not named here. While FileSetupFormat is
        // negative this check is skipped.
        if (FileSetupFormat == TWFF_TIFF || FileSetupFormat == 6) keep = ReadDepthInRange(code, 2, 5) && D == 1;
        else if (FileSetupFormat == TWFF_JFIF) keep = code == TWCP_JPEG && jpegDepth;
        if (!keep) code = TWCP_NONE, arg = 0;
    }
    if (outCode) *outCode = code;
    if (outArg) *outArg = arg;
    return code != TWCP_NONE ? 1 : 0;
}

BOOL GetSlotCompressionOfWorking(WORD* code, WORD* arg, int hardware) {
    return GetSlotCompression(code, arg, hardware, WorkingParam, WorkingParamEx);
}

bool IsSlotGrayOrColor(const ImageSlotParam& s, const ImageSlotParamEx& x) {
    const WORD c = s.ImageComposition;
    if (c == 2 || ReadDepthInRange(c, 5, 8)) return true;
    if (c > 1) return false;
    return SoftwareDropout(s) || ReadDepthCarrier(s) || (model::Row().ReadFlags & 0x200) != 0 || Dropout7To10(s) ||
           GrayAssist(s, x);
}

bool IsSlotMultiLevelRead(const ImageSlotParam& s, const ImageSlotParamEx& x) {
    const WORD c = s.ImageComposition;
    if (c == 2 || ReadDepthInRange(c, 5, 8)) return true;
    if (c > 1) return false;
    if (SoftwareDropout(s) || ReadDepthCarrier(s) || Dropout7To10(s)) return true;
    // Size kind 6 decides alone; the tests below are not reached, so speed priority and
    // multistream do not matter for it.
    if (GetAutoSizeSkewKind(s) == 6) return NeedsGrayReadForCropping(0, s, x);
    if (s.SpeedPriorityRes == 2 && model::SpeedPriorityRead() != 0) return true;
    if (IsSlotSpecialReadCase(s, x, 0, 1)) return true;
    const bool ext = HasExtCap80000001();
    const bool multiFlag = IsModelFlag2000000() || (model::Row().MultiImageOption & 0x1) != 0;
    // This gate asks for a model ability together with its setting; bit 0 of the multi-image flags
    // must then back Multistream, or bit 1 ColorAutoDetect.
    if ((ext && s.ColorAutoDetect != 0) || (multiFlag && s.Multistream == 1)) {
        const DWORD f = model::MultiImageFlags();
        return ((f & 0x1) != 0 && s.Multistream == 1) || ((f & 0x2) != 0 && s.ColorAutoDetect != 0);
    }
    return false;
}

WORD GetImageModeGroup(WORD c) {
    if (c == 2 || c == 8) return 1;
    if (c == 5) return 2;
    if (c == 6 || c == 7) return 3;
    // Compositions 0 and 1, and unknown ones, fall into group 0.
    return 0;
}
