/*
 * Lists the regular files of one folder whose names match a wildcard pattern. FindFiles reads the
 * folder entry by entry, filters names through MatchesFilePattern before asking for any file's
 * time, and sorts at the end, since readdir promises no order.
 */
#include "platform/base/FindFile.h"

#include "platform/base/Text.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace plat {

namespace {

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// When the file was made: its birth time, or its last status change where
// the file system keeps none. -1 when it cannot be read.
int64_t CreationTimeOf(int dirFd, const char* name, bool& regular) {
    // A symbolic link is not followed, so it counts as not regular, even when it points at a
    // regular file.
    struct statx sx {};
    regular = false;
    if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_BTIME | STATX_CTIME, &sx) != 0) return -1;
    regular = S_ISREG(sx.stx_mode);
    const statx_timestamp& t = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime;
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

bool MatchesFilePattern(const std::string& name, const std::string& pattern) {
    // Greedy match with one back-tracking point: the last '*' seen.
    size_t n = 0, p = 0, star = std::string::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string::npos) {
            // The text after the last star failed, so that star takes one more character and
            // matching restarts behind it. With "*ab" on "aab", the second 'a' fails against 'b',
            // resume goes from 0 to 1, and "ab" then matches to the end.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Pattern left over means the name ended too early: "ab" matches "ab*" but not "ab?".
    return p == pattern.size();
}

std::vector<FoundFile> FindFiles(const std::string& folder, const std::string& pattern) {
    std::vector<FoundFile> found;
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return found;
    const int fd = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == ".." || !MatchesFilePattern(name, pattern)) continue;
        bool regular = false;
        const int64_t made = CreationTimeOf(fd, e->d_name, regular);
        // A failed statx leaves regular false, so its time of -1 never reaches the list.
        if (regular) found.push_back({name, made});
    }
    ::closedir(d);
    std::sort(found.begin(), found.end(),
              [](const FoundFile& a, const FoundFile& b) { return CompareNoCase(a.name, b.name) < 0; });
    return found;
}

}  // namespace plat
