// Kernels over packed 1-bit rows (internal to barimage): pixel x of a row is
// bit 7 - x % 8 of byte x / 8, 1 = black. Words hold 32 pixels, the leftmost
// in the most significant bit, whatever the host byte order.
#pragma once

#include <cstddef>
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

// Mask of the bits of one byte from pixel a to pixel b (0..7, inclusive).
inline uint8_t ByteMask(int a, int b) { return static_cast<uint8_t>((0xFFu >> a) & (0xFFu << (7 - b))); }

// Clears the bits after pixel xsize - 1 in the 32-bit word that holds it.
inline void ClearSpareBits(uint8_t* row, int64_t xsize) {
    const int64_t rest = xsize % 32;
    if (rest == 0) return;
    uint8_t* word = row + (xsize - 1) / 32 * 4;
    const int full = static_cast<int>(rest / 8);
    const int bits = static_cast<int>(rest % 8);
    int i = full;
    if (bits) word[i++] &= static_cast<uint8_t>(0xFFu << (8 - bits));
    for (; i < 4; ++i) word[i] = 0;
}

// Sets (black) or clears the pixels from x0 to x1 inclusive.
inline void FillBits(uint8_t* row, int64_t x0, int64_t x1, bool black) {
    const int64_t b0 = x0 / 8, b1 = x1 / 8;
    if (b0 == b1) {
        const uint8_t m = ByteMask(static_cast<int>(x0 % 8), static_cast<int>(x1 % 8));
        row[b0] = black ? (row[b0] | m) : (row[b0] & ~m);
        return;
    }
    const uint8_t first = ByteMask(static_cast<int>(x0 % 8), 7);
    const uint8_t last = ByteMask(0, static_cast<int>(x1 % 8));
    row[b0] = black ? (row[b0] | first) : (row[b0] & ~first);
    row[b1] = black ? (row[b1] | last) : (row[b1] & ~last);
    if (b1 > b0 + 1) std::memset(row + b0 + 1, black ? 0xFF : 0, static_cast<size_t>(b1 - b0 - 1));
}

// Copies width pixels starting at pixel left of src into dst from pixel 0;
// srcBytes bounds the source row. With swap the source holds its bytes in
// exchanged pairs (pixel i in byte (i / 8) ^ 1). Spare bits of dst's last
// pixel byte become 0.
inline void CutBits(uint8_t* dst, const uint8_t* src, int64_t srcBytes, int64_t left, int64_t width, bool swap) {
    const int64_t n = (width + 7) / 8;
    const int shift = static_cast<int>(left % 8);
    const int64_t first = left / 8;
    auto at = [&](int64_t i) -> unsigned {
        const int64_t j = swap ? (i ^ 1) : i;
        return (i < srcBytes && j < srcBytes) ? src[j] : 0u;
    };
    if (!swap && shift == 0) {
        std::memcpy(dst, src + first, static_cast<size_t>(n));
    } else {
        for (int64_t k = 0; k < n; ++k) {
            const unsigned hi = at(first + k);
            const unsigned lo = shift ? at(first + k + 1) : 0u;
            dst[k] = static_cast<uint8_t>((hi << shift) | (lo >> (8 - shift)));
        }
    }
    if (width % 8) dst[n - 1] &= static_cast<uint8_t>(0xFFu << (8 - width % 8));
}

}  // namespace barimage
