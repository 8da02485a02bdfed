#include "ocr/kkcall/TableExtraction.h"

int kkcall_table_region(const uint8_t*, int, int, int, uint32_t, uint32_t, uint32_t* count, TableRegion** records,
                        uint32_t, int, int, void*, uint32_t) {
    if (count) *count = 0;
    if (records) *records = nullptr;
    return 14;
}
