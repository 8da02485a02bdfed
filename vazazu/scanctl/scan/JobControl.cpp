// The wait before a sheet and the read-reverse choice.
#include "vazazu/scanctl/scan/JobControl.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/core/ErrorGuideNotices.h"
#include "vazazu/scanctl/dialogs/JobControlDlg.h"
#include "vazazu/scanctl/dialogs/LoadPaperChkDlg.h"
#include "vazazu/scanctl/dialogs/ProgressWindows.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/params/FeaturePredicates.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/scan/PageReadLoop.h"
#include "vazazu/scanctl/scan/PaperWait.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"
#include "vazazu/scanctl/transfer/ReadAhead.h"

#include "platform/base/Time.h"
#include "platform/kernel/Wait.h"
#include "platform/ui/Widgets.h"

namespace {

constexpr WORD kRetry = 4;
constexpr WORD kJobControlNoPaper = 273;
constexpr WORD kJobControlSeparator = 4;  // the separator sheet status of the device
const ScannerTableEntry& JobControlM() { return CurrentModelRecord; }
// The model's sequence bits (the table names no field for them; the
// function word carries them).
DWORD SequenceFlags() { return JobControlM().CapabilityWord1; }

// The load-paper dialog of an empty feeder in RAM-cache mode, when the
// front slot's SupplyPaperWait asks for one: its result (0 the sheet is
// loaded), or 273 when none is asked for or none can be shown. The
// scan-progress window (or the parent window) stays disabled while it is up.
WORD WaitForPaperWithDialog() {
    const DWORD waitSeconds = FrontSideStore.param.SupplyPaperWait;
    if (waitSeconds == 0) return kJobControlNoPaper;
    // The user's hand needs a moment to leave the feeder after the last sheet.
    if (ReadStopEvent == nullptr) {
        plat::Sleep(ScanBounds().loadPaperPauseMs);
    } else if (plat::WaitForSingleObject(ReadStopEvent, ScanBounds().loadPaperPauseMs) == plat::WAIT_OBJECT_0) {
        return kJobControlNoPaper;
    }
    ModalUiRecord owner;
    BeginModalUiDisable(owner, 0);
    CLoadPaperChkDlg dialog(DeviceHandle, waitSeconds);
    const bool shown = dialog.DoModal();
    EndModalUiDisable(owner);
    return shown ? dialog.result : kJobControlNoPaper;
}

// The error guide's checks after a load: the hardware status read, then
// the operation panel's state and the paper status for the guide.
void RunGuideChecks(bool keepByte9) {
    BYTE s[10] = {};
    if (supportlib::SC_GetHardwareStatus(DeviceHandle, 10, s) == 0 && keepByte9) Job().StatusByte9 = s[9];
    CheckOperationPanelState();
    CheckPaperStatusForGuide();
}

// Counts a loaded sheet and runs the error guide's checks for the load's
// status: an error (not an empty feeder) on models with both guide
// functions; a success with the scan dialog up on models with the separator
// function or the guide's status function; a success without the dialog, and
// an empty feeder, on models with the guide's status function.
void CountSheetAndCheckForGuide(WORD status) {
    const bool guide = IsModelCapabilityBit(0x80000002);
    const bool guideStatus = IsModelCapabilityBit(0x80000003);
    if (status == 0) {
        if (g_ScanDialog != nullptr) {
            if (JobControlM().JobSeparationSupport != 0 || guideStatus) RunGuideChecks(true);
        } else if (guideStatus) {
            RunGuideChecks(false);
        }
        ++ScanState().PageCounter;
    } else if (status == kJobControlNoPaper) {
        if (guideStatus) RunGuideChecks(false);
    } else if (guide && guideStatus) {
        RunGuideChecks(false);
    }
}

// After a separator sheet was taken out for a new job: the guide's page
// counts are brought up to date (with the paper-status check on models that
// have it).
void UpdateGuidePageCounters() {
    if (!IsModelCapabilityBit(0x80000002)) return;
    if (IsModelCapabilityBit(0x80000003)) {
        RunGuideChecks(false);
    } else {
        NotifyErrorGuideJobState(2);
    }
}

}  // namespace

JobWords& Job() {
    static JobWords words;
    return words;
}

void ResetJobRestart() {
    JobWords& job = Job();
    job.RestartPending = 0;
    job.RestartFlag = 0;
    job.RestartMark = 0;
}

WORD ChooseJobSeparationOutcome(WORD setting, bool restartPending, bool mayShowDialogs) {
    // Job modes A and B: 2 neither, 3 both, 4 B only, any other A only.
    const bool a = setting != 2 && setting != 4;
    const bool b = setting == 3 || setting == 4;
    if (a) return b ? 135 : 5;
    if (restartPending && b) return 135;
    if (mayShowDialogs) {
        // Where no window can be seen after all, the answer is the one
        // without a dialog.
        CJobControlDlg dialog(CSourceDlg::Instance().Window(), b);
        if (dialog.DoModal() >= 0) return static_cast<WORD>(dialog.result);
    }
    return b ? 135 : 5;
}

WORD WaitJobControl(WORD errorKind, WORD endOfBatch) {
    ScanStateWords& w = ScanState();
    JobWords& job = Job();
    if (IsSupportDllBound()) {
        DWORD zero = 0;
        supportlib::CAP_SetUpdatingData(0x8107, &zero);
        DWORD reset = 0;
        supportlib::CAP_GetSettingData(0x8106, &reset);
        if (reset && (JobControlM().CapabilityWord2 & 0x2000000) && supportlib::SC_ScannerControl2(DeviceHandle, 1, 13, 0) == 0) {
            supportlib::CAP_SetUpdatingData(0x8106, &zero);
            ScanState().PauseSentToDevice = 1;
        }
    }
    if (FrontSideStore.param.JobSeparation == 1) job.RestartPending = 0;
    job.SeparatorLoaded = 0;
    const ULONGLONG end = plat::GetTickCount64() + ScanBounds().paperWaitMs;
    for (;;) {
        // a. Load the sheet.
        WORD status;
        if (FrontSideStore.param.CheckPaperJam) {
            BYTE s[10] = {};
            status = supportlib::SC_GetHardwareStatus(DeviceHandle, 10, s);
            if (status == 0) {
                const bool letter = s[7] == 'U' || s[7] == 'V' || (s[7] == 'X' && IsModelCapabilityBit(0x80000031));
                if ((s[6] & 1) && letter) {
                    ObjectPositionWithCheck(DeviceHandle, 1);
                    status = 10;
                } else {
                    status = ObjectPositionWithCheck(DeviceHandle, 1);
                }
            }
        } else {
            status = ObjectPositionWithCheck(DeviceHandle, 1);
        }
        // The report below answers a separator as success: the sheet is
        // known as one from the load's own status.
        const bool separatorSheet = status == kJobControlSeparator;
        // b. The end of the batch at an empty feeder.
        bool retried = false;
        bool heldBack = false;  // a multifeed not reported
        // c. Report.
        if (status == kJobControlNoPaper && GetCacheMode() == 2) {
            // The load-paper dialog waits for paper and loads it; where it
            // cannot be shown the empty feeder is reported as it is.
            status = ShowDeviceError(WaitForPaperWithDialog(), nullptr, errorKind, endOfBatch,
                                     FrontSideStore.param.OutErrorMsg);
        } else if (status != 0 && status != 9) {
            if (status == 10) {
                if (IsMemoryTransfer() && IsAdfSource()) status = 15;
                if (FrontSideStore.param.CheckOverSkew != 0 && HasSkewFlag()) {
                    // The device stopped the sheet for its skew, not for a
                    // double feed: by either transfer.
                    BYTE s[10] = {};
                    if (supportlib::SC_GetHardwareStatus(DeviceHandle, 10, s) == 0 && (s[7] == 'S' || s[7] == 'T'))
                        status = 16;
                }
            }
            // A multifeed is not reported while the read cache is full: the
            // pages read so far are still to be taken.
            heldBack = (status == 10 || status == 15) && IsReadCacheFull();
            if (!heldBack)
                status = ShowDeviceError(status, nullptr, errorKind, endOfBatch, FrontSideStore.param.OutErrorMsg);
        }
        retried = !heldBack && ErrorReportMemory().lastAnswer == kRetry && status != 0;
        if (status == kJobControlNoPaper) {
            if (job.PagesCounted || job.RestartPending) {
                if (retried) w.EndOfBatch = 0;
            } else if (FrontSideStore.param.JobSeparation == 3) {
                if (!retried) w.EndOfBatch = 1;
            } else if (retried) {
                w.EndOfBatch = 0;
            }
        }
        // d. Counting and the error guide's checks.
        CountSheetAndCheckForGuide(status);
        // e. Job separation: the loaded sheet's paper size is read first
        // (the device measures it at the load).
        if (FrontSideStore.param.JobSeparation && status == 0) {
            DWORD code = 0, x = 0, y = 0;
            if (const WORD r = supportlib::SC_ReadPaperSize(DeviceHandle, &code, &x, &y, 0); r != 0) status = r;
            if (JobControlM().FamilyCode == 12) plat::Sleep(10);
        }
        if (FrontSideStore.param.JobSeparation && separatorSheet && (status == 0 || status == kJobControlSeparator)) {
            const WORD setting = FrontSideStore.param.JobSeparation;
            job.SeparatorLoaded = 1;
            if (job.RestartFlag) {
                job.RestartFlag = 0;
                status = 0;
            } else {
                const WORD outcome = ChooseJobSeparationOutcome(
                    setting, job.RestartPending != 0, LastEnableShowedUi());
                if (outcome == kCtlJobCancel) {
                    job.SeparatorLoaded = 0;
                    w.SheetFlags = 0;
                    job.BatchFlags = 0;
                    return 4;
                }
                if (outcome == 135) {
                    if (SequenceFlags() & 0x400) plat::Sleep(500);
                    supportlib::SC_ObjectPosition(DeviceHandle, 0);
                    UpdateGuidePageCounters();
                    w.SheetFlags = 0;
                    job.BatchFlags = 0;
                    // The restart stays pending for the rest of the batch (a
                    // later separator restarts at once where the setting
                    // asks), and its mark becomes the next sheet's flag.
                    job.RestartPending = 1;
                    job.RestartMark = 1;
                    if (setting == 4) return 0xFDFD;
                    if (setting == 3) {
                        job.SheetCounter += IsDuplexSelected() ? 2 : 1;
                        return 0xFDFC;
                    }
                    return 0xFEFE;
                }
                status = 0;
            }
        } else if (FrontSideStore.param.JobSeparation) {
            // A Retry at the first sheet of a job restarted after both kinds
            // of separation: that sheet was counted already.
            if (retried && job.RestartFlag && FrontSideStore.param.JobSeparation == 3) {
                const DWORD counted = IsDuplexSelected() ? 2 : 1;
                job.SheetCounter = job.SheetCounter > counted ? job.SheetCounter - counted : 0;
            }
            job.RestartFlag = 0;
        }
        if (job.RestartMark) {
            job.RestartFlag = 1;
            job.RestartMark = 0;
        }
        // f. Done unless Retry.
        if (!retried) {
            if (status == 0) {
                job.PaperLoaded = 1;
                if (IsSupportDllBound()) {
                    DWORD loaded = 1;
                    supportlib::CAP_SetUpdatingData(0x1003, &loaded);
                }
                job.TransferMarker = 0;
                return 0;
            }
            w.PendingBackSide = 0;
            if (GetCacheMode() != 2) w.SheetFlags = 0;
            return status;
        }
        // g. Retry.
        if (job.PendingBufferedRead) {
            SetBufferReadMode();
            job.PendingBufferedRead = 0;
        }
        ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);
        // A stop of the read side (disable, reset, end of the batch) ends the
        // retries, before the sheet start would be asked to begin again:
        // nobody may be left to answer them, and the stop waits for this thread.
        if (IsReadStopRequested()) return kJobControlNoPaper;
        if (SequenceFlags() & 0x10000) break;
        if (plat::GetTickCount64() >= end) return kJobControlNoPaper;  // Retry answered without end
    }
    w.PendingBackSide = 0;
    return 0xFEFE;
}

bool SelectReadReverseParam(DWORD* param) {
    const bool multi = GetImageOutputMode() != 0;
    const ImageSlotParam& slot = multi ? FrontSideStore.param : FrontSideStore.param;
    const ImageSlotParamEx& ext = FrontSideStore.ex;
    const WORD depth = GetReadBitDepthEx(nullptr, 0, slot, ext);
    const ScannerTableEntry& m = JobControlM();
    const bool duplexBack = m.DuplexCapable && WorkingParam.PaperSupply != 1 && WorkingParam.DoubleSide;
    bool found = true;
    if (m.CompressionCaps & 1) {  // option bit 0
        if (depth == 1) *param = m.ReadReverse[duplexBack ? 2 : 0];
        else if (depth == 8) *param = m.ReadReverse[duplexBack ? 3 : 1];
        else found = false;
    } else {
        const bool grey = multi ? FrontSideStore.param.ImageComposition == 2 : WorkingParam.ImageComposition == 2;
        *param = m.ReadReverse[(duplexBack ? 2 : 0) + (grey ? 1 : 0)];
    }
    const WORD ic = WorkingParam.ImageComposition;
    bool clear = false;
    if (m.MaintenanceFlags & 0x200) clear = (ic >= 5 && ic <= 7) || multi;
    else if (m.MaintenanceFlags & 0x8) clear = ic == 2 || (ic >= 5 && ic <= 8) || (multi && (GetImageOutputMode() & 0x8000));
    if (clear) FrontSideStore.param.ReverseImageForm = BackSideStore.param.ReverseImageForm = 0;
    return found;
}
