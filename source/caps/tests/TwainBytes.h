// Byte builders and handle helpers for the container tests: expected replies
// are written out byte by byte in the packed TWAIN layout.
#pragma once

#include "platform/base/GlobalMemory.h"
#include "platform/twain/Twain.h"
#include "source/core/DsmMemory.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace capstest {

// Little-endian byte sequence built field by field.
struct Bytes {
    std::vector<uint8_t> v;
    Bytes& u8(uint8_t x) {
        v.push_back(x);
        return *this;
    }
    Bytes& u16(uint16_t x) { return u8(x & 0xFF).u8(x >> 8); }
    Bytes& u32(uint32_t x) { return u16(x & 0xFFFF).u16(x >> 16); }
    // A TW_FIX32 given as whole and fraction.
    Bytes& fix(int16_t whole, uint16_t frac) { return u16(static_cast<uint16_t>(whole)).u16(frac); }
    // text zero-padded to n bytes.
    Bytes& str(const std::string& text, size_t n) {
        const size_t copied = text.size() < n ? text.size() : n;
        v.insert(v.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(copied));
        v.resize(v.size() + (n - copied), 0);
        return *this;
    }
    operator std::vector<uint8_t>() const { return v; }
};

// The whole memory of a handle.
inline std::vector<uint8_t> HandleBytes(TW_HANDLE h) {
    if (!h) return {};
    const size_t size = plat::GlobalSize(h);
    const auto* p = static_cast<const uint8_t*>(_DSM_LockMemory(h));
    std::vector<uint8_t> out(p, p + size);
    _DSM_UnlockMemory(h);
    return out;
}

// A new handle holding bytes.
inline TW_HANDLE MakeHandle(const std::vector<uint8_t>& bytes) {
    TW_HANDLE h = _DSM_Alloc(static_cast<TW_UINT32>(bytes.size()));
    auto* p = static_cast<uint8_t*>(_DSM_LockMemory(h));
    std::memcpy(p, bytes.data(), bytes.size());
    _DSM_UnlockMemory(h);
    return h;
}

// A reply handle's bytes, the handle freed.
inline std::vector<uint8_t> Take(TW_HANDLE h) {
    std::vector<uint8_t> out = HandleBytes(h);
    if (h) _DSM_Free(h);
    return out;
}

// An application's TW_CAPABILITY owning its handle.
struct AppCap {
    TW_CAPABILITY cap{};
    AppCap(TW_UINT16 id, TW_UINT16 conType, const std::vector<uint8_t>& bytes) {
        cap.Cap = id;
        cap.ConType = conType;
        cap.hContainer = bytes.empty() ? nullptr : MakeHandle(bytes);
    }
    ~AppCap() {
        if (cap.hContainer) _DSM_Free(cap.hContainer);
    }
    AppCap(const AppCap&) = delete;
    AppCap& operator=(const AppCap&) = delete;
};

inline std::vector<uint8_t> OneValue(uint16_t itemType, uint32_t item) { return Bytes().u16(itemType).u32(item); }

}  // namespace capstest
