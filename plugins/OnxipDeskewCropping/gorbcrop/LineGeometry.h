// Geometry of the GorbCrop engine's line records (X the column, Y minus the
// row): crossing points, distances, the order of a document's sides (0
// left, 1 bottom, 2 right, 3 top), matching two sets of sides and the
// rectangle aligned with one side.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"

namespace gorbcrop {

// Side roles after OrderLines.
inline constexpr int kSideLeft = 0, kSideBottom = 1, kSideRight = 2, kSideTop = 3;

// Vertical, or steeper than slope 1.
bool IsSteep(const LineRecord& line);
// Slope 0 and not vertical.
bool IsFlat(const LineRecord& line);
// atan of the slope; pi/2 for a vertical line.
double LineAngle(const LineRecord& line);

// Lines through a point (line coordinates): with a slope, vertical, or with
// the slope (or the perpendicular of the slope) of a reference line.
LineRecord VerticalLine(double x);
LineRecord SlopedLine(double slope, double intercept);
LineRecord ParallelThrough(const LineRecord& reference, double x, double y);
LineRecord PerpendicularThrough(const LineRecord& reference, double x, double y);

// Crossing point of two lines in line coordinates, each coordinate rounded
// half away from zero. Parallel non-vertical lines give no sensible point.
void Intersect(Point* out, const LineRecord& a, const LineRecord& b);
// Distance of the image point (x, row) from the line (the foot of the
// perpendicular rounded to whole units).
double PointLineDistance(double x, double row, const LineRecord& line);
// Distance from the origin and angle (degrees) of the line's normal.
void LineNormalForm(const LineRecord& line, double* distance, double* angleDegrees);

// Sorting four corners into top-left, bottom-left, bottom-right, top-right
// (rows growing downwards) is shared with the plug-in's corner routines.
using onxdc::SortCornerOrder;
using onxdc::SortCornerPoints;
// Orders four sides into left, bottom, right, top: the first two steep ones
// are the left and right pair, the others the bottom and top pair; a
// missing member becomes an all-zero record.
void OrderLines(LineRecord lines[4]);
// The four corners: side 0 with the two sides not parallel to it, then its
// parallel partner with the same two. False when side 0 has no partner.
bool CalcCornerPoints(const LineRecord lines[4], Point points[4]);
// Replaces four sides by the rectangle aligned with side 0 that encloses
// their corners, ordered left, bottom, right, top.
void AlignRectangle(LineRecord lines[4]);
// For each side of b, the index of the matching side of a.
void MatchLines(const LineRecord a[4], const LineRecord b[4], int32_t index[4]);
// Moves four sides into the coordinates of an image whose origin lies at
// (dx, dy) of the old one (dy in line coordinates).
void TranslateLines(LineRecord lines[4], int32_t dx, int32_t dy);

}  // namespace gorbcrop
