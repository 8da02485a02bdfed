// The data source manager as the source reaches it: the entry points the
// manager hands over with DAT_ENTRYPOINT (process-wide), the manager library
// loaded by the source itself when none were given, TWAIN memory through the
// manager's functions (or plain global memory), and the tables that turn
// TWAIN results into Win32 error codes.
#pragma once

#include "platform/twain/Twain.h"
#include "source/core/TwsourceApi.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// TWAIN memory: the manager's functions when it gave them, else fixed,
// zero-initialised global memory.
extern "C" TWSOURCE_API TW_HANDLE _DSM_Alloc(TW_UINT32 size);
extern "C" TWSOURCE_API void _DSM_Free(TW_HANDLE handle);
extern "C" TWSOURCE_API TW_MEMREF _DSM_LockMemory(TW_HANDLE handle);
extern "C" TWSOURCE_API void _DSM_UnlockMemory(TW_HANDLE handle);

// The size of a block of TWAIN memory, when the side that allocated it can
// tell: the platform's global memory (our own manager's blocks, and the
// source's when no manager gave memory functions) knows its sizes; an
// application's allocator keeps none, and the block's size is then unknown
// (nullopt). Checks of a size the application declares against its block
// call this; an unknown size leaves only the record's own counts to go by.
TWSOURCE_API std::optional<size_t> DsmBlockSize(TW_HANDLE handle);
// Whether the block can hold bytes: false only when its size is known and
// smaller (a fixed block's address serves as its handle).
inline bool DsmBlockHolds(TW_HANDLE handle, size_t bytes) {
    const std::optional<size_t> size = DsmBlockSize(handle);
    return !size || *size >= bytes;
}
// The size of a capability container locked at data: its block's own size
// when known (DsmBlockSize), else the size its header declares (a one value
// with its item, a range, or the header and every item of an array or
// enumeration); 0 for an unknown container type.
TWSOURCE_API size_t DsmContainerSize(TW_HANDLE handle, TW_UINT16 conType, const void* data);

// Stores the manager's entry points (null empties the store).
TWSOURCE_API void SetDsmEntryPoints(const TW_ENTRYPOINT* entry);
// A copy of the store.
TWSOURCE_API TW_ENTRYPOINT GetDsmEntryPoints();

// Calls the manager, loading its library beside the installation when no
// entry point was given.
TWSOURCE_API TW_UINT16 CallDsmEntry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                       TW_MEMREF data);
// Empties the store, loads the manager library at path and binds DSM_Entry.
TWSOURCE_API bool LoadDsmLibrary(const std::string& path);
// Empties the store and frees the manager library.
TWSOURCE_API void ReleaseDsmLibrary();
// Where the manager library is looked for, from the module's own path.
TWSOURCE_API std::string DsmLibraryPath(const std::string& modulePath);

// Win32 conversions of TWAIN results.
TWSOURCE_API uint32_t Win32ErrorToConditionCode(uint32_t win32Error);
TWSOURCE_API uint32_t ConditionCodeToWin32Error(uint32_t conditionCode);
TWSOURCE_API uint32_t ReturnCodeToWin32Error(uint32_t returnCode, uint32_t conditionCode);
TWSOURCE_API uint32_t TransferReturnCodeToWin32Error(uint32_t returnCode, uint32_t conditionCode);
