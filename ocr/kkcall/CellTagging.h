// Cell tagging of the fourth generation's table regions: which cells hold
// marks, the blank part of a cell whose marks sit at one side, and the
// filled cells that head the column and the row of each blank cell.
#pragma once

#include <cstdint>

struct TableRegion4;

// Over the records of one region in page coordinates (cells' links hold
// running line numbers): 0, 1 out of memory, 14 a record of more than 5999
// cells or without cells while its first frame's kind is 0 (nothing
// changed), or the window cut's code.
int cell_tagging(const uint8_t* pixels, int page_width, int page_rows, uint32_t count, TableRegion4* records);
