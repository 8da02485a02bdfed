// MSG_OPENDS and MSG_CLOSEDS: one use of the source by one application.
// Opening takes the machine-wide instance mutex, reads the caller's
// identity and tags, binds the support library and opens the device through
// the settings load; closing powers the scanner down when asked, writes the
// settings-memory image and the counters, terminates the device, unbinds the
// library and releases every handle.
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/transfer/DeviceEventQueue.h"
#include "vazazu/scanctl/core/DsModule.h"

#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapStore.h"
#include "vazazu/scanctl/caps/DatCapability.h"
#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/core/ErrorGuideNotices.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/core/VendorDats.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/devices/DeviceMutex.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "modelsupport/tamorcap/transport/EventLogSource.h"
#include "vazazu/scanctl/params/ColorProfiles.h"
#include "vazazu/scanctl/params/DeviceEscapes.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "source/core/CustomVocabulary.h"
#include "vazazu/scanctl/params/MultiImageSlotSetters.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsPublishing.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/trace/TwainTrace.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "vazazu/scanctl/transfer/ReadAhead.h"
#include "vazazu/scanctl/transfer/PageList.h"
#include "vazazu/scanctl/transfer/RamCacheTransfer.h"
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/config/Ini.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/module/Module.h"
#include "platform/twain/Twain.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr WORD kOpenCloseNoModel = 0xFFFF;
constexpr WORD kStatusNoMiniport = 0xFFFC;
constexpr WORD kStatusDeviceInUse = 0xFFFE;
constexpr WORD kScCommunication = 267;  // the device did not answer
constexpr WORD kScInUse = 268;          // the device stayed busy or reserved
constexpr TW_UINT16 kOpenCloseCapExtOffMode = 0x8112;
constexpr WORD kEscapeSettingsImage = 0x0C;
constexpr WORD kEscapePowerOffAsked = 19;
constexpr WORD kEscapeOldCompression = 0x4000;
constexpr WORD kEscapeReadSettings = 2;
constexpr WORD kEscapeRamData = 0x8002;
constexpr uint32_t kEventRamData = 0x40020190;
constexpr DWORD kRamDataSize = 1024;

// The fixed margins of the scan window: the margin word and three margins
// (24 mm in 1/1200 inch, rounded up to a multiple of 8), and the maximum
// length of the model's scanner type.
struct FixedMarginValues {
    WORD word = 0;
    DWORD margins[3] = {};
    DWORD maxLength = 0;
};
FixedMarginValues g_fixedMargins;

plat::HANDLE g_instanceMutex = nullptr;

// A device data block of SC_Escape: {u32 length, pointer}.
struct OpenCloseEscapeBlock {
    DWORD length;
    void* data;
};

void Stamp(uint32_t location, uint32_t value) {
    if (EventTraceLevel() != 0) TraceIdentityStamp(location, 0, value);
}

TW_UINT16 FailOpen(TW_UINT16 cc, bool showFault = true) {
    DsStatus.ConditionCode = cc;
    if (showFault) ShowMessageById(21, cc);
    return TWRC_FAILURE;
}

// Ends an open whose device step failed: state 4, the teardown of
// CloseDataSource, and the condition code of the failure.
TW_UINT16 FailAfterDevice(TW_UINT16 cc) {
    DsState = 4;
    CloseDataSource();
    DsStatus.ConditionCode = cc;
    return TWRC_FAILURE;
}

void ClearVersionInfo(TW_IDENTITY* origin) {
    std::memset(origin->Version.Info, 0, sizeof origin->Version.Info);
    origin->Version.Info[0] = ' ';
}

// Runs a device step under the command mutex; false when the mutex could not be had.
template <typename Step>
bool UnderCommandMutex(Step step) {
    if (!AcquireCommandMutex(1, 1)) return false;
    step();
    ReleaseCommandMutexHold();
    return true;
}

// The display name of the open device as a file name: path separators become '_'.
std::string DeviceFileName() {
    char name[160] = {};
    FormatDeviceName(ScannerInfo.ScannerID, name, ScannerInfo.NumSameScanners);
    std::string text = name;
    for (char& c : text)
        if (c == '/' || c == '\\') c = '_';
    return text.empty() || text == "." || text == ".." ? std::string("device") : text;
}

void WriteSettingsMemoryImage() {
    BYTE buffer[512] = {};
    OpenCloseEscapeBlock block{256, buffer};
    WORD rc = 1;
    UnderCommandMutex([&] { rc = supportlib::SC_Escape(kEscapeSettingsImage, &block, DeviceHandle); });
    if (rc != 0) return;
    const std::string folder = plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::LocalAppData),
                                              "Korvane/onxvazazu");
    if (!plat::CreateDirectories(folder)) return;
    std::ofstream file(plat::JoinPath(folder, DeviceFileName() + ".e2p"), std::ios::binary | std::ios::trunc);
    if (file) file.write(reinterpret_cast<const char*>(buffer), 256);  // file errors are ignored
}

void PowerDownIfAsked() {
    DWORD asked = 0;
    UnderCommandMutex([&] { supportlib::SC_Escape(kEscapePowerOffAsked, &asked, DeviceHandle); });
    if (asked == 0) return;
    DWORD offMode = 0;
    supportlib::CAP_GetSettingData(kOpenCloseCapExtOffMode, &offMode);
    if (offMode != 1) return;
    UnderCommandMutex([&] {
        if (IsModelCapabilityBit(0x80000038))
            supportlib::SC_SendPowerControl(DeviceHandle, 0);
        else
            supportlib::SC_ModeSelectPowerControl(DeviceHandle, 0);
    });
}

// The side selection value of the capability store for the working record.
WORD SideSelectionOf() {
    const WORD code = GetImageOutputMode() & kOutputModeCodeMask;
    const ImageSlotParam& w = WorkingParam;
    if (code >= 3 && code <= 18) return w.BackSide != 0 ? 5 : 3;
    if (w.DoubleSide == 0) return w.BackSide != 0 ? 1 : 0;
    return w.SetSameDuplex != 0 ? 0 : 2;
}


// Hands the RAM data with a 256-byte header holding the source's identity to
// the family's trace-commit library beside this module; its answer is not
// looked at.
void CommitToTraceLibrary(const BYTE* data, DWORD size) {
    plat::HMODULE lib = plat::LoadLibraryA("Tracelane.dll");
    if (!lib) return;
    using CommitProc = int (*)(int, const void*, const void*, uint32_t, uint32_t);
    if (auto commit = reinterpret_cast<CommitProc>(plat::GetProcAddress(lib, "TrlCommitLog"))) {
        BYTE header[256] = {};
        static_assert(sizeof(TW_IDENTITY) <= sizeof header);
        std::memcpy(header, &SourceIdentity, sizeof SourceIdentity);
        commit(0, header, data, sizeof header, size);
    }
    plat::FreeLibrary(lib);
}

// The device's RAM data, logged and handed to the logging library.
void CommitRamLog() {
    WORD key = 0, word = 0;
    supportlib::SC_GetLastError(DeviceHandle, &key, &word, 1);
    BYTE data[kRamDataSize];
    WORD rc = 1;
    UnderCommandMutex([&] {
        OpenCloseEscapeBlock block{kRamDataSize, data};
        rc = supportlib::SC_Escape(kEscapeRamData, &block, DeviceHandle);
    });
    if (rc != 0) std::memset(data, 0xFE, sizeof data);
    const char* text = rc == 0 ? "[RAM data] : \n" : "[RAM read Error] : \n";
    const char* texts[] = {text, nullptr};
    ReportEventStrings(kEventRamData, data, sizeof data, texts);
    CommitToTraceLibrary(data, sizeof data);
    supportlib::SC_GetLastError(DeviceHandle, &key, &word, 2);
}

}  // namespace

WORD SideSelectionOfWorking() { return SideSelectionOf(); }

void SaveDeviceRamLog() {
    if (DeviceHandle) CommitRamLog();
}

void SetFixedMargins() {
    g_fixedMargins = {};
    if ((model::Row().ReadFlags & 0x80) != 0) return;
    g_fixedMargins.word = 0x81;
    const DWORD margin = (24u * 12000u / 254u + 7u) / 8u * 8u;
    for (DWORD& m : g_fixedMargins.margins) m = margin;
    g_fixedMargins.maxLength = MaxSizeOfType(model::ScannerType()).length;
}

int GetFixedMargins(DWORD* margin, DWORD* maxLength) {
    if (g_fixedMargins.word == 0) return 0;
    if (margin) *margin = g_fixedMargins.margins[0];
    if (maxLength) *maxLength = g_fixedMargins.maxLength;
    return 1;
}

void EvaluateCallerTags(TW_IDENTITY* origin) {
    CallerFacts& c = DsCaller();
    const std::string product(origin->ProductName, strnlen(origin->ProductName, sizeof origin->ProductName));
    c.CallerKind = plat::EqualsNoCase(product, "Korvane Scanner Control SDK") ? 8 : 7;
    c.ZoomEmulation = c.PackageCaller = c.PackageLevel = c.MultiImageCaller = 0;
    char info[sizeof origin->Version.Info + 1] = {};
    std::memcpy(info, origin->Version.Info, sizeof origin->Version.Info);
    if (std::strstr(info, " +LN")) {
        c.ZoomEmulation = 1;
        ClearVersionInfo(origin);
    } else if (const char* tag = std::strstr(info, " +mndr")) {
        c.PackageCaller = 1;
        int level = 0;
        if (const char* sv = std::strstr(tag, "SV:"); sv && std::sscanf(sv, "SV:%d", &level) == 1 && level >= 0 &&
                                                      level <= 2)
            c.PackageLevel = level;
        if (c.PackageLevel < 2)
            ClearVersionInfo(origin);
        else
            std::snprintf(origin->Version.Info, sizeof origin->Version.Info, " +mndr SV:%d", 2);
    } else if (std::strstr(info, " + MI")) {
        c.MultiImageCaller = 1;
        ClearVersionInfo(origin);
    }
}

TW_UINT16 OpenDataSource(TripletRecord& t) {
    ModuleFacts& m = ScanctlModule();
    auto* origin = t.origin;
    auto* data = static_cast<TW_IDENTITY*>(t.data);
    if (!origin || !data) return FailOpen(TWCC_BADVALUE);

    NotifyErrorGuide(nullptr);  // a running guide learns that a source starts
    ClearDeferredFlags();

    // The settings file: "Kvrtw32.ini" of the module's folder names it; the
    // user's settings folder holds it.
    g_SettingsPath = plat::JoinPath(m.moduleFolder, "Kvrtw32.ini");
    GetDeviceIniPath(g_SettingsPath.c_str(), 0);

    // Error messages: "DvnipOutErrorMsg" (atoi), on when unset; the caption.
    ResetMessageSettings();
    LoadMessageCaption();

    char deviceMutex[40] = {};
    GetDeviceMutexName(-1, deviceMutex);
    LoadLanguageResourceDll();

    // One open source on the machine.
    const char* instanceName = GetDeviceMutexName(0, nullptr);
    if (plat::HANDLE other = plat::OpenMutex(plat::MUTEX_ALL_ACCESS, plat::FALSE, instanceName)) {
        Stamp(1886, plat::GetLastError());
        plat::CloseHandle(other);
        return FailOpen(TWCC_MAXCONNECTIONS);
    }

    SwitchResourceLanguage2();
    SwitchResourceLanguage();
    ResetPerOpenTransferState();
    ResetEndorserRecords();
    DeviceDropoutFilterCache = 0xFFFF;
    ReadCount = ReadTransferCount();
    JamCount = 0;

    if (DsState != 3) {
        Stamp(2194, DsState);
        return FailOpen(TWCC_SEQERROR);
    }
    if (AppIdentity.Id != 0) {
        Stamp(1987, AppIdentity.Id);
        return FailOpen(TWCC_MAXCONNECTIONS);
    }

    EvaluateCallerTags(origin);
    SideSelectedImprinterOption = 0;
    LongPageOverscanAllowance = 0;
    AppIdentity = *origin;
    SourceIdentity = *data;

    // Bind the support library and open the device of the caller's scanner identity.
    RefreshDeviceSettings(ScannerInfo.ScannerID, ScannerInfo.HostID, ScannerInfo.UnitID);
    const WORD status = DeviceSettingsStatus;
    const bool messages = WorkingParam.OutErrorMsg != 0;
    if (status == kStatusNoMiniport) {
        Stamp(2001, status);
        if (messages) ShowErrorMessageBox(4419, nullptr);
        return FailAfterDevice(TWCC_BUMMER);
    }
    if (status == kStatusDeviceInUse) {
        Stamp(2002, status);
        if (messages) ShowErrorMessageBox(4420, nullptr);
        return FailAfterDevice(TWCC_MAXCONNECTIONS);
    }
    if (SelectedModelId == kOpenCloseNoModel || SelectedDevice[0].modelId == kOpenCloseNoModel || DeviceHandle == nullptr) {
        Stamp(2003, status);
        // A device that answered with a condition of its own (an open cover,
        // a jam) is reported by that condition, not as a lost connection.
        const WORD condition = LastDeviceOpenError();
        const bool deviceCondition = status != 4500 && condition != 0 && condition != kScCommunication &&
                                     condition != kScInUse;
        const TW_UINT16 rc = FailAfterDevice(deviceCondition ? TWCC_OPERATIONERROR : TWCC_BUMMER);
        if (deviceCondition)
            ShowDeviceError(condition, nullptr, 0, 0, WorkingParam.OutErrorMsg);
        else if (messages)
            ShowErrorMessageBox(status == 4500 ? 4500 : 4059, nullptr);
        return rc;
    }

    UnderCommandMutex([] { ReadDeviceInfoBlock(); });
    CapStoreSideSelection = SideSelectionOf();
    PublishSettingsToCaps(0, 0, &WorkingParam);
    DsState = 4;
    RemainingTransferCount = -1;
    CapNegotiation().ComplianceLevel = 0x6B;
    // The library's compliance flags follow the module's level from the
    // opening on (they decide, among others, that colour is 24 bits a pixel).
    {
        DWORD level = CapNegotiation().ComplianceLevel;
        supportlib::CAP_InitCapability(CAP_EXT_TWCPLLEVEL, &level);
    }
    ResetPowerControlCount();  // power control goes out once per opening

    if (CurrentModelRecord.FirstReadDateSupport == 1) UnderCommandMutex([] { SendFirstReadDate(); });
    if (CurrentModelRecord.BufferSizeValue == 0x40000)
        CurrentModelRecord.BufferSizeValue = CurrentModelRecord.FamilyCode == 0x11 ? 0x200000 : 0x20000;

    CallerFacts& caller = DsCaller();
    caller.EnableZoom = 0;
    caller.ShamXResolution = 0;
    if (caller.ZoomEmulation) {
        const std::string kc = plat::JoinPath(m.moduleFolder, "KVRKC.INI");
        if (plat::FileExists(kc)) {
            caller.EnableZoom = static_cast<int>(plat::GetPrivateProfileIntA("Config", "EnableZoom", 0, kc.c_str()));
            if (caller.EnableZoom != 0)
                caller.ShamXResolution = static_cast<uint16_t>(
                    plat::GetPrivateProfileIntA("Config", "ShamXResolution", 100, kc.c_str()));
        }
    }
    supportlib::SC_UpdateObjPosTimeout(0);
    SetFixedMargins();
    if (!ReadCropFrameIni()) {
        DsState = 4;
        CloseDataSource();
        ShowDeviceError(265, nullptr, 0, 0, WorkingParam.OutErrorMsg);
        DsStatus.ConditionCode = TWCC_LOWMEMORY;
        return TWRC_FAILURE;
    }

    const std::string env2 = plat::JoinPath(m.moduleFolder, "RN_Env.ini");
    caller.PackageGammaMode =
        plat::FileExists(env2) ? static_cast<int>(plat::GetPrivateProfileIntA("MNDR_Gamma", "Mode", 0, env2.c_str()))
                               : 0;
    if (!g_instanceMutex) g_instanceMutex = plat::CreateMutex(nullptr, plat::FALSE, instanceName);

    // The read settings go to the library with the model flag.
    ReadSettingsBlock& block = ReadSettings();
    block.LoadedAsLibrary = m.loadedAsLibrary ? 1 : 0;
    block.ModelFlag = (CurrentModelRecord.ToneFlags & 0x800000) != 0 ? 1 : 0;
    ToneEndpointsFree = block.ModelFlag;
    supportlib::SC_Escape(kEscapeReadSettings, &block, DeviceHandle);

    // The package chooses these itself.
    if (caller.PackageCaller) {
        WorkingParam.Multistream = 0;
        WorkingParam.ColorAutoDetect = 0;
        WorkingParam.ColorDetectLengthEnable = 0;
        WorkingParam.ResolutionMode = 0;
        SetMultiImageSlotsMultistream(0);
        SetMultiImageSlotsColorAutoDetect(0);
        ClearMultiImageSlotsColorDetectLengthEnable();
        for (ImageSlotParam& slot : MultiImageParam.Slot) slot.ResolutionMode = 0;
    }

    // The pixel type of the image composition goes to the library; the
    // old-compression flag tells it that it did.
    static constexpr TW_UINT16 kPixelTypeOfComposition[] = {0, 0, 1, 0, 0, 2, 3, 3, 3};
    DWORD oldCompressionFlag = 0;
    if (ModuleSettings().OldCapCompression == 0 && WorkingParam.ImageComposition < std::size(kPixelTypeOfComposition)) {
        if (SelectedModelId != kOpenCloseNoModel) {
            TW_UINT16 pixelType = kPixelTypeOfComposition[WorkingParam.ImageComposition];
            supportlib::CAP_SetUpdatingData(ICAP_PIXELTYPE, &pixelType);
            oldCompressionFlag = 1;
        }
    }
    supportlib::SC_Escape(kEscapeOldCompression, &oldCompressionFlag, nullptr);

    // The device events carry the opened scanner's product name: the product
    // identification of its inquiry data (bytes 16-31), without the blanks
    // that pad it.
    char product[17] = {};
    std::memcpy(product, DeviceInquiryBlock + 16, 16);
    for (int i = 15; i >= 0 && (product[i] == ' ' || product[i] == '\0'); --i) product[i] = '\0';
    const WORD eventLimit = SourceOptions().DeviceEventStackSize;
    SetEventQueueDevice(eventLimit != 0 ? eventLimit : 10, product[0] ? product : SourceIdentity.ProductName);

    DocumentNumber = PageNumber = FrameNumber = 1;
    SettleCurrentPageLayout();
    return TWRC_SUCCESS;
}

TW_UINT16 CloseDataSource() {
    TW_UINT16 rc = TWRC_SUCCESS;
    if (DsState < 4 || DsState > 7) {
        DsStatus.ConditionCode = TWCC_SEQERROR;
        ShowMessageById(22, TWCC_SEQERROR);
        rc = TWRC_FAILURE;
    } else {
        // A source closed while enabled (without MSG_DISABLEDS) may still
        // read ahead: the read side is stopped and its pages dropped before
        // the device goes.
        if (ReadCache != nullptr || PageListExists()) EndRamCacheBatch();
        DocumentNumber = PageNumber = FrameNumber = 1;
        SettleCurrentPageLayout();
        if (IsModelCapabilityBit(0x80000038) && (CurrentModelRecord.AdfDocModeFlags & 0x1) != 0 &&
            ModuleSettings().AdfDocModeTmp > 5)
            ModuleSettings().AdfDocModeTmp = 0;
        AppIdentity.Id = 0;
        DestroyMainDialogs();
        if (DeviceHandle) PowerDownIfAsked();
        DsState = 3;
        if (DeviceHandle && (CurrentModelRecord.MaintenanceFlags & 0x80) != 0) WriteSettingsMemoryImage();
        if (DeviceHandle && CurrentModelRecord.ScannerMemoryCapable != 0) UnderCommandMutex([] { SendBufferReadMode(); });
    }
    if (EventTraceLevel() != 0 && LastTransferStopped != 0 && GetCacheMode() == 2 && DeviceHandle) CommitRamLog();
    ClearDeferredFlags();
    AppIdentity.Id = 0;

    UnderCommandMutex([] {
        ResetImagesPerSheet();
        TransferPhase = 1;  // any transfer has ended with the session
        if (DeviceHandle) supportlib::SC_Terminate(DeviceHandle);
        DeviceHandle = nullptr;
        DeviceHandleModelId = 0xFFFF;
    });
    if (DeviceHandle) {  // the mutex could not be had: end the session anyway
        TransferPhase = 1;
        supportlib::SC_Terminate(DeviceHandle);
        DeviceHandle = nullptr;
        DeviceHandleModelId = 0xFFFF;
    }
    UnbindSupportDll();

    SaveTransferCount();
    TraceJamAndReadCount();

    RestoreResourceModule();
    RestoreResourceModule2();
    ClearCapStore();
    if (g_instanceMutex) {
        plat::CloseHandle(g_instanceMutex);
        g_instanceMutex = nullptr;
    }
    ReleaseCommandMutexCompletely();
    CloseReportMutex();
    return rc;
}
