// The tables and figures of a region of a 1-bit page image: table blocks
// with copies of their cells, ruled lines and corner records from the table
// extraction, figure blocks, and line regions from the ruled lines and
// separators. Boxes in the result are page coordinates.
#pragma once

#include <cstdint>

#include "ocr/base/LayoutResult.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/TableRegion.h"

struct LabelRect;

// Block kinds of the result.
inline constexpr uint16_t kTableFigureTable = 1;
inline constexpr uint16_t kTableFigureFigure = 2;
inline constexpr uint16_t kTableFigureHorizontal = 4;
inline constexpr uint16_t kTableFigureVertical = 5;

// The result is the caller's OcrLayoutResult (released with
// free_segment_result): blocks, then the tables' cells, ruled lines and
// corner records (LayoutFigure). Each table's three sequences end with an
// end record, so that a reader walks them from the block's links without
// counts.
inline constexpr uint32_t kTableEndCellMark = 0xFFFFFFFFu;  // LayoutCell::word8
inline constexpr uint32_t kTableEndLineMark = 12;           // LayoutRuledLine::words[0]
inline constexpr uint16_t kTableEndCornerMark = 0xFFFF;     // LayoutFigure::figure_kind
inline bool table_cell_is_end(const LayoutCell& c) { return c.word8 == kTableEndCellMark; }
inline bool table_line_is_end(const LayoutRuledLine& l) {
    return l.words[0] == kTableEndLineMark && !l.box.x1 && !l.box.y1 && !l.box.x2 && !l.box.y2;
}
inline bool table_corner_is_end(const LayoutFigure& c) { return c.figure_kind == kTableEndCornerMark; }

// Finds the tables and figures of the region (rows of (width + 7) / 8
// bytes). The offsets (left edge rounded down to a multiple of 8, top edge)
// are added to every box of the result; percent is the minimum candidate
// extent in percent of the unit; options go to the table extraction.
// Whenever the callback asks to stop, *stop becomes 1, the work is released
// and 0 returned with an empty result. Returns 0, 1 out of memory, 8
// nothing found, or the failing step's code (the table extraction's among
// them).
int doc_tablefigure_run(const uint8_t* image, int width, int height, const LabelRect* components, int count,
                        int resolution, int x_offset, int y_offset, OcrLayoutResult* result, void* options,
                        OcrCancelFn cancel, int percent, int* stop);

// A block of the line groups of a region: a figure (kind 2), a horizontal
// (4) or vertical (5) ruled-line block, in the window's coordinates.
struct TableFigureBlock {
    uint16_t kind;
    uint16_t x1, y1, x2, y2;
};

// The table extraction of one candidate area (index of count candidates;
// corners packed x | y << 16, window coordinates) into the caller's own
// records; *tables the number of tables it found. 0, 3 and 8 let the run go
// on; any other code ends it.
using TableFigureCall = int (*)(void* context, int index, int count, uint32_t top_left, uint32_t bottom_right,
                                uint32_t* tables);

// The classification both generations' table and figure runs share: the
// large components, the dominant character height, the ruled-line
// components, nesting, the unit size and the candidate areas of the region
// segmentation (percent: its minimum candidate extent), and after them the
// dotted-grid tables the region's 1-bit image (rows of (width + 7) / 8
// bytes) gives (add_dotted_grid_candidates); each candidate goes through
// call, and one with tables becomes a table area, a blank one of at
// least 6 units each way a figure area; then the line groups of the areas
// and their blocks (*blocks, released with OCR_FREE by the caller). 0; 1 out
// of memory; 8 no component to work on; a code of call or of a step. A stop
// asked by the callback sets *stop and returns 0 with no blocks.
int tablefigure_classify(const uint8_t* image, int width, int height, const LabelRect* components, int count,
                         int resolution, OcrCancelFn cancel, int percent, int* stop, TableFigureCall call,
                         void* context, TableFigureBlock** blocks, int* block_count);

// The components kept as large: those above a size limit (at least 3) that
// leaves fewer than 65536 of them. *kept (the caller's) and their count, or
// 8 when none or too many are kept, 1 out of memory.
int doc_tablefigure_keep_large(const LabelRect* components, int count, LabelRect** kept, uint16_t* kept_count);

// Copies the tables' records into the result from its first free cell, line
// and corner (the arrays sized for them and their end records), one block
// of kind 1 per table from block *next on, every box shifted by the offsets.
// 0, or 1 out of memory (what was copied stays, for the caller to release).
int tablefigure_copy_tables(const TableRegion* tables, uint32_t table_count, int x_offset, int y_offset,
                            OcrLayoutResult* result, uint16_t* next);
