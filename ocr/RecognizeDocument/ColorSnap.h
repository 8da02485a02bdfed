// Snapping nearly black and nearly white colours of a recognised document
// to pure black and white.
#pragma once

#include <cstdint>

struct ColorEntry;
struct ColorPalette;
struct DocBlock;
struct DocNode;

// Recomputes the entry's hue, chroma and luma (values[0..2]) and judges it
// by the kind (3 characters, 2 ruled lines and figure-like blocks, any other
// value backgrounds): 1 with *grey 255 near white, 1 with *grey 0 near
// black, else 0 (*grey untouched).
int snap_to_black_or_white(ColorEntry* color, int kind, uint8_t* grey);

// Replaces every colour of the block (characters of text blocks, inner
// ruled lines, cell node backgrounds and their blocks in tables, the block
// colour of kinds 4 and 5) that snaps by that pure grey of the palette. 0,
// or 1 when the palette cannot take a colour (those already replaced stay).
int snap_block_colors(DocBlock* block, ColorPalette* palette);
// The same over every block of the node, then its background.
int snap_node_colors(DocNode* node, ColorPalette* palette);
