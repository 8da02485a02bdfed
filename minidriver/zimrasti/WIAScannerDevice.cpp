/*
 * Implements the still-image driver object of one scanner: it opens the port, builds the scan API
 * on the handle and passes resets, diagnostics and raw commands to it. CreateStopEvent has to
 * succeed before interfaces are given out, and an initialise call before the API exists. Device
 * events arrive by polling in GetStatus or through the notification thread; both leave them in
 * pendingEvent, which GetNotificationData empties. Exclusive access rests on the existence of a
 * named mutex. On destruction m_bReleseReq turns late calls away before the thread, the API and
 * the sections are taken down.
 */
#include "minidriver/zimrasti/WIAScannerDevice.h"

#include "platform/base/Errors.h"
#include "platform/base/SystemInfo.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/config/Registry.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"
#include "platform/sti/DeviceFile.h"
#include "platform/sti/StiEscape.h"
#include "minidriver/zimrasti/ErpLot6Notice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace zimrasti {

// Shared by the whole process and rewritten by OpenPort, so it names the area of the port opened
// last.
char g_calibrationAreaName[300] = {};
// Starts at 512 KB, which is also the upper limit Initialize applies to the registry value. Device
// objects in the same process share it.
std::atomic<uint32_t> g_maxTransferSize{0x80000};

const plat::GUID kPaperEventGuid = {0x4B565A00, 0x7A69, 0x4D72, {0x80, 0x50, 0x41, 0x50, 0x45, 0x52, 0x00, 0x01}};
const plat::CLSID kClsidPirnoA = {0x4B565A01, 0x7A69, 0x4D72, {0x80, 0x50, 0x49, 0x52, 0x4E, 0x4F, 0x41, 0x01}};
const plat::CLSID kClsidZimra = {0x4B565A02, 0x7A69, 0x4D72, {0x80, 0x5A, 0x49, 0x4D, 0x52, 0x41, 0x00, 0x02}};

namespace {

constexpr plat::GUID kScanImage = {0xA6C5A715, 0x8C6E, 0x11D2, {0x97, 0x7A, 0x00, 0x00, 0xF8, 0x7A, 0x92, 0x6F}};
constexpr plat::GUID kScanPrintImage = {0xB441F425, 0x8C6E, 0x11D2, {0x97, 0x7A, 0x00, 0x00, 0xF8, 0x7A, 0x92, 0x6F}};
constexpr plat::GUID kScanFaxImage = {0xC00EB793, 0x8C6E, 0x11D2, {0x97, 0x7A, 0x00, 0x00, 0xF8, 0x7A, 0x92, 0x6F}};
// These two are the HRESULT forms of the Win32 errors 259 (no more items) and 158 (not locked).
constexpr HRESULT kNoMoreItems = static_cast<HRESULT>(0x80070103u);
constexpr HRESULT kNotLocked = static_cast<HRESULT>(0x8007009Eu);

// Enters the sections given and leaves them in reverse order.
class SectionsHeld {
public:
    // Callers must name the sections in one common order; two holders with different orders could
    // block each other for good.
    SectionsHeld(plat::CRITICAL_SECTION* a, plat::CRITICAL_SECTION* b, plat::CRITICAL_SECTION* c) : s_{a, b, c} {
        for (auto* s : s_) plat::EnterCriticalSection(s);
    }
    ~SectionsHeld() {
        for (int i = 2; i >= 0; --i) plat::LeaveCriticalSection(s_[i]);
    }

private:
    plat::CRITICAL_SECTION* s_[3];
};

class SectionHeld {
public:
    explicit SectionHeld(plat::CRITICAL_SECTION* s) : s_(s) { plat::EnterCriticalSection(s_); }
    ~SectionHeld() { plat::LeaveCriticalSection(s_); }

private:
    plat::CRITICAL_SECTION* s_;
};

// Drops the backslash, so "\\.\Usbscan0" gives "Usbscan0"; a name without a backslash is returned
// whole. OpenPort keeps the backslash for its own name.
std::string LastPathComponent(const char* port) {
    const char* slash = std::strrchr(port, '\\');
    return slash ? slash + 1 : port;
}

}  // namespace

plat::GUID EventGuidOfCode(int32_t code) {
    switch (code) {
    case 100: return kScanImage;
    case 200: return kScanPrintImage;
    case 300: return kScanFaxImage;
    case 1000: return kPaperEventGuid;
    default: break;
    }
    if (code >= 1001 && code <= 1009) {
        plat::GUID g = kPaperEventGuid;
        // Shifts the first field of the paper GUID: code 1001 gives 0x4B565C00 and code 1009 gives
        // 0x4B566400. A code outside the known ones yields GUID_NULL, which callers take as no
        // event.
        g.Data1 += 0x200 + 0x100 * static_cast<uint32_t>(code - 1001);
        return g;
    }
    return plat::GUID_NULL;
}

CWIAScannerDevice::CWIAScannerDevice(plat::IUnknown* outer, uint32_t model) : modelId(model) {
    // Under aggregation the outer object controls lifetime; otherwise the object's own
    // non-delegating interface takes that role.
    controlling = outer ? outer : static_cast<INonDelegatingUnknown*>(this);
    for (auto* cs : {&csAccess, &csLock, &csUnlock, &csNotify}) plat::InitializeCriticalSection(cs);
}

bool CWIAScannerDevice::CreateStopEvent() {
    // Auto-reset: a signal stays until one wait consumes it, so a stop requested while the thread
    // is busy is not lost.
    stopEvent = plat::CreateEvent(nullptr, FALSE, FALSE, nullptr);
    if (!stopEvent) return false;
    initialised = 1;
    return true;
}

HRESULT CWIAScannerDevice::NonDelegatingQueryInterface(plat::REFIID iid, void** out) {
    if (!initialised || !out) return plat::E_INVALIDARG;
    *out = nullptr;
    if (iid == plat::IID_IUnknown) {
        *out = static_cast<INonDelegatingUnknown*>(this);
        NonDelegatingAddRef();
        return plat::S_OK;
    }
    if (iid == plat::IID_IStiUSD) {
        *out = static_cast<plat::IStiUSD*>(this);
        // The count is taken through the pointer being handed out, so that the caller's Release on
        // it matches.
        static_cast<plat::IStiUSD*>(this)->AddRef();
        return plat::S_OK;
    }
    return plat::E_NOINTERFACE;
}

ULONG CWIAScannerDevice::NonDelegatingAddRef() { return static_cast<ULONG>(++refs); }

ULONG CWIAScannerDevice::NonDelegatingRelease() {
    // The count is kept in a local because no member may be touched once Destroy has deleted the
    // object.
    const int32_t n = --refs;
    if (n != 0) return static_cast<ULONG>(n);
    Destroy();
    return 0;
}

HRESULT CWIAScannerDevice::OpenPort(const char* narrow) {
    // A second initialisation replaces the device opened by the first.
    delete api;
    // Cleared at once, as is device below, because a failed open returns early and the destructor
    // would otherwise release them a second time.
    api = nullptr;
    if (device) plat::CloseHandle(device);
    device = nullptr;
    // "Global" followed by the port's last component from its backslash on.
    const char* slash = std::strrchr(narrow, '\\');
    // For the port "\\.\Usbscan0" this gives "Global\Usbscan0_QUASOR_CLB_MAP"; the backslash kept
    // from the port separates the namespace from the name.
    std::snprintf(g_calibrationAreaName, sizeof g_calibrationAreaName, "Global%s_QUASOR_CLB_MAP", slash ? slash : narrow);
    device = plat::CreateDeviceFileA(narrow, plat::GENERIC_READ | plat::GENERIC_WRITE,
                                     plat::FILE_SHARE_READ | plat::FILE_SHARE_WRITE, nullptr, plat::OPEN_EXISTING,
                                     plat::FILE_ATTRIBUTE_SYSTEM, nullptr);
    lastError = plat::GetLastError();
    if (device == plat::INVALID_HANDLE_VALUE) {
        device = nullptr;
        // Wraps the Win32 error as an HRESULT: error 5 becomes 0x80070005.
        return static_cast<HRESULT>((lastError & 0xFFFF) | 0x80070000u);
    }
    HRESULT hr = CreateScanAPI(narrow, device, &lastError, &api);
    if (hr != plat::S_OK) return hr;
    api->SetModelId(modelId);
    // The transfer size in force; Initialize gives the device the one its
    // parameters key sets once it has read it.
    api->converter.firm.transferSize = g_maxTransferSize;
    return api->InitializeDevice();
}

HRESULT CWIAScannerDevice::Initialize(plat::IStiDeviceControl* c, DWORD, plat::HKEY__* parameters) {
    if (!c) return plat::E_INVALIDARG;
    // The new reference is taken before the old one is dropped, so passing the same control object
    // twice cannot destroy it in between.
    c->AddRef();
    if (control) control->Release();
    control = c;
    WCHAR wide[255] = {};
    HRESULT hr = c->GetMyDevicePortName(wide, 255);
    if (hr < 0) return hr;
    // With an empty port name no device is opened and the code of the name query is returned as it
    // is.
    if (!wide[0]) return hr;
    const std::string narrow = plat::Utf16ToUtf8(std::u16string(wide, plat::Utf16Length(wide, 255)));
    if (narrow.empty()) return plat::E_INVALIDARG;
    char* copy = static_cast<char*>(std::malloc(narrow.size() + 1));
    if (!copy) return plat::E_INVALIDARG;
    std::memcpy(copy, narrow.c_str(), narrow.size() + 1);
    // The old name is freed after the copy exists, so a failed allocation leaves it in place.
    // malloc and free must stay paired with the destructor.
    std::free(portName);
    portName = copy;
    hr = OpenPort(portName);
    // Tests the handle and not hr: if the port opened but the API or its start-up failed, the
    // registry is still read and hr goes back at the end.
    if (!device) {
        std::free(portName);
        portName = nullptr;
        return hr;
    }
    plat::HKEY data = nullptr;
    if (plat::RegOpenKeyEx(parameters, "DeviceData", 0, plat::KEY_READ, &data) != plat::ERROR_SUCCESS) {
        std::free(portName);
        portName = nullptr;
        return plat::E_FAIL;
    }
    DWORD kb = 0, type = 0, size = sizeof kb;
    if (plat::RegQueryValueEx(data, "MaxXferSize", nullptr, &type, reinterpret_cast<BYTE*>(&kb), &size) ==
        plat::ERROR_SUCCESS) {
        // The value is in KB: 64 gives 65536 bytes, while 0 or anything above 512 is taken as 512.
        if (kb == 0 || kb > 512) kb = 512;
        g_maxTransferSize = kb * 1024;
    }
    plat::RegCloseKey(data);
    if (api) api->converter.firm.transferSize = g_maxTransferSize;
    return hr;
}

HRESULT CWIAScannerDevice::InitializeByPortName(const char* name) {
    if (!name) return plat::E_FAIL;
    const size_t n = std::strlen(name);
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (!copy) return plat::E_INVALIDARG;
    std::memcpy(copy, name, n + 1);
    std::free(portName);
    portName = copy;
    // Without a registry key to read, this route fixes the model and keeps the transfer size the
    // process already has.
    modelId = kModelZimra;
    return OpenPort(portName);
}

HRESULT CWIAScannerDevice::GetCapabilities(plat::STI_USD_CAPS* caps) {
    if (!caps) return plat::E_INVALIDARG;
    caps->dwVersion = 2;
    caps->dwGenericCaps = plat::STI_GENCAP_NOTIFICATIONS | plat::STI_GENCAP_POLLING_NEEDED;
    return plat::S_OK;
}

HRESULT CWIAScannerDevice::GetStatus(plat::STI_DEVICE_STATUS* status) {
    // The destructor polls this flag to wait for a running call. The work sits in a separate
    // method so that each of its returns still clears the flag.
    getStatusInProgress = 1;
    const HRESULT hr = GetStatusBody(status);
    getStatusInProgress = 0;
    return hr;
}

HRESULT CWIAScannerDevice::GetStatusBody(plat::STI_DEVICE_STATUS* status) {
    // Filled before the release test, so a caller that comes during shutdown still gets a defined
    // answer. An event not yet fetched is dropped here.
    if (status) {
        status->dwEventHandlingState &= ~plat::STI_EVENTHANDLING_PENDING;
        status->dwOnlineState = plat::STI_ONLINESTATE_OPERATIONAL;
        pendingEvent = plat::GUID_NULL;
    }
    if (m_bReleseReq) return plat::S_OK;
    if (!status || !api) return plat::E_INVALIDARG;
    if (api->sleepGetStatusTime) plat::Sleep(static_cast<DWORD>(api->sleepGetStatusTime));
    HRESULT hr = plat::S_OK;
    if (status->StatusMask & plat::STI_DEVSTATUS_ONLINE_STATE) {
        status->dwOnlineState = 0;
        hr = api->CheckOnline();
        if (hr == plat::S_OK) status->dwOnlineState = plat::STI_ONLINESTATE_OPERATIONAL;
    }
    // While a TWAIN source runs, the device is not asked for events, so this poll does not take
    // them. The online result is returned here; the normal end returns S_OK and reports it through
    // dwOnlineState alone.
    if (IsTwainSourceRunning()) return hr;
    status->dwEventHandlingState &= ~plat::STI_EVENTHANDLING_PENDING;
    if (status->StatusMask & plat::STI_DEVSTATUS_EVENTS_STATE) {
        int32_t code = 0;
        if (api->GetDeviceEvent(&code) == plat::S_OK) {
            pendingEvent = EventGuidOfCode(code);
            // A code that maps to GUID_NULL raises no pending flag.
            if (pendingEvent != plat::GUID_NULL) status->dwEventHandlingState |= plat::STI_EVENTHANDLING_PENDING;
        }
    }
    return plat::S_OK;
}

HRESULT CWIAScannerDevice::DeviceReset() { return api ? api->ResetDevice() : plat::E_FAIL; }

HRESULT CWIAScannerDevice::Diagnostic(plat::STI_DIAG* diag) {
    if (!diag) return plat::E_INVALIDARG;
    diag->dwStatusMask = 0;
    // The error block is blanked and not filled later; the outcome of the test is the return
    // value.
    std::memset(&diag->sErrorInfo, 0, sizeof diag->sErrorInfo);
    return api ? api->RunDiagnostic() : plat::E_FAIL;
}

HRESULT CWIAScannerDevice::Escape(DWORD function, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* actual) {
    if (!in || inSize < 8) return plat::E_INVALIDARG;
    DWORD kind = 0;
    // The request kind is in bytes 4 to 7 of the input and is copied out because the buffer's
    // alignment is unknown. The function argument matters to PassThrough alone.
    std::memcpy(&kind, static_cast<uint8_t*>(in) + 4, 4);
    switch (kind) {
    case 1: {
        if (outSize != 4 || !out) return plat::E_INVALIDARG;
        const uint16_t words[2] = {2, 0};
        std::memcpy(out, words, 4);
        if (actual) *actual = 4;
        return plat::S_OK;
    }
    case 2:
        if (inSize < sizeof(plat::StiEscapeRequest) || !api) return plat::E_INVALIDARG;
        // A request the command block cannot carry (no result block, a CDB
        // of 0 or more than 16 bytes) is refused as the sender's error; the
        // device's own outcome travels in the result block.
        if (api->PassThrough(function, in, inSize, out, outSize, actual) == plat::E_INVALIDARG)
            return plat::E_INVALIDARG;
        return plat::S_OK;
    case 5:
        // The count is in bytes 8 to 11; a shorter request is accepted and changes nothing.
        if (inSize >= 12) std::memcpy(&wiaInitCount, static_cast<uint8_t*>(in) + 8, 4);
        return plat::S_OK;
    case 6: return plat::S_OK;
    default: return plat::E_INVALIDARG;
    }
}

HRESULT CWIAScannerDevice::GetLastError(DWORD* error) {
    if (!error) return plat::E_INVALIDARG;
    *error = lastError;
    return plat::S_OK;
}

HRESULT CWIAScannerDevice::GetLastErrorInfo(plat::STI_ERROR_INFOW* info) {
    if (!info) return plat::E_INVALIDARG;
    info->dwGenericError = lastError;
    info->szExtendedErrorText[0] = 0;
    return plat::S_OK;
}

HRESULT CWIAScannerDevice::LockDevice() {
    if (m_bReleseReq) return kLockViolation;
    // Lock order is csLock or csUnlock first, then csAccess inside the call below. The destructor
    // relies on it.
    SectionHeld held(&csLock);
    const HRESULT hr = ReserveAccessRight();
    if (hr == plat::S_OK && api) {
        api->converter.ResumeCheck();
        // The mapping is created by the first successful lock that finds a calibration mapping,
        // and later locks reuse it.
        if (api->converter.firm.calibrationMapping && !api->converter.firm.noticeMapping)
            api->converter.firm.noticeMapping = CreateErpLot6Mapping(0);
    }
    return hr;
}

HRESULT CWIAScannerDevice::UnLockDevice() {
    if (m_bReleseReq) return plat::S_OK;
    SectionHeld held(&csUnlock);
    return ReleaseAccessRight();
}

HRESULT CWIAScannerDevice::ReserveAccessRight() {
    if (m_bReleseReq) return kLockViolation;
    SectionHeld held(&csAccess);
    const std::string component = LastPathComponent(portName ? portName : "");
    const plat::OsVersion v = plat::GetOsVersion();
    // The Global prefix makes the name visible across sessions; systems before major version 5 get
    // the bare name. A typical result is "Global\KvrtwStiMutexUsbscan0".
    const std::string name = std::string(v.major < 5 ? "" : "Global\\") + "KvrtwStiMutex" + component;
    HANDLE m = plat::CreateMutex(nullptr, FALSE, name.c_str());
    if (!m) return kLockViolation;
    // The mutex is never waited on: its existence is the lock. The extra handle must be closed
    // here, or it would keep the name alive after the holder has let go.
    if (plat::GetLastError() == plat::ERROR_ALREADY_EXISTS) {
        plat::CloseHandle(m);
        return kLockViolation;
    }
    if (accessMutex) {  // a right is already held by this object: the name exists
        plat::CloseHandle(m);
        return kLockViolation;
    }
    accessMutex = m;
    return plat::S_OK;
}

HRESULT CWIAScannerDevice::ReleaseAccessRight() {
    if (m_bReleseReq) return plat::S_OK;
    SectionHeld held(&csAccess);
    if (!accessMutex) return kNotLocked;
    // Closing the last handle removes the name, and with it the reservation.
    plat::CloseHandle(accessMutex);
    accessMutex = nullptr;
    return plat::S_OK;
}

int CWIAScannerDevice::IsTwainSourceRunning() {
    auto opens = [](const char* name) {
        // Being able to open the name is proof enough; the handle is closed at once so that this
        // probe does not keep the mutex alive itself.
        HANDLE h = plat::OpenMutex(plat::MUTEX_ALL_ACCESS, FALSE, name);
        if (!h) return false;
        plat::CloseHandle(h);
        return true;
    };
    if (opens("KvrtwainMutexObeject")) return 1;
    char name[32];
    // Tries the suffixes 00 to 98, so a call that finds nothing makes 100 open attempts.
    for (int i = 0; i <= 98; ++i) {
        std::snprintf(name, sizeof name, "KvrtwainMutex64%02d", i);
        if (opens(name)) return 1;
    }
    return 0;
}

HRESULT CWIAScannerDevice::SetNotificationHandle(void* event) {
    SectionHeld held(&csNotify);
    if (event && event != plat::INVALID_HANDLE_VALUE) {
        // A later call with another event just swaps the handle; the thread already running
        // signals the new one.
        notifyEvent = event;
        pendingEvent = plat::GUID_NULL;
        if (!notifyThread) {
            notifyThread = plat::CreateThread(nullptr, 0, NotificationThread, this, 0, nullptr);
            if (!notifyThread) return plat::E_NOTIMPL;
        }
        return plat::S_OK;
    }
    if (stopEvent && plat::SetEvent(stopEvent)) {
        // The wait of up to ten seconds happens with csNotify held, which works because the thread
        // does not take that section.
        if (notifyThread) plat::WaitForSingleObject(notifyThread, 10000);
        plat::CloseHandle(stopEvent);
        // With the stop event gone a new thread would end at once, so CreateStopEvent has to run
        // again before notifications can be restarted.
        stopEvent = nullptr;
    }
    if (notifyThread) {
        plat::CloseHandle(notifyThread);
        notifyThread = nullptr;
    }
    pendingEvent = plat::GUID_NULL;
    return plat::S_OK;
}

DWORD CWIAScannerDevice::NotificationThread(void* p) {
    auto* self = static_cast<CWIAScannerDevice*>(p);
    HANDLE own = plat::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // The API gets the thread's private event; when it is signalled, the loop below reads the
    // event code from the device.
    if (self->api) self->api->SetEventWaitHandle(own);
    for (;;) {
        // The stop event comes first because the wait reports the lowest signalled index, so
        // stopping wins over a device event.
        const HANDLE waits[2] = {self->stopEvent, own};
        if (!waits[0] || !own) break;
        const DWORD w = plat::WaitForMultipleObjects(2, waits, FALSE, plat::INFINITE);
        if (w != plat::WAIT_OBJECT_0 + 1) break;
        int32_t code = 0;
        if (self->api && self->api->GetDeviceEvent(&code) == plat::S_OK) {
            self->pendingEvent = EventGuidOfCode(code);
            if (self->pendingEvent != plat::GUID_NULL) plat::SetEvent(self->notifyEvent);
        }
        // The event is manual-reset and would end the next wait at once if left set. The pause
        // limits the loop to about one event a second.
        plat::ResetEvent(own);
        plat::Sleep(1000);
    }
    if (own) plat::CloseHandle(own);
    return 0;
}

HRESULT CWIAScannerDevice::GetNotificationData(plat::STINOTIFY* notify) {
    // Tested before the argument, so a null pointer with nothing pending also reports no more
    // items. Clearing the event below makes sure it is delivered once.
    if (pendingEvent == plat::GUID_NULL) return kNoMoreItems;
    if (!notify) return plat::E_INVALIDARG;
    std::memset(notify, 0, sizeof *notify);
    notify->dwSize = sizeof *notify;
    notify->guidNotificationCode = pendingEvent;
    pendingEvent = plat::GUID_NULL;
    return plat::S_OK;
}

void CWIAScannerDevice::Destroy() { delete this; }

CWIAScannerDevice::~CWIAScannerDevice() {
    // From here on, locking is refused, unlocking returns S_OK without doing anything and
    // GetStatus returns before touching the API.
    m_bReleseReq = 1;
    {
        // In the order LockDevice and UnLockDevice take them (their own
        // section, then the access right's): a lock or unlock still running
        // on another thread would otherwise hold one the end waits for.
        SectionsHeld held(&csLock, &csUnlock, &csAccess);
        if (accessMutex) plat::Sleep(100);
        if (getStatusInProgress) {
            // Waits at most 1000 * 150 ms, or 150 seconds, for a GetStatus call that is still
            // using the API.
            for (int i = 0; i < 1000 && getStatusInProgress; ++i) plat::Sleep(150);
            plat::Sleep(100);
        }
    }
    // The thread uses api and pendingEvent, so it has to be stopped before either goes away.
    SetNotificationHandle(nullptr);
    // Still set if signalling it failed above; in the usual case SetNotificationHandle has already
    // closed it.
    if (stopEvent) {
        plat::CloseHandle(stopEvent);
        stopEvent = nullptr;
    }
    if (api) {
        api->EndScan();
        // ReleaseDevice runs just when the device mutex was obtained; otherwise that step is
        // skipped and the teardown goes on.
        if (api->LockDeviceMutex() == plat::S_OK) {
            ReleaseDevice(api->converter);
            api->UnlockDeviceMutex();
        }
    }
    if (control) control->Release();
    if (device) plat::CloseHandle(device);
    // After the pause, taking and leaving the three sections lets a thread that slipped in finish
    // before they are deleted.
    plat::Sleep(10);
    { SectionsHeld again(&csLock, &csUnlock, &csAccess); }
    delete api;
    // Closed after the API is gone, so the port stays reserved against other processes until then.
    if (accessMutex) plat::CloseHandle(accessMutex);
    for (auto* cs : {&csAccess, &csLock, &csUnlock, &csNotify}) plat::DeleteCriticalSection(cs);
    std::free(portName);
    FreeWiaLists();
}

}  // namespace zimrasti
