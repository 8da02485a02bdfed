// The work and output records of the first-generation table extraction: the
// cells built between the ruled lines, one work table per accepted candidate
// and the cell, corner and segment records written into it. The run and line
// records and the page globals are in SrcCmn (LineRecords.h, SelSettings.h).
#pragma once

#include "ocr/tableocr/SrcCmn/LineRecords.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/gen1/HyouRecords.h"

#include <cstddef>
#include <cstdint>

inline constexpr int kMaxTableCells = 6000;

// A cell between ruled lines, at labelling scale.
struct CellWork {
    int32_t x0, x1, y0, y1;                                   // outer box
    int32_t work[2];                                          // words of the cell builder
    int32_t edge[4];                                          // edge flags of the border step
    int32_t innerTop, innerBottom, innerLeft, innerRight;     // inside the ruled lines
    int32_t topLine, bottomLine, rightLine, leftLine;         // bounding line indexes
    int32_t borderless;
    int32_t table;                                            // table number
    int32_t subCells;                                         // sub-cells following (merged cell)
    int32_t subCellFlag;
    uint8_t corners;                                          // corner flags: 0x80 UL, 0x40 UR, 0x20 LR, 0x10 LL
    uint8_t corners2;                                         // the border step's second set
    uint8_t rebinarised;
    uint8_t spare;
    int32_t halftone, halftoneMark;
    int32_t kind;                                             // 0 content, 1 empty
    int32_t diagonal;                                         // 0 none, 1 falling, 2 rising
};
static_assert(sizeof(CellWork) == 108);

inline constexpr int kCellRectCapacity = 20;

// A shape rectangle of a cell (signed 16-bit, the layout of the result's
// part boxes).
struct CellRect {
    int16_t left, top, right, bottom;
};
static_assert(sizeof(CellRect) == sizeof(HyouBox));

// One output cell group: its inner box at labelling scale and its shape
// rectangles multiplied by the rectangle scale.
struct CellInf {
    int32_t left, top, right, bottom;
    int32_t rightLine, topLine, leftLine, bottomLine;
    int32_t kind;  // 0 content, 1 empty, 2 crossed by a diagonal line
    int32_t x0, x1, y0, y1;
    CellRect* rects;
    int16_t rectCount;
};

// One crossing of ruled lines; also the layout of the result's corner record.
struct CornerInf {
    int16_t box[4];    // the entry's box grown by one pixel, times s
    int16_t lineA[4];  // top horizontal line
    int16_t lineD[4];  // right vertical line
    int16_t lineB[4];  // bottom horizontal line
    int16_t lineC[4];  // left vertical line
    int32_t index[4];  // A, B, C, D
    int8_t rounded;
    int8_t reserved0;
    int16_t cornerSize;
    int16_t skip;
    int16_t reserved1;
    float thickness;   // mean of the four lines
};
static_assert(sizeof(CornerInf) == 68);
static_assert(offsetof(CornerInf, lineA) == 8 && offsetof(CornerInf, lineC) == 32 && offsetof(CornerInf, index) == 40);
static_assert(offsetof(CornerInf, rounded) == 56 && offsetof(CornerInf, cornerSize) == 58 &&
              offsetof(CornerInf, skip) == 60 && offsetof(CornerInf, thickness) == 64);

struct SegmtPiece {
    int32_t x0, y0, x1, y1, kind;
};
static_assert(sizeof(SegmtPiece) == 20);

// One ruled-line segment of a finished table.
struct SegmtInf {
    int32_t xs, ys, xe, ye;
    int32_t kind;
    SegmtPiece* pieces;
    int32_t pieceCount;
    int32_t word;
    int32_t valid;
    int32_t index;  // the line's index in the table's line list
    float thickness;
};

// One accepted table candidate.
struct HyouWork {
    int32_t label;
    uint32_t box0;  // x0 | y0 << 16
    uint32_t box1;  // x1 | y1 << 16
    int32_t attr;
    CellInf* cells;
    int32_t cellCount;
    SegmtInf* hSegs;
    int32_t hSegCount;
    SegmtInf* vSegs;
    int32_t vSegCount;
    CornerInf* corners;
    int32_t cornerCount;
    int32_t pageCounter;
};
