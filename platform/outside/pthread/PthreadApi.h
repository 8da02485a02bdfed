// The interface of "pthread.dll", the POSIX-threads library the OCR engine
// binds by name: the thirteen functions with their POSIX meaning and POSIX
// error numbers, over handle types of this library's own (a thread id, a key
// that is never 0, a mutex object made by pthread_mutex_init). Callers take
// the entry points by name with GetProcAddress and cast them to these types.
#pragma once

#include <cstdint>

namespace plat::pthread_dll {

using ThreadId = uintptr_t;
using Key = uint32_t;       // 0 is never a key
using Mutex = void*;        // made by pthread_mutex_init, released by pthread_mutex_destroy
using StartRoutine = void* (*)(void*);
using KeyDestructor = void (*)(void*);

using CreateFn = int (*)(ThreadId* id, const void* attributes, StartRoutine start, void* argument);
using DetachFn = int (*)(ThreadId id);
using ExitFn = void (*)(void* value);
using JoinFn = int (*)(ThreadId id, void** result);
using KeyCreateFn = int (*)(Key* key, KeyDestructor destructor);
using KeyDeleteFn = int (*)(Key key);
using SetSpecificFn = int (*)(Key key, const void* value);
using GetSpecificFn = void* (*)(Key key);
using MutexInitFn = int (*)(Mutex* mutex, const void* attributes);
using MutexFn = int (*)(Mutex* mutex);  // lock, trylock, unlock, destroy

}  // namespace plat::pthread_dll
