// DG_IMAGE/DAT_IMAGEINFO, DAT_IMAGELAYOUT and DAT_PALETTE8: the page being
// transferred described to the caller.
#include "vazazu/scanctl/core/CallerMemory.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/MultiImageSlotSetters.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/transfer/ImageReader.h"
#include "vazazu/scanctl/transfer/DoubleFeedCheck.h"
#include "vazazu/scanctl/transfer/PageList.h"
#include "vazazu/scanctl/transfer/ReadAhead.h"
#include "vazazu/scanctl/transfer/RamCacheTransfer.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/caps/DatCapability.h"
#include "vazazu/scanctl/caps/CapStore.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/FeaturePredicates.h"
#include "source/core/CustomVocabulary.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "platform/base/GlobalMemory.h"
#include "platform/twain/Twain.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kImageInfoFault = 48;
constexpr uint32_t kExtImageInfoFault = 62;

TW_UINT16 ImageInfoFail(TW_UINT16 cc, uint32_t fault = kImageInfoFault) {
    DsStatus.ConditionCode = cc;
    ShowMessageById(fault, cc);
    return TWRC_FAILURE;
}

void NotAvailable(TW_INFO& e) {
    e.ReturnCode = TWRC_DATANOTAVAILABLE;
    e.NumItems = 1;
}

void ImageInfoAnswer(TW_INFO& e, TW_UINT16 type, TW_UINTPTR value) {
    e.ItemType = type;
    e.NumItems = 1;
    e.Item = value;
}

// A block of the caller's memory (CallerMemory.h) holding `bytes` bytes: the
// caller frees it; 0 when it cannot be had.
TW_UINTPTR NewHandle(const void* bytes, size_t size) {
    void* h = CallerAlloc(static_cast<TW_UINT32>(size));
    if (h == nullptr) return 0;
    void* p = CallerLock(h);
    if (p == nullptr) {
        CallerFree(h);
        return 0;
    }
    std::memcpy(p, bytes, size);
    CallerUnlock(h);
    return reinterpret_cast<TW_UINTPTR>(h);
}

// The page side: the flatbed and the front of a sheet are the top side.
// The page's side: front from the flatbed; else the back-side flag of the
// page, which on the RAM-cache path is the current page's (front without one).
TW_UINT32 PageSide() {
    if (WorkingParam.PaperSupply == 1) return 1;
    if (UsesRamCache()) {
        const PageRecord* page = CurrentPage();
        return page != nullptr && page->backSide != 0 ? 2 : 1;
    }
    return BackSideFlag == 0 ? 1 : 2;
}

// The page facts the extended information reports: the image reader's
// outside RAM cache mode, else the current page's.
struct PageFacts {
    DWORD detected[5] = {};
    WORD deviceStateWord = 0;
    WORD markWord = 0;
    DWORD markValue = 0;
};

bool CurrentPageFacts(PageFacts& f) {
    const CImageReader* reader = ImageReader();
    if (!UsesRamCache() && reader != nullptr && reader->HasPage()) {
        std::copy(std::begin(reader->DetectedValues), std::end(reader->DetectedValues), f.detected);
        f.deviceStateWord = reader->DeviceStateWord;
        f.markWord = reader->MarkWord;
        f.markValue = reader->MarkValue;
        return true;
    }
    const PageRecord* page = CurrentPage();
    if (page == nullptr) return false;
    std::copy(std::begin(page->detected), std::end(page->detected), f.detected);
    f.deviceStateWord = page->deviceStateWord;
    f.markWord = page->markWord;
    f.markValue = page->markValue;
    return true;
}

// The lines-truncated flag of the page; -1 on the RAM-cache path without a
// current page.
int LinesTruncatedFlag() {
    if (UsesRamCache()) {
        const PageRecord* page = CurrentPage();
        return page == nullptr ? -1 : page->linesTruncated;
    }
    const CImageReader* reader = ImageReader();
    return reader != nullptr && reader->HasPage() ? IsLinesTruncated(*reader) : 0;
}

// The record whose area is the current image's frame: with an output mode,
// the current multi-image slot.
const ImageSlotParam& CurrentFrameRecord() {
    if ((GetImageOutputMode() & kOutputModeCodeMask) == 0) return WorkingParam;
    return MultiImageParam.Slot[std::clamp<LONG>(MultiImageParam.CurrentSlot, 0, 3)];
}

void FillExtImageInfoItem(TW_INFO& e) {
    e.ReturnCode = TWRC_SUCCESS;
    switch (e.InfoID) {
    case TWEI_DESKEWSTATUS: {
        const WORD kind = GetAutoSizeSkewKind(WorkingParam);
        if (kind == 4 || kind == 6) {
            const int truncated = LinesTruncatedFlag();
            if (truncated < 0) {
                NotAvailable(e);
            } else {
                ImageInfoAnswer(e, TWTY_UINT32, truncated ? 0 : 2);  // TWDSK_SUCCESS : TWDSK_FAIL
            }
        } else if (kind == 3) {
            // Deskewed by the device: a success once it reported the angle.
            if (CurrentPageSkewAngle() == kNoSkewAngle) {
                NotAvailable(e);
            } else {
                ImageInfoAnswer(e, TWTY_UINT32, 0);  // TWDSK_SUCCESS
            }
        } else {
            ImageInfoAnswer(e, TWTY_UINT32, 1);
            e.ReturnCode = TWRC_DATANOTAVAILABLE;
        }
        break;
    }
    case TWEI_SKEWORIGINALANGLE: {
        // The page's own sheet's angle, not that of a sheet read since.
        const LONG skew = CurrentPageSkewAngle();
        if (skew == kNoSkewAngle) {
            NotAvailable(e);
        } else {
            ImageInfoAnswer(e, TWTY_UINT32, static_cast<TW_UINT32>(skew));
        }
        break;
    }
    case TWEI_DOCUMENTNUMBER: ImageInfoAnswer(e, TWTY_UINT32, CurrentPageLayout.DocumentNumber); break;
    case TWEI_PAGENUMBER: ImageInfoAnswer(e, TWTY_UINT32, CurrentPageLayout.PageNumber); break;
    case TWEI_FRAMENUMBER: ImageInfoAnswer(e, TWTY_UINT32, CurrentPageLayout.FrameNumber); break;
    case TWEI_CAMERA: {
        // The record whose colour is described: with an output mode, the
        // current multi-image slot's.
        const bool slotted = (GetImageOutputMode() & kOutputModeCodeMask) != 0;
        const LONG n = std::clamp<LONG>(MultiImageParam.CurrentSlot, 0, 3);
        const ImageSlotParam& record = slotted ? MultiImageParam.Slot[n] : WorkingParam;
        const ImageSlotParamEx& recordEx = slotted ? MultiImageParam.SlotEx[n] : WorkingParamEx;
        const WORD c = record.ImageComposition;
        const WORD bits = GetReadBitDepth(recordEx, nullptr, 0, record);
        const char* base = bits == 1                        ? "/Camera_Bitonal"
                           : (c == 5 || c == 6 || c == 7) ? "/Camera_Color"
                           : (c == 2 || c == 8)           ? "/Camera_Grayscale"
                                                          : "/Camera_Bitonal";
        char text[256] = {};
        std::snprintf(text, sizeof text, "%s%s", base, PageSide() == 1 ? "_Front" : "_Rear");
        const TW_UINTPTR h = NewHandle(text, sizeof text);
        if (h == 0) {
            NotAvailable(e);
            break;
        }
        ImageInfoAnswer(e, TWTY_STR255, h);
        break;
    }
    case TWEI_FRAME: {
        // The colour-detection outputs take the slot the ended read stopped at.
        const WORD code = GetImageOutputMode() & kOutputModeCodeMask;
        if ((code >= 19 && code <= 21) || (code >= 26 && code <= 28)) {
            if (const int32_t slot = WaitReadThreadEnd(); slot > 0) MultiImageParam.CurrentSlot = slot;
        }
        const ImageSlotParam& w = CurrentFrameRecord();
        TW_FRAME frame{};
        AreaToFrame(&frame, AreaRect{w.RegionLeft, w.RegionTop, w.RegionLeft + w.RegionWidth, w.RegionTop + w.RegionLength});
        const TW_UINTPTR h = NewHandle(&frame, sizeof frame);
        if (h == 0) {
            NotAvailable(e);
            e.Item = 0;
            break;
        }
        ImageInfoAnswer(e, TWTY_FRAME, h);
        break;
    }
    case TWEI_PIXELFLAVOR: {
        WORD flavor = 0;
        if (SelectedModelId != 0xFFFF) supportlib::CAP_GetSettingData(ICAP_PIXELFLAVOR, &flavor);
        ImageInfoAnswer(e, TWTY_UINT16, flavor);
        break;
    }
    case TWEI_PAGESIDE: ImageInfoAnswer(e, TWTY_UINT32, PageSide()); break;
    case 0x8000: ImageInfoAnswer(e, TWTY_UINT16, 0); break;
    case 0x8001:
    case 0x8002:
    case 0x8003:
    case 0x8004:
    case 0x8005:
    case 0x8006:
    case 0x8007: {
        // The measured length, the state word and the sheet mark are there
        // only on models that list them.
        if ((e.InfoID == 0x8003 && !IsModelCapabilityBit(0x80000033)) ||
            (e.InfoID == 0x8006 && !IsModelCapabilityBit(0x80000034)) ||
            (e.InfoID == 0x8007 && !IsModelCapabilityBit(0x80000035))) {
            e.ReturnCode = TWRC_INFONOTSUPPORTED;
            break;
        }
        PageFacts f;
        if (!CurrentPageFacts(f)) {
            NotAvailable(e);
            break;
        }
        if (e.InfoID == 0x8006) {
            ImageInfoAnswer(e, TWTY_UINT16, f.deviceStateWord);
        } else if (e.InfoID == 0x8007) {
            if (f.markWord == 0) {
                e.ReturnCode = TWRC_INFONOTSUPPORTED;
            } else {
                ImageInfoAnswer(e, TWTY_UINT32, f.markValue);
            }
        } else {
            // 0x8001, 0x8002: the position; 0x8004, 0x8005: the detected
            // size; 0x8003: the measured length.
            static constexpr int kIndex[] = {0, 1, 4, 2, 3};
            ImageInfoAnswer(e, TWTY_UINT32, f.detected[kIndex[e.InfoID - 0x8001]]);
        }
        break;
    }
    default: e.ReturnCode = TWRC_INFONOTSUPPORTED; break;
    }
}

}  // namespace

namespace {

TW_FIX32 ToFix32(double v) {
    const int32_t a = static_cast<int32_t>(v * 65536.0 + 0.5);
    return TW_FIX32{static_cast<TW_INT16>(a >> 16), static_cast<TW_UINT16>(a & 0xFFFF)};
}

double FromFix32(TW_FIX32 f) { return f.Whole + f.Frac / 65536.0; }

// The size of a page the device reads as JPEG (or that leaves as JPEG) as
// the device states it: asked of the device when the sheet is started here,
// brought from the read resolution to the one asked, halved for a split
// page and turned with the rotation. Writes ImageWidth and ImageLength.
void DeviceImageSize(TW_IMAGEINFO& info) {
    const bool hasPage = (GetCacheMode() & 2) != 0 && CurrentPage() != nullptr;
    DWORD width = 0, length = 0;
    bool startedHere = false;
    if (ScanStartCount == 0 && GetImageOutputMode() == 0) {
        // Nothing started yet in this batch: the sheet is prepared here so
        // that the device can tell the page's size.
        const WORD savedMode = ErrorDisplayMode;
        const WORD savedPhase = TransferPhase;
        ErrorDisplayMode = 1;
        StartDeviceScan(0, 1, 0, 0xFFFF, -1);
        ErrorDisplayMode = savedMode;
        TransferPhase = savedPhase;
        startedHere = true;
    }
    if (hasPage) {
        const PageRecord* page = CurrentPage();
        width = static_cast<DWORD>(std::max<LONG>(page->width, 0));
        length = static_cast<DWORD>(std::max<LONG>(page->length, 0));
        if (SelectedModelId != 0xFFFF) PublishImageCheckState(page->checkState);
    } else if (startedHere) {
        if ((model::ModelFlags326() & 0x40) == 0 && DeviceHandle != nullptr)
            supportlib::SC_GetReadInfo(DeviceHandle, &width, &length);
    } else {
        width = static_cast<DWORD>(std::max<int32_t>(info.ImageWidth, 0));
        length = static_cast<DWORD>(std::max<int32_t>(info.ImageLength, 0));
    }
    if (!hasPage) {
        // The device reads at a lower resolution than asked: the size is
        // brought to the resolution asked.
        const bool slotted = GetImageOutputMode() != 0;
        const LONG n = std::clamp<LONG>(MultiImageParam.CurrentSlot, 0, 3);
        const ImageSlotParam& target = slotted ? MultiImageParam.Slot[n] : WorkingParam;
        const ImageSlotParamEx& targetEx = slotted ? MultiImageParam.SlotEx[n] : WorkingParamEx;
        if (SendReadDepthEscape(WorkingParam, nullptr, WorkingParamEx)) {
            DWORD pair = 0;
            double rx = target.XResolution, ry = target.YResolution;
            if (SendReadDepthEscape(target, &pair, targetEx) && (pair & 0xFFFF) != 0 && (pair >> 16) != 0) {
                rx = pair & 0xFFFF;
                ry = pair >> 16;
            }
            width = static_cast<DWORD>(std::lround(width * double(target.XResolution) / rx));
            length = static_cast<DWORD>(std::lround(length * double(target.YResolution) / ry));
        }
        if (IsSplitImageAvailable(0)) length /= 2;
    }
    const long angle = static_cast<long>(std::trunc(std::fabs(WorkingParam.RotationAngle) + 0.555));
    if (angle % 180 != 0 && !hasPage) std::swap(width, length);
    if (!GetAutoSizeValue(WorkingParamEx, WorkingParam)) {
        const DWORD unit = GetReadBitDepth(WorkingParamEx, nullptr, 1, WorkingParam) == 1 ? 32 : 4;
        width = (width + unit - 1) / unit * unit;
    }
    info.ImageWidth = static_cast<TW_INT32>(width);
    info.ImageLength = static_cast<TW_INT32>(length);
}

// Carrier-sheet mode 1: the joined image's paper area in pixels at the
// answer's whole horizontal resolution, across and down (exchanged for a
// turn that is not a multiple of 180 degrees).
void DescribeJoinedImage(TW_IMAGEINFO& info) {
    double widthMm = 0, lengthMm = 0;
    GetPaperAreaInUnits(WorkingParam.PaperSize, &widthMm, &lengthMm);
    const WORD xres = static_cast<WORD>(std::lround(FromFix32(info.XResolution)));
    DWORD lines = 0, pixels = 0;
    ComputeLineBytes(widthMm, &lines, &pixels, lengthMm, xres, xres);
    info.ImageWidth = static_cast<TW_INT32>(pixels);
    info.ImageLength = static_cast<TW_INT32>(lines);
    const long angle = static_cast<long>(std::trunc(std::fabs(WorkingParam.RotationAngle) + 0.555));
    if (angle % 180 != 0) std::swap(info.ImageWidth, info.ImageLength);
}

// With an undefined image size and a size the device detects (carrier-sheet
// mode 1, or a detection kind other than 0, 3, 5 and 7), the page's detected
// size as the transfer took it; -1 while it is not known.
void DescribeDetectedSize(TW_IMAGEINFO& info, bool carrierMode1) {
    const WORD kind = GetAutoSizeSkewKind(WorkingParam);
    const bool detected = carrierMode1 || (kind != 0 && kind != 3 && kind != 5 && kind != 7);
    if (CapabilityValues().UndefinedSize == 0 || !detected) return;
    const bool known = DetectedPageWidth > 0 && DetectedPageLength > 0;
    info.ImageWidth = known ? static_cast<TW_INT32>(DetectedPageWidth) : -1;
    info.ImageLength = known ? static_cast<TW_INT32>(DetectedPageLength) : -1;
}

// Between the two halves of a split page (the first ended, the second not
// yet started) the answer describes the half to come: the page's lines past
// its first half.
bool DescribeSecondHalf(TW_IMAGEINFO& info) {
    if (UsesRamCache() || !SplitHalfPending || !SplitFirstHalfEnded || !IsSplitImageAvailable(0)) return false;
    const CImageReader* reader = ImageReader();
    if (reader == nullptr || !reader->HasPage() || reader->DetectedLength <= 0) return false;
    info.ImageLength = reader->DetectedLength - reader->DetectedLength / 2;
    return true;
}

}  // namespace

WORD DatImageInfo(TripletRecord& t) {
    if (DsState != 6) return ImageInfoFail(TWCC_SEQERROR);
    if (t.MSG != MSG_GET) return ImageInfoFail(TWCC_BADPROTOCOL);
    auto* info = static_cast<TW_IMAGEINFO*>(t.data);
    if (info == nullptr) return ImageInfoFail(TWCC_BADVALUE);
    const bool fromPage = GetCurrentPageImageInfo(info) != 0;
    if (!fromPage) FillFrontImageInfo(info);
    // Palette compositions are described as one palette sample.
    const WORD c = WorkingParam.ImageComposition;
    if (c == 6 || c == 7) {
        info->SamplesPerPixel = 1;
        info->BitsPerSample[0] = c == 6 ? 8 : 4;
        info->BitsPerPixel = info->BitsPerSample[0];
        info->PixelType = TWPT_PALETTE;
    }
    if (!IsModelCapabilityBit(0x80000038) && (UsesDeviceJpeg() || CapabilityValues().Compression == TWCP_JPEG)) {
        DeviceImageSize(*info);
    } else if (!DescribeSecondHalf(*info) && !fromPage && !UsesRamCache() && IsSplitImageAvailable(0)) {
        // A page split in two is delivered as two images of half its length.
        info->ImageLength /= 2;
    }
    const bool carrierMode1 = IsCarrierSheetMode1(WorkingParam);
    if (carrierMode1) DescribeJoinedImage(*info);
    DescribeDetectedSize(*info, carrierMode1);
    // The resolutions in the caller's unit: per centimetre, or 1 for pixels;
    // inches and any other unit keep the page's.
    const WORD unit = CapabilityValues().Units;
    if (unit == TWUN_CENTIMETERS) {
        info->XResolution = ToFix32(FromFix32(info->XResolution) / 2.54);
        info->YResolution = ToFix32(FromFix32(info->YResolution) / 2.54);
    } else if (unit == TWUN_PIXELS) {
        info->XResolution = info->YResolution = ToFix32(1.0);
    }
    DsStatus.ConditionCode = TWCC_SUCCESS;
    return TWRC_SUCCESS;
}

WORD DatExtImageInfo(TripletRecord& t) {
    if (DsState < 6) return ImageInfoFail(TWCC_SEQERROR, kExtImageInfoFault);
    if (t.MSG != MSG_GET) return ImageInfoFail(TWCC_BADPROTOCOL, kExtImageInfoFault);
    auto* ext = static_cast<TW_EXTIMAGEINFO*>(t.data);
    if (ext == nullptr) return ImageInfoFail(TWCC_BADVALUE, kExtImageInfoFault);
    for (TW_UINT32 i = 0; i < ext->NumInfos; ++i) FillExtImageInfoItem(ext->Info[i]);
    DsStatus.ConditionCode = TWCC_SUCCESS;
    return TWRC_SUCCESS;
}

int GetCurrentPageImageInfo(TW_IMAGEINFO* info) {
    // RAM cache mode: the page taken from the page list.
    if (UsesRamCache()) {
        if (CurrentPage() == nullptr) return 0;
        *info = CurrentImageInfo();
        return 1;
    }
    const CImageReader* reader = ImageReader();
    if (reader == nullptr || !reader->HasPage()) return 0;
    *info = CurrentImageInfo();
    return 1;
}

const DetectedPageSize* ImageReaderDetectedSize() {
    static DetectedPageSize size;
    const CImageReader* reader = ImageReader();
    if (reader == nullptr || !reader->HasPage()) return nullptr;
    size = {reader->DetectedWidth, reader->DetectedLength};
    return &size;
}

namespace {

constexpr uint32_t kImageLayoutFault = 49;
constexpr uint32_t kPaletteFault = 52;

// The frame of an area in 1/12000 inch in the caller's unit; false for a
// unit other than inches, centimetres and pixels (the frame is not filled).
bool FrameInUnits(const AreaRect& r, TW_FRAME* out) {
    const WORD unit = CapabilityValues().Units;
    auto fix = [](double v) {
        const int32_t n = static_cast<int32_t>(v * 65536.0 + 0.5);
        return TW_FIX32{static_cast<TW_INT16>(n >> 16), static_cast<TW_UINT16>(n & 0xFFFF)};
    };
    const double xres = WorkingParam.XResolution, yres = WorkingParam.YResolution;
    switch (unit) {
    case TWUN_INCHES: AreaToFrame(out, r); return true;
    case TWUN_CENTIMETERS:
        out->Left = fix(r.left * 254.0 / 120000 / 10);
        out->Top = fix(r.top * 254.0 / 120000 / 10);
        out->Right = fix(r.right * 254.0 / 120000 / 10);
        out->Bottom = fix(r.bottom * 254.0 / 120000 / 10);
        return true;
    case TWUN_PIXELS:
        out->Left = fix(std::trunc(r.left * xres / 12000 + 0.5));
        out->Top = fix(std::trunc(r.top * yres / 12000 + 0.5));
        out->Right = fix(std::trunc(r.right * xres / 12000 + 0.5));
        out->Bottom = fix(std::trunc(r.bottom * yres / 12000 + 0.5));
        return true;
    default: return false;
    }
}

double FixValue(TW_FIX32 f) { return f.Whole + f.Frac / 65536.0; }

// The caller's frame in 1/12000 inch, each edge truncated toward zero;
// false for another unit.
bool FrameToArea(const TW_FRAME& f, AreaRect* out) {
    const WORD unit = CapabilityValues().Units;
    double scaleX = 0, scaleY = 0;
    switch (unit) {
    case TWUN_INCHES: scaleX = scaleY = 12000; break;
    case TWUN_CENTIMETERS: scaleX = scaleY = 12000 / 2.54; break;
    case TWUN_PIXELS:
        if (WorkingParam.XResolution == 0 || WorkingParam.YResolution == 0) return false;
        scaleX = 12000.0 / WorkingParam.XResolution;
        scaleY = 12000.0 / WorkingParam.YResolution;
        break;
    default: return false;
    }
    auto edge = [](double v) { return v <= 0 ? 0u : static_cast<DWORD>(v); };
    *out = AreaRect{edge(FixValue(f.Left) * scaleX), edge(FixValue(f.Top) * scaleY), edge(FixValue(f.Right) * scaleX),
                    edge(FixValue(f.Bottom) * scaleY)};
    return true;
}

TW_UINT16 LayoutFail(TW_UINT16 cc) {
    DsStatus.ConditionCode = cc;
    return TWRC_FAILURE;
}

}  // namespace

WORD DatImageLayout(TripletRecord& t) {
    auto* layout = static_cast<TW_IMAGELAYOUT*>(t.data);
    AreaRect current{};
    GetScanAreaRect(&current);
    if ((GetImageOutputMode() & kOutputModeCodeMask) != 0) {
        // With an output mode the frame is the current multi-image slot's.
        const ImageSlotParam& s = CurrentFrameRecord();
        current = AreaRect{s.RegionLeft, s.RegionTop, s.RegionLeft + s.RegionWidth, s.RegionTop + s.RegionLength};
    }
    switch (t.MSG) {
    case MSG_GET:
    case MSG_GETDEFAULT:
        if (DsState < 4 || DsState > 6) return LayoutFail(TWCC_SEQERROR);
        if (layout == nullptr) return LayoutFail(TWCC_BADVALUE);
        FrameInUnits(current, &layout->Frame);
        layout->DocumentNumber = t.MSG == MSG_GET ? CurrentPageLayout.DocumentNumber : 1;
        layout->PageNumber = t.MSG == MSG_GET ? CurrentPageLayout.PageNumber : 1;
        layout->FrameNumber = t.MSG == MSG_GET ? CurrentPageLayout.FrameNumber : 1;
        DsStatus.ConditionCode = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    case MSG_SET: {
        if ((CapNegotiation().ComplianceLevel & 1) != 0 && DsState != 4) return LayoutFail(TWCC_SEQERROR);
        if (layout == nullptr) return LayoutFail(TWCC_BADVALUE);
        AreaRect r = current;
        FrameToArea(layout->Frame, &r);
        if (r.right < r.left || r.bottom < r.top || r.right - r.left < 12000 || r.bottom - r.top < 12000)
            return LayoutFail(TWCC_BADVALUE);
        if (!SetScanAreaIfFits(r)) return LayoutFail(TWCC_BADVALUE);
        DocumentNumber = layout->DocumentNumber;
        PageNumber = layout->PageNumber;
        FrameNumber = layout->FrameNumber;
        SettleCurrentPageLayout();
        // The library takes the new current frame and a reset frame, kept
        // as it is when the second is all zero.
        TW_FRAME frames[2]{};
        ComputeScanRect(&frames[0], nullptr);
        if (SelectedModelId != 0xFFFF) supportlib::CAP_SetUpdatingData(ICAP_FRAMES, frames);
        FillFrontImageInfo(&CurrentImageInfo());
        // While the user interface shows, the main dialog's outline follows.
        if (DsState >= 5 && DsState <= 7 && ScanctlModule().mainWindow != nullptr) RelayPreviewForNewLayout();
        DsStatus.ConditionCode = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    }
    case MSG_RESET: {
        if ((CapNegotiation().ComplianceLevel & 1) != 0 && DsState != 4) return LayoutFail(TWCC_SEQERROR);
        if (layout == nullptr) return LayoutFail(TWCC_BADVALUE);
        DocumentNumber = PageNumber = FrameNumber = 1;
        CurrentPageLayout = LayoutNumbers{1, 1, 1};
        // The answer is the frame in force before the reset.
        FrameInUnits(current, &layout->Frame);
        layout->DocumentNumber = layout->PageNumber = layout->FrameNumber = 1;
        ResetSupportedSizes();
        ResetOrientationCap();
        PublishPaperFrame();
        if ((GetImageOutputMode() & kOutputModeCodeMask) != 0) {
            SetMultiImageSlotsRegionLeft(current.left);
            SetMultiImageSlotsRegionTop(current.top);
            SetMultiImageSlotsRegionWidth(current.right - current.left);
            SetMultiImageSlotsRegionLength(current.bottom - current.top);
        }
        FillFrontImageInfo(&CurrentImageInfo());
        if (DsState >= 5 && DsState <= 7 && ScanctlModule().mainWindow != nullptr) RelayPreviewForNewLayout();
        DsStatus.ConditionCode = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    }
    default: return ImageInfoFail(TWCC_BADPROTOCOL, kImageLayoutFault);
    }
}

void ResetSupportedSizes() {
    if (IsSupportDllBound()) {
        TW_CAPABILITY cap{ICAP_SUPPORTEDSIZES, 0xFFFF, nullptr};
        CapTripletRecord record{nullptr, DG_CONTROL, DAT_CAPABILITY, MSG_RESET, &cap};
        TW_UINT16 condition = 0;
        supportlib::CAP_DispatchCapability(&record, &condition);
        if (cap.hContainer) plat::GlobalFree(cap.hContainer);
    }
    SetCapValue(ICAP_SUPPORTEDSIZES, 0);
    const WORD size = model::ScannerType() == 25 ? TWSS_A6 : TWSS_A4;
    if (IsSupportDllBound()) supportlib::CAP_SetUpdatingData(ICAP_SUPPORTEDSIZES, &size);
    SelectPaperSizeKind(size, 1);
}

WORD DatPalette8(TripletRecord& t) {
    auto* palette = static_cast<TW_PALETTE8*>(t.data);
    if (DsState < 4 || DsState > 6) return ImageInfoFail(TWCC_SEQERROR, kPaletteFault);
    if (t.MSG != MSG_GET && t.MSG != MSG_GETDEFAULT) return ImageInfoFail(TWCC_BADPROTOCOL, kPaletteFault);
    if (palette == nullptr) return ImageInfoFail(TWCC_BADVALUE, kPaletteFault);
    palette->PaletteType = TWPA_RGB;
    if (WorkingParam.ImageComposition == 7) {
        palette->NumColors = 16;
        for (int i = 0; i < 8; ++i) {
            palette->Colors[i] = TW_ELEMENT8{0, static_cast<TW_UINT8>(i & 4 ? 255 : 0), static_cast<TW_UINT8>(i & 1 ? 255 : 0),
                                             static_cast<TW_UINT8>(i & 2 ? 255 : 0)};
        }
    } else {
        palette->NumColors = 256;
        for (int i = 0; i < 256; ++i) {
            const int r = (i >> 5) & 7, g = (i >> 2) & 7, b = i & 3;
            palette->Colors[i] = TW_ELEMENT8{0, static_cast<TW_UINT8>(r * 255 / 7), static_cast<TW_UINT8>(g * 255 / 7),
                                             static_cast<TW_UINT8>(b * 85)};
        }
    }
    DsStatus.ConditionCode = TWCC_SUCCESS;
    return TWRC_SUCCESS;
}
