// Refinement of a candidate's ruled lines: stacked runs, hollow runs and
// hollow lines (two thin parallel strokes, or a thick line with a light
// interior), rounded frame corners completed by following their arcs,
// hollow lines snapped to the cells, and the corner preparation before the
// corners are written.
#pragma once

#include "ocr/tableocr/SrcCmn/LineRecords.h"
#include "ocr/tableocr/SrcCmn/LineTrace.h"

#include <cstdint>

struct CellWork;
struct CmnWork;

// Merges runs of one strip (same x start and end) stacked at most 6 rows
// apart into the earlier one; the later is marked absorbed.
int tbl_merge_stacked_runs(int count, YokoRun* runs);
// The same within one line, for gaps of at most 10 rows (overlaps included).
int tbl_merge_stacked_line_runs(int count, YokoRun* runs);

// 2 when the box x1..x2, y1..y2 of the full-resolution page has full rows
// (more than high black) at its edges and a row below low between them; 0
// otherwise. The vertical form tests columns.
int tbl_hollow_profile(int x1, int y1, int x2, int y2, int high, int low, const uint8_t* page, int pageWidth);
int tbl_hollow_profile_v(int x1, int y1, int x2, int y2, int high, int low, const uint8_t* page, int pageWidth);

// Marks the hollow runs (kind 2) of the horizontal lines on the reference page.
int tbl_mark_hollow_runs(int runCount, YokoRun* runs, int lineCount, const YokoLine* lines, const uint8_t* page,
                         int pageWidth);
// Turns mostly hollow horizontal lines into hollow lines and adds the long
// hollow stretches of the others as lines of their own.
int tbl_find_hollow_lines(int runCount, const YokoRun* runs, int* lineCount, YokoLine* lines, const uint8_t* page);

// Rounded-corner completion: follows the arcs at the ends of the horizontal
// (vertical) lines of the labelling page, moves the line ends to where the
// arcs lead, records corner pieces and learns the corner size. 0, or the
// code of joining the facing pieces (10 when a list is full; the run lists
// hold 30000 runs with largeList, else 6000). With checkRules, an arc
// that meets another horizontal rule beside its line (or, from a vertical
// line, runs through a horizontal rule and out beyond it) is not accepted,
// nor one from an end that lies on a crossing line running on from it in
// the arc's drift direction (a crossing or a square corner); the
// first-generation frame extraction asks for it, the white-background one,
// whose pages it was not measured on, does not.
int tbl_complete_rounded_h(CmnWork* cmn, const TableBox& box, int* yokoRunCount, YokoRun* yokoRuns, int* tateRunCount,
                           TateRun* tateRuns, int* yokoCount, YokoLine* yoko, int* tateCount, TateLine* tate,
                           const TraceImage& page, int largeList = 0, bool checkRules = false);
int tbl_complete_rounded_v(CmnWork* cmn, const TableBox& box, int* yokoRunCount, YokoRun* yokoRuns, int* tateRunCount,
                           TateRun* tateRuns, int* yokoCount, YokoLine* yoko, int* tateCount, TateLine* tate,
                           const TraceImage& page, int largeList = 0, bool checkRules = false);

// Snaps the ends of hollow lines to the cells' outer boxes where the cell's
// border band is hollow too; lines shorter than a lose the hollow kind.
int tbl_snap_hollow_h(int count, YokoLine* lines, int cellCount, const CellWork* cells, int a, const uint8_t* page,
                      int pageWidth);
int tbl_snap_hollow_v(int count, TateLine* lines, int cellCount, const CellWork* cells, int a, const uint8_t* page,
                      int pageWidth);

// Marks the four lines of every corner entry (kinds raised by 8), unmarks
// lines that run straight through another entry, and pulls the line ends of
// rounded entries back by the corner size. With the labelling page, each
// end pulled back takes the rule's middle there as its row (column).
int tbl_prepare_corners(CmnWork* cmn, TateLine* tate, YokoLine* yoko, const TraceImage* page = nullptr);

// The lines-only reading's lines where no rule is drawn along them: a
// horizontal line is split where the stretch between two vertical lines
// crossing it has a gap in its rule, and an end of either direction's
// lines that runs at most `reach` past the outermost crossing line is cut
// back to it where that stretch has one. Lines not drawn over most of their
// length and a rounded frame's lines are left alone. 0.
int tbl_cut_unruled_stretches(int* yokoCount, YokoLine* yoko, int yokoRunCount, YokoRun* yokoRuns, int tateCount,
                               TateLine* tate, int reach, const TraceImage* page);

// The lines-only reading's rounded frame (it builds no cells, so no corner
// entry): where arcs were traced, the outermost solid lines of each
// direction that had an arc at an end and run from one side of the frame to
// the other are read at their ends as a rounded entry's are, their ends
// kept in place.
void tbl_reread_round_frame(const CmnWork* cmn, int yokoCount, YokoLine* yoko, int tateCount, TateLine* tate,
                            const TraceImage* page);

// Holds the ends of the plain lines of one direction to the slope their
// long lines share. Each line's rule is read along its whole length on the
// labelling page (the black span across it at every place, places widened
// by a crossing line or a word left out); the long lines' readings give the
// common slope, and a line whose ends rise a row and more off that slope
// over its length, and whose rule lies along the common slope, takes the
// row its rule gives at an end that lies more than three quarters of a row
// off it, one row from where it was. Rules four rows thick and more are
// held apart, to the slope of the long thick lines: such a rule whose
// places follow that slope takes the nearest row at an end more than 0.6
// of a row off its middle. Returns the number of ends moved.
int tbl_hold_line_slopes(int yokoCount, YokoLine* yoko, int tateCount, TateLine* tate, const TraceImage& page);
