// Geometry of the advanced engine's document lines: distances, rectangles
// and margins. Results are 0 when done.
#pragma once

#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"

namespace advanced {

// Distance from an image pixel (column, row) to a line.
double DistanceToDocLine(const DocLine& line, double column, double row);
// Replaces four lines by their inner or outer rectangle in side order (left,
// bottom, right, top).
int32_t MakeRectangle(DocLine lines[4], bool inner);
// Moves each side of four lines in side order outward by its margin
// (1/100 mm: left, right, top, bottom) at the resolution given.
int32_t MoveSidesByMargins(DocLine lines[4], const int32_t margins[4], int32_t dpi);

}  // namespace advanced
