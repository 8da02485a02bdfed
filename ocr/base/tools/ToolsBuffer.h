// A growable block of plain records from the engine's tracked allocator,
// released by its destructor so that an early return never leaks.
#pragma once

#include "ocr/base/TrackedAlloc.h"

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace ocr::tools {

template <class T>
class TrackedBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    explicit TrackedBuffer(const char* unit) : unit_(unit) {}
    TrackedBuffer(const TrackedBuffer&) = delete;
    TrackedBuffer& operator=(const TrackedBuffer&) = delete;
    ~TrackedBuffer() { Release(); }

    // Room for n records, the first `keep` kept; uninitialised beyond them
    // unless zeroed. False without memory (the old block stays).
    bool Reserve(size_t n, size_t keep, bool zeroed = false) {
        if (n <= capacity_) return true;
        T* block = static_cast<T*>(zeroed ? tracked_calloc(n, sizeof(T), unit_, __LINE__)
                                          : tracked_malloc(n * sizeof(T), unit_, __LINE__));
        if (!block) return false;
        if (data_ && keep) std::memcpy(block, data_, keep * sizeof(T));
        if (data_) tracked_free(data_, unit_, __LINE__);
        data_ = block;
        capacity_ = n;
        return true;
    }
    // Grows to at least n records, doubling, keeping `keep` of them.
    bool Ensure(size_t n, size_t keep) {
        if (n <= capacity_) return true;
        size_t grown = capacity_ * 2;
        if (grown < n) grown = n;
        return Reserve(grown, keep);
    }
    // Hands over a new block of exactly n records copied from this one (the
    // caller frees it with tracked_free); null without memory or for n = 0.
    T* CopyExact(size_t n) const {
        if (!n) return nullptr;
        T* block = static_cast<T*>(tracked_malloc(n * sizeof(T), unit_, __LINE__));
        if (block) std::memcpy(block, data_, n * sizeof(T));
        return block;
    }
    // Hands over the block itself; the buffer is empty afterwards.
    T* Take() {
        T* block = data_;
        data_ = nullptr;
        capacity_ = 0;
        return block;
    }
    void Swap(TrackedBuffer& other) {
        std::swap(data_, other.data_);
        std::swap(capacity_, other.capacity_);
    }
    void Release() {
        if (data_) tracked_free(data_, unit_, __LINE__);
        data_ = nullptr;
        capacity_ = 0;
    }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    size_t capacity() const { return capacity_; }

private:
    const char* unit_;
    T* data_ = nullptr;
    size_t capacity_ = 0;
};

}  // namespace ocr::tools
