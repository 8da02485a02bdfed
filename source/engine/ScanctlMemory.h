// The memory of the source's calls to scanctl. The source is scanctl's
// application, and scanctl hands out only the platform's global memory,
// whatever memory functions its caller gives it. So every block the source
// passes to scanctl or takes from it is allocated, locked and freed with these
// functions, never with the application's (_DSM_Alloc and its kin), and these
// are the memory functions the source gives scanctl with DAT_ENTRYPOINT.
#pragma once

#include "platform/twain/TwainTypes.h"

#include <cstddef>

// A movable, zero-filled block of size bytes; null when memory fails.
TW_HANDLE ScanctlMemAllocate(TW_UINT32 size);
// Frees a block (null is ignored).
void ScanctlMemFree(TW_HANDLE handle);
// The block's data; null for a null handle or one that names no block.
TW_MEMREF ScanctlMemLock(TW_HANDLE handle);
// Takes back one lock (null is ignored).
void ScanctlMemUnlock(TW_HANDLE handle);
// The block's size; 0 for a null handle or one that names no block.
size_t ScanctlMemSize(TW_HANDLE handle);
