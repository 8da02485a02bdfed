// The records of the colour table path: the ruled lines of the tables found
// on a grey page (one ColorTableLines per table, in a ColorTableSet), the
// line segments and chains of the segment detection, and the path's result.
// Coordinates are grey-page pixels, inclusive; arrays come zero-filled from
// the tracked allocator.
#pragma once

#include "ocr/tableocr/SrcCmn/LineRecords.h"

#include <cstdint>

struct HyouWork;

// A horizontal ruled line of a colour table.
struct ColorYokoLine {
    int32_t x0, y0, x1, y1;  // the box
    int32_t order;           // rank from the top by the box's centre
    int32_t endRight, endLeft;
    int32_t yRight, yLeft;
    int32_t state;   // 1 present, 0 present but unconfirmed, 2 inner divider, -1 deleted
    int32_t kind;    // band status of the cell walk: 1 unused, 0 used up, 2, 3, 4 partly used
    int32_t dotted;  // 1 when made of dotted lines only
    int32_t visited;
    int32_t reserved;
    int32_t used;   // 1 once a cell used it as its top or bottom
    int32_t frame;  // 1 for a frame line of the cell step
};
static_assert(sizeof(ColorYokoLine) == 64);

// A vertical ruled line of a colour table (both x first, then both y).
struct ColorTateLine {
    int32_t x0, x1, y0, y1;
    int32_t order;
    int32_t state;
    int32_t endTop, endBottom;
    int32_t xTop, xBottom;
    int32_t dotted;
    int32_t visited;
    int32_t reserved;
    int32_t used;
    int32_t frame;
};
static_assert(sizeof(ColorTateLine) == 60);

// The lines of one table and the runs (pieces) they are made of. The line
// arrays have room for 100 (horizontal) and 102 (vertical) more lines, the
// vertical pieces for 102 more pieces.
struct ColorTableLines {
    ColorYokoLine* hLines;
    int32_t hCount;
    ColorTateLine* vLines;
    int32_t vCount;
    YokoRun* hPieces;
    int32_t hPieceCount;
    TateRun* vPieces;
    int32_t vPieceCount;
};

struct ColorTableSet {
    int32_t count;
    ColorTableLines* tables;
};

// A short piece of a ruled line found by the segment detection.
struct LineSegment {
    int32_t link;   // 1-based number of the next segment of its chain, 0 for the last
    int32_t flags;  // 1: member of a chain being built; 16: rejected
    int32_t x0, y0, x1, y1;
};
static_assert(sizeof(LineSegment) == 24);

// A chain of touching segments.
struct LineChain {
    int32_t first;  // 1-based number of its first segment
    int32_t group;  // table group
    int32_t x0, y0, x1, y1;
};
static_assert(sizeof(LineChain) == 24);

// The result of the colour table entry.
struct ColorHyouResult {
    HyouWork* tables;
    int32_t count;
    int32_t totalCells;
};

// Converts a bitmap (header with its colour table, then the pixel rows
// apart) into one grey byte per taken pixel: every step-th row and pixel,
// rows kept in their stored order. Bit counts other than 1, 4, 8 and 24
// write nothing.
void dib_to_grey(const void* header, const uint8_t* bits, uint8_t* grey, int step);

// Releases every array of every table and the table array; the count stays.
void FreeColorTableSet(ColorTableSet* set);
