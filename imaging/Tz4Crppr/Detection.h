// The two document-position detections behind Tz4GetDocPos: the standard
// one (every mode but 3), on a 100-dot working image with completion of
// missing edges and the bottom-edge check, and the strict one (mode 3), on
// a full or half copy with a bounding-box fallback. Both leave the scanned
// image unchanged and free everything they made.
#pragma once

#include "imaging/Tz4Crppr/EdgePoints.h"
#include "imaging/Tz4Crppr/LineGeometry.h"
#include "imaging/Tz4Crppr/Tz4Crppr.h"

#include <cstdint>

namespace tz4 {

// 0 with the skew and corners in *result, or -1, -2, -3, -4, -8, -9 (the
// corners written on -9).
int32_t DetectDocument(TZ4CRPINFO* result, const Tz4ImageInfo& image, const CropSettings& settings);

// 0 with the skew and corners in *result, or -1, -2, -3, -8.
int32_t DetectDocumentStrict(const Tz4ImageInfo& image, const CropSettings& settings, TZ4CRPINFO* result);

// Standard detection, second round with three lines (the lower flat one, a
// steep one and an upper flat one) on the working image: adds the parallel
// to the side found through the column point farthest on the other side as
// line n. false when the three are not there.
bool CompleteSideOnWork(const Tz4ImageInfo& work, const EdgePoints& columnPoints, EdgeLine lines[4], int32_t n);
// Standard detection on the scan: with one side and the bottom edge found,
// adds the perpendicular to the bottom edge through its end point farther
// from that side. Returns the new count.
int32_t CompleteSideOnScan(const Tz4ImageInfo& image, const Tz4ImageInfo& work, const EdgePoints& columnPoints,
                           double sx, double sy, EdgeLine lines[4], int32_t n);

// Completes a missing top or bottom edge from three lines on the scan: the
// parallel to the flat line in the upper half through the reference point
// (refX, -refY), as line 3. false when the three lines are not two sides
// and one flat edge in the upper half: a fourth line made from a set
// without both sides would give corners that enclose no document.
bool CompleteEdgeFromReference(const Tz4ImageInfo& image, double refX, double refY, EdgeLine lines[4]);

// Whether the image is not longer than 10 mm in one direction.
bool TooSmall(const Tz4ImageInfo& image);

// The corners of four lines as rows (y negated), sorted left-top,
// left-bottom, right-bottom, right-top; the squared length of the shorter
// of the left and the top side.
int64_t ShorterLeftOrTopSquared(const EdgeLine lines[4]);

// Writes the skew and the four corners (x, Y).
void WriteResult(TZ4CRPINFO* result, double skew, const CornerPoint corners[4]);

// Strict detection's pieces.
void PruneAndCountMisfits(EdgePoints* columnPoints, const EdgeLine lines[4], EdgePoints* rowPoints,
                          int32_t* rowMisfits, int32_t* columnMisfits);
bool PointFitIsPoor(const Tz4ImageInfo& work, const EdgePoints& rowPoints, const EdgePoints& rowsBefore,
                    const EdgePoints& columnsBefore, const EdgePoints& columnPoints, int32_t rowMisfits,
                    int32_t columnMisfits);
// The box of all points, deskewed by the angle of line 0 (none when n is 0),
// as the result: corners left-bottom, right-bottom, right-top, left-top.
// scale takes the points to the scanned image.
void BoundingBoxResult(double scale, EdgeLine lines[4], EdgePoints rowPoints, EdgePoints columnPoints, int32_t n,
                       TZ4CRPINFO* result);
void BoundingBoxLines(const EdgePoints& rowPoints, const EdgePoints& columnPoints, double scale, EdgeLine lines[4]);
void RotateEdgePoints(EdgePoints* rowPoints, EdgePoints* columnPoints, double degrees);
CornerPoint RotatePoint(CornerPoint point, double degrees);

}  // namespace tz4
