// Split of touching characters: boxes clearly longer along the line than
// one character are cut at the minima of their ink projection, about one
// character apart, into pieces that become ordinary boxes of the line.
#pragma once

#include "ocr/base/LineRecords.h"

#include <cstdint>

// An inclusive box (x1, y1, x2, y2).
struct SplitRect {
    int16_t x1, y1, x2, y2;
};

// One cut: its position (column, or row for vertical lines) and the
// projection count there (1000 when the window lay outside the piece).
struct SplitCut {
    int16_t pos;
    uint16_t count;
};

inline constexpr int kMaxCutsPerBox = 50;

// The edges of every box of the sorted line, by box index: horizontal lines
// right edge, top, width and bottom; vertical lines bottom, height, left and
// right.
struct SplitEdges {
    int16_t* far;    // right (bottom)
    int16_t* top;    // top (left)
    int16_t* extent; // width (height)
    int16_t* bottom; // bottom (right)
};

// Cuts the line's long boxes: replaces chars (a tracked block, freed here)
// and count by a new sorted array of the unchanged boxes, the shortened ones
// and the new pieces. The size of group g of group_height is the character
// width along the line (at least 5). `projection` holds one counter per
// image column (per image row for vertical lines). REC_OK or REC_NO_MEMORY;
// the line keeps a valid sorted array whenever its boxes were copied.
// `latin` (horizontal lines of Latin text): a box is taken as long against
// the line's own letter height where that stands above the group's size
// (`latin_letter_height`).
int32_t split_touching_chars(TextLineNode* line, int vertical, const uint16_t* group_width,
                             const uint16_t* group_height, int g, const uint8_t* image, int image_width,
                             int image_height, uint16_t* projection, bool latin = false);

// The height of a horizontal Latin line's capitals and ascenders measured
// from its boxes: the upper quartile of the heights of those at least u and
// at most 4u/3 high, where three or more are; else u.
int latin_letter_height(const TextLineNode* line, int u);

// The boxes to split of the sorted line: their rectangles and indexes; the
// number of them.
int split_select_h(const TextLineNode* line, int u, SplitRect* rects, int16_t* indexes);
int split_select_v(const TextLineNode* line, int u, SplitRect* rects, int16_t* indexes);

// Adds to counters[x] (counters[y]) the black pixels of column x (row y)
// inside the rectangle. Rows of the image are (width + 7) / 8 bytes.
void column_projection(const uint8_t* image, int image_width, const SplitRect& r, uint16_t* counters);
void row_projection(const uint8_t* image, int image_width, const SplitRect& r, uint16_t* counters);

// The cuts of box k of the sorted line (at most kMaxCutsPerBox), in the
// order found; `extent` bounds reads of the projection (image width or height).
int find_cuts_h(const CharBoxNode* boxes, const uint16_t* projection, int extent, SplitCut* cuts, int k, int u,
                const SplitEdges& edges);
int find_cuts_v(const CharBoxNode* boxes, const uint16_t* projection, int extent, SplitCut* cuts, int k, int u,
                const SplitEdges& edges);

// The two window searches of one cut step over the projection of the box at
// x (positions relative to x): from the start S and from the end E of the
// part left, whose left limit is lf. The result's position and count.
SplitCut cut_window_from_start(const uint16_t* projection, int extent, int x, int s_ref, int lf, int e, int u);
SplitCut cut_window_from_end(const uint16_t* projection, int extent, int x, int lf, int e, int u);
SplitCut cut_window_from_start_v(const uint16_t* projection, int extent, int y, int s_ref, int lf, int e, int u);
SplitCut cut_window_from_end_v(const uint16_t* projection, int extent, int y, int lf, int e, int u);

// The numbers of empty rows at the top and bottom of the piece's columns
// over rows y .. y + height - 1 (both 0 when it holds no ink).
void trim_piece_rows(const uint8_t* image, int image_width, int y, int height, int* top, int* bottom,
                     const CharBoxNode& piece);
