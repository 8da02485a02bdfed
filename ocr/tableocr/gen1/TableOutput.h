// Writing a finished table into its work table (the last record of the
// HyouWork array): output cells with their shape rectangles, corner records
// and the segment pieces of every ruled line. Arrays come zeroed from the
// tracked allocator.
#pragma once

#include "ocr/tableocr/gen1/TableWork.h"

struct CmnWork;

// Turns the cell groups into CellInf records of the table's cell array and
// stores their number as the table's cell count; rectangles are multiplied
// by the rectangle scale s. Returns 0 (a missing rectangle list only leaves a
// cell without rectangles).
int OutCellInf(int tableCount, HyouWork* tables, int cellCount, const CellWork* cells, const TateLine* tate,
               const YokoLine* yoko, const CmnWork* cmn, int s);

// Writes one CornerInf per corner entry of the common record. 0; 10 when the
// array cannot be allocated; 20 when the page counter exceeds 100 before a
// corner is written (the corners before it stay).
int OutCornerInf(int tableCount, HyouWork* tables, const CmnWork* cmn, const TateLine* tate, const YokoLine* yoko,
                 int s, int* pageCounter);

// Gives every horizontal (vertical) line its list of segment pieces in the
// table's segment records. mode 1: ruled lines only (every line kept). 0, or
// 10 when a piece list cannot be allocated (the lists written stay).
int OutSegmt(int tableCount, HyouWork* tables, int lineCount, YokoLine* lines, int runCount, const YokoRun* runs,
             int mode);
int OutSegmt(int tableCount, HyouWork* tables, int lineCount, TateLine* lines, int runCount, const TateRun* runs,
             int mode);
