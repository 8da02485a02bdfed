#include "setup/InstallState/InstallationState.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/Registry.h"

#include <iterator>

namespace kvrsetup {

namespace {

constexpr const char* kKeys[] = {
    // The barcode plug-in binds its engine only when this key exists.
    "SOFTWARE\\Korvane\\Vondra\\IpCore\\dirlookup",
};

constexpr const char* kDataFolders[] = {
    // The event relay logs hardware errors here; it never makes the folder.
    "Korvane/Kvrtwain/Dump",
};

constexpr const char* kDefaultFiles = "SOFTWARE\\Korvane\\Vondra\\ScanSetting\\DefaultFiles";

// The models whose defaults differ from those of the simulated scanner's
// default device (KVRVDSTI_0409.xml and KVRVDSTI.xml); the build writes their
// documents (source/CMakeLists.txt).
constexpr InstalledValue kValues[] = {
    {kDefaultFiles, "Korvane SIMSCAN DX110", "KVRVDSTI_DX110"},
    {kDefaultFiles, "Korvane SIMSCAN DX200", "KVRVDSTI_DX200"},
    {kDefaultFiles, "Korvane SIMSCAN DX210", "KVRVDSTI_DX210"},
    {kDefaultFiles, "Korvane SIMSCAN PN100", "KVRVDSTI_PN100"},
    {kDefaultFiles, "Korvane SIMSCAN DV100", "KVRVDSTI_DV100"},
    {kDefaultFiles, "Korvane SIMSCAN RK100", "KVRVDSTI_RK100"},
    {kDefaultFiles, "Korvane SIMSCAN VM100", "KVRVDSTI_VM100"},
    {kDefaultFiles, "Korvane SIMSCAN GT100", "KVRVDSTI_GT100"},
    {kDefaultFiles, "Korvane SIMSCAN HK100", "KVRVDSTI_HK100"},
    {kDefaultFiles, "Korvane SIMSCAN JV100", "KVRVDSTI_JV100"},
};

}  // namespace

const InstalledValue* InstalledValues(size_t* count) {
    if (count) *count = std::size(kValues);
    return kValues;
}

const char* const* InstalledDataFolders(size_t* count) {
    if (count) *count = std::size(kDataFolders);
    return kDataFolders;
}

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
    for (const InstalledValue& v : kValues) {
        plat::HKEY key = nullptr;
        plat::LONG rc = plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, v.key, 0, plat::KEY_QUERY_VALUE, &key);
        if (rc == plat::ERROR_SUCCESS) {
            rc = plat::RegQueryValueEx(key, v.name, nullptr, nullptr, nullptr, nullptr);
            plat::RegCloseKey(key);
        }
        if (rc != plat::ERROR_SUCCESS) rc = plat::RegWriteString(plat::HKEY_LOCAL_MACHINE, v.key, v.name, v.data);
        if (rc != plat::ERROR_SUCCESS && first == plat::ERROR_SUCCESS) first = static_cast<uint32_t>(rc);
    }
    const std::string data = plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData);
    for (const char* folder : kDataFolders) {
        if (!data.empty() && plat::CreateDirectories(plat::JoinPath(data, folder))) continue;
        if (first == plat::ERROR_SUCCESS) first = plat::ERROR_PATH_NOT_FOUND;
    }
    return first;
}

}  // namespace kvrsetup
