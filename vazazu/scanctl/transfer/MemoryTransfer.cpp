// DG_IMAGE/DAT_IMAGEMEMXFER: the page handed to the caller in strips of
// padded rows, read from the device through the image reader.
#include "vazazu/scanctl/scan/PageReadLoop.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/core/ErrorGuideNotices.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/params/FeaturePredicates.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/params/SystemChecks.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/transfer/ImageReader.h"
#include "vazazu/scanctl/transfer/PageConversion.h"
#include "vazazu/scanctl/transfer/PendingXfers.h"
#include "vazazu/scanctl/transfer/ProcessingMode.h"
#include "vazazu/scanctl/transfer/RamCacheTransfer.h"
#include "vazazu/scanctl/transfer/SlotImage.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "platform/base/GlobalMemory.h"
#include "platform/twain/Twain.h"

#include <algorithm>

namespace {

constexpr uint32_t kMemXferFault = 50;
constexpr int32_t kMemoryTransferAnswerCancel = 2;
constexpr int32_t kMemoryTransferAnswerRetry = 4;

DWORD RowsSent = 0;

TW_UINT16 MemoryTransferFail(TW_UINT16 cc) {
    DsStatus.ConditionCode = cc;
    ShowMessageById(kMemXferFault, cc);
    return TWRC_FAILURE;
}

// Whether the caller's buffer can be written at all: a known kind, an
// address, and no more bytes than its block holds. Checked before a page
// starts, so that a refused call leaves the batch as it was.
bool UsableMemory(const TW_MEMORY& m) {
    if (!(m.Flags & (TWMF_POINTER | TWMF_HANDLE)) || m.TheMem == nullptr || m.Length == 0) return false;
    return plat::GlobalBlockHolds(m.TheMem, m.Length);
}

// The device's session of the sheet, when one is open, is ended.
void EndOpenSession() {
    if (TransferPhase >= 4 || ScanState().PendingBackSide != 0 || PendingSideImage != 0) EndDeviceScan(1);
}

// Winds the batch down after a cancel or failure: the sheet's session
// ended, the device's transfer cancelled on models that take the command,
// and the buffered-read mode sent again for the next batch.
void WindDown() {
    EndOpenSession();
    PendingSideImage = 0;
    PendingSecondaryImage = 0;
    SplitHalfPending = 0;
    ImagesPerSheetCount = GetImagesPerSheet();
    FirstPageDone = 1;
    RemainingTransferCount = 0;
    RowsSent = 0;
    PageComplete = 1;
    FreeImageReader();
    ResetImagesPerSheet();
    if ((model::ModelFlags252() & 0x80) != 0 && DeviceHandle) supportlib::SC_SetCancelXfer(DeviceHandle);
    if (model::BufferedRead() != 0) SetBufferReadMode();
}

// Starts a page: the sheet (or the back of the sheet) and the read of its
// image. The start result; `fromStart` tells whether a failure came from
// the sheet start, which has already reported it. A page the reader hands
// out as the device delivers it (direct mode) is only started here; a page
// that must be held whole is read now. A page split in two is read once:
// its first half is handed out now, and the next page start hands out the
// second half without a device read.
WORD StartPage(bool* fromStart, bool split, bool whole) {
    LastReadError = 0;
    *fromStart = false;
    CImageReader* reader = EnsureImageReader();
    if (reader == nullptr) return 265;
    FillFrontImageInfo(&CurrentImageInfo());
    RowsSent = 0;
    if (split && SplitHalfPending) {
        const WORD r = reader->ReadAndConvertPage(BackSideFlag);
        if (r != 0 && r != 8) return r;
    } else if (PendingSecondaryImage) {
        // The secondary image of a multi-image side: made from its read.
        const WORD r = StartSecondaryImage(*reader);
        if (r != 8) return r;
    } else {
        reader->ClearPage();
        BuildPageImageInfo(0, 0, nullptr, *reader);
        if (DeviceHandle) supportlib::SC_SetColorXferOrder(1);
        WORD r = StartTransferPage(1);
        if (r != 0 && r != 8) {
            *fromStart = true;
            return r;
        }
        TransferPhase = 5;
        if (whole || split || reader->ProcessingMode != kDirectMode || PageSizeNeededFirst() ||
            DeliversSecondaryImages()) {
            r = reader->ReadAndConvertPage(BackSideFlag);
            LastReadError = r;
            if (r != 0 && r != 8) return r;
            r = TakeSlotImage(*reader, true);
            if (r != 8) return r;
        }
    }
    if (reader->HasPage()) {
        // The page's own size (or its half's) replaces the requested one.
        CurrentImageInfo().ImageWidth = reader->DetectedWidth;
        CurrentImageInfo().ImageLength = reader->ResultLength;
    }
    PageComplete = 0;
    return 8;
}

bool CancelAnswered() { return ErrorReportMemory().lastAnswer == kMemoryTransferAnswerCancel; }

// A sheet start that failed (already reported by the start): the stop, the
// cancel answers and the other codes of the page start.
TW_UINT16 StartFailed(WORD r) {
    const bool stopOption = !IsOptionOff();
    TW_UINT16 rc = TWRC_CANCEL;
    if (r != 0x8002) InternalErrorCode = r;
    if (r == 0x8002 || (r == 9 && stopOption) || (r == 271 && CancelAnswered())) {
        DsStatus.ConditionCode = TWCC_SUCCESS;
        if (r != 9) TransferStopRequested = 1;
    } else {
        if ((r == 10 || r == 15 || r == 17) && CancelAnswered()) {
            DsStatus.ConditionCode = TWCC_SUCCESS;
            TransferStopRequested = 1;
        } else {
            DsStatus.ConditionCode = ReadFailureCondition(r);
        }
        if (stopOption) rc = TWRC_FAILURE;
    }
    if (r != 273) NotifyCloseDSRequest();
    WindDown();
    return rc;
}

// A page read that failed: reported here (jams and paper conditions in
// mode 2); the page is cancelled after a cancel answer to a double feed,
// else it fails with TWCC_OPERATIONERROR (TWCC_LOWMEMORY for 265).
TW_UINT16 ReadFailed(WORD r) {
    if (r == 271 || r == 342 || r == 273 || r == 319) {
        ErrorDisplayMode = 2;
        TransferStopRequested = 1;
    }
    if (r != 9) ShowDeviceError(r, nullptr, ErrorDisplayMode, 0, 0);
    InternalErrorCode = r;
    TW_UINT16 rc = TWRC_FAILURE;
    if (r == 9 || ((r == 10 || r == 15 || r == 17) && CancelAnswered())) {
        DsStatus.ConditionCode = TWCC_SUCCESS;
        TransferStopRequested = 1;
        rc = TWRC_CANCEL;
    } else {
        DsStatus.ConditionCode = ReadFailureCondition(r);
    }
    ErrorDisplayMode = 1;
    EndOpenSession();
    ErrorDisplayMode = 0;
    NotifyCloseDSRequest();
    WindDown();
    return rc;
}

// A double feed or a jam while the page was read is reported (jams in
// mode 2); true when the user answered Retry: the sheet's session is ended
// and the page will be started again, keeping its number.
bool RetryAnswered(WORD r) {
    if (r != 10 && r != 271 && r != 342) return false;
    if (r == 10 && GetFeedAlertMode(WorkingParam) != 0) return false;
    ShowDeviceError(r, nullptr, r == 10 ? ErrorDisplayMode : 2, 0, WorkingParam.OutErrorMsg);
    if (ErrorReportMemory().lastAnswer != kMemoryTransferAnswerRetry) return false;
    FreeImageReader();
    EndDeviceScan(1);
    ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);
    PendingSideImage = 0;
    FrameNumber = 1;
    RowsSent = 0;
    PageComplete = 1;
    return true;
}

// The answer of CheckPaperAfterSheet that asks for the page to be read again.
constexpr TW_UINT16 kReadPageAgain = 0xFFFF;

// After the last strip of a sheet outside RAM cache mode (for duplex after
// its back, not after the first half of a split page): the paper status the
// sheet left. TWRC_XFERDONE when the page stands; kReadPageAgain when the
// user answered Retry to a double feed or jam it tells of (the page is read
// again from a new start of its sheet); else TWRC_FAILURE, the batch wound
// down.
TW_UINT16 CheckPaperAfterSheet() {
    if (IsAdfMemoryXferReady() || (IsDuplexSelected() && PendingSideImage != 0) || SplitHalfPending != 0)
        return TWRC_XFERDONE;
    if (IsModelCapabilityBit(0x80000003)) return TWRC_XFERDONE;
    WORD code = CheckPaperStatusForGuide();
    // The device's sense is what the transfer's failure reports: it is kept
    // over the commands that wind the batch down. A double feed the status
    // tells of ends the batch as one the scanner stops at, whose sense is a
    // medium error 0x80 / 0x07.
    WORD senseKey = 0, senseWord = 0;
    if (DeviceHandle) supportlib::SC_GetLastError(DeviceHandle, &senseKey, &senseWord, 0);
    if (code == 10) {
        code = 15;
        if (senseKey == 0) senseKey = 3, senseWord = 0x0780;
    }
    if (code != 15 && code != 271 && code != 319 && code != 342) {
        if (code != 0) ShowDeviceError(code, nullptr, ErrorDisplayMode, 0, 0);
        return TWRC_XFERDONE;
    }
    const WORD shown = ShowDeviceError(code, nullptr, code == 15 ? ErrorDisplayMode : 2, 0, WorkingParam.OutErrorMsg);
    if (ErrorReportMemory().lastAnswer == kMemoryTransferAnswerRetry || shown == 0x8004) {
        FreeImageReader();
        EndDeviceScan(1);
        ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);
        PendingSideImage = 0;
        FrameNumber = 1;
        RowsSent = 0;
        PageComplete = 1;
        return kReadPageAgain;
    }
    InternalErrorCode = shown != 0 ? shown : code;
    DsStatus.ConditionCode = TWCC_OPERATIONERROR;
    NotifyCloseDSRequest();
    WindDown();
    if (DeviceHandle && senseKey != 0) supportlib::SC_GetLastError(DeviceHandle, &senseKey, &senseWord, 3);
    return TWRC_FAILURE;
}

// One strip of the page, from the checks of the call to its result.
WORD MemXfer(TripletRecord& t) {
    auto* x = static_cast<TW_IMAGEMEMXFER*>(t.data);
    PendingState = -1;
    if (DsState != 6 && DsState != 7) return MemoryTransferFail(TWCC_SEQERROR);
    if (t.MSG != MSG_GET) return MemoryTransferFail(TWCC_BADPROTOCOL);
    if (x == nullptr || !UsableMemory(x->Memory)) return MemoryTransferFail(TWCC_BADVALUE);
    // Enabled with the source's dialog: the progress window shows the read.
    if (LastEnableShowedUi() && !CreateScanProgressWindow()) {
        DsStatus.ConditionCode = TWCC_BUMMER;
        NotifyCloseDSRequest();
        RemainingTransferCount = 0;
        return TWRC_FAILURE;
    }
    TW_IMAGEINFO& info = CurrentImageInfo();
    if (PageComplete) FillFrontImageInfo(&info);
    DWORD R = PaddedRowBytes(info.ImageWidth, info.BitsPerPixel);
    // A buffer that cannot hold one row is refused before any page starts.
    if (R == 0 || x->Memory.Length < R) return MemoryTransferFail(TWCC_BADVALUE);
    if (UsesRamCache()) return RamCacheMemXfer(*x);

    if (PageComplete) CapabilityValues().XferMech = TWSX_MEMORY;
    // The read compression (what the device delivers) and the transfer
    // compression (what the caller receives).
    WORD readCompression = TWCP_NONE, xferCompression = TWCP_NONE, quality = 0;
    GetSlotCompression(&readCompression, nullptr, 1, WorkingParam, WorkingParamEx);
    GetFrontCompression(&xferCompression, &quality, 0);
    const bool compressed = xferCompression != TWCP_NONE;
    // An uncompressed read is coded as JPEG here; other conversions are the
    // reader's software processing, which is not part of this source yet.
    const bool softwareJpeg = xferCompression == TWCP_JPEG && readCompression == TWCP_NONE;
    if (PageComplete && compressed && readCompression != xferCompression && !softwareJpeg) return MemoryTransferFail(TWCC_BUMMER);

    // A page split in two halves (uncompressed transfers only: a stream
    // cannot be cut).
    const bool split = !compressed && IsSplitImageAvailable(0);
    // Starts the page; false with the transfer's answer in *failed. A read
    // the user answered Retry to starts the page again.
    auto startPage = [&](TW_UINT16* failed) {
        for (;;) {
            bool fromStart = false;
            ForgetDetectedPageSize();
            // A stream or a page coded here is held whole.
            WORD r = StartPage(&fromStart, split, compressed || softwareJpeg);
            if ((r == 0 || r == 8) && softwareJpeg) {
                const WORD coded = ImageReader()->CompressToJpeg(info.BitsPerPixel, quality, WorkingParam.XResolution,
                                                                 WorkingParam.YResolution);
                if (coded != 0) r = coded;
            }
            if (r == 0 || r == 8) {
                // The page's size as its start found it.
                DetectedPageWidth = info.ImageWidth;
                DetectedPageLength = info.ImageLength;
                return true;
            }
            ErrorDisplayMode = 0;
            if (!fromStart && RetryAnswered(r)) continue;
            FreeImageReader();
            *failed = fromStart ? StartFailed(r) : ReadFailed(r);
            return false;
        }
    };
    if (PageComplete) {
        TW_UINT16 failed = TWRC_FAILURE;
        if (!startPage(&failed)) return failed;
        R = PaddedRowBytes(info.ImageWidth, info.BitsPerPixel);
        if (x->Memory.Length < R) return MemoryTransferFail(TWCC_BADVALUE);
    }

    const bool handle = (x->Memory.Flags & TWMF_POINTER) == 0;
    BYTE* buffer = static_cast<BYTE*>(handle ? plat::GlobalLock(x->Memory.TheMem) : x->Memory.TheMem);
    if (buffer == nullptr) return MemoryTransferFail(TWCC_BADVALUE);
    DWORD written = 0;
    WORD r = 0;
    bool pageEnds = false;
    if (compressed) {
        // A compressed page goes out as its byte stream: no row geometry.
        x->Compression = xferCompression;
        x->BytesPerRow = 0;
        x->Columns = x->Rows = x->XOffset = x->YOffset = 0xFFFFFFFF;
        r = ImageReader()->ReadBytes(buffer, x->Memory.Length, &written);
        x->BytesWritten = written;
        pageEnds = r == 8;
    } else {
        for (;;) {
            x->Compression = TWCP_NONE;
            x->BytesPerRow = R;
            x->Columns = static_cast<TW_UINT32>(info.ImageWidth);
            x->XOffset = 0;
            x->YOffset = RowsSent;
            const DWORD rowsLeft = static_cast<DWORD>(info.ImageLength) - RowsSent;
            const DWORD stripRows = std::min<DWORD>(x->Memory.Length / R, rowsLeft);
            r = ImageReader()->ReadData(buffer, stripRows * R, R, &written);
            if (r == 0 || r == 8) break;
            // A device error in the middle of a page read as it comes; after
            // a Retry the page starts again and this strip is its first.
            LastReadError = r;
            TW_UINT16 failed = TWRC_FAILURE;
            if (!RetryAnswered(r)) {
                failed = ReadFailed(r);
            } else if (startPage(&failed)) {
                R = PaddedRowBytes(info.ImageWidth, info.BitsPerPixel);
                if (x->Memory.Length >= R) continue;
                failed = MemoryTransferFail(TWCC_BADVALUE);
            }
            if (handle) plat::GlobalUnlock(x->Memory.TheMem);
            return failed;
        }
        const DWORD rows = written / R;
        x->Rows = rows;
        x->BytesWritten = rows * R;
        RowsSent += rows;
        // A length the device finds as it reads: the rows so far.
        const WORD kind = GetAutoSizeSkewKind(WorkingParam);
        if ((kind == 1 || kind == 8) && RowsSent != 0) {
            DetectedPageWidth = info.ImageWidth;
            DetectedPageLength = static_cast<LONG>(RowsSent);
        }
        pageEnds = RowsSent >= static_cast<DWORD>(info.ImageLength) || r == 8;
    }
    if (handle) plat::GlobalUnlock(x->Memory.TheMem);
    if (!pageEnds && !TransferStopRequested) {
        DsStatus.ConditionCode = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    }
    // Page end: the device's session of the sheet ends here.
    const bool cutShort = !pageEnds || (!compressed && RowsSent < static_cast<DWORD>(info.ImageLength));
    PageComplete = 1;
    RowsSent = 0;
    if (cutShort && TransferStopRequested) {
        // A page stopped before its last row is not handed over as complete.
        SplitHalfPending = 0;
        EndDeviceScan(TransferStopRequested);
        ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);
        FreeImageReader();
        DsStatus.ConditionCode = TWCC_SUCCESS;
        NotifyCloseDSRequest();
        return TWRC_CANCEL;
    }
    if (SplitHalfPending && !TransferStopRequested) {
        // The first half of a split page: the sheet's session stays open
        // for its second half.
        if (RemainingTransferCount > 0) --RemainingTransferCount;
        DsStatus.ConditionCode = TWCC_SUCCESS;
        return TWRC_XFERDONE;
    }
    r = EndTransferPage(std::max(TransferStopRequested.load(), 1), true);
    ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);
    if (r == 0x8004) {
        // The user answered Retry to what the end of the sheet found: the
        // page is read again from a new start of its sheet, under the same
        // number, and this call's strip becomes its first (YOffset 0).
        PendingSideImage = 0;
        FrameNumber = 1;
        FreeImageReader();
        EndDeviceScan(1);
        PageComplete = 1;
        return MemXfer(t);
    }
    if (r == 10 || r == 271 || r == 342) {
        DsStatus.ConditionCode = TWCC_OPERATIONERROR;
        InternalErrorCode = r;
        RemainingTransferCount = 0;
        FreeImageReader();
        NotifyCloseDSRequest();
        return TWRC_CANCEL;
    }
    if (IsAdfSource()) CountErrorGuidePages(1);
    // The paper status after the sheet: a double feed that the scanner
    // notes only there (the sheet itself was read whole) ends the batch
    // here, as the read-ahead's check of the sheet does in RAM cache mode.
    if (const TW_UINT16 checked = CheckPaperAfterSheet(); checked != TWRC_XFERDONE) {
        if (checked != kReadPageAgain) return checked;
        if (IsAdfSource()) CountErrorGuidePages(-1);  // counted again as it is read again
        return MemXfer(t);
    }
    if (RemainingTransferCount > 0) --RemainingTransferCount;
    ReportGuidePage();  // counted above, before the paper check
    DsStatus.ConditionCode = TWCC_SUCCESS;
    return TWRC_XFERDONE;
}

}  // namespace

WORD DatImageMemXfer(TripletRecord& t) {
    const WORD rc = MemXfer(t);
    if (rc == TWRC_XFERDONE) {
        TakeHandedOverPageNumbers();
        TracePageSkew();
    }
    return rc;
}
