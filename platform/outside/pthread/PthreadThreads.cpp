#include "platform/outside/pthread/PthreadThreads.h"

#include <cerrno>
#include <new>
#include <pthread.h>

namespace plat::pthread_dll {

static_assert(sizeof(pthread_t) <= sizeof(ThreadId));

int Create(ThreadId* id, const void*, StartRoutine start, void* argument) {
    if (!id || !start) return EINVAL;
    pthread_t t;
    const int r = pthread_create(&t, nullptr, start, argument);
    if (r == 0) *id = static_cast<ThreadId>(t);
    return r;
}

int Detach(ThreadId id) { return pthread_detach(static_cast<pthread_t>(id)); }

void Exit(void* value) { pthread_exit(value); }

int Join(ThreadId id, void** result) { return pthread_join(static_cast<pthread_t>(id), result); }

// Keys are the system's plus one, so that 0 stays free to mean "no key".
int KeyCreate(Key* key, KeyDestructor destructor) {
    if (!key) return EINVAL;
    pthread_key_t k;
    const int r = pthread_key_create(&k, destructor);
    if (r == 0) *key = static_cast<Key>(k) + 1;
    return r;
}

int KeyDelete(Key key) { return key ? pthread_key_delete(static_cast<pthread_key_t>(key - 1)) : EINVAL; }

int SetSpecific(Key key, const void* value) {
    return key ? pthread_setspecific(static_cast<pthread_key_t>(key - 1), value) : EINVAL;
}

void* GetSpecific(Key key) { return key ? pthread_getspecific(static_cast<pthread_key_t>(key - 1)) : nullptr; }

int MutexInit(Mutex* mutex, const void*) {
    if (!mutex) return EINVAL;
    auto* m = new (std::nothrow) pthread_mutex_t;
    if (!m) return ENOMEM;
    const int r = pthread_mutex_init(m, nullptr);
    if (r != 0) {
        delete m;
        return r;
    }
    *mutex = m;
    return 0;
}

int MutexLock(Mutex* mutex) {
    return mutex && *mutex ? pthread_mutex_lock(static_cast<pthread_mutex_t*>(*mutex)) : EINVAL;
}

int MutexTryLock(Mutex* mutex) {
    return mutex && *mutex ? pthread_mutex_trylock(static_cast<pthread_mutex_t*>(*mutex)) : EINVAL;
}

int MutexUnlock(Mutex* mutex) {
    return mutex && *mutex ? pthread_mutex_unlock(static_cast<pthread_mutex_t*>(*mutex)) : EINVAL;
}

int MutexDestroy(Mutex* mutex) {
    if (!mutex || !*mutex) return EINVAL;
    auto* m = static_cast<pthread_mutex_t*>(*mutex);
    const int r = pthread_mutex_destroy(m);
    if (r == 0) {
        delete m;
        *mutex = nullptr;
    }
    return r;
}

}  // namespace plat::pthread_dll
