// Kernel handles: an opaque HANDLE value names a kernel object in the
// process-wide handle table. A closed or unknown handle is refused with
// ERROR_INVALID_HANDLE instead of touching freed memory.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <memory>

namespace plat {

using HANDLE = void*;
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

// Base of every object a handle can name. Objects live as long as a handle
// (or a caller holding the shared_ptr) keeps them.
class PLAT_API KernelObject {
public:
    virtual ~KernelObject();

    // The objects the wait and signal functions take, told apart without a
    // dynamic_cast: they look a handle up at every call.
    enum class Kind : uint8_t { Other, Waitable, Sync };
    Kind kind() const { return kind_; }

protected:
    Kind kind_ = Kind::Other;
};

// Enters an object into the handle table and returns its new handle.
PLAT_API HANDLE InsertHandle(std::shared_ptr<KernelObject> object);

// The object a handle names; null with ERROR_INVALID_HANDLE when the handle
// is null, INVALID_HANDLE_VALUE, closed or never issued.
PLAT_API std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

PLAT_API void SetLastErrorInvalidHandle();

// The object a handle names if it is of type T; null with
// ERROR_INVALID_HANDLE otherwise.
template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
    auto obj = LookupHandle(handle);
    if (!obj) return nullptr;
    // Moved, not copied: the reference the lookup took is the one returned.
    auto typed = std::dynamic_pointer_cast<T>(std::move(obj));
    if (!typed) SetLastErrorInvalidHandle();
    return typed;
}

// Closes a handle; the object goes when its last reference does.
// FALSE with ERROR_INVALID_HANDLE for a handle that is not open.
PLAT_API BOOL CloseHandle(HANDLE handle);

// A second handle to the object that handle names (null on failure).
PLAT_API HANDLE DuplicateHandle(HANDLE handle);

// Number of open handles in the process (for tests of leaks).
PLAT_API size_t OpenHandleCount();

// Closes a handle when it goes out of scope.
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE h) : h_(h) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& o) noexcept : h_(o.release()) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        if (this != &o) reset(o.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
    HANDLE release() {
        HANDLE h = h_;
        h_ = nullptr;
        return h;
    }
    void reset(HANDLE h = nullptr) {
        if (*this) CloseHandle(h_);
        h_ = h;
    }

private:
    HANDLE h_ = nullptr;
};

}  // namespace plat
