// The line-end steps of a table candidate: tracing each line to where it
// really ends (which also measures the page slant), the ends of lines taken
// from dotted lines, and the left and right border lines of a table whose
// rows are closed by long horizontal lines but that has no vertical sides.
#pragma once

#include "ocr/tableocr/SrcCmn/LineRecords.h"
#include "ocr/tableocr/SrcCmn/LineTrace.h"

// Traces every line that is not deleted from its ends outwards to the
// candidate box and moves its ends there; the sums over those lines of
// (right end - left end) and of (row at the left end - row at the right end)
// give the page slant.
void extend_yoko_line_ends(int count, YokoLine* lines, const TableBox& box, int* lengthSum, int* riseSum,
                           const TraceImage& img);
// The vertical twin, reaching at most 4a past each end.
void extend_tate_line_ends(int a, const TableBox& box, int count, TateLine* lines, const TraceImage& img);

// The ends of the dotted (kind 1) lines: their extent along the line from
// their reaches, the end rows (columns) at the thinnest band just beyond each
// end; the horizontal form also gives the slant sums over these lines.
void fix_dotted_yoko_ends(int count, YokoLine* lines, int* lengthSum, int* riseSum, const TraceImage& img);
void fix_dotted_tate_ends(int count, TateLine* lines, const TraceImage& img);

// Adds a left and a right border line (cut into runs of runHeight rows)
// where at least three long horizontal lines reach both sides of the box and
// no vertical line lies there: a straight column a pixel inside the mean of
// the lines' ends, or with alongEnds a pixel inside the straight fit of
// their ends, so that it slants with them. rightInset, leftInset: the
// labelling pixels the right and left borders' middles lie inside the
// lines' ends (with alongEnds the left one added to the fit before it is
// rounded, so that it may be half a pixel; else taken whole). page: the
// full-resolution page; given, with alongEnds, the ends are read on it and
// the borders' middles lie half a rule inside them (the insets unused).
void add_border_tate_lines(const TableBox& box, const YokoLine* yoko, int yokoCount, TateLine* tate, TateRun* runs,
                           int* tateCount, int* runCount, int runHeight, bool alongEnds = false, int rightInset = 1,
                           double leftInset = 1.0, const uint8_t* page = nullptr);
// Cuts a vertical line into runs of runHeight rows from its top.
void cut_tate_line_into_runs(const TateLine& line, TateRun* runs, int* runCount, int runHeight);

// The vertical completion from the horizontal lines.
inline void sel_tate_complete(const TableBox& box, const YokoLine* yoko, int yokoCount, TateLine* tate, TateRun* runs,
                              int* tateCount, int* runCount, int runHeight, bool alongEnds = false) {
    add_border_tate_lines(box, yoko, yokoCount, tate, runs, tateCount, runCount, runHeight, alongEnds);
}
