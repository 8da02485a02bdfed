// The ruled-line driver of the second generation and its first-generation
// fallback.
#pragma once

#include "ocr/tableocr/SrcTableMain2/HrImageInfo.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/KeisenArea.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/KeisenParam.h"
#include "ocr/tableocr/SrcTableMain2/SharedRecords.h"

// The ruled lines of the analysed page, appended to the four out-values (0
// and null on entry; the lists stay with the caller, also on failure): the
// dotted lines first, then the lines of the candidate and cell-line stages,
// merged, and the pseudo lines of open table edges. 0 (also without
// candidates), 1 out of memory, or a stage's code.
int ExtractKeisen(const HrImageInfo* info, int* hCount, KeisenLine** hLines, int* vCount, KeisenLine** vLines);
// The first generation's lines of a region (TableMain1 with the
// second-generation caller flag) as ruled lines: the lines of every table
// that has lines of both directions. 0, 1 out of memory, or the code of TableMain1.
// When `ends` is given it also receives the first generation's lines as
// they came, both ends each, in the order of the two lists (freed with
// freeOldKeisenEnds, also on failure).
struct OldKeisenEnds {
    HyouLine* h = nullptr;
    int hCount = 0;
    HyouLine* v = nullptr;
    int vCount = 0;
};
int ExtractOldKeisen(const uint8_t* firstGenPage, uint8_t* page, int width, int height, int firstGenWidth,
                     int resolution, int firstGenFlag, const void* colourHeader, const void* colourPixels,
                     const void* second, int secondA, int secondB, int secondC, int mode, int* hCount,
                     KeisenLine** hLines, int* vCount, KeisenLine** vLines, OldKeisenEnds* ends = nullptr);
void freeOldKeisenEnds(OldKeisenEnds* ends);
// The result lines of a table built on the first generation's lines at the
// page's scale, and the sides of its areas, take the slope of the
// first-generation line each came from (the line of its direction whose
// centre it lies on, overlapping it most): a horizontal one keeps its ends'
// columns and takes the rows the first-generation line has there, a
// vertical one likewise.
void restoreOldKeisenSlopes(HYOU* table, const OldKeisenEnds& ends);

// The table area from a rectangle: the box widened by one pixel (inside the
// page) and the four parts of the page outside it. 0, or 1 out of memory.
int makeAreaFromBox(const HrRect* rectangle, KeisenArea* area, int width, int height);
// The table area from the page borders (the black and the grey border of
// each side and the white stretches along them). 0, or 1 out of memory.
int makeAreaFromBorders(const HrImageInfo* info, KeisenArea* area, const KeisenParam* param);
int scanRowBand(const HrImageInfo* info, KeisenArea* area, int row, int limit);
int scanColumnBand(const HrImageInfo* info, KeisenArea* area, int column, int limit);
int appendAreaRect(KeisenArea* area, int x0, int y0, int x1, int y1);
void freeKeisenArea(KeisenArea* area);
