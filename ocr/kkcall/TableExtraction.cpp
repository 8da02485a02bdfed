#include "ocr/kkcall/TableExtraction.h"

#include "ocr/base/TrackedAlloc.h"

int kkcall_table_region(const uint8_t*, int, int, int, uint32_t, uint32_t, uint32_t* count, TableRegion** records,
                        uint32_t, int, int, void*, uint32_t) {
    if (count) *count = 0;
    if (records) *records = nullptr;
    return 14;
}

int kkcall_extract_table(const uint8_t*, int, int, int, TableCellRecord* cells) {
    if (cells) *cells = TableCellRecord{};
    return 14;
}

void free_table_cells(TableCellRecord* cells) {
    if (!cells) return;
    for (uint32_t i = 0; cells->cells && i < cells->cell_count; ++i) {
        OCR_FREE(cells->cells[i].text_boxes);
        OCR_FREE(cells->cells[i].lines1);
        OCR_FREE(cells->cells[i].lines2);
    }
    OCR_FREE(cells->cells);
    *cells = TableCellRecord{};
}
