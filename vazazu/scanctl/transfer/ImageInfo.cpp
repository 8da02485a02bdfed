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

#include "platform/twain/Twain.h"

namespace {

constexpr uint32_t kImageInfoFault = 41;

TW_UINT16 Fail(TW_UINT16 cc) {
    DsStatus.ConditionCode = cc;
    ShowMessageById(kImageInfoFault, cc);
    return TWRC_FAILURE;
}

}  // namespace

WORD DatImageInfo(TripletRecord& t) {
    if (DsState != 6 && DsState != 7) return Fail(TWCC_SEQERROR);
    if (t.MSG != MSG_GET) return Fail(TWCC_BADPROTOCOL);
    auto* info = static_cast<TW_IMAGEINFO*>(t.data);
    if (info == nullptr) return Fail(TWCC_BADVALUE);
    if (!GetCurrentPageImageInfo(info)) FillFrontImageInfo(info);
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
