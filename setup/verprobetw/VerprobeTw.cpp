// verprobetw: the version checks of the current TWAIN data source family.
// The installed products are listed in the library's INI file (its own file
// name with "ini" after the last full stop); each product's registry key
// gives its versions and its "MiniDriver" subkey the scanner models it
// serves. Two builds: with progress traces, x64 marks and no scanner-flag
// check (VERPROBETW_BUILD 1), or the other way round (2).
#include "platform/base/DebugOutput.h"
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/config/Registry.h"
#include "platform/module/Module.h"
#include "setup/common/Exports.h"
#include "setup/common/SetupPaths.h"
#include "setup/common/VersionText.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if VERPROBETW_BUILD == 1
constexpr bool kTraces = true;
constexpr bool kX64Mark = true;
constexpr bool kContainment = false;
#else
constexpr bool kTraces = false;
constexpr bool kX64Mark = false;
constexpr bool kContainment = true;
#endif

namespace {

using plat::DWORD;
using plat::LONG;

constexpr int32_t kFailure = static_cast<int32_t>(0x80000000u);
constexpr int32_t kParseFailure = static_cast<int32_t>(0xC0000000u);
constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr size_t kOut = 512;

// The library's one trace buffer.
char g_trace[128];

void Progress(const std::string& text) {
    if (kTraces) plat::OutputDebugStringA(text.c_str());
}

int32_t Fail(int site, DWORD error) {
    std::snprintf(g_trace, sizeof g_trace, ">>InstallVer_DVNIP,%d,ERROR:0x%08x", site, static_cast<unsigned>(error));
    plat::OutputDebugStringA(g_trace);
    return kFailure | site;
}

int32_t ParseFail(int site) {
    std::snprintf(g_trace, sizeof g_trace, ">>InstallVer_DVNIP,%d,ERROR:0x%08x", site,
                  static_cast<unsigned>(plat::ERROR_INVALID_DATA));
    plat::OutputDebugStringA(g_trace);
    return kParseFailure | site;
}

std::string IniPath() {
    std::string path = plat::ThisModulePath();
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && dot > path.rfind('/')) path.resize(dot + 1);
    return path + "ini";
}

std::string IniString(const char* section, const char* key, DWORD size) {
    std::vector<char> buf(size, '\0');
    plat::GetPrivateProfileString(section, key, "", buf.data(), size, IniPath().c_str());
    return buf.data();
}

// A string value into a buffer of `size` bytes: the Win32 result.
LONG ReadText(plat::HKEY key, const char* name, DWORD size, std::string& out) {
    std::vector<char> buf(size + 1, '\0');
    DWORD n = size;
    const LONG rc = plat::RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<plat::BYTE*>(buf.data()), &n);
    if (rc == plat::ERROR_SUCCESS) out.assign(buf.data(), ::strnlen(buf.data(), n));
    return rc;
}

void WriteOut(char* buffer, const std::string& text) {
    const size_t n = std::min(text.size(), kOut - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

std::string Join(const std::vector<std::string>& items, const char* separator) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i ? separator : "") + items[i];
    return out;
}

// The operation panel's version from the uninstall list; false when it is
// not installed (or the list cannot be read).
bool FindPanelVersion(std::string& version) {
    plat::RegKey list;
    LONG rc = plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, kUninstallKey, 0, plat::KEY_READ, list.put());
    if (rc != plat::ERROR_SUCCESS) {
        Fail(40, static_cast<DWORD>(rc));
        return false;
    }
    for (DWORD i = 0;; ++i) {
        char name[260];
        DWORD n = sizeof name;
        rc = plat::RegEnumKeyEx(list.get(), i, name, &n, nullptr, nullptr, nullptr, nullptr);
        if (rc == plat::ERROR_NO_MORE_ITEMS) return false;
        if (rc != plat::ERROR_SUCCESS) {
            Fail(41, static_cast<DWORD>(rc));
            return false;
        }
        if (name[0] != '{') continue;
        plat::RegKey entry;
        rc = plat::RegOpenKeyEx(list.get(), name, 0, plat::KEY_READ, entry.put());
        if (rc == plat::ERROR_ACCESS_DENIED) continue;
        if (rc != plat::ERROR_SUCCESS) {
            Fail(42, static_cast<DWORD>(rc));
            return false;
        }
        std::string display;
        rc = ReadText(entry.get(), "DisplayName", 128, display);
        if (rc == plat::ERROR_FILE_NOT_FOUND || rc == plat::ERROR_MORE_DATA) continue;
        if (rc != plat::ERROR_SUCCESS) {
            Fail(43, static_cast<DWORD>(rc));
            return false;
        }
        if (display != "Dialvane") continue;
        rc = ReadText(entry.get(), "DisplayVersion", 32, version);
        if (rc != plat::ERROR_SUCCESS) {
            Fail(44, static_cast<DWORD>(rc));
            return false;
        }
        return true;
    }
}

int32_t GetSpecifiedInstallVersion(char* installed, char* display, const std::vector<std::string>& ids,
                                   const std::vector<std::string>& paths) {
    Progress("getSpecifiedInstallVersion Start");
    std::memset(installed, 0, kOut);
    std::memset(display, 0, kOut);
    std::vector<std::string> versions;
    for (const std::string& path : paths) {
        plat::RegKey key;
        LONG rc = plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, path.c_str(), 0, plat::KEY_READ, key.put());
        if (rc == plat::ERROR_FILE_NOT_FOUND) continue;
        if (rc != plat::ERROR_SUCCESS) return Fail(10, static_cast<DWORD>(rc));
        std::string v;
        rc = ReadText(key.get(), "DisplayVersion", 32, v);
        if (rc != plat::ERROR_SUCCESS) return Fail(11, static_cast<DWORD>(rc));
        if (kX64Mark && path.find("_x64") != std::string::npos) v += "(x64)";
        versions.push_back(v);
    }
    if (versions.empty()) return 1;
    WriteOut(display, Join(versions, ":"));

    std::vector<std::string> entries;
    for (size_t p = 0; p < ids.size() && p < paths.size(); ++p) {
        plat::RegKey key;
        LONG rc = plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, paths[p].c_str(), 0, plat::KEY_READ, key.put());
        if (rc == plat::ERROR_FILE_NOT_FOUND) continue;
        if (rc != plat::ERROR_SUCCESS) return Fail(12, static_cast<DWORD>(rc));
        std::string installVersion;
        rc = ReadText(key.get(), "InstallVersion", 32, installVersion);
        if (rc != plat::ERROR_SUCCESS) return Fail(13, static_cast<DWORD>(rc));
        std::vector<std::string> scanners;
        for (int n = 1;; ++n) {
            char keyName[16];
            std::snprintf(keyName, sizeof keyName, "SC%02d", n);
            const std::string name = IniString(ids[p].c_str(), keyName, 128);
            if (name.empty()) break;
            scanners.push_back(name);
        }
        plat::RegKey mini;
        rc = plat::RegOpenKeyEx(key.get(), "MiniDriver", 0, plat::KEY_READ, mini.put());
        if (rc == plat::ERROR_FILE_NOT_FOUND) continue;
        if (rc != plat::ERROR_SUCCESS) return Fail(14, static_cast<DWORD>(rc));
        std::string flags;
        for (size_t n = 0; n < scanners.size(); ++n) {
            std::string value;
            rc = ReadText(mini.get(), scanners[n].c_str(), 8, value);
            if (rc == plat::ERROR_FILE_NOT_FOUND) continue;
            if (rc != plat::ERROR_SUCCESS) return Fail(15, static_cast<DWORD>(rc));
            if (!value.empty() && value[0] == '1' && flags.size() + 2 <= 31) {
                char number[8];
                std::snprintf(number, sizeof number, "%02d", static_cast<int>(n + 1));
                flags += number;
            }
        }
        entries.push_back((ids[p] + ":" + installVersion + ":" + flags).substr(0, 127));
    }
    if (entries.empty()) return 1;
    std::string text = Join(entries, ";");
    std::string panel;
    if (FindPanelVersion(panel)) text += "," + panel;
    WriteOut(installed, text);
    Progress("InstallVersion Return 2");
    Progress(installed);
    Progress(display);
    return 2;
}

// The comparison of a specified version with the installed string.
int32_t VersionCheckCore(const char* specifiedText, const char* installedText, bool installerMode) {
    const std::string specified = specifiedText ? specifiedText : "";
    const std::string installed = installedText ? installedText : "";
    Progress("VersionCheck Start");
    Progress(specified);
    Progress(installed);
    if (installed.empty()) return 1;
    const std::string id = specified.substr(0, 4);
    const size_t comma = installed.find(',');
    const std::string entriesPart = installed.substr(0, comma);
    std::string installedPanel;
    if (comma != std::string::npos) {
        kvrsetup::FieldReader r(std::string_view(installed).substr(comma + 1));
        r.Next(",", installedPanel);
    }
    const size_t at = entriesPart.find(id);
    if (id.empty() || at == std::string::npos) return 1;
    kvrsetup::FieldReader entry(std::string_view(entriesPart).substr(at));
    kvrsetup::FieldReader spec(specified);
    std::string field, installedVersion, specifiedVersion;
    entry.Next(":", field);
    entry.Next(":", installedVersion);
    spec.Next(":", field);
    spec.Next(":", specifiedVersion);
    kvrsetup::Version a{}, b{};
    if (!kvrsetup::ParseVersion(installedVersion, 3, a)) return ParseFail(20);
    if (!kvrsetup::ParseVersion(specifiedVersion, 3, b)) return ParseFail(21);
    auto decide = [&](int order, int32_t equalScript, int32_t equalInstaller) -> int32_t {
        if (order < 0) {
            Progress("Versioncheck Return New Version Specified");
            return installerMode ? 2 : 1;
        }
        if (order > 0) {
            Progress("Versioncheck Return Old Version Specified");
            return installerMode ? 5 : -1;
        }
        Progress("Versioncheck Same Version Specified");
        return installerMode ? equalInstaller : equalScript;
    };
    const int32_t first = decide(kvrsetup::CompareVersions(a, b, 3), 2, 4);
    if (first != 2) return first;
    std::string specifiedFlags, specifiedPanel;
    spec.Next(",", specifiedFlags);
    spec.Next(",", specifiedPanel);
    if (kContainment) {
        std::string installedFlags;
        entry.Next(";", installedFlags);
        if (installedFlags.find(specifiedFlags) == std::string::npos) return 1;
    }
    if (specifiedPanel.empty()) return -1;
    if (installedPanel.empty()) return 1;
    if (!kvrsetup::ParseVersion(installedPanel, 4, a)) return ParseFail(22);
    if (!kvrsetup::ParseVersion(specifiedPanel, 4, b)) return ParseFail(23);
    return decide(kvrsetup::CompareVersions(a, b, 4), -1, 4);
}

}  // namespace

KVR_SETUP_EXPORT int32_t getInstallVersion(char* installed, char* display) {
    Progress("getInstallVersion Start");
    if (!installed || !display) return Fail(1, plat::ERROR_INVALID_PARAMETER);
    std::memset(installed, 0, kOut);
    std::memset(display, 0, kOut);
    std::vector<std::string> ids, paths;
    for (int n = 1;; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "PD%02d", n);
        const std::string path = IniString("PRODUCT", key, 128);
        if (path.empty()) break;
        ids.emplace_back(key);
        paths.push_back(path);
    }
    return GetSpecifiedInstallVersion(installed, display, ids, paths);
}

KVR_SETUP_EXPORT int32_t Versioncheck(const char* specified, const char* installed, int32_t) {
    return VersionCheckCore(specified, installed, false);
}

KVR_SETUP_EXPORT int32_t InstallcheckMSI(int32_t, int32_t, const char* specified) {
    const std::string text = specified ? specified : "";
    const size_t colon = text.find(':');
    const std::vector<std::string> ids{colon == std::string::npos ? std::string() : text.substr(colon + 1, 127)};
    char installed[kOut], display[kOut];
    const int32_t found = GetSpecifiedInstallVersion(installed, display, ids, {});
    if (found != 1 && found != 2) return found;
    return VersionCheckCore(specified, installed, true);
}

KVR_SETUP_EXPORT int32_t GetQCMSupportLevel() {
    char installed[kOut], display[kOut];
    const int32_t found = getInstallVersion(installed, display);
    if (found == 1) return 0;
    if (found != 2) return found;
    uint32_t lowest = 0xFFFFFFFFu;
    for (const std::string& entry : kvrsetup::SplitFields(installed, ";")) {
        const std::string section = entry.substr(0, 4);
        const std::string file = IniString(section.c_str(), "SupportFile", 64);
        if (file.empty()) return 0;
        const std::string path = kvrsetup::WindowsPath(file);
        const uint32_t level = plat::GetPrivateProfileInt("QCMSupport", "Level", 0, path.c_str());
        if (level == 0) return 0;
        if (level < lowest) lowest = level;
    }
    return static_cast<int32_t>(lowest);
}

KVR_SETUP_EXPORT int32_t MakeIssFile(int32_t, const char*, const char*) { return 1; }

KVR_SETUP_EXPORT int32_t MakeIssFileEx(int32_t, const char*, const char*, const char*, const char*) { return 1; }
