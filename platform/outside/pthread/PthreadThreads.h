// The library's work, on the system's POSIX threads; the exported names are
// in Exports.cpp, which must not see the system's declarations of them.
#pragma once

#include "platform/outside/pthread/PthreadApi.h"

namespace plat::pthread_dll {

int Create(ThreadId* id, const void* attributes, StartRoutine start, void* argument);
int Detach(ThreadId id);
void Exit(void* value);
int Join(ThreadId id, void** result);
int KeyCreate(Key* key, KeyDestructor destructor);
int KeyDelete(Key key);
int SetSpecific(Key key, const void* value);
void* GetSpecific(Key key);
int MutexInit(Mutex* mutex, const void* attributes);
int MutexLock(Mutex* mutex);
int MutexTryLock(Mutex* mutex);
int MutexUnlock(Mutex* mutex);
int MutexDestroy(Mutex* mutex);

}  // namespace plat::pthread_dll
