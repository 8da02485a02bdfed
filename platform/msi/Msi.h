// The Windows Installer as the custom actions of the set-up use it: the
// properties of the running installation (read and write), and products
// opened by their code.
//
// There is no installer database here: an installation is a property set
// that the set-up's runner makes (MsiCreateInstallSession, our addition)
// and hands to the custom actions as their installation handle. No product
// is registered with this installer (the Debian package and `cmake
// --install` are no installer products), so opening one fails with
// ERROR_UNKNOWN_PRODUCT.
//
// The library is msi.so in the platform folder; a module that binds the
// property functions by ordinal ("msi.dll", 73 read, 144 write) finds them
// through the module layer's ordinal table.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"

namespace plat {

using MSIHANDLE = uint32_t;

inline constexpr UINT ERROR_UNKNOWN_PRODUCT = 1605;
inline constexpr UINT ERROR_UNKNOWN_FEATURE = 1606;

// Reinstall modes (MsiReinstallFeature).
inline constexpr DWORD REINSTALLMODE_FILEOLDERVERSION = 0x00000004;

}  // namespace plat

extern "C" {

// Reads a property (names compare with case). *length holds the buffer's
// size in characters and receives the value's length without the NUL; a
// property never set reads as "". ERROR_SUCCESS, ERROR_MORE_DATA (the value
// cut to the buffer, the full length in *length), ERROR_INVALID_HANDLE,
// ERROR_INVALID_PARAMETER (null name or length).
PLAT_API plat::UINT MsiGetPropertyA(plat::MSIHANDLE install, const char* name, char* value, plat::DWORD* length);

// Sets a property; a null or empty value removes it. ERROR_SUCCESS,
// ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER (null or empty name).
PLAT_API plat::UINT MsiSetPropertyA(plat::MSIHANDLE install, const char* name, const char* value);

// Closes a handle. ERROR_SUCCESS or ERROR_INVALID_HANDLE (0 is accepted).
PLAT_API plat::UINT MsiCloseHandle(plat::MSIHANDLE handle);

// Opens an installed product by its code: ERROR_UNKNOWN_PRODUCT (none is
// installed through this installer), ERROR_INVALID_PARAMETER for null
// arguments.
PLAT_API plat::UINT MsiOpenProductA(const char* product, plat::MSIHANDLE* handle);

// A property of an opened product: ERROR_INVALID_HANDLE for anything but an
// opened product (so always, as no product can be opened).
PLAT_API plat::UINT MsiGetProductPropertyA(plat::MSIHANDLE product, const char* property, char* value,
                                           plat::DWORD* length);

// Reinstalls a feature of an installed product: ERROR_UNKNOWN_PRODUCT.
PLAT_API plat::UINT MsiReinstallFeatureA(const char* product, const char* feature, plat::DWORD mode);

// Our addition: a new, empty installation (a property set) whose handle the
// runner gives to custom actions. 0 when it cannot be made.
PLAT_API plat::MSIHANDLE MsiCreateInstallSession();

}
