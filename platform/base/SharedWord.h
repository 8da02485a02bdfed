// A word of a module-wide record that one thread writes while another reads
// it without a lock (a flag polled by a waiting thread, a code answered by a
// call that passes the DS lock).
#pragma once

#include <atomic>
#include <type_traits>

// Atomic, and copied by value, so that the record holding it stays a plain
// value that can be reset with `= {}` and saved and restored whole. Only
// the word itself is shared through it: nothing else is published by its
// stores.
template <typename T>
class SharedWord {
public:
    constexpr SharedWord(T value = T{}) noexcept : value_(value) {}
    SharedWord(const SharedWord& other) noexcept : value_(other.value_.load()) {}
    SharedWord& operator=(const SharedWord& other) noexcept {
        value_.store(other.value_.load());
        return *this;
    }
    SharedWord& operator=(T value) noexcept {
        value_.store(value);
        return *this;
    }
    operator T() const noexcept { return value_.load(); }
    // A shared pointer word reads the pointer once and calls through it.
    T operator->() const noexcept
        requires std::is_pointer_v<T>
    {
        return value_.load();
    }

private:
    std::atomic<T> value_;
};
