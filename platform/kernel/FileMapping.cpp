#include "platform/kernel/FileMapping.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/kernel/IpcSupport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>

namespace plat {

namespace {

using ipc::Fd;
using ipc::SameFile;

// The first page of a named mapping's object describes it; the data follows.
struct MappingHeader {
    char magic[8];
    uint32_t protect;
    uint32_t reserved;
    uint64_t size;
};
constexpr char kMagic[8] = {'K', 'V', 'F', 'M', 'A', 'P', '1', 0};

size_t PageSize() {
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

// The memory of one mapping. A named one holds a shared flock on its object
// for as long as this process has a handle or a view of it.
//
// Views that share the mapping's memory are windows into one mapping of the
// whole section per protection, made on the first such view and kept until
// the mapping goes: mapping and unmapping a view is then only bookkeeping,
// and repeated views of the same bytes meet pages that are already in.
class MappingObject {
public:
    MappingObject(Fd fd, uint64_t size, DWORD protect, size_t dataOffset, std::string path)
        : fd_(std::move(fd)), size_(size), protect_(protect), dataOffset_(dataOffset), path_(std::move(path)) {}
    ~MappingObject() {
        for (void* whole : whole_)
            if (whole != nullptr) ::munmap(whole, static_cast<size_t>(size_));
        // The last holder in all processes removes the object: nobody else
        // holds the lock, and the path still names this object.
        if (path_.empty() || ::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) return;
        if (SameFile(fd_.get(), path_)) ::unlink(path_.c_str());
    }
    MappingObject(const MappingObject&) = delete;
    MappingObject& operator=(const MappingObject&) = delete;

    int fd() const { return fd_.get(); }
    uint64_t size() const { return size_; }
    DWORD protect() const { return protect_; }
    size_t dataOffset() const { return dataOffset_; }

    // The shared mapping of the whole section, writable or read-only; null
    // when it cannot be made (then each view maps its own range).
    char* Whole(bool write);

private:
    Fd fd_;
    uint64_t size_;
    DWORD protect_;
    size_t dataOffset_;
    std::string path_;
    std::mutex wholeLock_;
    void* whole_[2] = {nullptr, nullptr};  // read-only, writable
};

// What a handle names: the mapping and the access the handle grants.
class MappingHandle : public KernelObject {
public:
    MappingHandle(std::shared_ptr<MappingObject> m, DWORD access) : mapping(std::move(m)), access(access) {}
    std::shared_ptr<MappingObject> mapping;
    DWORD access;
};

// Views of this process by base address; a view keeps its mapping alive.
// Views never overlap, as on Windows: a view inside the mapping's
// whole-section mapping owns no memory of its own.
struct View {
    size_t length;
    std::shared_ptr<MappingObject> mapping;
    bool ownsMemory;  // mapped for this view alone: unmapped with it
};
struct ViewTable {
    std::mutex lock;
    std::map<uintptr_t, View> views;
};
ViewTable& Views() {
    static ViewTable* t = new ViewTable;  // never destroyed: views may be unmapped during exit
    return *t;
}

HANDLE Fail(DWORD error) {
    SetLastError(error);
    return nullptr;
}

// Strips the namespace prefix and checks the name. "" on failure with error set.
std::string ObjectName(const char* name, DWORD& error) {
    std::string_view n(name);
    if (n.size() > MAX_PATH) {
        error = ERROR_FILENAME_EXCED_RANGE;
        return {};
    }
    for (std::string_view prefix : {std::string_view("Global\\"), std::string_view("Local\\")}) {
        if (n.size() >= prefix.size() && EqualsNoCase(n.substr(0, prefix.size()), prefix)) {
            n.remove_prefix(prefix.size());
            break;
        }
    }
    if (n.empty()) {
        error = ERROR_INVALID_NAME;
        return {};
    }
    if (n.find('\\') != std::string_view::npos) {
        error = ERROR_PATH_NOT_FOUND;
        return {};
    }
    return std::string(n);
}

// The object of a named mapping under the state root's prefix: the name
// itself when short and plain enough to read, else its hash. Object names
// are case-sensitive, as files are.
std::string MappingPath(const std::string& prefix, const std::string& name) {
    std::string file = "fm.";
    for (unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
            file += static_cast<char>(c);
        } else {
            static const char hex[] = "0123456789ABCDEF";
            file += '%';
            file += hex[c >> 4];
            file += hex[c & 15];
        }
    }
    if (file.size() > 120) file = "fm.#" + ipc::HashHex(name);
    return prefix + file;
}

int FlockRetry(int fd, int op) {
    int r;
    while ((r = ::flock(fd, op)) != 0 && errno == EINTR) {
    }
    return r;
}

// Whether the file's bytes hold what its header claims: touching memory
// beyond the end of a mapped file would kill the process (SIGBUS).
bool HoldsBytes(int fd, uint64_t end) {
    struct stat st{};
    return ::fstat(fd, &st) == 0 && st.st_size >= 0 && static_cast<uint64_t>(st.st_size) >= end;
}

bool HeaderFits(int fd, const MappingHeader& h) {
    if (std::memcmp(h.magic, kMagic, 8) != 0 || (h.protect != PAGE_READONLY && h.protect != PAGE_READWRITE) ||
        h.size == 0 || h.size > std::numeric_limits<uint64_t>::max() - PageSize())
        return false;
    return HoldsBytes(fd, PageSize() + h.size);
}

enum class Found { Yes, No, Error };

// Whether fd is a plain file of this user: the shared-memory folder is open
// to every user, and another's object is never used under one of our names.
bool OwnObject(int fd) {
    struct stat st{};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

// Opens the live mapping object at path, holding a shared lock on it. An
// object nobody holds is what a crashed process left: it is removed and
// counts as missing.
Found OpenExisting(const std::string& path, std::shared_ptr<MappingObject>& out, DWORD& error) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        Fd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
        if (!fd) {
            if (errno == ENOENT) return Found::No;
            error = errno == ELOOP ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno);  // a link in its place
            return Found::Error;
        }
        if (!OwnObject(fd.get())) {
            error = ERROR_ACCESS_DENIED;
            return Found::Error;
        }
        if (FlockRetry(fd.get(), LOCK_EX | LOCK_NB) == 0) {
            if (SameFile(fd.get(), path)) ::unlink(path.c_str());
            continue;  // stale (or just removed): look again
        }
        if (FlockRetry(fd.get(), LOCK_SH) != 0) {
            error = ErrorFromErrno(errno);
            return Found::Error;
        }
        if (!SameFile(fd.get(), path)) continue;  // removed while we waited
        MappingHeader h{};
        if (::pread(fd.get(), &h, sizeof h, 0) != static_cast<ssize_t>(sizeof h) || !HeaderFits(fd.get(), h)) {
            error = ERROR_INVALID_DATA;
            return Found::Error;
        }
        out = std::make_shared<MappingObject>(std::move(fd), h.size, h.protect, PageSize(), path);
        return Found::Yes;
    }
    error = ERROR_GEN_FAILURE;
    return Found::Error;
}

// Whether the file system of fd has room for bytes more. Its pages are taken
// only as they are touched, and a touch that finds the shared-memory folder
// full kills the process (SIGBUS): a mapping it cannot hold now is refused.
bool HasRoom(int fd, uint64_t bytes) {
    struct statvfs fs{};
    if (::fstatvfs(fd, &fs) != 0 || fs.f_blocks == 0) return true;  // no limit to read
    return static_cast<uint64_t>(fs.f_bavail) >= bytes / fs.f_frsize + 1;
}

// Makes a new mapping object and publishes it under path with link(), which
// fails if another process published first: the object is complete and
// locked before its name appears, which shm_open's O_EXCL alone cannot give.
// It is made under a name of its own (O_EXCL, owner-only) in the same folder.
Found CreateNew(const std::string& prefix, const std::string& path, uint64_t size, DWORD protect,
                std::shared_ptr<MappingObject>& out, DWORD& error) {
    static std::atomic<unsigned> counter{0};
    std::string tmp = prefix + "tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    const int flags = O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
    Fd fd(::open(tmp.c_str(), flags, 0600));
    if (!fd && errno == EEXIST && ::unlink(tmp.c_str()) == 0) {
        // This process never gave the name before: an earlier process of the
        // same id ended while making it.
        fd = Fd(::open(tmp.c_str(), flags, 0600));
    }
    if (!fd) {
        error = ErrorFromErrno(errno);
        return Found::Error;
    }
    MappingHeader h{};
    std::memcpy(h.magic, kMagic, 8);
    h.protect = protect;
    h.size = size;
    if (!HasRoom(fd.get(), PageSize() + size)) {
        ::unlink(tmp.c_str());
        error = ERROR_NOT_ENOUGH_MEMORY;
        return Found::Error;
    }
    bool ok = ::ftruncate(fd.get(), static_cast<off_t>(PageSize() + size)) == 0 &&
              ::pwrite(fd.get(), &h, sizeof h, 0) == static_cast<ssize_t>(sizeof h) &&
              FlockRetry(fd.get(), LOCK_SH) == 0;
    int err = errno;
    if (ok && ::link(tmp.c_str(), path.c_str()) != 0) {
        err = errno;
        ok = false;
    }
    ::unlink(tmp.c_str());
    if (!ok) {
        if (err == EEXIST) return Found::No;  // lost the race: open theirs
        error = err == EFBIG ? ERROR_NOT_ENOUGH_MEMORY : ErrorFromErrno(err);
        return Found::Error;
    }
    out = std::make_shared<MappingObject>(std::move(fd), size, protect, PageSize(), path);
    return Found::Yes;
}

DWORD BaseProtection(DWORD protect) { return protect & 0xFF; }

char* MappingObject::Whole(bool write) {
    std::lock_guard<std::mutex> g(wholeLock_);
    void*& whole = whole_[write ? 1 : 0];
    if (whole == nullptr && HoldsBytes(fd_.get(), dataOffset_ + size_)) {
        void* p = ::mmap(nullptr, static_cast<size_t>(size_), PROT_READ | (write ? PROT_WRITE : 0), MAP_SHARED,
                         fd_.get(), static_cast<off_t>(dataOffset_));
        if (p != MAP_FAILED) whole = p;
    }
    return static_cast<char*>(whole);
}

}  // namespace

HANDLE CreateFileMapping(HANDLE file, const void*, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                         const char* name) {
    if (file != INVALID_HANDLE_VALUE && file != nullptr) return Fail(ERROR_INVALID_HANDLE);
    DWORD base = BaseProtection(protect);
    if (base != PAGE_READONLY && base != PAGE_READWRITE) return Fail(ERROR_INVALID_PARAMETER);
    uint64_t size = (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow;

    if (!name || !*name) {
        if (size == 0) return Fail(ERROR_INVALID_PARAMETER);
        Fd fd(::memfd_create("korvane-mapping", MFD_CLOEXEC));
        if (!fd) return Fail(ErrorFromErrno(errno));
        if (::ftruncate(fd.get(), static_cast<off_t>(size)) != 0) return Fail(ERROR_NOT_ENOUGH_MEMORY);
        auto m = std::make_shared<MappingObject>(std::move(fd), size, base, 0, std::string());
        HANDLE h = InsertHandle(std::make_shared<MappingHandle>(std::move(m), FILE_MAP_ALL_ACCESS));
        if (h) SetLastError(ERROR_SUCCESS);
        return h;
    }

    DWORD error = ERROR_SUCCESS;
    std::string objectName = ObjectName(name, error);
    if (objectName.empty()) return Fail(error);
    std::string run = StateFolder("run");
    std::string prefix = ipc::MappingObjectPrefix();
    if (run.empty() || prefix.empty()) return Fail(ERROR_PATH_NOT_FOUND);
    std::string path = MappingPath(prefix, objectName);
    ipc::RemoveLeftoverObjects(run);

    for (int attempt = 0; attempt < 100; ++attempt) {
        std::shared_ptr<MappingObject> m;
        Found f = OpenExisting(path, m, error);
        if (f == Found::Error) return Fail(error);
        bool existed = f == Found::Yes;
        if (!existed) {
            if (size == 0) return Fail(ERROR_INVALID_PARAMETER);
            f = CreateNew(prefix, path, size, base, m, error);
            if (f == Found::Error) return Fail(error);
            if (f == Found::No) continue;
        }
        HANDLE h = InsertHandle(std::make_shared<MappingHandle>(std::move(m), FILE_MAP_ALL_ACCESS));
        if (h) SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
        return h;
    }
    return Fail(ERROR_GEN_FAILURE);
}

HANDLE OpenFileMapping(DWORD access, BOOL, const char* name) {
    if (!name || !*name) return Fail(ERROR_INVALID_PARAMETER);
    if ((access & (FILE_MAP_READ | FILE_MAP_WRITE | FILE_MAP_COPY)) == 0) return Fail(ERROR_INVALID_PARAMETER);
    DWORD error = ERROR_SUCCESS;
    std::string objectName = ObjectName(name, error);
    if (objectName.empty()) return Fail(error);
    std::string run = StateFolder("run");
    std::string prefix = ipc::MappingObjectPrefix();
    if (run.empty() || prefix.empty()) return Fail(ERROR_FILE_NOT_FOUND);
    ipc::RemoveLeftoverObjects(run);
    std::shared_ptr<MappingObject> m;
    switch (OpenExisting(MappingPath(prefix, objectName), m, error)) {
        case Found::No: return Fail(ERROR_FILE_NOT_FOUND);
        case Found::Error: return Fail(error);
        case Found::Yes: break;
    }
    return InsertHandle(std::make_shared<MappingHandle>(std::move(m), access));
}

void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes) {
    auto h = LookupHandleAs<MappingHandle>(mapping);
    if (!h) return nullptr;
    // FILE_MAP_COPY shares its bit with FILE_MAP_ALL_ACCESS: alone it asks
    // for a private copy-on-write view.
    bool copy = access == FILE_MAP_COPY;
    bool write = (access & FILE_MAP_WRITE) != 0;
    if (!copy && !write && (access & FILE_MAP_READ) == 0) return Fail(ERROR_INVALID_PARAMETER);
    if (write && ((h->access & FILE_MAP_WRITE) == 0 || h->mapping->protect() == PAGE_READONLY))
        return Fail(ERROR_ACCESS_DENIED);
    if ((h->access & (FILE_MAP_READ | FILE_MAP_WRITE | FILE_MAP_COPY)) == 0) return Fail(ERROR_ACCESS_DENIED);

    uint64_t offset = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
    if (offset % kAllocationGranularity != 0) return Fail(ERROR_MAPPED_ALIGNMENT);
    uint64_t size = h->mapping->size();
    if (offset >= size || (bytes != 0 && bytes > size - offset)) return Fail(ERROR_ACCESS_DENIED);
    size_t length = bytes != 0 ? bytes : static_cast<size_t>(size - offset);

    // A shared view is a window into the whole section unless it would
    // overlap a live view there (two views of the same bytes stay two
    // addresses); a private copy-on-write view needs memory of its own.
    ViewTable& t = Views();
    if (char* whole = copy ? nullptr : h->mapping->Whole(write)) {
        const uintptr_t p = reinterpret_cast<uintptr_t>(whole + offset);
        std::lock_guard<std::mutex> g(t.lock);
        auto next = t.views.lower_bound(p);
        bool overlaps = next != t.views.end() && next->first - p < length;
        if (next != t.views.begin()) {
            auto before = std::prev(next);
            overlaps = overlaps || before->first + before->second.length > p;
        }
        if (!overlaps) {
            t.views.emplace(p, View{length, h->mapping, false});
            return reinterpret_cast<void*>(p);
        }
    }
    // Another process may have cut the file short since it was opened. A
    // window into the whole section needs no look: the section's size was
    // checked once, when it was mapped.
    if (!HoldsBytes(h->mapping->fd(), h->mapping->dataOffset() + offset + length)) return Fail(ERROR_INVALID_DATA);
    int prot = PROT_READ | (write || copy ? PROT_WRITE : 0);
    void* p = ::mmap(nullptr, length, prot, copy ? MAP_PRIVATE : MAP_SHARED, h->mapping->fd(),
                     static_cast<off_t>(h->mapping->dataOffset() + offset));
    if (p == MAP_FAILED) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    std::lock_guard<std::mutex> g(t.lock);
    t.views[reinterpret_cast<uintptr_t>(p)] = View{length, h->mapping, true};
    return p;
}

namespace {
// The view that holds address, taken out of the table when remove is set.
bool FindView(const void* address, bool remove, View* out, uintptr_t* base) {
    ViewTable& t = Views();
    std::lock_guard<std::mutex> g(t.lock);
    uintptr_t a = reinterpret_cast<uintptr_t>(address);
    auto it = t.views.upper_bound(a);
    if (address == nullptr || it == t.views.begin()) return false;
    --it;
    if (a >= it->first + it->second.length) return false;
    *base = it->first;
    if (remove) {
        *out = std::move(it->second);
        t.views.erase(it);
    } else {
        out->length = it->second.length;
    }
    return true;
}
}  // namespace

BOOL UnmapViewOfFile(const void* baseAddress) {
    View v{};
    uintptr_t base = 0;
    if (!FindView(baseAddress, true, &v, &base)) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    if (v.ownsMemory) ::munmap(reinterpret_cast<void*>(base), v.length);
    return TRUE;  // v.mapping lets go of the mapping here
}

SIZE_T ViewRegionSize(const void* address) {
    View v{};
    uintptr_t base = 0;
    if (!FindView(address, false, &v, &base)) return 0;
    return base + v.length - reinterpret_cast<uintptr_t>(address);
}

BOOL FlushViewOfFile(const void* baseAddress, SIZE_T) {
    View v{};
    uintptr_t base = 0;
    if (!FindView(baseAddress, false, &v, &base)) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    return TRUE;
}

}  // namespace plat
