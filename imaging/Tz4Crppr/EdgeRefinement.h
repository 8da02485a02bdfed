// Cleaning and sharpening of the edge points between the first and the
// final line search: points on none of the lines are dropped, the others
// move to the strongest step of a short 3 x 3-smoothed profile across their
// edge (a window three quarters inside the document), and bottom points
// without a step to the bright backing are dropped. Then two checks on the
// full-resolution image: whether the bottom edge runs on past the side
// edges found, and whether the reference x lies within the top edge.
#pragma once

#include "imaging/Tz4Crppr/EdgePoints.h"
#include "imaging/Tz4Crppr/LineGeometry.h"

#include <cstdint>

namespace tz4 {

// Keeps the row points within D (2 mm) of the left or the right line and
// the column points within D of the bottom or the top line.
void PruneEdgePoints(EdgePoints* columnPoints, const EdgeLine lines[4], EdgePoints* rowPoints);

// Moves every row point to the strongest step across its side edge. 0 or -2.
int32_t RefineSideEdgePoints(const Tz4ImageInfo& work, EdgePoints* rowPoints, bool strict, const EdgeLine& left,
                             const EdgeLine& right);
// Moves every column point to the strongest step across the top edge, or to
// the step above the bright backing below the bottom edge (dropping bottom
// points without one, unless strict). 0 or -2.
int32_t RefineTopBottomEdgePoints(const Tz4ImageInfo& work, EdgePoints* columnPoints, bool strict,
                                  const EdgeLine& top, const EdgeLine& bottom);

// Step profiles of n values per plane: forward out[i] = p[i+1] - p[i-1],
// backward out[i] = p[i-1] - p[i+1]; 0 at both ends.
void ForwardDifferences(int32_t* out, const uint8_t* profile, int32_t n, bool colour);
void BackwardDifferences(int32_t n, const uint8_t* profile, int32_t* out, bool colour);

// The index of the strongest extremum of the step profile (-1 when none);
// strict: the first signed maximum above 5. Returns 1.
int32_t FindStepForward(int32_t n, const int32_t* steps, bool colour, int32_t* position, bool strict);
// As FindStepForward, searching from the end. With side clear (a bottom
// edge) the position is the darkening step above the first brightening
// below the edge-background level; 0 when there is no such brightening.
int32_t FindStepBackward(int32_t n, const int32_t* steps, bool colour, bool side, int32_t* position, bool strict);

// 1 when |p[i-1] - p[i+1]| > 16 somewhere in the profile (the second
// channel of a 24-bit one).
bool ColumnHasStep(int32_t n, const uint8_t* profile, bool colour);

// Walks along the bottom line from 5 mm inside the outermost bottom points
// outwards while the columns show a step across it. Lines and points in the
// image's pixels; corners (x, Y) as found. P1 and P2 (x, row) are where the
// walks ended. 0 none, -6 left, -7 right, -10 both run on more than the
// shadow range; -1 no point near the bottom line, -2 no memory, -8 a bottom
// corner below the image.
int32_t CheckBottomEdgeExtent(const EdgeLine lines[4], const EdgePoints& columnPoints, const Tz4ImageInfo& image,
                              const CornerPoint corners[4], CornerPoint* p1, CornerPoint* p2);

// Whether x lies between the top edge's crossings with the left and the
// right line (compared as unsigned values). Lines ordered.
bool RefXWithinTopEdge(const EdgeLine lines[4], int32_t x);

}  // namespace tz4
