// Words of the parameter blocks of a logical-structure parameter record,
// numbered from 1 within their block as the block layouts give them. A
// missing block reads as the given default.
#pragma once

#include <cstdint>
#include <cstring>

inline int32_t ls_word(const void* block, int word, int32_t fallback) {
    return block ? static_cast<const int32_t*>(block)[word - 1] : fallback;
}
inline float ls_word_f(const void* block, int word, float fallback) {
    if (!block) return fallback;
    float v;
    std::memcpy(&v, static_cast<const int32_t*>(block) + (word - 1), sizeof v);
    return v;
}
// The word itself, null for a missing block.
inline int32_t* ls_word_at(void* block, int word) {
    return block ? static_cast<int32_t*>(block) + (word - 1) : nullptr;
}
