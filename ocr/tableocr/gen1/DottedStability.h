// The stability of vertical dotted lines: columns of digits and short words
// line up into chains that look like dotted rules. Lines with an irregular
// pitch or foreign shapes between their dots are cut where a nearby stable
// line has no gap or tall dot, and their unusable dots go back to the labels.
#pragma once

#include "ocr/tableocr/SrcCmn/LabelBox.h"
#include "ocr/tableocr/SrcCmn/LineRecords.h"
#include "ocr/tableocr/gen1/DottedChain.h"

#include <cstdint>

// Judges and re-splits the vertical lines (lines, *lineCount, their side
// flags and ranges into boxes); labels and *labelCount receive the dots given
// back, at most up to limit. 0; 10 memory; 30 from the neighbour test; 20
// when the labels would pass the limit. The lines and ranges arrays must hold
// as many entries as there are member boxes.
int tensen_tate_stability(int limit, const DotBox* boxes, int boxCount, LblRect* labels, int* labelCount,
                          TateLine* lines, int* lineCount, uint8_t* sides, int32_t* ranges);

// Rebuilds the line list from the new ranges: each new range takes the old
// line whose range ends first at or after it (its box from its own dots when
// the range changed); the dots of no new range become labels. 0, 10 or 20.
int remove_tensen_tate_stability(int limit, const DotBox* boxes, LblRect* labels, int* labelCount, TateLine* lines,
                                 int* lineCount, uint8_t* sides, const int32_t* oldRanges, int32_t* newRanges,
                                 int newCount);
