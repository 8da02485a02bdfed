// Word access to packed 1-bit rows: 32 pixels at a time, the leftmost pixel
// of a word in its most significant bit, whatever the host byte order.
#pragma once

#include <cstdint>
#include <cstring>

namespace barimage {

inline uint32_t loadWord(const unsigned char* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) w = __builtin_bswap32(w);
    return w;
}

inline void storeWord(unsigned char* p, uint32_t w) {
    if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) w = __builtin_bswap32(w);
    std::memcpy(p, &w, 4);
}

inline bool testBit(const unsigned char* row, long x) {
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

inline void setBit(unsigned char* row, long x) {
    row[x >> 3] |= static_cast<unsigned char>(0x80u >> (x & 7));
}

inline void clearBit(unsigned char* row, long x) {
    row[x >> 3] &= static_cast<unsigned char>(~(0x80u >> (x & 7)));
}

}  // namespace barimage
