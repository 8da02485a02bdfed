// The fourth generation's table-region records: the first generation's
// record with LinkedCell cells, whose links hold running line numbers.
#pragma once

#include "ocr/kkcall/TableSet.h"

#include <cstdint>

struct TableRegion4 {
    uint32_t kind_word;  // kind in the low 16 bits (as TableRegion)
    uint32_t source_index;
    OcrBox box;
    uint32_t class_word;
    LinkedCell* cells;
    uint32_t cell_count;
    KkLine* lines;  // horizontal, then vertical
    uint32_t line_count;
    KkFrame* frames;
    uint32_t frame_count;
};

// Releases each record's cells' boxes, its three arrays and the block of
// records (null accepted).
void free_table_regions4(uint32_t count, TableRegion4* records);
