// The still-image service's side of a device that has a user-mode driver of
// its own (the mini driver's family): what the driver's installation leaves
// in the device's class entry and in the class registrations, and the
// device interface that passes everything to the driver object. Internal to
// the service.
#pragma once

#include "platform/base/Types.h"
#include "platform/sti/Sti.h"

#include <string>

namespace plat::sti_detail {

// The class entry value that names a device's user-mode driver: the class
// id of the driver object, whose in-process server (HKEY_CLASSES_ROOT
// "CLSID\{id}\InprocServer32") is the driver's module.
inline constexpr char kUsdClassValue[] = "USDClass";

// Writes what this package's driver installation gives a device of a
// driver's family into the device's class entry `entry` (a key path below
// HKEY_LOCAL_MACHINE): the driver's class id, the still-image subclass and
// the port the driver opens, and registers the driver's classes with its
// module in the installation folder. Values already right are left alone.
// A device that no driver of the package serves gets nothing. ERROR_SUCCESS
// or the first registry error.
LONG InstallDeviceDriver(const std::string& entry, const char* description, const char* port);

// Opens a device through its driver: the driver object of the class that
// the class entry names is made from its in-process server, initialised with
// a device control for the port and the class entry as its parameters key,
// and shared by every interface of the process on that device (the last
// Release destroys it and unloads the module). Errors:
// HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED) when the entry names no driver,
// REGDB_E_CLASSNOTREG when its class has no server, the loader's error
// (HRESULT_FROM_WIN32) when the module or its DllGetClassObject is missing,
// and the driver's own result of its factory or of Initialize.
HRESULT CreateDriverDevice(const std::string& entry, const char* internalName, const char* port, IStiDevice** out);

}  // namespace plat::sti_detail
