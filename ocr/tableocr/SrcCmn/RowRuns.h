// Maximal runs of set bits along one row of a 1-bit image (most significant
// bit leftmost), found a byte at a time from a table of the runs inside each
// byte value, with white stretches skipped eight bytes at a time.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace tblrow {

// The runs of set bits of one byte value: count, then (first, last)
// positions from the left (bit 7 is position 0).
struct ByteRunTable {
    uint8_t count[256];
    uint8_t first[256][4];
    uint8_t last[256][4];
};

inline constexpr ByteRunTable kByteRunTable = [] {
    ByteRunTable t{};
    for (int b = 0; b < 256; ++b) {
        int n = 0;
        for (int x = 0; x < 8;) {
            if (!((b >> (7 - x)) & 1)) {
                ++x;
                continue;
            }
            const int s = x;
            while (x < 8 && ((b >> (7 - x)) & 1)) ++x;
            t.first[b][n] = static_cast<uint8_t>(s);
            t.last[b][n] = static_cast<uint8_t>(x - 1);
            ++n;
        }
        t.count[b] = static_cast<uint8_t>(n);
    }
    return t;
}();

inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Calls emit(first, last) for every maximal run of bytes b0..b1 of the row,
// in order; columns count from the row's first byte. A run crossing byte
// borders is one run.
template <class Emit>
inline void ForEachRun(const uint8_t* row, int b0, int b1, Emit&& emit) {
    int open = -1;  // start column of the run still open at the byte border
    int b = b0;
    while (b <= b1) {
        if (b + 8 <= b1 + 1 && Load64(row + b) == 0) {
            if (open >= 0) {
                emit(open, 8 * b - 1);
                open = -1;
            }
            b += 8;
            continue;
        }
        const unsigned v = row[b];
        const int x = 8 * b;
        if (v == 0) {
            if (open >= 0) {
                emit(open, x - 1);
                open = -1;
            }
        } else if (v == 0xFF) {
            if (open < 0) open = x;
        } else {
            const int n = kByteRunTable.count[v];
            int i = 0;
            if (open >= 0) {
                if (v & 0x80) {
                    emit(open, x + kByteRunTable.last[v][0]);
                    i = 1;
                } else {
                    emit(open, x - 1);
                }
                open = -1;
            }
            for (; i < n; ++i) {
                if (i == n - 1 && (v & 1)) {
                    open = x + kByteRunTable.first[v][i];
                    break;
                }
                emit(x + kByteRunTable.first[v][i], x + kByteRunTable.last[v][i]);
            }
        }
        ++b;
    }
    if (open >= 0) emit(open, 8 * (b1 + 1) - 1);
}

// Whether bytes b0..b1 of the row are all white.
inline bool RowWhite(const uint8_t* row, int b0, int b1) {
    int b = b0;
    for (; b + 8 <= b1 + 1; b += 8)
        if (Load64(row + b)) return false;
    for (; b <= b1; ++b)
        if (row[b]) return false;
    return true;
}

}  // namespace tblrow
