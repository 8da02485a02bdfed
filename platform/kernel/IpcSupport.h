// Helpers of the file-mapping and named-pipe layers: an owned file
// descriptor, short stable file names for object names, and deadlines. The
// descriptor, the name hash, deadlines and polling also serve the window
// layer, so they are exported.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::ipc {

// A file descriptor closed when it goes out of scope.
class PLAT_API Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& o) noexcept : fd_(o.release()) {}
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) reset(o.release());
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        int f = fd_;
        fd_ = -1;
        return f;
    }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// The exclusive flock on <run>/.sync.lock that serialises create, open and
// close of named events, mutexes and semaphores (and the removal of those
// left behind) in one run folder. Held for the object's lifetime.
class NamespaceLock {
public:
    explicit NamespaceLock(const std::string& runDir);
    bool held() const { return fd_.get() >= 0; }

private:
    Fd fd_;
};

// Whether fd is the file that path names now.
PLAT_API bool SameFile(int fd, const std::string& path);

// Removes the named objects in runDir that no process holds any more: those
// of processes that ended without closing their handles (a crash, a kill, a
// handle never closed), and with them the mapping objects of this user in
// kMappingFolder that nobody holds, whatever state root they belong to (a
// root may be gone with its objects still there). Runs once per process and
// run folder, from the first create or open of a named object there.
void RemoveLeftoverObjects(const std::string& runDir);

// Named file mappings keep their memory in POSIX shared-memory objects, the
// files of this folder (where shm_open makes them), so that it never goes
// through a disk's page cache. An object's file name is
// "korvane-<hash of the state root>-" followed by "fm.<object name>" for a
// mapping and "tmp.<pid>.<n>" for one that process is still making.
inline constexpr std::string_view kMappingFolder = "/dev/shm";
inline constexpr std::string_view kMappingFilePrefix = "korvane-";

// The path prefix (folder and file-name prefix) of the current state root's
// mapping objects: the hash of the root's real path keeps two roots apart.
// "" when the state root cannot be made.
PLAT_API std::string MappingObjectPrefix();

// The file names, after that prefix, of the current state root's mapping
// objects that exist now ("fm.<name>", "tmp.<pid>.<n>"): what a look at the
// shared-memory folder shows of them, for tests and diagnostics.
PLAT_API std::vector<std::string> MappingObjectNames();

// 64-bit FNV-1a of the bytes, as 16 lowercase hex digits.
PLAT_API std::string HashHex(std::string_view bytes);

// A point in time a wait gives up at; INFINITE (0xFFFFFFFF) never comes.
class PLAT_API Deadline {
public:
    explicit Deadline(DWORD ms);
    bool infinite() const { return infinite_; }
    // Milliseconds left for poll(): -1 when infinite, 0 once passed.
    int PollMs() const;
    bool Passed() const { return !infinite_ && std::chrono::steady_clock::now() >= at_; }
    std::chrono::steady_clock::time_point at() const { return at_; }

private:
    bool infinite_;
    std::chrono::steady_clock::time_point at_;
};

// Waits for events on one descriptor until the deadline; returns poll's
// revents, 0 on time-out. EINTR is retried.
PLAT_API short PollOne(int fd, short events, const Deadline& deadline);

}  // namespace plat::ipc
