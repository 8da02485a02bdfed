#include "source/engine/ScanctlMemory.h"

#include "platform/base/GlobalMemory.h"

TW_HANDLE ScanctlMemAllocate(TW_UINT32 size) { return plat::GlobalAlloc(plat::GHND, size); }

void ScanctlMemFree(TW_HANDLE handle) {
    if (handle) plat::GlobalFree(handle);
}

TW_MEMREF ScanctlMemLock(TW_HANDLE handle) { return handle ? plat::GlobalLock(handle) : nullptr; }

void ScanctlMemUnlock(TW_HANDLE handle) {
    if (handle) plat::GlobalUnlock(handle);
}

size_t ScanctlMemSize(TW_HANDLE handle) { return handle ? plat::GlobalSize(handle) : 0; }
