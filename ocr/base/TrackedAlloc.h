// The engine's allocator: blocks come from the optional allocator library
// "q9memctl.dll" when it is present beside the calling library with all its
// entries, else from the C run-time heap. The unit name and line only tag a
// block for that library. Every call returns null when memory runs out.
#pragma once

#include <cstddef>
#include <cstdint>

// Zero-filled block of count x size bytes, or null when memory runs out.
void* tracked_calloc(size_t count, size_t size, const char* unit, int line);
// Uninitialised block, or null.
void* tracked_malloc(size_t size, const char* unit, int line);
// Resizes a block. Size 0 gives null and leaves the block as it was; on the
// run-time heap the result is a new zero-filled block holding the first
// min(old, new) bytes and the old block is released (a null block gives a
// new zeroed block). Null when memory runs out (the old block stays valid).
void* tracked_realloc(void* block, size_t size, const char* unit, int line);
// Releases a block of the calls above (null accepted): what the allocator
// library's free returns, 0 on the C run-time heap.
int tracked_free(void* block, const char* unit, int line);
// The allocated size of a block in bytes (0 for null).
size_t tracked_msize(void* block, const char* unit, int line);

// A block whose address is a multiple of 16, for the classifier's vector
// code: the raw block is 20 bytes longer, the raw address is kept in the 4..8
// bytes before the result. Alignments other than 16 give null without
// allocating.
void* tracked_aligned_malloc(size_t size, size_t alignment, const char* unit, int line);
// The same, zero-filled over count x size bytes (null on overflow).
void* tracked_aligned_calloc(size_t count, size_t size, size_t alignment, const char* unit, int line);
// Releases an aligned block (null accepted).
void tracked_aligned_free(void* block, const char* unit, int line);

// Pass-through of the allocator library's set-up and end calls; nothing on
// the run-time heap. Each answers the library's result, 0 without it.
int tracked_mm_init(uint32_t first, uint32_t second);
int tracked_mm_end();

namespace ocr {
// True while the optional allocator library is bound.
bool TrackedAllocatorBound();
}  // namespace ocr

// The call site's tag, as every engine allocation passes it.
#define OCR_MALLOC(size) tracked_malloc((size), __FILE__, __LINE__)
#define OCR_CALLOC(count, size) tracked_calloc((count), (size), __FILE__, __LINE__)
#define OCR_REALLOC(block, size) tracked_realloc((block), (size), __FILE__, __LINE__)
#define OCR_FREE(block) tracked_free((block), __FILE__, __LINE__)
#define OCR_MSIZE(block) tracked_msize((block), __FILE__, __LINE__)
#define OCR_ALIGNED_MALLOC(size) tracked_aligned_malloc((size), 16, __FILE__, __LINE__)
#define OCR_ALIGNED_CALLOC(count, size) tracked_aligned_calloc((count), (size), 16, __FILE__, __LINE__)
#define OCR_ALIGNED_FREE(block) tracked_aligned_free((block), __FILE__, __LINE__)
