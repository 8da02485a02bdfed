/*
 * Turns Windows paths into paths on a file system that tells case apart. ResolveBelow does the
 * work; WindowsPath gives it the installation's root, and the system and driver folders are built
 * on that. The folders are read anew on each call, so a result reflects the tree as it stood then.
 */
#include "setup/common/SetupPaths.h"

#include "platform/base/Paths.h"
#include "platform/base/Text.h"

#include <filesystem>
#include <system_error>

namespace kvrsetup {

namespace fs = std::filesystem;

std::string WindowsFolder() { return plat::SystemWindowsFolder(); }

std::string SystemFolder() { return WindowsPath("system32"); }

std::string DriverFolder() { return WindowsPath("twain_32\\Kvrvondra"); }

std::string ResolveBelow(const std::string& folder, std::string_view windowsPath) {
    std::string path = folder;
    // Cleared at the first part that is not found: nothing below it can exist, so later parts are
    // appended without reading folders.
    bool exists = true;
    size_t at = 0;
    const std::string text = plat::ToNativePath(windowsPath);
    while (at <= text.size()) {
        size_t end = text.find('/', at);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".") continue;
        // Windows names one folder in any case: of the entries that differ
        // only in case, the same one is taken whatever the case written.
        std::string chosen;
        if (exists) {
            std::error_code ec;
            // A folder that cannot be read counts as one without a match. Of "twain_32" and
            // "Twain_32" the latter is taken, as 'T' sorts before 't'.
            for (fs::directory_iterator it(path.empty() ? "." : path, ec), e; !ec && it != e; it.increment(ec)) {
                const std::string name = it->path().filename().string();
                if (plat::EqualsNoCase(name, part) && (chosen.empty() || name < chosen)) chosen = name;
            }
        }
        exists = !chosen.empty();
        if (chosen.empty()) chosen = part;
        path = plat::JoinPath(path, chosen);
    }
    return path;
}

std::string WindowsPath(std::string_view windowsPath) { return ResolveBelow(WindowsFolder(), windowsPath); }

bool IsBareFileName(std::string_view name) {
    // Two dots are refused anywhere in the name, so "a..b" fails too.
    return !name.empty() && name.find_first_of("\\/:") == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

bool MatchesNoCase(std::string_view name, std::string_view pattern) {
    // Iterative wildcard match with one backtrack point.
    size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            // Lets the star take one more character and tries again behind it. For "V1L1L2"
            // against "V*L2" the first 'L' is followed by '1', so the star grows from "1" to "1L1"
            // and the second 'L' fits.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace kvrsetup
