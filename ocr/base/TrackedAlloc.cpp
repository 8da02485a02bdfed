#include "ocr/base/TrackedAlloc.h"

#include "platform/module/Module.h"

#include <cstdlib>
#include <malloc.h>

namespace {

// The allocator library's entries: each takes the tag (unit name, line) last.
using MmInit = int (*)();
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
        if (!mmInit_ || !mmEnd_ || !malloc_ || !calloc_ || !realloc_ || !free_ || !msize_) Unbind();
    }
    ~Q9memctlWrapper() { Unbind(); }
    Q9memctlWrapper(const Q9memctlWrapper&) = delete;
    Q9memctlWrapper& operator=(const Q9memctlWrapper&) = delete;

    MallocFn malloc_ = nullptr;
    CallocFn calloc_ = nullptr;
    FreeFn free_ = nullptr;
    MsizeFn msize_ = nullptr;

private:
    template <typename F>
    F Bind(const char* name) {
        return reinterpret_cast<F>(plat::GetProcAddress(module_, name));
    }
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
    MmInit mmInit_ = nullptr;
    MmEnd mmEnd_ = nullptr;
    ReallocFn realloc_ = nullptr;
};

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

namespace ocr {
bool TrackedAllocatorBound() { return g_memctl.calloc_ != nullptr; }
}  // namespace ocr
