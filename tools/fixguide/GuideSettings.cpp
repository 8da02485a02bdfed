/*
 * Reads the guide's settings and picks its language and help files. RztErProfile looks in the
 * user's registry key and falls back to the INI reading of its base class. RztFileFinder works
 * from a four-digit language code and the program's folder: it turns the code into file name
 * patterns, searches the folder with them and falls back to a fixed name. The two meet in
 * FindProductHelpFile, which takes a help file's base name from the profile's "FileMap" section.
 */
#include "tools/fixguide/GuideSettings.h"

#include "platform/base/Errors.h"
#include "platform/base/FindFile.h"
#include "platform/base/Locale.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/config/Ini.h"
#include "platform/config/Registry.h"

#include <cstdio>
#include <cstring>

namespace fixguide {

namespace {

// A null section is treated like an empty one: both select the profile's own.
const char* SectionOr(const char* section, const std::string& own) {
    return section && *section ? section : own.c_str();
}

// The file of folder whose name is `name` compared without regard to case,
// as Windows finds it; empty when there is none.
std::string ExistingFile(const std::string& folder, const std::string& name) {
    const auto found = plat::FindFiles(folder, name);
    return found.empty() ? std::string() : plat::JoinPath(folder, found.front().name);
}

// A help file's base name from the settings must name a file in the folder.
bool PlainFileName(const std::string& name) {
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos && name != "." &&
           name != ".." && name.find('\0') == std::string::npos;
}

}  // namespace

std::string UserLanguageCode() {
    char code[8];
    // Padding keeps the code at four digits, 0x409 becoming "0409", because Primary takes
    // characters by position.
    std::snprintf(code, sizeof code, "%04x", static_cast<unsigned>(plat::GetUserDefaultLangID()));
    return code;
}

int RztIniProfile::GetInt(const char* key, int defaultValue, const char* section) const {
    return static_cast<int>(plat::GetPrivateProfileInt(SectionOr(section, section_), key, defaultValue, file_.c_str()));
}

std::string RztIniProfile::GetString(const char* key, const char* defaultValue, const char* section) const {
    char buf[260] = {};
    plat::GetPrivateProfileString(SectionOr(section, section_), key, defaultValue, buf, sizeof buf, file_.c_str());
    return buf;
}

int RztErProfile::GetInt(const char* key, int defaultValue, const char* section) const {
    plat::HKEY k = nullptr;
    if (plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, kRegistryKey, 0, plat::KEY_QUERY_VALUE, &k) == plat::ERROR_SUCCESS) {
        BYTE data[4] = {};
        DWORD size = sizeof data;
        const LONG rc = plat::RegQueryValueEx(k, key, nullptr, nullptr, data, &size);
        plat::RegCloseKey(k);
        // The value's type is not asked for, so whatever holds at most 4 bytes is taken as a
        // number. A longer value leads to the INI file instead.
        if (rc == plat::ERROR_SUCCESS && size <= sizeof data) {
            uint32_t v = 0;
            // The lowest byte comes first: bytes 2C 01 give 0x012C, which is 300. A value without
            // data gives 0.
            for (DWORD i = 0; i < size; ++i) v |= uint32_t{data[i]} << (8 * i);
            return static_cast<int>(v);
        }
    }
    return RztIniProfile::GetInt(key, defaultValue, section);
}

std::string RztErProfile::GetString(const char* key, const char* defaultValue, const char* section) const {
    plat::HKEY k = nullptr;
    if (plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, kRegistryKey, 0, plat::KEY_QUERY_VALUE, &k) == plat::ERROR_SUCCESS) {
        DWORD size = 0;
        // No buffer is passed, so only the size comes back. A value with no data blanks the text;
        // one with data is ignored here and the INI text is used.
        const LONG rc = plat::RegQueryValueEx(k, key, nullptr, nullptr, nullptr, &size);
        plat::RegCloseKey(k);
        if (rc == plat::ERROR_SUCCESS && size == 0) return {};
    }
    return RztIniProfile::GetString(key, defaultValue, section);
}

bool RztErProfile::SetString(const char* key, const std::string& text) {
    return plat::RegWriteString(plat::HKEY_CURRENT_USER, kRegistryKey, key, text) == plat::ERROR_SUCCESS;
}

bool RztErProfile::SetInt(const char* key, int value) {
    return plat::RegWriteDword(plat::HKEY_CURRENT_USER, kRegistryKey, key, static_cast<DWORD>(value)) ==
           plat::ERROR_SUCCESS;
}

RztFileFinder::RztFileFinder(const std::string& programPath, std::string languageCode)
    : language_(languageCode.empty() ? UserLanguageCode() : std::move(languageCode)) {
    const size_t slash = programPath.rfind('/');
    // Without a slash there is no folder to search, and the finders then return their fallback
    // names without looking for files.
    folderMissing_ = programPath.empty() || slash == std::string::npos;
    if (!folderMissing_) folder_ = programPath.substr(0, slash);
}

// UserLanguageCode writes lower-case digits, while the comparisons and file names here use upper
// case: "0c04" becomes "0C04".
std::string RztFileFinder::Upper() const { return plat::ToUpperAscii(language_); }

std::string RztFileFinder::Primary() const {
    const std::string u = Upper();
    // The last two digits of a four-digit code name the primary language: "0409" gives "09",
    // English.
    return u.size() >= 4 ? u.substr(2, 2) : std::string();
}

// Hong Kong (0C04) and Macau (1404) share the Traditional Chinese files of 0404, and Singapore
// (1004) the Simplified Chinese ones of 0804.
std::string RztFileFinder::Mapped() const {
    const std::string u = Upper();
    if (u == "0404" || u == "0C04" || u == "1404") return "0404";
    if (u == "0804" || u == "1004") return "0804";
    return u;
}

bool RztFileFinder::IsRightToLeft() const { return Primary() == "01"; }

// Tries the exact language first, then another variant of the same primary language: "0C07" looks
// for RZTER0C07.ini, then for RZTER*07.ini, which RZTER0407.ini would match. English goes straight
// to the fallback, whose existence is not checked.
std::string RztFileFinder::GetLanguageFile() const {
    const std::string fallback = plat::JoinPath(folder_, "RZTERGUID.ini");
    if (folderMissing_ || Primary() == "09") return fallback;
    if (std::string own = ExistingFile(folder_, "RZTER" + Mapped() + ".ini"); !own.empty()) return own;
    const auto found = plat::FindFiles(folder_, "RZTER*" + Primary() + ".ini");
    if (!found.empty()) return plat::JoinPath(folder_, found.front().name);
    return fallback;
}

std::string RztFileFinder::HelpPattern() const {
    if (Primary() == "09") return "*GUID.CHM";
    const std::string mapped = Mapped();
    // Both kinds of Chinese have primary language "04", so a pattern ending in "04.CHM" would
    // match the files of either; the full code keeps them apart.
    if (mapped == "0404" || mapped == "0804") return "*" + mapped + ".CHM";
    return "*" + Primary() + ".CHM";
}

std::string RztFileFinder::FindHelpFile() const {
    const std::string fallback = plat::JoinPath(folder_, "VLJPGUID.CHM");
    if (folderMissing_) return fallback;
    const auto found = plat::FindFiles(folder_, HelpPattern());
    if (found.empty()) return fallback;
    // Takes the most recently created match whose name lacks "VLAP"; on equal times the earlier
    // one in the list stays. If all matches contain "VLAP" the result is empty, which the error
    // page reports as help not installed.
    const plat::FoundFile* latest = nullptr;
    for (const plat::FoundFile& f : found)
        if (f.name.find("VLAP") == std::string::npos && (!latest || f.creationTimeNs > latest->creationTimeNs))
            latest = &f;
    return latest ? plat::JoinPath(folder_, latest->name) : std::string();
}

std::string RztFileFinder::FindPowerHelpFile() const {
    const std::string fallback = plat::JoinPath(folder_, "VLJPGUID.CHM");
    if (folderMissing_) return fallback;
    const auto found = plat::FindFiles(folder_, HelpPattern());
    if (found.empty()) return fallback;
    // The reverse choice to FindHelpFile: only names with "VLAP" count, and list order decides,
    // not creation time. The first match wins if it qualifies, otherwise the last one that does.
    if (found.front().name.find("VLAP") != std::string::npos) return plat::JoinPath(folder_, found.front().name);
    const plat::FoundFile* last = nullptr;
    for (size_t i = 1; i < found.size(); ++i)
        if (found[i].name.find("VLAP") != std::string::npos) last = &found[i];
    return last ? plat::JoinPath(folder_, last->name) : std::string();
}

std::string RztFileFinder::FindProductHelpFile(const std::string& productName, const RztErProfile& settings) const {
    // The longer key goes first so that a model series can override its family: "SIMSCAN DX100" is
    // looked up as "SIMSCAN D", then as "SIMSCAN".
    std::string base = settings.GetString(productName.substr(0, 9).c_str(), "", "FileMap");
    if (base.empty()) base = settings.GetString(productName.substr(0, 7).c_str(), "", "FileMap");
    // A base name that is more than a plain file name is treated as if there were no entry.
    if (!PlainFileName(base)) base.clear();
    const std::string program = base.empty() ? "RZTERGUID.CHM" : base + "GUID.CHM";
    // A help folder registered for this file under App Paths comes before the program's own
    // folder.
    std::string helpFolder = plat::RegReadString(
        plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + program, "PATH", "");
    if (helpFolder.size() > 256) helpFolder.resize(256);
    if (helpFolder.empty()) helpFolder = folder_;
    if (base.empty()) return plat::JoinPath(helpFolder, "RZTERGUID.CHM");
    const std::string own = plat::JoinPath(helpFolder, base + "GUID.CHM");
    if (Primary() == "09") return own;
    const std::string mapped = Mapped();
    // For base "AB", language 0407 searches "AB*07.CHM" and 0C04 searches "AB0404.CHM"; without a
    // match the base's GUID file is returned, whether or not it exists.
    const std::string pattern =
        mapped == "0404" || mapped == "0804" ? base + mapped + ".CHM" : base + "*" + Primary() + ".CHM";
    const auto found = plat::FindFiles(helpFolder, pattern);
    return found.empty() ? own : plat::JoinPath(helpFolder, found.front().name);
}

}  // namespace fixguide
