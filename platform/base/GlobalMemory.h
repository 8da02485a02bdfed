// Global memory handles (fixed and movable blocks with a lock count) and the
// memory figures of the process and of the system, as the driver's memory
// managers query them.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"

namespace plat {

using HGLOBAL = void*;

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// Allocates a block of bytes (at least one byte is reserved for size 0).
// GMEM_FIXED: the handle is the block's address. GMEM_MOVEABLE: an opaque
// handle that GlobalLock turns into the address. Null with
// ERROR_NOT_ENOUGH_MEMORY when no memory can be had, ERROR_INVALID_PARAMETER
// for unknown flags.
PLAT_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);

// The address of the block; a movable block's lock count goes up by one.
// Null with ERROR_INVALID_HANDLE for a handle that names no block.
PLAT_API void* GlobalLock(HGLOBAL handle);

// Takes one lock of a movable block. TRUE while it stays locked; FALSE with
// NO_ERROR when it is now unlocked (or fixed), ERROR_NOT_LOCKED when it was
// not locked, ERROR_INVALID_HANDLE for a handle that names no block.
PLAT_API BOOL GlobalUnlock(HGLOBAL handle);

// Frees the block (locked or not): null on success, the handle itself with
// ERROR_INVALID_HANDLE when it names no block.
PLAT_API HGLOBAL GlobalFree(HGLOBAL handle);

// The size asked for at allocation; 0 with ERROR_INVALID_HANDLE.
PLAT_API SIZE_T GlobalSize(HGLOBAL handle);

// Whether the block can hold bytes as far as this layer knows: false when
// handle names a global block (or is a fixed block's address) smaller than
// bytes; true otherwise, also for memory this layer did not give, whose size
// only its owner knows. Checks a size an application declares for its block.
PLAT_API bool GlobalBlockHolds(HGLOBAL handle, SIZE_T bytes);


// Memory counters of the calling process, in bytes. Working set is the
// resident set; pagefile usage is the process's virtual size, the closest
// figure to the memory it has committed.
struct PROCESS_MEMORY_COUNTERS {
    DWORD cb;
    DWORD PageFaultCount;
    SIZE_T PeakWorkingSetSize;
    SIZE_T WorkingSetSize;
    SIZE_T QuotaPeakPagedPoolUsage;
    SIZE_T QuotaPagedPoolUsage;
    SIZE_T QuotaPeakNonPagedPoolUsage;
    SIZE_T QuotaNonPagedPoolUsage;
    SIZE_T PagefileUsage;
    SIZE_T PeakPagefileUsage;
};

// Fills the counters of the calling process; cb must hold the record's
// size. FALSE with ERROR_INVALID_PARAMETER for a null record or a wrong cb,
// or the error of reading the process's figures.
PLAT_API BOOL GetCurrentProcessMemoryInfo(PROCESS_MEMORY_COUNTERS* counters, DWORD cb);

// Memory status of the system, in bytes. The page file is physical memory
// plus swap; the virtual figures are those of the process's address space.
struct MEMORYSTATUSEX {
    DWORD dwLength;
    DWORD dwMemoryLoad;  // percent of physical memory in use
    ULONGLONG ullTotalPhys;
    ULONGLONG ullAvailPhys;
    ULONGLONG ullTotalPageFile;
    ULONGLONG ullAvailPageFile;
    ULONGLONG ullTotalVirtual;
    ULONGLONG ullAvailVirtual;
    ULONGLONG ullAvailExtendedVirtual;
};

// Fills the status; dwLength must hold the record's size. FALSE with
// ERROR_INVALID_PARAMETER otherwise, or the error of reading the figures.
PLAT_API BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status);

}  // namespace plat
