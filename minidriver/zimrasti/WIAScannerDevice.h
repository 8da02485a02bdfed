// CWIAScannerDevice: the still-image driver object of the family. The
// still-image service makes it through the class factory and talks to it as
// IStiUSD; the plain exports make one without the service. Every device
// operation goes through its device command API.
#pragma once

#include "minidriver/zimrasti/ZorqScanAPI.h"

#include "platform/kernel/Sync.h"
#include "platform/sti/StiUsd.h"

#include <atomic>

namespace zimrasti {

// The object's own IUnknown face (the one an aggregating outer object holds).
class INonDelegatingUnknown : public plat::IUnknown {
public:
    virtual HRESULT NonDelegatingQueryInterface(plat::REFIID iid, void** out) = 0;
    virtual ULONG NonDelegatingAddRef() = 0;
    virtual ULONG NonDelegatingRelease() = 0;
    HRESULT QueryInterface(plat::REFIID iid, void** out) final { return NonDelegatingQueryInterface(iid, out); }
    ULONG AddRef() final { return NonDelegatingAddRef(); }
    ULONG Release() final { return NonDelegatingRelease(); }
};

// The IStiUSD face: its IUnknown slots go to the controlling unknown.
class StiUsdFace : public plat::IStiUSD {
public:
    virtual plat::IUnknown* Controlling() = 0;
    HRESULT QueryInterface(plat::REFIID iid, void** out) final { return Controlling()->QueryInterface(iid, out); }
    ULONG AddRef() final { return Controlling()->AddRef(); }
    ULONG Release() final { return Controlling()->Release(); }
};

// The driver's own notification GUIDs and the class ids of its two models.
extern const plat::GUID kPaperEventGuid;
extern const plat::CLSID kClsidPirnoA;
extern const plat::CLSID kClsidZimra;

// The notification GUID of a device event code (GUID_NULL for none).
plat::GUID EventGuidOfCode(int32_t code);

class CWIAScannerDevice final : public StiUsdFace, public INonDelegatingUnknown {
public:
    CWIAScannerDevice(plat::IUnknown* outer, uint32_t model);

    // Made by the factory: the stop event; false (last error set) when it fails.
    bool CreateStopEvent();

    plat::IUnknown* Controlling() override { return controlling; }
    HRESULT Initialize(plat::IStiDeviceControl* control, DWORD stiVersion, plat::HKEY__* parameters) override;
    HRESULT GetCapabilities(plat::STI_USD_CAPS* caps) override;
    HRESULT GetStatus(plat::STI_DEVICE_STATUS* status) override;
    HRESULT DeviceReset() override;
    HRESULT Diagnostic(plat::STI_DIAG* diag) override;
    HRESULT Escape(DWORD function, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* actual) override;
    HRESULT GetLastError(DWORD* error) override;
    HRESULT LockDevice() override;
    HRESULT UnLockDevice() override;
    HRESULT RawReadData(void*, DWORD*, plat::OVERLAPPED*) override { return plat::E_NOTIMPL; }
    HRESULT RawWriteData(void*, DWORD, plat::OVERLAPPED*) override { return plat::E_NOTIMPL; }
    HRESULT RawReadCommand(void*, DWORD*, plat::OVERLAPPED*) override { return plat::E_NOTIMPL; }
    HRESULT RawWriteCommand(void*, DWORD, plat::OVERLAPPED*) override { return plat::E_NOTIMPL; }
    HRESULT SetNotificationHandle(void* event) override;
    HRESULT GetNotificationData(plat::STINOTIFY* notify) override;
    HRESULT GetLastErrorInfo(plat::STI_ERROR_INFOW* info) override;
    // Opens the device by its port name, as model Zimra, without the service.
    virtual HRESULT InitializeByPortName(const char* portName);

    HRESULT NonDelegatingQueryInterface(plat::REFIID iid, void** out) override;
    ULONG NonDelegatingAddRef() override;
    ULONG NonDelegatingRelease() override;

    HRESULT ReserveAccessRight();
    HRESULT ReleaseAccessRight();
    static int IsTwainSourceRunning();

    // Destroys the object (the last release, or the plain exports' release).
    void Destroy();

    uint32_t modelId;
    HANDLE accessMutex = nullptr;
    std::atomic<int32_t> refs{1};
    uint8_t initialised = 0;
    plat::IUnknown* controlling;
    plat::IStiDeviceControl* control = nullptr;
    DWORD lastError = 0;
    DWORD wiaLockTimeout = 15000;
    char* portName = nullptr;
    HANDLE device = nullptr;
    plat::CRITICAL_SECTION csAccess{}, csLock{}, csUnlock{}, csNotify{};
    HANDLE notifyEvent = nullptr, stopEvent = nullptr, notifyThread = nullptr;
    plat::GUID pendingEvent{};
    uint32_t wiaInitCount = 0;
    std::atomic<uint32_t> getStatusInProgress{0};
    std::atomic<uint32_t> m_bReleseReq{0};
    CZorqScanAPI* api = nullptr;

private:
    ~CWIAScannerDevice() override;
    HRESULT OpenPort(const char* narrowPort);
    HRESULT GetStatusBody(plat::STI_DEVICE_STATUS* status);
    static DWORD NotificationThread(void* self);
};

// Process-wide state of the driver.
extern char g_calibrationAreaName[300];
extern std::atomic<uint32_t> g_maxTransferSize;

}  // namespace zimrasti
