// Building, filtering and ordering text-line nodes. Line arrays and their
// character arrays are tracked blocks; a tool that replaces the caller's
// array frees the old one.
#pragma once

#include "ocr/base/tools/BoxNeighbours.h"

#include <cstdint>

struct TextLineNode;

// Fills one node per entry of the line-number list (low 15 bits the line
// number, bit 15 a flag): the boxes whose neighbour record holds that number
// in `index` become the line's CharBoxNode array, in box order, and the node
// gets the direction, the union box, the count, its position in the list as
// line number (with the entry's flag) and the link to the next node. 0, or 1
// when memory runs out (the character arrays made so far freed again).
int tools_fill_line_chars(const BoxNeighbours* records, const LabelRect* rects, uint16_t boxCount,
                          const uint16_t* lineNumbers, int lineCount, TextLineNode* nodes, int16_t direction);

// Keeps the lines whose width and height both exceed T (4 when R < 20, else
// R / 4) in a new array, freeing the character arrays of the others and the
// old array. 8 when the count (read as signed 16-bit) is 0 or less or no
// line is kept (nothing changed); 1 when memory runs out (nothing changed).
int filter_lines_both_extents(TextLineNode** lines, int32_t* count, int reference);
// The same, keeping the lines whose width or height exceeds T (R x 0.1,
// truncated, raised to 4 when below 5). With keep_dots, also a smaller line
// lying just above a character of a kept line (the dot of an i or j).
int filter_lines_either_extent(TextLineNode** lines, int32_t* count, int reference, bool keep_dots = false);
// Columns: a line of small pieces each standing at the upper right of a
// character of a column (the loose stroke of a sound mark beside its kana)
// gives its boxes to that column and is left empty for the filters to drop.
// R is the column's character size. 0, or 1 when memory runs out.
int attach_column_mark_pieces(TextLineNode* lines, int32_t count, int reference);

// Puts the lines into reading order in a new array: mode 1 (horizontal)
// rows top to bottom, each row's lines by x2; other modes columns right to
// left, each column's lines by y1. Lines share a row (column) when their y1
// and y2 (x1 and x2) both differ by less than half the dominant character
// height (width). The old array is freed. 0, or 1 when memory runs out (the
// caller's array unchanged).
int tools_merge_lines(TextLineNode** lines, int count, int mode);

// Comparisons for sorting line arrays: the signed difference of the two
// 16-bit values.
int line_cmp_y1_asc(const void* a, const void* b);
int line_cmp_x2_desc(const void* a, const void* b);
int line_cmp_x2_asc(const void* a, const void* b);
