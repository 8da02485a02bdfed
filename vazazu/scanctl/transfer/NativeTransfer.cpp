// DG_IMAGE/DAT_IMAGENATIVEXFER: one whole page handed to the application as
// a DIB in one movable global-memory block.
#include "vazazu/scanctl/scan/PageReadLoop.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/transfer/ImageReader.h"
#include "vazazu/scanctl/transfer/PageDib.h"
#include "vazazu/scanctl/transfer/PendingXfers.h"
#include "vazazu/scanctl/transfer/RamCacheTransfer.h"
#include "vazazu/scanctl/transfer/SlotImage.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "platform/base/GlobalMemory.h"
#include "platform/twain/Twain.h"

namespace {

constexpr uint32_t kNativeXferFault = 51;

void FreeNativeDib() {
    if (NativeXferDib.DibHandle != nullptr) plat::GlobalFree(NativeXferDib.DibHandle);
    NativeXferDib.DibHandle = nullptr;
}

// Winds the batch down after a cancel or failure.
void WindDown() {
    if (TransferPhase >= 4 || ScanState().PendingBackSide != 0 || PendingSideImage != 0) EndDeviceScan(1);
    PendingSideImage = 0;
    PendingSecondaryImage = 0;
    SplitHalfPending = 0;
    FirstPageDone = 1;
    RemainingTransferCount = 0;
    ResetImagesPerSheet();
    FreeImageReader();
}

}  // namespace

WORD DatImageNativeXfer(TripletRecord& t) {
    auto* handle = static_cast<void**>(t.data);
    LastReadError = 0;
    NativeXferDib.DibHandle = nullptr;
    PendingState = -1;
    if (handle != nullptr) *handle = nullptr;
    if ((DsState != 6 && DsState != 7) || t.MSG != MSG_GET || handle == nullptr) {
        const TW_UINT16 cc = DsState != 6 && DsState != 7 ? TWCC_SEQERROR
                             : t.MSG != MSG_GET           ? TWCC_BADPROTOCOL
                                                          : TWCC_BADVALUE;
        DsStatus.ConditionCode = cc;
        ShowMessageById(kNativeXferFault, cc);
        return TWRC_FAILURE;
    }
    CapabilityValues().XferMech = TWSX_NATIVE;
    if (UsesRamCache()) return RamCacheNativeXfer(handle);
    // The second half of a split page, and the secondary image of a
    // multi-image side, come from the read already made: no new sheet is
    // started for them.
    const CImageReader* held = ImageReader();
    const bool heldPage = held != nullptr && held->HasPage();
    const bool secondHalf = SplitHalfPending && IsSplitImageAvailable(0) && heldPage;
    const bool secondary = PendingSecondaryImage != 0 && heldPage;
    if (!secondHalf && !secondary) {
        SplitHalfPending = 0;
        supportlib::SC_SetColorXferOrder(6);
        const WORD r = StartTransferPage(0);
        if (r != 0 && r != 8) {
            ErrorDisplayMode = 0;
            InternalErrorCode = r;
            DsStatus.ConditionCode = r == 0x8002 || r == 9 ? TWCC_SUCCESS : TWCC_OPERATIONERROR;
            if (r == 0x8002 || r == 10) TransferStopRequested = 1;
            if (r != 273) NotifyCloseDSRequest();
            WindDown();
            return TWRC_CANCEL;
        }
        TransferPhase = 4;
    }
    CImageReader* reader = EnsureImageReader();
    if (reader == nullptr) {
        DsStatus.ConditionCode = TWCC_LOWMEMORY;
        NotifyCloseDSRequest();
        WindDown();
        return TWRC_FAILURE;
    }
    // A multi-image side is read whole once; its primary image is handed
    // out now and its secondary image at the next call.
    WORD slotImage = 8;
    if (secondary) {
        FillFrontImageInfo(&CurrentImageInfo());
        slotImage = StartSecondaryImage(*reader);
    } else if (!secondHalf) {
        // A new page: the reader's geometry and mode for it.
        reader->ClearPage();
        BuildPageImageInfo(0, 0, nullptr, *reader);
        FillFrontImageInfo(&CurrentImageInfo());
        if (DeliversSecondaryImages()) {
            TransferPhase = 5;
            slotImage = reader->ReadAndConvertPage(BackSideFlag);
            if (slotImage == 0 || slotImage == 8) slotImage = TakeSlotImage(*reader, true);
        }
    }
    if (slotImage != 8) {
        LastReadError = slotImage;
        if (slotImage != 9) ShowDeviceError(slotImage, nullptr, ErrorDisplayMode, 0, 0);
        TW_UINT16 rc = TWRC_FAILURE;
        if (TransferStopRequested || slotImage == 9) {
            rc = TWRC_CANCEL;
        } else {
            InternalErrorCode = slotImage;
            DsStatus.ConditionCode = slotImage == 265 ? TWCC_LOWMEMORY : TWCC_OPERATIONERROR;
        }
        NotifyCloseDSRequest();
        WindDown();
        return rc;
    }
    TransferPhase = 5;
    const WORD r = ReadPageLoop(NativeXferDib);
    LastReadError = r;
    if (r == 10 || r == 271 || r == 342) ShowDeviceError(r, nullptr, 2, 0, 0);
    // The block becomes the application's. The reader stays with the page,
    // which the image information describes until the next page starts.
    auto handOver = [handle]() -> WORD {
        *handle = NativeXferDib.DibHandle;
        NativeXferDib.DibHandle = nullptr;
        if (RemainingTransferCount > 0) --RemainingTransferCount;
        PageComplete = 1;
        DsStatus.ConditionCode = TWCC_SUCCESS;
        return TWRC_XFERDONE;
    };
    if (r == 0 || r == 1 || r == 3 || r == 8) {
        // The first half of a split page: the sheet's session stays open for
        // its second half.
        if (SplitHalfPending && !TransferStopRequested) return handOver();
        WORD end = EndTransferPage(TransferStopRequested ? TransferStopRequested : 1);
        ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);
        if (end == 0 || end == 8) return handOver();
        if (end == 10 || end == 271) RemainingTransferCount = 0;
        FreeNativeDib();
        DsStatus.ConditionCode = TWCC_OPERATIONERROR;
        InternalErrorCode = end;
        NotifyCloseDSRequest();
        WindDown();
        return end == 10 || end == 271 ? TWRC_CANCEL : TWRC_FAILURE;
    }
    // A read failure: the session is ended and no block is handed out.
    FreeNativeDib();
    TW_UINT16 rc = TWRC_FAILURE;
    if (TransferStopRequested) {
        rc = TWRC_CANCEL;
    } else {
        InternalErrorCode = r;
        DsStatus.ConditionCode = r == 265 ? TWCC_LOWMEMORY : TWCC_OPERATIONERROR;
    }
    NotifyCloseDSRequest();
    WindDown();
    return rc;
}
