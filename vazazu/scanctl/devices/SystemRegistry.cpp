// The operating system's imaging-device entries of the maker's series, the
// per-device internal names, the previously used scanner port, the capture
// application's version and the still-image settings file.
#include "vazazu/scanctl/devices/DeviceList.h"

#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/settings/SettingsPublishing.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/config/Registry.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kSeriesPrefixes[] = {"qel-", "RN"};
constexpr char kCaptureAppKey[] = "SOFTWARE\\Korvane\\Orlami PRO";
constexpr DWORD kInternalNameBytes = 129;

// Reads a string value into buf (size bytes); true when it exists and fits.
bool QueryText(plat::HKEY key, const char* name, char* buf, DWORD size) {
    std::memset(buf, 0, size);
    DWORD type = 0, got = size - 1;
    const LONG rc = plat::RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &got);
    buf[size - 1] = '\0';
    return rc == plat::ERROR_SUCCESS;
}

// A zero-filled wide copy (two bytes per character plus four), widened
// character by character; null without memory.
WCHAR* WidenCopy(const char* text) {
    const size_t n = std::strlen(text);
    auto* w = static_cast<WCHAR*>(std::calloc(1, n * 2 + 4));
    if (!w) return nullptr;
    for (size_t i = 0; i < n; ++i) w[i] = static_cast<unsigned char>(text[i]);
    return w;
}

void FreeEntry(ImagingDeviceEntry& e) {
    std::free(e.vendor);
    std::free(e.createFileName);
    std::free(e.friendlyName);
    e.vendor = e.createFileName = e.friendlyName = nullptr;
}

}  // namespace

void ReadPrevUsedScannerPort(ScannerPortRecord* port) {
    if (!port) return;
    *port = {0xFFFF, 255, 255};
    plat::HKEY key = nullptr;
    if (plat::RegOpenKeyEx(plat::HKEY_USERS, kPrevUsedKey, 0, plat::KEY_READ, &key) != plat::ERROR_SUCCESS) return;
    WORD words[3] = {};
    DWORD type = 0, size = sizeof words;
    if (plat::RegQueryValueEx(key, kPrevUsedValue, nullptr, &type, reinterpret_cast<BYTE*>(words), &size) ==
            plat::ERROR_SUCCESS &&
        type == plat::REG_BINARY && size == sizeof words)
        *port = {words[0], words[1], words[2]};
    plat::RegCloseKey(key);
}

int IsMakerScannerName(const char* text) {
    if (!text) return 0;
    const std::string_view s(text);
    for (const char* prefix : kSeriesPrefixes) {
        const std::string_view p(prefix);
        if (s.size() >= p.size() && plat::EqualsNoCase(s.substr(0, p.size()), p)) return 1;
    }
    return 0;
}

int EnumerateImagingDevices(ImagingDeviceEntry** list, int* count) {
    if (!list || !count) return 1;
    *count = 0;
    *list = nullptr;
    plat::RegKey classKey;
    if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, kImagingClassKey, 0, plat::KEY_READ, classKey.put()) !=
        plat::ERROR_SUCCESS)
        return 1;
    for (DWORD index = 0; *count < kMaxImagingDevices; ++index) {
        char name[261];
        DWORD nameLength = sizeof name;
        const LONG rc = plat::RegEnumKeyEx(classKey.get(), index, name, &nameLength, nullptr, nullptr, nullptr, nullptr);
        if (rc == plat::ERROR_NO_MORE_ITEMS) break;
        if (rc != plat::ERROR_SUCCESS) return 1;
        const std::string path = std::string(kImagingClassKey).append("\\").append(name);
        plat::RegKey sub;
        if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, path.c_str(), 0, plat::KEY_READ, sub.put()) !=
            plat::ERROR_SUCCESS)
            return 0;
        char friendly[261], createFile[65], vendor[65];
        const bool taken = QueryText(sub.get(), "FriendlyName", friendly, sizeof friendly) &&
                           IsMakerScannerName(friendly) &&
                           QueryText(sub.get(), "CreateFileName", createFile, sizeof createFile) &&
                           createFile[0] == '\\' && QueryText(sub.get(), "Vendor", vendor, sizeof vendor);
        sub.reset();
        if (!taken) continue;
        if (!*list) {
            *list = static_cast<ImagingDeviceEntry*>(std::calloc(kMaxImagingDevices, sizeof(ImagingDeviceEntry)));
            if (!*list) return 1;
        }
        ImagingDeviceEntry& e = (*list)[*count];
        e.friendlyName = WidenCopy(friendly);
        e.vendor = WidenCopy(vendor);
        e.createFileName = WidenCopy(createFile);
        if (!e.friendlyName || !e.vendor || !e.createFileName) {
            FreeEntry(e);
            return 1;
        }
        // The key path field is fixed: a longer subkey name is cut to fit.
        const std::string keyPath = std::string(kImagingClassGuid).append("\\").append(name);
        const size_t n = std::min(keyPath.size(), std::size(e.keyPath) - 1);
        for (size_t i = 0; i < n; ++i) e.keyPath[i] = static_cast<unsigned char>(keyPath[i]);
        ++*count;
    }
    return 0;
}

int FreeImagingDeviceList(int count, ImagingDeviceEntry* list) {
    if (list) {
        for (int i = 0; i < count && i < kMaxImagingDevices; ++i) FreeEntry(list[i]);
        std::free(list);
    }
    return 1;
}

void WriteInternalName(const char* text, const char* displayName) {
    if (!text) throw ScanctlFailure{plat::E_FAIL};
    plat::RegKey key;
    if (plat::RegCreateKeyEx(plat::HKEY_USERS, kInternalNameKey, 0, nullptr, plat::REG_OPTION_NON_VOLATILE,
                             plat::KEY_ALL_ACCESS, nullptr, key.put(), nullptr) != plat::ERROR_SUCCESS)
        return;
    plat::RegSetValueEx(key.get(), displayName, 0, plat::REG_SZ, reinterpret_cast<const BYTE*>(text),
                        static_cast<DWORD>(std::strlen(text) + 1));
}

void ReadInternalName(char* buffer, const char* displayName) {
    if (!buffer) return;
    std::memset(buffer, 0, kInternalNameBytes);
    plat::RegKey key;
    if (plat::RegOpenKeyEx(plat::HKEY_USERS, kInternalNameKey, 0, plat::KEY_READ, key.put()) != plat::ERROR_SUCCESS)
        return;
    DWORD type = 0, size = kInternalNameBytes;
    if (plat::RegQueryValueEx(key.get(), displayName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
        plat::ERROR_SUCCESS)
        std::memset(buffer, 0, kInternalNameBytes);  // a value too long for the buffer counts as missing
    buffer[kInternalNameBytes - 1] = '\0';
}

double ReadCaptureAppVersion() {
    plat::RegKey key;
    if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, kCaptureAppKey, 0, plat::KEY_READ, key.put()) !=
        plat::ERROR_SUCCESS)
        return -1;
    char text[65];
    if (!QueryText(key.get(), "Version", text, sizeof text)) return 0;
    const char* p = text;
    if (*p == 'V' || *p == 'v') ++p;
    double value = 0;
    if (std::from_chars(p, p + std::strlen(p), value).ec != std::errc()) return 0;
    return value;
}

std::string StiIniSettingsPath() {
    const std::string windows = plat::StateFolder("Windows");
    const std::string second = plat::JoinPath(windows, "kvrtwsti2.ini");
    if (plat::FileExists(second) && !plat::DirectoryExists(second)) return second;
    return plat::JoinPath(windows, "kvrtwsti.ini");
}

WORD ApplyStiIniSettings() {
    const std::string path = StiIniSettingsPath();
    // The user's per-device file is deleted so that the save builds it afresh.
    GetDeviceIniPath(g_SettingsPath.c_str(), 0x10);
    LoadSettingsFromIni(path.c_str(), 0);
    SaveSettingsToIni(5);
    PublishSettingsToCaps(0, 0, &WorkingParam);
    return ResetVolatileCapabilities();
}
