// A threads library for the binding test that lacks pthread_mutex_trylock:
// the engine must not bind it at all. Its entries are never called.
#include <cstdint>

#define PARTIAL_EXPORT extern "C" __attribute__((visibility("default")))

PARTIAL_EXPORT int pthread_create(uintptr_t*, const void*, void* (*)(void*), void*) { return 11; }
PARTIAL_EXPORT int pthread_detach(uintptr_t) { return 3; }
PARTIAL_EXPORT void pthread_exit(void*) {}
PARTIAL_EXPORT int pthread_join(uintptr_t, void**) { return 3; }
PARTIAL_EXPORT int pthread_key_create(uint32_t*, void (*)(void*)) { return 11; }
PARTIAL_EXPORT int pthread_key_delete(uint32_t) { return 22; }
PARTIAL_EXPORT int pthread_setspecific(uint32_t, const void*) { return 22; }
PARTIAL_EXPORT void* pthread_getspecific(uint32_t) { return nullptr; }
PARTIAL_EXPORT int pthread_mutex_init(void**, const void*) { return 12; }
PARTIAL_EXPORT int pthread_mutex_lock(void**) { return 22; }
PARTIAL_EXPORT int pthread_mutex_unlock(void**) { return 22; }
PARTIAL_EXPORT int pthread_mutex_destroy(void**) { return 22; }
