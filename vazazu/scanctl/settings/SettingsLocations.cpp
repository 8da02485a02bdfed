// Settings file path, language library, registry values and cache mode.
#include "vazazu/scanctl/settings/SettingsLocations.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"

#include "platform/base/Errors.h"
#include "platform/base/Locale.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/config/Ini.h"
#include "platform/config/Registry.h"
#include "platform/module/Module.h"
#include "platform/twain/Twain.h"

#include <dirent.h>
#include <fnmatch.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

int SettingsFileMissing = 0;
std::string LanguageCode;
plat::HINSTANCE__* LanguageLibrary = nullptr;
std::string CurrentScannerName;
std::string CurrentDeviceName;

namespace {

bool g_deviceIniSwitchCleared = false;

struct RootPrefix {
    const char* text;
    size_t length;
    plat::HKEY root;
};

// Tried in this order, each compared case-sensitively over its own length.
const RootPrefix kRootPrefixes[] = {
    {"HKEY_LOCAL_MACHINE\\", 19, plat::HKEY_LOCAL_MACHINE},
    {"HKEY_CLASSES_ROOT\\", 18, plat::HKEY_CLASSES_ROOT},
    {"HKEY_CURRENT_USER\\", 18, plat::HKEY_CURRENT_USER},
    {"HKEY_USERS\\", 11, plat::HKEY_USERS},
    {"HKEY_PERFORMANCE_DATA\\", 22, plat::HKEY_PERFORMANCE_DATA},
};

bool IsFile(const std::string& path) { return plat::FileExists(path) && !plat::DirectoryExists(path); }

// A language code names a file in the module's folder: only letters and
// digits may reach the file name, so the code cannot lead elsewhere.
bool IsPlainCode(const std::string& code) {
    return !code.empty() && std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalnum(c); });
}

// The first file of folder whose name matches pattern ('*' and '?', without
// regard to case, as the system's file search matches); "" when none.
std::string FindFirstMatching(const std::string& folder, const std::string& pattern) {
    std::string found;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            const std::string path = plat::JoinPath(folder, e->d_name);
            if (fnmatch(pattern.c_str(), e->d_name, FNM_CASEFOLD) == 0 && IsFile(path)) {
                found = path;
                break;
            }
        }
        closedir(dir);
    }
    return found;
}

}  // namespace

void ClearDeviceIniSwitch() { g_deviceIniSwitchCleared = true; }

bool IsPerDeviceMode() { return ScanctlModule().loadedAsLibrary && !g_deviceIniSwitchCleared; }

std::string SettingsFolder() {
    const std::string local = plat::GetSpecialFolder(plat::SpecialFolder::LocalAppData);
    return plat::JoinPath(plat::JoinPath(local, "Korvane"), "onxvazazu") + "/";
}

int GetDeviceIniPath(const char* defaultPath, uint32_t flags) {
    const std::string folder = SettingsFolder();
    std::string name;
    if (IsPerDeviceMode()) {
        // A device number of 0 names no instance; it counts as the first.
        const unsigned instance = ScannerInfo.NumSameScanners > 0 ? ScannerInfo.NumSameScanners - 1u : 0u;
        char text[32];
        std::snprintf(text, sizeof text, "KVRTW%02u%02u.INI", unsigned{ScannerInfo.ScannerID}, instance);
        name = text;
    } else {
        // Only the file name of the default path counts; its folder is not used.
        name = plat::BaseName(plat::ToNativePath(defaultPath ? defaultPath : ""));
        if (name.empty() || name == "." || name == "..") name = "Kvrtw32.ini";
    }
    const std::string path = folder + name;
    if ((flags & 0x10) != 0 && IsFile(path)) std::remove(path.c_str());
    if (!IsFile(path)) {
        SettingsFileMissing = 1;
        plat::CreateDirectories(folder);  // failures are ignored: a later save reports them
    }
    g_SettingsPath = path;
    return static_cast<int>(path.size() + 1);
}

plat::HINSTANCE__* LoadLanguageResourceDll() {
    char code[5] = {};
    plat::GetPrivateProfileStringA("Common", "PageCode", "", code, sizeof code, g_SettingsPath.c_str());
    if (code[0] == '\0') std::snprintf(code, sizeof code, "%04X", unsigned{plat::GetUserDefaultLangID()});
    LanguageCode.assign(code, strnlen(code, 4));

    const std::string folder = ScanctlModule().moduleFolder;
    plat::HMODULE library = nullptr;
    if (IsPlainCode(LanguageCode) && !folder.empty()) {
        library = plat::LoadLibraryA(plat::JoinPath(folder, plat::MapModuleName("KVRTW" + LanguageCode + ".DLL")).c_str());
        if (!library && LanguageCode.size() >= 2) {
            const std::string pattern = "KVRTW*" + LanguageCode.substr(LanguageCode.size() - 2) + ".DLL";
            const std::string match = FindFirstMatching(folder, plat::MapModuleName(pattern));
            if (!match.empty()) library = plat::LoadLibraryA(match.c_str());
        }
    }
    if (LanguageLibrary && LanguageLibrary != library) plat::FreeLibrary(LanguageLibrary);
    LanguageLibrary = library;
    return library;
}

void FreeLanguageResourceDll() {
    if (LanguageLibrary) plat::FreeLibrary(LanguageLibrary);
    LanguageLibrary = nullptr;
}

size_t SkipMakerPrefix() {
    const std::string& name = CurrentDeviceName;
    if (name.size() < 7 || strncasecmp(name.c_str(), "Korvane", 7) != 0) return 0;
    size_t offset = 7;
    while (offset < name.size() && name[offset] == ' ') ++offset;
    return offset;
}

int ParseRegistryPath(const char* fullPath, std::string* subKey, plat::HKEY__** root) {
    if (!fullPath) return 0;
    const std::string_view path(fullPath);
    for (const RootPrefix& p : kRootPrefixes) {
        if (path.compare(0, p.length, p.text, p.length) != 0) continue;
        std::string rest(path);
        for (size_t at = rest.find(p.text); at != std::string::npos; at = rest.find(p.text, at))
            rest.erase(at, p.length);
        if (subKey) *subKey = rest;
        if (root) *root = p.root;
        return 1;
    }
    return 0;
}

DWORD ReadRegistryDword(DWORD def, const char* fullPath, int* defaultUsed) {
    if (defaultUsed) *defaultUsed = 1;
    std::string subKey;
    plat::HKEY root = nullptr;
    if (!ParseRegistryPath(fullPath, &subKey, &root)) return def;
    plat::RegKey key;
    if (plat::RegOpenKeyExA(root, subKey.c_str(), 0, plat::KEY_READ, key.put()) != plat::ERROR_SUCCESS) return def;
    DWORD value = 0, type = 0, size = sizeof value;
    if (plat::RegQueryValueExA(key.get(), CurrentScannerName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value),
                               &size) != plat::ERROR_SUCCESS ||
        type != plat::REG_DWORD)
        return def;
    if (defaultUsed) *defaultUsed = 0;
    return value;
}

int WriteRegistryDword(const char* fullPath, DWORD value) {
    std::string subKey;
    plat::HKEY root = nullptr;
    if (!ParseRegistryPath(fullPath, &subKey, &root)) return 0;
    plat::RegKey key;
    if (plat::RegCreateKeyExA(root, subKey.c_str(), 0, nullptr, plat::REG_OPTION_NON_VOLATILE, 0x2001F, nullptr,
                              key.put(), nullptr) != plat::ERROR_SUCCESS)
        return 0;
    plat::RegSetValueExA(key.get(), CurrentScannerName.c_str(), 0, plat::REG_DWORD,
                         reinterpret_cast<const BYTE*>(&value), sizeof value);
    return 1;
}

void SavePrevUsedScannerPort() {
    plat::RegKey key;
    if (plat::RegCreateKeyExA(plat::HKEY_USERS, kPrevUsedKey, 0, nullptr, plat::REG_OPTION_NON_VOLATILE,
                              plat::KEY_ALL_ACCESS, nullptr, key.put(), nullptr) != plat::ERROR_SUCCESS)
        return;
    const WORD words[3] = {SelectedDevice[0].modelId, SelectedDevice[0].hostAdapter, SelectedDevice[0].target};
    plat::RegSetValueExA(key.get(), kPrevUsedValue, 0, plat::REG_BINARY, reinterpret_cast<const BYTE*>(words),
                         sizeof words);
}

int IsAdfSelectedWithType() { return WorkingParam.PaperSupply == 0 && WorkingParam.JobSeparation != 0 ? 1 : 0; }

namespace {

// The cache mode last worked out, for the read cancel: it runs beside a
// transfer that holds the DS lock and may not read the settings stores that
// transfer writes. The mode is fixed from the enable on, which works it out.
std::atomic<WORD> g_lastCacheModeWorkedOut{0};

WORD WorkOutCacheMode() {
    const bool multiImage = (GetImageOutputMode() & (kOutputModeFlag8000 | kOutputModeFlag4000)) != 0;
    const ImageSlotParam& w = WorkingParam;
    if (w.PaperSupply != 0 && !multiImage) return 0;
    WORD mode = 0;
    if (w.ReadAhead == 2) {
        mode = 2;
    } else if (model::BufferedRead() != 0 && w.HardwareCache != 0) {
        mode = 4;
    } else if (w.ReadAhead == 1) {
        mode = 1;
        if (CapEntryPoints[kEntry_CAP_GetSettingData] != nullptr) {
            DWORD orientation = 0;
            supportlib::CAP_GetSettingData(ICAP_ORIENTATION, &orientation);
            if (orientation == 3) mode = 2;  // a 270-degree turn needs the whole page in memory
        }
    }
    if (multiImage && mode == 0) mode = 2;
    return mode;
}

}  // namespace

WORD GetCacheMode() {
    const WORD mode = WorkOutCacheMode();
    g_lastCacheModeWorkedOut.store(mode, std::memory_order_relaxed);
    return mode;
}

WORD LastCacheMode() { return g_lastCacheModeWorkedOut.load(std::memory_order_relaxed); }
