// The engine's binding of the POSIX-threads library "pthread.dll", with a
// single-threaded fallback while the library is absent: worker routines run
// at once on the caller's thread, thread-specific values are process-wide
// and locks do nothing. Each call answers what the library answers when it
// is bound.
#pragma once

#include "platform/outside/pthread/PthreadApi.h"

#include <cstdint>

using DynThreadId = plat::pthread_dll::ThreadId;
using DynKey = plat::pthread_dll::Key;
using DynMutex = plat::pthread_dll::Mutex;

// Binds the library from the folder (null or empty: by bare name), all 13
// entries or none; a second load only counts a reference. 1 bound, 0 not.
int dyn_pthread_load(const char* folder);
// Drops a reference; the last one releases the library.
void dyn_pthread_unload();
int dyn_pthread_available();

// Without the library: runs the routine now and keeps its result in the
// first free of 256 entries, whose id it returns (3 when all are in use; the
// routine is then not run).
int dyn_pthread_create(DynThreadId* id, const void* attributes, void* (*start)(void*), void* argument);
// Without the library: hands over the kept result and frees the entry (3 for
// an unknown id).
int dyn_pthread_join(DynThreadId id, void** result);
int dyn_pthread_detach(DynThreadId id);
void dyn_pthread_exit(void* value);
// Without the library: one process-wide value per key, 256 keys (22 when all
// are in use or the key is unknown); destructors are never called.
int dyn_pthread_key_create(DynKey* key, void (*destructor)(void*));
int dyn_pthread_key_delete(DynKey key);
int dyn_pthread_setspecific(DynKey key, const void* value);
void* dyn_pthread_getspecific(DynKey key);
// Without the library each answers 40 and does nothing.
int dyn_pthread_mutex_init(DynMutex* mutex, const void* attributes);
int dyn_pthread_mutex_lock(DynMutex* mutex);
int dyn_pthread_mutex_trylock(DynMutex* mutex);
int dyn_pthread_mutex_unlock(DynMutex* mutex);
int dyn_pthread_mutex_destroy(DynMutex* mutex);
