// The cell tagging of the document flows' tables: it attaches tag
// information (kind, two lists of five linked nodes, logical objects and
// values) to the nodes of one table cell of a document structure.
// Not in this build yet: it answers "not supported" (14) and attaches
// nothing, so the logical-structure tagging fails on a page with table
// cells instead of handing back tags it never made.
#pragma once

#include <cstdint>

struct DocCell;

inline constexpr int kCellTaggingNotSupported = 14;

// Tags the nodes of the cell (mode 1; flag 0 decides from the recognised
// characters, non-zero from the cell's colour). 0, 1 when memory runs out,
// 14 for a table of more than 5999 cells; 14 in this build, nothing changed.
int cell_tagging_color(int mode, DocCell* cell, int flag);
