// Waiting on kernel objects: events, mutexes, semaphores, threads and
// processes, unnamed (this process) and named (shared between processes) in
// any mix, with time-outs and the abandoned state of mutexes.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"
#include "platform/kernel/Handle.h"

namespace plat {

inline constexpr DWORD INFINITE = 0xFFFFFFFFu;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_ABANDONED = 0x80;
inline constexpr DWORD WAIT_ABANDONED_0 = 0x80;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
inline constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
// Exit code of a thread or process that still runs.
inline constexpr DWORD STILL_ACTIVE = 259;

// Waits until the object is signalled or the time-out (ms, or INFINITE)
// passes. WAIT_OBJECT_0, WAIT_ABANDONED (a mutex whose owner died; the caller
// now owns it) or WAIT_TIMEOUT; WAIT_FAILED with ERROR_INVALID_HANDLE for a
// handle that is not open or names nothing waitable.
PLAT_API DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Waits for one (waitAll FALSE: the lowest signalled index wins) or all
// (acquired together, atomically) of count objects. WAIT_OBJECT_0 + i,
// WAIT_ABANDONED_0 + i or WAIT_TIMEOUT; WAIT_FAILED with
// ERROR_INVALID_PARAMETER for count 0 or above MAXIMUM_WAIT_OBJECTS (or one
// object twice with waitAll), ERROR_INVALID_HANDLE for a bad handle.
PLAT_API DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

}  // namespace plat
