// Per byte of a 1-bit row (most significant bit first): its set bits and
// its runs of set bits, for the counts of the area and projection passes.
#pragma once

#include <cstdint>

struct ByteRunTables {
    uint8_t bits[256] = {};
    uint8_t runs[256] = {};
    constexpr ByteRunTables() {
        for (int b = 0; b < 256; ++b) {
            int n = 0, r = 0;
            bool prev = false;
            for (int k = 7; k >= 0; --k) {
                const bool on = (b >> k) & 1;
                n += on;
                r += on && !prev;
                prev = on;
            }
            bits[b] = static_cast<uint8_t>(n);
            runs[b] = static_cast<uint8_t>(r);
        }
    }
};

inline constexpr ByteRunTables kByteRunTables{};
