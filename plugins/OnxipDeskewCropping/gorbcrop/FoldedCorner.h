// The folded-corner test of the RQMX check: the page's edge points are
// walked around the document and the regions where the outline cuts inside
// the four sides (a dog-eared or folded corner) are measured; the page is
// flagged when the largest exceeds RQMXDefault square millimetres.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"

namespace gorbcrop {

// 1 when a folded corner is found among the edge points (x, row) for the
// four sides at the resolution (dpi), else 0.
int32_t IsFoldedDoc(const PointList& points, const LineRecord sides[4], int32_t resolution);

// The same against a given area limit (mm^2).
int32_t IsFoldedDocWithLimit(const PointList& points, const LineRecord sides[4], int32_t resolution,
                             double limitMm2);

// Whether the point (x, row) lies strictly inside every side and more than
// pixelsPerMm from it; role[r] is the side index of role r (left, bottom,
// right, top).
bool IsWellInside(const LineRecord sides[4], const int32_t role[4], int32_t x, int32_t row, double pixelsPerMm);

// The area between the segment P-Q (x, row) and the side.
double SegmentArea(const Point& p, const Point& q, const LineRecord& side);

// The area between a point near a corner and the two sides meeting there
// (A steep and B flat, or A flat and B steep).
double CornerAreaSteepFlat(const LineRecord& a, const LineRecord& b, const Point& p);
double CornerAreaFlatSteep(const LineRecord& a, const LineRecord& b, const Point& p);

// Insertion sort of a point list by x or by row.
void SortPoints(bool ascending, PointList* list, bool byX);

}  // namespace gorbcrop
