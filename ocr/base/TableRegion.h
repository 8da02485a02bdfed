// The table-region records of the table extraction of regions: a table's
// kind and box with its cells, ruled lines and corners, in page coordinates.
#pragma once

#include "ocr/base/OcrRecords.h"

#include <cstdint>

// A cell: box, its marks' boxes, the library's 16-bit cell kind (spare);
// words[0] its row in the low half and its column in the high half,
// words[1] its source kind (2 from the table library), the rest 0.
struct TableRegionCell {
    OcrBox box;
    OcrBox* boxes;  // the cell's own boxes (owned)
    uint16_t box_count;
    uint16_t spare;
    uint32_t words[4];
};
// A ruled line: its end points as a box, its kind (words[0]) and the bits
// of its float value (words[1]).
struct TableRegionLine {
    OcrBox box;
    uint32_t words[2];
};
// A frame: its box and its top, right, bottom and left sides, its two
// 16-bit words (words[0]), its kind (words[1]) and its value's bits.
struct TableRegionCorner {
    OcrBox box;
    OcrBox rects[4];
    uint32_t words[3];
};
static_assert(sizeof(TableRegionLine) == 16);
static_assert(sizeof(TableRegionCorner) == 52);

// kind 1 a table, 2 a table whose cells cover little of the region, 0 the
// region is one frame (class 15) and no table; word1 the source index of
// its table in the extraction, word4 its class.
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
