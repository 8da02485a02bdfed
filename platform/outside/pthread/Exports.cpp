// The exported names of the library. This unit sees only the library's own
// types: the system's declarations of these names differ.
#include "platform/outside/pthread/PthreadThreads.h"

#define PTHREAD_DLL_EXPORT extern "C" __attribute__((visibility("default")))

using namespace plat::pthread_dll;

PTHREAD_DLL_EXPORT int pthread_create(ThreadId* id, const void* attributes, StartRoutine start, void* argument) {
    return Create(id, attributes, start, argument);
}
PTHREAD_DLL_EXPORT int pthread_detach(ThreadId id) { return Detach(id); }
PTHREAD_DLL_EXPORT void pthread_exit(void* value) { Exit(value); }
PTHREAD_DLL_EXPORT int pthread_join(ThreadId id, void** result) { return Join(id, result); }
PTHREAD_DLL_EXPORT int pthread_key_create(Key* key, KeyDestructor destructor) { return KeyCreate(key, destructor); }
PTHREAD_DLL_EXPORT int pthread_key_delete(Key key) { return KeyDelete(key); }
PTHREAD_DLL_EXPORT int pthread_setspecific(Key key, const void* value) { return SetSpecific(key, value); }
PTHREAD_DLL_EXPORT void* pthread_getspecific(Key key) { return GetSpecific(key); }
PTHREAD_DLL_EXPORT int pthread_mutex_init(Mutex* mutex, const void* attributes) { return MutexInit(mutex, attributes); }
PTHREAD_DLL_EXPORT int pthread_mutex_lock(Mutex* mutex) { return MutexLock(mutex); }
PTHREAD_DLL_EXPORT int pthread_mutex_trylock(Mutex* mutex) { return MutexTryLock(mutex); }
PTHREAD_DLL_EXPORT int pthread_mutex_unlock(Mutex* mutex) { return MutexUnlock(mutex); }
PTHREAD_DLL_EXPORT int pthread_mutex_destroy(Mutex* mutex) { return MutexDestroy(mutex); }
