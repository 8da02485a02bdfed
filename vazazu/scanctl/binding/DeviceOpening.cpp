// Opening the selected device through the bound support library.
#include "vazazu/scanctl/binding/DeviceOpening.h"

#include "modelsupport/tamorcap/frame/ScDeviceRecord.h"
#include "platform/config/Registry.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/devices/DevicesInternal.h"
#include "vazazu/scanctl/devices/ServicePipe.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"

#include <cstring>

WORD DeviceSettingsStatus = 0;
ImageSlotParam SnapshotParam{};
ImageSlotParamEx SnapshotParamEx{};
WORD DuplexAdfSelected = 0;
LONG DeviceConnectionKind = -1;
WORD DeviceHandleModelId = 0xFFFF;
DeviceOpenValues DeviceOpenInputs{};
BYTE DeviceInquiryBlock[96] = {};
BYTE DeviceVpdBlock[100] = {};

namespace {

constexpr char kOnxvazazuKey[] = "SOFTWARE\\Korvane\\onxvazazu";
constexpr char kWatchdogTimeoutValue[] = "WatchdogTimeout";
constexpr DWORD kInternalNameSize = 129;
constexpr DWORD kVersionWarningId = 4022;
constexpr WORD kNoModel = 0xFFFF;

// The data block of the escapes that move a buffer.
struct EscapeBlock {
    DWORD length;
    void* data;
};

// Words of the model record.
DWORD ModelFlags252() { return CurrentModelRecord.ControlFlags; }
DWORD ModelSendCompressionState() { return CurrentModelRecord.SendCompressionState; }
// The gray and colour profile records (pointers at 282 and 286) point into
// the support library's tables, which are read-only data: the open writes the
// loaded colour-profile words into copies of its own and points the current
// model record at them (the readers read the records through that record).
// A record holds 18 words; the readers use bytes up to 35.
constexpr size_t kProfileRecordSize = 36;
BYTE ProfileRecordCopies[2][kProfileRecordSize] = {};

BYTE* ModelProfileRecord(int which) {
    const void* record = CurrentModelRecord.DefaultTables[4 + which];
    if (record == nullptr) return nullptr;
    BYTE* copy = ProfileRecordCopies[which];
    if (record != copy) {
        std::memcpy(copy, record, kProfileRecordSize);
        CurrentModelRecord.DefaultTables[4 + which] = copy;
    }
    return copy;
}

// The watchdog of one open: an auto-reset event and the thread that waits
// for it. Stop() signals the event and waits for the thread; the thread's
// own waits are bounded (the watchdog time-out, then the service's answer).
class OpenWatchdog {
public:
    void Start() {
        event_ = plat::CreateEvent(nullptr, plat::FALSE, plat::FALSE, nullptr);
        if (event_ == nullptr) {
            return;
        }
        devices::g_ServiceWatchdogTimeoutMs = ServiceWatchdogTimeoutMs();
        thread_ = plat::CreateThread(nullptr, 0, ServiceWatchdogThread, &event_, 0, nullptr);
        if (thread_ == nullptr) {
            plat::CloseHandle(event_);
            event_ = nullptr;
        }
    }
    void Stop() {
        if (thread_ != nullptr) {
            plat::SetEvent(event_);
            plat::WaitForSingleObject(thread_, plat::INFINITE);
            plat::CloseHandle(thread_);
            thread_ = nullptr;
        }
        if (event_ != nullptr) {
            plat::CloseHandle(event_);
            event_ = nullptr;
        }
    }
    ~OpenWatchdog() { Stop(); }

private:
    plat::HANDLE event_ = nullptr;  // read by the thread through its address
    plat::HANDLE thread_ = nullptr;
};

// The display name of the current device entry.
void CurrentDisplayName(char* buffer) {
    FormatDeviceName(SelectedDevice[0].modelId, buffer, ScannerInfo.NumSameScanners);
}

// Fills the device record of SC_Initialize for the current entry.
void FillDeviceRecord(ScDeviceRecord& record, const char* displayName, bool withFifthValue) {
    std::memset(&record, 0, sizeof record);
    record.useStillImage = 1;
    std::strncpy(record.deviceDescription, displayName, sizeof record.deviceDescription - 1);
    char internalName[kInternalNameSize];
    ReadInternalName(internalName, displayName);
    std::memcpy(record.stiDeviceName, internalName, sizeof record.stiDeviceName);
    record.useWia = DeviceOpenInputs.wiaFlag;
    record.other563 = DeviceOpenInputs.settingsValue563;
    record.deviceValue571 = DeviceOpenInputs.GammaBrightMode;
    record.cacheOff = DeviceOpenInputs.settingsValue573;
    std::memcpy(record.other577, &DeviceOpenInputs.settingsValue577, sizeof record.other577);
    record.trailing = static_cast<BYTE>(DeviceOpenInputs.settingsValue577 >> 24);
    if (withFifthValue) {
        record.noClip = DeviceOpenInputs.settingsValue567;
    }
}

// SC_Initialize of the current entry; once more after a service restart when
// the first try fails. A successful retry cancels any pending transfer on
// models that ask for it.
WORD g_openError = 0;
WORD g_openSenseKey = 0, g_openSenseWord = 0;

void InitializeDevice(ScDeviceRecord& record) {
    const FoundScannerEntry& entry = SelectedDevice[0];
    WORD status = 0;
    DeviceHandle = supportlib::SC_Initialize(entry.modelId, entry.hostAdapter, entry.target, &record, 0, &status);
    if (DeviceHandle == nullptr && SendServiceRestart() != 0) {
        DeviceHandle = supportlib::SC_Initialize(entry.modelId, entry.hostAdapter, entry.target, &record, 0, &status);
        if (DeviceHandle != nullptr && (ModelFlags252() & 0x80) != 0) {
            supportlib::SC_SetCancelXfer(DeviceHandle);
        }
    }
    // The reason stays for the open's message: the device's own condition
    // tells the user more than a lost connection would.
    g_openError = DeviceHandle != nullptr ? 0 : status;
    g_openSenseKey = g_openSenseWord = 0;
    // Without a handle the library gives the sense that made the open fail.
    if (DeviceHandle == nullptr) supportlib::SC_GetLastError(nullptr, &g_openSenseKey, &g_openSenseWord, 0);
    if (DeviceHandle != nullptr) {
        DeviceHandleModelId = SelectedModelId;
    }
}

// Asks the device for its internal name and stores it under the display name
// when it changed.
void UpdateInternalName(const char* displayName) {
    char fromDevice[kInternalNameSize] = {};
    if (supportlib::SC_Escape(WORD{8}, fromDevice, DeviceHandle) != 0) {
        return;
    }
    fromDevice[kInternalNameSize - 1] = '\0';
    char stored[kInternalNameSize];
    ReadInternalName(stored, displayName);
    if (std::memcmp(fromDevice, stored, kInternalNameSize) != 0) {
        WriteInternalName(fromDevice, displayName);
    }
}

void TerminateDevice() {
    TransferPhase = 1;
    supportlib::SC_Terminate(DeviceHandle);
    DeviceHandle = nullptr;
    DeviceHandleModelId = kNoModel;
}

}  // namespace

WORD LastDeviceOpenError() { return g_openError; }

void LastDeviceOpenSense(WORD* key, WORD* word) {
    *key = g_openSenseKey;
    *word = g_openSenseWord;
}

DWORD ServiceWatchdogTimeoutMs() {
    const DWORD value = plat::RegReadDword(plat::HKEY_LOCAL_MACHINE, kOnxvazazuKey, kWatchdogTimeoutValue, 0);
    return (value == 0 || value > kServiceWatchdogTimeoutMs) ? kServiceWatchdogTimeoutMs : value;
}

int OpenScannerDevice() {
    g_openError = 0;
    g_openSenseKey = g_openSenseWord = 0;
    if (DeviceHandle != nullptr && DeviceHandleModelId != SelectedModelId) {
        TerminateDevice();
    }
    if (SelectedDevice[0].modelId == kNoModel) {
        return 0;
    }
    OpenWatchdog watchdog;
    watchdog.Start();

    char displayName[128] = {};
    CurrentDisplayName(displayName);
    ScDeviceRecord record;
    FillDeviceRecord(record, displayName, false);
    if (DeviceHandle == nullptr || DeviceHandleModelId != SelectedModelId) {
        InitializeDevice(record);
    }
    if (DeviceHandle == nullptr) {
        SelectedDevice[0].modelId = kNoModel;
        SelectedModelId = kNoModel;
        return 0;
    }

    supportlib::SC_InitializeScannerTable(DeviceHandle, 1, &CurrentModelRecord);
    UpdateInternalName(displayName);
    BYTE* identification = reinterpret_cast<BYTE*>(&SelectedDevice[0]) + 8;
    EscapeBlock inquiry{36, identification};
    supportlib::SC_Escape(WORD{0x1200}, &inquiry, DeviceHandle);
    std::memcpy(DeviceInquiryBlock, identification, sizeof DeviceInquiryBlock);
    EscapeBlock vpd{sizeof DeviceVpdBlock, DeviceVpdBlock};
    supportlib::SC_Escape(WORD{0x1201}, &vpd, DeviceHandle);

    if (ModelSendCompressionState() != 0) {
        DeviceConnectionKind = supportlib::SC_GetConnectedIF(DeviceHandle);
    }
    WORD major = 0;
    WORD minor = 0;
    supportlib::SC_CheckDLLVersion(&major, &minor);
    SupportLibraryVersion = (static_cast<DWORD>(major) << 16) | minor;
    if (minor != 1 && WorkingParam.OutErrorMsg != 0) {
        ShowErrorMessageBox(kVersionWarningId, ScanctlModule().mainWindow);
    }
    return 0;
}

int OpenDeviceSession() {
    g_openError = 0;
    if (DeviceHandle != nullptr) {
        TerminateDevice();
    }
    if (SelectedDevice[0].modelId == kNoModel) {
        return 0;
    }
    char displayName[128] = {};
    CurrentDisplayName(displayName);
    ScDeviceRecord record;
    FillDeviceRecord(record, displayName, true);
    InitializeDevice(record);
    if (DeviceHandle == nullptr) {
        return 0;
    }
    UpdateInternalName(displayName);
    return 1;
}

int ReopenScannerDevice() {
    if (DeviceHandle != nullptr) {
        if (supportlib::SC_TestUnitReady(DeviceHandle) == 0) {
            return 1;
        }
        TerminateDevice();
        OpenDeviceSession();
        return DeviceHandle != nullptr ? 1 : 0;
    }
    OpenDeviceSession();
    return (DeviceHandle != nullptr && supportlib::SC_TestUnitReady(DeviceHandle) == 0) ? 1 : 0;
}

WORD LoadSettingsAndSnapshot(const char* settingsPath) {
    const WORD status = LoadSettingsFromIni(settingsPath, 0);
    SnapshotParam = WorkingParam;
    SnapshotParamEx = WorkingParamEx;
    if ((CurrentModelRecord.CapabilityWord3 & 0x800000) != 0) {
        for (int which = 0; which < 2; ++which) {
            if (BYTE* profile = ModelProfileRecord(which)) {
                std::memcpy(profile + 12, DeviceOpenInputs.colorProfile, sizeof DeviceOpenInputs.colorProfile);
            }
        }
    }
    DuplexAdfSelected =
        (CurrentModelRecord.DuplexCapable != 0 && WorkingParam.PaperSupply == 0 && WorkingParam.DoubleSide != 0) ? 1
                                                                                                                 : 0;
    return status;
}

void RefreshDeviceSettings(WORD modelId, WORD deviceNumber1, WORD deviceNumber2) {
    SelectedDevice[0].modelId = modelId;
    SelectedDevice[0].hostAdapter = deviceNumber1;
    SelectedDevice[0].target = deviceNumber2;
    SelectedDevice[0].reserved = 0;
    std::memset(&SelectedDevice[1], 0, sizeof SelectedDevice[1]);
    SelectedDevice[1].modelId = kNoModel;
    SelectedModelId = modelId;
    DeviceSettingsStatus = LoadSettingsAndSnapshot(g_SettingsPath.c_str());
}

void CountDevicesWithWaitCursor() {
    // There is no pointer to change on this platform's headless source.
    DeviceSettingsStatus = EnumerateScanners();
}
