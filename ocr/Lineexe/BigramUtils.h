// The interface layer's helpers of the bigram tables: whether a table is
// loaded, the JIS to Shift_JIS conversion of the table files' codes and the
// order of their code lists.
#pragma once

#include <cstdint>

// The header words of a loaded table, as the drivers read them.
struct BigramTableInfo {
    uint32_t word;
    uint16_t half;
    uint8_t bytes[2];
};
static_assert(sizeof(BigramTableInfo) == 8);

// 1 when a bigram table is loaded (then the record, when given, is filled
// from its header), 0 when none is (the record untouched).
int bigram_table_info(BigramTableInfo* info);
// A JIS X 0208 code (first byte high) to its Shift_JIS code.
uint16_t jis_to_sjis(uint16_t jis);
// Order of two records that begin with a 16-bit code: -1 when the first code
// is greater, 1 when smaller, 0 when equal (descending order).
int bigram_code_cmp(const void* a, const void* b);
