// Table results in the exported format: a `HYOU` appended to the caller's
// `HyouResultSet` from the second generation's lists, in the caller's
// coordinates (work coordinates times the reduction factor f, plus f / 2),
// and the two conversions between `HyouLine` arrays and `KeisenLine` lists.
#pragma once

#include "ocr/tableocr/SrcTableMain2/SharedRecords.h"

// 0 when all four counts are 0 (nothing appended), else makeHyouTable.
int appendHyouTable(HyouResultSet* result, int cellCount, const TableCell* cells, int hCount, KeisenLine* hLines,
                    int vCount, KeisenLine* vLines, int areaCount, const CellArea* areas, GridInfo* grid, int f);
// Appends one table: its surviving lines renumbered (the grid's line records
// and cell line numbers follow), cells, areas; the set's totals grow. 0 (also
// when fewer than 2 lines of a direction survive: nothing appended), 1 out
// of memory (nothing appended, the set's counts unchanged).
int makeHyouTable(HyouResultSet* result, int cellCount, const TableCell* cells, int hCount, KeisenLine* hLines,
                  int vCount, KeisenLine* vLines, int areaCount, const CellArea* areas, GridInfo* grid, int f);
// `HyouLine` arrays to `KeisenLine` lists (thickness rounded, number =
// index; a count of 0 allocates nothing). 0, or 1 out of memory.
int hyouLinesToKeisen(int hCount, const HyouLine* hLines, int vCount, const HyouLine* vLines, KeisenLine** hOut,
                      int* hOutCount, KeisenLine** vOut, int* vOutCount);
void hyouLineToKeisen(const HyouLine* line, KeisenLine* out);
// `KeisenLine` lists to `HyouLine` arrays: each line with number >= 0 at
// position number, scaled by f. 0, or 1 out of memory (nothing handed out).
int keisenToHyouLines(HyouLine** hOut, HyouLine** vOut, int hCount, const KeisenLine* hLines, int vCount,
                      const KeisenLine* vLines, int* hOutCount, int* vOutCount, int f);
// Frees every table of a set and clears the set; one table alone.
void freeHyouResultSet(HyouResultSet* set);
void freeHyou(HYOU* table);
void scaleBox(int f, const PartBox& src, HyouBox* dst);
// Widens a box of four int32 (x0, y0, x1, y1) to include another.
void unionBox(int32_t* box, int x0, int y0, int x1, int y1);
