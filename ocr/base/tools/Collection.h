// The engine's growable array of fixed-size elements. Elements are plain
// copies, stored one after the other and compared byte by byte; the
// collection owns its storage (tracked allocator). Functions that allocate
// answer 1 on success and 0 when memory runs out, the collection then
// unchanged.
#pragma once

#include <cstdint>

struct Collection {
    void* data;            // null while the capacity is 0
    uint32_t elementSize;  // bytes per element
    int32_t count;
    int32_t capacity;  // in elements; count <= capacity
};

// An empty collection of elements of `elementSize` bytes (no storage yet).
void collection_init(Collection* c, uint32_t elementSize);
// Frees the storage: count and capacity 0, the element size kept.
void collection_free(Collection* c);
// Room for n more elements: 1 at once when it is there, else the capacity
// grows by n rounded up to a multiple of 20 (new zero-filled storage).
int collection_reserve(Collection* c, int32_t n);
// Copies the element after the last one.
int collection_append(Collection* c, const void* element);
// Copies the element into `position`, moving the later ones up; a position
// outside 0..count-1 appends.
int collection_insert_at(Collection* c, int32_t position, const void* element);
// Removes the element at `index`, moving the later ones down; an index
// outside 0..count-1 does nothing.
void collection_remove_at(Collection* c, int32_t index);
// Removes the first element byte-equal to the given one, if any.
void collection_remove_value(Collection* c, const void* element);
// The element at `index`, or null outside 0..count-1. Valid until the next
// call that grows or frees the collection.
void* collection_get(const Collection* c, int32_t index);
// Count 0; storage and capacity kept.
void collection_clear(Collection* c);
// 1 when an element is byte-equal to the given one, else 0.
int collection_contains(const Collection* c, const void* element);
// Sorts the elements in place with the caller's comparison (qsort order:
// equal elements end in no defined order).
void collection_sort(Collection* c, int (*compare)(const void*, const void*));
