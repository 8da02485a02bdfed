// Counts of the heap allocations and the bulk copies of a benchmark
// program, for PageCosts: linked into a benchmark program (never into the
// tree's modules), it takes the place of the C library's malloc family,
// memcpy and memmove for the whole process, the modules it loads included,
// and forwards each call to the C library's own entry. Counted: every
// allocation and its bytes, the allocations of 1 MB or more (page-size
// buffers), the bytes moved by memcpy and memmove calls of 1 KB or more
// (copies of a page or of its rows; copies that a kernel makes with its own
// loads and stores are not seen) and the bytes memset sets in calls of 1 KB
// or more (clearing of buffers; calloc's and the kernel's clearing of fresh
// memory are not seen: page faults count those).
//
// Under AddressSanitizer the sanitizer owns these entries: nothing is
// replaced and KorvaneMemoryCounts answers false.
#include <atomic>
#include <cstddef>
#include <cstdint>

extern "C" bool KorvaneMemoryCounts(uint64_t* allocations, uint64_t* allocatedBytes, uint64_t* largeAllocations,
                                    uint64_t* copiedBytes, uint64_t* setBytes);

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

extern "C" bool KorvaneMemoryCounts(uint64_t*, uint64_t*, uint64_t*, uint64_t*, uint64_t*) { return false; }

#else

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
void* __memcpy_chk(void*, const void*, size_t, size_t);
void* __memmove_chk(void*, const void*, size_t, size_t);
void* __memset_chk(void*, int, size_t, size_t);
}

namespace {

constexpr size_t kLargeAllocation = 1 << 20;
constexpr size_t kCountedCopy = 1 << 10;

std::atomic<uint64_t> g_allocations{0}, g_allocatedBytes{0}, g_largeAllocations{0}, g_copiedBytes{0}, g_setBytes{0};

inline void CountAllocation(size_t bytes) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_allocatedBytes.fetch_add(bytes, std::memory_order_relaxed);
    if (bytes >= kLargeAllocation) g_largeAllocations.fetch_add(1, std::memory_order_relaxed);
}

inline void CountCopy(size_t bytes) {
    if (bytes >= kCountedCopy) g_copiedBytes.fetch_add(bytes, std::memory_order_relaxed);
}

inline void CountSet(size_t bytes) {
    if (bytes >= kCountedCopy) g_setBytes.fetch_add(bytes, std::memory_order_relaxed);
}

}  // namespace

extern "C" {

bool KorvaneMemoryCounts(uint64_t* allocations, uint64_t* allocatedBytes, uint64_t* largeAllocations,
                         uint64_t* copiedBytes, uint64_t* setBytes) {
    *allocations = g_allocations.load(std::memory_order_relaxed);
    *allocatedBytes = g_allocatedBytes.load(std::memory_order_relaxed);
    *largeAllocations = g_largeAllocations.load(std::memory_order_relaxed);
    *copiedBytes = g_copiedBytes.load(std::memory_order_relaxed);
    *setBytes = g_setBytes.load(std::memory_order_relaxed);
    return true;
}

void* malloc(size_t n) {
    CountAllocation(n);
    return __libc_malloc(n);
}

void* calloc(size_t count, size_t size) {
    CountAllocation(count * size);
    return __libc_calloc(count, size);
}

void* realloc(void* p, size_t n) {
    CountAllocation(n);
    return __libc_realloc(p, n);
}

void free(void* p) { __libc_free(p); }

void* memalign(size_t alignment, size_t n) {
    CountAllocation(n);
    return __libc_memalign(alignment, n);
}

void* aligned_alloc(size_t alignment, size_t n) {
    CountAllocation(n);
    return __libc_memalign(alignment, n);
}

int posix_memalign(void** out, size_t alignment, size_t n) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
    CountAllocation(n);
    void* p = __libc_memalign(alignment, n);
    if (!p && n) return 12;  // ENOMEM
    *out = p;
    return 0;
}

void* memcpy(void* to, const void* from, size_t n) {
    CountCopy(n);
    return __memcpy_chk(to, from, n, static_cast<size_t>(-1));
}

void* memmove(void* to, const void* from, size_t n) {
    CountCopy(n);
    return __memmove_chk(to, from, n, static_cast<size_t>(-1));
}

void* memset(void* to, int value, size_t n) {
    CountSet(n);
    return __memset_chk(to, value, n, static_cast<size_t>(-1));
}

}  // extern "C"

#endif
