// A whole file's content, read-only, mapped into memory in one call: a
// loader checks and parses this one copy instead of reading the file twice
// through small reads.
#pragma once

#include "platform/base/Api.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

class PLAT_API FileView {
public:
    enum class State { Open, CannotOpen, ReadError };

    explicit FileView(const std::string& path);
    ~FileView();
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;

    State state() const { return state_; }
    // The content (a valid pointer also for an empty file) and its size.
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    State state_ = State::CannotOpen;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    void* mapping_ = nullptr;
};

}  // namespace plat
