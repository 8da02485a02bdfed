// Row and column numbers of table cells from the grid the ruled lines make.
#pragma once

#include "ocr/kkcall/TableSet.h"

#include <cstdint>

struct TableRegion4;

// Sort order of boundary lines: a vertical line (x0 = x1) by x0, another by
// y0; -1 when a lies before b, else 1.
int compare_line_position(const KkLine& a, const KkLine& b);

// Numbers the cells of a first-generation table from its own lines and box:
// the numbered cells replace the cell array in row order, left to right;
// cells no grid position reaches are dropped. 1, or 0 out of memory (the
// table unchanged).
int kkcall_number_cells(KkTable* table);

// Numbers the LinkedCell cells of the region's records from the lines of
// all of them, keeping the cell order; cells no grid position reaches take
// their numbers from their neighbours' line links. 1, or 0 out of memory.
int rowcolumn_number_regions(uint32_t count, TableRegion4* records);
