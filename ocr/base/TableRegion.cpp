/*
 * Releases table-region records from the inside out, because a cell's box array can be reached
 * only through its record's cell array.
 */
#include "ocr/base/TableRegion.h"

#include "ocr/base/TrackedAlloc.h"

void free_table_regions(uint32_t count, TableRegion* records) {
    if (!records) return;
    for (uint32_t i = 0; i < count; ++i) {
        TableRegion& r = records[i];
        for (uint32_t c = 0; r.cells && c < r.cell_count; ++c) OCR_FREE(r.cells[c].boxes);
        OCR_FREE(r.cells);
        OCR_FREE(r.lines);
        OCR_FREE(r.corners);
    }
    OCR_FREE(records);
}
