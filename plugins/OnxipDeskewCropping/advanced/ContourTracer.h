// The gradient contour tracer of the advanced engine: walks pixel by pixel
// through the analysis image from one point of a work list to the next,
// always to the 8-neighbour with the strongest local contrast, weighted so
// that the walk keeps its heading, never turns back and prefers to move
// along the side or into the document.
#pragma once

#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"

namespace advanced {

// Sides of the edge code.
enum EdgeSide : int32_t { kSideLeft = 0, kSideBottom = 1, kSideRight = 2, kSideTop = 3 };

// Move code from a to b (y grows downward): dx > 0: 1 down, 2 level, 3 up;
// dx = 0: 4 up, else 8; dx < 0: 5 up, 6 level, 7 down.
int32_t MoveCode(const EdgePoint& a, const EdgePoint& b);

// Largest difference over the four pairs of opposite neighbours of (x, y)
// in which one value is 40 or less; -1 outside the image, on a pixel below
// 16 or when no pair counts. The image is 8-bit.
int32_t LocalContrast(const OnxipImageInfo& image, int32_t x, int32_t y);

// Weight of the step to neighbour index (0 up-left, 1 left, 2 down-left, 3
// down, 4 down-right, 5 right, 6 up-right, 7 up) after the previous move:
// 1, 1, 0.75, 0.5, 0 by the angle 0..180 degrees, or 1.5, 1.5, 1.13, 0.75, 0
// for the steps that advance along the side (forward: 1 along the list
// order) or go straight into the document.
double DirectionWeight(int32_t side, int32_t forward, int32_t moveCode, int32_t neighbour);

// The best-scoring neighbour of current on the way to target (an element of
// work), skipping the up to 32 points before target (never the list's first
// point). False when no score is above 0.
bool PickNeighbour(const OnxipImageInfo& image, const EdgePoint& current, int32_t side, int32_t moveCode,
                   int32_t forward, const EdgeList& work, EdgeList::const_iterator target, EdgePoint* best);

// True when no point of the list lies farther than 40 mm from the side's
// line, nor more than one pixel outside it.
bool IsDeviationPlausible(const DocLine lines[4], int32_t side, const EdgeList& work, int32_t dpi);

// Walks through every point of the work list in order, inserting each step
// (state 1) before the point it heads for. True when every point was
// reached; on false the list holds whatever was inserted.
bool TraceContour(const DocLine lines[4], const OnxipImageInfo& image, int32_t side, EdgeList* work,
                  const EdgePoint& previous, int32_t forward, bool plausibility);

}  // namespace advanced
