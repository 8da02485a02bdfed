// Blocks of the tracked allocator released at scope end: one block, or a
// driver's set of blocks released together.
#pragma once

#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace tableocr {

struct TrackedBlock {
    void* p = nullptr;
    TrackedBlock() = default;
    TrackedBlock(const TrackedBlock&) = delete;
    TrackedBlock& operator=(const TrackedBlock&) = delete;
    ~TrackedBlock() { OCR_FREE(p); }
    template <class T>
    T* Alloc(size_t count) {
        p = OCR_CALLOC(count ? count : 1, sizeof(T));
        return static_cast<T*>(p);
    }
    // Uninitialised, for work areas whose users write before they read.
    template <class T>
    T* Malloc(size_t count) {
        p = OCR_MALLOC((count ? count : 1) * sizeof(T));
        return static_cast<T*>(p);
    }
};

template <int Count>
struct TrackedBlocks {
    static constexpr int kCount = Count;
    void* p[kCount] = {};
    int n = 0;
    TrackedBlocks() = default;
    TrackedBlocks(const TrackedBlocks&) = delete;
    TrackedBlocks& operator=(const TrackedBlocks&) = delete;
    ~TrackedBlocks() {
        for (int i = 0; i < n; ++i) OCR_FREE(p[i]);
    }
    template <class T>
    T* Calloc(size_t count) {
        void* b = OCR_CALLOC(count ? count : 1, sizeof(T));
        if (b) p[n++] = b;
        return static_cast<T*>(b);
    }
    // Uninitialised, for work areas whose users write before they read.
    template <class T>
    T* Malloc(size_t count) {
        void* b = OCR_MALLOC((count ? count : 1) * sizeof(T));
        if (b) p[n++] = b;
        return static_cast<T*>(b);
    }
    void Adopt(void* b) { p[n++] = b; }
    void Release(void* b) {
        for (int i = 0; i < n; ++i)
            if (p[i] == b) {
                OCR_FREE(p[i]);
                p[i] = p[--n];
                return;
            }
    }
    // A copy of the first count records in an exact block (the old is
    // freed); null without memory (the old one stays).
    template <class T>
    T* Shrink(T* block, size_t count) {
        void* fresh = OCR_CALLOC(count ? count : 1, sizeof(T));
        if (!fresh) return nullptr;
        std::memcpy(fresh, block, std::min(OCR_MSIZE(block), count * sizeof(T)));
        Release(block);
        p[n++] = fresh;
        return static_cast<T*>(fresh);
    }
};

}  // namespace tableocr
