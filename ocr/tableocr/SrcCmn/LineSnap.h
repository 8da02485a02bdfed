// Snapping the long lines of a table candidate to the lines that close
// them: a vertical line that ends just short of the one horizontal line
// below it, and a horizontal line that stops short of the one vertical line
// beyond its end.
#pragma once

#include "ocr/tableocr/SrcCmn/LabelBox.h"
#include "ocr/tableocr/SrcCmn/LineRecords.h"

// The index of the last line whose rank is the rank of line index plus
// offset; index itself when there is none.
int yoko_by_order_offset(const YokoLine* lines, int count, int index, int offset);
int tate_by_order_offset(const TateLine* lines, int count, int index, int offset);

// A vertical line spanning 0.9 of the candidate's height with exactly one
// horizontal line below it that reaches its columns, and ending more than
// the second gap tolerance below the line ranked above that one, is moved
// to end at that line.
void snap_tate_to_next_yoko(const LblRect& candidate, int tateCount, TateLine* tate, int yokoCount,
                            const YokoLine* yoko);
// A horizontal line spanning 0.9 of the candidate's width with exactly one
// vertical line beyond an end (covering its rows), whose run meets the
// line's end row there, starts (ends) at the vertical line next inward.
void snap_yoko_ends_to_tate(const LblRect& candidate, int yokoCount, YokoLine* yoko, int tateCount,
                            const TateLine* tate, int tateRunCount, const TateRun* tateRuns);
