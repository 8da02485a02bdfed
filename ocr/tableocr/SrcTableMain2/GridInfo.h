// Grid building of the second generation (see GridInfo.cpp).
#pragma once

#include "ocr/tableocr/SrcTableMain2/SharedRecords.h"

// Works out levels, enclosing cells, regions, parts and blocks of the cells
// of a filled grid record; tableCells (parallel to the grid's cells) get the
// pixel boxes of their new parts. 0, 1 out of memory, 0x50000 when no region
// could be formed. What was written stays and is released with the grid.
int buildGridInfo(GridInfo* grid, int cellCount, TableCell* tableCells);
