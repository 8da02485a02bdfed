// The table extraction of a region's box through the table library, as
// table-region records in page coordinates.
#pragma once

#include "ocr/base/TableRegion.h"

#include <cstdint>

// Corners packed as x | y << 16. Returns 0, 1 when memory runs out, or the
// table library's code (3 and 8 are results, not failures). The table
// library is not in this build: 14, no records.
int kkcall_table_region(const uint8_t* image, int row_bytes, int height, int resolution, uint32_t top_left,
                        uint32_t bottom_right, uint32_t* count, TableRegion** records, uint32_t options,
                        int x_offset, int y_offset, void* cell_list, uint32_t more_options);

// The cells of a table window: per cell its text boxes and its two lists of
// ruled-line boxes, with the running totals of the three lists, and the
// cell's row and column numbers.
struct TableCellBoxes {
    struct OcrBox* text_boxes;
    uint32_t text_count;
    struct OcrBox* lines1;
    uint32_t lines1_count;
    struct OcrBox* lines2;
    uint32_t lines2_count;
    uint16_t row;
    uint16_t column;
};
struct TableCellRecord {
    TableCellBoxes* cells;
    uint32_t cell_count;
    uint32_t totals[3];
};

// Extracts the cells of the table in the window (first byte, width in
// pixels, rows, row bytes) into the record: 0 or a code the caller folds
// with 0x50000. The table library is not in this build: 14, an empty record.
int kkcall_extract_table(const uint8_t* first, int width, int rows, int row_bytes, TableCellRecord* cells);
// Releases the record's lists and empties it (null accepted).
void free_table_cells(TableCellRecord* cells);
