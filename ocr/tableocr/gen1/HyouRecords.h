// The records that cross the table library's boundary: the arguments and the
// result of the first-generation entry TableMain1 and the HYOU table records
// with their cells, ruled-line segments, crossings and cell rectangles. All
// arrays of a result come from the library's allocator and are released by
// its "FreeHYOUALL" only. Records without pointers have the fixed sizes the
// callers rely on.
#pragma once

#include <cstddef>
#include <cstdint>

// A rectangle: a cell box or one of a cell's shape rectangles.
struct HYOURect {
    int16_t left, top, right, bottom;
};
static_assert(sizeof(HYOURect) == 8);

// One cell of a table (left <= right, top <= bottom).
struct HYOUCell {
    HYOURect box;
    int32_t row;     // row number from 1 within the table
    int32_t column;  // always 1
    HYOURect* rects; // the cell's shape rectangles, or null
    int16_t rect_count;  // 0 to 20
    int16_t kind;        // 0 content, 1 empty, 2 crossed by a diagonal rule
    int32_t lines[4];    // vertical line on the left, horizontal on top, vertical right, horizontal bottom
};

// One ruled-line segment: a horizontal one runs left to right, a vertical
// one top to bottom.
struct HYOUSegment {
    int16_t x0, y0, x1, y1;  // start and end point
    int32_t kind;            // 0 plain, 1 dotted, 2 hollow, 3 diagonal through a cell
    float thickness;         // mean thickness in pixels of the reference page
};
static_assert(sizeof(HYOUSegment) == 16);

// One crossing of ruled lines: its box and its four lines as point pairs
// (top A, right D, bottom B, left C; x0, y0, x1, y1 each).
struct HYOUCorner {
    HYOURect box;
    int16_t sides[16];
    int32_t lines[4];     // A, B, C, D
    int8_t rounded;
    int8_t reserved0;
    int16_t corner_size;
    int16_t skip;
    int16_t reserved1;
    float thickness;      // mean of the four lines
};
static_assert(sizeof(HYOUCorner) == 68);
static_assert(offsetof(HYOUCorner, sides) == 8 && offsetof(HYOUCorner, lines) == 40 &&
              offsetof(HYOUCorner, rounded) == 56 && offsetof(HYOUCorner, corner_size) == 58 &&
              offsetof(HYOUCorner, skip) == 60 && offsetof(HYOUCorner, thickness) == 64);

// One table. A pointer is null when its count is 0.
struct HYOU {
    HYOUCell* cells;
    int32_t cell_count;
    HYOUSegment* hsegs;
    int32_t hseg_count;
    HYOUSegment* vsegs;
    int32_t vseg_count;
    HYOUCorner* corners;
    int32_t corner_count;
};

// What TableMain1 fills (all zero when no table was found).
struct TableMainResult {
    HYOU* tables;
    int32_t count;
    int32_t total_cells;
    int32_t total_hsegs;
    int32_t total_vsegs;
    int32_t page_counter;  // crossings the corner output kept on the page
    int32_t total_rects;
};

// The sixteen arguments of TableMain1, in order (TableMain passes the first
// fifteen).
struct TableMainArgs {
    const uint8_t* reference;  // 1-bit page, 1 = black, rows of (width + 7) / 8 bytes
    uint8_t* working;          // the same page; changed in place
    int32_t width;
    int32_t height;
    int32_t unused5;
    int32_t resolution;        // low 16 bits, signed
    TableMainResult* result;
    int32_t keepEmpty;         // 0 drops the empty cells
    const void* greyHeader;    // bitmap information header of a grey page, or null
    const uint8_t* greyPixels; // one byte per pixel, or null
    int32_t unused11, unused12, unused13, unused14;
    int32_t method;            // 2: the label-map labeller (1-bit pages only)
    int32_t mode;              // 0 tables with cells, 1 ruled lines only
};
