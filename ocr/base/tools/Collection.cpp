#include "ocr/base/tools/Collection.h"

#include "ocr/base/TrackedAlloc.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kCollectionUnit = "collection";
constexpr int32_t kGrowthStep = 20;

uint8_t* Bytes(const Collection* c) { return static_cast<uint8_t*>(c->data); }

size_t Offset(const Collection* c, int32_t index) { return static_cast<size_t>(index) * c->elementSize; }

// The byte offset of `element` inside the storage, or -1 when it lies
// outside (an element passed from collection_get must survive a growth).
long long InsideOffset(const Collection* c, const void* element) {
    const uint8_t* p = static_cast<const uint8_t*>(element);
    const uint8_t* base = Bytes(c);
    if (!base || p < base || p >= base + Offset(c, c->count)) return -1;
    return p - base;
}

// The first element byte-equal to `element`, or -1.
int32_t Find(const Collection* c, const void* element) {
    for (int32_t i = 0; i < c->count; ++i)
        if (std::memcmp(Bytes(c) + Offset(c, i), element, c->elementSize) == 0) return i;
    return -1;
}

}  // namespace

void collection_init(Collection* c, uint32_t elementSize) {
    c->data = nullptr;
    c->elementSize = elementSize;
    c->count = 0;
    c->capacity = 0;
}

void collection_free(Collection* c) {
    if (c->data) tracked_free(c->data, kCollectionUnit, __LINE__);
    c->data = nullptr;
    c->count = 0;
    c->capacity = 0;
}

int collection_reserve(Collection* c, int32_t n) {
    if (n <= 0 || c->capacity - c->count >= n) return 1;
    const int64_t growth = (static_cast<int64_t>(n) + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
    const int64_t capacity = c->capacity + growth;
    if (capacity > INT32_MAX) return 0;
    void* block = tracked_calloc(static_cast<size_t>(capacity), c->elementSize ? c->elementSize : 1, kCollectionUnit, __LINE__);
    if (!block) return 0;
    if (c->data) {
        std::memcpy(block, c->data, Offset(c, c->count));
        tracked_free(c->data, kCollectionUnit, __LINE__);
    }
    c->data = block;
    c->capacity = static_cast<int32_t>(capacity);
    return 1;
}

int collection_insert_at(Collection* c, int32_t position, const void* element) {
    if (position < 0 || position >= c->count) position = c->count;
    const long long inside = InsideOffset(c, element);
    if (!collection_reserve(c, 1)) return 0;
    uint8_t* at = Bytes(c) + Offset(c, position);
    std::memmove(at + c->elementSize, at, Offset(c, c->count - position));
    const uint8_t* source = static_cast<const uint8_t*>(element);
    if (inside >= 0) {
        // The element was one of ours: find it again in the (new) storage,
        // one place up when it was moved.
        size_t offset = static_cast<size_t>(inside);
        if (offset >= Offset(c, position)) offset += c->elementSize;
        source = Bytes(c) + offset;
    }
    std::memmove(at, source, c->elementSize);
    ++c->count;
    return 1;
}

int collection_append(Collection* c, const void* element) { return collection_insert_at(c, c->count, element); }

void collection_remove_at(Collection* c, int32_t index) {
    if (index < 0 || index >= c->count) return;
    uint8_t* at = Bytes(c) + Offset(c, index);
    std::memmove(at, at + c->elementSize, Offset(c, c->count - index - 1));
    --c->count;
}

void collection_remove_value(Collection* c, const void* element) { collection_remove_at(c, Find(c, element)); }

void* collection_get(const Collection* c, int32_t index) {
    if (index < 0 || index >= c->count) return nullptr;
    return Bytes(c) + Offset(c, index);
}

void collection_clear(Collection* c) { c->count = 0; }

int collection_contains(const Collection* c, const void* element) { return Find(c, element) >= 0 ? 1 : 0; }

void collection_sort(Collection* c, int (*compare)(const void*, const void*)) {
    if (c->count > 1 && c->elementSize) std::qsort(c->data, static_cast<size_t>(c->count), c->elementSize, compare);
}
