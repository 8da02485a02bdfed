// A test double of the allocator library "q9memctl.dll": it serves blocks
// from the C heap and counts the calls of its allocating entries. Built
// without msize__ (MEMCTL_PARTIAL) it must not be bound at all.
#include <cstdint>
#include <cstdlib>
#include <malloc.h>

#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int g_calls = 0;
}

DOUBLE_EXPORT int mm_init(uint32_t, uint32_t) { return 0; }
DOUBLE_EXPORT int mm_end() { return 0; }
DOUBLE_EXPORT void* malloc__(size_t size, const char*, int) {
    ++g_calls;
    return std::malloc(size);
}
DOUBLE_EXPORT void* calloc__(size_t count, size_t size, const char*, int) {
    ++g_calls;
    return std::calloc(count, size);
}
DOUBLE_EXPORT void* realloc__(void* block, size_t size, const char*, int) {
    ++g_calls;
    return std::realloc(block, size);
}
DOUBLE_EXPORT int free__(void* block, const char*, int) {
    std::free(block);
    return 0;
}
#ifndef MEMCTL_PARTIAL
DOUBLE_EXPORT size_t msize__(void* block, const char*, int) { return block ? malloc_usable_size(block) : 0; }
#endif
DOUBLE_EXPORT int MemctlDoubleCalls() { return g_calls; }
