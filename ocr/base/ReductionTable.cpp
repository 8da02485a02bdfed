/*
 * Loads the fixed-size reduction table into a dictionary set, publishing the pointer only after a
 * complete read.
 */
#include "ocr/base/ReductionTable.h"

#include "ocr/base/DictionarySet.h"
#include "ocr/base/TrackedAlloc.h"

#include <cstdio>

uint32_t reduction_load_table(const char* path, DictionarySet* set) {
    set->reduction_data[0] = nullptr;
    std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return 4;
    auto* table = static_cast<int16_t*>(OCR_MALLOC(kReductionValues * sizeof(int16_t)));
    if (!table) {
        std::fclose(f);
        return 1;
    }
    uint8_t bytes[kReductionValues * 2];
    const size_t got = std::fread(bytes, 1, sizeof(bytes), f);
    const bool error = std::ferror(f) != 0;
    std::fclose(f);
    // Anything short of 9216 bytes is refused; further bytes in a longer file are not read.
    if (got != sizeof(bytes)) {
        OCR_FREE(table);
        return error ? 5 : 6;
    }
    // Assembled bytewise, whatever the host's byte order: 0xFF, 0xFE becomes 0xFFFE, which is -2.
    for (int i = 0; i < kReductionValues; ++i)
        table[i] = static_cast<int16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    set->reduction_data[0] = table;
    return 0;
}
