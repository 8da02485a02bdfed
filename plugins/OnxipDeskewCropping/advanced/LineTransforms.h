// Moves of the advanced engine's lines and edge points between the analysis
// image and the input image.
#pragma once

#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"

namespace advanced {

// Divides the position of each line (x of a vertical line, else the
// intercept) by s; slopes stay.
void ScaleLines(DocLine lines[4], double s);
// Moves the lines into an image whose origin lies at (dx, dy) of the old
// one (dy in line coordinates): a vertical line gets x - dx, any other
// intercept - dy, plus dx x slope when |slope| >= 1e-10.
void ShiftLines(DocLine lines[4], double dx, double dy);
// Moves every point by (-trunc(dx + 0.5), -trunc(dy + 0.5)).
void ShiftEdgePoints(EdgeLists* lists, double dx, double dy);
// Takes every point to (trunc(x / s + 0.5), trunc(y / s + 0.5)). Points
// moved apart (s <= 1) gain a midpoint between neighbours and four corner
// joins; points moved together (s > 1) lose repeats.
void ScaleEdgePoints(EdgeLists* lists, double s);

}  // namespace advanced
