// KVRVCheck: the version checks of the older TWAIN driver generation for
// installer-driven setups: the installed levels and the decision go through
// the installation's properties, bound by ordinal in msi.dll.
#include "platform/base/Errors.h"
#include "platform/module/Module.h"
#include "platform/msi/Msi.h"
#include "setup/common/Exports.h"
#include "setup/common/OlderTwainLevels.h"

#include <string>

namespace {

using namespace kvrsetup;
using plat::DWORD;
using plat::MSIHANDLE;
using plat::UINT;

using GetProperty = UINT (*)(MSIHANDLE, const char*, char*, DWORD*);
using SetProperty = UINT (*)(MSIHANDLE, const char*, const char*);

struct Installer {
    GetProperty get = nullptr;
    SetProperty set = nullptr;
    plat::HMODULE module = nullptr;
    Installer() {
        module = plat::LoadLibraryA("msi.dll");
        if (!module) return;
        get = reinterpret_cast<GetProperty>(plat::GetProcAddress(module, plat::MAKEINTRESOURCEA(73)));
        set = reinterpret_cast<SetProperty>(plat::GetProcAddress(module, plat::MAKEINTRESOURCEA(144)));
    }
    ~Installer() {
        if (module) plat::FreeLibrary(module);
    }
};

}  // namespace

KVR_SETUP_EXPORT UINT getInstallVersion_WI(MSIHANDLE install) {
    Installer msi;
    if (!msi.set) return 0;
    const InstalledLevels levels = ListInstalledLevels(true);
    // A multi-level installation counts as installed even when no level's
    // version could be read (its list stays empty).
    const bool nothing = !levels.multiLevel && !levels.singleFound;
    if (nothing)
        msi.set(install, "ISINSTALL_STR", "1");
    else
        msi.set(install, "OLDVERSION_STR", LevelList(levels.versions).substr(0, 259).c_str());
    return 0;
}

KVR_SETUP_EXPORT UINT Versioncheck_WI(MSIHANDLE install) {
    Installer msi;
    if (!msi.get || !msi.set) return plat::ERROR_INVALID_FUNCTION;
    char older[260] = {}, newer[260] = {};
    DWORD n = sizeof older;
    if (const UINT rc = msi.get(install, "OLDVERSION_STR", older, &n)) return rc;
    n = sizeof newer;
    if (const UINT rc = msi.get(install, "NEWVERSION_STR", newer, &n)) return rc;
    int32_t outcome = 0;
    if (!newer[0]) {
        outcome = kInvalidInput;
    } else if (!older[0]) {
        outcome = 1;
    } else {
        DriverVersion a, b;
        outcome = FindLevelToCompare(older, newer, a, b);
        if (outcome == 0)
            outcome = a.major == b.major && a.minor == b.minor &&
                              (a.build < b.build || (a.build == b.build && a.revision < b.revision))
                          ? 1
                          : -1;
    }
    if (outcome == 1) msi.set(install, "ISINSTALL_STR", "1");
    return 0;
}
