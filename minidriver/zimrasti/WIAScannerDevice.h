// CWIAScannerDevice: the still-image driver object of the family. The
// still-image service makes it through the class factory and talks to it as
// IStiUSD; the plain exports make one without the service. Every device
// operation goes through its device command API.
#pragma once

#include "minidriver/zimrasti/ZorqScanAPI.h"

#include "platform/kernel/Sync.h"
#include "platform/sti/StiUsd.h"
#include "platform/wia/WiaMiniDrv.h"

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

// The WIA mini-driver face: its IUnknown slots go to the IStiUSD face.
class WiaMiniDrvFace : public plat::IWiaMiniDrv {
public:
    virtual plat::IStiUSD* UsdFace() = 0;
    HRESULT QueryInterface(plat::REFIID iid, void** out) final { return UsdFace()->QueryInterface(iid, out); }
    ULONG AddRef() final { return UsdFace()->AddRef(); }
    ULONG Release() final { return UsdFace()->Release(); }
};

// The driver's own notification GUIDs and the class ids of its two models.
extern const plat::GUID kPaperEventGuid;
extern const plat::CLSID kClsidPirnoA;
extern const plat::CLSID kClsidZimra;

// The notification GUID of a device event code (GUID_NULL for none).
plat::GUID EventGuidOfCode(int32_t code);

class CWIAScannerDevice final : public StiUsdFace, public WiaMiniDrvFace, public INonDelegatingUnknown {
public:
    CWIAScannerDevice(plat::IUnknown* outer, uint32_t model);

    // The WIA face (WiaMiniDriverFace.cpp): capability and format lists,
    // device locks relayed to the still-image device, power-resume notice.
    plat::IStiUSD* UsdFace() override { return this; }
    HRESULT drvInitializeWia(BYTE* context, LONG flags, const WCHAR* deviceId, const WCHAR* rootName,
                             plat::IStiDevice* stiDevice, plat::IUnknown* outer, void** rootItem,
                             plat::IUnknown** inner, LONG* deviceError) override;
    HRESULT drvAcquireItemData(BYTE*, LONG, void*, LONG* deviceError) override;
    HRESULT drvInitItemProperties(BYTE*, LONG, LONG* deviceError) override;
    HRESULT drvValidateItemProperties(BYTE*, LONG, ULONG, const void*, LONG* deviceError) override;
    HRESULT drvWriteItemProperties(BYTE*, LONG, void*, LONG* deviceError) override;
    HRESULT drvReadItemProperties(BYTE*, LONG, ULONG, const void*, LONG* deviceError) override;
    HRESULT drvLockWiaDevice(BYTE*, LONG, LONG* deviceError) override;
    HRESULT drvUnLockWiaDevice(BYTE*, LONG, LONG* deviceError) override;
    HRESULT drvAnalyzeItem(BYTE*, LONG, LONG* deviceError) override;
    HRESULT drvGetDeviceErrorStr(LONG, LONG deviceError, WCHAR** text, LONG* error) override;
    HRESULT drvDeviceCommand(BYTE*, LONG, const plat::GUID* command, void** item, LONG* deviceError) override;
    HRESULT drvGetCapabilities(BYTE*, LONG flags, LONG* count, plat::WIA_DEV_CAP_DRV** caps,
                               LONG* deviceError) override;
    HRESULT drvDeleteItem(BYTE*, LONG, LONG* deviceError) override;
    HRESULT drvFreeDrvItemContext(LONG, BYTE*, LONG* deviceError) override;
    HRESULT drvGetWiaFormatInfo(BYTE*, LONG, LONG* count, plat::WIA_FORMAT_INFO** formats, LONG* deviceError) override;
    HRESULT drvNotifyPnpEvent(const plat::GUID* event, const WCHAR* deviceId, ULONG reserved) override;
    HRESULT drvUnInitializeWia(BYTE* context) override;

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
    int32_t wiaInitCount = 0;  // signed: escape kind 5 may store any value
    // The WIA face's state: the still-image device of drvInitializeWia (no
    // reference held), the copied device id and root item name, the root
    // item (never made in this family), and the two lists.
    plat::IStiDevice* wiaStiDevice = nullptr;
    WCHAR* wiaDeviceId = nullptr;
    WCHAR* wiaRootName = nullptr;
    plat::IUnknown* wiaRootItem = nullptr;
    plat::WIA_DEV_CAP_DRV* wiaCapabilities = nullptr;
    LONG wiaCommandCount = 1, wiaEventCount = 5, wiaCapabilityCount = 6;
    plat::WIA_FORMAT_INFO* wiaFormats = nullptr;
    LONG wiaFormatCount = 3;
    std::atomic<uint32_t> getStatusInProgress{0};
    std::atomic<uint32_t> m_bReleseReq{0};
    CZorqScanAPI* api = nullptr;

private:
    ~CWIAScannerDevice() override;
    HRESULT OpenPort(const char* narrowPort);
    HRESULT GetStatusBody(plat::STI_DEVICE_STATUS* status);
    static DWORD NotificationThread(void* self);
    HRESULT BuildCapabilityList();
    HRESULT BuildFormatList();
    void FreeWiaLists();
};

// Process-wide state of the driver.
extern char g_calibrationAreaName[300];
extern std::atomic<uint32_t> g_maxTransferSize;

}  // namespace zimrasti
