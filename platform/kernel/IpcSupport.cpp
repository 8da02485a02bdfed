/*
 * Wraps the raw descriptor, flock, hashing and poll calls that the mapping, synchronisation and
 * pipe code is built on. HashHex supplies the fixed-width part of file names; MappingObjectPrefix
 * puts the state root's hash into the prefix that MappingObjectNames later filters on. A
 * NamespaceLock that could not be taken shows it only through held(). PollOne repeats poll against
 * one Deadline, so interruptions do not lengthen a wait.
 */
#include "platform/kernel/IpcSupport.h"

#include "platform/base/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace plat::ipc {

void Fd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

NamespaceLock::NamespaceLock(const std::string& runDir) {
    if (runDir.empty()) return;
    Fd fd(::open((runDir + "/.sync.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (fd.get() < 0) return;
    // A signal can interrupt the blocking flock, so EINTR tries again; another error leaves fd_
    // empty and the local Fd closes the file.
    while (::flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR) return;
    }
    fd_ = std::move(fd);
}

bool SameFile(int fd, const std::string& path) {
    struct stat a{}, b{};
    // Inode numbers are unique only within one device, so both are compared.
    return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

std::string MappingObjectPrefix() {
    const std::string root = StateRoot();
    char* real = ::realpath(root.c_str(), nullptr);
    if (real == nullptr) return {};
    std::string prefix = std::string(kMappingFolder) + "/" + std::string(kMappingFilePrefix) + HashHex(real) + "-";
    std::free(real);
    return prefix;
}

std::vector<std::string> MappingObjectNames() {
    std::vector<std::string> names;
    const std::string prefix = MappingObjectPrefix();
    if (prefix.empty()) return names;
    // Drops "/dev/shm/" (8 + 1 characters), since readdir yields bare names.
    const std::string start = prefix.substr(kMappingFolder.size() + 1);
    if (DIR* d = ::opendir(std::string(kMappingFolder).c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string_view n(e->d_name);
            if (n.size() > start.size() && n.substr(0, start.size()) == start)
                names.emplace_back(n.substr(start.size()));
        }
        ::closedir(d);
    }
    return names;
}

std::string HashHex(std::string_view bytes) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a offset basis
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    static const char digits[] = "0123456789abcdef";
    std::string out(16, '0');
    // Fills from the right, so leading zeros stay: 0x1f ends in "001f".
    for (int i = 15; i >= 0; --i, h >>= 4) out[static_cast<size_t>(i)] = digits[h & 15];
    return out;
}

Deadline::Deadline(DWORD ms) : infinite_(ms == 0xFFFFFFFFu) {
    at_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(infinite_ ? 0 : ms);
}

int Deadline::PollMs() const {
    if (infinite_) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(at_ - std::chrono::steady_clock::now()).count();
    if (left <= 0) return 0;
    // A DWORD can exceed poll's int; PollOne loops for the remainder.
    return left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(left);
}

short PollOne(int fd, short events, const Deadline& deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        int ms = deadline.PollMs();
        int r = ::poll(&p, 1, ms);
        if (r > 0) return p.revents;
        if (r == 0) {
            // poll rounds down to whole milliseconds; wait out the rest.
            if (deadline.Passed()) return 0;
            continue;
        }
        if (errno != EINTR) return POLLERR;
    }
}

}  // namespace plat::ipc
