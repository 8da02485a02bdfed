// Upkeep of a table candidate's line lists: merging lines that continue one
// another (tougou), absorbing vertical lines that duplicate a longer one,
// dropping overlapping dotted lines, and ranking the horizontal lines top
// to bottom. All work in place on the caller's arrays.
#pragma once

#include "ocr/tableocr/SrcCmn/LabelBox.h"
#include "ocr/tableocr/SrcCmn/LineRecords.h"

#include <cstdint>

// Merges collinear horizontal lines across gaps of at most mergeStep x r / 50
// into groups that keep half the candidate's width (x2 - x1); the absorbed
// lines get deletion mark -1 and their runs move to the group's line. The
// two forms differ in the rounding of the half width. 0, or 10 when the
// member list cannot be allocated (lines unchanged).
int S_yoko_tougou_hm(LblRect box, int count, YokoLine* lines, int runCount, YokoRun* runs);
// tate, where given, are the column lines: two lines meeting across a gap at
// one of them join only where the line straight between their far ends
// passes within a row of both facing ends.
int SEL_YOKO_TOUGOU_HM(LblRect box, int count, YokoLine* lines, int runCount, YokoRun* runs, int tateCount = 0,
                       const TateLine* tate = nullptr);
// The vertical twin against half the candidate's height; dotted lines merge
// across twice the gap.
int SEL_TATE_TOUGOU_HM(LblRect box, int count, TateLine* lines, int runCount, TateRun* runs);

// Absorbs every vertical line that lies on a longer one (ends within
// 2 x r5 of its sides, or beside it within r5 / 2 of its middle).
void absorb_duplicate_tate(int count, TateLine* lines, int runCount, TateRun* runs);

// Drops overlapping dotted lines (closer than resolution x 20 / 400 across;
// resolution 400 when below 1) and compacts the list with its side flags and
// member ranges (pairs of int32). Of two overlapping vertical ones the
// shorter goes alone when its length or its number of dots (from the member
// ranges) is at most 0.15 of the other's, else both go.
void drop_overlapping_vlines(int* count, TateLine* lines, uint8_t* sides, int32_t* ranges, int resolution);
void drop_overlapping_hlines(int* count, YokoLine* lines, uint8_t* sides, int32_t* ranges, int resolution);

// Sets each horizontal line's number to its rank by middle row (ties: the
// lower index); deleted lines are ranked too.
void rank_yoko_lines(int count, YokoLine* lines);

// The clean-ups of the line lists that follow the merges.
inline void sel_clean_yoko_lines(int count, YokoLine* lines) { rank_yoko_lines(count, lines); }
inline void sel_clean_tate_lines(int count, TateLine* lines, int runCount, TateRun* runs) {
    absorb_duplicate_tate(count, lines, runCount, runs);
}
