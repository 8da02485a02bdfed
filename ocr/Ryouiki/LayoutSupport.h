// Support of the page layout analysis: long white gutters between text
// columns, the test whether a box looks like a text block, and the scaling
// of a 1-bit image.
#pragma once

#include <cstdint>

// An obstacle or area box (20 bytes).
struct LayoutRect {
    uint32_t word;
    uint16_t x1, y1, x2, y2;  // inclusive
    uint32_t word2, word3;
};
static_assert(sizeof(LayoutRect) == 20);

// A white rectangle: corners packed x | y << 16, and the side of the pivot
// obstacle it came from (1 above, 2 left, 3 below, 4 right).
struct WhiteRect {
    uint32_t word;
    uint32_t top_left;
    uint32_t bottom_right;
    uint32_t word2;
    uint32_t side;
};
static_assert(sizeof(WhiteRect) == 20);

// Maximal empty rectangles of the area among the obstacles, each bounded on
// its sides and of at least the two minimum sides, appended to out (room
// for `capacity`). 0; 1 out of memory or output full; 9 without obstacles.
int whitespace_rectangles(const LayoutRect& page, const LayoutRect& area, const LayoutRect* obstacles, int count,
                          const LayoutRect* pivots, int pivot_count, int min_short, int min_long, WhiteRect* out,
                          int capacity, int* out_count);
// 0 when the candidate is bounded on its three sides other than the one
// facing the pivot (page border, a pivot right beyond it, or an obstacle
// across its line), -1 otherwise.
int whitespace_side_bounded(const LayoutRect& page, const LayoutRect& candidate, int side, const LayoutRect* obstacles,
                            int count, const LayoutRect* pivots, int pivot_count);
// Keeps the rectangles taller than wide, each thinned to a 3-pixel line at
// its centre and shortened by 25 pixels at each end when taller than 50.
void whitespace_to_gutters(WhiteRect* rects, int* count);

// Whether the box of the 1-bit image (rows padded to 4 bytes, most
// significant bit first, 1 black) looks like a text block: *verdict 1 or
// 0. 0, or 1 out of memory.
int discriminate_textblock(const uint8_t* rows, int width, int x1, int y1, int x2, int y2, int* verdict);
// The regularity of a profile: the share of the runs above its smoothed
// curve whose length is within 2 of the most frequent one (0 below 20
// samples or without runs); -1 out of memory.
double profile_regularity(const int32_t* profile, int n);

// Scales a 1-bit image (rows padded to 4 bytes) by the factor into the
// destination (cleared first) by nearest source pixel. 0, or 14 when the
// depths differ.
int scale_bitimage(const uint8_t* src, int width, int height, int depth, double factor, uint8_t* dst, int dst_width,
                   int dst_height, int dst_depth);
