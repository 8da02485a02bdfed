// The engine's allocator: blocks come from the optional allocator library
// "q9memctl.dll" when it is present beside the calling library, else from the
// C run-time heap. The unit name and line only tag a block for that library.
#pragma once

#include <cstddef>

// Zero-filled block of count x size bytes, or null when memory runs out.
void* tracked_calloc(size_t count, size_t size, const char* unit, int line);
// Uninitialised block, or null.
void* tracked_malloc(size_t size, const char* unit, int line);
// Releases a block of the two calls above (null accepted): what the
// allocator library's free returns, 0 on the C run-time heap.
int tracked_free(void* block, const char* unit, int line);
// The allocated size of a block in bytes.
size_t tracked_msize(void* block, const char* unit, int line);

namespace ocr {
// True while the optional allocator library is bound.
bool TrackedAllocatorBound();
}  // namespace ocr
