// copylangres: copies the language resource libraries of the system folder
// for a language, as the library's settings file lists them: for each
// library base name of section "DEVx86", the library of each language code
// of the language's section is made from the section's default language.
#include "platform/base/Locale.h"
#include "platform/base/Paths.h"
#include "platform/base/SystemInfo.h"
#include "platform/config/Ini.h"
#include "platform/module/Module.h"
#include "setup/common/Exports.h"
#include "setup/common/FileOps.h"
#include "setup/common/InstallerProperty.h"
#include "setup/common/ModuleSettings.h"
#include "setup/common/SetupPaths.h"

#include <cstdio>
#include <string>

namespace {

std::string Value(const char* section, const char* key, const std::string& ini) {
    char text[260] = {};
    plat::GetPrivateProfileString(section, key, "", text, sizeof text, ini.c_str());
    return text;
}

}  // namespace

KVR_SETUP_EXPORT int CopyLangRes(int language) {
    // A 32-bit library on a 64-bit system would hand the work to its 64-bit
    // companion program; every module here is built for the system's own
    // word size.
    const std::string ini = kvrsetup::SettingsFileOf(plat::ThisModulePath());
    if (ini.empty()) return 1;
    char code[8];
    std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(language ? language : plat::GetUserDefaultLangID()) & 0xFFFFu);
    char section[16];
    std::snprintf(section, sizeof section, "LANG%c%c", code[2], code[3]);
    const std::string system = kvrsetup::SystemFolder();
    for (int n = 1;; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "DEV%04d", n);
        const std::string base = Value("DEVx86", key, ini);
        if (base.empty()) break;
        for (int m = 1;; ++m) {
            std::snprintf(key, sizeof key, "LANG%04d", m);
            const std::string target = Value(section, key, ini);
            std::string from = Value(section, "LANGDEF", ini);
            if (target.empty() || from.empty()) break;
            if (target == "1004") from = "0804";
            const std::string source = kvrsetup::ResolveBelow(system, plat::MapModuleName(base + from + ".dll"));
            if (plat::FileExists(source))
                kvrsetup::CopyFileWin(source, kvrsetup::ResolveBelow(system, plat::MapModuleName(base + target + ".dll")), false);
        }
    }
    return 1;
}

KVR_SETUP_EXPORT int CopyLangRes_WIDef(plat::MSIHANDLE install) {
    std::string transform;
    if (const plat::UINT rc = kvrsetup::ReadProperty(install, "CustomActionData", 16, transform)) return static_cast<int>(rc);
    static const struct {
        const char* transform;
        int language;
    } kLanguages[] = {{":zh-tw.mst", 1028}, {":de.mst", 1031}, {":fr.mst", 1036}, {":it.mst", 1040},
                      {":ja.mst", 1041},    {":ko.mst", 1042}, {":pt.mst", 1046}, {":ru.mst", 1049},
                      {":es.mst", 3082},    {":zh-cn.mst", 2052}};
    int language = 1033;
    for (const auto& l : kLanguages)
        if (transform == l.transform) language = l.language;
    CopyLangRes(language);
    return 0;
}
