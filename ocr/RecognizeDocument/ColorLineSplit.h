// Splitting the text lines of a coloured document where the text or the
// background colour of their characters changes (a step of the colour-frame
// analysis).
#pragma once

struct ColorPalette;
struct DocBlock;
struct DocNode;

// Every text block of the node and of the nodes inside its tables' cells:
// lines of two or more characters are cut where the colours change; each
// part becomes a line of its own ending with a line-end mark. 1, or 0 when
// memory runs out (what was done stays consistent).
int split_lines_by_color(DocNode* node, ColorPalette* palette);
int split_block_lines_by_color(DocBlock* block, ColorPalette* palette);
