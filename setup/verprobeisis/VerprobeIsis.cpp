// verprobeisis: the version checks of the ISIS driver family. Its products
// are named in "verprobeisis.ini" (the newer of the copies beside the
// library and in the maker's folder) by product code and product name and
// found in the uninstall list; the central administration's file version
// is the second answer. MakeIssFile and MakeIssFileEx write the family's
// response file.
#include "platform/base/DebugOutput.h"
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/config/Ini.h"
#include "platform/config/Registry.h"
#include "platform/module/Module.h"
#include "platform/module/VersionInfo.h"
#include "setup/common/Exports.h"
#include "setup/common/ResponseFile.h"
#include "setup/common/SetupPaths.h"
#include "setup/common/VersionText.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using plat::DWORD;
using plat::LONG;

// Failure codes carry the trace site in their low bits, so a caller can tell where a check failed:
// site 12 gives 0x8000000C. Both bases are negative as int32_t and cannot be mixed up with the
// answers 1 and 2.
constexpr int32_t kFailure = static_cast<int32_t>(0x80000000u);
constexpr int32_t kParseFailure = static_cast<int32_t>(0xC0000000u);
constexpr size_t kOut = 512;
constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr char kEnvironmentKey[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr char kCentralAdmin[] = "Zorq_QELSCANNER_CentralAdmin";
constexpr char kUnknown[] = "???";

char g_trace[128];

int Trace(int site, DWORD error) {
    std::snprintf(g_trace, sizeof g_trace, ">>verprobeisis,%d,ERROR:0x%08x", site, static_cast<unsigned>(error));
    plat::OutputDebugStringA(g_trace);
    return site;
}

// Both folders end in a slash, because callers append a file name directly.
std::string LibraryFolder() { return plat::ThisModuleFolder() + "/"; }
std::string MakerFolder() { return kvrsetup::WindowsPath("PRUXEND\\Korvane") + "/"; }

// The size counts the terminator, so 128 gives at most 127 characters. A missing file, section or
// key and an empty value all give "".
std::string IniValue(const std::string& ini, const char* section, const char* key, DWORD size) {
    std::vector<char> buf(size, '\0');
    plat::GetPrivateProfileString(section, key, "", buf.data(), size, ini.c_str());
    return buf.data();
}

// The version of an INI copy: three numbers with an optional fourth after
// a full stop or a colon (0 when missing).
bool ParseIniVersion(const std::string& text, kvrsetup::Version& v) {
    // "1.2.3:4" gives 1, 2, 3, 4 and "1.2.3" gives 1, 2, 3, 0. Fields after the fourth are
    // ignored, and one that is not a number fails the whole text.
    const std::vector<std::string> parts = kvrsetup::SplitFields(text, ".:");
    if (parts.size() < 3) return false;
    v = {0, 0, 0, 0};
    for (size_t i = 0; i < parts.size() && i < 4; ++i)
        if (!kvrsetup::ParseUnsigned(parts[i], v[i])) return false;
    return true;
}

// The INI copy to use: "" when none can be chosen (traced when neither has
// a version).
std::string ChooseIni() {
    // A copy counts only through its FileVersion, so one without that value is treated like one
    // that does not exist.
    const std::string library = LibraryFolder() + "verprobeisis.ini";
    const std::string maker = kvrsetup::ResolveBelow(MakerFolder(), "verprobeisis.ini");
    const std::string lv = IniValue(library, "File_Info", "FileVersion", 32);
    const std::string mv = IniValue(maker, "File_Info", "FileVersion", 32);
    if (lv.empty()) {
        if (!mv.empty()) return maker;
        Trace(1, plat::ERROR_FILE_NOT_FOUND);
        return {};
    }
    if (mv.empty()) return library;
    kvrsetup::Version a{}, b{};
    // A library version that cannot be parsed ends the choice with "" and no trace; an unparsable
    // maker version merely leaves the library's copy in use.
    if (!ParseIniVersion(lv, a)) return {};
    // The maker's copy must be strictly newer. For 1.0.2 against 1.0.2:0 the four numbers are
    // equal and the library's copy is taken.
    if (ParseIniVersion(mv, b) && kvrsetup::CompareVersions(b, a, 4) > 0) return maker;
    return library;
}

// The buffer has one byte more than the registry may fill, so text stored without a terminator
// still ends. A value longer than "size" gives an error, and "out" is left alone.
LONG ReadText(plat::HKEY key, const char* name, DWORD size, std::string& out) {
    std::vector<char> buf(size + 1, '\0');
    DWORD n = size;
    const LONG rc = plat::RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<plat::BYTE*>(buf.data()), &n);
    if (rc == plat::ERROR_SUCCESS) out.assign(buf.data(), ::strnlen(buf.data(), n));
    return rc;
}

// The central-administration environment value: 0 with the value ("???"
// when it is not set), or the failing registry error.
LONG CentralAdminValue(std::string& value) {
    plat::RegKey key;
    LONG rc = plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, kEnvironmentKey, 0, plat::KEY_READ, key.put());
    if (rc != plat::ERROR_SUCCESS) return rc;
    rc = ReadText(key.get(), kCentralAdmin, 32, value);
    if (rc == plat::ERROR_FILE_NOT_FOUND) {
        value = kUnknown;
        return plat::ERROR_SUCCESS;
    }
    return rc;
}

// The product version of a file ("1, 0, 2, 1" becomes "1.0.2.1"); false
// when it has none.
bool ProductVersion(const std::string& path, std::string& out) {
    const std::u16string file = plat::Utf8ToUtf16(path);
    const DWORD size = plat::GetFileVersionInfoSizeW(file.c_str(), nullptr);
    if (!size) return false;
    std::vector<char> block(size);
    void* data = nullptr;
    plat::UINT length = 0;
    // The translation entry is a pair of 16-bit numbers, language and code page, so fewer than 4
    // bytes cannot be used.
    if (!plat::GetFileVersionInfoW(file.c_str(), 0, size, block.data()) ||
        !plat::VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &data, &length) || length < 4)
        return false;
    const auto* pair = static_cast<const uint16_t*>(data);
    char sub[64];
    // The pair names the string table in hexadecimal: 0x0409 and 0x04b0 give
    // "\StringFileInfo\040904b0\ProductVersion". Only the first pair of the list is tried.
    std::snprintf(sub, sizeof sub, "\\StringFileInfo\\%04x%04x\\ProductVersion", pair[0], pair[1]);
    if (!plat::VerQueryValueW(block.data(), plat::Utf8ToUtf16(sub).c_str(), &data, &length)) return false;
    const std::string text = plat::Utf16ToUtf8(static_cast<const plat::WCHAR*>(data));
    std::vector<std::string> parts;
    size_t at = 0;
    while (parts.size() < 4) {
        const size_t comma = text.find(',', at);
        parts.push_back(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) break;
        at = comma + 2;  // the character after the comma is dropped
        // Text ending in a comma would put the start beyond its end, where substr throws: "1," has
        // length 2 and the next start is 3.
        if (at > text.size()) break;
    }
    out.clear();
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "." : "") + parts[i];
    return true;
}

// The central-administration entry "name:version" (or ":???"); false on a
// file without a product version.
bool CentralAdminEntry(const std::string& name, std::string& entry) {
    const std::string path = kvrsetup::WindowsPath("PRUXEND\\" + name);
    if (name == kUnknown || !plat::FileExists(path)) {
        entry = name + ":" + kUnknown;
        return true;
    }
    std::string version;
    if (!ProductVersion(path, version)) return false;
    entry = name + ":" + version;
    return true;
}

// The result keeps its colon: "1.2.3:Dialvane" gives ":Dialvane". Text without a colon gives "",
// on which substr(1) would throw, so callers that strip the colon must be sure there is one.
std::string KeyOf(const std::string& entry) {
    const size_t colon = entry.find(':');
    return colon == std::string::npos ? std::string() : entry.substr(colon);
}

void WriteOut(char* buffer, const std::string& text) {
    const size_t n = std::min(text.size(), kOut - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// Gives 2 with products found, 1 without, or a failure code. Codes are looked up directly as
// uninstall keys, names by walking the whole list. Product entries read "version:code" or
// "version:name", and both buffers must hold kOut bytes.
int32_t ProductQuery(char* installed, char* central, const std::vector<std::string>& codes,
                     const std::vector<std::string>& names) {
    std::memset(installed, 0, kOut);
    std::memset(central, 0, kOut);
    std::vector<std::string> entries;
    for (const std::string& code : codes) {
        plat::RegKey key;
        LONG rc = plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, plat::Cat({kUninstallKey, "\\", code}).c_str(), 0,
                                     plat::KEY_READ, key.put());
        // A code without an uninstall key is simply not installed. Once the key exists, a missing
        // DisplayVersion is a failure.
        if (rc == plat::ERROR_FILE_NOT_FOUND) continue;
        if (rc != plat::ERROR_SUCCESS) return kFailure | Trace(10, static_cast<DWORD>(rc));
        std::string v;
        rc = ReadText(key.get(), "DisplayVersion", 32, v);
        if (rc != plat::ERROR_SUCCESS) return kFailure | Trace(11, static_cast<DWORD>(rc));
        // The version is at most 32 characters, so the cut to 127 can shorten the code but never
        // lose the colon that KeyOf needs.
        entries.push_back((v + ":" + code).substr(0, 127));
    }
    {
        plat::RegKey list;
        LONG rc = plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, kUninstallKey, 0, plat::KEY_READ, list.put());
        if (rc != plat::ERROR_SUCCESS && rc != plat::ERROR_FILE_NOT_FOUND) return kFailure | Trace(12, static_cast<DWORD>(rc));
        // Without an uninstall list the key stays empty and the loop does not run, so products
        // found by code still count.
        for (DWORD i = 0; list; ++i) {
            char sub[260];
            DWORD n = sizeof sub;
            rc = plat::RegEnumKeyEx(list.get(), i, sub, &n, nullptr, nullptr, nullptr, nullptr);
            if (rc == plat::ERROR_NO_MORE_ITEMS) break;
            if (rc != plat::ERROR_SUCCESS) return kFailure | Trace(13, static_cast<DWORD>(rc));
            // Only subkeys in the braced form of a product code are searched by name.
            if (sub[0] != '{') continue;
            plat::RegKey entry;
            rc = plat::RegOpenKeyEx(list.get(), sub, 0, plat::KEY_READ, entry.put());
            // One entry closed to this user must not end the search over the others.
            if (rc == plat::ERROR_ACCESS_DENIED) continue;
            if (rc != plat::ERROR_SUCCESS) return kFailure | Trace(14, static_cast<DWORD>(rc));
            std::string display;
            rc = ReadText(entry.get(), "DisplayName", 128, display);
            // A display name too long for 128 bytes cannot match, since the wanted names have at
            // most 127 characters. Such entries are skipped, like those without a name.
            if (rc == plat::ERROR_FILE_NOT_FOUND || rc == plat::ERROR_MORE_DATA) continue;
            if (rc != plat::ERROR_SUCCESS) return kFailure | Trace(15, static_cast<DWORD>(rc));
            for (const std::string& name : names) {
                if (display != name) continue;
                std::string v;
                rc = ReadText(entry.get(), "DisplayVersion", 32, v);
                if (rc != plat::ERROR_SUCCESS) return kFailure | Trace(16, static_cast<DWORD>(rc));
                entries.push_back((v + ":" + name).substr(0, 127));
                break;
            }
        }
    }
    if (entries.empty()) return 1;
    bool single = false;
    std::string product;
    if (entries.size() == 1) {
        // Dialvane alone does not count as an installed product.
        if (KeyOf(entries[0]) == ":Dialvane") return 1;
        single = true;
        product = KeyOf(entries[0]).substr(1);
    } else if (entries.size() == 2) {
        // One product beside Dialvane is treated like a product on its own, in whichever order the
        // two were found. The product's key then selects its INI section below.
        for (const std::string& e : entries) {
            if (KeyOf(e) == ":Dialvane")
                single = true;
            else
                product = KeyOf(e).substr(1);
        }
    }
    std::string joined;
    for (const std::string& e : entries) {
        // Counts the separator and the terminator: 500 characters joined and an entry of 10 need
        // 500 + 1 + 10 + 1 = 512 and fit, while an entry of 11 fails. A list is never cut short,
        // as a partial one would hide products.
        if (joined.size() + (joined.empty() ? 0 : 1) + e.size() + 1 > kOut) return kFailure | Trace(17, plat::ERROR_INSUFFICIENT_BUFFER);
        joined += (joined.empty() ? "" : ";") + e;
    }
    WriteOut(installed, joined);

    std::string value;
    // The installed list is already in the caller's buffer here, so a failure from this point on
    // leaves it filled and "central" empty.
    const LONG rc = CentralAdminValue(value);
    if (rc != plat::ERROR_SUCCESS) return kFailure | Trace(18, static_cast<DWORD>(rc));
    const std::string ini = ChooseIni();
    std::string name = kUnknown;
    if (value != kUnknown) {
        const std::string listed = ini.empty() ? std::string() : IniValue(ini, "QDT_NAME", value.c_str(), 64);
        if (!listed.empty()) name = listed;
    }
    std::string entry;
    if (!CentralAdminEntry(name, entry)) return kFailure | Trace(19, plat::ERROR_RESOURCE_NAME_NOT_FOUND);
    // With a single product and no central version yet, the product's own INI section may name
    // another file to ask. With several products there is no one section to take it from.
    if (single && entry.find(kUnknown) != std::string::npos && !ini.empty()) {
        const std::string file = IniValue(ini, product.c_str(), "QdtFile", 32);
        if (!file.empty() && !CentralAdminEntry(file, entry)) return kFailure | Trace(20, plat::ERROR_RESOURCE_NAME_NOT_FOUND);
    }
    // Central entries read "name:version", the reverse of the product entries, so the part behind
    // the colon is the version here. CentralAdminEntry puts a colon in whenever it succeeds.
    WriteOut(central, KeyOf(entry).substr(1));
    return 2;
}

int32_t ReadListsAndQuery(char* installed, char* central) {
    // Cleared before the INI is chosen, so the caller finds empty strings even when there is none.
    std::memset(installed, 0, kOut);
    std::memset(central, 0, kOut);
    const std::string ini = ChooseIni();
    if (ini.empty()) return kFailure | Trace(30, plat::ERROR_FILE_NOT_FOUND);
    std::vector<std::string> codes, names;
    // Keys run GID01, GID02 and so on up to the first one missing or empty. After a gap at GID03 a
    // GID04 is not read, so the INI must number its products without holes. The names below follow
    // the same rule.
    for (int n = 1;; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "GID%02d", n);
        const std::string v = IniValue(ini, "Product_GUID", key, 128);
        if (v.empty()) break;
        codes.push_back(v);
    }
    for (int n = 1;; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "PNM%02d", n);
        const std::string v = IniValue(ini, "Product_NAME", key, 128);
        if (v.empty()) break;
        names.push_back(v);
    }
    return ProductQuery(installed, central, codes, names);
}

int32_t Compare(const char* specifiedText, const char* installedText, bool installerMode) {
    const std::string installed = installedText ? installedText : "";
    std::string specified = specifiedText ? specifiedText : "";
    if (installed.empty()) return 1;
    std::string companion;
    if (const size_t comma = specified.find(','); comma != std::string::npos) {
        companion = specified.substr(comma + 1);
        // Only the field after the first comma is the companion; further fields are dropped.
        companion = companion.substr(0, companion.find(','));
        specified.resize(comma);
    }
    const std::vector<std::string> entries = kvrsetup::SplitFields(installed, ";");
    // Matches the whole key with its colon and case, and gives the first hit. The pointer leads
    // into "entries", which must stay unchanged while it is used.
    auto find = [&](const std::string& key) -> const std::string* {
        for (const std::string& e : entries)
            if (KeyOf(e) == key) return &e;
        return nullptr;
    };
    // The order is that of the installed version against the specified one. An equal version has
    // no fixed answer, because the product and its companion treat it differently.
    auto decide = [&](int order, int32_t equalScript, int32_t equalInstaller) -> int32_t {
        if (order < 0) return installerMode ? 2 : 1;
        if (order > 0) return installerMode ? 5 : -1;
        return installerMode ? equalInstaller : equalScript;
    };
    const std::string* product = find(KeyOf(specified));
    // A specified text without a key, or a product that is not in the list, counts as not
    // installed.
    if (KeyOf(specified).empty() || !product) return 1;
    kvrsetup::Version a{}, b{};
    if (!kvrsetup::ParseVersion(product->substr(0, product->find(':')), 3, a) ||
        !kvrsetup::ParseVersion(specified.substr(0, specified.find(':')), 3, b))
        return kParseFailure | Trace(40, plat::ERROR_INVALID_DATA);
    // In script mode an equal product gives 2, which is no final answer but leads on to the
    // companion. Older and newer products are settled here with 1 and -1.
    const int32_t first = decide(kvrsetup::CompareVersions(a, b, 3), 2, 4);
    if (first != 2) return first;
    if (companion.empty()) return -1;
    const std::string key = companion.find(':') == std::string::npos ? std::string(":Dialvane") : KeyOf(companion);
    const std::string* other = find(key);
    if (!other) return 1;
    if (!kvrsetup::ParseVersion(other->substr(0, other->find(':')), 4, a) ||
        !kvrsetup::ParseVersion(companion.substr(0, companion.find(':')), 4, b))
        return kParseFailure | Trace(41, plat::ERROR_INVALID_DATA);
    return decide(kvrsetup::CompareVersions(a, b, 4), -1, 4);
}

}  // namespace

KVR_SETUP_EXPORT int32_t getInstallVersion(char* installed, char* central) {
    // Checked first, because the query clears both buffers before it does anything else. Each must
    // be 512 bytes long.
    if (!installed || !central) return kFailure | Trace(2, plat::ERROR_INVALID_PARAMETER);
    return ReadListsAndQuery(installed, central);
}

KVR_SETUP_EXPORT int32_t Versioncheck(const char* specified, const char* installed, int32_t) {
    return Compare(specified, installed, false);
}

// Needs no product list from the INI: the one product to look for comes from the specified text
// itself.
KVR_SETUP_EXPORT int32_t InstallcheckMSI(int32_t, int32_t, const char* specified) {
    const std::string text = specified ? specified : "";
    const size_t colon = text.find(':');
    const std::string key = colon == std::string::npos ? std::string() : text.substr(colon + 1, 127);
    // A key that starts with a brace is a product code and is opened directly; any other is looked
    // up as a display name.
    std::vector<std::string> codes, names;
    (key.rfind('{', 0) == 0 ? codes : names).push_back(key);
    char installed[kOut], central[kOut];
    const int32_t found = ProductQuery(installed, central, codes, names);
    // With 1 the installed list is empty, and Compare turns that into 1 again.
    if (found != 1 && found != 2) return found;
    return Compare(specified, installed, true);
}

// Gives the lowest level among the installed products, since the weakest one limits them all:
// levels 3 and 2 give 2. One product without a support file or with level 0 makes the answer 0, as
// does having no product.
KVR_SETUP_EXPORT int32_t GetQCMSupportLevel() {
    char installed[kOut], central[kOut];
    const int32_t found = ReadListsAndQuery(installed, central);
    if (found == 1) return 0;
    if (found != 2) return found;
    const std::string ini = ChooseIni();
    if (ini.empty()) return kFailure | Trace(50, plat::ERROR_FILE_NOT_FOUND);
    uint32_t lowest = 0xFFFFFFFFu;
    for (const std::string& entry : kvrsetup::SplitFields(installed, ";")) {
        // The section is named by the product's code or name, whichever it was found by.
        const std::string section = KeyOf(entry).substr(1);
        const std::string file = IniValue(ini, section.c_str(), "SupportFile", 32);
        if (file.empty()) return 0;
        // "*" leaves the product out of the minimum. When that holds for each of them, the start
        // value remains and is returned as -1.
        if (file == "*") continue;
        const std::string path = kvrsetup::ResolveBelow(MakerFolder(), file);
        const uint32_t level = plat::GetPrivateProfileInt("QCMSupport", "Level", 0, path.c_str());
        if (level == 0) return 0;
        if (level < lowest) lowest = level;
        // With CheckSupport set to 1 the level alone is not enough: a central administration value
        // that QDT_NAME does not list makes the whole answer 0.
        if (plat::GetPrivateProfileInt("QCMSupport", "CheckSupport", 0, path.c_str()) == 1) {
            std::string value;
            const LONG rc = CentralAdminValue(value);
            if (rc != plat::ERROR_SUCCESS) return kFailure | Trace(51, static_cast<DWORD>(rc));
            if (plat::EqualsNoCase(value, "UnKnown")) continue;
            if (IniValue(ini, "QDT_NAME", value.c_str(), 32).empty()) return 0;
        }
    }
    return static_cast<int32_t>(lowest);
}

KVR_SETUP_EXPORT int32_t MakeIssFile(int32_t, const char* language, const char* responseFile) {
    const std::string own = plat::ThisModulePath();
    // Under the mapped name of ISIS_check.dll the template path is relative, so it depends on the
    // process's current folder. Under any other name the template is expected beside the library.
    const std::string templatePath = plat::EqualsNoCase(plat::BaseName(own), plat::MapModuleName("ISIS_check.dll"))
                                         ? std::string("qel-series Scanner Driver/ISIS-template.iss")
                                         : plat::JoinPath(plat::DirName(own), "ISIS-template.iss");
    const int rc = kvrsetup::WriteResponseFile(templatePath, responseFile ? responseFile : "", language);
    // The result differs from the version checks: 1 for success and 0 for any failure. The cause
    // appears only in the trace, as site 60 for a missing template and 61 for the rest.
    if (rc != 0) {
        Trace(rc == 1 ? 60 : 61, rc == 1 ? plat::ERROR_FILE_NOT_FOUND : plat::ERROR_CANTWRITE);
        return 0;
    }
    plat::OutputDebugStringA("MakeIssFile Normaly Completed");
    return 1;
}

KVR_SETUP_EXPORT int32_t MakeIssFileEx(int32_t, const char* language, const char* responseFile, const char* subFolder,
                                       const char* baseFolder) {
    // The base folder is joined without a separator, so it must end in a slash: "/media/" and "A"
    // give "/media/qel-series Scanner Driver/A/ISIS-template.iss". A null base makes the path
    // relative to the current folder. Failures give 0 and are not traced here.
    const std::string templatePath = std::string(baseFolder ? baseFolder : "") + "qel-series Scanner Driver/" +
                                     (subFolder ? subFolder : "") + "/ISIS-template.iss";
    return kvrsetup::WriteResponseFile(templatePath, responseFile ? responseFile : "", language) == 0 ? 1 : 0;
}
