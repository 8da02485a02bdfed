#include "platform/twain/dsm/DsmMemory.h"

#include "platform/base/GlobalMemory.h"

namespace plat::twain {

// Built on the global-memory layer, which knows the size of each block, so a
// source can check a size an application declares against the block. A
// source never counts on more: another manager's functions (calloc and free)
// are not the platform's, and each block goes back to the functions that
// allocated it.
TW_HANDLE DsmMemAllocate(TW_UINT32 size) { return plat::GlobalAlloc(plat::GHND, size); }

void DsmMemFree(TW_HANDLE handle) {
  if (handle != nullptr) plat::GlobalFree(handle);
}

TW_MEMREF DsmMemLock(TW_HANDLE handle) { return handle != nullptr ? plat::GlobalLock(handle) : nullptr; }

void DsmMemUnlock(TW_HANDLE handle) {
  if (handle != nullptr) plat::GlobalUnlock(handle);
}

}  // namespace plat::twain
