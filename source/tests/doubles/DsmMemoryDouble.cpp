// Test double of the source's TWAIN memory functions: plain global memory,
// as the source uses when the manager gave no memory functions.
#include "source/core/DsmMemory.h"

#include "platform/base/Errors.h"
#include "platform/base/GlobalMemory.h"

extern "C" TW_MEMREF _DSM_LockMemory(TW_HANDLE handle) { return plat::GlobalLock(handle); }
extern "C" void _DSM_UnlockMemory(TW_HANDLE handle) { plat::GlobalUnlock(handle); }

std::optional<size_t> DsmBlockSize(TW_HANDLE handle) {
    plat::SetLastError(plat::ERROR_SUCCESS);
    const size_t size = handle ? plat::GlobalSize(handle) : 0;
    if (size == 0 && (!handle || plat::GetLastError() == plat::ERROR_INVALID_HANDLE)) return std::nullopt;
    return size;
}
