// Colour cells of tables: groups of neighbouring coloured-area nodes (flag
// 0x4) of one background colour become cells of their own (flags 0x4),
// appended to their table's cell list (a step of the colour-frame analysis).
#pragma once

struct ColorBoundaryGroups;
struct ColorPalette;
struct DocNode;

// Every table block of the node (the nodes inside its cells first). 1, or 0
// when memory runs out (cells appended so far stay).
int build_color_cells(DocNode* node, ColorPalette* palette);
// Colour cells from the colour regions of each table (its colour record in
// the analysis context): the cells of one region grouped by the neighbour
// rule become candidates of the region's colour; a candidate over cells
// that all have its colour already is dropped; otherwise its borders become
// colour boundaries, and ordinary cells wholly in the region take its
// colour (the candidate then dropped), else it is appended to the table's
// cells (flags 0x4). 1, or 0 when memory runs out.
int refine_color_cells(const ColorBoundaryGroups* context, DocNode* node, ColorPalette* palette);
