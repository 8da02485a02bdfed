#include "platform/config/FileStore.h"

#include "platform/base/Errors.h"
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
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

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

DWORD ReadWholeFile(const std::string& path, std::string& bytes, size_t maxBytes) {
    bytes.clear();
    // Not blocking: opening a FIFO must not wait for a writer.
    Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (f.fd < 0) return errno == ENOENT || errno == ENOTDIR ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(errno);
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return ErrorFromErrno(errno);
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

FileLock::FileLock(const std::string& lockPath) {
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        error_ = ErrorFromErrno(errno);
        return;
    }
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        error_ = ErrorFromErrno(errno);
        ::close(fd_);
        fd_ = -1;
        return;
    }
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the flock
}

std::string ProfileLockPath(const std::string& filePath) {
    // The folder part is made absolute (symbolic links resolved) so that two
    // spellings of one file share a lock; the name is compared as it stands.
    std::string dir = DirName(filePath);
    char resolved[PATH_MAX];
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
    std::snprintf(name, sizeof(name), "%016llx.lock", static_cast<unsigned long long>(h));
    return JoinPath(folder, name);
}

}  // namespace plat::config
