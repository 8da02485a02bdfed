/*
 * Works out the installed driver's version from the libraries named in the settings file, and
 * tells whether a profile archive comes from an older, the same or a newer driver. The module list
 * is split into entries, an entry becomes a library path, and the highest file version found there
 * is kept without its last part. The archive comparison then looks at the first two parts alone.
 * Results come back through reference parameters, no state is kept between calls, and the first
 * nonzero code ends the chain and is returned.
 */
#include "companions/profiletools/DriverVersion.h"

#include "companions/profiletools/ProfileArchive.h"
#include "companions/profiletools/ToolSettings.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/config/Ini.h"
#include "platform/module/VersionInfo.h"

#include <climits>
#include <cstdio>
#include <optional>
#include <vector>

namespace profiletools {

namespace {

// Room for the module list, as the settings file is read.
constexpr plat::DWORD kModuleListChars = 26000;

// Without dropEmpty, n separators give n + 1 parts, so an empty text still gives one empty part.
// With it, "a;;b;" gives just a and b.
std::vector<std::u16string> Split(const std::u16string& text, char16_t separator, bool dropEmpty) {
    std::vector<std::u16string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        std::u16string part = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        if (!dropEmpty || !part.empty()) parts.push_back(std::move(part));
        if (end == std::u16string::npos) return parts;
        start = end + 1;
    }
}

// A version part as a decimal number: its leading digits, 0 without any.
long long PartValue(const std::u16string& part) {
    long long v = 0;
    for (char16_t c : part) {
        if (c < u'0' || c > u'9') break;
        v = v * 10 + (c - u'0');
        // Capping at INT_MAX in the loop keeps v small enough that the next multiplication by ten
        // cannot overflow, however many digits follow. "12b3" gives 12.
        if (v > INT_MAX) return INT_MAX;
    }
    return v;
}

// Expects forward slashes, so the caller converts the path with ToNativePath first.
bool IsAbsolute(const std::u16string& path) {
    if (!path.empty() && path[0] == u'/') return true;
    // A Windows drive path ("C:\...") counts as absolute too.
    const char16_t d = path.size() >= 3 ? (path[0] | 0x20) : 0;
    // d is 0 for paths shorter than three characters, which stops the test before path[1] and
    // path[2] are read.
    return d >= u'a' && d <= u'z' && path[1] == u':' && path[2] == u'/';
}

// The FileVersion of the first translation of a library; 0 and no text
// when the library has no version resource at all.
int LibraryVersion(const std::u16string& library, std::optional<std::u16string>& version) {
    version.reset();
    plat::DWORD handle = 0;
    const plat::DWORD size = plat::GetFileVersionInfoSizeW(library.c_str(), &handle);
    // No version block counts as success with version left empty; the caller skips such a library
    // and goes on.
    if (size == 0) return PTR_SUCCESS;
    std::vector<std::uint8_t> block(size);
    if (!plat::GetFileVersionInfoW(library.c_str(), handle, size, block.data()))
        return MapWin32Error(plat::GetLastError());
    void* value = nullptr;
    plat::UINT length = 0;
    // One translation is two 16-bit words, language and code page, hence the minimum of 4 bytes.
    // Language 0409 with code page 04b0 gives the key part 040904b0.
    if (!plat::VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length) || length < 4)
        return PTR_ENVIRONMENT_INCORRECT;
    const auto* pair = static_cast<const std::uint16_t*>(value);
    char key[64];
    std::snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\FileVersion", pair[0], pair[1]);
    if (!plat::VerQueryValueW(block.data(), plat::Utf8ToUtf16(key).c_str(), &value, &length) || length == 0)
        return PTR_ENVIRONMENT_INCORRECT;
    std::u16string text(static_cast<const char16_t*>(value), length);
    // The reported length can include the terminating zero, which would otherwise become part of
    // the last version number's text.
    text.resize(plat::Utf16Length(text.c_str(), text.size()));
    version = std::move(text);
    return PTR_SUCCESS;
}

}  // namespace

int BuildDataSourcePath(const std::u16string& entry, std::u16string& path) {
    if (entry.size() < 4 || entry.size() > KDA_MAX_PATH) return PTR_INTERNAL_ERROR;
    const std::u16string folder = plat::Utf8ToUtf16(plat::ToNativePath(plat::Utf16ToUtf8(entry)));
    const bool absolute = IsAbsolute(folder);
    if (absolute) {
        path = folder;
    } else {
        const std::u16string windows = plat::Utf8ToUtf16(plat::SystemWindowsFolder());
        if (windows.empty()) return MapWin32Error(plat::ERROR_PATH_NOT_FOUND);
        // The 15 are the joining slash, the 13 characters of "/twsource.dll" and the terminating
        // zero. An absolute path needs no joining slash, hence 14 further down.
        if (folder.size() + windows.size() + 15 > KDA_MAX_PATH) return PTR_INTERNAL_ERROR;
        path = windows + u"/" + folder;
    }
    // A last folder named X86, in either case, is dropped, so the library is looked for in its
    // parent folder.
    const std::size_t slash = path.rfind(u'/');
    if (slash != std::u16string::npos && plat::EqualsNoCase(plat::Utf16ToUtf8(path.substr(slash + 1)), "X86"))
        path.resize(slash);
    if (absolute && path.size() + 14 > KDA_MAX_PATH) return PTR_INTERNAL_ERROR;
    // The module layer maps the Windows name to the library's file name.
    path += u"/twsource.dll";
    return PTR_SUCCESS;
}

// Returns 1 when the candidate is higher, -1 when lower and 0 when equal. Parts compare as
// numbers, so 2.10 is above 2.9. The parts of currentBest set the length: missing candidate parts
// count as 0 and extra ones are not looked at.
int CompareDriverVersions(const std::u16string* currentBest, const std::u16string& candidate) {
    if (!currentBest) return 1;
    const std::vector<std::u16string> best = Split(*currentBest, u'.', false);
    const std::vector<std::u16string> other = Split(candidate, u'.', false);
    for (std::size_t i = 0; i < best.size(); ++i) {
        const long long a = PartValue(best[i]);
        const long long b = i < other.size() ? PartValue(other[i]) : 0;
        if (a != b) return b > a ? 1 : -1;
    }
    return 0;
}

int DriverVersionOfModules(const std::u16string& moduleList, std::u16string& version) {
    const std::vector<std::u16string> entries = Split(moduleList, u';', true);
    if (entries.empty()) return PTR_ENVIRONMENT_INCORRECT;
    std::optional<std::u16string> best;
    for (const std::u16string& entry : entries) {
        std::u16string library;
        if (const int rc = BuildDataSourcePath(entry, library)) return rc;
        std::optional<std::u16string> found;
        if (const int rc = LibraryVersion(library, found)) return rc;
        if (!found) continue;  // missing, or without version
        // Equal versions replace the earlier find, so the last of several equals supplies the
        // text.
        if (CompareDriverVersions(best ? &*best : nullptr, *found) >= 0) best = std::move(found);
    }
    if (!best) return PTR_ENVIRONMENT_INCORRECT;
    const std::size_t dot = best->rfind(u'.');
    if (dot == std::u16string::npos) return PTR_INTERNAL_ERROR;
    version = best->substr(0, dot);
    return PTR_SUCCESS;
}

int GetInstalledDriverVersion(std::u16string& version) {
    std::u16string ini;
    if (const std::uint32_t e = GetToolIniPath(ini)) return MapWin32Error(e);
    std::u16string list(kModuleListChars, u'\0');
    const plat::DWORD n = plat::GetPrivateProfileStringW(u"General", u"ModuleString", u"", list.data(),
                                                         kModuleListChars, ini.c_str());
    // Cuts the buffer to the characters read. A missing key leaves an empty list, which
    // DriverVersionOfModules answers with PTR_ENVIRONMENT_INCORRECT.
    list.resize(n);
    return DriverVersionOfModules(list, version);
}

int CompareArchiveVersion(const std::u16string& archiveVersion, int& state) {
    std::u16string installed;
    if (const int rc = GetInstalledDriverVersion(installed)) return rc;
    const std::vector<std::u16string> mine = Split(installed, u'.', false);
    const std::vector<std::u16string> theirs = Split(archiveVersion, u'.', false);
    // The installed version has already lost its last part, so the library's own version needs at
    // least three. state is not written on this path.
    if (mine.size() < 2 || theirs.size() < 2) return PTR_INTERNAL_ERROR;
    state = kArchiveSameVersion;
    for (std::size_t i = 0; i < 2; ++i) {
        const long long a = PartValue(mine[i]), b = PartValue(theirs[i]);
        if (a != b) {
            // The state describes the archive, not the installation: installed 6.1 against archive
            // 6.2 gives kArchiveNewer.
            state = a < b ? kArchiveNewer : kArchiveOlder;
            break;
        }
    }
    return PTR_SUCCESS;
}

int ReadArchiveVersionState(const std::u16string& archivePath, int& state) {
    ArchiveInfo info;
    if (const int rc = ReadArchiveInfo(archivePath, info)) return rc;
    // An archive without a driver version is passed on as empty text, which splits into one part
    // and so ends in PTR_INTERNAL_ERROR once the installed version has been read.
    return CompareArchiveVersion(info.driverVersion.value_or(std::u16string()), state);
}

}  // namespace profiletools
