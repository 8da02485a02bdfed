// The page's dotted lines that belong to a table candidate: clipped to the
// candidate's box, appended to its line lists as lines of kind 1 and cut
// into runs, so that a dotted ruled line takes part in the merging, the
// cell building and the output like a solid one.
#pragma once

#include "ocr/tableocr/SrcCmn/LineRecords.h"
#include "ocr/tableocr/SrcCmn/LineTrace.h"
#include "ocr/tableocr/gen1/DottedChain.h"

#include <cstdint>

// Appends the horizontal dotted lines that meet the box (kept when they
// touch neither side of it or are at least the clip length long) and cuts
// each into runs of reach columns. Returns the number added, or -1 when the
// 3000-line limit or the run list's limit is reached.
int sel_add_dotted_yoko(const TableBox& box, const YokoLine* dotted, int dottedCount, YokoLine* lines, int* lineCount,
                        YokoRun* runs, int* runCount, const uint8_t* sides, int reach, const DotBox* boxes,
                        const int32_t* ranges);
// The vertical twin.
int sel_add_dotted_tate(const TableBox& box, const TateLine* dotted, int dottedCount, TateLine* lines, int* lineCount,
                        TateRun* runs, int* runCount, const uint8_t* sides, int reach, const DotBox* boxes,
                        const int32_t* ranges);
