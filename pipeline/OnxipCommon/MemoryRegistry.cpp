// The memory manager of the pipeline modules: every block allocated here or
// registered from elsewhere is entered in one registry, so that any module
// of the process can free it. Allocation waits and retries when memory is
// short; every real free wakes the waiting allocations.
//
// Blocks of page size are the process's page buffers (platform layer): a
// freed one is kept and serves the next request of about its size, so that
// a steady run, and the next batch, reuse memory that is already mapped
// instead of faulting fresh pages in for every page image; a block asked for
// with a reserve grows up to it in place. The core bounds what is kept;
// the kept blocks go back when memory runs short and when the core goes.
#include "pipeline/OnxipCommon/Internal.h"
#include "pipeline/OnxipCommon/OnxipCommonTesting.h"
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"

#include "platform/base/Errors.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/PageBuffers.h"
#include "platform/base/Time.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>

namespace onxip::common {

namespace {

struct Entry {
    uint32_t size;
    plat::HGLOBAL handle;  // global memory, or null for a C-heap block or a page buffer
    bool pageBuffer;       // a page buffer of the platform's pool
    // A block adopted from another module: given back by its own function.
    OnxipReleaseMemProc release = nullptr;
    void* releaseContext = nullptr;
};

struct Registry {
    std::mutex lock;  // the map and the byte statistics
    std::map<void*, Entry> blocks;
    uint32_t peakCount = 0;
    uint64_t bytesInUse = 0;
    uint64_t peakBytes = 0;
    std::atomic<uint32_t> allocCalls{0};
    std::atomic<uint32_t> freeCalls{0};
    std::atomic<uint64_t> retries{0};
    std::atomic<uint64_t> unregisteredFrees{0};
    std::atomic<plat::HANDLE> retryEvent{nullptr};  // manual reset; signalled by every real free


    // Test seams.
    std::atomic<bool> simulateShortage{false};
    std::atomic<uint32_t> retryLimitOverride{0};
};

Registry& Reg() {
    static Registry* reg = new Registry;  // outlives every module's last call
    return *reg;
}

// Blocks of 1 GiB and more come from movable global memory, not the C heap.
constexpr uint32_t kHeapLimitKB = 0x100000;
constexpr uint32_t kFirstWaitMs = 100;
constexpr uint32_t kWaitStepMs = 100;
constexpr uint32_t kMaxWaitMs = 5000;
constexpr uint32_t kBaseTimeLimitMs = 5000;

// Blocks from this size on are page buffers.
constexpr uint32_t kPoolMinBytes = plat::kPageBufferMinBytes;

inline uint32_t KbUp(uint64_t bytes) { return static_cast<uint32_t>((bytes + 1023) / 1024); }

// Figures of one log line, taken under the registry lock.
struct Snapshot {
    int count;
    uint32_t peakCount;
    uint32_t allocCalls;
    uint32_t freeCalls;
    uint64_t bytesInUse;
};

Snapshot TakeSnapshotLocked(Registry& r) {
    return Snapshot{static_cast<int>(r.blocks.size()), r.peakCount, r.allocCalls.load(), r.freeCalls.load(),
                    r.bytesInUse};
}

// Enters a block (replacing a stale entry at the same address); lock held.
void EnterLocked(Registry& r, void* address, const Entry& entry) {
    const uint32_t size = entry.size;
    auto [it, inserted] = r.blocks.try_emplace(address, entry);
    if (!inserted) {
        r.bytesInUse -= std::min<uint64_t>(r.bytesInUse, it->second.size);
        it->second = entry;
    }
    r.bytesInUse += size;
    r.peakBytes = std::max(r.peakBytes, r.bytesInUse);
    r.peakCount = std::max(r.peakCount, static_cast<uint32_t>(r.blocks.size()));
}

// A block from the C heap, or a page buffer from its size on (grown in place
// up to `reserve`).
void* HeapAlloc(Registry& r, uint32_t size, uint32_t reserve, bool* pageBuffer) {
    *pageBuffer = false;
    if (r.simulateShortage.load()) return nullptr;
    if (std::max(size, reserve) < kPoolMinBytes) return std::malloc(size ? size : 1);
    void* block = plat::PageBufferAlloc(size, reserve);
    *pageBuffer = block != nullptr;
    return block;
}

// Gives the kept page buffers back; true when there were any.
bool TrimPool() {
    if (plat::PageBuffersKept() == 0) return false;
    plat::PageBufferTrim();
    return true;
}

plat::HGLOBAL GlobalAllocBlock(Registry& r, uint32_t size) {
    if (r.simulateShortage.load()) return nullptr;
    return plat::GlobalAlloc(plat::GMEM_MOVEABLE, size);
}

void* GlobalLockBlock(Registry& r, plat::HGLOBAL handle) {
    if (r.simulateShortage.load()) return nullptr;
    return plat::GlobalLock(handle);
}

void ReleaseBlock(void* address, const Entry& e) {
    if (e.release != nullptr) {
        e.release(e.releaseContext, address);
    } else if (e.handle) {
        plat::GlobalUnlock(e.handle);
        plat::GlobalFree(e.handle);
    } else if (e.pageBuffer) {
        plat::PageBufferFree(address);
    } else {
        std::free(address);
    }
}

}  // namespace

void StartRegistry() {
    auto& r = Reg();
    OnxLog(ONXLOG_MEMORY, "OnxipCommonMemLoadLibrary");
    {
        std::lock_guard<std::mutex> g(r.lock);
        r.bytesInUse = 0;
        r.peakBytes = 0;
        r.peakCount = 0;
        r.allocCalls = 0;
        r.freeCalls = 0;
        r.unregisteredFrees = 0;
        r.retries = 0;
    }
    if (!r.retryEvent.load()) r.retryEvent.store(plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, nullptr));
}

void EndRegistry() {
    auto& r = Reg();
    OnxLog(ONXLOG_MEMORY, "OnxipCommonMemUnloadLibrary");
    {
        // Blocks still registered are reported and forgotten; their memory
        // stays allocated, as a module may still be using it.
        std::lock_guard<std::mutex> g(r.lock);
        for (const auto& [address, e] : r.blocks) {
            OnxLog(ONXLOG_ERROR, "%s free adr=0x%p siz=%u handle=0x%p", "OnxipCommonMemUnloadLibrary", address, e.size,
                   e.handle);
            r.bytesInUse -= std::min<uint64_t>(r.bytesInUse, e.size);
        }
        r.blocks.clear();
    }
    TrimPool();
    if (plat::HANDLE ev = r.retryEvent.exchange(nullptr)) plat::CloseHandle(ev);
}

uint64_t RegistryBytesInUse() {
    auto& r = Reg();
    std::lock_guard<std::mutex> g(r.lock);
    return r.bytesInUse;
}

}  // namespace onxip::common

namespace onxip::testing {

void SetMemoryShortage(bool on) { common::Reg().simulateShortage.store(on); }
void SetRetryTimeLimit(uint32_t milliseconds) { common::Reg().retryLimitOverride.store(milliseconds); }
uint64_t RetryCount() { return common::Reg().retries.load(); }
uint64_t UnregisteredFreeCount() { return common::Reg().unregisteredFrees.load(); }

uint32_t PooledBlockCount() { return static_cast<uint32_t>(plat::PageBuffersKept()); }

}  // namespace onxip::testing

using namespace onxip::common;

int32_t OnxipCommonAllocMem(void** address, uint32_t size) {
    return OnxipCommonAllocMemEx(address, size, ONXIP_ALLOC_RETRY);
}

namespace {

// The allocation of OnxipCommonAllocMemEx, with a reserve for a block that
// will grow (OnxipCommonAllocMemReserved).
int32_t AllocateBlock(const char* fn, void** address, uint32_t size, uint32_t reserve, uint32_t flags) {
    EnsureInUse();
    auto& r = Reg();
    r.allocCalls.fetch_add(1);
    if (!address) return ONXIP_ERR_INVALID_ARG;
    *address = nullptr;

    const bool fromHeap = size / 1024 < kHeapLimitKB;
    void* block = nullptr;
    plat::HGLOBAL handle = nullptr;
    bool pageBuffer = false;
    uint32_t wait = kFirstWaitMs;
    uint32_t firstFailure = 0;
    uint32_t timeLimit = 0;
    bool failedBefore = false;
    for (int retry = 0;; ++retry) {
        if (fromHeap) {
            block = HeapAlloc(r, size, reserve, &pageBuffer);
            if (!block && TrimPool()) {
                // Memory is short: the kept page buffers went back; try again.
                block = HeapAlloc(r, size, reserve, &pageBuffer);
            }
            OnxLog(ONXLOG_TRACE, "%s %s size=%uKB retry=%d adr=0x%p", fn, pageBuffer ? "page" : "malloc", KbUp(size),
                   retry, block);
        } else {
            if (!handle) {
                handle = GlobalAllocBlock(r, size);
                if (!handle && TrimPool()) handle = GlobalAllocBlock(r, size);
                OnxLog(ONXLOG_TRACE, "%s GlobalAlloc size=%uKB retry=%d handle=0x%p", fn, KbUp(size), retry, handle);
            }
            if (handle) {
                block = GlobalLockBlock(r, handle);
                OnxLog(ONXLOG_TRACE, "%s GlobalLock retry=%d adr=0x%p", fn, retry, block);
            }
        }
        if (block || !(flags & ONXIP_ALLOC_RETRY)) break;

        // Short of memory: wait for a free, with a growing wait and a time
        // limit, both jittered by the tick count so that waiting threads
        // do not retry in step.
        if (!failedBefore) {
            failedBefore = true;
            firstFailure = plat::GetTickCount();
            wait += firstFailure % 100;
            timeLimit = kBaseTimeLimitMs + (firstFailure % 50) * 100;
            if (uint32_t overrideMs = r.retryLimitOverride.load()) timeLimit = overrideMs;
        }
        if (plat::GetTickCount() - firstFailure > timeLimit) break;
        plat::HANDLE ev = r.retryEvent.load();
        plat::ResetEvent(ev);
        const plat::DWORD rc = plat::WaitForSingleObject(ev, wait);
        if (rc != plat::WAIT_OBJECT_0 && rc != plat::WAIT_TIMEOUT) {
            OnxLog(ONXLOG_ERROR, "%s WaitForSingleObject rc=%d LastError=0x%X", fn, static_cast<int>(rc),
                   plat::GetLastError());
            break;
        }
        r.retries.fetch_add(1);
        wait = std::min(wait + kWaitStepMs, kMaxWaitMs);
    }

    Snapshot snap{};
    bool registered = false;
    if (block) {
        std::lock_guard<std::mutex> g(r.lock);
        try {
            EnterLocked(r, block, Entry{size, handle, pageBuffer});
            registered = true;
        } catch (const std::bad_alloc&) {
        }
        snap = TakeSnapshotLocked(r);
    } else {
        std::lock_guard<std::mutex> g(r.lock);
        snap = TakeSnapshotLocked(r);
    }
    if (block && !registered) {
        ReleaseBlock(block, Entry{size, handle, pageBuffer});
        block = nullptr;
        handle = nullptr;
    }
    if (!block && handle) {
        // Allocated but never locked.
        plat::GlobalFree(handle);
        handle = nullptr;
    }
    const int32_t rc = block ? ONXIP_OK : ONXIP_ERR_NO_MEMORY;
    *address = block;
    OnxLog(block ? ONXLOG_MEMORY : ONXLOG_ERROR,
           "%s ec=0x%08X adr=0x%p num=%d/%u count=%u/%u size=%uKB/%uKB handle=0x%p", fn, static_cast<uint32_t>(rc),
           block, snap.count, snap.peakCount, snap.allocCalls, snap.freeCalls, KbUp(size), KbUp(snap.bytesInUse),
           handle);
    OnxLogMemoryUsage(ONXLOG_MEMORY_USAGE);
    return rc;
}

}  // namespace

int32_t OnxipCommonAllocMemEx(void** address, uint32_t size, uint32_t flags) {
    return AllocateBlock("OnxipCommonAllocMemEx", address, size, 0, flags);
}

int32_t OnxipCommonAllocMemReserved(void** address, uint32_t size, uint32_t reserve) {
    return AllocateBlock("OnxipCommonAllocMemReserved", address, size, reserve, ONXIP_ALLOC_RETRY);
}

int32_t OnxipCommonGrowMem(void** address, uint32_t size) {
    static const char* const kFn = "OnxipCommonGrowMem";
    EnsureInUse();
    auto& r = Reg();
    if (!address || !*address) return ONXIP_ERR_INVALID_ARG;
    void* block = *address;
    Snapshot snap{};
    bool grown = false;
    uint32_t before = 0;
    {
        // Under the registry lock, so that nobody frees the block meanwhile.
        std::lock_guard<std::mutex> g(r.lock);
        auto it = r.blocks.find(block);
        if (it != r.blocks.end() && it->second.pageBuffer && !r.simulateShortage.load()) {
            before = it->second.size;
            grown = size <= before || plat::PageBufferGrow(&block, size);
            if (grown && size > before) {
                // The entry follows the block, without an allocation that could fail.
                auto node = r.blocks.extract(it);
                node.key() = block;
                node.mapped().size = size;
                r.blocks.insert(std::move(node));
                r.bytesInUse += size - before;
                r.peakBytes = std::max(r.peakBytes, r.bytesInUse);
            }
        }
        snap = TakeSnapshotLocked(r);
    }
    if (!grown) {
        OnxLog(ONXLOG_TRACE, "%s not in place adr=0x%p size=%uKB", kFn, *address, KbUp(size));
        return ONXIP_ERR_NO_MEMORY;
    }
    OnxLog(ONXLOG_MEMORY, "%s adr=0x%p->0x%p num=%d/%u size=%uKB->%uKB/%uKB", kFn, *address, block, snap.count,
           snap.peakCount, KbUp(before), KbUp(std::max(before, size)), KbUp(snap.bytesInUse));
    OnxLogMemoryUsage(ONXLOG_MEMORY_USAGE);
    *address = block;
    return ONXIP_OK;
}

int32_t OnxipCommonRegistMem(void* address, uint32_t size, void* globalHandle) {
    static const char* const kFn = "OnxipCommonRegistMem";
    EnsureInUse();
    auto& r = Reg();
    r.allocCalls.fetch_add(1);
    if (!address) return ONXIP_ERR_INVALID_ARG;
    Snapshot snap{};
    {
        std::lock_guard<std::mutex> g(r.lock);
        try {
            // A block from elsewhere is never pooled: it goes back to its
            // own allocator when freed.
            EnterLocked(r, address, Entry{size, globalHandle, false});
        } catch (const std::bad_alloc&) {
            return ONXIP_ERR_NO_MEMORY;
        }
        snap = TakeSnapshotLocked(r);
    }
    OnxLog(ONXLOG_MEMORY, "%s adr=0x%p num=%d/%u count=%u/%u size=%uKB/%uKB handle=0x%p", kFn, address, snap.count,
           snap.peakCount, snap.allocCalls, snap.freeCalls, KbUp(size), KbUp(snap.bytesInUse), globalHandle);
    OnxLogMemoryUsage(ONXLOG_MEMORY_USAGE);
    return ONXIP_OK;
}

int32_t OnxipCommonAdoptMem(void* address, uint32_t size, OnxipReleaseMemProc release, void* context) {
    static const char* const kFn = "OnxipCommonAdoptMem";
    EnsureInUse();
    auto& r = Reg();
    r.allocCalls.fetch_add(1);
    if (!address || !release) return ONXIP_ERR_INVALID_ARG;
    Snapshot snap{};
    {
        std::lock_guard<std::mutex> g(r.lock);
        try {
            Entry e{size, nullptr, false};
            e.release = release;
            e.releaseContext = context;
            EnterLocked(r, address, e);
        } catch (const std::bad_alloc&) {
            return ONXIP_ERR_NO_MEMORY;
        }
        snap = TakeSnapshotLocked(r);
    }
    OnxLog(ONXLOG_MEMORY, "%s adr=0x%p num=%d/%u count=%u/%u size=%uKB/%uKB", kFn, address, snap.count,
           snap.peakCount, snap.allocCalls, snap.freeCalls, KbUp(size), KbUp(snap.bytesInUse));
    OnxLogMemoryUsage(ONXLOG_MEMORY_USAGE);
    return ONXIP_OK;
}

int32_t OnxipCommonFreeMem(void* address) {
    static const char* const kFn = "OnxipCommonFreeMem";
    EnsureInUse();
    auto& r = Reg();
    r.freeCalls.fetch_add(1);
    Snapshot snap{};
    if (!address) {
        {
            std::lock_guard<std::mutex> g(r.lock);
            snap = TakeSnapshotLocked(r);
        }
        // Freeing null is routine (callers free optional blocks this way):
        // it is logged with the other frees, not as a warning.
        OnxLog(ONXLOG_MEMORY, "%s adr=NULL num=%d/%u count=%u/%u size=0/%uKB", kFn, snap.count, snap.peakCount,
               snap.allocCalls, snap.freeCalls, KbUp(snap.bytesInUse));
        return ONXIP_OK;
    }
    bool found = false;
    Entry e{};
    {
        std::lock_guard<std::mutex> g(r.lock);
        auto it = r.blocks.find(address);
        if (it != r.blocks.end()) {
            found = true;
            e = it->second;
            r.blocks.erase(it);
            r.bytesInUse -= std::min<uint64_t>(r.bytesInUse, e.size);
        } else {
            r.unregisteredFrees.fetch_add(1);
        }
        snap = TakeSnapshotLocked(r);
    }
    if (found) {
        // A page buffer is kept for the next page (within the pool's bounds).
        ReleaseBlock(address, e);
        // A kept block serves the next allocation as well as a freed one.
        if (plat::HANDLE ev = r.retryEvent.load()) plat::SetEvent(ev);
    }
    OnxLog(found ? ONXLOG_MEMORY : ONXLOG_ERROR, "%s adr=0x%p num=%d/%u count=%u/%u size=%uKB/%uKB handle=0x%p", kFn,
           address, snap.count, snap.peakCount, snap.allocCalls, snap.freeCalls, KbUp(e.size), KbUp(snap.bytesInUse),
           e.handle);
    OnxLogMemoryUsage(ONXLOG_MEMORY_USAGE);
    return ONXIP_OK;
}

int32_t OnxipCommonGetMemStat(int32_t* count, uint32_t* peakCount, uint64_t* bytesInUse, uint64_t* peakBytes) {
    EnsureInUse();
    auto& r = Reg();
    std::lock_guard<std::mutex> g(r.lock);
    if (count) *count = static_cast<int32_t>(r.blocks.size());
    if (peakCount) *peakCount = r.peakCount;
    if (bytesInUse) *bytesInUse = r.bytesInUse;
    if (peakBytes) *peakBytes = r.peakBytes;
    return ONXIP_OK;
}

int32_t OnxipCommonSetMemStat(const uint32_t* peakCount, const uint32_t* peakBytes) {
    EnsureInUse();
    auto& r = Reg();
    std::lock_guard<std::mutex> g(r.lock);
    if (peakCount) r.peakCount = *peakCount;
    if (peakBytes) r.peakBytes = *peakBytes;
    return ONXIP_OK;
}

int32_t OnxipCommonGetMemoryInfo(OnxipProcMemoryInfo* info, uint32_t divisor) {
    EnsureInUse();
    if (!info) return ONXIP_OK;
    plat::PROCESS_MEMORY_COUNTERS pmc{};
    if (!plat::GetCurrentProcessMemoryInfo(&pmc, sizeof(pmc))) {
        OnxLog(ONXLOG_ERROR, "%s GetProcessMemoryInfo proc-id=%u LastError=0x%08X", "OnxipCommonGetProcMemoryUsage",
               plat::GetCurrentProcessId(), plat::GetLastError());
        return ONXIP_ERR_WAIT;
    }
    const uint64_t d = divisor ? divisor : 1;
    info->workingSet = pmc.WorkingSetSize / d;
    info->peakWorkingSet = pmc.PeakWorkingSetSize / d;
    info->pagefileUsage = pmc.PagefileUsage / d;
    info->peakPagefileUsage = pmc.PeakPagefileUsage / d;
    return ONXIP_OK;
}

int32_t OnxipCommonSetPoolLimits(uint32_t maxBlocks, uint32_t maxMB) {
    EnsureInUse();
    // 0 MB: no byte bound beyond the block count.
    plat::PageBufferSetLimits(maxBlocks, maxMB ? size_t{maxMB} << 20 : SIZE_MAX);
    OnxLog(ONXLOG_MEMORY, "%s blocks=%u size=%uMB", "OnxipCommonSetPoolLimits", maxBlocks, maxMB);
    return ONXIP_OK;
}

int32_t OnxipCommonFreePool() {
    EnsureInUse();
    TrimPool();
    return ONXIP_OK;
}
