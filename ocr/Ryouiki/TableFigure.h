// The tables and figures of a region of a 1-bit page image: table blocks
// with copies of their cells, ruled lines and corner records from the table
// extraction, figure blocks, and line regions from the ruled lines and
// separators. Boxes in the result are page coordinates.
#pragma once

#include <cstdint>

#include "ocr/base/OcrStatus.h"
#include "ocr/kkcall/TableRegion.h"

struct LabelRect;

inline constexpr uint16_t kTableFigureTable = 1;
inline constexpr uint16_t kTableFigureFigure = 2;
inline constexpr uint16_t kTableFigureHorizontal = 4;
inline constexpr uint16_t kTableFigureVertical = 5;

struct TableFigureBlock {
    uint16_t kind;  // 1 table, 2 figure, 4 and 5 line regions
    uint16_t x1, y1, x2, y2;
    uint8_t state;  // 3
    uint8_t spare;
    uint32_t word;
    // A table's first cell, ruled line and corner record (null otherwise).
    TableRegionCell* cell;
    TableRegionLine* line;
    TableRegionCorner* corner;
};

// Each table's cells, lines and corners end with an end record, so that a
// reader walks them from the block's pointers without counts.
inline constexpr uint16_t kTableEndCellMark = 0xFFFF;  // in TableRegionCell::spare
inline constexpr uint16_t kTableEndLineMark = 12;      // low 16 bits of TableRegionLine::words[0]
inline constexpr uint16_t kTableEndCornerMark = 0xFFFF;  // low 16 bits of TableRegionCorner::words[1]
inline bool table_cell_is_end(const TableRegionCell& c) { return c.spare == kTableEndCellMark; }
inline bool table_line_is_end(const TableRegionLine& l) {
    return static_cast<uint16_t>(l.words[0]) == kTableEndLineMark && !l.box.x1 && !l.box.y1 && !l.box.x2 &&
           !l.box.y2;
}
inline bool table_corner_is_end(const TableRegionCorner& c) {
    return static_cast<uint16_t>(c.words[1]) == kTableEndCornerMark;
}

struct TableFigureResult {
    TableFigureBlock* blocks;
    uint16_t block_count;
    TableRegionCell* cells;  // the cells' box arrays are owned here too
    uint32_t cell_count;
    TableRegionLine* lines;
    uint32_t line_count;
    TableRegionCorner* corners;
    uint32_t corner_count;
    void* extra;  // left empty
};

// Releases the arrays (and the cells' box arrays) and zeroes the result.
void tablefigure_result_free(TableFigureResult* result);

// Finds the tables and figures of the region (rows of (width + 7) / 8
// bytes). The offsets (left edge rounded down to a multiple of 8, top edge)
// are added to every box of the result; percent is the minimum candidate
// extent in percent of the unit; options go to the table extraction.
// Whenever the callback asks to stop, *stop becomes 1, the work is released
// and 0 returned with an empty result. Returns 0, 1 out of memory, 8
// nothing found, or the failing step's code (the table extraction's among
// them).
int doc_tablefigure_run(const uint8_t* image, int width, int height, const LabelRect* components, int count,
                        int resolution, int x_offset, int y_offset, TableFigureResult* result, void* options,
                        OcrCancelFn cancel, int percent, int* stop);

// The components kept as large: those above a size limit (at least 3) that
// leaves fewer than 65536 of them. *kept (the caller's) and their count, or
// 8 when none or too many are kept, 1 out of memory.
int doc_tablefigure_keep_large(const LabelRect* components, int count, LabelRect** kept, uint16_t* kept_count);

// Copies the tables' records into the result from its first free cell, line
// and corner (the arrays sized for them and their end records), one block
// of kind 1 per table from block *next on, every box shifted by the offsets.
// 0, or 1 out of memory (what was copied stays, for the caller to release).
int tablefigure_copy_tables(const TableRegion* tables, uint32_t table_count, int x_offset, int y_offset,
                            TableFigureResult* result, uint16_t* next);
