/*
 * Reports whether the forward slot holds a table, converts JIS codes to Shift_JIS and orders
 * records by descending code; the backward slot has no part in the answer.
 */
#include "ocr/Lineexe/BigramUtils.h"

#include "ocr/Lineexe/BigramTable.h"

#include <cstring>

int bigram_table_info(BigramTableInfo* info) {
    const BigramTable* table = bigram_forward_table;
    if (!table) return 0;
    if (info) std::memcpy(info, table->version_tag, sizeof(BigramTableInfo));
    return 1;
}

uint16_t jis_to_sjis(uint16_t jis) {
    const unsigned j1 = jis >> 8, j2 = jis & 0xFF;
    const unsigned high = (j1 + 1) / 2 + (j1 < 0x5F ? 0x70 : 0xB0);
    unsigned low;
    // Low bytes step over 0x7F; 0x2121 gives 0x8140.
    if (j1 & 1) low = j2 + (j2 < 0x60 ? 0x1F : 0x20);
    else low = j2 + 0x7E;
    return static_cast<uint16_t>((high & 0xFF) << 8 | (low & 0xFF));
}

int bigram_code_cmp(const void* a, const void* b) {
    uint16_t x, y;
    std::memcpy(&x, a, 2);
    std::memcpy(&y, b, 2);
    return x > y ? -1 : (x < y ? 1 : 0);
}
