// A growable array of plain values on the tracked allocator, for the work
// lists of the keyword matching.
#pragma once

#include "ocr/base/TrackedAlloc.h"

#include <cstddef>
#include <cstdint>

namespace kwtext {

template <class T>
class TrackedList {
public:
    TrackedList() = default;
    ~TrackedList() { OCR_FREE(data_); }
    TrackedList(const TrackedList&) = delete;
    TrackedList& operator=(const TrackedList&) = delete;
    // false without memory.
    bool Push(const T& v) {
        if (size_ == room_ && !Reserve(room_ ? room_ * 2 : 16)) return false;
        data_[size_++] = v;
        return true;
    }
    bool Reserve(size_t room) {
        if (room <= room_) return true;
        auto* grown = static_cast<T*>(OCR_REALLOC(data_, room * sizeof(T)));
        if (!grown) return false;
        data_ = grown;
        room_ = room;
        return true;
    }
    void Clear() { size_ = 0; }
    // Keeps the first n values (all where there are fewer).
    void Truncate(size_t n) {
        if (n < size_) size_ = n;
    }
    size_t size() const { return size_; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }

private:
    T* data_ = nullptr;
    size_t size_ = 0;
    size_t room_ = 0;
};

}  // namespace kwtext
