// KvrStDP64: adds the mini-driver folder to the device search path of the
// system ("DevicePath" of SOFTWARE\Microsoft\Windows\CurrentVersion). Reads
// no command line; ends with 1.
#include "platform/base/Errors.h"
#include "platform/base/SystemInfo.h"
#include "platform/base/Text.h"
#include "platform/config/Registry.h"
#include "setup/common/SetupPaths.h"

#include <string>
#include <vector>

namespace {

constexpr char kKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

// Whether folder is in the list: a match of the upper-cased texts that is
// followed by ';' or the end (the start of a longer folder name is none).
bool Listed(const std::string& list, const std::string& folder) {
    const std::string hay = plat::ToUpperAscii(list), needle = plat::ToUpperAscii(folder);
    for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) {
        const size_t end = at + needle.size();
        if (end == hay.size() || hay[end] == ';') return true;
    }
    return false;
}

}  // namespace

int main() {
    std::string folder = kvrsetup::WindowsFolder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    folder += "kvrmini";
    const plat::OsVersion v = plat::GetOsVersion();
    if (v.major < 5) return 1;
    plat::RegKey key;
    if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, kKey, 0, plat::KEY_QUERY_VALUE | plat::KEY_SET_VALUE, key.put()) !=
        plat::ERROR_SUCCESS)
        return 1;
    DWORD type = plat::REG_EXPAND_SZ, size = 0;
    std::string list;
    if (plat::RegQueryValueEx(key.get(), "DevicePath", nullptr, &type, nullptr, &size) == plat::ERROR_SUCCESS && size) {
        std::vector<char> data(size + 1, '\0');
        if (plat::RegQueryValueEx(key.get(), "DevicePath", nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) ==
            plat::ERROR_SUCCESS)
            list.assign(data.data());
    } else {
        type = plat::REG_EXPAND_SZ;
    }
    if (Listed(list, folder)) return 1;
    if (!list.empty() && list.back() != ';') list += ';';
    list += folder;
    plat::RegSetValueEx(key.get(), "DevicePath", 0, type, reinterpret_cast<const BYTE*>(list.c_str()),
                        static_cast<DWORD>(list.size() + 1));
    return 1;
}
