// Cutting a candidate's line mask into dark runs with a sliding window, the
// measurement of where each run really ends, and chaining vertical runs into
// vertical lines.
#pragma once

#include "ocr/tableocr/SrcCmn/LineRecords.h"
#include "ocr/tableocr/SrcCmn/LineTrace.h"

#include <cstddef>
#include <cstdint>

// Horizontal runs: vertical strips of width B overlapping by half; in each,
// windows of 2b + 1 rows whose black count exceeds B x the tuning length
// ratio. work: one int32 per row of the mask. 0, or 20 at a 6001st run.
int extract_yoko_runs(int B, int b, int* count, const TableBox& box, YokoRun* runs, const uint8_t* mask,
                      int rowBytes, int32_t* work, size_t workBytes);
// Vertical runs: horizontal strips of height B, windows of 2b + 1 columns.
int extract_tate_runs(const TableBox& box, int B, int b, TateRun* runs, int* count, const uint8_t* mask,
                      int rowBytes, int32_t* work, size_t workBytes);

// Traces every run from its thinnest part to where it really ends: the
// traced ends become its extent and end points (confirmed runs, state 1).
void finish_yoko_runs(int window, int count, YokoRun* runs, const TraceImage& img);
void finish_tate_runs(const TableBox& box, int count, TateRun* runs, const TraceImage& img);

// Chains confirmed vertical runs top to bottom into vertical lines. 0, or
// 30 when the 3000th line would be written (the count is then not stored).
int build_tate_lines(int runCount, int* lineCount, int, TateRun* runs, TateLine* lines, int gapCheck);
inline int sel_chain_tate_runs(int runCount, int* lineCount, TateRun* runs, TateLine* lines) {
    return build_tate_lines(runCount, lineCount, 0, runs, lines, 1);
}
