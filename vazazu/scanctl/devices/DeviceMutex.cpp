// Device mutex names, the held-device check and the command mutex.
#include "vazazu/scanctl/devices/DeviceMutex.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/devices/DevicesInternal.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/scan/ScanState.h"

#include "platform/base/Text.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/ui/MessagePump.h"

#include <cstdio>
#include <cstring>
#include <string>

char g_CommandMutexName[kCommandMutexNameSize] = {};

namespace devices {

DWORD g_CommandMutexTryMs = 200;

namespace {

constexpr char kSourceMutex[] = "KvrtwainMutexObeject";
constexpr char kDeviceMutex[] = "KvrtwainMutex%02u%02u";
constexpr char kStiMutexGlobal[] = "Global\\KvrtwStiMutex%02u%02u";
constexpr char kStiMutexLocal[] = "KvrtwStiMutex%02u%02u";
constexpr char kCommandMutexGlobal[] = "Global\\KvrtwCommandMutex%s";
constexpr char kCommandMutexLocal[] = "KvrtwCommandMutex%s";
constexpr int kCommandMutexTries = 26;
constexpr int kHeldInstanceIndexes = 28;
constexpr WORD kEscapePowerControlWanted = 0x13;
constexpr WORD kDeviceMutexCapExtOffMode = 0x8112;  // CAP_EXT_OFFMODE
constexpr DWORD kCapOwnPowerControl = 0x80000038;
// "Korvane %s" formatted with an empty argument: what precedes the model part.
constexpr size_t kVendorPrefixLength = sizeof("Korvane ") - 1;

// The command mutex hold state, guarded by one critical section.
struct CommandMutexState {
    CommandMutexState() { plat::InitializeCriticalSection(&lock); }
    plat::CRITICAL_SECTION lock;
    plat::HANDLE handle = nullptr;
    int holds = 0;
};

// Power control sent since the source was opened.
int g_powerControlSent = 0;

CommandMutexState& HoldState() {
    static CommandMutexState state;
    return state;
}

// Releases and closes the held mutex and clears the state; caller holds the lock.
void DropAll(CommandMutexState& s) {
    if (s.handle) {
        plat::ReleaseMutex(s.handle);
        plat::CloseHandle(s.handle);
    }
    s.handle = nullptr;
    s.holds = 0;
}

}  // namespace

bool IsNt5OrLater() { return true; }  // this platform has the global namespace

const char* MutexFormat(int kind, bool global) {
    switch (kind) {
    case 1:
        return kDeviceMutex;
    case 2:
        return global ? kStiMutexGlobal : kStiMutexLocal;
    default:
        return kSourceMutex;
    }
}

void FormatMutexName(const char* format, unsigned modelIndex, unsigned instanceIndex, char* out, size_t size) {
    std::snprintf(out, size, format, modelIndex % 100000u, instanceIndex % 100000u);
}

void RebuildCommandMutexName(const char* productName, bool global) {
    g_CommandMutexName[0] = '\0';
    if (!productName || std::strlen(productName) < kVendorPrefixLength) return;
    const char* modelPart = productName + kVendorPrefixLength;
    ImagingDeviceEntry* list = nullptr;
    int count = 0;
    EnumerateImagingDevices(&list, &count);
    for (int i = 0; i < count; ++i) {
        if (!list[i].friendlyName) continue;
        std::string friendly = plat::Utf16ToUtf8(std::u16string(list[i].friendlyName));
        if (friendly.size() > 126) friendly.resize(126);
        if (friendly.empty() || std::strlen(modelPart) < friendly.size() ||
            !plat::EqualsNoCase(std::string_view(modelPart, friendly.size()), friendly))
            continue;
        // The name buffer is fixed; a longer friendly name is cut to fit.
        std::snprintf(g_CommandMutexName, sizeof g_CommandMutexName,
                      global ? kCommandMutexGlobal : kCommandMutexLocal, friendly.c_str());
    }
    if (list) FreeImagingDeviceList(count, list);
}

}  // namespace devices

const char* GetDeviceMutexName(int kind, char* nameOut) {
    using namespace devices;
    if (kind == -1) kind = 2;
    const bool known = kind >= 0 && kind <= 2;
    const char* format = MutexFormat(known ? kind : 0, IsNt5OrLater());
    if (known && kind != 0 && nameOut) {
        FormatMutexName(format, ScannerInfo.ScannerID, static_cast<WORD>(ScannerInfo.NumSameScanners - 1u), nameOut,
                        32);
    }
    RebuildCommandMutexName(reinterpret_cast<const char*>(SourceIdentity.ProductName), IsNt5OrLater());
    return format;
}

int IsDeviceMutexHeld() {
    using namespace devices;
    const char* format = GetDeviceMutexName(2, nullptr);
    const int rows = ScannerModelCount();
    for (int i = 0; i < rows; ++i) {
        bool held = false;
        for (int j = 0; j < kHeldInstanceIndexes; ++j) {
            char name[40];
            FormatMutexName(format, static_cast<unsigned>(i), static_cast<unsigned>(j), name, sizeof name);
            if (plat::HANDLE h = plat::OpenMutex(plat::MUTEX_ALL_ACCESS, 0, name)) {
                plat::CloseHandle(h);
                held = true;
            }
        }
        if (held) return 1;
    }
    return 0;
}

int AcquireCommandMutex(int wait, int pump) {
    using namespace devices;
    CommandMutexState& s = HoldState();
    plat::CriticalSectionLock guard(s.lock);
    if (s.handle) {
        if (!wait) return 0;
        ++s.holds;
        return 1;
    }
    const char* name = g_CommandMutexName[0] ? g_CommandMutexName : nullptr;
    plat::HANDLE h = name ? plat::OpenMutex(plat::MUTEX_ALL_ACCESS, 0, name) : nullptr;
    if (!h) h = plat::CreateMutex(nullptr, 0, name);
    if (!h) return 0;
    for (int attempt = 0; attempt < kCommandMutexTries; ++attempt) {
        const DWORD r = plat::WaitForSingleObject(h, wait ? g_CommandMutexTryMs : 0);
        if (r == plat::WAIT_OBJECT_0 || r == plat::WAIT_ABANDONED) {
            s.handle = h;
            s.holds = 1;
            return 1;
        }
        if (r == plat::WAIT_FAILED || !wait) break;
        // A cancelled read does not wait out another program's hold.
        if (IsScanCancelRequested()) break;
        if (pump) plat::PumpWaitingMessages();
    }
    plat::CloseHandle(h);
    return 0;
}

void ReleaseCommandMutexHold() {
    using namespace devices;
    CommandMutexState& s = HoldState();
    plat::CriticalSectionLock guard(s.lock);
    if (s.holds > 0) --s.holds;
    if (s.holds <= 0) DropAll(s);
}

void ReleaseCommandMutex(int all) {
    using namespace devices;
    if (all) ReleaseCommandMutexCompletely();
    else ReleaseCommandMutexHold();
}

void ReleaseCommandMutexCompletely() {
    using namespace devices;
    CommandMutexState& s = HoldState();
    plat::CriticalSectionLock guard(s.lock);
    DropAll(s);
}

int CommandMutexHoldCount() {
    using namespace devices;
    CommandMutexState& s = HoldState();
    plat::CriticalSectionLock guard(s.lock);
    return s.holds;
}

void SendPowerControlIfNeeded() {
    using namespace devices;
    if (!DeviceHandle) return;
    DWORD wanted = 0;
    if (AcquireCommandMutex(1, 1)) {
        if (supportlib::SC_Escape(kEscapePowerControlWanted, &wanted, DeviceHandle) != 0) wanted = 0;
        ReleaseCommandMutexHold();
    }
    if (wanted == 0) return;
    DWORD offMode = 0;
    supportlib::CAP_GetSettingData(kDeviceMutexCapExtOffMode, &offMode);
    if (offMode == 1 || g_powerControlSent > 0 || !AcquireCommandMutex(1, 1)) return;
    if (IsModelCapabilityBit(kCapOwnPowerControl))
        supportlib::SC_SendPowerControl(DeviceHandle, 1);
    else
        supportlib::SC_ModeSelectPowerControl(DeviceHandle, 1);
    ReleaseCommandMutexHold();
    ++g_powerControlSent;
}

void ResetPowerControlCount() { using namespace devices; g_powerControlSent = 0; }

int PowerControlSentCount() { using namespace devices; return g_powerControlSent; }
