#include "platform/base/PageBuffers.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Kept blocks are poisoned, so that a use after free is still reported.
#define PAGE_BUFFER_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define PAGE_BUFFER_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define PAGE_BUFFER_POISON(p, n) ((void)(p), (void)(n))
#define PAGE_BUFFER_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace plat {
namespace {

// Blocks are whole multiples of this; from the huge-page size on, of that,
// and the system is asked to back them with huge pages: a fresh page image
// then costs a dozen page faults instead of thousands.
constexpr size_t kGranule = 64 * 1024;
constexpr size_t kHugePage = 2 * 1024 * 1024;

size_t RoundUp(size_t bytes) {
    const size_t unit = bytes >= kHugePage ? kHugePage : kGranule;
    return (bytes + unit - 1) / unit * unit;
}

struct Kept {
    void* address;
    size_t capacity;
    uint64_t freedAt;  // order of the frees: the smallest went unused longest
};

struct Pool {
    std::mutex lock;
    std::unordered_map<void*, size_t> blocks;  // every mapped block, in use or kept: its capacity
    std::vector<Kept> kept;
    size_t keptBytes = 0;
    size_t mappedBytes = 0;  // of every mapped block, in use or kept
    size_t maxBlocks = 16;
    size_t maxBytes = size_t{1} << 30;
    uint64_t frees = 0;
};

Pool& ThePool() {
    static Pool* pool = new Pool;  // outlives every module's last free
    return *pool;
}

std::atomic<uint64_t> g_pageBufferMaps{0}, g_pageBufferMapBytes{0};

void CountPageBufferMap(size_t bytes) {
    g_pageBufferMaps.fetch_add(1, std::memory_order_relaxed);
    g_pageBufferMapBytes.fetch_add(bytes, std::memory_order_relaxed);
}

void* MapBlock(size_t capacity) {
    void* p = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    CountPageBufferMap(capacity);
    if (capacity >= kHugePage) ::madvise(p, capacity, MADV_HUGEPAGE);
    return p;
}

void UnmapBlock(void* address, size_t capacity) {
    PAGE_BUFFER_UNPOISON(address, capacity);
    ::munmap(address, capacity);
}

// Takes kept blocks out until the pool keeps at most `blocks` blocks and
// `bytes` bytes, and the blocks in use and kept together hold at most
// `mapped` bytes; lock held. The caller unmaps them after the lock.
void EvictLocked(Pool& p, size_t blocks, size_t bytes, size_t mapped, std::vector<Kept>* out) {
    while (!p.kept.empty() && (p.kept.size() > blocks || p.keptBytes > bytes || p.mappedBytes > mapped)) {
        auto oldest = std::min_element(p.kept.begin(), p.kept.end(),
                                       [](const Kept& a, const Kept& b) { return a.freedAt < b.freedAt; });
        out->push_back(*oldest);
        p.keptBytes -= oldest->capacity;
        p.mappedBytes -= oldest->capacity;
        p.blocks.erase(oldest->address);
        p.kept.erase(oldest);
    }
}

void UnmapAll(const std::vector<Kept>& blocks) {
    for (const Kept& k : blocks) UnmapBlock(k.address, k.capacity);
}

// The kept block that serves `want` bytes: the smallest that holds them and
// is at most about a quarter larger; of equal ones the one freed last, whose
// memory is most likely still in the caches. Lock held; null when none fits.
void* TakeKeptLocked(Pool& p, size_t want) {
    const size_t most = std::max(want + want / 4, RoundUp(want));
    auto best = p.kept.end();
    for (auto it = p.kept.begin(); it != p.kept.end(); ++it) {
        if (it->capacity < want || it->capacity > most) continue;
        if (best == p.kept.end() || it->capacity < best->capacity ||
            (it->capacity == best->capacity && it->freedAt > best->freedAt))
            best = it;
    }
    if (best == p.kept.end()) return nullptr;
    void* address = best->address;
    p.keptBytes -= best->capacity;
    p.kept.erase(best);
    return address;
}

}  // namespace

void* PageBufferAlloc(size_t bytes, size_t reserve) {
    const size_t want = std::max(bytes, reserve);
    if (want < kPageBufferMinBytes) return std::malloc(bytes ? bytes : 1);
    Pool& p = ThePool();
    {
        std::lock_guard<std::mutex> g(p.lock);
        if (void* kept = TakeKeptLocked(p, want)) {
            PAGE_BUFFER_UNPOISON(kept, p.blocks[kept]);
            return kept;
        }
    }
    const size_t capacity = RoundUp(want);
    void* block = MapBlock(capacity);
    if (block == nullptr) {
        // Memory is short: the kept blocks go back first.
        PageBufferTrim();
        block = MapBlock(capacity);
        if (block == nullptr) return nullptr;
    }
    std::lock_guard<std::mutex> g(p.lock);
    try {
        p.blocks.emplace(block, capacity);
        p.mappedBytes += capacity;
    } catch (...) {
        ::munmap(block, capacity);
        return nullptr;
    }
    return block;
}

void PageBufferFree(void* block) {
    if (block == nullptr) return;
    Pool& p = ThePool();
    std::vector<Kept> released;
    {
        std::lock_guard<std::mutex> g(p.lock);
        auto it = p.blocks.find(block);
        if (it == p.blocks.end()) {
            std::free(block);
            return;
        }
        const size_t capacity = it->second;
        bool keep = p.maxBlocks > 0 && capacity <= p.maxBytes;
        if (keep) {
            // Room for it: the blocks unused longest go. The byte bound
            // holds for the blocks in use as well: while the pages in flight
            // take it, a freed block is not kept, and a large page maps
            // fresh memory instead (a high resolution slows, the memory
            // does not grow).
            EvictLocked(p, p.maxBlocks - 1, p.maxBytes - capacity, p.maxBytes, &released);
            keep = p.mappedBytes <= p.maxBytes;
        }
        if (keep) {
            try {
                p.kept.push_back(Kept{block, capacity, ++p.frees});
                p.keptBytes += capacity;
                PAGE_BUFFER_POISON(block, capacity);
            } catch (...) {
                keep = false;
            }
        }
        if (!keep) {
            p.blocks.erase(it);
            p.mappedBytes -= capacity;
            released.push_back(Kept{block, capacity, 0});
        }
    }
    UnmapAll(released);
}

size_t PageBufferCapacity(const void* block) {
    Pool& p = ThePool();
    std::lock_guard<std::mutex> g(p.lock);
    auto it = p.blocks.find(const_cast<void*>(block));
    return it == p.blocks.end() ? 0 : it->second;
}

bool PageBufferGrow(void** block, size_t bytes) {
    if (block == nullptr || *block == nullptr) return false;
    Pool& p = ThePool();
    std::lock_guard<std::mutex> g(p.lock);
    auto it = p.blocks.find(*block);
    if (it == p.blocks.end()) return false;
    if (it->second >= bytes) return true;
    // The kernel moves the block's pages to a larger range: no byte is copied.
    const size_t capacity = RoundUp(bytes);
    void* moved = ::mremap(*block, it->second, capacity, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) return false;
    CountPageBufferMap(capacity - it->second);
    p.mappedBytes += capacity - it->second;
    p.blocks.erase(it);
    p.blocks.emplace(moved, capacity);  // the erase made room
    PAGE_BUFFER_UNPOISON(moved, capacity);
    *block = moved;
    return true;
}

void PageBufferSetLimits(size_t maxBlocks, size_t maxBytes) {
    Pool& p = ThePool();
    std::vector<Kept> released;
    {
        std::lock_guard<std::mutex> g(p.lock);
        p.maxBlocks = maxBlocks;
        p.maxBytes = maxBytes;
        EvictLocked(p, maxBlocks, maxBytes, maxBytes, &released);
    }
    UnmapAll(released);
}

void PageBufferTrim() {
    Pool& p = ThePool();
    std::vector<Kept> released;
    {
        std::lock_guard<std::mutex> g(p.lock);
        EvictLocked(p, 0, 0, 0, &released);
    }
    UnmapAll(released);
}

size_t PageBuffersKept() {
    Pool& p = ThePool();
    std::lock_guard<std::mutex> g(p.lock);
    return p.kept.size();
}

size_t PageBuffersMappedBytes() {
    Pool& p = ThePool();
    std::lock_guard<std::mutex> g(p.lock);
    return p.mappedBytes;
}

}  // namespace plat

extern "C" uint64_t KorvanePageBuffersMapped(uint64_t* bytes) {
    if (bytes) *bytes = plat::g_pageBufferMapBytes.load(std::memory_order_relaxed);
    return plat::g_pageBufferMaps.load(std::memory_order_relaxed);
}
