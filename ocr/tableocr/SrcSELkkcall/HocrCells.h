// The cell side of the SEL_kkcall frame extraction: ranking the vertical
// lines, fitting the lines to the cells, each cell's inner box inside its
// ruled lines, the class of a cell's interior, the final line lists of a
// table record, and the coordinate reductions of the page driver.
#pragma once

#include "ocr/tableocr/SrcCmn/LineRecords.h"
#include "ocr/tableocr/gen1/TableWork.h"

#include <cstdint>

// Ranks the vertical lines by their middle column, left to right (number
// field; ties keep their earlier rank). Dropped lines take part.
void order_tate_lines(int count, TateLine* lines);

// Cuts lines that cross into a cell at its bounding lines and extends the
// bounding lines to the cell's corners.
void fit_lines_to_cells(int tateCount, TateLine* tate, int yokoCount, YokoLine* yoko, int cellCount,
                        const CellWork* cells);

// The first dense column stepping from start toward limit (exclusive) over
// rows rowA..rowB, and the first column after the dense ones (limit when
// they reach it); without a dense column start and start + 2 x direction.
void scan_cols_dense(const uint8_t* image, int rowBytes, int rowA, int rowB, int start, int limit, int* first,
                     int* after, int direction);
// The same over rows, counting over columns colA..colB.
void scan_rows_dense(const uint8_t* image, int rowBytes, int colA, int colB, int start, int limit, int* first,
                     int* after, int direction);

struct CellInnerArgs {
    const uint8_t* full;  // the full-resolution image (not read by the box)
    CellWork* cells;
    int index;
    int yokoRunCount;
    const YokoRun* yokoRuns;
    const YokoLine* yoko;
    int tateRunCount;
    const TateRun* tateRuns;
    const TateLine* tate;
    float slope;
    const uint8_t* image;  // the working image
    int rowBytes;
};

// The inner edge of a cell's top (direction +1) or bottom (-1) line over
// columns x0..x1; sets iy1 or iy2 and the line's contact mark.
void cell_inner_edge_yoko(const CellInnerArgs& a, CellWork& cell, int line, int x0, int x1, int direction);
// The inner edge of its left (+1) or right (-1) line over rows y0..y1.
void cell_inner_edge_tate(const CellInnerArgs& a, CellWork& cell, int line, int y0, int y1, int direction);
// The cell's inner box and its no-interior flag. 0.
int SEL_cell_inner_box(const CellInnerArgs& a);

struct CellLabelArgs {
    const uint8_t* full;  // full-resolution image, fullWidth x fullHeight of the page globals
    const CellWork* cell;
    void* work;           // the labellers' work area (kLabelWorkBytes)
    int32_t* rows;        // their row buffers
    int32_t* rows2;
};
// 1 speckled, 2 ordinary, 3 empty; 10 no memory, -1 when the labelling fails.
int SEL_cell_inner_lbl_hocr(const CellLabelArgs& a);

// Keeps in the table record the segments of the lines that bound a cell
// (every line in line-only mode) and releases the others; the kept entries
// take the lines' boxes, kinds and indexes. 0, or 10 with the record
// unchanged.
int D_SEL_kk_getdata(YokoLine* yoko, int yokoCount, TateLine* tate, int tateCount, const YokoRun* yokoRuns,
                     int yokoRunCount, const TateRun* tateRuns, int tateRunCount, HyouWork* record, int lineOnly);

// Divide the coordinates across the lines and their end coordinates, or the
// boxes' four coordinates, by factor.
void scale_down_tate_in(int count, TateLine* lines, int factor);
void scale_down_yoko_in(int count, YokoLine* lines, int factor);
void scale_down_boxes(int count, uint16_t* boxes, int factor);
