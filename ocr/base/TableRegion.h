// The table-region records of the table extraction of regions: a table's
// kind and box with its cells, ruled lines and corners, in page coordinates.
#pragma once

#include "ocr/base/OcrRecords.h"

#include <cstdint>

struct TableRegionCell {
    OcrBox box;
    OcrBox* boxes;  // the cell's own boxes (owned)
    uint16_t box_count;
    uint16_t spare;
    uint32_t words[4];
};
struct TableRegionLine {
    OcrBox box;
    uint32_t words[2];
};
struct TableRegionCorner {
    OcrBox box;
    OcrBox rects[4];
    uint32_t words[3];
};
static_assert(sizeof(TableRegionLine) == 16);
static_assert(sizeof(TableRegionCorner) == 52);

struct TableRegion {
    uint32_t kind_word;  // kind in the low 16 bits
    uint32_t word1;
    OcrBox box;
    uint32_t word4;
    TableRegionCell* cells;
    uint32_t cell_count;
    TableRegionLine* lines;
    uint32_t line_count;
    TableRegionCorner* corners;
    uint32_t corner_count;
};

// Releases each record's cell box arrays, its cell, line and corner arrays,
// and the block of records (null accepted).
void free_table_regions(uint32_t count, TableRegion* records);
