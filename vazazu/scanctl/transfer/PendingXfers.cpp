// Pending transfers: counting the pages still to come, ending a page and the
// batch.
#include "vazazu/scanctl/scan/PageDrain.h"
#include "vazazu/scanctl/scan/PageReadLoop.h"
#include "vazazu/scanctl/transfer/PendingXfers.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapStore.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/devices/DeviceMutex.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/dialogs/ProgressWindows.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/core/ErrorGuideNotices.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/SystemChecks.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/settings/SettingsLoad.h"
#include "source/core/CustomVocabulary.h"
#include "platform/base/Time.h"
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
constexpr uint32_t kPaperLeftMessage = 4057;
constexpr int32_t kPendingXfersAnswerRetry = 4;
// The batch end of a page the application ended before its last strip: not
// a device failure, and not one of the quiet ends.
constexpr WORD kPageEndedEarly = 9;
// The end of a page asks for the page to be read again.
constexpr WORD kReadPageAgain = 0x8004;

TW_UINT16 PendingXfersFail(TW_UINT16 cc) {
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

bool CancelXferModel() { return (model::ModelFlags252() & 0x80) != 0; }

// The device's transfer cancelled on models that take the command.
void CancelXferOnDevice() {
    if (CancelXferModel() && DeviceHandle) supportlib::SC_SetCancelXfer(DeviceHandle);
}

// The paper-left notice: after a batch the application ended while paper
// is still in the feeder, the user is told to take it out. True when shown.
bool PaperLeftNotice(TW_INT16 count) {
    if (model::Row().PaperLeftReport == 0 || SourceOptions().InformCloseRequest == 0 || count != 0) return false;
    if (!IsAdfSource() || !DeviceHandle || GetDeviceEscape800() != 1) return false;
    ShowErrorMessageBox(kPaperLeftMessage, nullptr);
    return true;
}

// The job-end notice to the error-recovery guide, once per job.
void JobEndNotice() {
    if (IsModelCapabilityBit(0x80000002)) NotifyErrorGuideJobState(4, 0);
}

void RefreshMainDialog() {
    if (IsSourceUiShown()) CSourceDlg::Instance().RefreshAfterChange(1, 0);
}

// Stops the device in the middle of a sheet: what it still holds is read
// off first (the sheet of a duplex scan whose first page is not done, or a
// page still pending on a model that drains after a cancel), its transfer
// is cancelled and its session of the sheet ended.
void StopDeviceMidSheet(bool ramCache, bool pagePending) {
    const bool drain = !CancelXferModel() || (model::Row().EndOfPageKind & 0x4) != 0;
    if (drain && IsDuplexSelected() && FirstPageDone == 0) {
        DiscardPendingData();
    } else if (drain && pagePending && model::Row().DrainAfterCancel != 0 && EnsureImageReader() != nullptr) {
        DiscardPendingData();
    }
    if (!ramCache) CancelXferOnDevice();
    ErrorDisplayMode = 1;
    EndDeviceScan(1);
    if (!ramCache) ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);
    ErrorDisplayMode = 0;
}

TW_UINT16 PendingGet(TW_PENDINGXFERS& p) {
    if (DsState < 4 || DsState > 7) return PendingXfersFail(TWCC_SEQERROR);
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
        const bool ramCache = UsesRamCache();
        ForgetDetectedPageSize();
        EndRamCacheBatch();
        FreeCurrentPage();
        if ((GetImageOutputMode() & kOutputModeCodeMask) != 0) MultiImageParam.CurrentSlot = 0;
        if (TransferPhase < 4) {
            if (!ramCache) CancelXferOnDevice();
            ErrorDisplayMode = 1;
            ResetImagesPerSheet();
            ErrorDisplayMode = 0;
        } else {
            StopDeviceMidSheet(ramCache, PageComplete == 0);
        }
        ErrorDisplayMode = 0;
        EndBatch();
        if (model::BufferedRead() != 0) SetBufferReadMode();
        if ((model::ModelFlags326() & 0x8000) != 0 && DeviceHandle) {
            supportlib::SC_Unlock(DeviceHandle, TransferStopRequested);
        }
        PaperLeftNotice(0);
        PendingState = 0;
        RemainingTransferCount = 0;
        RefreshMainDialog();
    } else if (DsState == 5) {
        FreeImageReader();
        RefreshMainDialog();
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
    const bool feeder = CapabilityValues().FeederEnabled != 0 || IsAdfSource();
    if (feeder && (r == 273 || r == 4 || r == 11) && !CloseAfterBatch)
        RefreshMainDialog();
    else
        NotifyCloseDSRequest();
    JobEndNotice();
    return rc;
}

// The pre-read after a sheet was started: on models that read the page
// ahead, its data is fetched into the library now. A failure ends the batch
// as a failed start does.
bool PreReadFails(TW_PENDINGXFERS& p, TW_UINT16* rc) {
    const WORD jobControl = WorkingParam.JobSeparation;
    const bool separatorStops = SeparatorDetected != 0 && (jobControl == TWJC_JSXS || jobControl == TWJC_JSIS);
    const bool duplexFirst = IsDuplexSelected() && FirstPageDone == 0;
    if (!IsModelCapabilityBit(0x80000009) || WorkingParam.ReadAhead != 1 || separatorStops || duplexFirst) return false;
    const WORD kind = model::ModelKind();
    if (kind == 13 || kind == 14 || kind == 15 || IsModelCapabilityBit(0x8000000A) || IsModelCapabilityBit(0x80000038) ||
        ScanState().PageRead != 0)
        return false;
    const WORD r = DrainPageData();
    if (r == 0 || r == 8) return false;
    *rc = EndBatchAfterStart(p, r);
    return true;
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
            JobEndNotice();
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
        PaperLeftNotice(0);
        RefreshMainDialog();
        if (CapabilityValues().FeederEnabled != 0 && CloseAfterBatch) NotifyCloseDSRequest();
        JobEndNotice();
    } else if (jobControl == TWJC_JSXC) {
        SeparatorDetected = 0;
    }
    return TWRC_SUCCESS;
}

// The separator rule of a continuous manual feed, after its next sheet was
// started: under TWJC_JSIS the separator sheet's images and no more (one, or
// the two halves of a split sheet; a duplex sheet's back is counted by the
// rules of the sheet's images); TWJC_JSXS ends the batch; TWJC_JSXC goes on
// and forgets the separator. True when the batch ended.
bool ContinuousFeedJobControl(TW_PENDINGXFERS& p) {
    p.Count = 0xFFFF;
    if (SeparatorDetected == 0) return false;
    const WORD jobControl = WorkingParam.JobSeparation;
    if (jobControl == TWJC_JSIS) {
        if (!IsDuplexSelected() || PendingSideImage == 0) {
            // A split sheet gives two images: both halves of the
            // separator's sheet belong to the job (a count of 1 would leave
            // its second half undelivered in the device, where the feeder's
            // rule delivers it).
            const TW_UINT16 images = IsSplitImageAvailable(0) ? 2 : 1;
            p.Count = images;
            RemainingTransferCount = images;
        }
    } else if (jobControl == TWJC_JSXS) {
        RemainingTransferCount = 0;
        EndBatch();
        p.Count = 0;
        PendingState = 0;
        JobEndNotice();
        return true;
    } else if (jobControl == TWJC_JSXC) {
        SeparatorDetected = 0;
    }
    return false;
}

// The end of the batch after its last image.
TW_UINT16 EndOfBatch(TW_PENDINGXFERS& p) {
    // A duplex batch that ends before its first page was done leaves the
    // sheet's data in the device on some models: it is read off.
    if ((model::ModelFlags326() & 0x2) != 0 && IsDuplexSelected() && FirstPageDone == 0) DiscardPendingData();
    // The operation panel's state and the paper status for the guide.
    CheckOperationPanelState();
    CheckPaperStatusForGuide();
    // A sheet the notice asked the user to take out ends on the device.
    if (PaperLeftNotice(0) && IsModelCapabilityBit(0x80000038)) EndDeviceScan(1);
    EndBatch();
    ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);
    if (WorkingParam.JobSeparation == TWJC_JSIS) SeparatorDetected = 0;
    p.Count = 0;
    p.EOJ = SeparatorDetected;
    CancelXferOnDevice();
    ResetImagesPerSheet();
    RefreshMainDialog();
    // A feeder batch closes the source when the settings ask for it, and a
    // read that ended with 14 asks the application to close the source.
    if ((CapabilityValues().FeederEnabled != 0 && CloseAfterBatch) || ReadEndedBy14) NotifyCloseDSRequest();
    JobEndNotice();
    return TWRC_SUCCESS;
}

// The batch stopped by the user, the application or a device error: the
// device's transfer cancelled and its session opened afresh.
TW_UINT16 EndStoppedBatch(TW_PENDINGXFERS& p) {
    p.Count = 0;
    CancelXferOnDevice();
    PaperLeftNotice(0);
    if (TransferPhase >= 4) EndDeviceScan(1);
    EndBatch();
    RefreshMainDialog();
    if (model::BufferedRead() != 0) SetBufferReadMode();
    ResetImagesPerSheet();
    OpenScannerDevice();
    NotifyCloseDSRequest();
    JobEndNotice();
    return TWRC_SUCCESS;
}

// The end of a page without the RAM cache: the source drives the device
// itself.
TW_UINT16 DirectEndXfer(TW_PENDINGXFERS& p, bool stopsJobAtEntry) {
    // A device that is not ready ends the batch.
    if ((model::ModelFlags252() & 0x200) != 0 && !IsDeviceReady()) {
        p.Count = 0;
        TransferStopRequested = 1;
        EndBatch();
        NotifyCloseDSRequest();
        JobEndNotice();
        return TWRC_SUCCESS;
    }
    if (TransferStopRequested) return EndStoppedBatch(p);
    if (!PageComplete) {
        // The application ended a page that was not read to its end: the
        // device is stopped as by MSG_RESET and the batch ends, with the
        // request to close the source.
        p.Count = 0;
        PaperLeftNotice(0);
        DsState = 5;
        StopDeviceMidSheet(false, true);
        PageComplete = 1;
        FreeImageReader();
        ResetImagesPerSheet();
        return EndBatchAfterStart(p, kPageEndedEarly);
    }
    if (LastReadError != 0 && LastReadError != 8 && LastReadError != 10 && LastReadError != 369) {
        TransferPhase = 1;
        ErrorDisplayMode = 1;
        ResetImagesPerSheet();
        CancelXferOnDevice();
        OpenScannerDevice();
        ErrorDisplayMode = 0;
        PaperLeftNotice(0);
        EndBatch();
        p.Count = 0;
        p.EOJ = SeparatorDetected;
        NotifyCloseDSRequest();
        JobEndNotice();
        return TWRC_SUCCESS;
    }
    // Older firmware of some models ends the sheet in the device here.
    const char* revision = ScannerIdentity().revision;
    if ((model::ModelFlags326() & 0x100000) != 0 && revision[0] != '\0' && revision[1] < 'J' && IsAdfSource() &&
        PendingSideImage == 0 && DeviceHandle)
        supportlib::SC_ObjectPosition(DeviceHandle, 0);
    PendingState = -1;
    // The front of a duplex sheet does not count as the first page done.
    if (PendingSideImage != 0) FirstPageDone = 0;
    const bool imageOfSheet = GetImagesPerSheet() != 0 || SplitHalfPending || PendingSecondaryImage;
    // The feeder goes on to the next sheet unless the application switched
    // CAP_AUTOFEED off.
    const bool autoFeed = FindCapValue(CAP_AUTOFEED) == 0 || CapabilityValues().AutoFeed != 0;
    const bool feeds = autoFeed || imageOfSheet;
    const bool firstForm = RemainingTransferCount != 0 && WorkingParam.ContinuousManualFeed != 1 &&
                           ((feeds && IsAdfSource() && !ReadEndedBy14) || (!IsAdfSource() && SplitHalfPending));
    const bool secondForm = RemainingTransferCount != 0 && WorkingParam.ContinuousManualFeed == 1 && IsAdfSource() &&
                            !ReadEndedBy14;
    if (firstForm || (secondForm && imageOfSheet)) {
        // An image of the sheet remains (its back side, a multi-image
        // side's secondary image, or the second half of a split page): no
        // new sheet. Under a continuous manual feed too, and with the same
        // counts as from the feeder (the separator rules of the sheet's
        // images): the sheet is read already, and the feed mode changes
        // only how the next sheet is asked for. The continuous feed's own
        // separator rule (one more image under TWJC_JSIS, the end under
        // TWJC_JSXS) is written for the sheet boundary; applied to the back
        // of a duplex sheet, a split sheet's second half or a secondary
        // image, it would end the batch with an image of the sheet still in
        // the device or count one image where two are due.
        if (imageOfSheet) return NextImageUnderWay(p, false, stopsJobAtEntry);
        // Under TWJC_JSIS the separator sheet is the last of its job: the
        // sheet after it is not fed (the next batch feeds it).
        const bool separatorEndsJob = SeparatorDetected != 0 && WorkingParam.JobSeparation == TWJC_JSIS;
        const WORD r = separatorEndsJob ? (PrepareReadInfo(0) != 0 ? 1 : 0) : StartNextSheet();
        p.EOJ = SeparatorDetected;
        if (r == 0 || r == 8 || r == 369) {
            const TW_UINT16 rc = NextImageUnderWay(p, r == 369, stopsJobAtEntry);
            TW_UINT16 failed = TWRC_SUCCESS;
            if (p.Count != 0 && PreReadFails(p, &failed)) return failed;
            return rc;
        }
        return EndBatchAfterStart(p, r);
    }
    if (secondForm) {
        // A continuous manual feed: the next sheet is asked for when the
        // paper is there; a feeder without paper ends the batch.
        if (PrepareReadInfo(0) != 0) return EndBatchAfterStart(p, 272);
        WORD r = 0;
        if ((model::ModelFlags252() & 0x1) != 0 && DeviceHandle) {
            BYTE status[10] = {};
            if (supportlib::SC_GetHardwareStatus(DeviceHandle, sizeof status, status) == 0 && (status[3] & 0x80) != 0)
                r = 273;
        }
        // The next sheet is started here, as the first form starts it: the
        // result the batch goes on with (0, or 8) is the start's, and the
        // status check's 273 only answers early for the models that have
        // it. Left to the next transfer's page start, an empty feeder would
        // be found only by that transfer, which fails, where the batch is
        // to end quietly with Count 0 at this MSG_ENDXFER
        // (BatchTest.ContinuousManualFeedTakesEverySheetAndEndsAtAnEmptyFeeder).
        if (r == 0) r = StartDeviceScan(0, ErrorDisplayMode, 1, 1, RemainingTransferCount);
        ErrorDisplayMode = 0;
        p.EOJ = SeparatorDetected;
        if (r != 0 && r != 8) return EndBatchAfterStart(p, r);
        TransferPhase = 4;
        if (ContinuousFeedJobControl(p)) return TWRC_SUCCESS;
        PendingState = 1;
        TW_UINT16 failed = TWRC_SUCCESS;
        if (PreReadFails(p, &failed)) return failed;
        return TWRC_SUCCESS;
    }
    return EndOfBatch(p);
}

TW_UINT16 PendingEndXfer(TW_PENDINGXFERS& p) {
    p.EOJ = 0;
    if (!UsesRamCache() && ReaderEndCode != -1 && GetImagesPerSheet() == 0) ReaderEndCode = -1;
    ForgetDetectedPageSizeAtPageEnd();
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
        FillFrontImageInfo(&CurrentImageInfo());
    }
    if (UsesRamCache()) {
        const TW_UINT16 rc = RamCacheEndXfer(p);
        PaperLeftNotice(TW_INT16(p.Count));
        return rc;
    }
    // Numbering of the next image: a new page from the feeder, the second
    // frame of a split page.
    PageNumber = IsAdfSource() ? PageNumber + 1 : 1;
    FrameNumber = 1;
    if (SplitHalfPending && IsSplitImageAvailable(0)) {
        FrameNumber = 2;
        SplitFirstHalfEnded = 1;
        if (IsAdfSource()) --PageNumber;
    }
    FirstPageDone = 1;
    return DirectEndXfer(p, stopsJobAtEntry);
}

// After the batch's last image the page loop's two per-batch page counters
// start again, on models that count per batch.
void ResetBatchPageCounters(const TW_PENDINGXFERS& p) {
    if (p.Count != 0) return;
    bool reset = (model::ModelFlags252() & 0x100) != 0;
    if (!reset && IsModelCapabilityBit(0x80000038)) {
        const DWORD source = model::SourceFlags();
        const bool feederOnly = (source & 0x1) == 0 || ((source & 0xE) != 0 && IsAdfSource());
        reset = feederOnly && GetDeviceEscape800() != 1;
    }
    if (!reset) return;
    ScanState().PageCounter = 0;
    ScanState().PreviousPageCounter = 0;
}

// A pause asked for that never reached the device (the read-ahead had fed
// every sheet before it came, or the batch ended at its count) has nothing
// left to pause once the batch has ended: it is dropped, so that the next
// batch does not stop at its first sheet.
void DropUnforwardedPause() {
    if (!IsSupportDllBound()) return;
    DWORD asked = 0;
    supportlib::CAP_GetSettingData(CAP_EXT_PAUSESCANNING, &asked);
    if (asked == 0) return;
    DWORD none = 0;
    supportlib::CAP_SetUpdatingData(CAP_EXT_PAUSESCANNING, &none);
}

// The common tail of every message: the end of a batch frees what it held,
// saves the device's log and starts the numbering of the next batch.
void CommonTail(TW_UINT16 msg, const TW_PENDINGXFERS& p, bool stoppedUnderRamCache) {
    if (msg != MSG_ENDXFER && msg != MSG_RESET) return;
    if (p.Count != 0) return;
    if (g_ScanDialog != nullptr) {
        RefreshMainDialog();
        const DWORD bufferSize = ReadSettings().ReadBufSizeColor;
        if (DeviceHandle) supportlib::SC_Escape(7, reinterpret_cast<void*>(uintptr_t{bufferSize}), DeviceHandle);
    }
    if (!IsModelCapabilityBit(0x80000038) && !stoppedUnderRamCache) SaveDeviceRamLog();
    // The device is given back to other programs: the hold the enable took
    // is dropped (the dispatcher's own hold for this triplet with it, when
    // the enable took none).
    ReleaseCommandMutexHold();
    // The sheet's images and the images per sheet start afresh.
    FreeCurrentPage();
    PendingSideImage = 0;
    PendingSecondaryImage = 0;
    SplitHalfPending = 0;
    ImagesPerSheetCount = GetImagesPerSheet();
    if (DeviceHandle) supportlib::SC_Escape(1, nullptr, DeviceHandle);
    // The next batch is the next document and starts at page 1, unless the
    // device only paused.
    DWORD paused = 0;
    if (IsSupportDllBound()) supportlib::CAP_GetSettingData(CAP_EXT_PAUSESTATE, &paused);
    if (paused != 1) {
        ++DocumentNumber;
        PageNumber = 1;
        DropUnforwardedPause();
        // A pause the device was told of that no sheet of the batch met is
        // still held by the device: the next batch's first sheet passes it.
        if (ScanState().PauseSentToDevice != 0) {
            ScanState().PauseSentToDevice = 0;
            ScanState().StalePauseOnDevice = 1;
        }
    }
    FrameNumber = 1;
    SettleCurrentPageLayout();
}

}  // namespace

bool SecondaryImageFollows() {
    const LONG slot = MultiImageParam.CurrentSlot;
    const CImageReader* reader = ImageReader();
    return DeliversSecondaryImages() && PendingSecondaryImage == 0 && (slot == 0 || slot == 2) &&
           !TransferStopRequested && DeviceHandle != nullptr && reader != nullptr && reader->HasPage();
}

WORD EndDeviceScan(int unlockFlag, bool retryAtPageEnd) {
    const bool sidePending = PendingSideImage != 0;
    ScanState().PendingBackSide = 0;
    PendingSideImage = 0;
    PendingSecondaryImage = 0;
    if (!DeviceHandle) return 267;
    BYTE status[10] = {};
    // A double feed the device noted for the sheet (outside carrier-sheet
    // mode 1) turns the end's success into 10.
    bool doubleFeed = false;
    if (!IsCarrierSheetMode1(WorkingParam) && (model::MultifeedFlags() & 0x200) != 0 &&
        FrontSideStore.param.DoubleFeed != 192) {
        if (supportlib::SC_GetHardwareStatus(DeviceHandle, sizeof status, status) == 0 &&
            WorkingParam.CheckPaperJam == 0 && (status[6] & 0x1) != 0)
            doubleFeed = true;
    }
    const DWORD sources = model::SourceFlags();
    if (!IsModelCapabilityBit(0x80000038) &&
        (((sources & 0x1) != 0 && (sources & 0xE) == 0) || WorkingParam.PaperSupply != 0))
        supportlib::SC_GetHardwareStatus(DeviceHandle, sizeof status, status);
    // A paper condition at the end of a page read whole may be answered
    // Retry: the page is then read again (0x8004).
    auto paperCondition = [](WORD code) { return code == 10 || code == 271 || code == 342; };
    bool readAgain = false;
    WORD r = 0;
    if (UsesRamCache() || SplitHalfPending == 0) r = supportlib::SC_EndScan(DeviceHandle, 1);
    if (r != 0 && r != 8) {
        const bool jam = r == 271 || r == 342;
        ShowDeviceError(r, nullptr, retryAtPageEnd && jam ? 2 : ErrorDisplayMode, 0, 0);
        readAgain = retryAtPageEnd && paperCondition(r) && ErrorReportMemory().lastAnswer == kPendingXfersAnswerRetry;
    }
    TransferPhase = 3;
    if (!sidePending && WorkingParam.CheckPaperJam != 0) {
        for (;;) {
            const WORD jam = supportlib::SC_CheckPaperJam(DeviceHandle);
            if (jam == 0 || jam == 8) break;
            ShowDeviceError(jam, nullptr, 2, 0, 0);
            if (ErrorReportMemory().lastAnswer != kPendingXfersAnswerRetry) break;
            ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);
        }
    }
    // The unlock, repeated while the user answers Retry to its error. An
    // unlock that succeeds on a Retry leaves the sheet's own result: the
    // failure it mended does not fail the page.
    const bool waits = (model::ModelFlags326() & 0x2000) != 0 && IsAdfSource() && WorkingParam.LongPage == 0;
    const bool own38 = IsModelCapabilityBit(0x80000038);
    const bool sheetOk = r == 0 || r == 8;
    WORD reported = r;
    for (;;) {
        if (waits) plat::Sleep(own38 ? 1 : 1000);
        WORD u = supportlib::SC_Unlock(DeviceHandle, unlockFlag != 0 ? unlockFlag : 1);
        const bool noted = (u == 0 || u == 8) && doubleFeed;
        if (noted) u = 10;
        if (u == 0 || u == 8) break;
        if (u != reported) {
            const WORD mode = (model::ModelFlags326() & 0x20) != 0 && ErrorDisplayMode != 1 ? 2 : ErrorDisplayMode;
            ShowDeviceError(u, nullptr, mode, 0, 0);
            if ((model::ModelFlags326() & 0x20) != 0 && own38) supportlib::SC_Unlock(DeviceHandle, 1);
            reported = u;
            if (ErrorReportMemory().lastAnswer == kPendingXfersAnswerRetry) {
                // A double feed the sheet's end found is not mended by
                // unlocking again: the page is read again instead. A
                // release the device refused is tried again.
                if (retryAtPageEnd && noted) {
                    readAgain = true;
                    break;
                }
                continue;
            }
        }
        if (sheetOk) r = u;
        break;
    }
    return readAgain ? kReadPageAgain : r;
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

WORD StartTransferPage(int nextSheetFlag, bool prepared) {
    const bool back = PendingSideImage != 0;
    if (!back && !prepared && PrepareReadInfo(0) != 0) return 272;
    const WORD r = StartDeviceScan(0, ErrorDisplayMode, nextSheetFlag, 0, RemainingTransferCount);
    if (r != 0 && r != 8) return r;
    PendingSideImage = 0;
    BackSideFlag = back || (WorkingParam.DoubleSide == 0 && WorkingParam.BackSide != 0) ? 1 : 0;
    return r;
}

WORD EndTransferPage(int unlockFlag, bool retryAtPageEnd) {
    if (SecondaryImageFollows()) {
        // The side's secondary image comes from the same read: the sheet's
        // session stays open and the next page start makes it.
        PendingSecondaryImage = 1;
        TransferPhase = 4;
        return 0;
    }
    if (ScanState().PendingBackSide == 0 || TransferStopRequested || !DeviceHandle)
        return EndDeviceScan(unlockFlag, retryAtPageEnd);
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
    // A back side still in the device is not read, nor a sheet started for
    // an image the batch no longer takes: the sheet's session is ended.
    const bool sheetStarted = TransferPhase >= 4 && !UsesRamCache() && !SplitHalfPending;
    if (ScanState().PendingBackSide != 0 || PendingSideImage != 0 || PendingSecondaryImage != 0 || sheetStarted)
        EndDeviceScan(1);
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
    if (p == nullptr) return PendingXfersFail(TWCC_BADVALUE);
    const bool stopped = UsesRamCache() && TransferStopRequested != 0;
    TW_UINT16 rc = TWRC_SUCCESS;
    switch (t.MSG) {
    case MSG_GET: rc = PendingGet(*p); break;
    case MSG_RESET: rc = PendingReset(*p); break;
    case MSG_ENDXFER: rc = PendingEndXfer(*p); break;
    default: return PendingXfersFail(TWCC_BADPROTOCOL);
    }
    if (t.MSG == MSG_ENDXFER) ResetBatchPageCounters(*p);
    CommonTail(t.MSG, *p, stopped);
    return rc;
}
