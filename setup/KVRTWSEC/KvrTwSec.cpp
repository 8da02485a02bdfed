// KVRTWSEC: opens a registry key for deletion: its access list becomes full
// control for the administrators and the system.
#include "platform/base/Errors.h"
#include "platform/config/Registry.h"
#include "setup/common/Exports.h"

namespace {

int32_t AsError(plat::LONG rc) { return static_cast<int32_t>(0x80070000u | (static_cast<uint32_t>(rc) & 0xFFFFu)); }

}  // namespace

KVR_SETUP_EXPORT int32_t MnpKeySecurity(plat::HKEY root, const char* subKey, int mode) {
    if (mode != 2) return 0;
    plat::RegKey key;
    plat::LONG rc = plat::RegOpenKeyEx(root, subKey, 0, plat::WRITE_DAC, key.put());
    if (rc != plat::ERROR_SUCCESS) return AsError(rc);
    // Full control for the administrators and the local system account.
    static const char kDescriptor[] = "D:P(A;;KA;;;BA)(A;;KA;;;SY)";
    rc = plat::RegSetKeySecurity(key.get(), 4 /* DACL_SECURITY_INFORMATION */, kDescriptor);
    return rc == plat::ERROR_SUCCESS ? 0 : AsError(rc);
}
