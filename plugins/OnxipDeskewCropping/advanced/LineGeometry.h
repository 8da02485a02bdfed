// Geometry of the advanced engine's document lines, in line coordinates
// (X = column, Y = minus the row; a non-vertical line is Y = slope x X +
// intercept): crossings, distances, side order, rectangles made from four
// found lines, matching of rectangle sides to found lines, and margins.
#pragma once

#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"

namespace advanced {

// A point in line coordinates, each taken to the nearest integer with halves
// away from zero.
struct LinePoint {
    int32_t X;
    int32_t Y;
};

// Slopes below this magnitude count as horizontal.
inline constexpr double kFlatSlope = 1e-10;

inline bool IsFlat(const DocLine& l) { return !l.vertical && (l.slope < 0 ? -l.slope : l.slope) < kFlatSlope; }
// Vertical, or steeper than 45 degrees.
inline bool IsSteep(const DocLine& l) { return l.vertical || l.slope > 1 || l.slope < -1; }

// Angle of a line in radians: pi/2 for a vertical line, 0 for a flat one,
// else atan(slope).
double LineAngle(const DocLine& line);

// Nearest integer, halves away from zero.
int32_t RoundAway(double v);

// The crossing of two lines; callers never cross parallel lines.
LinePoint IntersectLines(const DocLine& a, const DocLine& b);

// The line through two image points (column, row).
DocLine LineFromPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Distance from an image pixel (column, row) to a line.
double DistanceToDocLine(const DocLine& line, int32_t column, int32_t row);

// Reorders four lines in place into left, bottom, right, top.
void OrderSides(DocLine lines[4]);

// Replaces four found lines by the rectangle inside (inner) or outside their
// corners, line 0 kept as found, then puts it in side order.
void MakeRectangle(DocLine lines[4], bool inner);

// For every side of a rectangle (side order), the index of the found line
// that belongs to it.
void MatchSides(int32_t index[4], const DocLine rectangle[4], const DocLine found[4]);

// Moves each side of four lines in side order outward by its margin (1/100
// mm: left, right, top, bottom; negative moves inward) at the resolution.
void MoveSidesByMargins(DocLine lines[4], const int32_t margins[4], int32_t dpi);

}  // namespace advanced
