// Chaining the runs of a candidate's band masks into ruled lines and
// shaping the lines: horizontal chains and merges, vertical run joins,
// hollow vertical runs and lines, and the left-to-right order of the
// vertical lines.
#pragma once

#include "ocr/tableocr/SrcCmn/LineRecords.h"

#include <cstdint>

// Chains the runs that are not used and valid into horizontal lines, appended
// from *lineCount = 0 on. 0; 10 when the chain arrays cannot be allocated;
// 30 when the 3000th line is written (the lines so far stay).
int SEL_YOKO_TOUGOU(int runCount, YokoRun* runs, int* lineCount, YokoLine* lines, int continuity);

// Merges overlapping horizontal lines whose bottoms agree within r5 x 1.2 at
// both ends of the overlap (a dotted line only with a dotted line).
void tbl_merge_yoko_lines(YokoLine* lines, int count, YokoRun* runs, int runCount);

// Joins vertical runs of the same rows: those of one line at most 10 apart
// (tbl_join_tate_line_runs) or any two at most 6 apart (tbl_join_tate_runs).
void tbl_join_tate_line_runs(int count, TateRun* runs);
void tbl_join_tate_runs(int count, TateRun* runs);

// Marks as hollow (kind 2) the vertical runs whose cross-section on the
// full-resolution reference page has dark edges and a light middle.
void tbl_mark_hollow_tate_runs(TateLine* lines, int count, TateRun* runs, int runCount, const uint8_t* reference,
                               int fullWidth);

// Adds the long hollow stretches of the vertical lines as lines of their own,
// or turns a mostly hollow line into a hollow line as a whole.
void tbl_split_hollow_tate_lines(int runCount, const TateRun* runs, int* lineCount, TateLine* lines);

// Sets each vertical line's number to its rank by middle x (ties: the lower index).
void rank_tate_lines(int count, TateLine* lines);
