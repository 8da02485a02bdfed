// File mappings backed by the paging file: shared memory, named or unnamed.
//
// A named mapping is shared by every process of this user with the same
// state root: its memory is a POSIX shared-memory object (a file of
// /dev/shm, never a disk's page cache) mapped MAP_SHARED, whose name holds a
// hash of the state root's real path, so tests with different roots never
// meet. "Global\" and "Local\" name prefixes are accepted and share one
// namespace. Every process that holds a handle or a view of the mapping
// keeps a shared flock on that object; the process that lets go of its last
// handle and view while nobody else holds the lock removes it, so the
// storage goes with the last handle in all processes. An object left behind
// by a process that ended without closing its handles is found stale (nobody
// holds its lock): it is replaced when its name is created again, and
// removed by the next process that creates or opens any named object.
// Unnamed mappings live in this process only.
// A view that shares the mapping's memory is a window into one mapping of
// the whole section kept for the mapping's lifetime, so that many small
// views cost no system calls or fresh page faults; a view that would overlap
// a live one gets memory of its own. Either way views of one mapping see
// each other's writes, and each keeps the protection it was asked for.
// Mappings of real files are not offered. The security-attribute argument
// is accepted and ignored.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"
#include "platform/kernel/Handle.h"

namespace plat {

// Page protection of a mapping (SEC_* bits or'ed in are accepted and ignored).
inline constexpr DWORD PAGE_READONLY = 0x02;
inline constexpr DWORD PAGE_READWRITE = 0x04;
inline constexpr DWORD SEC_COMMIT = 0x08000000;

// Access to a mapping and to its views.
inline constexpr DWORD FILE_MAP_COPY = 0x0001;  // a private copy-on-write view
inline constexpr DWORD FILE_MAP_WRITE = 0x0002;
inline constexpr DWORD FILE_MAP_READ = 0x0004;
inline constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

// Error codes only the mapping functions give.

// Offsets of views are multiples of this, as on Windows.
inline constexpr DWORD kAllocationGranularity = 65536;


// Creates a mapping of sizeHigh:sizeLow bytes, or opens the one of that name
// (then GetLastError() is ERROR_ALREADY_EXISTS and the size is the existing
// one). file must be INVALID_HANDLE_VALUE or null (the paging file); name may
// be null or "" for an unnamed mapping. Returns null on failure:
// ERROR_INVALID_PARAMETER (zero size of a new mapping, bad protection),
// ERROR_FILENAME_EXCED_RANGE (name longer than MAX_PATH), ERROR_PATH_NOT_FOUND
// (a '\' in the name after its prefix), ERROR_INVALID_NAME (only a prefix),
// ERROR_INVALID_HANDLE (a file handle), ERROR_INVALID_DATA (the mapping's
// object is not one, or holds less than its header claims),
// ERROR_NOT_ENOUGH_MEMORY (no room for a new one in the shared-memory
// folder), ERROR_ACCESS_DENIED (the name is taken by another user's object).
PLAT_API HANDLE CreateFileMapping(HANDLE file, const void* securityAttributes, DWORD protect,
                                  DWORD sizeHigh, DWORD sizeLow, const char* name);

// Opens an existing named mapping with the given FILE_MAP_* access. Returns
// null on failure: ERROR_FILE_NOT_FOUND when no mapping has that name,
// ERROR_INVALID_PARAMETER for a null name or no access bits, ERROR_INVALID_DATA
// as for CreateFileMapping.
PLAT_API HANDLE OpenFileMapping(DWORD access, BOOL inheritHandle, const char* name);

// Maps bytes (0 = up to the end) of the mapping from the given offset, which
// must be a multiple of kAllocationGranularity. Returns null on failure:
// ERROR_INVALID_HANDLE, ERROR_MAPPED_ALIGNMENT, ERROR_ACCESS_DENIED (access
// beyond the handle's or the protection's, or a range beyond the mapping's
// size), ERROR_INVALID_PARAMETER (no access bits), ERROR_INVALID_DATA (the
// mapping's object no longer holds the range).
PLAT_API void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow,
                             SIZE_T bytes);

// Unmaps a view by the address MapViewOfFile returned. FALSE with
// ERROR_INVALID_ADDRESS for any other address.
PLAT_API BOOL UnmapViewOfFile(const void* baseAddress);

// The bytes from an address to the end of the view that holds it (the
// region size a memory query gives); 0 for an address in no view.
PLAT_API SIZE_T ViewRegionSize(const void* address);

// Views are always coherent between processes; succeeds for the address of
// any view, FALSE with ERROR_INVALID_ADDRESS otherwise.
PLAT_API BOOL FlushViewOfFile(const void* baseAddress, SIZE_T bytes);

}  // namespace plat
