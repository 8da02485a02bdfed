/*
 * Serves memory blocks through handles and reports memory figures read from /proc. Each block has
 * a record in one process-wide table, which the handle functions search under a single mutex, so a
 * handle that is not in it is reported as invalid instead of being dereferenced. GlobalAlloc
 * enters the record and GlobalFree removes it; in between, locking only counts, as the data never
 * moves. The two status functions do not use the table: they parse text files and convert kB to
 * bytes.
 */
#include "platform/base/GlobalMemory.h"

#include "platform/base/Errors.h"

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <new>
#include <sstream>
#include <string>
#include <unordered_map>

namespace plat {

namespace {

struct Block {
    void* data = nullptr;
    // The size asked for, which is 0 for an empty block although one byte is reserved.
    SIZE_T size = 0;
    bool movable = false;
    // Counted for movable blocks only; stays 0 for fixed ones.
    DWORD locks = 0;
};

// Every block alive, by handle. A fixed block's handle is its address; a
// movable block's handle is the address of its own record, never a data address.
struct GlobalTable {
    // Guards the map and also the lock counts inside the records.
    std::mutex lock;
    std::unordered_map<HGLOBAL, Block*> blocks;
};

GlobalTable& Table() {
    // Being never destroyed, the table can still be used by destructors that run at process exit.
    static GlobalTable* table = new GlobalTable;  // lives until the process ends
    return *table;
}

// Reads "Key:   1234 kB" lines of a /proc status file into bytes.
bool ReadKbField(const std::string& text, const char* key, ULONGLONG* bytes) {
    std::istringstream in(text);
    std::string line;
    const size_t keyLen = std::strlen(key);
    while (std::getline(in, line)) {
        // The colon must follow the key directly, so a key that is only the start of a longer
        // field name does not match.
        if (line.compare(0, keyLen, key) == 0 && line.size() > keyLen && line[keyLen] == ':') {
            *bytes = std::strtoull(line.c_str() + keyLen + 1, nullptr, 10) * 1024u;
            return true;
        }
    }
    return false;
}

bool ReadWholeFile(const char* path, std::string* text) {
    std::ifstream in(path);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    // GMEM_FIXED is 0 and so cannot be tested as a bit: a block is fixed when GMEM_MOVEABLE is
    // absent.
    if (flags & ~(GMEM_MOVEABLE | GMEM_ZEROINIT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // malloc(0) may return null, which would look like a lack of memory.
    const SIZE_T n = bytes ? bytes : 1;
    void* data = (flags & GMEM_ZEROINIT) ? std::calloc(1, n) : std::malloc(n);
    // One null test covers both failures: without data no record is made, and without a record the
    // data is freed below (free accepts null).
    Block* block = data ? new (std::nothrow) Block{data, bytes, (flags & GMEM_MOVEABLE) != 0, 0} : nullptr;
    if (!block) {
        std::free(data);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HGLOBAL handle = block->movable ? static_cast<HGLOBAL>(block) : data;
    auto& t = Table();
    // Growing the map can throw; the block is then in no table, so both its parts are released
    // here.
    try {
        std::lock_guard<std::mutex> g(t.lock);
        // An entry already under this handle names memory that was freed
        // behind the table's back (by another allocator's free): the new
        // block replaces it, so that it can always be locked.
        t.blocks.insert_or_assign(handle, block);
    } catch (const std::bad_alloc&) {
        std::free(data);
        delete block;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return handle;
}

void* GlobalLock(HGLOBAL handle) {
    auto& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.blocks.find(handle);
    if (it == t.blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Block* b = it->second;
    // Each successful lock of a movable block needs its own GlobalUnlock; a fixed block needs
    // none.
    if (b->movable) ++b->locks;
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL handle) {
    auto& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.blocks.find(handle);
    if (it == t.blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Block* b = it->second;
    if (!b->movable) {
        SetLastError(NO_ERROR);
        return FALSE;
    }
    if (b->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    // After two locks the first unlock goes from 2 to 1 and returns TRUE; the second reaches 0 and
    // returns FALSE with NO_ERROR, so FALSE alone does not mean failure.
    if (--b->locks > 0) return TRUE;
    SetLastError(NO_ERROR);
    return FALSE;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
    Block* b = nullptr;
    {
        auto& t = Table();
        std::lock_guard<std::mutex> g(t.lock);
        auto it = t.blocks.find(handle);
        if (it == t.blocks.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return handle;
        }
        b = it->second;
        // The entry must go before the memory does: once freed, the address can be handed out
        // again, and a concurrent GlobalAlloc could enter it as a new handle that this erase would
        // then remove. Of two threads freeing the same handle, only one finds the entry.
        t.blocks.erase(it);
    }
    std::free(b->data);
    delete b;
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL handle) {
    auto& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.blocks.find(handle);
    if (it == t.blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return it->second->size;
}

bool GlobalBlockHolds(HGLOBAL handle, SIZE_T bytes) {
    auto& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.blocks.find(handle);
    // Only exact handles are known: an address inside a block, or the data address of a movable
    // one, counts as unknown and gives true. The last error is left alone.
    return it == t.blocks.end() || it->second->size >= bytes;
}

BOOL GetCurrentProcessMemoryInfo(PROCESS_MEMORY_COUNTERS* counters, DWORD cb) {
    if (!counters || cb != sizeof(PROCESS_MEMORY_COUNTERS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string status;
    if (!ReadWholeFile("/proc/self/status", &status)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    ULONGLONG rss = 0, hwm = 0, size = 0, peak = 0;
    if (!ReadKbField(status, "VmRSS", &rss) || !ReadKbField(status, "VmSize", &size)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // The peak lines are optional; a missing peak, or one below the current value, is replaced by
    // the current value so that peak >= current holds.
    if (!ReadKbField(status, "VmHWM", &hwm) || hwm < rss) hwm = rss;
    if (!ReadKbField(status, "VmPeak", &peak) || peak < size) peak = size;
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    *counters = PROCESS_MEMORY_COUNTERS{};
    counters->cb = cb;
    counters->PageFaultCount = static_cast<DWORD>(ru.ru_minflt + ru.ru_majflt);
    counters->PeakWorkingSetSize = hwm;
    counters->WorkingSetSize = rss;
    counters->PagefileUsage = size;
    counters->PeakPagefileUsage = peak;
    return TRUE;
}

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
    if (!status || status->dwLength != sizeof(MEMORYSTATUSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string meminfo, self;
    if (!ReadWholeFile("/proc/meminfo", &meminfo) || !ReadWholeFile("/proc/self/status", &self)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    ULONGLONG total = 0, avail = 0, swapTotal = 0, swapFree = 0, vmSize = 0;
    if (!ReadKbField(meminfo, "MemTotal", &total)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // MemFree stands in where the kernel reports no MemAvailable. The fields read after it are
    // optional too and stay 0 when absent.
    if (!ReadKbField(meminfo, "MemAvailable", &avail)) ReadKbField(meminfo, "MemFree", &avail);
    ReadKbField(meminfo, "SwapTotal", &swapTotal);
    ReadKbField(meminfo, "SwapFree", &swapFree);
    ReadKbField(self, "VmSize", &vmSize);
    // The user address space of a 64-bit process, or its limit when one is set.
    ULONGLONG totalVirtual = 1ull << 47;
    rlimit lim{};
    if (getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur < totalVirtual)
        totalVirtual = lim.rlim_cur;
    // Rounded down: a total of 3 with 1 available gives 200 / 3 = 66. A total of 0 is kept out of
    // the division.
    status->dwMemoryLoad = total ? static_cast<DWORD>((total - avail) * 100 / total) : 0;
    status->ullTotalPhys = total;
    status->ullAvailPhys = avail;
    status->ullTotalPageFile = total + swapTotal;
    status->ullAvailPageFile = avail + swapFree;
    status->ullTotalVirtual = totalVirtual;
    // The figures are unsigned, so a size above the limit must give 0 instead of wrapping round.
    status->ullAvailVirtual = totalVirtual > vmSize ? totalVirtual - vmSize : 0;
    status->ullAvailExtendedVirtual = 0;
    return TRUE;
}

}  // namespace plat
