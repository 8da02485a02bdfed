// Diagonal rules struck through table cells: a falling diagonal from the
// top-left to the bottom-right corner (flag 1) or a rising one from the
// bottom-left to the top-right (flag 2), traced on the full-resolution
// noise-free page and verified to be a single thin rule.
#pragma once

#include <cstdint>

struct CellWork;
struct CmnWork;
struct YokoLine;

// Sets every cell's diagonal flag (0 none, 1 falling, 2 rising). The page is
// at full resolution (its size from the page globals); the four words are
// not read.
void tbl_find_cell_diagonals(const uint8_t* page, CellWork* cells, int count, int, int, int, int,
                             const CmnWork* cmn);

// Appends a kind-3 horizontal line per flagged cell while fewer than 3000
// lines exist.
void tbl_add_diagonal_lines(const CellWork* cells, int count, int* lineCount, YokoLine* lines);
