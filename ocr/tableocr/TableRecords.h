// The records of the table library's extractions that cross its exports:
// the tables (`HYOU`) of a result set (`HyouResultSet`, released by the
// library's "FreeHYOUALL"), the exported line format (`HyouLine`), the cell
// areas (`CellArea`) and the second generation's grid record (`GridInfo`,
// released by "FreeGrid"). Records without pointers have fixed sizes; those
// with pointers keep their fields and order, their size is this platform's.
#pragma once

#include <cstddef>
#include <cstdint>

struct HyouBox {
    uint16_t x1, y1, x2, y2;
};

// One cell: its box, 8 bytes (row and column, left 0 by the second
// generation), its part boxes with their 16-bit count and the cell's 16-bit
// attribute, and the numbers of its left, top, right and bottom lines.
struct HYOUCell {
    HyouBox box;
    int32_t row;
    int32_t column;
    HyouBox* rects;
    uint16_t rect_count;
    int16_t kind;
    int32_t lines[4];
};

// A ruled line of the exported interface: the first end (box.x1, box.y1)
// and the second end (box.x2, box.y2), its type and its thickness in pixels.
struct HyouLine {
    HyouBox box;
    uint32_t type;
    float thickness;
};
static_assert(sizeof(HyouLine) == 16);
static_assert(offsetof(HyouLine, type) == 8 && offsetof(HyouLine, thickness) == 12);
using HyouSideRecord = HyouLine;

// The outline of a table or of a block of cells: its box, then the boxes of
// its top, right, bottom and left lines (corners[4k..4k+3]: x0, y0, x1, y1),
// the numbers of its top, bottom, left and right lines, 8 spare bytes and
// the mean thickness of those lines.
struct CellArea {
    HyouBox box;
    uint16_t corners[16];
    int32_t lines[4];
    uint32_t words[2];
    float meanThickness;
};
static_assert(sizeof(CellArea) == 68);
static_assert(offsetof(CellArea, lines) == 40 && offsetof(CellArea, meanThickness) == 64);
using HyouCornerRecord = CellArea;

// One extracted table: cells, horizontal lines, vertical lines, areas.
struct HYOU {
    HYOUCell* cells;
    int32_t cell_count;
    HyouLine* side1;
    int32_t side1_count;
    HyouLine* side2;
    int32_t side2_count;
    CellArea* side3;
    int32_t side3_count;
};

// The tables of one or more calls and the totals over them; the caller
// clears it before the first call and releases it with "FreeHYOUALL".
struct HyouResultSet {
    HYOU* tables;
    int32_t tableCount;
    int32_t cellTotal;
    int32_t hLineTotal;
    int32_t vLineTotal;
    int32_t areaTotal;
    int32_t partTotal;
};

// The first generation's names of the same records.
using TableMainResult = HyouResultSet;
using HYOUSegment = HyouLine;
using HYOUCorner = CellArea;
using HYOURect = HyouBox;

// A line of the grid: the nesting level and sub-table region of the cells it
// bounds, its ends as grid indices (-1 not found), and whether it bounds a
// cell at all.
struct GridLine {
    int32_t level;
    int32_t region;
    int32_t startColumn;
    int32_t startRow;
    int32_t endColumn;
    int32_t endRow;
    int32_t present;
};
static_assert(sizeof(GridLine) == 28);

// A rectangle of grid slots: a cell's part, or a block of slots that one and
// the same set of cells covers.
struct GridPart {
    int32_t column;
    int32_t row;
    int32_t columnSpan;
    int32_t rowSpan;
};
static_assert(sizeof(GridPart) == 16);
using GridBlock = GridPart;

// A (column, row) pair of grid indices.
struct GridPoint {
    int32_t column;
    int32_t row;
};
static_assert(sizeof(GridPoint) == 8);

// One cell of the grid: outline corners and covered slots in grid indices,
// span, bounding lines, parts, and its place in the nesting of sub-tables.
struct GridCell {
    int32_t cornerCount;
    GridPoint* corners;
    int32_t slotCount;
    GridPoint* slots;
    int32_t column;
    int32_t row;
    int32_t columnSpan;
    int32_t rowSpan;
    int32_t leftLine;
    int32_t topLine;
    int32_t rightLine;
    int32_t bottomLine;
    int32_t partCount;
    GridPart* parts;
    int32_t level;
    int32_t firstLevel;
    int32_t parent;
    int32_t region;
    int32_t blockIndex;
    int32_t hasChildren;
    int32_t order;
    int32_t inRegion;
};

// The grid record of the second-generation extraction: row and column
// boundaries, one line record per ruled line, one cell record per cell and
// the blocks. Released (and cleared) by "FreeGrid".
struct GridInfo {
    int32_t rowCount;
    int32_t* rowY;
    int32_t columnCount;
    int32_t* columnX;
    int32_t hLineCount;
    GridLine* hLines;
    int32_t vLineCount;
    GridLine* vLines;
    int32_t cellCount;
    GridCell* cells;
    int32_t blockCount;
    GridBlock* blocks;
};

// The table library's grid release, looked up by name.
using FreeGridFn = void (*)(GridInfo*);
