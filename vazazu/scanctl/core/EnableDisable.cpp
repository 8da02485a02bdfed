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
#include "vazazu/scanctl/devices/DeviceMutex.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/MultiImageSlotSetters.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/params/SlotRecordSets.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "source/core/CustomVocabulary.h"

#include "platform/kernel/Sync.h"
#include "platform/twain/Twain.h"
#include "platform/ui/Widgets.h"

int TransferStopRequested = 0;

namespace {

constexpr WORD kEscapePerSheetReset = 1;
constexpr WORD kEscapeReadBufferSize = 7;
constexpr WORD kEscapeJobStart = 0x3002;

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

TW_UINT16 Fail(TW_UINT16 cc, uint32_t fault) {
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

// The common end of an enable.
void ResetPerSheetState() {
    ImagesPerSheetCount = GetImagesPerSheet();
    if (DeviceHandle) supportlib::SC_Escape(kEscapePerSheetReset, nullptr, DeviceHandle);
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
    CSourceDlg& dialog = CSourceDlg::Instance();
    dialog.SetSetupOnly(false);
    dialog.RefreshAfterChange(1, 0);
    dialog.Show();
    g_ui.shown = true;
    CapabilityModuleValues& m = CapabilityValues();
    if (m.Indicators == 0) {
        m.Indicators = 1;
        if (SelectedModelId != 0xFFFF && IsSupportDllBound()) supportlib::CAP_SetUpdatingData(CAP_INDICATORS, &m.Indicators);
    }
    DsState = 5;
    return TWRC_SUCCESS;
}

TW_UINT16 EnableWithoutDialog() {
    // The command mutex is held from here until MSG_DISABLEDS. Its wait is
    // bounded by the mutex layer (26 tries of 200 ms).
    if (!AcquireCommandMutex(1, 1)) {
        NotifyCloseDSRequest();
        return Fail(TWCC_BUMMER, 0);
    }
    if (!ReopenScannerDevice()) {
        ReleaseCommandMutexHold();
        NotifyCloseDSRequest();
        return Fail(TWCC_BUMMER, 0);
    }
    DsState = 5;
    g_ui.shown = false;
    if (CurrentModelRecord.ModelId == 0xFFFF) {
        NotifyCloseDSRequest();
        ReleaseCommandMutexHold();
        return TWRC_SUCCESS;
    }
    NotifyErrorGuide(nullptr);  // the guide learns the product that starts a job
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
    DWORD bufferSize = ReadSettings().ReadBufSizeColor;
    supportlib::SC_Escape(kEscapeReadBufferSize, &bufferSize, DeviceHandle);
    supportlib::SC_Escape(kEscapeJobStart, nullptr, DeviceHandle);
    WORD count = 0xFFFF;
    supportlib::CAP_GetSettingData(CAP_XFERCOUNT, &count);
    RemainingTransferCount = static_cast<int16_t>(count);
    TransferStopRequested = 0;
    NotifyXferReady();
    // Starting the read-ahead for the colour-detection output modes belongs
    // to the read-ahead thread, which is not built: the first transfer starts
    // the read instead.
    (void)OutputModeStartsReadAhead;
    return TWRC_SUCCESS;
}

TW_UINT16 EnableDataSource(TW_USERINTERFACE& ui) {
    if (DsState != 4) return Fail(TWCC_SEQERROR, 19);
    TransferStopRequested = 0;
    ReadEndedBy14 = 0;
    ScanState().ReadCancelRequest = 0;  // a read cancel ends one job, not the later ones
    g_ui.showUi = ui.ShowUI != 0;
    g_ui.parent = ui.hParent;
    g_ui.setupOnly = false;
    ui.ModalUI = 0;
    if (IsJpegFileTransfer()) g_ui.showUi ? RestrictPixelTypesForJpeg() : SelectPixelTypeForJpeg();
    if (g_ui.showUi) {
        SetOutErrorMsgEverywhere();
        if (CreateModelessDialog(CSourceDlg::Instance()) != 0)
            ScanctlModule().mainWindow = CSourceDlg::Instance().Window();
    }
    if (g_ui.showUi && ScanctlModule().mainWindow == nullptr) return Fail(TWCC_LOWMEMORY, 19);
    const TW_UINT16 rc = g_ui.showUi ? EnableWithDialog() : EnableWithoutDialog();
    if (rc == TWRC_SUCCESS) {
        ResetPerSheetState();
        if (!g_ui.shown) SetPendingFlags();
    }
    return rc;
}

TW_UINT16 EnableDataSourceUiOnly(TW_USERINTERFACE& ui) {
    if (DsState != 4) return Fail(TWCC_SEQERROR, 19);
    g_ui.parent = ui.hParent;
    g_ui.setupOnly = true;
    g_ui.showUi = true;
    if (IsJpegFileTransfer()) RestrictPixelTypesForJpeg();
    SetOutErrorMsgEverywhere();
    CSourceDlg& dialog = CSourceDlg::Instance();
    if (CreateModelessDialog(dialog) == 0) return Fail(TWCC_LOWMEMORY, 19);
    ScanctlModule().mainWindow = dialog.Window();
    dialog.RefreshAfterChange(1, 0);
    dialog.SetSetupOnly(true);
    dialog.Show();
    g_ui.shown = true;
    DsState = 5;
    ResetPerSheetState();
    ui.ModalUI = 0;
    return TWRC_SUCCESS;
}

}  // namespace

WORD DisableDataSource() {
    TW_UINT16 rc = TWRC_SUCCESS;
    if (DsState < 4 || DsState > 7) {
        rc = Fail(TWCC_SEQERROR, 20);
    } else {
        plat::ProcessWidgetEvents();
        EndRamCacheBatch();
        // The guide hears the last page count and the end of the job.
        const ErrorGuideJobCounters& job = ErrorGuideJob();
        if (job.pagesRead != job.pagesReported) NotifyErrorGuideJobState(2, job.pagesRead);
        if (IsModelCapabilityBit(0x80000002)) NotifyErrorGuideJobState(4, 0);
        if (DeviceHandle) ResetImagesPerSheet();
        CSourceDlg::Instance().Destroy();
        ScanctlModule().mainWindow = nullptr;
        g_ui.shown = false;
        DsState = 4;
    }
    if (DeviceHandle) {
        DWORD bufferSize = ReadSettings().ReadBufSizeColor;
        supportlib::SC_Escape(kEscapeReadBufferSize, &bufferSize, DeviceHandle);
    }
    ClearDeferredFlags();
    ReleaseCommandMutexCompletely();
    SetCapValue(ICAP_FRAMES, 0);
    return rc;
}

WORD DatUserInterface(TripletRecord& t) {
    auto* ui = static_cast<TW_USERINTERFACE*>(t.data);
    switch (t.MSG) {
    case MSG_DISABLEDS: return DisableDataSource();
    case MSG_ENABLEDS:
        if (!ui) return Fail(TWCC_BADVALUE, 17);
        return EnableDataSource(*ui);
    case MSG_ENABLEDSUIONLY:
        if (!ui) return Fail(TWCC_BADVALUE, 17);
        return EnableDataSourceUiOnly(*ui);
    default: return Fail(TWCC_BADPROTOCOL, 17);
    }
}

void RunDeferredSettingsStep() {
    if (!TakeFlag(&DeferredFlags::settings, true)) return;
    // The dialog's computations run on a hidden dialog when a window can be
    // made on this thread; otherwise without one (never waiting for a window).
    CSourceDlg& dialog = CSourceDlg::Instance();
    if (dialog.Create()) {
        ScanctlModule().mainWindow = dialog.Window();
        plat::ProcessWidgetEvents();
        if (!DsCaller().PackageCaller) dialog.OnImageModeChange();
    }
    // Images per sheet on the flatbed.
    const bool flatbed = (model::SourceFlags() & 0x1) != 0;
    const bool feeder = (model::SourceFlags() & 0xE) != 0;
    if (flatbed && (!feeder || WorkingParam.PaperSupply != 0)) {
        const WORD code = GetImageOutputMode() & kOutputModeCodeMask;
        LONG limit = (code >= 3 && code <= 18) ? 2 : 1;
        if (IsSplitImageAvailable(1)) limit *= 2;
        if (RemainingTransferCount == -1 || limit < RemainingTransferCount) RemainingTransferCount = limit;
    }
    ReloadEditedSlot();
}

void RunDeferredScanStart(DeferredScanForm) {
    if (!TakeFlag(&DeferredFlags::scanStart, true)) return;
    // The consumable check, quiet while error messages are off; the user's
    // stop ends the job as a deferred cancel.
    if (ShowDeviceStatusMessage(0, WorkingParam.OutErrorMsg ? 0 : -1) == 0) {
        DeferredFlags& f = Flags();
        plat::EnterCriticalSection(&f.lock);
        f.cancel = 1;
        plat::LeaveCriticalSection(&f.lock);
    }
}

void RunDeferredMultiImageStep() { TakeFlag(&DeferredFlags::multiImage, false); }

bool IsDeferredCancelPending() {
    DeferredFlags& f = Flags();
    plat::EnterCriticalSection(&f.lock);
    const bool pending = f.cancel != 0 && !g_ui.shown;
    plat::LeaveCriticalSection(&f.lock);
    return pending;
}

void FinishDeferredCancel() {
    TakeFlag(&DeferredFlags::cancel, false);
    if (GetCacheMode() != 2) TransferStopRequested = 1;
}

void ClearDeferredFlags() {
    DeferredFlags& f = Flags();
    plat::EnterCriticalSection(&f.lock);
    f.settings = f.scanStart = f.multiImage = 0;
    plat::LeaveCriticalSection(&f.lock);
}

bool IsSourceUiShown() { return g_ui.shown; }
bool LastEnableShowedUi() { return g_ui.showUi; }

bool RouteDialogEvent(void*, void*) {
    // Qt delivers the dialog's own events; pending ones are processed here.
    plat::ProcessWidgetEvents();
    return false;
}
