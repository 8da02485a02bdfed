// KvrChkSti: publishes the system's colour-profile folder as the
// installation's property "ICM_DIR".
#include "platform/base/Errors.h"
#include "platform/base/SystemInfo.h"
#include "platform/msi/Msi.h"
#include "setup/common/Exports.h"

KVR_SETUP_EXPORT plat::UINT GetIcmDir(plat::MSIHANDLE install) {
    char folder[261] = {};
    plat::DWORD size = 260;
    if (!plat::GetColorDirectoryA(nullptr, folder, &size)) return plat::GetLastError();
    MsiSetPropertyA(install, "ICM_DIR", folder);
    return 0;
}
