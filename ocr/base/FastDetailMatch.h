// The detail distance for processors without SSE2: templates packed four
// 7-bit fields to a word with a guard bit each, so that one subtraction forms
// four biased differences and a 16 384-entry table sums two of them.
#pragma once

#include <cstdint>

inline constexpr int kDetailDimension = 288;
inline constexpr int kPackedWords = 72;

// Packs count 288-byte templates into a new table (count x 288 bytes, guard
// bits set). 0, or 1 when memory runs out (the table pointer is then null).
int fast_detail_match_alloc(uint32_t** table, const uint8_t* templates, int count);
// Releases a table (null accepted).
void fast_detail_match_free(uint32_t* table);
// Packs an input vector (values clipped to 63, no guard bits).
void fast_detail_pack(uint32_t out[kPackedWords], const uint8_t values[kDetailDimension]);
// City-block distance of a packed template and a packed input.
int fast_detail_distance(const uint32_t* packed_template, const uint32_t* packed_input);
