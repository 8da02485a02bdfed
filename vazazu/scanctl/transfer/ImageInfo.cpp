// DG_IMAGE/DAT_IMAGEINFO, DAT_IMAGELAYOUT and DAT_PALETTE8: the page being
// transferred described to the caller.
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/transfer/ImageReader.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/params/ReadDepth.h"

#include "platform/base/GlobalMemory.h"
#include "platform/twain/Twain.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kImageInfoFault = 48;
constexpr uint32_t kExtImageInfoFault = 62;

TW_UINT16 Fail(TW_UINT16 cc, uint32_t fault = kImageInfoFault) {
    DsStatus.ConditionCode = cc;
    ShowMessageById(fault, cc);
    return TWRC_FAILURE;
}

void NotAvailable(TW_INFO& e) {
    e.ReturnCode = TWRC_DATANOTAVAILABLE;
    e.NumItems = 1;
}

void Answer(TW_INFO& e, TW_UINT16 type, TW_UINTPTR value) {
    e.ItemType = type;
    e.NumItems = 1;
    e.Item = value;
}

// A global-memory block holding `bytes` bytes; 0 when it cannot be had.
TW_UINTPTR NewHandle(const void* bytes, size_t size) {
    void* h = plat::GlobalAlloc(plat::GHND, size);
    if (h == nullptr) return 0;
    void* p = plat::GlobalLock(h);
    if (p == nullptr) {
        plat::GlobalFree(h);
        return 0;
    }
    std::memcpy(p, bytes, size);
    plat::GlobalUnlock(h);
    return reinterpret_cast<TW_UINTPTR>(h);
}

// The page side: the flatbed and the front of a sheet are the top side.
TW_UINT32 PageSide() { return WorkingParam.PaperSupply == 1 || PendingSideImage == 0 ? 1 : 2; }

void FillExtImageInfoItem(TW_INFO& e) {
    e.ReturnCode = TWRC_SUCCESS;
    const CImageReader* reader = ImageReader();
    switch (e.InfoID) {
    case TWEI_DESKEWSTATUS: {
        const WORD kind = GetAutoSizeSkewKind(WorkingParam);
        if (kind == 4 || kind == 6) {
            Answer(e, TWTY_UINT32, 2);  // no line of the page was truncated
        } else if (kind == 3) {
            NotAvailable(e);  // no skew angle is measured
        } else {
            Answer(e, TWTY_UINT32, 1);
            e.ReturnCode = TWRC_DATANOTAVAILABLE;
        }
        break;
    }
    case TWEI_SKEWORIGINALANGLE: NotAvailable(e); break;
    case TWEI_DOCUMENTNUMBER: Answer(e, TWTY_UINT32, DocumentNumber); break;
    case TWEI_PAGENUMBER: Answer(e, TWTY_UINT32, PageNumber); break;
    case TWEI_FRAMENUMBER: Answer(e, TWTY_UINT32, FrameNumber); break;
    case TWEI_CAMERA: {
        const WORD c = WorkingParam.ImageComposition;
        const WORD bits = GetReadBitDepth(WorkingParamEx, nullptr, 0, WorkingParam);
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
        Answer(e, TWTY_STR255, h);
        break;
    }
    case TWEI_FRAME: {
        const ImageSlotParam& w = WorkingParam;
        TW_FRAME frame{};
        AreaToFrame(&frame, AreaRect{w.RegionLeft, w.RegionTop, w.RegionLeft + w.RegionWidth, w.RegionTop + w.RegionLength});
        const TW_UINTPTR h = NewHandle(&frame, sizeof frame);
        if (h == 0) {
            NotAvailable(e);
            e.Item = 0;
            break;
        }
        Answer(e, TWTY_FRAME, h);
        break;
    }
    case TWEI_PIXELFLAVOR: {
        WORD flavor = 0;
        if (SelectedModelId != 0xFFFF) supportlib::CAP_GetSettingData(ICAP_PIXELFLAVOR, &flavor);
        Answer(e, TWTY_UINT16, flavor);
        break;
    }
    case TWEI_PAGESIDE: Answer(e, TWTY_UINT32, PageSide()); break;
    case 0x8000: Answer(e, TWTY_UINT16, 0); break;
    case 0x8001:
    case 0x8002:
    case 0x8004:
    case 0x8005: {
        if (reader == nullptr || !reader->HasPage()) {
            NotAvailable(e);
            break;
        }
        const int index = e.InfoID == 0x8001 ? 0 : e.InfoID == 0x8002 ? 1 : e.InfoID == 0x8004 ? 2 : 3;
        Answer(e, TWTY_UINT32, reader->DetectedValues[index]);
        break;
    }
    default: e.ReturnCode = TWRC_INFONOTSUPPORTED; break;
    }
}

}  // namespace

WORD DatImageInfo(TripletRecord& t) {
    if (DsState != 6) return Fail(TWCC_SEQERROR);
    if (t.MSG != MSG_GET) return Fail(TWCC_BADPROTOCOL);
    auto* info = static_cast<TW_IMAGEINFO*>(t.data);
    if (info == nullptr) return Fail(TWCC_BADVALUE);
    if (!GetCurrentPageImageInfo(info)) FillFrontImageInfo(info);
    // Palette compositions are described as one palette sample.
    const WORD c = WorkingParam.ImageComposition;
    if (c == 6 || c == 7) {
        info->SamplesPerPixel = 1;
        info->BitsPerSample[0] = c == 6 ? 8 : 4;
        info->BitsPerPixel = info->BitsPerSample[0];
        info->PixelType = TWPT_PALETTE;
    }
    DsStatus.ConditionCode = TWCC_SUCCESS;
    return TWRC_SUCCESS;
}

WORD DatExtImageInfo(TripletRecord& t) {
    if (DsState < 6) return Fail(TWCC_SEQERROR, kExtImageInfoFault);
    if (t.MSG != MSG_GET) return Fail(TWCC_BADPROTOCOL, kExtImageInfoFault);
    auto* ext = static_cast<TW_EXTIMAGEINFO*>(t.data);
    if (ext == nullptr) return Fail(TWCC_BADVALUE, kExtImageInfoFault);
    for (TW_UINT32 i = 0; i < ext->NumInfos; ++i) FillExtImageInfoItem(ext->Info[i]);
    DsStatus.ConditionCode = TWCC_SUCCESS;
    return TWRC_SUCCESS;
}

int GetCurrentPageImageInfo(TW_IMAGEINFO* info) {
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

WORD DatImageLayout(TripletRecord& t) {
    auto* layout = static_cast<TW_IMAGELAYOUT*>(t.data);
    if (DsState < 4 || DsState > 7) return Fail(TWCC_SEQERROR);
    if (layout == nullptr) return Fail(TWCC_BADVALUE);
    switch (t.MSG) {
    case MSG_GET:
    case MSG_GETDEFAULT: {
        const ImageSlotParam& w = WorkingParam;
        AreaToFrame(&layout->Frame, AreaRect{w.RegionLeft, w.RegionTop, w.RegionLeft + w.RegionWidth, w.RegionTop + w.RegionLength});
        layout->DocumentNumber = DocumentNumber;
        layout->PageNumber = PageNumber;
        layout->FrameNumber = FrameNumber;
        DsStatus.ConditionCode = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    }
    default: return Fail(TWCC_BADPROTOCOL);
    }
}

WORD DatPalette8(TripletRecord& t) {
    auto* palette = static_cast<TW_PALETTE8*>(t.data);
    if (DsState < 4 || DsState > 7) return Fail(TWCC_SEQERROR);
    if (palette == nullptr) return Fail(TWCC_BADVALUE);
    if (t.MSG != MSG_GET && t.MSG != MSG_GETDEFAULT && t.MSG != MSG_GETCURRENT) return Fail(TWCC_BADPROTOCOL);
    palette->NumColors = 256;
    palette->PaletteType = TWPA_GRAY;
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<TW_UINT8>(i);
        palette->Colors[i] = TW_ELEMENT8{v, v, v, v};
    }
    DsStatus.ConditionCode = TWCC_SUCCESS;
    return TWRC_SUCCESS;
}
