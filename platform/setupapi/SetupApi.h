// Device set-up as the installer helpers use it: setup-information (INF)
// files copied into the system's INF store, the device tree's root node and
// its re-enumeration, and notifications of device arrivals and removals.
//
// The INF store is machine state written at run time, so it lies below the
// state root: the "inf" folder of its "Windows" folder (InfFolder), where
// copies are named "oem<N>.inf" as Windows names them. The devices are those
// of the still-image service (platform/sti): the simulated scanner's devices,
// read afresh at every query, so re-enumerating the tree has nothing left to
// do and succeeds. Device notifications come from a watcher thread that
// compares the still-image device list every 250 ms.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Guid.h"
#include "platform/base/Types.h"

#include <functional>
#include <string>

namespace plat {

// ---- Setup-information files.

inline constexpr DWORD SPOST_NONE = 0;
inline constexpr DWORD SPOST_PATH = 1;
inline constexpr DWORD SPOST_URL = 2;
inline constexpr DWORD SP_COPY_NOOVERWRITE = 0x0000008;

// Copies an INF file (one with a [Version] section) into the INF store as
// "oem<N>.inf" with the lowest free N, or finds the copy of the same content
// that is there already; the copy's file name (no folder) goes to
// destinationName (destinationSize bytes; its length with the NUL to
// *requiredSize when given). The media arguments are accepted and ignored.
// FALSE with ERROR_FILE_NOT_FOUND (no such file), ERROR_INVALID_DATA (no
// [Version] section), ERROR_FILE_EXISTS (SP_COPY_NOOVERWRITE and a copy
// exists), ERROR_INSUFFICIENT_BUFFER (the name does not fit; the copy is
// made), ERROR_PATH_NOT_FOUND (no INF store) or a file error.
PLAT_API BOOL SetupCopyOEMInfA(const char* sourceInfFileName, const char* mediaLocation, DWORD mediaType,
                               DWORD copyStyle, char* destinationName, DWORD destinationSize, DWORD* requiredSize,
                               char** destinationNameComponent);

// The INF store: <state root>/Windows/inf, created when missing ("" when it
// cannot be made).
PLAT_API std::string InfFolder();

// ---- The device tree (configuration manager).

using DEVINST = DWORD;
using CONFIGRET = DWORD;
inline constexpr CONFIGRET CR_SUCCESS = 0x00000000;
inline constexpr CONFIGRET CR_INVALID_POINTER = 0x00000003;
inline constexpr CONFIGRET CR_INVALID_FLAG = 0x00000004;
inline constexpr CONFIGRET CR_INVALID_DEVNODE = 0x00000005;
inline constexpr CONFIGRET CR_NO_SUCH_DEVNODE = 0x0000000D;
inline constexpr DWORD CM_LOCATE_DEVNODE_NORMAL = 0x00000000;
inline constexpr DWORD CM_REENUMERATE_NORMAL = 0x00000000;

// The root node (a null or empty device id): CR_SUCCESS with its handle;
// any other device id: CR_NO_SUCH_DEVNODE.
PLAT_API CONFIGRET CM_Locate_DevNodeA(DEVINST* devInst, const char* deviceId, DWORD flags);
// Re-enumerates the tree below a node: CR_SUCCESS for the root node,
// CR_INVALID_DEVNODE for another handle.
PLAT_API CONFIGRET CM_Reenumerate_DevNode(DEVINST devInst, DWORD flags);

// ---- Device notifications.

inline constexpr UINT WM_DEVICECHANGE = 0x0219;
inline constexpr WPARAM DBT_DEVNODES_CHANGED = 0x0007;
inline constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
inline constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;
inline constexpr DWORD DBT_DEVTYP_DEVICEINTERFACE = 0x00000005;
inline constexpr DWORD DEVICE_NOTIFY_WINDOW_HANDLE = 0x00000000;

struct DEV_BROADCAST_HDR {
    DWORD dbch_size;
    DWORD dbch_devicetype;
    DWORD dbch_reserved;
};

// The header of a device interface's arrival or removal: the interface's
// class and its name (the still-image device's internal name).
struct DEV_BROADCAST_DEVICEINTERFACE_A {
    DWORD dbcc_size;
    DWORD dbcc_devicetype;
    DWORD dbcc_reserved;
    GUID dbcc_classguid;
    char dbcc_name[128];
};

using HDEVNOTIFY = void*;

// Runs on the watcher thread for each change, as a window's WM_DEVICECHANGE
// would: event DBT_DEVNODES_CHANGED (header null) once for every change of
// the device list, then per device DBT_DEVICEARRIVAL or
// DBT_DEVICEREMOVECOMPLETE with a device-interface header that lives for the
// call. The callback must not unregister its own notification.
using DeviceChangeCallback = std::function<void(WPARAM event, const DEV_BROADCAST_HDR* header)>;

// Starts notifications (our form of RegisterDeviceNotification: a callback
// in place of the window). The filter, when given, is a device-interface
// header whose class selects the interfaces reported (the still-image
// class: every device); the list the watcher starts from is the one at the
// call. Null with ERROR_INVALID_PARAMETER for a missing callback or a filter
// of another type.
PLAT_API HDEVNOTIFY RegisterDeviceChangeCallback(const DEV_BROADCAST_HDR* filter, DeviceChangeCallback callback);

// Ends notifications; the callback is not running any more when this
// returns. FALSE with ERROR_INVALID_HANDLE for an unknown handle.
PLAT_API BOOL UnregisterDeviceNotification(HDEVNOTIFY notification);

// The still-image device class {6BDD1FC6-810F-11D0-BEC7-08002BE2092F}.
PLAT_API GUID StillImageClassGuid();

}  // namespace plat
