// Synchronisation objects: recursive critical sections, and events, mutexes
// and semaphores that are either unnamed (this process) or named and shared
// by every process with the same state root. A name may start with
// "Global\" or "Local\"; both prefixes name the one namespace of the root.
// The security-attribute arguments are accepted and ignored.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Wait.h"

namespace plat {


// Access rights of the Open functions (accepted, not enforced).
inline constexpr DWORD SYNCHRONIZE = 0x00100000u;
inline constexpr DWORD EVENT_MODIFY_STATE = 0x0002u;
inline constexpr DWORD EVENT_ALL_ACCESS = 0x001F0003u;
inline constexpr DWORD MUTEX_MODIFY_STATE = 0x0001u;
inline constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001u;
inline constexpr DWORD SEMAPHORE_MODIFY_STATE = 0x0002u;
inline constexpr DWORD SEMAPHORE_ALL_ACCESS = 0x001F0003u;

// ---- Critical sections: recursive locks within one process.

struct CRITICAL_SECTION {
    alignas(16) unsigned char opaque[48];  // the lock itself
    DWORD OwningThread;                    // thread id of the owner, 0 when free
    LONG RecursionCount;                   // times the owner entered
};

// Makes a free section; cannot fail.
PLAT_API void InitializeCriticalSection(CRITICAL_SECTION* cs);
// Always TRUE; the spin count is ignored.
PLAT_API BOOL InitializeCriticalSectionAndSpinCount(CRITICAL_SECTION* cs, DWORD spinCount);
// Waits until the calling thread owns the section (again, if it owns it already).
PLAT_API void EnterCriticalSection(CRITICAL_SECTION* cs);
// FALSE when another thread owns it (the caller may own it already: TRUE).
PLAT_API BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs);
// Gives up one level of ownership; ignored from a thread that does not own it.
PLAT_API void LeaveCriticalSection(CRITICAL_SECTION* cs);
// Frees a section that nobody owns; it must be initialised again before use.
PLAT_API void DeleteCriticalSection(CRITICAL_SECTION* cs);

// Holds a critical section for the lifetime of the guard.
class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CRITICAL_SECTION& cs) : cs_(cs) { EnterCriticalSection(&cs_); }
    ~CriticalSectionLock() { LeaveCriticalSection(&cs_); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CRITICAL_SECTION& cs_;
};

// ---- Events, mutexes, semaphores.
//
// The Create functions return a handle to a new object, or to the existing
// object of that name with ERROR_ALREADY_EXISTS (its state and parameters
// unchanged); last error ERROR_SUCCESS otherwise. On failure they return null:
// ERROR_INVALID_HANDLE when the name belongs to an object of another type,
// ERROR_FILENAME_EXCED_RANGE for a name longer than MAX_PATH,
// ERROR_INVALID_NAME for an empty name after the prefix or one holding '\'.
// The Open functions return null with ERROR_FILE_NOT_FOUND when no object
// has the name, and the errors above.

// A manual-reset event stays signalled until ResetEvent; an auto-reset one
// lets one waiter through per SetEvent.
PLAT_API HANDLE CreateEvent(const void* securityAttributes, BOOL manualReset, BOOL initialState, const char* name);
PLAT_API HANDLE OpenEvent(DWORD desiredAccess, BOOL inheritHandle, const char* name);
// Signal and unsignal an event. FALSE with ERROR_INVALID_HANDLE for a handle
// that is no event.
PLAT_API BOOL SetEvent(HANDLE event);
PLAT_API BOOL ResetEvent(HANDLE event);

// initialOwner makes the calling thread own a newly created mutex.
PLAT_API HANDLE CreateMutex(const void* securityAttributes, BOOL initialOwner, const char* name);
PLAT_API HANDLE OpenMutex(DWORD desiredAccess, BOOL inheritHandle, const char* name);
// Gives up one level of ownership. FALSE with ERROR_NOT_OWNER when the
// calling thread does not own the mutex, ERROR_INVALID_HANDLE for a bad handle.
PLAT_API BOOL ReleaseMutex(HANDLE mutex);

// null with ERROR_INVALID_PARAMETER unless 0 <= initialCount <= maximumCount
// and maximumCount > 0.
PLAT_API HANDLE CreateSemaphore(const void* securityAttributes, LONG initialCount, LONG maximumCount, const char* name);
PLAT_API HANDLE OpenSemaphore(DWORD desiredAccess, BOOL inheritHandle, const char* name);
// Adds releaseCount, giving the previous count. FALSE with
// ERROR_TOO_MANY_POSTS (count unchanged) when it would pass the maximum,
// ERROR_INVALID_PARAMETER for releaseCount <= 0, ERROR_INVALID_HANDLE.
PLAT_API BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount);

}  // namespace plat
