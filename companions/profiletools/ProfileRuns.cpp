/*
 * Replaces the installed profiles by those of an archive, or writes them into one, with the file
 * moves and deletions this needs. An import checks the archive's type and version first, then
 * moves the present files into a backup folder, extracts, and at the end either empties the backup
 * or moves it back. The folder routines return Win32 errors, which the two runs turn into result
 * codes with MapWin32Error. Those that delete or move stop at the first failure and leave what
 * they did so far, so undoing it is up to the caller.
 */
#include "companions/profiletools/ProfileRuns.h"

#include "companions/profiletools/DriverVersion.h"
#include "companions/profiletools/ProfileArchive.h"
#include "companions/profiletools/ToolOptions.h"
#include "companions/profiletools/ToolSettings.h"

#include "platform/base/Errors.h"
#include "platform/base/Text.h"
#include "platform/config/Registry.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace profiletools {

namespace {

using plat::DWORD;

std::string Native(const std::u16string& path) { return plat::Utf16ToUtf8(path); }

// Lengths count UTF-16 units, with one more kept for a terminating null: under the limit of 260
// the longest path has 259.
bool RunPathFits(const std::u16string& path) { return path.size() + 1 <= KDA_MAX_PATH; }

// The names of the entries of a folder that are not folders, read before
// any of them is touched.
DWORD ListFiles(const std::u16string& folder, std::vector<std::string>& names) {
    // A folder path of 257 units still leaves room for a slash and a one-character name, 259 in
    // all; from 258 on no file in it could have a path that fits.
    if (folder.size() >= 258) return plat::ERROR_PATH_NOT_FOUND;
    DIR* dir = ::opendir(Native(folder).c_str());
    if (!dir) return errno == ENOENT ? plat::ERROR_PATH_NOT_FOUND : FileCallError(errno);
    DWORD e = plat::ERROR_SUCCESS;
    for (;;) {
        // readdir returns null both at the end and on failure; only errno, cleared before the
        // call, tells the two apart.
        errno = 0;
        const dirent* d = ::readdir(dir);
        if (!d) {
            if (errno) e = FileCallError(errno);
            break;
        }
        struct stat st{};
        // Looks at the entry itself and not at what a link points to, so a link to a folder is
        // listed like a file. "." and ".." drop out below as folders.
        if (fstatat(dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            e = FileCallError(errno);
            break;
        }
        if (!S_ISDIR(st.st_mode)) names.emplace_back(d->d_name);
    }
    ::closedir(dir);
    return e;
}

// Full path of a name in a folder, within the path limit.
bool InFolder(const std::u16string& folder, const std::string& name, std::string& path) {
    const std::u16string full = folder + u"/" + plat::Utf8ToUtf16(name);
    if (!RunPathFits(full)) return false;
    path = Native(full);
    return true;
}

// Copies a file to a new file and removes the original: a move across file
// systems.
DWORD CopyAndRemove(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) return FileCallError(errno);
    struct stat st{};
    fstat(in, &st);
    // O_EXCL makes the call fail when the target exists, so a file already there is neither
    // overwritten nor removed by the clean-up at the end.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        const DWORD e = errno == EEXIST ? plat::ERROR_ALREADY_EXISTS : FileCallError(errno);
        ::close(in);
        return e;
    }
    DWORD e = plat::ERROR_SUCCESS;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            e = FileCallError(errno);
            break;
        }
        if (n == 0) break;
        // write may take fewer bytes than asked: if 40000 of 65536 go out first, done is 40000 and
        // the next call asks for 25536.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                e = FileCallError(w < 0 ? errno : ENOSPC);
                break;
            }
            done += w;
        }
        if (e) break;
    }
    ::close(in);
    // Some file systems report a failed write only at close, so its result has to count before the
    // original is removed.
    if (::close(out) != 0 && !e) e = FileCallError(errno);
    // The copy is removed again if anything failed, even if only the original could not be
    // deleted, so that the file does not stay in both places.
    if (e || ::unlink(from.c_str()) != 0) {
        if (!e) e = FileCallError(errno);
        ::unlink(to.c_str());
    }
    return e;
}

// Moves one file without replacing what is at the target.
DWORD MoveFile(const std::string& from, const std::string& to) {
    // The kernel tests for the target and renames in one step; a separate test beforehand would
    // leave a gap in which a file could appear and be replaced.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return plat::ERROR_SUCCESS;
    if (errno == EEXIST) return plat::ERROR_ALREADY_EXISTS;
    if (errno == EXDEV) return CopyAndRemove(from, to);
    if (errno == EINVAL) {
        // A file system without the no-replace rename: link, then unlink.
        if (::link(from.c_str(), to.c_str()) != 0)
            return errno == EEXIST ? plat::ERROR_ALREADY_EXISTS : FileCallError(errno);
        return ::unlink(from.c_str()) == 0 ? plat::ERROR_SUCCESS : FileCallError(errno);
    }
    return FileCallError(errno);
}

// The files one profile set may hold: a document for each profile id the
// installation allows (the data source's id count, 1000 when the registry
// gives none or one it does not take) besides the id map and the names file,
// and a few more that the folder may hold.
std::size_t MaxArchiveFiles() {
    constexpr DWORD kDefaultIds = 1000, kLargestIds = 1000000;
    DWORD ids = plat::RegReadDword(plat::HKEY_LOCAL_MACHINE, "Software\\Korvane\\Vondra\\ScanSetting", "MaximumId",
                                   kDefaultIds);
    // An id count of 5000 gives a limit of 5024, and 0 or 2000000 counts as 1000 and gives 1024,
    // in both cases unless KDA_MAX_FILES is larger.
    if (ids == 0 || ids > kLargestIds) ids = kDefaultIds;
    return std::max<std::size_t>(KDA_MAX_FILES, std::size_t{ids} + 24);
}

}  // namespace

DWORD DeleteFolderFiles(const std::u16string& folder) {
    std::vector<std::string> names;
    if (const DWORD e = ListFiles(folder, names)) return e;
    for (const std::string& name : names) {
        std::string path;
        if (!InFolder(folder, name, path)) return plat::ERROR_PATH_NOT_FOUND;
        if (::unlink(path.c_str()) != 0) return FileCallError(errno);
    }
    return plat::ERROR_SUCCESS;
}

DWORD MoveFolderFiles(const std::u16string& from, const std::u16string& to) {
    std::vector<std::string> names;
    if (const DWORD e = ListFiles(from, names)) return e;
    for (const std::string& name : names) {
        std::string source, target;
        // Both paths are checked before the move because the target's can be too long where the
        // source's is not: the backup folder's path is longer than the profile folder's.
        if (!InFolder(from, name, source) || !InFolder(to, name, target)) return plat::ERROR_PATH_NOT_FOUND;
        if (const DWORD e = MoveFile(source, target)) return e;
    }
    return plat::ERROR_SUCCESS;
}

DWORD BackupProfileFolder(const std::u16string& profileFolder, std::u16string& backupFolder) {
    const std::size_t slash = profileFolder.rfind(u'/');
    // A path that ends in a slash has no last folder name to build the backup's name from, so it
    // is refused.
    if (profileFolder.size() >= KDA_MAX_PATH || slash == std::u16string::npos || slash + 1 >= profileFolder.size())
        return plat::ERROR_PATH_NOT_FOUND;
    // /data/Profiles gives /data/Profiles/Profiles_tmp. The backup can lie inside the folder being
    // emptied because ListFiles leaves out folders, so it is never moved into itself.
    const std::u16string backup = profileFolder + profileFolder.substr(slash) + u"_tmp";
    if (!RunPathFits(backup)) return plat::ERROR_PATH_NOT_FOUND;
    // An existing backup folder stops the run, since it may hold the only copy of the profiles
    // from an import that was cut short.
    if (::mkdir(Native(backup).c_str(), 0777) != 0) {
        if (errno == EEXIST) return plat::ERROR_ALREADY_EXISTS;
        return errno == ENOENT ? plat::ERROR_PATH_NOT_FOUND : FileCallError(errno);
    }
    if (const DWORD e = MoveFolderFiles(profileFolder, backup)) {
        // The backup holds just the files moved before the failure. The caller gets the first
        // error, whatever happens on the way back.
        MoveFolderFiles(backup, profileFolder);
        ::rmdir(Native(backup).c_str());
        return e;
    }
    backupFolder = backup;
    return plat::ERROR_SUCCESS;
}

int ImportProfiles(const std::u16string& archivePath, int mode) {
    ArchiveInfo info;
    if (const int rc = ReadArchiveInfo(archivePath, info)) return rc;
    bool isis = false;
    if (const DWORD e = ReadDsType(isis)) return MapWin32Error(e);
    if (isis && info.dsType == KDA_DS_TWAIN) return PTR_ARCHIVE_HOLDS_TWAIN;
    if (!isis && info.dsType == KDA_DS_ISIS) return PTR_ARCHIVE_HOLDS_ISIS;

    int state = kArchiveSameVersion;
    // An archive that names no driver version is compared as an empty text.
    if (const int rc = CompareArchiveVersion(info.driverVersion.value_or(std::u16string()), state)) return rc;
    // Mode 2 lets an older archive through and stops a newer one with PTR_ARCHIVE_NEWER, mode 3
    // does the reverse, and mode 1 lets neither through.
    const bool olderAllowed = mode == 2 || mode == 4;
    const bool newerAllowed = mode == 3 || mode == 4;
    if (state == kArchiveNewer && !newerAllowed) return PTR_ARCHIVE_NEWER;
    if (state == kArchiveOlder && !olderAllowed) return PTR_ARCHIVE_OLDER;

    std::u16string profiles;
    if (const DWORD e = GetProfileFolder(profiles)) return MapWin32Error(e);
    std::u16string backup;
    if (const DWORD e = BackupProfileFolder(profiles, backup)) return MapWin32Error(e);

    std::size_t files = 0;
    int rc = ExtractProfileArchive(archivePath, profiles, MaxArchiveFiles(), &files);
    // An archive without a single profile file would leave the source with
    // none: it is refused, and the profiles there were go back.
    if (rc == PTR_SUCCESS && files == 0) rc = PTR_NOT_AN_ARCHIVE;
    // Errors of the clean-up are not reported: the extraction's result is.
    if (rc == PTR_SUCCESS) {
        DeleteFolderFiles(backup);
    } else {
        // What was extracted must go first: MoveFolderFiles never replaces a file, so a leftover
        // with the same name would stop the return. The rmdir below removes only an empty folder,
        // so files that could not go back stay in the backup.
        DeleteFolderFiles(profiles);
        MoveFolderFiles(backup, profiles);
    }
    ::rmdir(Native(backup).c_str());
    return rc;
}

int ExportProfiles(const ExportOptions& options) {
    std::u16string profiles;
    if (const DWORD e = GetProfileFolder(profiles)) return MapWin32Error(e);
    ArchiveInfo info;
    info.description = options.description;
    std::u16string version;
    // When the installed version cannot be read, the export ends here, before an archive is
    // written.
    if (const int rc = GetInstalledDriverVersion(version)) return rc;
    info.driverVersion = version;
    bool isis = false;
    if (const DWORD e = ReadDsType(isis)) return MapWin32Error(e);
    info.dsType = isis ? KDA_DS_ISIS : KDA_DS_TWAIN;
    return WriteProfileArchive(profiles, options.archivePath.value_or(std::u16string()), info, options.overwrite);
}

}  // namespace profiletools
