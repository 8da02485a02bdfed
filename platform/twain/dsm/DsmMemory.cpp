#include "platform/twain/dsm/DsmMemory.h"

#include "platform/base/GlobalMemory.h"

namespace plat::twain {

// Built on the global-memory layer so that a handle from these functions and
// one from GlobalAlloc (which a source uses when it has no manager) can be
// freed and locked by either side.
TW_HANDLE DsmMemAllocate(TW_UINT32 size) { return plat::GlobalAlloc(plat::GHND, size); }

void DsmMemFree(TW_HANDLE handle) {
  if (handle != nullptr) plat::GlobalFree(handle);
}

TW_MEMREF DsmMemLock(TW_HANDLE handle) { return handle != nullptr ? plat::GlobalLock(handle) : nullptr; }

void DsmMemUnlock(TW_HANDLE handle) {
  if (handle != nullptr) plat::GlobalUnlock(handle);
}

}  // namespace plat::twain
