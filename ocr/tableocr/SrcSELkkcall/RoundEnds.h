// Rounded table corners of a SEL_kkcall table candidate: each ruled line's
// end is followed outward along an arc; an accepted arc moves the line's
// end, records a corner piece, and the corner size of the candidate is
// learned from the arcs and the line thickness. After the cells are made,
// the outer corners of the corner cells are tested and marked.
#pragma once

#include "ocr/tableocr/SrcCmn/LabelBox.h"
#include "ocr/tableocr/SrcCmn/LineRecords.h"

#include <cstdint>

struct CellWork;
struct CmnWork;

// The vertical lines' ends; facing corner pieces are then joined by short
// horizontal lines. 0, or 10 when a piece list or a line list is full.
int SEL_round_end_tate(CmnWork* cmn, const LblRect& candidate, int* yokoRunCount, YokoRun* yokoRuns, int tateRunCount,
                       TateRun* tateRuns, int* yokoCount, YokoLine* yoko, int tateCount, TateLine* tate,
                       const uint8_t* bits, int rowBytes);
// The horizontal lines' ends; facing pieces are joined by short vertical lines.
int SEL_round_end_yoko(CmnWork* cmn, const LblRect& candidate, int* tateRunCount, TateRun* tateRuns, int yokoRunCount,
                       YokoRun* yokoRuns, int* tateCount, TateLine* tate, int yokoCount, YokoLine* yoko,
                       const uint8_t* bits, int rowBytes);

// Marks the round outer corners of the cells on the table's frame (both
// corner bytes; a closed frame with two round corners gets all four) and,
// when the corner statistics are not frozen, learns the corner size from
// the corners found.
void SEL_round_corner_hocr(const uint8_t* bits, int rowBytes, CmnWork* cmn, int yokoCount, const YokoLine* yoko,
                           int tateCount, const TateLine* tate, CellWork* cells, int cellCount);
