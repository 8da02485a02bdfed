// The lists the colour-table extraction of the document flows keeps: the
// tables of a page and the cells a ruled line borders, each entry once.
#pragma once

#include <cstdint>

struct DocBlock;
struct DocCell;
struct DocRuledLine;

// Appends table to the array unless it is there already. 1 when appended,
// already present or an argument is null; 0 when memory runs out (the array
// is unchanged).
int kkcall_color_add_table_unique(DocBlock*** tables, uint32_t* count, DocBlock* table);
// The same for the cell list of a ruled line.
int kkcall_color_add_cell_unique(DocRuledLine* line, DocCell* cell);
