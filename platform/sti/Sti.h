// The still-image service as the support library uses it: an IStillImage
// instance from StiCreateInstanceW lists the scanners and opens one as an
// IStiDevice, which passes escapes and raw reads and writes to the device's
// driver and locks the device against other processes. With no real device
// configured the devices are those of the simulated scanner.
//
// Interfaces are small abstract classes with HRESULT returns; objects are
// reference counted and end with their last Release.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"

#include <cstddef>

namespace plat {

struct HINSTANCE__;

// Versions and modes.
inline constexpr DWORD STI_VERSION = 0x00000002;
inline constexpr DWORD STI_DEVICE_CREATE_STATUS = 0x00000001;
inline constexpr DWORD STI_DEVICE_CREATE_DATA = 0x00000002;
inline constexpr DWORD STI_DEVICE_CREATE_BOTH = 0x00000003;

// Device types of the device list (0 = all).
inline constexpr DWORD StiDeviceTypeDefault = 0;
inline constexpr DWORD StiDeviceTypeScanner = 1;
inline constexpr DWORD StiDeviceTypeDigitalCamera = 2;

// Status masks and online states.
inline constexpr DWORD STI_DEVSTATUS_ONLINE_STATE = 0x0001;
inline constexpr DWORD STI_DEVSTATUS_EVENTS_STATE = 0x0002;
inline constexpr DWORD STI_ONLINESTATE_OPERATIONAL = 0x00000001;

// Error-log severities.
inline constexpr DWORD STI_TRACE_INFORMATION = 0x0001;
inline constexpr DWORD STI_TRACE_WARNING = 0x0002;
inline constexpr DWORD STI_TRACE_ERROR = 0x0004;

// Results of the service beyond the common HRESULTs of Errors.h.
inline constexpr HRESULT STI_OK = 0;
inline constexpr HRESULT STIERR_NOT_READY = static_cast<HRESULT>(0x80070015u);      // ERROR_NOT_READY
inline constexpr HRESULT STIERR_DEVICE_LOCKED = static_cast<HRESULT>(0x80070021u);  // ERROR_LOCK_VIOLATION
inline constexpr HRESULT STIERR_INVALID_DEVICE_NAME = static_cast<HRESULT>(0x8007007Bu);  // ERROR_INVALID_NAME
inline constexpr HRESULT STIERR_OFFLINE = static_cast<HRESULT>(0x8007048Fu);        // ERROR_DEVICE_NOT_CONNECTED

inline constexpr size_t STI_MAX_INTERNAL_NAME_LENGTH = 128;

// One entry of the device list. The strings point into the list's own block.
struct STI_DEVICE_INFORMATIONW {
    DWORD dwSize;
    DWORD DeviceType;
    WCHAR szDeviceInternalName[STI_MAX_INTERNAL_NAME_LENGTH];
    DWORD DeviceCapabilities;
    DWORD dwHardwareConfiguration;
    WCHAR* pszVendorDescription;
    WCHAR* pszDeviceDescription;
    WCHAR* pszPortName;
    WCHAR* pszPropProvider;
    WCHAR* pszLocalName;
};

struct STI_DEVICE_STATUS {
    DWORD dwSize;
    DWORD StatusMask;
    DWORD dwOnlineState;
    DWORD dwHardwareStatusCode;
    DWORD dwEventHandlingState;
    DWORD dwPollingInterval;
};

// The last error of a device: the vendor word carries the driver's own code.
struct STI_ERROR_INFOW {
    DWORD dwSize;
    DWORD dwGenericError;
    DWORD dwVendorError;
    WCHAR szExtendedErrorText[255];
};
static_assert(sizeof(STI_ERROR_INFOW) == 524);

struct STISUBSCRIBE {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFilter;
    void* hWndNotify;
    void* hEvent;
    UINT uiNotificationMessage;
};

// An open still-image device.
class IStiDevice {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // Passes an escape to the device's driver; out data and the bytes used
    // come back when an out buffer is given. The driver runs in the caller's
    // process and may answer inside the in-data.
    virtual HRESULT Escape(DWORD escapeFunction, void* inData, DWORD inLength, void* outData,
                           DWORD outLength, DWORD* outUsed) = 0;
    // Reads raw data; *length is the room on entry and the bytes read on return.
    virtual HRESULT RawReadData(void* buffer, DWORD* length, void* overlapped) = 0;
    virtual HRESULT RawWriteData(const void* buffer, DWORD length, void* overlapped) = 0;
    // Takes the device's cross-process lock within the time-out (ms);
    // STIERR_DEVICE_LOCKED when another holder keeps it. Re-locking by the
    // holder succeeds.
    virtual HRESULT LockDevice(DWORD timeoutMs) = 0;
    // Gives the lock up; S_FALSE when it was not held.
    virtual HRESULT UnLockDevice() = 0;
    virtual HRESULT GetStatus(STI_DEVICE_STATUS* status) = 0;
    virtual HRESULT GetLastErrorInfo(STI_ERROR_INFOW* info) = 0;
    virtual HRESULT Subscribe(STISUBSCRIBE* subscribe) = 0;
    virtual HRESULT UnSubscribe() = 0;

protected:
    virtual ~IStiDevice() = default;
};

// The still-image service instance.
class IStillImage {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // Opens a device by internal name. A device with a user-mode driver of
    // its own (the mini driver's family) is installed as GetDeviceValue
    // installs it and opened through the driver its class entry names
    // ("USDClass"), hosted in this process: escapes, locks, status and the
    // last error are the driver's (see DriverHost.h for its errors).
    // E_INVALIDARG for a null name or out pointer, STIERR_INVALID_DEVICE_NAME
    // for an unknown device.
    virtual HRESULT CreateDevice(const WCHAR* internalName, DWORD mode, IStiDevice** device, void* outer) = 0;
    // The device list: one block of entries (and their strings) that the
    // caller frees with StiFreeBuffer (LocalFree).
    virtual HRESULT GetDeviceList(DWORD type, DWORD flags, DWORD* count, void** list) = 0;
    // One device's entry in a block the caller frees with StiFreeBuffer.
    virtual HRESULT GetDeviceInfo(const WCHAR* internalName, void** info) = 0;
    virtual HRESULT WriteToErrorLog(DWORD severity, const WCHAR* text) = 0;
    // The device and event that launched this program; S_FALSE when none did.
    virtual HRESULT GetSTILaunchInformation(WCHAR* deviceName, DWORD* eventCode, WCHAR* eventName) = 0;

    // A value of a device's driver data (its class entry's "DeviceData" key,
    // "TwainDS" among them): type, data and size as RegQueryValueEx gives
    // them (*size the room on entry). A device is installed into the
    // still-image class of the registry store the first time its values are
    // asked for, as Plug and Play installs an arriving device: a class entry
    // "Class\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\NNNN" with its friendly
    // name (the local name), vendor and description, and the driver data of
    // this package's still-image driver: "TwainDS", the name of the TWAIN
    // data source that serves the device, at first the local name. A device
    // of the mini driver's family also gets the driver's "USDClass",
    // "SubClass" and "CreateFileName" (its port), and the driver's classes
    // are registered with its module in the installation folder.
    // STIERR_INVALID_DEVICE_NAME for an unknown device, E_INVALIDARG for null
    // names or size, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) for a value the
    // device lacks, HRESULT_FROM_WIN32(ERROR_MORE_DATA) when it does not fit.
    virtual HRESULT GetDeviceValue(const WCHAR* internalName, const WCHAR* valueName, DWORD* type, BYTE* data,
                                   DWORD* size) = 0;
    virtual HRESULT SetDeviceValue(const WCHAR* internalName, const WCHAR* valueName, DWORD type, const BYTE* data,
                                   DWORD size) = 0;

    // Registers a program to be launched by device events (and removes it):
    // kept in the registry store under
    // "SOFTWARE\Microsoft\Windows\CurrentVersion\StillImage\Registered Applications"
    // (value: the name, data: the command line). No device event launches a
    // program here (GetSTILaunchInformation answers S_FALSE), so the record
    // is all there is. E_INVALIDARG for null or empty texts; the
    // registry's error (removing a name never registered:
    // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)).
    virtual HRESULT RegisterLaunchApplication(const WCHAR* appName, const WCHAR* commandLine) = 0;
    virtual HRESULT UnregisterLaunchApplication(const WCHAR* appName) = 0;

protected:
    virtual ~IStillImage() = default;
};

// The still-image class key of the registry store (below HKEY_LOCAL_MACHINE).
inline constexpr char kStillImageClassKey[] =
    "System\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";

// Frees a block that the service returned (where Windows callers use
// LocalFree); null is accepted. Returns null.
PLAT_API void* StiFreeBuffer(void* block);

}  // namespace plat

// Creates a still-image instance for the calling module (any version is
// accepted). E_INVALIDARG for a null out pointer.
extern "C" PLAT_API HRESULT StiCreateInstanceW(plat::HINSTANCE__* module, DWORD version, plat::IStillImage** out,
                                               void* outer);
