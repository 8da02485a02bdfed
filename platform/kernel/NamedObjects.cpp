// Named events, mutexes and semaphores, shared by all processes of one state
// root. Each object is a small file <root>/run/sync-<hash>-<name> mapped
// MAP_SHARED: a process-shared robust mutex guards the state record, and the
// record's futex word wakes waiters in every process.
//
// Lifetime follows the handles, as on Windows: every open handle holds a
// shared flock on the file. Creating, opening and closing run under an
// exclusive flock on run/.sync.lock; there, an exclusive try-lock on the
// object file that succeeds shows that no process (alive) holds the object,
// so it is (re)initialised on create, reported missing on open, and removed
// on the last close. A process that dies drops its flocks with it; the files
// it leaves are removed by the next process that makes a named object
// (LeftoverObjects.cpp).
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/kernel/IpcSupport.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/SyncObject.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace plat::detail {

namespace {

constexpr uint32_t kNamedObjectsMagic = 0x4E59534Bu;  // "KSYN"
constexpr uint32_t kVersion = 2;

struct SharedFile {
    uint32_t magic;
    uint32_t version;
    pthread_mutex_t lock;
    SyncState state;
    char name[MAX_PATH + 1];
};

using ipc::Fd;

using ipc::NamespaceLock;

bool Flock(int fd, int op) {
    while (::flock(fd, op) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

void LockRobust(pthread_mutex_t* m) {
    // A process that died inside the lock left the record as it was between
    // two plain stores; it is still usable.
    if (pthread_mutex_lock(m) == EOWNERDEAD) pthread_mutex_consistent(m);
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

// The name without its namespace prefix; "" with the error set when the
// name cannot name an object.
std::string NormalizeName(const char* name, DWORD& error) {
    std::string_view n(name);
    if (n.size() > MAX_PATH) {
        error = ERROR_FILENAME_EXCED_RANGE;
        return {};
    }
    if (StartsWithNoCase(n, "Global\\"))
        n.remove_prefix(7);
    else if (StartsWithNoCase(n, "Local\\"))
        n.remove_prefix(6);
    if (n.empty() || n.find('\\') != std::string_view::npos) {
        error = ERROR_INVALID_NAME;
        return {};
    }
    return std::string(n);
}

// File name of an object: a hash of the whole name (names may hold any
// character and be long) and a readable part for people looking at run/.
std::string FileNameFor(const std::string& name) {
    std::string f = "sync-" + ipc::HashHex(name) + "-";
    for (size_t i = 0; i < name.size() && i < 48; ++i) {
        char c = name[i];
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                     c == '-' || c == '.';
        f += plain ? c : '_';
    }
    return f;
}

class NamedSync final : public SyncObject {
public:
    NamedSync(Fd fd, SharedFile* map, std::string runDir, std::string path, dev_t dev, ino_t ino)
        : fd_(std::move(fd)), map_(map), runDir_(std::move(runDir)), path_(std::move(path)), dev_(dev), ino_(ino) {
        state_ = &map_->state;
        shared_ = true;
    }

    ~NamedSync() override {
        NamespaceLock ns(runDir_);
        // The last holder anywhere removes the file, so that the name is free
        // again; if the run folder is gone there is nothing left to remove.
        if (ns.held() && ::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) ::unlink(path_.c_str());
        ::munmap(map_, sizeof(SharedFile));
        fd_.reset();
    }

    LockKey Key() const override { return {0, static_cast<uint64_t>(dev_), static_cast<uint64_t>(ino_)}; }
    void Lock() override { LockRobust(&map_->lock); }
    void Unlock() override { pthread_mutex_unlock(&map_->lock); }

private:
    Fd fd_;
    SharedFile* map_;
    std::string runDir_;
    std::string path_;
    dev_t dev_;
    ino_t ino_;
};

SharedFile* MapFile(int fd) {
    void* p = ::mmap(nullptr, sizeof(SharedFile), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : static_cast<SharedFile*>(p);
}

void InitFile(SharedFile* f, const std::string& name, const SyncState& init) {
    std::memset(static_cast<void*>(f), 0, sizeof(SharedFile));
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&f->lock, &attr);
    pthread_mutexattr_destroy(&attr);
    f->state = init;
    std::memcpy(f->name, name.data(), name.size());
    f->version = kVersion;
    f->magic = kNamedObjectsMagic;
}

std::shared_ptr<SyncObject> NamedObjectsFail(DWORD error) {
    SetLastError(error);
    return nullptr;
}

}  // namespace

std::shared_ptr<SyncObject> OpenNamedSync(const char* name, SyncType type, bool create, const SyncState& init,
                                          bool& existed) {
    existed = false;
    DWORD error = ERROR_SUCCESS;
    std::string norm = NormalizeName(name, error);
    if (norm.empty()) return NamedObjectsFail(error);

    std::string runDir = StateFolder("run");
    if (runDir.empty()) return NamedObjectsFail(ERROR_PATH_NOT_FOUND);
    ipc::RemoveLeftoverObjects(runDir);
    NamespaceLock ns(runDir);
    if (!ns.held()) return NamedObjectsFail(ERROR_ACCESS_DENIED);

    std::string path = runDir + "/" + FileNameFor(norm);
    Fd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600));
    if (fd.get() < 0) return NamedObjectsFail(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(errno));

    SharedFile* map = nullptr;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
        // Nobody holds the object: a fresh one, or one left by a process that died.
        if (!create) {
            ::unlink(path.c_str());
            return NamedObjectsFail(ERROR_FILE_NOT_FOUND);
        }
        // Set to the record's size only: InitFile clears the whole record.
        // A truncation to zero first would make some file systems (ext4's
        // replace-by-truncate rule) write the file out at its close, and the
        // last close, which removes it, would then wait for the disk.
        if (::ftruncate(fd.get(), sizeof(SharedFile)) != 0) return NamedObjectsFail(ErrorFromErrno(errno));
        map = MapFile(fd.get());
        if (!map) return NamedObjectsFail(ERROR_NOT_ENOUGH_MEMORY);
        InitFile(map, norm, init);
        // Others wait for the namespace lock, so the change to shared cannot race.
        Flock(fd.get(), LOCK_SH);
    } else {
        if (errno != EWOULDBLOCK || !Flock(fd.get(), LOCK_SH)) return NamedObjectsFail(ErrorFromErrno(errno));
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0 || st.st_size < static_cast<off_t>(sizeof(SharedFile)))
            return NamedObjectsFail(ERROR_INVALID_HANDLE);
        map = MapFile(fd.get());
        if (!map) return NamedObjectsFail(ERROR_NOT_ENOUGH_MEMORY);
        // A different name with the same hash, an object of another type or
        // of another layout version cannot be used under this name.
        bool same = map->magic == kNamedObjectsMagic && map->version == kVersion &&
                    std::string_view(map->name, strnlen(map->name, sizeof(map->name))) == norm;
        if (!same || map->state.type != static_cast<uint32_t>(type)) {  // the type never changes
            ::munmap(map, sizeof(SharedFile));
            return NamedObjectsFail(ERROR_INVALID_HANDLE);
        }
        existed = true;
    }
    struct stat st {};
    ::fstat(fd.get(), &st);
    return std::make_shared<NamedSync>(std::move(fd), map, runDir, path, st.st_dev, st.st_ino);
}

}  // namespace plat::detail
