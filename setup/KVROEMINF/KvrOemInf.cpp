// KVROEMINF: registers the OEM setup-information files that the library's
// settings file names (in the section of the running system) from the
// mini-driver folder "\kvrmini\" of the Windows folder.
#include "platform/base/Errors.h"
#include "platform/base/SystemInfo.h"
#include "platform/config/Ini.h"
#include "platform/module/Module.h"
#include "platform/setupapi/SetupApi.h"
#include "setup/common/Exports.h"
#include "setup/common/InstallerProperty.h"
#include "setup/common/ModuleSettings.h"
#include "setup/common/SetupPaths.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr char kProperty[] = "OEMINFNUM_STR.E8B6A3A0_BC8E_4e82_A83F_B09A01F270A5";

std::string Ini() { return kvrsetup::SettingsFileOf(plat::ThisModulePath()); }

// "x64" for a 32-bit process on a 64-bit system, "Win2K" on NT 5.0, else "x86".
const char* Section() {
    plat::BOOL wow64 = plat::FALSE;
    if (plat::IsWow64Process(nullptr, &wow64) && wow64) return "x64";
    const plat::OsVersion v = plat::GetOsVersion();
    if (v.major == 5 && v.minor == 0) return "Win2K";
    return "x86";
}

bool Off() { return plat::GetPrivateProfileInt("Env", "Mode", 1, Ini().c_str()) == 0; }

}  // namespace

KVR_SETUP_EXPORT int GetOemInfNum() {
    if (Off()) return 0;
    return static_cast<int>(plat::GetPrivateProfileInt(Section(), "Num", 0, Ini().c_str()));
}

KVR_SETUP_EXPORT int SetupOemInf(unsigned index) {
    if (Off()) return 0;
    char key[16];
    std::snprintf(key, sizeof key, "InfName%03u", index);
    char name[64] = {};
    plat::GetPrivateProfileString(Section(), key, "", name, sizeof name, Ini().c_str());
    if (!name[0]) return 0;
    const std::string path = kvrsetup::WindowsPath(std::string("kvrmini\\") + name);
    char copy[plat::MAX_PATH] = {};
    // Done whatever the copy gives: an INF file that is not there is the
    // installation's concern.
    plat::SetupCopyOEMInfA(path.c_str(), nullptr, plat::SPOST_PATH, 0, copy, sizeof copy, nullptr, nullptr);
    return 1;
}

KVR_SETUP_EXPORT int SetupOemInfAll() {
    if (Off()) return 1;
    for (unsigned i = 0; SetupOemInf(i); ++i) {
    }
    return 1;
}

KVR_SETUP_EXPORT plat::UINT GetOemInfNum_WI(plat::MSIHANDLE install) {
    MsiSetPropertyA(install, kProperty, std::to_string(GetOemInfNum()).c_str());
    return 0;
}

KVR_SETUP_EXPORT plat::UINT SetupOemInf_WI(plat::MSIHANDLE install) {
    std::string index;
    if (const plat::UINT rc = kvrsetup::ReadProperty(install, kProperty, 16, index)) return rc;
    return SetupOemInf(static_cast<unsigned>(std::strtoul(index.c_str(), nullptr, 10))) == 0 ? 2 : 0;
}

KVR_SETUP_EXPORT plat::UINT SetupOemInfAll_WI(plat::MSIHANDLE) { return SetupOemInfAll() == 0 ? 2 : 0; }
