// A test double of the allocator library "q9memctl.dll" that fails one
// chosen allocation, so that tests reach the engine's out-of-memory paths,
// and counts the blocks it has handed out and not yet been given back, so
// that a test without the sanitizer sees a leak. Blocks come from the C heap
// with their size in front (for msize__); the sanitizer's leak checker sees
// every block it hands out.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

long g_failAt = -1;  // allocation to fail, counted from the last reset; -1 none
long g_count = 0;
// Blocks handed out and not given back; the engine's worker threads
// allocate too.
std::atomic<long> g_held{0};
constexpr size_t kHeader = 16;

bool Fail() { return g_count++ == g_failAt; }

void* Block(size_t n, bool zero) {
    auto* raw = static_cast<unsigned char*>(zero ? std::calloc(1, n + kHeader) : std::malloc(n + kHeader));
    if (!raw) return nullptr;
    g_held.fetch_add(1, std::memory_order_relaxed);
    std::memcpy(raw, &n, sizeof n);
    return raw + kHeader;
}

size_t SizeOf(void* p) {
    size_t n;
    std::memcpy(&n, static_cast<unsigned char*>(p) - kHeader, sizeof n);
    return n;
}

}  // namespace

DOUBLE_EXPORT int mm_init(uint32_t, uint32_t) { return 0; }
DOUBLE_EXPORT int mm_end() { return 0; }
DOUBLE_EXPORT void* malloc__(size_t n, const char*, int) { return Fail() ? nullptr : Block(n, false); }
DOUBLE_EXPORT void* calloc__(size_t count, size_t size, const char*, int) {
    return Fail() ? nullptr : Block(count * size, true);
}
DOUBLE_EXPORT void* realloc__(void* p, size_t n, const char*, int) {
    if (Fail()) return nullptr;
    void* q = Block(n, false);
    if (q && p) {
        const size_t old = SizeOf(p);
        std::memcpy(q, p, old < n ? old : n);
        std::free(static_cast<unsigned char*>(p) - kHeader);
        g_held.fetch_sub(1, std::memory_order_relaxed);
    }
    return q;
}
DOUBLE_EXPORT int free__(void* p, const char*, int) {
    if (p) {
        std::free(static_cast<unsigned char*>(p) - kHeader);
        g_held.fetch_sub(1, std::memory_order_relaxed);
    }
    return 0;
}
DOUBLE_EXPORT size_t msize__(void* p, const char*, int) { return p ? SizeOf(p) : 0; }

// Test control: fail allocation n from now on (0-based; -1 none) and count
// the allocations made since.
DOUBLE_EXPORT void memctl_fail_at(long n) {
    g_failAt = n;
    g_count = 0;
}
DOUBLE_EXPORT long memctl_allocations() { return g_count; }
// The blocks handed out and not given back (realloc__ keeps the count).
DOUBLE_EXPORT long memctl_held_blocks() { return g_held.load(std::memory_order_relaxed); }
