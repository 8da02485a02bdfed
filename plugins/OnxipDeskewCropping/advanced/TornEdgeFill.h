// Filling of torn edges: everything of an image outside the document
// outline held in the edge lists is painted white, black, or with colours
// matched to the paper (MatchingFill.h), reaching about 1 mm inside each
// outline point to cover the dark rim of the paper edge.
#pragma once

#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"

namespace advanced {

// Paint of the fill: three bytes for a 24-bit image, the first one else.
struct FillColour {
    uint8_t c[3];
};

// The margin reached inside the outline: dpi / 25, at least 1.
int32_t TornEdgeMargin(int32_t dpi);

// Writes the colour at (x, y); false outside the image.
bool SetPixel(const OnxipImageInfo& image, const FillColour& colour, int32_t x, int32_t y);

// Paints outside the lists (side order, in the image's coordinates): mode 2
// black, mode 3 matching colours, any other white. The lists are modified
// near the corners. Always 0.
int32_t FillTornEdges(int32_t mode, EdgeLists* lists, OnxipImageInfo* image);

// The corner point of a vertical and a horizontal list at one corner (0
// top-left, 1 bottom-left, 2 bottom-right, 3 top-right), moving the points
// beyond it from one list to the other; false when both lists are empty.
bool FindCornerPoint(int32_t corner, EdgeList* vertical, EdgeList* horizontal, int32_t w, int32_t h, int32_t d,
                     EdgePoint* point);

// Paints from each point of a side's list, d pixels inside it, out to the
// image border.
void PaintOutsideSide(const OnxipImageInfo& image, int32_t side, const EdgeList& list, const FillColour& colour,
                      int32_t d);

// Paints the block between a corner point (grown by d) and the image corner.
void PaintCornerBlock(const OnxipImageInfo& image, int32_t corner, const EdgePoint& point, const FillColour& colour,
                      int32_t d);

// Paints the inclusive rectangle of columns x0..x1 and rows y0..y1, clipped
// to the image; nothing when x0 > x1 or y0 > y1.
void PaintBlock(const OnxipImageInfo& image, const FillColour& colour, int32_t x0, int32_t x1, int32_t y0, int32_t y1);

}  // namespace advanced
