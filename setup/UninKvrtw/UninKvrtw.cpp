// UninKvrtw: removes what the two older driver generations left on a
// machine (registry entries, still-image class entries, class
// registrations, files, setup-information files, the old data-source
// folder and per-user settings files). Nothing is reported to the user;
// every step goes on whatever the previous one found.
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/SystemInfo.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/config/Ini.h"
#include "platform/config/Registry.h"
#include "platform/msi/Msi.h"
#include "platform/setupapi/SetupApi.h"
#include "platform/window/Window.h"
#include "setup/UninKvrtw/RemovalData.h"
#include "setup/common/Exports.h"
#include "setup/common/FileOps.h"
#include "setup/common/SetupPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace uninkvrtw {
namespace {

namespace fs = std::filesystem;

constexpr plat::UINT WM_CLOSE = 0x0010;
constexpr plat::DWORD kSendBoundMs = 5000;
constexpr char kClassKeyNt[] = "System\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";
constexpr char kClassKey9x[] = "System\\CurrentControlSet\\Services\\Class\\Image";
constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run";

// The systems of the Windows family this one stands for: the NT line at the
// version GetOsVersion gives (never Windows 95/98/Me).
bool IsNt() { return true; }
bool IsNt5OrLater() { return plat::GetOsVersion().major >= 5; }
bool Is9x() { return !IsNt(); }
bool IsSupported() {
    // Windows 98 and Me, or Windows NT 5.0 and later.
    const plat::OsVersion v = plat::GetOsVersion();
    return IsNt() ? v.major >= 5 : v.minor != 0;
}

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The files of a folder whose names match a pattern (no sub-folders).
std::vector<std::string> MatchingFiles(const std::string& folder, const char* pattern) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ec2;
        if (it->is_directory(ec2)) continue;
        const std::string name = it->path().filename().string();
        if (kvrsetup::MatchesNoCase(name, pattern)) names.push_back(name);
    }
    return names;
}

bool DeleteFile(const std::string& path) { return kvrsetup::DeleteFileWin(path); }

void CloseWindowTitled(const char* className, const char* title) {
    plat::HWND w = plat::FindWindow(className, title);
    if (!w) return;
    plat::SendMessageTimeout(w, WM_CLOSE, 0, 0, kSendBoundMs, nullptr);
    plat::Sleep(1000);
}

// Deletes a key with all its sub-keys: the first sub-key again and again,
// its sub-keys first, until none is left or a deletion fails; then the key.
void DeleteKeyTree(plat::HKEY parent, const std::string& path) {
    {
        plat::RegKey key;
        if (plat::RegOpenKeyEx(parent, path.c_str(), 0, plat::KEY_ALL_ACCESS, key.put()) != plat::ERROR_SUCCESS) return;
        for (;;) {
            char name[256];
            plat::DWORD n = sizeof name;
            if (plat::RegEnumKeyEx(key.get(), 0, name, &n, nullptr, nullptr, nullptr, nullptr) != plat::ERROR_SUCCESS) break;
            const std::string sub = path + "\\" + name;
            DeleteKeyTree(parent, sub);
            plat::RegKey still;
            if (plat::RegOpenKeyEx(parent, sub.c_str(), 0, plat::KEY_READ, still.put()) == plat::ERROR_SUCCESS) break;
        }
    }
    plat::RegDeleteKey(parent, path.c_str());
}

void DeleteEnumKeys(const Generation& g) {
    if (!Is9x()) return;
    for (const char* const* id = g.scsiIds; *id; ++id)
        DeleteKeyTree(plat::HKEY_LOCAL_MACHINE, std::string("Enum\\SCSI\\") + *id);
    for (const char* const* id = g.usbIds; *id; ++id)
        DeleteKeyTree(plat::HKEY_LOCAL_MACHINE, std::string("Enum\\USB\\") + *id);
}

void DeleteClassRegistrations(const Generation& g) {
    for (const char* const* id = g.classIds; *id; ++id)
        DeleteKeyTree(plat::HKEY_CLASSES_ROOT, std::string("CLSID\\") + *id);
}

// The still-image class entries whose "USDClass" is one of the generation's.
void DeleteClassEntries(const Generation& g) {
    const char* classKey = IsNt() ? kClassKeyNt : kClassKey9x;
    plat::RegKey key;
    if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, classKey, 0, plat::KEY_ALL_ACCESS, key.put()) != plat::ERROR_SUCCESS)
        return;
    std::vector<std::string> noted;
    for (plat::DWORD i = 0; i < 10000; ++i) {
        char name[256];
        plat::DWORD n = sizeof name;
        if (plat::RegEnumKeyEx(key.get(), i, name, &n, nullptr, nullptr, nullptr, nullptr) != plat::ERROR_SUCCESS) break;
        plat::RegKey entry;
        if (plat::RegOpenKeyEx(key.get(), name, 0, plat::KEY_QUERY_VALUE, entry.put()) != plat::ERROR_SUCCESS) continue;
        char usd[65] = {};
        plat::DWORD size = 64;
        if (plat::RegQueryValueEx(entry.get(), "USDClass", nullptr, nullptr, reinterpret_cast<plat::BYTE*>(usd), &size) !=
            plat::ERROR_SUCCESS)
            continue;
        for (const char* const* id = g.classIds; *id; ++id)
            if (plat::EqualsNoCase(usd, *id)) {
                noted.push_back(plat::Cat({classKey, "\\", name}));
                break;
            }
    }
    key.reset();
    for (const std::string& path : noted) DeleteKeyTree(plat::HKEY_LOCAL_MACHINE, path);
}

void DeleteRunValue(const char* name) {
    plat::RegKey run;
    if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, kRunKey, 0, plat::KEY_SET_VALUE, run.put()) == plat::ERROR_SUCCESS)
        plat::RegDeleteValue(run.get(), name);
}

void DeleteWindowsFiles(const Generation& g) {
    for (const char* const* f = g.windowsFiles; *f; ++f) {
        const std::string path = kvrsetup::WindowsPath(*f);
        if (plat::FileExists(path)) DeleteFile(path);
    }
}

void DeleteSystemFiles(const Generation& g) {
    const std::string system = kvrsetup::SystemFolder();
    for (const char* const* f = g.systemFiles; *f; ++f) {
        const std::string path = kvrsetup::ResolveBelow(system, *f);
        if (plat::FileExists(path)) DeleteFile(path);
    }
    if (IsNt()) {
        // Windows deletes these at the next restart because they are in use;
        // a file in use can be removed at once here.
        for (const char* const* f = g.systemFilesAtRestart; *f; ++f) {
            const std::string path = kvrsetup::ResolveBelow(system, *f);
            if (plat::FileExists(path)) DeleteFile(path);
        }
        return;
    }
    const std::string wininit = kvrsetup::WindowsPath("WININIT.INI");
    for (const char* const* f = g.systemFilesAtRestart; *f; ++f) {
        const std::string path = kvrsetup::ResolveBelow(system, *f);
        if (!plat::FileExists(path)) continue;
        const bool fresh = !plat::FileExists(wininit);
        if (std::FILE* out = std::fopen(wininit.c_str(), "ab")) {
            if (fresh) std::fputs("[rename]\r\n", out);
            std::fprintf(out, "NUL = %s\n", path.c_str());
            std::fclose(out);
        }
    }
}

// Deletes an INF file and its precompiled form (the same name with "PNF").
void DeleteInfAndPnf(const std::string& folder, const std::string& name) {
    DeleteFile(folder + name);
    const size_t dot = name.rfind('.');
    DeleteFile(folder + (dot == std::string::npos ? name : name.substr(0, dot)) + ".PNF");
    DeleteFile(folder + (dot == std::string::npos ? name : name.substr(0, dot)) + ".pnf");
}

void DeleteInfFiles(const Generation& g, bool zorq) {
    if (Is9x()) {
        for (const char* const* f = g.infFiles9x; *f; ++f) {
            const std::string path = kvrsetup::WindowsPath(*f);
            if (plat::FileExists(path)) DeleteFile(path);
        }
        return;
    }
    const std::string folder = WithSlash(plat::InfFolder());
    for (const std::string& name : MatchingFiles(folder, "oem*.inf")) {
        const std::string path = folder + name;
        char text[64] = {};
        bool match = false;
        if (zorq) {
            plat::GetPrivateProfileString("Zorqasusd.Scanner", "SubClass", "", text, 31, path.c_str());
            match = text[0] != '\0';
        } else {
            plat::GetPrivateProfileString("Version", "INFINFO", "", text, sizeof text, path.c_str());
            match = std::string(text) == "Korvane_STI_TWAIN_INF";
        }
        if (match) DeleteInfAndPnf(folder, name);
    }
}

void CloseRunningTools() {
    for (const char* title : {"Korvane Scanner Tool", "panelapp", "KvrtwSetup"}) CloseWindowTitled(nullptr, title);
}

// "kvrtw*.ini" in every user profile's settings folder.
void CleanUserSettings() {
    char user[256];
    plat::DWORD size = sizeof user;
    if (!plat::GetUserNameA(user, &size)) return;
    const std::string appData = plat::GetSpecialFolder(plat::SpecialFolder::RoamingAppData);
    const size_t at = appData.find(user);
    if (at == std::string::npos || !*user) return;
    const std::string root = appData.substr(0, at);
    std::string rest = appData.substr(at + std::strlen(user));
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string profile = it->path().filename().string();
        std::error_code ec2;
        if (profile.empty() || profile[0] == '.' || !it->is_directory(ec2)) continue;
        const std::string base = plat::JoinPath(plat::JoinPath(root, profile), rest);
        const std::string folder = kvrsetup::ResolveBelow(base, "Korvane\\kvrtwain");
        if (!plat::DirectoryExists(folder)) continue;
        const std::vector<std::string> files = MatchingFiles(folder, "kvrtw*.ini");
        for (const std::string& f : files) DeleteFile(plat::JoinPath(folder, f));
        if (!files.empty()) ::rmdir(folder.c_str());
    }
}

// Deletes every file matching the pattern except `keep`; stops at the first
// file that cannot be deleted.
void DeletePass(const std::string& folder, const char* pattern, const char* keep) {
    for (const std::string& name : MatchingFiles(folder, pattern)) {
        if (keep && plat::EqualsNoCase(name, keep)) continue;
        if (!DeleteFile(plat::JoinPath(folder, name))) return;
    }
}

}  // namespace

void CleanDataSourceFolder(plat::DWORD mode) {
    const std::string folder = kvrsetup::WindowsPath("Twain_32\\Kvrscan32");
    DeletePass(folder, "*.cfg", nullptr);
    DeletePass(folder, "*.ds", "kvrsi32.ds");
    DeletePass(folder, "*.gid", nullptr);
    if (mode != 0) return;
    if (IsNt() && IsNt5OrLater()) {
        CleanUserSettings();
    } else if (Is9x()) {
        const std::string windows = kvrsetup::WindowsFolder();
        for (const std::string& name : MatchingFiles(windows, "kvrtw*.ini")) DeleteFile(plat::JoinPath(windows, name));
    }
}

int RemoveZorq() {
    if (!IsSupported()) return 0;
    const Generation& g = Zorq();
    CloseWindowTitled(g.setupWindowClass, g.setupWindowTitle);
    DeleteEnumKeys(g);
    DeleteClassRegistrations(g);
    DeleteClassEntries(g);
    DeleteRunValue(g.runValue);
    const std::string folder = kvrsetup::WindowsPath(std::string("Twain_32\\") + g.dataSourceFolder);
    for (const std::string& name : MatchingFiles(folder, "*"))
        if (!plat::EqualsNoCase(name, "LASTSCAN.TXT")) DeleteFile(plat::JoinPath(folder, name));
    ::rmdir(folder.c_str());
    DeleteWindowsFiles(g);
    DeleteSystemFiles(g);
    DeleteInfFiles(g, true);
    return 1;
}

int RemoveKvr() {
    if (!IsSupported()) return 0;
    const Generation& g = Kvr();
    DeleteEnumKeys(g);
    DeleteClassRegistrations(g);
    DeleteClassEntries(g);
    DeleteWindowsFiles(g);
    DeleteSystemFiles(g);
    DeleteInfFiles(g, false);
    return 1;
}

void CloseTools() { CloseRunningTools(); }

}  // namespace uninkvrtw

KVR_SETUP_EXPORT int UninstInitialize(plat::DWORD, plat::DWORD, plat::DWORD mode) {
    uninkvrtw::CloseTools();
    uninkvrtw::CleanDataSourceFolder(mode);
    return 0;
}

KVR_SETUP_EXPORT plat::UINT UninstInitialize_WI(plat::MSIHANDLE install) {
    char text[17] = {};
    plat::DWORD length = sizeof text;
    const plat::UINT rc = MsiGetPropertyA(install, "UNINSTINITIAL_STR", text, &length);
    if (rc != plat::ERROR_SUCCESS) return rc;
    UninstInitialize(0, 0, static_cast<plat::DWORD>(std::strtoul(text, nullptr, 10)));
    return 0;
}

KVR_SETUP_EXPORT int UninstUnInitialize(plat::DWORD, plat::DWORD, plat::DWORD) { return 0; }

KVR_SETUP_EXPORT int UninstCheckExecute(plat::DWORD) {
    uninkvrtw::CloseTools();
    return 1;
}

KVR_SETUP_EXPORT int rztus_UninstZorq() { return uninkvrtw::RemoveZorq(); }

KVR_SETUP_EXPORT int rztus_UninstKvr() { return uninkvrtw::RemoveKvr(); }
