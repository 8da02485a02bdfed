/*
 * Reads, replaces and locks whole files through POSIX descriptors, turning errno values into Win32
 * codes for the caller. Two ways of writing stand side by side: one builds a temporary file and
 * renames it over the target, which gives the path a new inode, the other edits the existing inode
 * and so has to check what it opened. A FileLock guards nothing by itself: writers exclude each
 * other only when they take it on the same lock file, and for profiles that name is derived by
 * hashing the resolved path.
 */
#include "platform/config/FileStore.h"

#include "platform/base/Errors.h"
#include "platform/base/FileErrors.h"
#include "platform/base/Paths.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string_view>

namespace plat::config {

namespace {
// Closes a descriptor when it goes out of scope.
struct Fd {
    // Negative means nothing is owned; code that closes or hands on the descriptor itself sets
    // this to -1 so the destructor does not close it a second time.
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// Continues after short writes and interrupted calls; on false, errno still holds the cause and
// part of the data may have been written.
bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}
}  // namespace

std::FILE* OpenFileDenyWrite(const std::string& path, DWORD* error) {
    auto fail = [error](DWORD e) -> std::FILE* {
        if (error) *error = e;
        return nullptr;
    };
    // O_NOFOLLOW makes a symbolic link at the end of the path fail with ELOOP, and O_NONBLOCK
    // keeps the open from hanging on a special file before its type is checked.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return fail(ERROR_PATH_NOT_FOUND);
        return fail(errno == ELOOP ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno));
    }
    Fd owned(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(ErrorFromErrno(errno));
    if (!S_ISREG(st.st_mode)) return fail(ERROR_ACCESS_DENIED);
    // flock belongs to the open file description, so a second open conflicts even within one
    // process; LOCK_NB reports that at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return fail(errno == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : ErrorFromErrno(errno));
    // Non-blocking mode was wanted only for the open, so it is cleared before the stream takes
    // over.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(ErrorFromErrno(errno));
    std::FILE* file = ::fdopen(fd, "r+b");
    if (!file) return fail(ErrorFromErrno(errno));
    owned.fd = -1;  // the stream holds it now
    if (error) *error = ERROR_SUCCESS;
    return file;
}

DWORD ReadWholeFile(const std::string& path, std::string& bytes, size_t maxBytes) {
    bytes.clear();
    // Not blocking: opening a FIFO must not wait for a writer.
    Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (f.fd < 0) return errno == ENOENT || errno == ENOTDIR ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(errno);
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return ErrorFromErrno(errno);
    // Opening a folder read-only succeeds, so it has to be caught here.
    if (S_ISDIR(st.st_mode)) return ERROR_FILE_NOT_FOUND;
    if (!S_ISREG(st.st_mode)) return ERROR_ACCESS_DENIED;
    if (st.st_size > 0 && static_cast<uint64_t>(st.st_size) > maxBytes) return ERROR_FILE_TOO_LARGE;
    if (st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t r = ::read(f.fd, buf, sizeof(buf));
        if (r < 0) {
            if (errno == EINTR) continue;
            bytes.clear();
            return ERROR_READ_FAULT;
        }
        if (r == 0) break;
        if (bytes.size() + static_cast<size_t>(r) > maxBytes) {  // it grew while read
            bytes.clear();
            return ERROR_FILE_TOO_LARGE;
        }
        bytes.append(buf, static_cast<size_t>(r));
    }
    return ERROR_SUCCESS;
}

DWORD ReplaceFileAtomically(const std::string& path, const std::string& bytes) {
    // Shared by all threads, it keeps names apart within the process as the pid does between
    // processes: x.ini in process 1234 first gets .x.ini.tmp1234_0.
    static std::atomic<unsigned> counter{0};
    std::string dir = DirName(path);
    if (!dir.empty() && !DirectoryExists(dir)) return ERROR_PATH_NOT_FOUND;
    const std::string folder = dir.empty() ? "." : dir;
    const std::string prefix = "." + BaseName(path) + ".tmp";
    // A writer killed between writing and renaming leaves one behind.
    RemoveTemporariesOfEndedProcesses(folder, prefix);
    std::string tmp = JoinPath(folder, prefix + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    {
        Fd f(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (f.fd < 0) return ErrorFromErrno(errno);
        if (!WriteAll(f.fd, bytes.data(), bytes.size())) {
            // Saved first because unlink may overwrite errno.
            int e = errno;
            ::unlink(tmp.c_str());
            return e == ENOSPC ? ErrorFromErrno(e) : ERROR_WRITE_FAULT;
        }
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        return e == EISDIR ? ERROR_ACCESS_DENIED : ErrorFromErrno(e);
    }
    return ERROR_SUCCESS;
}

namespace {
// The error of a write that found no room: a full disk or quota, or the
// process's file-size limit.
DWORD NoRoomError(int err) {
    return err == ENOSPC || err == EDQUOT || err == EFBIG ? ERROR_HANDLE_DISK_FULL : ErrorFromErrno(err);
}

bool IsOtherKind(const struct stat& st) { return !S_ISREG(st.st_mode); }
}  // namespace

bool PathEntryExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

DWORD RewriteFileInPlace(const std::string& path, const std::string& bytes, unsigned rights) {
    // What is at the path is looked at before it is opened: a device is
    // never opened at all (opening one can act on it).
    struct stat before {};
    bool created = false;
    int fd = -1;
    if (::lstat(path.c_str(), &before) == 0) {
        if (IsOtherKind(before)) return ERROR_ACCESS_DENIED;
        // Without O_CREAT, a file that vanished since the lstat gives ENOENT rather than being
        // created anew.
        fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    } else if (errno == ENOENT) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
        created = fd >= 0;
    } else {
        return errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno);
    }
    if (fd < 0) {
        const int e = errno;
        if (e == ELOOP || e == EEXIST) return ERROR_ACCESS_DENIED;  // a link, or something that appeared meanwhile
        return e == ENOENT || e == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(e);
    }
    Fd f(fd);
    auto fail = [&](DWORD e) {
        if (created) ::unlink(path.c_str());
        return e;
    };
    // The object opened must be the regular file that was looked at.
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return fail(ErrorFromErrno(errno));
    // Device and inode together identify a file, so a mismatch shows that the path was swapped
    // between lstat and open.
    if (IsOtherKind(st) || (!created && (st.st_dev != before.st_dev || st.st_ino != before.st_ino)))
        return fail(ERROR_ACCESS_DENIED);
    // Rights that already match skip fchmod, which would fail for a user who may write the file
    // but does not own it.
    if (rights != 0 && (st.st_mode & 07777) != rights && ::fchmod(f.fd, rights) != 0) return fail(ERROR_ACCESS_DENIED);
    if (!bytes.empty()) {
        // posix_fallocate returns its error instead of setting errno, and rejects a length of
        // zero, hence the test for empty bytes.
        const int e = ::posix_fallocate(f.fd, 0, static_cast<off_t>(bytes.size()));
        // A file system that cannot reserve space is written all the same.
        if (e != 0 && e != EOPNOTSUPP && e != EINVAL) return fail(NoRoomError(e));
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::pwrite(f.fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (w < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as a full disk, as retrying it could loop forever.
        if (w <= 0) return fail(NoRoomError(w < 0 ? errno : ENOSPC));
        done += static_cast<size_t>(w);
    }
    // Cuts off the tail of longer old content: 300 new bytes over 500 old ones leave 300.
    if (::ftruncate(f.fd, static_cast<off_t>(bytes.size())) != 0) return fail(ErrorFromErrno(errno));
    // Closed by hand because some file systems report a failed write only at close.
    const int closed = ::close(f.fd);
    f.fd = -1;
    if (closed != 0) return fail(NoRoomError(errno));
    return ERROR_SUCCESS;
}

FileLock::FileLock(const std::string& lockPath) {
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        error_ = ErrorFromErrno(errno);
        return;
    }
    // Waits until the present holder lets go; a signal merely restarts the wait.
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        error_ = ErrorFromErrno(errno);
        ::close(fd_);
        fd_ = -1;
        return;
    }
}

FileLock::~FileLock() {
    // The lock file itself stays, since unlinking it could let two writers lock different inodes
    // under one name.
    if (fd_ >= 0) ::close(fd_);  // closing releases the flock
}

std::string ProfileLockPath(const std::string& filePath) {
    // The folder part is made absolute (symbolic links resolved) so that two
    // spellings of one file share a lock; the name is compared as it stands.
    std::string dir = DirName(filePath);
    char resolved[PATH_MAX];
    // When the folder cannot be resolved, its spelling as given is hashed instead.
    std::string key = ::realpath(dir.empty() ? "." : dir.c_str(), resolved) ? std::string(resolved) : dir;
    key += '/';
    key += BaseName(filePath);
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : key) {
        h ^= c;
        h *= 1099511628211ull;
    }
    std::string folder = StateFolder("run/profile-locks");
    if (folder.empty()) return "";
    char name[32];
    // Sixteen hex digits, ".lock" and the NUL take 22 of the 32 bytes. Paths with equal hashes
    // would merely share a lock.
    std::snprintf(name, sizeof(name), "%016llx.lock", static_cast<unsigned long long>(h));
    return JoinPath(folder, name);
}

}  // namespace plat::config
