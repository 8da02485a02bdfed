/*
 * Puts the Windows read-only rule in front of POSIX calls: copy, delete and move ask IsReadOnly
 * about the file they would replace or remove first, since rename and unlink heed the folder's
 * permissions and not the file's own.
 */
#include "setup/common/FileOps.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace kvrsetup {

namespace fs = std::filesystem;

bool IsReadOnly(const std::string& path) {
    struct stat st {};
    // 0222 covers the write bits of owner, group and others, so a file of mode 0464 is not
    // read-only. A missing path gives false, which lets MoveFileWin go on to a new target.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

bool SetNormalAttributes(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    return ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool SetReadOnly(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    return ::chmod(path.c_str(), (st.st_mode & 07777) & ~mode_t{0222}) == 0;
}

bool CopyFileWin(const std::string& source, const std::string& target, bool failIfExists) {
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) return false;
    if (fs::exists(target, ec) && (failIfExists || IsReadOnly(target))) return false;
    const bool copied = fs::copy_file(source, target,
                                      failIfExists ? fs::copy_options::none : fs::copy_options::overwrite_existing, ec);
    return copied && !ec;
}

bool DeleteFileWin(const std::string& path) {
    if (IsReadOnly(path)) return false;
    struct stat st {};
    // lstat looks at the link itself, so a dangling symbolic link can still be deleted.
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(path.c_str()) == 0;
}

bool MoveFileWin(const std::string& source, const std::string& target) {
    if (IsReadOnly(target)) return false;
    return std::rename(source.c_str(), target.c_str()) == 0;
}

}  // namespace kvrsetup
