// The corner routines of the deskew-and-cropping plug-in that the cropping
// library and the deskew-and-crop filter carry in the same form: the four
// corners of a document from its four edge lines, and their order.
//
// Coordinates: x is the column, Y is minus the row (Y = 0 on the top row,
// negative below).
#pragma once

#include <cstdint>

namespace onxdc {

// A straight document edge: Y = a x + b, or x = c when vertical. Fields not
// set stay as the caller cleared them.
struct EdgeLine {
    double a;
    double b;
    int32_t vertical;
    int32_t unused;
    double c;
};
static_assert(sizeof(EdgeLine) == 32);

struct CornerPoint {
    int32_t x;
    int32_t y;
};
static_assert(sizeof(CornerPoint) == 8);

// Truncates toward zero into an int; values beyond the int range stop at
// its ends and NaN gives 0 (a crossing of nearly parallel lines).
int32_t TruncateToInt(double value);

// The crossing of two lines, truncated toward zero: (x, Y). Two vertical
// lines or two parallel flat ones give no meaningful point.
CornerPoint CrossPoint(const EdgeLine& first, const EdgeLine& second);

// Steep: vertical, or |a| above 1.
bool IsSteepLine(const EdgeLine& line);

// Line 0 is steep or flat; its partner is the first of lines 1 to 3 of the
// same kind. Writes line 0 crossed with each of the two other lines (in
// index order), then the partner crossed with the same two. With lines
// ordered left, bottom, right, top: left x bottom, left x top, right x
// bottom, right x top. Without a partner nothing is written.
void CalcCornerPoints(const EdgeLine lines[4], CornerPoint corners[4]);

// Orders four corners in place: by ascending x (equal x keep their order),
// then the left pair and the right pair by y so that, with y taken as a
// row, 0 is left-top, 1 left-bottom, 2 right-bottom, 3 right-top.
void SortCornerPoints(CornerPoint corners[4]);
// The same order as positions: order[k] is the index of the corner that
// sorts into place k.
void SortCornerOrder(const CornerPoint corners[4], int32_t order[4]);

}  // namespace onxdc
