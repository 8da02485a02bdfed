// The cells of a band between two horizontal lines of a SEL_kkcall table
// candidate: the band is cut at the vertical lines that cross it, and where
// further horizontal lines lie inside it the cut is repeated between them
// (lines spanning the band) or the cell becomes the head of a merged cell
// (lines covering one side only).
#pragma once

#include "ocr/tableocr/SrcCmn/LineRecords.h"
#include "ocr/tableocr/gen1/TableWork.h"

struct CmnWork;

struct HocrCellContext {
    YokoLine* yoko = nullptr;
    int yokoCount = 0;
    TateLine* tate = nullptr;
    int tateCount = 0;
    const YokoRun* yokoRuns = nullptr;
    int yokoRunCount = 0;
    const TateRun* tateRuns = nullptr;
    int tateRunCount = 0;
    CellWork* cells = nullptr;  // kMaxTableCells records
    int* cellCount = nullptr;
    float slope = 0;
    int made = 0;  // cells made, stored or replaced
    CmnWork* cmn = nullptr;
};

// A band inside a cell being made: its bounding lines, the cell's box and
// its side lines.
struct HocrBand {
    int top, bottom;  // yoko line indexes
    int x1, x2, y1, y2;
    int left, right;  // tate line indexes
};

// Makes the cells of the band between yoko lines top and bottom within the
// column limits. depth 2 is the top level, which also records the band's
// frame. The last right line a cell was made with; -1 when none was made at
// the top level.
int SEL_make_cells_row(HocrCellContext& c, int top, int bottom, int rightLimit, int leftLimit, int depth,
                       int subBand);
// Cuts a band at the inner lines that span it / that cover one side of it.
void split_band_full_hocr(HocrCellContext& c, const HocrBand& band, int depth);
void split_band_partial_hocr(HocrCellContext& c, const HocrBand& band, int depth);
