// The memory functions the manager hands to applications and sources through
// DAT_ENTRYPOINT. A handle is a movable global-memory block: the handle is not
// the address of the data, DSM_MemLock gives that.
#pragma once

#include "platform/twain/TwainTypes.h"

namespace plat::twain {

// A zero-filled block of `size` bytes; null when no memory can be had.
TW_HANDLE DsmMemAllocate(TW_UINT32 size);
// Frees a block (null is ignored).
void DsmMemFree(TW_HANDLE handle);
// The address of the block's data; null for a null or unknown handle.
TW_MEMREF DsmMemLock(TW_HANDLE handle);
// Takes back one lock (null is ignored).
void DsmMemUnlock(TW_HANDLE handle);

}  // namespace plat::twain
