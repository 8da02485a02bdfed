#include "setup/InstallState/InstallationState.h"

#include "platform/base/Errors.h"
#include "platform/config/Registry.h"

#include <iterator>

namespace kvrsetup {

namespace {

constexpr const char* kKeys[] = {
    // The barcode plug-in binds its engine only when this key exists.
    "SOFTWARE\\Korvane\\Vondra\\IpCore\\dirlookup",
};

}  // namespace

const char* const* InstalledKeys(size_t* count) {
    if (count) *count = std::size(kKeys);
    return kKeys;
}

uint32_t ApplyInstallationState() {
    uint32_t first = plat::ERROR_SUCCESS;
    for (const char* path : kKeys) {
        plat::HKEY key = nullptr;
        // Looked at first, so that an open on a state root that is complete
        // (and perhaps not writable) writes nothing.
        plat::LONG rc = plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, path, 0, plat::KEY_QUERY_VALUE, &key);
        if (rc != plat::ERROR_SUCCESS)
            rc = plat::RegCreateKeyEx(plat::HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, plat::KEY_ALL_ACCESS, nullptr,
                                      &key, nullptr);
        if (rc == plat::ERROR_SUCCESS)
            plat::RegCloseKey(key);
        else if (first == plat::ERROR_SUCCESS)
            first = static_cast<uint32_t>(rc);
    }
    return first;
}

}  // namespace kvrsetup
