// The records of the table library's extractions that the engine's table
// and figure code reads or rewrites: the first generation's tables (`HYOU`)
// and the second generation's grid record (`GridInfo`), released by the
// library's "FreeHYOUALL" and "FreeGrid".
#pragma once

#include <cstdint>

struct HyouBox {
    uint16_t x1, y1, x2, y2;
};

// One cell: its box, then its rectangle list and the list's 16-bit count.
struct HYOUCell {
    HyouBox box;
    HyouBox* rects;
    uint16_t rect_count;
    uint16_t spare;
    uint32_t reserved[6];
};

// Records of the first two side arrays: a box and two words.
struct HyouSideRecord {
    HyouBox box;
    uint32_t reserved[2];
};
static_assert(sizeof(HyouSideRecord) == 16);

// Records of the third side array: a box and four coordinate pairs.
struct HyouCornerRecord {
    HyouBox box;
    uint16_t corners[8];  // x, y of each pair
    uint32_t reserved[11];
};
static_assert(sizeof(HyouCornerRecord) == 68);

// One extracted table.
struct HYOU {
    HYOUCell* cells;
    int32_t cell_count;
    HyouSideRecord* side1;
    int32_t side1_count;
    HyouSideRecord* side2;
    int32_t side2_count;
    HyouCornerRecord* side3;
    int32_t side3_count;
};

// The grid record the second-generation extraction fills (twelve words on
// the library's side); the engine clears it, passes it on and has it
// released with "FreeGrid", reading none of its fields.
struct GridInfo {
    int32_t row_count;
    int32_t* rows;
    int32_t column_count;
    int32_t* columns;
    int32_t hline_count;
    int32_t* hlines;
    int32_t vline_count;
    int32_t* vlines;
    int32_t cell_count;
    int32_t* cells;
    int32_t frame_count;
    int32_t last;
};

// The table library's grid release, looked up by name.
using FreeGridFn = void (*)(GridInfo*);
