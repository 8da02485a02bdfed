// The template of the per-scanner data-source copies ("kvrtw32.wrp"): a
// data source that hands every call to the driver's data source in the
// Kvrvondra folder beside its own. A copy named "KVRTW<product><index>.ds"
// adds its instance number to the product name it reports, so that an
// application can tell the copies of one product apart.
#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/twain/TwainConstants.h"
#include "platform/twain/TwainTypes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using DsEntryProc = TW_UINT16 (*)(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*);

DsEntryProc DriverSource() {
    static DsEntryProc entry = [] {
        const std::string path = plat::JoinPath(plat::DirName(plat::ThisModuleFolder()), "Kvrvondra/twsource.so");
        plat::HMODULE module = plat::LoadLibraryExA(path.c_str(), nullptr, 0);
        return module ? reinterpret_cast<DsEntryProc>(plat::GetProcAddress(module, "DS_Entry")) : nullptr;
    }();
    return entry;
}

// The instance (index + 1) of a copy, from its file name; 0 for the template.
unsigned CopyInstance() {
    const std::string path = plat::ThisModulePath();
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    unsigned product = 0, index = 0;
    if (std::sscanf(name.c_str(), "KVRTW%02u%02u", &product, &index) != 2) return 0;
    return index + 1;
}

}  // namespace

// TWRC_FAILURE when the driver's data source cannot be loaded.
extern "C" __attribute__((visibility("default"))) TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat,
                                                                     TW_UINT16 msg, void* data) {
    DsEntryProc entry = DriverSource();
    if (!entry) return TWRC_FAILURE;
    const TW_UINT16 rc = entry(origin, dg, dat, msg, data);
    if (rc == TWRC_SUCCESS && dg == DG_CONTROL && dat == DAT_IDENTITY && msg == MSG_GET && data) {
        if (const unsigned instance = CopyInstance()) {
            auto* identity = static_cast<TW_IDENTITY*>(data);
            // The name keeps at most 29 characters (room for " #" and two
            // digits), fewer where a longer number would not fit whole.
            char suffix[16];
            const size_t suffixLength = static_cast<size_t>(std::snprintf(suffix, sizeof suffix, " #%u", instance));
            char name[sizeof identity->ProductName] = {};
            const size_t keep = std::min({strnlen(identity->ProductName, sizeof name), sizeof name - 5,
                                          sizeof name - 1 - suffixLength});
            std::memcpy(name, identity->ProductName, keep);
            std::memcpy(name + keep, suffix, suffixLength + 1);
            std::memcpy(identity->ProductName, name, sizeof name);
        }
    }
    return rc;
}
