/*
 * Reads an installer property through a temporary buffer and changes the caller's string only when
 * the installer reports success (0).
 */
#include "setup/common/InstallerProperty.h"

#include <vector>

namespace kvrsetup {

plat::UINT ReadProperty(plat::MSIHANDLE install, const char* name, plat::DWORD characters, std::string& value) {
    std::vector<char> buf(characters + 1, '\0');
    plat::DWORD n = characters;
    const plat::UINT rc = MsiGetPropertyA(install, name, buf.data(), &n);
    if (rc == 0) value = buf.data();
    return rc;
}

}  // namespace kvrsetup
