// The driver side of the still-image service: the interface IStiUSD that a
// device's user-mode driver implements, the device control IStiDeviceControl
// the service hands the driver, and their records. The service loads the
// driver as an in-process COM server (platform/com) and creates the driver
// object through its class factory.
#pragma once

#include "platform/base/Api.h"
#include "platform/com/Com.h"
#include "platform/sti/Sti.h"

namespace plat {

struct HKEY__;
struct OVERLAPPED;

// Interface ids of this layer (its own values).
inline constexpr IID IID_IStiUSD = {0x4B565201, 0x5354, 0x4955, {0x80, 0x53, 0x44, 0x00, 0x00, 0x00, 0x00, 0x01}};
inline constexpr IID IID_IStiDeviceControl = {0x4B565202, 0x5354, 0x4443, {0x80, 0x54, 0x4C, 0x00, 0x00, 0x00, 0x00, 0x02}};
inline constexpr IID IID_IWiaMiniDrv = {0x4B565203, 0x5749, 0x4D44, {0x80, 0x52, 0x56, 0x00, 0x00, 0x00, 0x00, 0x03}};

// Generic capabilities of a driver.
inline constexpr DWORD STI_USD_GENCAP_NATIVE_PUSHSUPPORT = 0x00000001;
inline constexpr DWORD STI_GENCAP_NOTIFICATIONS = 0x00000001;
inline constexpr DWORD STI_GENCAP_POLLING_NEEDED = 0x00000002;
inline constexpr DWORD STI_EVENTHANDLING_PENDING = 0x00000004;

struct STI_USD_CAPS {
    DWORD dwVersion;
    DWORD dwGenericCaps;
};

struct STI_DIAG {
    DWORD dwSize;
    DWORD dwBasicDiagCode;
    DWORD dwVendorDiagCode;
    DWORD dwStatusMask;
    STI_ERROR_INFOW sErrorInfo;
};

struct STINOTIFY {
    DWORD dwSize;
    GUID guidNotificationCode;
    BYTE abNotificationData[64];
};
static_assert(sizeof(STINOTIFY) == 84);

// The service's face to one driver: the device's port name and the error log.
class IStiDeviceControl : public IUnknown {
public:
    // The port (device path) into `name` (room in characters, NUL included);
    // E_INVALIDARG for a null buffer, HRESULT of ERROR_INSUFFICIENT_BUFFER
    // when it does not fit.
    virtual HRESULT GetMyDevicePortName(WCHAR* name, DWORD room) = 0;
    virtual HRESULT GetMyDeviceOpenMode(DWORD* mode) = 0;
    virtual HRESULT WriteToErrorLog(DWORD severity, const WCHAR* text, HRESULT error) = 0;
};

// A device's user-mode driver, in slot order.
class IStiUSD : public IUnknown {
public:
    virtual HRESULT Initialize(IStiDeviceControl* control, DWORD stiVersion, HKEY__* parameters) = 0;
    virtual HRESULT GetCapabilities(STI_USD_CAPS* caps) = 0;
    virtual HRESULT GetStatus(STI_DEVICE_STATUS* status) = 0;
    virtual HRESULT DeviceReset() = 0;
    virtual HRESULT Diagnostic(STI_DIAG* diag) = 0;
    virtual HRESULT Escape(DWORD function, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* actual) = 0;
    virtual HRESULT GetLastError(DWORD* error) = 0;
    virtual HRESULT LockDevice() = 0;
    virtual HRESULT UnLockDevice() = 0;
    virtual HRESULT RawReadData(void* buffer, DWORD* size, OVERLAPPED* overlapped) = 0;
    virtual HRESULT RawWriteData(void* buffer, DWORD size, OVERLAPPED* overlapped) = 0;
    virtual HRESULT RawReadCommand(void* buffer, DWORD* size, OVERLAPPED* overlapped) = 0;
    virtual HRESULT RawWriteCommand(void* buffer, DWORD size, OVERLAPPED* overlapped) = 0;
    virtual HRESULT SetNotificationHandle(void* event) = 0;
    virtual HRESULT GetNotificationData(STINOTIFY* notify) = 0;
    virtual HRESULT GetLastErrorInfo(STI_ERROR_INFOW* info) = 0;
};

// The device control the service hands a driver for the device on `port`;
// one reference, released by the caller. E_INVALIDARG for a null argument.
PLAT_API HRESULT CreateStiDeviceControl(const WCHAR* port, IStiDeviceControl** out);

// The parameters key of the still-image device `internalName`, as the device's
// installation leaves it (with its "DeviceData" subkey); the caller closes it.
// HRESULT of the registry error on failure.
PLAT_API HRESULT OpenStiDeviceParametersKey(const char* internalName, HKEY__** key);

}  // namespace plat
