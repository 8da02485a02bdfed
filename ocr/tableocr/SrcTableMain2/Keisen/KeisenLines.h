// Ruled-line records from cell lines, and the merging of a ruled-line list:
// overlapping and touching lines of one direction become one, edge kinds
// become plain lines and the lines are clipped to the analysis rectangle.
#pragma once

#include "ocr/tableocr/SrcTableMain2/HrImageInfo.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/CellLines.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/KeisenParam.h"
#include "ocr/tableocr/SrcTableMain2/SharedRecords.h"

#include <cstdint>

// Line kinds met in the merge: solid, dotted, banded, edge (edge only while merging).
enum : int32_t { kKeisenSolid = 0, kKeisenDotted = 1, kKeisenBanded = 4, kKeisenEdge = 100 };

// Appends the cell lines worth it to the lists, merges each list, clears the
// edge kind and clips to the rectangle (when given). 0, or 1 out of memory.
int makeKeisenLines(const CellLineList* hCellLines, const CellLineList* vCellLines, int* hCount, KeisenLine** hLines,
                    int* vCount, KeisenLine** vLines, const HrRect* clipRect, const KeisenParam* param);
int mergeKeisenLineList(int* count, KeisenLine** lines, const KeisenParam* param, int direction);
int convertCellLines(const CellLineList* cellLines, int* count, KeisenLine** lines, const KeisenParam* param);
int cellLineToKeisenLine(KeisenLine* line, const CellLine* cellLine, const KeisenParam* param);
void lineEndReaches(const CellLine* cellLine, int gapTol, int16_t reaches[4]);
int countShortCrossers(const CellLineList* cellLines, int index, int type, int limit);
int mergeKeisenLines(KeisenLine* lines, int* count, const KeisenParam* param, int direction);
int judgeKeisenMerge(const KeisenLine* j, const KeisenLine* i, const KeisenParam* param, int direction);
int kindsCompatible(int a, int b);
void absorbKeisenLine(KeisenLine* keep, KeisenLine* drop, int direction);
void trimKeisenLine(KeisenLine* a, const KeisenLine* b, int direction);
void splitKeisenOverlap(KeisenLine* a, KeisenLine* b, int direction);
void clearEdgeKind(KeisenLine* lines, int count);
void clipKeisenLines(KeisenLine* lines, int count, const HrRect* rect);
// qsort comparators of the merge's work entries.
int compareHKeisen(const void* a, const void* b);
int compareVKeisen(const void* a, const void* b);
