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
#include "vazazu/scanctl/transfer/DoubleFeedCheck.h"
#include "vazazu/scanctl/transfer/ImageReader.h"
#include "vazazu/scanctl/transfer/PageDib.h"
#include "vazazu/scanctl/transfer/PendingXfers.h"
#include "vazazu/scanctl/transfer/RamCacheTransfer.h"
#include "vazazu/scanctl/transfer/SlotImage.h"
#include "vazazu/scanctl/transfer/TransferSession.h"
#include "vazazu/scanctl/caps/DatCapability.h"
#include "vazazu/scanctl/core/ErrorGuideNotices.h"
#include "vazazu/scanctl/dialogs/ProgressWindows.h"
#include "vazazu/scanctl/params/FeaturePredicates.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/SystemChecks.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "source/core/CustomVocabulary.h"

#include "platform/base/GlobalMemory.h"
#include "platform/twain/Twain.h"

namespace {

constexpr uint32_t kNativeXferFault = 51;
constexpr int32_t kNativeTransferAnswerRetry = 4;

// Winds the batch down after a cancel or failure; `endSession` false when
// the sheet's session is already ended.
void NativeTransferWindDown(bool endSession = true) {
    if (endSession && (TransferPhase >= 4 || ScanState().PendingBackSide != 0 || PendingSideImage != 0))
        EndDeviceScan(1);
    PendingSideImage = 0;
    PendingSecondaryImage = 0;
    SplitHalfPending = 0;
    ImagesPerSheetCount = GetImagesPerSheet();
    FirstPageDone = 1;
    RemainingTransferCount = 0;
    ResetImagesPerSheet();
    if ((model::ModelFlags252() & 0x80) != 0 && DeviceHandle) supportlib::SC_SetCancelXfer(DeviceHandle);
    FreeImageReader();
}

// After a read failure, which the user has been told of: the sheet's
// session is ended without a further box for what its end reports. A model
// whose page ends on a stop request (end-of-page kind 2) had its session
// ended by the page loop when the stop came.
void WindDownAfterReadFailure() {
    const bool endedByLoop = model::Row().EndOfPageKind == 2 && TransferStopRequested == 1;
    ErrorDisplayMode = 1;
    NativeTransferWindDown(!endedByLoop);
    ErrorDisplayMode = 0;
}

// A start that failed (already reported by the start): by the stop option,
// a cancel or a failure; the handle stays null.
TW_UINT16 NativeTransferStartFailed(WORD r) {
    ErrorDisplayMode = 0;
    const bool stopOption = !IsOptionOff();
    TW_UINT16 rc = TWRC_CANCEL;
    if (r == 0x8002) {
        DsStatus.ConditionCode = TWCC_SUCCESS;
        TransferStopRequested = 1;
    } else if (r == 10) {
        InternalErrorCode = 10;
        TransferStopRequested = 1;
        DsStatus.ConditionCode = TWCC_OPERATIONERROR;
        if (stopOption) rc = TWRC_FAILURE;
    } else if (r == 9 && stopOption) {
        DsStatus.ConditionCode = TWCC_SUCCESS;
        InternalErrorCode = 9;
    } else {
        InternalErrorCode = r;
        DsStatus.ConditionCode = TWCC_OPERATIONERROR;
        if (stopOption) rc = TWRC_FAILURE;
    }
    if (r != 273) NotifyCloseDSRequest();
    NativeTransferWindDown();
    return rc;
}

// A paper condition at the end of a read is reported; true when the user
// answered Retry, so that the page is read again.
bool ReportReadCondition(WORD r) {
    if (r == 10) {
        const bool quiet = ((model::ModelFlags326() & 0x20000000) != 0 && (CapNegotiation().ImageQualityCheck & 0x2) != 0) ||
                           GetFeedAlertMode(WorkingParam) != 0;
        if (quiet) return false;
    } else if (r != 271 && r != 342) {
        return false;
    }
    ShowDeviceError(r, nullptr, ErrorDisplayMode, 0, WorkingParam.OutErrorMsg);
    if (ErrorReportMemory().lastAnswer != kNativeTransferAnswerRetry) return false;
    // The same page is read again: it keeps its number.
    FrameNumber = 1;
    ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);
    PendingSideImage = 0;
    return true;
}

// The page's transfer, from the checks of the call to its result.
WORD NativeXfer(TripletRecord& t) {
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
    PublishImageCheckState(0);  // the check's state starts at 0 for the page
    if (!CreateScanProgressWindow()) {
        DsStatus.ConditionCode = TWCC_BUMMER;
        NotifyCloseDSRequest();
        RemainingTransferCount = 0;
        return TWRC_FAILURE;
    }
    // The module's transfer mechanism is native from the batch's first
    // call on; it is written only when it changes, before the read-ahead
    // that reads it starts, so that later calls leave the reading thread's
    // word alone.
    if (CapabilityValues().XferMech != TWSX_NATIVE) CapabilityValues().XferMech = TWSX_NATIVE;
    ForgetDetectedPageSize();
    SendCompressionStateEscape();
    // The read information of the page; a failure cancels the transfer.
    if (const WORD prepared = PendingSideImage != 0 ? 0 : PrepareReadInfo(0); prepared != 0) {
        DsStatus.ConditionCode = TWCC_OPERATIONERROR;
        InternalErrorCode = prepared;
        NotifyCloseDSRequest();
        NativeTransferWindDown();
        return TWRC_CANCEL;
    }
    if (UsesRamCache()) return RamCacheNativeXfer(handle);
    // The second half of a split page, and the secondary image of a
    // multi-image side, come from the read already made: no new sheet is
    // started for them.
    const CImageReader* held = ImageReader();
    const bool heldPage = held != nullptr && held->HasPage();
    const bool secondHalf = SplitHalfPending && IsSplitImageAvailable(0) && heldPage;
    const bool secondary = PendingSecondaryImage != 0 && heldPage;
    bool retry = false;
    for (int pass = 0;; ++pass) {
        if (pass > 0) ResetImagesPerSheet();
        if (g_ScanDialog != nullptr) g_ScanDialog->SetStateText(1);
        if ((!secondHalf && !secondary) || retry) {
            SplitHalfPending = 0;
            supportlib::SC_SetColorXferOrder(6);
            const WORD r = StartTransferPage(0, pass == 0);
            if (r != 0 && r != 8) return NativeTransferStartFailed(r);
            TransferPhase = 4;
        }
        CImageReader* reader = EnsureImageReader();
        if (reader == nullptr) {
            ErrorDisplayMode = 0;
            DsStatus.ConditionCode = TWCC_LOWMEMORY;
            NotifyCloseDSRequest();
            NativeTransferWindDown();
            return TWRC_FAILURE;
        }
        // A multi-image side is read whole once; its primary image is handed
        // out now and its secondary image at the next call.
        WORD slotImage = 8;
        if (secondary && !retry) {
            FillFrontImageInfo(&CurrentImageInfo());
            slotImage = StartSecondaryImage(*reader);
        } else if (!secondHalf || retry) {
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
        retry = false;
        if (slotImage != 8) {
            LastReadError = slotImage;
            if (ReportReadCondition(slotImage)) {
                FreeImageReader();
                EndDeviceScan(1);
                retry = true;
                continue;
            }
            if (slotImage != 9 && slotImage != 10 && slotImage != 271 && slotImage != 342)
                ShowDeviceError(slotImage, nullptr, ErrorDisplayMode, 0, 0);
            const TW_UINT16 rc = slotImage == 9 ? TWRC_CANCEL : ReadFailureAnswer(slotImage);
            NotifyCloseDSRequest();
            WindDownAfterReadFailure();
            return rc;
        }
        if (g_ScanDialog != nullptr && SkewAngle != kNoSkewAngle) {
            const double angle = SkewAngle / 10.0;
            g_ScanDialog->SetSkewInfo(&angle);
        }
        TransferPhase = 5;
        ScanState().ReadRetryMarked = 0;
        WORD r = ReadPageLoop(NativeXferDib);
        LastReadError = r;
        const bool marked = ScanState().ReadRetryMarked != 0;
        ScanState().ReadRetryMarked = 0;
        if (marked || ReportReadCondition(r)) {
            // Retry: the page is read again from a new start of its sheet.
            FreeNativeXferDib();
            FreeImageReader();
            EndDeviceScan(1);
            retry = true;
            continue;
        }
        // The block becomes the application's. The reader stays with the
        // page, which the image information describes until the next page
        // starts.
        auto handOver = [handle]() -> WORD {
            *handle = NativeXferDib.DibHandle;
            NativeXferDib.DibHandle = nullptr;
            if (RemainingTransferCount > 0) --RemainingTransferCount;
            CountGuidePage();
            PageComplete = 1;
            DsStatus.ConditionCode = TWCC_SUCCESS;
            return TWRC_XFERDONE;
        };
        if (r == 0 || r == 1 || r == 3 || r == 8) {
            // The first half of a split page: the sheet's session stays open
            // for its second half.
            if (SplitHalfPending && !TransferStopRequested) return handOver();
            WORD end = EndTransferPage(std::max(TransferStopRequested.load(), 1), true);
            ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);
            if (end == 0x8004) {
                // The user answered Retry to what the end of the sheet
                // found: the page is read again from a new start of its
                // sheet, under the same number.
                PendingSideImage = 0;
                FrameNumber = 1;
                FreeNativeXferDib();
                FreeImageReader();
                retry = true;
                continue;
            }
            if (end == 0 || end == 8) return handOver();
            if (end == 10 || end == 271) RemainingTransferCount = 0;
            FreeNativeXferDib();
            DsStatus.ConditionCode = TWCC_OPERATIONERROR;
            InternalErrorCode = end;
            NotifyCloseDSRequest();
            NativeTransferWindDown();
            return end == 10 || end == 271 ? TWRC_CANCEL : TWRC_FAILURE;
        }
        // A read failure: the session is ended and no block is handed out.
        FreeNativeXferDib();
        if (r == 10) RemainingTransferCount = 0;
        const TW_UINT16 rc = ReadFailureAnswer(r);
        NotifyCloseDSRequest();
        WindDownAfterReadFailure();
        return rc;
    }
}

}  // namespace

WORD DatImageNativeXfer(TripletRecord& t) {
    const WORD rc = NativeXfer(t);
    if (rc == TWRC_XFERDONE) {
        TakeHandedOverPageNumbers();
        TracePageSkew();
    }
    // The progress window's skew display starts over for the next page (a
    // model that shows a jam's skew keeps it).
    if (g_ScanDialog != nullptr && !((model::ModelFlags326() & 0x20) != 0 && LastReadError == 271)) {
        const double none = 360.0;
        g_ScanDialog->SetSkewInfo(&none);
    }
    NativeXferDib.DibHandle = nullptr;
    return rc;
}
