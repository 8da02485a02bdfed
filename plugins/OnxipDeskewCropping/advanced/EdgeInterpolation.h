// Refinement of the four edge lists along the document sides: stretches on
// the side's line are kept and joined pixel by pixel, stretches that leave
// it inward (a torn or folded part) are traced along the image contour, and
// stretches that cannot be trusted become straight runs; then the outlines
// are joined at the corners (CornerCompletion.h).
#pragma once

#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"

namespace advanced {

// Good ends of a refined side.
struct SideStatus {
    uint8_t head = 0;
    uint8_t tail = 0;
};

// The four corners of four side lines (column, row): top-left, bottom-left,
// bottom-right, top-right.
struct SideCorners {
    EdgePoint topLeft, bottomLeft, bottomRight, topRight;
};
SideCorners CornersOf(const DocLine lines[4]);

// Refines the edge lists (side order) along the detected lines on the 8-bit
// analysis image; the two buffers (one entry per pixel of the image
// diagonal) serve the corner completion. Always 0.
int32_t InterpolateEdges(EdgeLists* lists, int32_t* profile, const OnxipImageInfo& image, const DocLine lines[4],
                         int32_t count, int32_t* gradient);

// Refines one side's list along its line (lines in side order).
SideStatus RefineSide(const OnxipImageInfo& image, EdgeList* list, const DocLine lines[4], int32_t side);

// Removes the points that lie beyond the side's corners along it.
void TrimToSpan(const DocLine lines[4], EdgeList* list, int32_t side);

// Inserts before at the points of the line on each row (column) strictly
// between start and end, held inside the image of width w and height h.
void FillRowsAlongLine(EdgeList::iterator before, EdgeList* list, int32_t state, const EdgePoint& start,
                       const EdgePoint& end, const DocLine& line, int32_t w, int32_t h);
void FillColumnsAlongLine(EdgeList::iterator before, EdgeList* list, int32_t state, const EdgePoint& start,
                          const EdgePoint& end, const DocLine& line, int32_t w, int32_t h);

}  // namespace advanced
