#include "ocr/base/ThreadBinding.h"

#include "platform/module/Module.h"

#include <cstring>
#include <string>

namespace {

namespace pd = plat::pthread_dll;

constexpr int kFallbackEntries = 256;
constexpr int kNoEntry = 3;        // ESRCH
constexpr int kBadKey = 22;        // EINVAL
constexpr int kNotAvailable = 40;  // ENOSYS

struct Binding {
    plat::HMODULE module = nullptr;
    int references = 0;
    pd::CreateFn create = nullptr;
    pd::DetachFn detach = nullptr;
    pd::ExitFn exit = nullptr;
    pd::JoinFn join = nullptr;
    pd::KeyCreateFn keyCreate = nullptr;
    pd::KeyDeleteFn keyDelete = nullptr;
    pd::SetSpecificFn setSpecific = nullptr;
    pd::GetSpecificFn getSpecific = nullptr;
    pd::MutexInitFn mutexInit = nullptr;
    pd::MutexFn mutexLock = nullptr;
    pd::MutexFn mutexTryLock = nullptr;
    pd::MutexFn mutexUnlock = nullptr;
    pd::MutexFn mutexDestroy = nullptr;
};
// The binding and the fallback tables are constant-initialised: the engine
// library's attach at load may run before the initialisers of this file.
constinit Binding g_binding;

struct RunEntry {
    uint32_t id;
    uintptr_t result;
};
struct KeyEntry {
    uint32_t id;
    const void* value;
};
constinit RunEntry g_runs[kFallbackEntries]{};
constinit KeyEntry g_keys[kFallbackEntries]{};

void ClearBinding() {
    const int refs = g_binding.references;
    g_binding = Binding{};
    g_binding.references = refs;
}

template <typename F>
bool ThreadBindingBind(F& slot, const char* name) {
    slot = reinterpret_cast<F>(plat::GetProcAddress(g_binding.module, name));
    return slot != nullptr;
}

int FindRun(DynThreadId id) {
    for (int i = 0; i < kFallbackEntries; ++i)
        if (id != 0 && g_runs[i].id == id) return i;
    return -1;
}

int FindKey(DynKey key) {
    for (int i = 0; i < kFallbackEntries; ++i)
        if (key != 0 && g_keys[i].id == key) return i;
    return -1;
}

}  // namespace

int dyn_pthread_load(const char* folder) {
    if (g_binding.module) {
        ++g_binding.references;
        return 1;
    }
    std::memset(g_keys, 0, sizeof(g_keys));
    std::string path = folder ? folder : "";
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    path += "pthread.dll";
    g_binding.module = plat::LoadLibraryA(path.c_str());
    if (!g_binding.module) return 0;
    const bool all = ThreadBindingBind(g_binding.create, "pthread_create") && ThreadBindingBind(g_binding.detach, "pthread_detach") &&
                     ThreadBindingBind(g_binding.exit, "pthread_exit") && ThreadBindingBind(g_binding.join, "pthread_join") &&
                     ThreadBindingBind(g_binding.keyCreate, "pthread_key_create") &&
                     ThreadBindingBind(g_binding.keyDelete, "pthread_key_delete") &&
                     ThreadBindingBind(g_binding.setSpecific, "pthread_setspecific") &&
                     ThreadBindingBind(g_binding.getSpecific, "pthread_getspecific") &&
                     ThreadBindingBind(g_binding.mutexInit, "pthread_mutex_init") &&
                     ThreadBindingBind(g_binding.mutexLock, "pthread_mutex_lock") &&
                     ThreadBindingBind(g_binding.mutexTryLock, "pthread_mutex_trylock") &&
                     ThreadBindingBind(g_binding.mutexUnlock, "pthread_mutex_unlock") &&
                     ThreadBindingBind(g_binding.mutexDestroy, "pthread_mutex_destroy");
    if (!all) {
        plat::FreeLibrary(g_binding.module);
        ClearBinding();
        return 0;
    }
    ++g_binding.references;
    return 1;
}

void dyn_pthread_unload() {
    if (!g_binding.module) return;
    if (g_binding.references > 0) --g_binding.references;
    if (g_binding.references > 0) return;
    std::memset(g_keys, 0, sizeof(g_keys));
    plat::FreeLibrary(g_binding.module);
    g_binding = Binding{};
}

int dyn_pthread_available() { return g_binding.module ? 1 : 0; }

int dyn_pthread_create(DynThreadId* id, const void* attributes, void* (*start)(void*), void* argument) {
    if (g_binding.module) return g_binding.create(id, attributes, start, argument);
    for (int i = 0; i < kFallbackEntries; ++i) {
        if (g_runs[i].id != 0) continue;
        g_runs[i].id = static_cast<uint32_t>(i + 1);
        g_runs[i].result = reinterpret_cast<uintptr_t>(start(argument));
        if (id) *id = g_runs[i].id;
        return 0;
    }
    return kNoEntry;
}

int dyn_pthread_join(DynThreadId id, void** result) {
    if (g_binding.module) return g_binding.join(id, result);
    const int i = FindRun(id);
    if (i < 0) return kNoEntry;
    if (result) *result = reinterpret_cast<void*>(g_runs[i].result);
    g_runs[i] = RunEntry{};
    return 0;
}

int dyn_pthread_detach(DynThreadId id) {
    if (g_binding.module) return g_binding.detach(id);
    const int i = FindRun(id);
    if (i < 0) return kNoEntry;
    g_runs[i] = RunEntry{};
    return 0;
}

void dyn_pthread_exit(void* value) {
    if (g_binding.module) g_binding.exit(value);
}

int dyn_pthread_key_create(DynKey* key, void (*destructor)(void*)) {
    if (g_binding.module) return g_binding.keyCreate(key, destructor);
    for (int i = 0; i < kFallbackEntries; ++i) {
        if (g_keys[i].id != 0) continue;
        g_keys[i] = KeyEntry{static_cast<uint32_t>(i + 1), nullptr};
        if (key) *key = g_keys[i].id;
        return 0;
    }
    return kBadKey;
}

int dyn_pthread_key_delete(DynKey key) {
    if (g_binding.module) return g_binding.keyDelete(key);
    const int i = FindKey(key);
    if (i < 0) return kBadKey;
    g_keys[i] = KeyEntry{};
    return 0;
}

int dyn_pthread_setspecific(DynKey key, const void* value) {
    if (g_binding.module) return g_binding.setSpecific(key, value);
    const int i = FindKey(key);
    if (i < 0) return kBadKey;
    g_keys[i].value = value;
    return 0;
}

void* dyn_pthread_getspecific(DynKey key) {
    if (g_binding.module) return g_binding.getSpecific(key);
    const int i = FindKey(key);
    return i < 0 ? nullptr : const_cast<void*>(g_keys[i].value);
}

int dyn_pthread_mutex_init(DynMutex* mutex, const void* attributes) {
    return g_binding.module ? g_binding.mutexInit(mutex, attributes) : kNotAvailable;
}
int dyn_pthread_mutex_lock(DynMutex* mutex) {
    return g_binding.module ? g_binding.mutexLock(mutex) : kNotAvailable;
}
int dyn_pthread_mutex_trylock(DynMutex* mutex) {
    return g_binding.module ? g_binding.mutexTryLock(mutex) : kNotAvailable;
}
int dyn_pthread_mutex_unlock(DynMutex* mutex) {
    return g_binding.module ? g_binding.mutexUnlock(mutex) : kNotAvailable;
}
int dyn_pthread_mutex_destroy(DynMutex* mutex) {
    return g_binding.module ? g_binding.mutexDestroy(mutex) : kNotAvailable;
}
