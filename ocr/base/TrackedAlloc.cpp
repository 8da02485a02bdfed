/*
 * Serves every allocation call from one of two heaps, chosen once when the program loads. A
 * file-wide wrapper object looks up the allocator library's entries, and each function tests its
 * own entry pointer: set, the call is passed on with its tag; null, the C run-time heap does the
 * work. The aligned calls are built on the plain ones, so they follow the same choice. A block has
 * to go back through the family it came from, plain or aligned, because an aligned address is not
 * the start of its raw block.
 */
#include "ocr/base/TrackedAlloc.h"

#include "platform/module/Module.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace {

// The allocator library's entries: each takes the tag (unit name, line) last.
using MmInit = int (*)(uint32_t, uint32_t);
using MmEnd = int (*)();
using MallocFn = void* (*)(size_t, const char*, int);
using CallocFn = void* (*)(size_t, size_t, const char*, int);
using ReallocFn = void* (*)(void*, size_t, const char*, int);
using FreeFn = int (*)(void*, const char*, int);
using MsizeFn = size_t (*)(void*, const char*, int);

// Binds the allocator library at load and releases it at unload. All seven
// entries or none: a partial library falls back to the run-time heap.
class Q9memctlWrapper {
public:
    Q9memctlWrapper() {
        module_ = plat::LoadLibraryA("q9memctl.dll");
        if (!module_) return;
        mmInit_ = Bind<MmInit>("mm_init");
        mmEnd_ = Bind<MmEnd>("mm_end");
        malloc_ = Bind<MallocFn>("malloc__");
        calloc_ = Bind<CallocFn>("calloc__");
        realloc_ = Bind<ReallocFn>("realloc__");
        free_ = Bind<FreeFn>("free__");
        msize_ = Bind<MsizeFn>("msize__");
        // Entries that were found are dropped too. With only some of them kept, a block could be
        // taken from one heap and released to the other.
        if (!mmInit_ || !mmEnd_ || !malloc_ || !calloc_ || !realloc_ || !free_ || !msize_) Unbind();
    }
    ~Q9memctlWrapper() { Unbind(); }
    Q9memctlWrapper(const Q9memctlWrapper&) = delete;
    Q9memctlWrapper& operator=(const Q9memctlWrapper&) = delete;

    MallocFn malloc_ = nullptr;
    CallocFn calloc_ = nullptr;
    FreeFn free_ = nullptr;
    MsizeFn msize_ = nullptr;
    ReallocFn realloc_ = nullptr;
    MmInit mmInit_ = nullptr;
    MmEnd mmEnd_ = nullptr;

private:
    template <typename F>
    F Bind(const char* name) {
        return reinterpret_cast<F>(plat::GetProcAddress(module_, name));
    }
    // The pointers are cleared because they lead into the library just released, and null is what
    // sends callers to the run-time heap. A second call finds module_ null and releases nothing
    // again.
    void Unbind() {
        if (module_) plat::FreeLibrary(module_);
        module_ = nullptr;
        mmInit_ = nullptr;
        mmEnd_ = nullptr;
        malloc_ = nullptr;
        calloc_ = nullptr;
        realloc_ = nullptr;
        free_ = nullptr;
        msize_ = nullptr;
    }

    plat::HMODULE module_ = nullptr;
};

// The one binding that all functions below share; its constructor and destructor alone change the
// pointers.
Q9memctlWrapper g_memctl;

}  // namespace

void* tracked_calloc(size_t count, size_t size, const char* unit, int line) {
    return g_memctl.calloc_ ? g_memctl.calloc_(count, size, unit, line) : std::calloc(count, size);
}

void* tracked_malloc(size_t size, const char* unit, int line) {
    return g_memctl.malloc_ ? g_memctl.malloc_(size, unit, line) : std::malloc(size);
}

int tracked_free(void* block, const char* unit, int line) {
    if (g_memctl.free_) return g_memctl.free_(block, unit, line);
    std::free(block);
    return 0;
}

size_t tracked_msize(void* block, const char* unit, int line) {
    if (g_memctl.msize_) return g_memctl.msize_(block, unit, line);
    return block ? malloc_usable_size(block) : 0;
}

void* tracked_realloc(void* block, size_t size, const char* unit, int line) {
    if (g_memctl.realloc_) return g_memctl.realloc_(block, size, unit, line);
    if (size == 0) return nullptr;
    void* fresh = std::calloc(1, size);
    // One exit for two cases: a failed allocation, where the old block must stay untouched, and a
    // null block, where there is nothing to copy.
    if (!fresh || !block) return fresh;
    // The usable size may exceed what was asked; copying it is harmless and
    // keeps every byte the caller wrote.
    const size_t old = malloc_usable_size(block);
    // Growing a block of 24 usable bytes to 100 copies 24 and leaves 76 zero; shrinking it to 10
    // copies 10.
    if (old != 0) std::memcpy(fresh, block, old < size ? old : size);
    std::free(block);
    return fresh;
}

namespace {

constexpr size_t kAlignSlack = 20;  // room for the alignment and the raw address

// Places the aligned address in a raw block: the first multiple of 16 after
// raw + sizeof(pointer), with the raw address just before it.
void* AlignRaw(void* raw) {
    // With 8-byte pointers, raw 0x1000 gives base 0x1008 and result 0x1010. Raw 0x1008 gives base
    // 0x1010, already a multiple of 16, and still moves on to 0x1020. The shift is at most 8 + 16
    // = 24 bytes, within the 28 that tracked_aligned_malloc adds.
    const uintptr_t base = reinterpret_cast<uintptr_t>(raw) + sizeof(void*);
    const uintptr_t aligned = base + 16 - (base % 16);
    std::memcpy(reinterpret_cast<void*>(aligned - sizeof(void*)), &raw, sizeof(void*));
    return reinterpret_cast<void*>(aligned);
}

}  // namespace

void* tracked_aligned_malloc(size_t size, size_t alignment, const char* unit, int line) {
    // The size is tested before the sum is formed; a sum that wrapped would ask for a tiny block.
    if (alignment != 16 || size > SIZE_MAX - kAlignSlack - sizeof(void*)) return nullptr;
    void* raw = tracked_malloc(size + kAlignSlack + sizeof(void*), unit, line);
    return raw ? AlignRaw(raw) : nullptr;
}

void* tracked_aligned_calloc(size_t count, size_t size, size_t alignment, const char* unit, int line) {
    if (alignment != 16) return nullptr;
    // Dividing tests the product without forming it. Size 0 skips the division and still yields a
    // block of the slack alone.
    if (size != 0 && count > (SIZE_MAX - kAlignSlack - sizeof(void*)) / size) return nullptr;
    void* block = tracked_aligned_malloc(count * size, alignment, unit, line);
    if (block) std::memset(block, 0, count * size);
    return block;
}

void tracked_aligned_free(void* block, const char* unit, int line) {
    if (!block) return;
    void* raw = nullptr;
    // Reads back what AlignRaw stored; an address from tracked_malloc has no such word before it
    // and must go to tracked_free.
    std::memcpy(&raw, static_cast<char*>(block) - sizeof(void*), sizeof(void*));
    tracked_free(raw, unit, line);
}

int tracked_mm_init(uint32_t first, uint32_t second) {
    return g_memctl.mmInit_ ? g_memctl.mmInit_(first, second) : 0;
}

int tracked_mm_end() { return g_memctl.mmEnd_ ? g_memctl.mmEnd_() : 0; }

namespace ocr {
// One pointer answers for all seven, since a partial binding is cleared as a whole.
bool TrackedAllocatorBound() { return g_memctl.calloc_ != nullptr; }
}  // namespace ocr
