// The records of the table library's extractions that the engine's table
// and figure code reads or rewrites: the first generation's tables (`HYOU`)
// and the second generation's grid record (`GridInfo`), released by the
// library's "FreeHYOUALL" and "FreeGrid".
#pragma once

#include <cstdint>

struct HyouBox {
    uint16_t x1, y1, x2, y2;
};

// One cell: its box, its row and column, its rectangle list with the
// list's 16-bit count and the cell's 16-bit kind, and the indices of its
// left, top, right and bottom lines (-1 for none).
struct HYOUCell {
    HyouBox box;
    int32_t row;
    int32_t column;
    HyouBox* rects;
    uint16_t rect_count;
    int16_t kind;
    int32_t lines[4];
};

// Records of the first two side arrays (the horizontal and the vertical
// lines): start and end point as a box, a kind code and a value.
struct HyouSideRecord {
    HyouBox box;
    uint32_t kind;
    float value;
};
static_assert(sizeof(HyouSideRecord) == 16);

// Records of the third side array (frames): a box, then the four sides
// top, right, bottom and left, each a pair of points (x, y), then the
// indices of its lines and three further words.
struct HyouCornerRecord {
    HyouBox box;
    uint16_t corners[16];  // x, y of each of the eight points
    int32_t lines[4];
    uint32_t words[3];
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
