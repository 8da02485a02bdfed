// Colour cells of tables: groups of neighbouring coloured-area nodes (flag
// 0x4) of one background colour become cells of their own (flags 0x4),
// appended to their table's cell list (a step of the colour-frame analysis).
#pragma once

struct ColorPalette;
struct DocNode;

// Every table block of the node (the nodes inside its cells first). 1, or 0
// when memory runs out (cells appended so far stay).
int build_color_cells(DocNode* node, ColorPalette* palette);
