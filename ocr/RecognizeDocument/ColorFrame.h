// What the document structure asks of the colour-frame analysis: the pieces
// of a colour-boundary line (each between two side nodes).
#pragma once

#include <cstdint>

struct ColorBoundaryGroups;
struct DocNode;
struct DocRuledLine;

struct BoundaryPiece {
    DocNode* side1;
    DocNode* side2;
};

// The pieces of the run whose merged line `line` is, else of the line
// record whose line it is: true with the pieces, false when the line is in
// neither. The groups are made only by the colour-frame analysis, which this
// build does not hold yet, so no line is found in them.
bool color_frame_line_pieces(const ColorBoundaryGroups* groups, const DocRuledLine* line,
                             const BoundaryPiece** pieces, uint32_t* count);
