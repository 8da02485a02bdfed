// MEM_BUFFER: barimage's growable array of plain elements. Elements are moved
// bytewise and never constructed or destroyed one by one. A bad index throws
// the bare status IMP_E_SELECTOR and a failed allocation IMP_E_NOMEMORY, as
// LONG values (not CImpException).
#pragma once

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "platform/base/Types.h"
#include "recognition/barimage/ImpStatus.h"

template <typename T>
class MEM_BUFFER {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    T* data = nullptr;
    LONG size = 0;      // elements in use
    LONG capacity = 0;  // elements allocated
    // Called with size and data before the storage is freed, when set.
    void (*release)(LONG size, T* data) = nullptr;
    LONG attached = 0;  // nonzero: the storage is not owned

    MEM_BUFFER() = default;
    MEM_BUFFER(const MEM_BUFFER&) = delete;
    MEM_BUFFER& operator=(const MEM_BUFFER&) = delete;
    virtual ~MEM_BUFFER() {
        if (!attached) {
            if (release) release(size, data);
            std::free(data);
        }
        data = nullptr;
        size = capacity = 0;
    }

    // Sets size to n, growing the storage by 1.6 (at least 16 KB) when short.
    void resize(LONG n) {
        if (capacity == 0 || capacity < n) {
            LONG grown = static_cast<LONG>(static_cast<long long>(capacity) * 8 / 5);
            const LONG floor = static_cast<LONG>(16384 / sizeof(T));
            if (grown < floor) grown = floor;
            if (grown < n) grown = n;
            const size_t bytes = static_cast<size_t>(grown) * sizeof(T);
            // Attached storage belongs to someone else: it is copied, not moved.
            void* p = attached ? std::malloc(bytes) : std::realloc(data, bytes);
            if (!p) throw static_cast<LONG>(IMP_E_NOMEMORY);
            if (attached && data) std::memcpy(p, data, static_cast<size_t>(size) * sizeof(T));
            data = static_cast<T*>(p);
            capacity = grown;
            attached = 0;
        }
        size = n;
    }
    // Stores value as the new last element.
    void append(const T& value) {
        const T copy = value;  // value may lie in the storage that moves
        resize(size + 1);
        data[size - 1] = copy;
    }
    T& operator[](LONG i) {
        if (i < 0 || i >= size) throw static_cast<LONG>(IMP_E_SELECTOR);
        return data[i];
    }
    const T& operator[](LONG i) const {
        if (i < 0 || i >= size) throw static_cast<LONG>(IMP_E_SELECTOR);
        return data[i];
    }
    // Removes element i (or the element at p); the following ones move down.
    void remove(LONG i) {
        if (i < 0 || i >= size) throw static_cast<LONG>(IMP_E_SELECTOR);
        std::memmove(data + i, data + i + 1, static_cast<size_t>(size - i - 1) * sizeof(T));
        --size;
    }
    void remove(T* p) {
        if (!data || p < data || p >= data + size) throw static_cast<LONG>(IMP_E_SELECTOR);
        remove(static_cast<LONG>(p - data));
    }
};
