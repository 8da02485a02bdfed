// Pending transfers: counting the pages still to come, ending a page and the
// batch.
#include "vazazu/scanctl/scan/PageReadLoop.h"
#include "vazazu/scanctl/transfer/PendingXfers.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/transfer/ImageReader.h"
#include "vazazu/scanctl/transfer/PageList.h"
#include "vazazu/scanctl/transfer/RamCacheTransfer.h"
#include "vazazu/scanctl/transfer/SlotImage.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "platform/twain/Twain.h"

namespace {

constexpr uint32_t kPendingXfersFault = 34;

TW_UINT16 Fail(TW_UINT16 cc) {
    DsStatus.ConditionCode = cc;
    ShowMessageById(kPendingXfersFault, cc);
    return TWRC_FAILURE;
}

// Starts the next sheet; the start result (0 or 8 when a sheet is read).
WORD StartNextSheet() {
    if (PrepareReadInfo(0) != 0) return 1;
    const WORD r = StartDeviceScan(0, ErrorDisplayMode, 1, 1, RemainingTransferCount);
    ErrorDisplayMode = 0;
    if (r == 0 || r == 8) TransferPhase = 4;
    return r;
}

TW_UINT16 PendingGet(TW_PENDINGXFERS& p) {
    if (DsState < 4 || DsState > 7) return Fail(TWCC_SEQERROR);
    if (UsesRamCache()) return RamCachePendingGet(p);
    p.EOJ = 0;
    if ((LastReadError != 0 && LastReadError != 8) || TransferStopRequested) {
        p.Count = 0;
    } else if (PendingState == 1) {
        p.Count = RemainingTransferCount != 0 ? 0xFFFF : 0;
    } else if (PendingState == 0 || RemainingTransferCount == 0) {
        p.Count = 0;
    } else if (TransferPhase >= 4 || GetImagesPerSheet() != 0 || SplitHalfPending) {
        // A sheet is already started and not yet transferred, the other
        // side of the sheet follows, or the second half of a split page.
        p.Count = 0xFFFF;
    } else {
        const WORD r = StartNextSheet();
        if (r == 0 || r == 8) {
            p.Count = 0xFFFF;
            p.EOJ = SeparatorDetected;
            PendingState = 1;
        } else {
            p.Count = 0;
        }
    }
    DsStatus.ConditionCode = TWCC_SUCCESS;
    return TWRC_SUCCESS;
}

TW_UINT16 PendingReset(TW_PENDINGXFERS& p) {
    p.Count = 0;
    p.EOJ = 0;
    DsStatus.ConditionCode = TWCC_SUCCESS;
    if (DsState == 6 || DsState == 7) {
        EndRamCacheBatch();
        FreeCurrentPage();
        if (TransferPhase < 4) {
            ErrorDisplayMode = 1;
            ResetImagesPerSheet();
            ErrorDisplayMode = 0;
        } else {
            if (DeviceHandle) supportlib::SC_SetCancelXfer(DeviceHandle);
            ErrorDisplayMode = 1;
            EndDeviceScan(1);
            ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);
        }
        ErrorDisplayMode = 0;
        EndBatch();
        PendingState = 0;
        RemainingTransferCount = 0;
    } else if (DsState == 5) {
        FreeImageReader();
    }
    return TWRC_SUCCESS;
}

// Ends the batch with the start result of the next sheet `r`.
TW_UINT16 EndBatchAfterStart(TW_PENDINGXFERS& p, WORD r) {
    EndBatch();
    p.Count = 0;
    PendingState = 0;
    TW_UINT16 rc = TWRC_SUCCESS;
    if (r == 267) {
        DsStatus.ConditionCode = TWCC_BUMMER;
        InternalErrorCode = r;
        rc = TWRC_FAILURE;
    } else if (r == 272 || r == 343) {
        DsStatus.ConditionCode = TWCC_OPERATIONERROR;
        InternalErrorCode = r;
        rc = TWRC_FAILURE;
    }
    // An empty or open feeder (273) and a job end (4) end the batch quietly.
    if (!((r == 273 || r == 4 || r == 11) && !CloseAfterBatch)) NotifyCloseDSRequest();
    return rc;
}

// The next image of the batch is under way (a sheet started, or the other
// side of the sheet follows): the separator's job control decides the count.
TW_UINT16 NextImageUnderWay(TW_PENDINGXFERS& p, bool lastOfJob, bool stopsJobAtEntry) {
    p.Count = lastOfJob ? 0 : 0xFFFF;
    p.EOJ = SeparatorDetected;
    PendingState = 1;
    if (SeparatorDetected == 0) return TWRC_SUCCESS;
    const WORD jobControl = WorkingParam.JobSeparation;
    if (jobControl == TWJC_JSIS) {
        JobControlSheet sheet;
        sheet.multiImage = (GetImageOutputMode() & 0x3FFF) != 0;
        sheet.duplex = IsDuplexSelected();
        sheet.sideImagePending = PendingSideImage != 0;
        sheet.secondaryPending = PendingSecondaryImage != 0;
        sheet.firstPageDone = FirstPageDone != 0;
        sheet.split = IsSplitImageAvailable(0);
        sheet.splitHalfPending = SplitHalfPending != 0;
        sheet.stopsJob = stopsJobAtEntry;
        const JobControlCounts c = DirectJobControl(sheet);
        if (c.endsBatch) {
            RemainingTransferCount = 0;
            EndBatch();
            p.Count = 0;
            PendingState = 0;
            return TWRC_SUCCESS;
        }
        p.Count = static_cast<TW_UINT16>(c.count);
        if (c.remaining != -1) RemainingTransferCount = c.remaining;
    } else if (jobControl == TWJC_JSXS) {
        // The separator ends the batch.
        RemainingTransferCount = 0;
        EndBatch();
        p.Count = 0;
        PendingState = 0;
        if (CapabilityValues().FeederEnabled != 0 && CloseAfterBatch) NotifyCloseDSRequest();
    } else if (jobControl == TWJC_JSXC) {
        SeparatorDetected = 0;
    }
    return TWRC_SUCCESS;
}

// The end of the batch after its last image.
TW_UINT16 EndOfBatch(TW_PENDINGXFERS& p) {
    EndBatch();
    ResetImagesPerSheet();
    p.Count = 0;
    p.EOJ = SeparatorDetected;
    // A read that ended with 14 asks the application to close the source.
    if (ReadEndedBy14) NotifyCloseDSRequest();
    return TWRC_SUCCESS;
}

TW_UINT16 PendingEndXfer(TW_PENDINGXFERS& p) {
    p.EOJ = 0;
    if (DsState != 6 && DsState != 7) {
        p.Count = 0;
        if (DsState == 5) {
            p.EOJ = SeparatorDetected;
            FreeImageReader();
        }
        DsStatus.ConditionCode = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    }
    DsStatus.ConditionCode = TWCC_SUCCESS;
    const bool stopsJobAtEntry = SeparatorDetected == 1 && WorkingParam.JobSeparation == TWJC_JSIS;
    if ((GetImageOutputMode() & 0x3FFF) != 0) {
        NextMultiImageSlot();
    }
    PageNumber = IsAdfSource() ? PageNumber + 1 : 1;
    FrameNumber = 1;
    if (!UsesRamCache() && SplitHalfPending && IsSplitImageAvailable(0)) {
        // The second half of a split page is the page's second frame.
        FrameNumber = 2;
        SplitFirstHalfEnded = 1;
        if (IsAdfSource()) --PageNumber;
    }
    FirstPageDone = 1;
    if (UsesRamCache()) return RamCacheEndXfer(p);
    if (TransferStopRequested) {
        p.Count = 0;
        if (TransferPhase >= 4) EndDeviceScan(1);
        EndBatch();
        ResetImagesPerSheet();
        NotifyCloseDSRequest();
        return TWRC_SUCCESS;
    }
    if (!PageComplete) {
        // The application ended a page that was not read to its end.
        PageComplete = 1;
        p.Count = 0;
        EndDeviceScan(1);
        EndBatch();
        return TWRC_SUCCESS;
    }
    if (LastReadError != 0 && LastReadError != 8 && LastReadError != 10 && LastReadError != 369) {
        ErrorDisplayMode = 1;
        ResetImagesPerSheet();
        ErrorDisplayMode = 0;
        EndBatch();
        p.Count = 0;
        p.EOJ = SeparatorDetected;
        NotifyCloseDSRequest();
        return TWRC_SUCCESS;
    }
    PendingState = -1;
    // The front of a duplex sheet does not count as the first page done.
    if (PendingSideImage != 0) FirstPageDone = 0;
    if (RemainingTransferCount != 0 && (IsAdfSource() || SplitHalfPending || PendingSecondaryImage)) {
        // An image of the sheet remains (its back side, a multi-image
        // side's secondary image, or the second half of a split page): no
        // new sheet.
        if (GetImagesPerSheet() != 0 || SplitHalfPending) return NextImageUnderWay(p, false, stopsJobAtEntry);
        if (ReadEndedBy14) return EndOfBatch(p);
        const WORD r = StartNextSheet();
        p.EOJ = SeparatorDetected;
        if (r == 0 || r == 8 || r == 369) return NextImageUnderWay(p, r == 369, stopsJobAtEntry);
        return EndBatchAfterStart(p, r);
    }
    return EndOfBatch(p);
}

}  // namespace

bool SecondaryImageFollows() {
    const LONG slot = MultiImageParam.CurrentSlot;
    const CImageReader* reader = ImageReader();
    return DeliversSecondaryImages() && PendingSecondaryImage == 0 && (slot == 0 || slot == 2) &&
           !TransferStopRequested && DeviceHandle != nullptr && reader != nullptr && reader->HasPage();
}

WORD EndDeviceScan(int unlockFlag) {
    ScanState().PendingBackSide = 0;
    PendingSideImage = 0;
    PendingSecondaryImage = 0;
    if (!DeviceHandle) return 267;
    WORD r = supportlib::SC_EndScan(DeviceHandle, 1);
    if (r != 0 && r != 8) ShowDeviceError(r, nullptr, ErrorDisplayMode, 0, 0);
    TransferPhase = 3;
    const WORD u = supportlib::SC_Unlock(DeviceHandle, unlockFlag != 0 ? unlockFlag : 1);
    if ((r == 0 || r == 8) && u != 0 && u != 8) {
        r = u;
        ShowDeviceError(u, nullptr, ErrorDisplayMode, 0, 0);
    }
    return r;
}

JobControlCounts DirectJobControl(const JobControlSheet& s) {
    auto both = [](int16_t n) { return JobControlCounts{n, n, false}; };
    const JobControlCounts ends{0, 0, true};
    if (s.multiImage) {
        if (s.duplex && s.sideImagePending) return both(s.secondaryPending ? 4 : 3);
        if (s.duplex) return JobControlCounts{int16_t(s.secondaryPending ? 2 : 1), 1, false};
        return both(s.secondaryPending ? 2 : 1);
    }
    if (s.duplex && s.sideImagePending && s.firstPageDone) return both(2);
    if (s.duplex && !s.sideImagePending) {
        if (!s.stopsJob || (s.split && s.splitHalfPending)) return both(1);
        return ends;
    }
    // Simplex, or duplex with the other side pending before the first page
    // was ended.
    if (s.split && s.stopsJob) {
        if (s.duplex && s.splitHalfPending) return both(3);
        if (s.duplex) return both(2);
        return both(1);
    }
    if (s.duplex) return JobControlCounts{};
    if (s.stopsJob) return ends;
    return both(s.split && !s.splitHalfPending ? 2 : 1);
}

WORD StartTransferPage(int nextSheetFlag) {
    const bool back = PendingSideImage != 0;
    if (!back && PrepareReadInfo(0) != 0) return 272;
    const WORD r = StartDeviceScan(0, ErrorDisplayMode, nextSheetFlag, 0, RemainingTransferCount);
    if (r != 0 && r != 8) return r;
    PendingSideImage = 0;
    BackSideFlag = back || (WorkingParam.DoubleSide == 0 && WorkingParam.BackSide != 0) ? 1 : 0;
    return r;
}

WORD EndTransferPage(int unlockFlag) {
    if (SecondaryImageFollows()) {
        // The side's secondary image comes from the same read: the sheet's
        // session stays open and the next page start makes it.
        PendingSecondaryImage = 1;
        TransferPhase = 4;
        return 0;
    }
    if (ScanState().PendingBackSide == 0 || TransferStopRequested || !DeviceHandle) return EndDeviceScan(unlockFlag);
    // The back of the sheet is still in the device: its session stays open
    // and the next page start reads it.
    const WORD r = supportlib::SC_EndScan(DeviceHandle, 0);
    if (r != 0 && r != 8) {
        ShowDeviceError(r, nullptr, ErrorDisplayMode, 0, 0);
        EndDeviceScan(unlockFlag);
        return r;
    }
    TransferPhase = 3;
    PendingSideImage = 1;
    return r;
}

void EndBatch() {
    // A back side still in the device is not read: its session is ended.
    if (ScanState().PendingBackSide != 0 || PendingSideImage != 0 || PendingSecondaryImage != 0) EndDeviceScan(1);
    PendingSideImage = 0;
    PendingSecondaryImage = 0;
    // The next batch starts with the front primary image.
    if ((GetImageOutputMode() & kOutputModeCodeMask) != 0) MultiImageParam.CurrentSlot = 0;
    // A split page's second half not taken goes with the batch.
    SplitFirstHalfEnded = 0;
    if (SplitHalfPending && !UsesRamCache()) {
        SplitHalfPending = 0;
        if (TransferPhase >= 4) EndDeviceScan(1);
    }
    DsState = 5;
    TransferPhase = 1;
    PageComplete = 1;
    FreeImageReader();
}

WORD DatPendingXfers(TripletRecord& t) {
    auto* p = static_cast<TW_PENDINGXFERS*>(t.data);
    if (p == nullptr) return Fail(TWCC_BADVALUE);
    switch (t.MSG) {
    case MSG_GET: return PendingGet(*p);
    case MSG_RESET: return PendingReset(*p);
    case MSG_ENDXFER: return PendingEndXfer(*p);
    default: return Fail(TWCC_BADPROTOCOL);
    }
}
