// Threads with Win32 handles: waitable until they end, with exit codes.
// Closing the last handle of a running thread leaves it running to its end,
// as on Windows; its record lives until then.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Wait.h"

namespace plat {

using LPTHREAD_START_ROUTINE = DWORD (*)(void* parameter);

inline constexpr DWORD CREATE_SUSPENDED = 0x00000004u;

// Starts start(parameter) on a new thread (held at its start until
// ResumeThread when creationFlags has CREATE_SUSPENDED). stackSize 0 takes
// the default. Gives the thread id in *threadId when not null. Returns the
// thread's handle; null with ERROR_INVALID_PARAMETER for a null routine or
// ERROR_NOT_ENOUGH_MEMORY when no thread can be made.
PLAT_API HANDLE CreateThread(const void* securityAttributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                             void* parameter, DWORD creationFlags, DWORD* threadId);

// Lowers the suspend count of a thread created suspended; the previous
// count, or (DWORD)-1 with ERROR_INVALID_HANDLE.
PLAT_API DWORD ResumeThread(HANDLE thread);

// The routine's return value (or ExitThread's code), STILL_ACTIVE while the
// thread runs. FALSE with ERROR_INVALID_HANDLE for a handle that is no thread.
PLAT_API BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);

// Thread id of a thread handle; 0 with ERROR_INVALID_HANDLE.
PLAT_API DWORD GetThreadId(HANDLE thread);

// Id of the calling thread (the kernel's thread id; unique while it runs);
// cannot fail.
PLAT_API DWORD GetCurrentThreadId();

inline constexpr int THREAD_PRIORITY_NORMAL = 0;
inline constexpr int THREAD_PRIORITY_HIGHEST = 2;

// Sets the calling thread's scheduling priority (THREAD_PRIORITY_*; here a
// nice value of -5 per step above normal). Raising it needs the right to
// do so on this system: without it FALSE with ERROR_ACCESS_DENIED and the
// thread keeps its priority. FALSE with ERROR_INVALID_PARAMETER for a value
// outside -2 to 2.
PLAT_API BOOL SetCurrentThreadPriority(int priority);

// Ends the calling thread with exitCode. The stack is unwound (destructors
// run). Not for the main thread.
[[noreturn]] PLAT_API void ExitThread(DWORD exitCode);

}  // namespace plat
