// Enabling and disabling the source, and the deferred steps.
#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/transfer/RamCacheTransfer.h"

#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapStore.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/core/ConsumableCheck.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/ErrorGuideNotices.h"
#include "vazazu/scanctl/core/JpegPixelTypes.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/core/ScannerObjectCalls.h"
#include "vazazu/scanctl/devices/DeviceMutex.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/dialogs/ProgressWindows.h"
#include "vazazu/scanctl/dialogs/SimpleDlg.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/ColorProfiles.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/MultiImageSlotSetters.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/params/SlotRecordSets.h"
#include "vazazu/scanctl/params/SystemChecks.h"
#include "vazazu/scanctl/params/WindowDescriptor.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/scan/DeviceScanStart.h"
#include "vazazu/scanctl/scan/PaperWait.h"
#include "vazazu/scanctl/scan/ReadWindowLimits.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/settings/SettingsLoad.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"
#include "vazazu/scanctl/trace/TwainTrace.h"
#include "vazazu/scanctl/transfer/ImageReader.h"
#include "vazazu/scanctl/transfer/PageList.h"
#include "vazazu/scanctl/transfer/PendingXfers.h"
#include "vazazu/scanctl/transfer/ReadAhead.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "source/core/CustomVocabulary.h"

#include "platform/kernel/Sync.h"
#include "platform/twain/Twain.h"
#include "platform/ui/Widgets.h"

#include <cstring>
#include <string>
#include <vector>

std::atomic<int> TransferStopRequested{0};

namespace {

constexpr WORD kEscapeReadBufferSize = 7;
constexpr WORD kEscapeReopenNeeded = 20;
constexpr WORD kEscapeJobStart = 0x3002;
constexpr WORD kEscapeJobPrepare = 0x3005;
constexpr WORD kEscapeJobPrepare2 = 0x130C;
constexpr WORD kSettingsLoadError = 292;

struct DeferredFlags {
    plat::CRITICAL_SECTION lock;
    DWORD settings = 0, scanStart = 0, multiImage = 0, cancel = 0;
    DeferredFlags() { plat::InitializeCriticalSection(&lock); }
};

DeferredFlags& Flags() {
    static DeferredFlags flags;
    return flags;
}

struct UiState {
    bool shown = false;      // the source's dialog is up
    bool showUi = false;     // ShowUI of the last enable
    bool setupOnly = false;  // MSG_ENABLEDSUIONLY
    void* parent = nullptr;  // hParent of the caller
};
UiState g_ui;

// The job-separation flag bit that an enable cleared on the device and the
// disable sets again.
bool DeviceFlagBitModel() {
    const DWORD flags = model::ModelFlags208();
    return ((flags & 0x30) != 0 || (flags & 0x2000) != 0) && model::Row().JobSeparationSupport == 1;
}

// Reads a pending flag: honoured only while the dialog is not shown and
// (when `needsState5`) in state 5 or above; cleared when taken.
bool TakeFlag(DWORD DeferredFlags::*flag, bool needsState5) {
    DeferredFlags& f = Flags();
    plat::EnterCriticalSection(&f.lock);
    bool taken = false;
    if (f.*flag != 0 && !g_ui.shown && (!needsState5 || DsState >= 5)) {
        taken = true;
        f.*flag = 0;
    }
    plat::LeaveCriticalSection(&f.lock);
    return taken;
}

void SetPendingFlags() {
    DeferredFlags& f = Flags();
    plat::EnterCriticalSection(&f.lock);
    f.settings = f.scanStart = f.multiImage = 1;
    plat::LeaveCriticalSection(&f.lock);
}

TW_UINT16 EnableDisableFail(TW_UINT16 cc, uint32_t fault) {
    DsStatus.ConditionCode = cc;
    if (fault) ShowMessageById(fault, cc);
    return TWRC_FAILURE;
}

void SetOutErrorMsgEverywhere() {
    ForThree([](ImageSlotParam& r) { r.OutErrorMsg = 1; });
    SetMultiImageSlotsOutErrorMsg(1);
    if (!IsSupportDllBound()) return;
    const WORD one = 1, zero = 0;
    supportlib::CAP_SetUpdatingData(CAP_EXT_OUTERRORMSG, &one);
    supportlib::CAP_SetUpdatingData(CAP_EXT_OUTERRORMSG2, &zero);
}

// The common end of an enable: the sheet state of a new batch, and on
// models that detect carrier sheets the edited slot selected again.
void ResetPerSheetState() {
    ResetBatchSheetState();
    if ((model::ModelFlags334() & 0x100000) != 0) SelectEditedSlot(ModuleSettings().EditedSlotIndex);
}

// Automatic paper source: with the panel's automatic medium sensing and the
// feeder paper check on, the device's hardware status chooses the flatbed
// (status bit 31) or the feeder with the document mode of the settings.
void ApplyAutomaticPaperSource() {
    if (WorkingParamEx.ScannerPanel != 1 || WorkingParamEx.ADFPaperCheck != 1 || !DeviceHandle) return;
    BYTE status[10] = {};
    if (!AcquireCommandMutex(1, 1)) return;
    const WORD rc = supportlib::SC_GetHardwareStatus(DeviceHandle, sizeof status, status);
    ReleaseCommandMutexHold();
    if (rc != 0) return;
    WorkingParam.LongPage = 0;
    if ((model::SourceFlags() & 0x1) != 0) {
        DWORD first = 0;
        std::memcpy(&first, status, sizeof first);
        if ((first & 0x80000000u) != 0) {
            WorkingParam.PaperSupply = 1;
            WorkingParam.DoubleSide = 0;
            WorkingParam.BackSide = 0;
        } else {
            WORD& mode = ModuleSettings().AdfDocModeTmp;
            WorkingParam.PaperSupply = 0;
            if (mode == 1 || mode == 4) {
                WorkingParam.DoubleSide = 1, WorkingParam.BackSide = 0, mode = 1;
            } else if (mode == 5) {
                WorkingParam.DoubleSide = 0, WorkingParam.BackSide = 1, mode = 5;
            } else {
                WorkingParam.DoubleSide = 0, WorkingParam.BackSide = 0, mode = 0;
            }
        }
    }
    FrontSideStore = {WorkingParam, WorkingParamEx};
    BackSideStore = {WorkingParam, WorkingParamEx};
    const ImageSlotParam& w = WorkingParam;
    if (w.Multistream != 0 || w.ColorAutoDetect != 0 || w.ColorDetectLengthEnable != 0) {
        for (ImageSlotParam& slot : MultiImageParam.Slot) {
            slot.LongPage = w.LongPage;
            slot.PaperSupply = w.PaperSupply;
            slot.DoubleSide = w.DoubleSide;
            slot.BackSide = w.BackSide;
            slot.LongPageWidth = w.LongPageWidth;
            slot.LongPageLength = w.LongPageLength;
        }
    }
    LoadScanAreaFromPaper();
}

// The user's two settings files: the shared one of the settings folder and
// the one the source reads (the scanner's own file in per-device mode; the
// shared one otherwise, then checked once).
std::vector<std::string> UserSettingsFiles() {
    std::vector<std::string> files{SettingsFolder() + "Kvrtw32.ini"};
    if (!g_SettingsPath.empty() && g_SettingsPath != files.front()) files.push_back(g_SettingsPath);
    return files;
}

// The user's settings files checked as loaded, the invalid values of each
// reported; a settings load that failed shows device error 292 and leaves
// TWCC_BADDEST.
void CheckSettingsAtEnable() {
    TraceProtocolVersion(AppIdentity.ProtocolMajor, AppIdentity.ProtocolMinor);
    for (const std::string& file : UserSettingsFiles()) {
        IniErrorList errors;
        CheckCommonSettingsValues(file.c_str(), &errors, false);
        if (errors.count != 0) ShowInvalidIniValueMessage(errors);
    }
    if (DeviceSettingsStatus != 0) {
        ShowDeviceError(kSettingsLoadError, nullptr, 0, 0, WorkingParam.OutErrorMsg);
        DsStatus.ConditionCode = TWCC_BADDEST;
    }
}

// The carrier-sheet presets: the colour profile of the front-back mode or
// of the carrier sheet read afresh, the carrier-sheet settings shown in the
// working records while mode 1 (on models that detect carrier sheets) or
// mode 3 is in force, and the side selection of the capability store.
void ApplyCarrierSheetPresets() {
    if (IsCarrierSheetMode2())
        ReadFbColorProfileIni();
    else
        ReadCsColorProfileIni();
    const bool detects = (model::ModelFlags334() & 0x100000) != 0;
    if ((IsCarrierSheetMode1(WorkingParam) && detects) || GetCarrierSheetMode3State() != 0)
        ExchangeSlotBackup(CarrierSheetView);
    CapStoreSideSelection = SideSelectionOfWorking();
}

bool IsJpegFileTransfer() {
    const CapabilityModuleValues& m = CapabilityValues();
    return m.XferMech == TWSX_FILE && m.FileFormat == TWFF_JFIF;
}

bool OutputModeStartsReadAhead(WORD mode) {
    const WORD code = mode & kOutputModeCodeMask;
    return (mode & (kOutputModeFlag4000 | kOutputModeFlag8000)) == 0 &&
           ((code >= 19 && code <= 21) || (code >= 29 && code <= 44));
}

// Creates the full and the simplified dialog when they do not exist; the
// main window is the simplified one while "SimpleUI" is on. False when a
// dialog cannot be made.
bool CreateMainDialogs() {
    const bool full = CreateModelessDialog(CSourceDlg::Instance()) != 0;
    const bool simple = CSimpleDlg::Instance().Create();
    if (!full || !simple) return false;
    ScanctlModule().mainWindow =
        IsSimpleUiSelected() ? CSimpleDlg::Instance().Window() : CSourceDlg::Instance().Window();
    return true;
}

// Both dialogs at their remembered positions; the one that "SimpleUI" picks
// shown and the other hidden. (The full dialog's multi-image child window,
// which would be shown beside it for multi-image output or colour
// detection, is never created.)
void ShowMainDialogs() {
    CSourceDlg& full = CSourceDlg::Instance();
    CSimpleDlg& simple = CSimpleDlg::Instance();
    full.RestorePosition();
    simple.RestorePosition();
    if (IsSimpleUiSelected()) {
        full.Hide();
        simple.Show();
    } else {
        simple.Hide();
        full.Show();
    }
}

TW_UINT16 EnableWithDialog() {
    if (WorkingParam.SynchronousEjection == 2) {
        auto clear = [](ImageSlotParam& r) {
            r.Multistream = r.SetSameDuplex = 0;
            r.ColorAutoDetect = 0;
            r.ReadAhead = r.HardwareCache = 0;
        };
        ForThree(clear);
        ForSlots(clear);
        ForThreeExtensions([](ImageSlotParamEx& x) { x.BlankSkipEnable = 0; });
    }
    // Memory transfer with border detection by size kind 4 or 6 outside the
    // carrier-sheet modes 1 and 3: the border detection is switched off.
    const WORD kind = GetAutoSizeSkewKind(WorkingParam);
    const bool mode1 = IsCarrierSheetMode1(WorkingParam) && (model::ModelFlags334() & 0x100000) != 0;
    if (CapabilityValues().XferMech == TWSX_MEMORY && (kind == 4 || kind == 6) && !mode1 &&
        GetCarrierSheetMode3State() == 0)
        ForThree([](ImageSlotParam& r) { r.BorderDetection = 0; });
    CSourceDlg& dialog = CSourceDlg::Instance();
    dialog.SetSetupOnly(false);
    CSimpleDlg::Instance().SetSetupOnly(false);
    dialog.RefreshAfterChange(1, 0);
    ShowMainDialogs();
    g_ui.shown = true;
    CapabilityModuleValues& m = CapabilityValues();
    if (m.Indicators == 0) {
        m.Indicators = 1;
        if (SelectedModelId != 0xFFFF && IsSupportDllBound()) supportlib::CAP_SetUpdatingData(CAP_INDICATORS, &m.Indicators);
    }
    DsState = 5;
    return TWRC_SUCCESS;
}

// The read path after a failed escape of the job start: no sheet is in
// progress, the images of the sheet forgotten.
void ResetReadPath() {
    ResetImagesPerSheet();
    PendingSideImage = 0;
    PendingSecondaryImage = 0;
    TransferPhase = 1;
}

TW_UINT16 EnableWithoutDialog() {
    // The command mutex is held from here until MSG_DISABLEDS. Its wait is
    // bounded by the mutex layer (26 tries of 200 ms).
    if (!AcquireCommandMutex(1, 1)) {
        NotifyCloseDSRequest();
        return EnableDisableFail(TWCC_BUMMER, 0);
    }
    if (!ReopenScannerDevice()) {
        ReleaseCommandMutexHold();
        NotifyCloseDSRequest();
        return EnableDisableFail(TWCC_BUMMER, 0);
    }
    DsState = 5;
    g_ui.shown = false;
    // The detection results of the last page start afresh.
    if ((model::ModelFlags252() & 0x100) != 0) {
        ScanStart().DetectedPaperSize = 0;
        ModuleSettings().ReportedPaperSize = 0xFFFF;
    }
    // Models that may need a new session: escape 20 asks the device for its
    // identification, and a device that cannot answer is opened afresh.
    if (IsModelCapabilityBit(0x80000038) && DeviceHandle) {
        if (supportlib::SC_Escape(kEscapeReopenNeeded, nullptr, DeviceHandle) != 0) {
            supportlib::SC_Terminate(DeviceHandle);
            DeviceHandle = nullptr;
            if (!OpenDeviceSession()) {
                NotifyCloseDSRequest();
                return EnableDisableFail(TWCC_BUMMER, 0);
            }
            supportlib::SC_Escape(kEscapeReopenNeeded, nullptr, DeviceHandle);
        }
    }
    if (CurrentModelRecord.ModelId == 0xFFFF) {
        NotifyCloseDSRequest();
        ReleaseCommandMutexHold();
        return TWRC_SUCCESS;
    }
    NotifyErrorGuide(nullptr);  // the guide learns the product that starts a job
    if (IsCarrierSheetMode2())
        ReadFbColorProfileIni();
    else
        ReadCsColorProfileIni();
    if (CurrentModelRecord.NoObjectPosition == 0 && !IsAdfSource() && !IsModelCapabilityBit(0x80000038))
        supportlib::SC_ObjectPosition(DeviceHandle, 0);
    if ((GetImageOutputMode() & kOutputModeCodeMask) == 22) {
        WorkingParam.ReadAhead = 2;
        MultiImageParam.Slot[0] = FrontSideStore.param;
        MultiImageParam.SlotEx[0] = FrontSideStore.ex;
        MultiImageParam.Slot[2] = BackSideStore.param;
        MultiImageParam.SlotEx[2] = BackSideStore.ex;
    }
    TW_IMAGEINFO front{};
    FillFrontImageInfo(&front);
    // A job-separation job clears the device's flag bit for its duration
    // (the library keeps the value it read first for the disable).
    if (DeviceFlagBitModel() && IsAdfSelectedWithType() && DeviceHandle) {
        int flag = 0;
        if (ReadDeviceFlagBit(&flag) && flag != 0 && model::ModelKind() != 12) WriteDeviceFlagBit(0);
    }
    // The library takes the read buffer size as the value itself.
    const DWORD bufferSize = ReadSettings().ReadBufSizeColor;
    supportlib::SC_Escape(kEscapeReadBufferSize, reinterpret_cast<void*>(uintptr_t{bufferSize}), DeviceHandle);
    supportlib::SC_Escape(kEscapeJobStart, nullptr, DeviceHandle);
    WORD count = 0xFFFF;
    supportlib::CAP_GetSettingData(CAP_XFERCOUNT, &count);
    RemainingTransferCount = static_cast<int16_t>(count);
    // The device's own preparation of a job on the models that have one.
    auto jobEscape = [](WORD code, void* data) -> bool {
        const WORD r = supportlib::SC_Escape(code, data, DeviceHandle);
        if (r == 0) return true;
        ShowDeviceError(r, nullptr, 0, 0, WorkingParam.OutErrorMsg);
        ResetReadPath();
        return false;
    };
    if ((model::ModelFlags256() & 0x1000) != 0) {
        DWORD one = 1;
        if (!jobEscape(kEscapeJobPrepare, &one)) return EnableDisableFail(TWCC_BUMMER, 0);
    }
    if (IsModelCapabilityBit(0x80000036) && !jobEscape(kEscapeJobPrepare2, nullptr)) return EnableDisableFail(TWCC_BUMMER, 0);
    TransferStopRequested = 0;
    NotifyXferReady();
    // The colour-detection and second multi-image output modes start their
    // read-ahead at once: at the end of the enable (StartReadAheadOfEnable).
    return TWRC_SUCCESS;
}

// The read-ahead that the colour-detection and second multi-image output
// modes start at once. It starts when the enable has done everything else:
// the per-sheet state is reset and the settings step (the dialog's
// computations, the carrier-sheet presets, the multi-image preparation) has
// run, here rather than at the first image triplet. The reading thread reads
// the working settings, the side stores and the per-sheet words from its
// first sheet on, and those steps write them: run after the start, they
// would change them under it (and its first sheet would be read with the
// settings not yet prepared).
void StartReadAheadOfEnable() {
    if (CurrentModelRecord.ModelId == 0xFFFF || !OutputModeStartsReadAhead(GetImageOutputMode())) return;
    RunDeferredSettingsStep();
    RestartReadForOutputMode();
}

TW_UINT16 EnableDataSource(TW_USERINTERFACE& ui) {
    if (DsState != 4) return EnableDisableFail(TWCC_SEQERROR, 19);
    TransferStopRequested = 0;
    ReadEndedBy14 = 0;
    // A read cancel, or the user's cancel of a page, ends one job, not the
    // later ones.
    ScanState().ReadCancelRequest = 0;
    ScanState().CancelFlag = 0;
    DsStatus.ConditionCode = TWCC_SUCCESS;
    ApplyAutomaticPaperSource();
    g_ui.showUi = ui.ShowUI != 0;
    g_ui.parent = ui.hParent;
    g_ui.setupOnly = false;
    ui.ModalUI = 0;
    ForgetDetectedPageSize();
    if (IsJpegFileTransfer()) g_ui.showUi ? RestrictPixelTypesForJpeg() : SelectPixelTypeForJpeg();
    if (g_ui.showUi) {
        SetOutErrorMsgEverywhere();
        CreateMainDialogs();
    }
    CheckSettingsAtEnable();
    if (g_ui.showUi) ApplyCarrierSheetPresets();
    if (g_ui.showUi && ScanctlModule().mainWindow == nullptr) return EnableDisableFail(TWCC_LOWMEMORY, 19);
    // A failed settings load leaves its condition; the enable still succeeds.
    const TW_UINT16 condition = DsStatus.ConditionCode;
    const TW_UINT16 rc = g_ui.showUi ? EnableWithDialog() : EnableWithoutDialog();
    if (rc == TWRC_SUCCESS && condition != TWCC_SUCCESS) DsStatus.ConditionCode = condition;
    ResetPerSheetState();
    if (rc == TWRC_SUCCESS && !g_ui.shown) {
        SetPendingFlags();
        StartReadAheadOfEnable();
    }
    return rc;
}

TW_UINT16 EnableDataSourceUiOnly(TW_USERINTERFACE& ui) {
    if (DsState != 4) return EnableDisableFail(TWCC_SEQERROR, 19);
    g_ui.parent = ui.hParent;
    g_ui.setupOnly = true;
    g_ui.showUi = true;
    if (IsJpegFileTransfer()) RestrictPixelTypesForJpeg();
    SetOutErrorMsgEverywhere();
    CSourceDlg& dialog = CSourceDlg::Instance();
    DsStatus.ConditionCode = TWCC_SUCCESS;
    const bool created = CreateMainDialogs();
    CheckSettingsAtEnable();
    if (!created) return EnableDisableFail(TWCC_LOWMEMORY, 19);
    dialog.RefreshAfterChange(1, 0);
    dialog.SetSetupOnly(true);
    CSimpleDlg::Instance().SetSetupOnly(true);
    ShowMainDialogs();
    g_ui.shown = true;
    DsState = 5;
    ResetPerSheetState();
    ui.ModalUI = 0;
    return TWRC_SUCCESS;
}

}  // namespace

WORD DisableDataSource() {
    TW_UINT16 rc = TWRC_SUCCESS;
    const bool wasShown = g_ui.shown;
    if (DsState < 4 || DsState > 7) {
        rc = EnableDisableFail(TWCC_SEQERROR, 20);
    } else {
        // The read-ahead stops first: its reading thread reports through the
        // progress window and drives the device, both of which the steps
        // below take down (a reading thread left running meanwhile would
        // read a window being destroyed and a sheet whose session ends).
        FreeCurrentPage();
        SignalReadEvents();
        DestroyScanDialog();
        plat::ProcessWidgetEvents();
        if (DeviceHandle) {
            // The sheet's images, the paper wait of the read path once, and
            // the device errors already shown forgotten.
            ResetImagesPerSheet();
            EndDeviceScan(1, 0);
            ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);
        }
        // A job that a separator sheet ended (its job control does not go on
        // after the separator) is ended on the device too.
        if (SeparatorDetected == 1 && !SeparatorContinuesJob(WorkingParam.JobSeparation) &&
            (model::ModelFlags252() & 0x80) != 0 && DeviceHandle) {
            supportlib::SC_ScannerControl2(DeviceHandle, 1, 4, 0);
        }
        // The next enable begins a new job, not stopped by this one's separator.
        SeparatorDetected = 0;
        DestroyMainDialogs();
        g_ui.shown = false;
        // A page in the middle of its transfer is abandoned with its reader.
        ForgetDetectedPageSize();
        FreeImageReader();
        PageComplete = 1;
        // The device's job-separation flag bit comes back (the library
        // answers the value it read before the enable).
        if (DeviceFlagBitModel() && WorkingParam.PaperSupply == 0 && WorkingParam.JobSeparation != 0 && DeviceHandle) {
            int flag = 0;
            if (ReadDeviceFlagBit(&flag) && flag != 0 && model::ModelKind() != 12) WriteDeviceFlagBit(1);
        }
        ScanStart().FirstPageFlag = 1;
        TransferPhase = 1;
        DsState = 4;
    }
    // In every case: the read-ahead stopped and the pages it left freed,
    // whatever read path the settings give now (one left running would turn
    // every later start of a read-ahead into nothing). The model's rules
    // apply only while its library is bound (a source that is not open has
    // no model).
    const bool bound = IsSupportDllBound();
    FreeCurrentPage();
    SignalReadEvents();
    FreeCurrentPage();
    DestroyPageList();
    if (DeviceHandle) {
        const DWORD bufferSize = ReadSettings().ReadBufSizeColor;
        supportlib::SC_Escape(kEscapeReadBufferSize, reinterpret_cast<void*>(uintptr_t{bufferSize}), DeviceHandle);
    }
    // The guide hears the last page count and the end of the job.
    if (bound && IsModelCapabilityBit(0x80000002)) {
        const ErrorGuideJobCounters job = ErrorGuideJob();
        if (job.pagesRead != job.pagesReported) NotifyErrorGuideJobState(2, job.pagesRead);
        NotifyErrorGuideJobState(4, 0);
    }
    ClearDeferredFlags();
    if (bound) {
        // The side value of the capability store: a carrier-sheet view of the
        // standard pages goes back to the carrier-sheet view.
        const bool carrierView = ((model::ModelFlags334() & 0x100000) != 0 && IsCarrierSheetMode1(WorkingParam)) ||
                                 (GetCarrierSheetMode3State() != 0 && WorkingParam.PaperSupply == 0);
        if (carrierView && ModuleSettings().EditedSlotIndex == 8) SelectEditedSlot(7);
        const bool outputMode = (GetImageOutputMode() & kOutputModeCodeMask) != 0;
        if (!wasShown)
            CapStoreSideSelection = outputMode ? 3 : 0;
        else if (!outputMode)
            SelectEditedSlot(0);
    }
    ReleaseCommandMutexCompletely();
    ScanState().ReadCancelRequest = 0;
    SetCapValue(ICAP_FRAMES, 0);
    return rc;
}

void DestroyMainDialogs() {
    CSourceDlg::Instance().Destroy();
    CSimpleDlg::Instance().Destroy();
    ScanctlModule().mainWindow = nullptr;
}

int CreateScanProgressWindow() {
    if (CapabilityValues().Indicators == 0 || g_ScanDialog != nullptr) return 1;
    void* parent = CSourceDlg::Instance().Window();
    const bool ownParent = !g_ui.showUi && (SourceOptions().ControlCode & 0x1) != 0;
    if (ownParent) parent = g_ui.parent;
    CScanDialog* dialog = CreateScanDialog(parent);
    if (dialog == nullptr) return 0;
    if (!g_ui.showUi) PositionScanDialog();
    return 1;
}

WORD DatUserInterface(TripletRecord& t) {
    auto* ui = static_cast<TW_USERINTERFACE*>(t.data);
    switch (t.MSG) {
    case MSG_DISABLEDS: return DisableDataSource();
    case MSG_ENABLEDS:
        if (!ui) return EnableDisableFail(TWCC_BADVALUE, 17);
        return EnableDataSource(*ui);
    case MSG_ENABLEDSUIONLY:
        if (!ui) return EnableDisableFail(TWCC_BADVALUE, 17);
        return EnableDataSourceUiOnly(*ui);
    default: return EnableDisableFail(TWCC_BADPROTOCOL, 17);
    }
}

void ResetBatchSheetState() {
    ResetPageCountersAndNotify();
    ImagesPerSheetCount = GetImagesPerSheet();
    ScanStart().FirstPageFlag = 1;
    ScanStart().PageStarted = 0;
    FirstPageDone = 0;
}

void LimitFlatbedTransfers(int splitFlag) {
    if ((model::SourceFlags() & 0x1) == 0 || IsAdfSource()) return;
    const WORD code = GetImageOutputMode() & kOutputModeCodeMask;
    LONG limit = (code >= 3 && code <= 18) ? 2 : 1;
    if (IsSplitImageAvailable(splitFlag)) limit *= 2;
    if (RemainingTransferCount == -1 || limit < RemainingTransferCount) RemainingTransferCount = limit;
}

void RunDeferredSettingsStep() {
    if (!TakeFlag(&DeferredFlags::settings, true)) return;
    // The dialog's computations run on a hidden dialog when a window can be
    // made on this thread; otherwise without one (never waiting for a window).
    CSourceDlg& dialog = CSourceDlg::Instance();
    if (dialog.Create()) {
        ScanctlModule().mainWindow = dialog.Window();
        plat::ProcessWidgetEvents();
    }
    ApplyCarrierSheetPresets();
    if (dialog.Window() != nullptr && !DsCaller().PackageCaller) dialog.OnImageModeChange();
    LimitFlatbedTransfers(1);
    PrepareMultiImageRead();
}

int PrepareMultiImageRead() {
    const ImageSlotParam& s0 = MultiImageParam.Slot[0];
    const WORD c = GetImageOutputMode();
    const bool carrier = IsCarrierSheetMode1(WorkingParam) || IsCarrierSheetMode2() || GetCarrierSheetMode3State() != 0;
    const bool accuracy5Kind6 = IsDuplexAccuracy5(s0) && GetAutoSizeSkewKind(s0) == 6;
    auto frontIntoWorking = [] {
        WorkingParam = FrontSideStore.param;
        WorkingParamEx = FrontSideStore.ex;
    };
    if ((c & kOutputModeFlag4000) != 0) {
        int allowed = 1;
        CheckReadWindowLimits(s0, MultiImageParam.SlotEx[0], &allowed);
        MultiImageScanFlag = (!allowed || accuracy5Kind6 || carrier || GetFeedAlertMode(s0) != 0) ? 1 : 0;
        ReloadEditedSlot();
        ApplyOutputModeSettings();
        frontIntoWorking();
    } else if ((c & kOutputModeFlag8000) != 0) {
        ReloadEditedSlot();
        frontIntoWorking();
    } else if (c == 0) {
        ReloadEditedSlot();
    } else {
        MultiImageScanFlag = (accuracy5Kind6 || carrier || GetFeedAlertMode(WorkingParam) != 0) ? 1 : 0;
        ApplyOutputModeSettings();
        if (accuracy5Kind6) {
            ReloadEditedSlot();
            frontIntoWorking();
        }
    }
    return 1;
}

int RunDeferredScanStart(DeferredScanForm form) {
    if (form == DeferredScanForm::ImageInfo) {
        // The image-information form runs only for a job that reads ahead of
        // its transfers: a multi-image output, the package, a page already
        // waiting, or a read that is not the feeder's.
        const bool involved = (GetImageOutputMode() & kOutputModeCodeMask) != 0 || DsCaller().PackageCaller ||
                              CurrentPage() != nullptr || !IsAdfSource();
        if (!involved) return 1;
    }
    if (!TakeFlag(&DeferredFlags::scanStart, true)) return 1;
    // The consumable check, quiet while error messages are off; the user's
    // stop ends the job as a deferred cancel.
    const int result = ShowDeviceStatusMessage(0, WorkingParam.OutErrorMsg ? 0 : -1);
    if (result == 0) {
        DeferredFlags& f = Flags();
        plat::EnterCriticalSection(&f.lock);
        f.cancel = 1;
        plat::LeaveCriticalSection(&f.lock);
    }
    return result;
}

void RunDeferredMultiImageStep() {
    if (!TakeFlag(&DeferredFlags::multiImage, false)) return;
    const WORD code = GetImageOutputMode() & kOutputModeCodeMask;
    if ((code >= 19 && code <= 21) || (code >= 29 && code <= 44)) RestartReadForOutputMode();
}

bool IsDeferredCancelPending() {
    DeferredFlags& f = Flags();
    plat::EnterCriticalSection(&f.lock);
    const bool pending = f.cancel != 0 && !g_ui.shown;
    plat::LeaveCriticalSection(&f.lock);
    return pending;
}

void FinishDeferredCancel() {
    TakeFlag(&DeferredFlags::cancel, false);
    if (GetCacheMode() == 2) {
        // RAM cache: the read-ahead stopped, no stop left for the transfers.
        FreeCurrentPage();
        SignalReadEvents();
        TransferStopRequested = 0;
    } else {
        TransferStopRequested = 1;
    }
}

void ClearDeferredFlags() {
    DeferredFlags& f = Flags();
    plat::EnterCriticalSection(&f.lock);
    f.settings = f.scanStart = f.multiImage = 0;
    plat::LeaveCriticalSection(&f.lock);
}

void* OwnerWindow() { return g_ui.parent; }

bool IsSourceUiShown() { return g_ui.shown; }
bool LastEnableShowedUi() { return g_ui.showUi; }

bool RouteDialogEvent(void*, void*) {
    // Qt delivers the dialog's own events; pending ones are processed here.
    plat::ProcessWidgetEvents();
    return false;
}
