/*
 * Computes city-block distances four values at a time in plain 32-bit arithmetic. Templates are
 * packed once into a table with guard bits added and inputs are packed without them; the distance
 * loop then subtracts word from word and looks up each half of the difference.
 */
#include "ocr/base/FastDetailMatch.h"

#include "ocr/base/TrackedAlloc.h"

#include <array>
#include <cstddef>

namespace {

// Bit 6 of each field, adding 64: with both values at most 63, a field's difference stays within 1
// to 127, so no borrow reaches its neighbour. Template 10 less input 13 gives 61, and |61 - 64| =
// 3.
constexpr uint32_t kGuards = 0x08102040;

// Entry hi x 128 + lo = g(lo) + g(hi), g(0) = 0, g(k) = |k - 64|.
constexpr std::array<uint8_t, 16384> MakeDifferenceTable() {
    std::array<uint8_t, 16384> t{};
    auto g = [](int k) { return k == 0 ? 0 : (k > 64 ? k - 64 : 64 - k); };
    for (int hi = 0; hi < 128; ++hi)
        for (int lo = 0; lo < 128; ++lo) t[hi * 128 + lo] = static_cast<uint8_t>(g(lo) + g(hi));
    return t;
}
constexpr std::array<uint8_t, 16384> kDifference = MakeDifferenceTable();

inline uint32_t Clip(uint8_t v) { return v > 63 ? 63 : v; }

}  // namespace

void fast_detail_pack(uint32_t out[kPackedWords], const uint8_t values[kDetailDimension]) {
    for (int w = 0; w < kPackedWords; ++w) {
        const uint8_t* v = values + 4 * w;
        out[w] = Clip(v[0]) << 21 | Clip(v[1]) << 14 | Clip(v[2]) << 7 | Clip(v[3]);
    }
}

int fast_detail_match_alloc(uint32_t** table, const uint8_t* templates, int count) {
    *table = nullptr;
    if (count <= 0) return 0;
    auto* t = static_cast<uint32_t*>(OCR_CALLOC(static_cast<size_t>(count), kDetailDimension));
    if (!t) return 1;
    for (int c = 0; c < count; ++c) {
        uint32_t* packed = t + static_cast<size_t>(c) * kPackedWords;
        fast_detail_pack(packed, templates + static_cast<size_t>(c) * kDetailDimension);
        for (int w = 0; w < kPackedWords; ++w) packed[w] |= kGuards;
    }
    *table = t;
    return 0;
}

void fast_detail_match_free(uint32_t* table) { OCR_FREE(table); }

int fast_detail_distance(const uint32_t* packed_template, const uint32_t* packed_input) {
    int sum = 0;
    for (int w = 0; w < kPackedWords; ++w) {
        const uint32_t diff = packed_template[w] - packed_input[w];
        // The difference stays below 2^28, so the shift leaves a valid 14-bit index.
        sum += kDifference[diff & 0x3FFF] + kDifference[diff >> 14];
    }
    return sum;
}
