// Buffers of page-image size, shared by every module of the process: a block
// freed goes to a pool of kept blocks and serves the next request of about
// its size, so that a batch touches fresh memory only for its first pages
// and later pages (and later batches) find their memory already in. Blocks
// are mapped memory of their own, so a block can grow without a copy: within
// what it holds, or by moving its mapping.
//
// The pool keeps at most a number of blocks and of bytes (the least recently
// freed go first), and keeps none while the blocks in use and kept together
// would pass that byte bound; a request the system cannot serve first gives
// the kept blocks back and tries again.
#pragma once

#include "platform/base/Api.h"

#include <cstddef>

namespace plat {

// Requests below this size are served by the C heap (and not kept).
inline constexpr size_t kPageBufferMinBytes = 512 * 1024;

// A block of at least `bytes` bytes (its content is undefined; a fresh one
// reads as zeros). `reserve`, when larger, is what the block may later grow
// to without moving: a kept block of about that size is taken, or a fresh one
// holds that much address space (memory only where it is written). Null when
// no memory can be had.
PLAT_API void* PageBufferAlloc(size_t bytes, size_t reserve = 0);

// Gives a block of PageBufferAlloc back (null is ignored).
PLAT_API void PageBufferFree(void* block);

// The bytes a block of PageBufferAlloc holds; 0 for a block of the C heap.
PLAT_API size_t PageBufferCapacity(const void* block);

// Makes *block hold at least `bytes`, keeping its content, without copying
// it: within the block's capacity, else by moving its mapping (*block may
// change). False, with the block unchanged, when that cannot be done (a
// block of the C heap, or no address space).
PLAT_API bool PageBufferGrow(void** block, size_t bytes);

// Bounds of the kept blocks (0 blocks: nothing is kept); the bytes bound the
// blocks in use and kept together. The kept blocks beyond them are freed.
// The default is 16 blocks and 1 GiB.
PLAT_API void PageBufferSetLimits(size_t maxBlocks, size_t maxBytes);

// Frees every kept block (the bounds stay).
PLAT_API void PageBufferTrim();

// The number of kept blocks.
PLAT_API size_t PageBuffersKept();

// The bytes every block holds that is mapped now, in use or kept.
PLAT_API size_t PageBuffersMappedBytes();

}  // namespace plat

// The blocks the process mapped fresh so far (a request no kept block
// served, or a block moved to grow) and their bytes, for the benchmarks'
// per-page counts.
extern "C" PLAT_API uint64_t KorvanePageBuffersMapped(uint64_t* bytes);
