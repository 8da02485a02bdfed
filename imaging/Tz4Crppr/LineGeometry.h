// The small line geometry of the detection. Lines are EdgeLine records
// (Y = a x + b, or x = c when vertical) with x the column and Y minus the
// row; four lines are ordered left, bottom, right, top.
#pragma once

#include "plugins/OnxipDeskewCropping/corners/CornerPoints.h"

#include <cstdint>

namespace tz4 {

using onxdc::CalcCornerPoints;
using onxdc::CornerPoint;
using onxdc::CrossPoint;
using onxdc::EdgeLine;
using onxdc::IsSteepLine;
using onxdc::SortCornerPoints;
using onxdc::TruncateToInt;

inline constexpr int32_t kLeft = 0, kBottom = 1, kRight = 2, kTop = 3;

// The skew in degrees of a line of slope a: positive for a document turned
// clockwise (a flat edge rising to the right gives a negative skew).
double SkewFromSlope(double a);

// Distance of the point (x, row) from the line; for a sloped line, to the
// crossing (truncated) of the perpendicular through the point.
double PointLineDistance(int32_t x, int32_t row, const EdgeLine& line);

// The perpendicular to and the parallel of a line through the point (x, Y).
EdgeLine PerpendicularThrough(const EdgeLine& line, CornerPoint point);
EdgeLine ParallelThrough(const EdgeLine& line, CornerPoint point);

// Flat and crossing x = 0 below the middle row of an image of that height.
bool IsLowerFlatLine(const EdgeLine& line, int32_t height);

// Orders two steep and two flat lines into left, bottom, right, top. Other
// sets are left as they are.
void OrderEdgeLines(EdgeLine lines[4]);

// The row of a flat line at column x: -(a x + b), truncated.
inline int32_t RowAt(const EdgeLine& line, double x) { return -TruncateToInt(line.a * x + line.b); }

}  // namespace tz4
