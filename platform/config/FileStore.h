// Whole-file reads, atomic replacement and cross-process write locks, shared
// by the profile files, the registry store and the XML document layer.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"

#include <cstdio>
#include <string>

namespace plat::config {

// The largest file ReadWholeFile reads unless told otherwise.
inline constexpr size_t kMaxWholeFileBytes = size_t{256} << 20;

// Reads a whole regular file of at most maxBytes. ERROR_SUCCESS,
// ERROR_FILE_NOT_FOUND when it does not exist (or is a folder),
// ERROR_ACCESS_DENIED for anything else that is not a regular file (a
// device, FIFO or socket is never opened for a blocking read),
// ERROR_FILE_TOO_LARGE beyond maxBytes, else the Win32 code of the failure.
PLAT_API DWORD ReadWholeFile(const std::string& path, std::string& bytes, size_t maxBytes = kMaxWholeFileBytes);

// Replaces path by bytes atomically: a temporary file in the same folder is
// written and renamed over path, so readers see the old or the new content,
// never a mix. ERROR_PATH_NOT_FOUND when the folder is missing, else the
// Win32 code of the failure; nothing is left behind on failure. Temporary
// files of path that writers killed before their rename left behind (their
// process has ended) are removed first.
PLAT_API DWORD ReplaceFileAtomically(const std::string& path, const std::string& bytes);

// True when anything is at the path: a file of any kind, a folder, or a
// symbolic link (also one whose target is missing).
PLAT_API bool PathEntryExists(const std::string& path);

// Rewrites the regular file at path in place with bytes (created when
// missing), for a file that other users rewrite too and so must keep its
// inode, owner and rights. Never writes through a symbolic link or into
// anything but a regular file: a link, FIFO, device, socket or folder at
// path gives ERROR_ACCESS_DENIED without being opened for writing. The old
// content is not touched before the new content's space is reserved, so a
// full disk or a file-size limit leaves it whole. With rights other than 0
// the file gets exactly those permission bits (the umask does not apply)
// before its content changes; rights that cannot be set give
// ERROR_ACCESS_DENIED with the file unchanged. A file this call created is
// removed again on failure. ERROR_SUCCESS, ERROR_PATH_NOT_FOUND when the
// folder is missing, ERROR_HANDLE_DISK_FULL when the space cannot be had,
// else the Win32 code of the failure.
PLAT_API DWORD RewriteFileInPlace(const std::string& path, const std::string& bytes, unsigned rights);

// Opens a regular file for reading and writing in binary mode, creating it
// (rights 0644 less the umask) when missing and never truncating it, with
// other writers shut out as a share-deny-write open does: while one such open
// is held, in this process or another, a second fails with
// ERROR_SHARING_VIOLATION. Null with *error set (when error is not null):
// ERROR_PATH_NOT_FOUND when the folder is missing, ERROR_SHARING_VIOLATION,
// ERROR_ACCESS_DENIED for a symbolic link or anything but a regular file,
// else the Win32 code of the failure. Closed with std::fclose.
PLAT_API std::FILE* OpenFileDenyWrite(const std::string& path, DWORD* error);

// An exclusive flock held on a lock file for the object's lifetime. It
// serialises writers across processes (and threads: each lock opens its own
// file description). error() is ERROR_SUCCESS when the lock is held.
class FileLock {
public:
    explicit FileLock(const std::string& lockPath);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    DWORD error() const { return error_; }

private:
    int fd_ = -1;
    DWORD error_ = 0;
};

// The lock file that serialises writers of a profile file: below the state
// root's "run/profile-locks", named by a hash of the file's absolute path, so
// that no lock file appears beside the profile. "" if the folder cannot be made.
std::string ProfileLockPath(const std::string& filePath);

}  // namespace plat::config
