// Measuring and checking the runs and ruled lines of a table candidate: the
// run thickness refinement (which also rejects runs inside larger dark
// areas), the mean line thickness on the full-resolution reference page, the
// slant and edge check, and snapping the lines to the cells they bound.
#pragma once

#include "ocr/tableocr/SrcCmn/LineRecords.h"
#include "ocr/tableocr/SrcCmn/LineTrace.h"

#include <cstdint>

struct CellWork;

// Grows each run by at most one row up and down where the page is dense
// (count above a x 8 / 10), marks runs of height d or more used, rejects runs
// inside a dark area twice their height, and clips them to the box.
void tbl_refine_yoko_runs(int a, YokoRun* runs, int count, const TableBox& box, const uint8_t* page, int rowBytes,
                          int d);
// The vertical twin on columns (counts of at least the thresholds; no
// too-thick rule; used runs are not clipped).
void tbl_refine_tate_runs(int a, TateRun* runs, int count, const TableBox& box, const uint8_t* page, int rowBytes);

// The mean thickness of every line that is not deleted, measured on the
// full-resolution reference page over its inner runs; 2.0 without one.
int tbl_yoko_thickness(int a, YokoLine* lines, int count, const YokoRun* runs, int runCount, const uint8_t* reference);
int tbl_tate_thickness(int a, TateLine* lines, int count, const TateRun* runs, int runCount, const uint8_t* reference);

// The white-background variants: edges pushed out over up to 4 more rows
// (columns) when the first already qualifies, the middle of the run when none
// does; run edges, the lines' outer edges and the thickness are written back
// in labelling units. 0.
int measure_yoko_thickness_first(int a, int runCount, const TableBox& box, YokoRun* runs, const uint8_t* reference,
                                 int rowBytes, YokoLine* lines, int count, int resolution);
int measure_tate_thickness_first(int a, int runCount, const TableBox& box, TateRun* runs, const uint8_t* reference,
                                 int rowBytes, TateLine* lines, int count, int resolution);

// Deletes the lines that are not straight enough: too short a reach for their
// length, or steps, forks and gaps along their runs beyond 4 %.
void tbl_check_yoko_slant(YokoLine* lines, int count, const YokoRun* runs, int runCount, float slope,
                          const uint8_t* page, int rowBytes);
void tbl_check_tate_slant(TateLine* lines, int count, const TateRun* runs, int runCount, float slope,
                          const uint8_t* page, int rowBytes);

// Cuts the lines that cross a cell's borders inside it and extends the
// bounding lines to the cell's outer box.
void fit_lines_to_cells_first(TateLine* tate, int tateCount, YokoLine* yoko, int yokoCount, const CellWork* cells,
                              int cellCount);
