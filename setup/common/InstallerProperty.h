// Reading and writing properties of the running installation for the
// Windows Installer entry points of the custom actions.
#pragma once

#include "platform/msi/Msi.h"

#include <string>

namespace kvrsetup {

// Reads a property into a buffer of `characters` (with the NUL): the
// installer's result (a value too long gives ERROR_MORE_DATA).
plat::UINT ReadProperty(plat::MSIHANDLE install, const char* name, plat::DWORD characters, std::string& value);

}  // namespace kvrsetup
