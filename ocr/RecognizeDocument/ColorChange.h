// The colours a recognised document reports: default black on white for
// pages without colour, the text and background colour of every text block,
// the backgrounds of table cells and of the nodes in them, and fitting the
// colours in use into the caller's palette. Each returns 0, or 1 when the
// palette cannot take a colour or a work table cannot be had (what was set
// before stays set).
#pragma once

#include <cstdint>

struct ColorPalette;
struct DocBlock;
struct DocNode;

// Black ink on white paper for the node and everything in it.
int set_default_colors(DocNode* node, ColorPalette* palette);
// The block's text colour is the most used colour of its characters (black
// and not valid when it has none); its background the packed 0x00BBGGRR.
int set_text_block_colors(DocBlock* block, uint32_t background, ColorPalette* palette);
// Propagates the page background and the backgrounds of the cells' nodes to
// the blocks, lines, characters and cells below them.
int apply_node_colors(DocNode* root, ColorPalette* palette);
int apply_block_colors(DocBlock* block, uint32_t page_background, uint32_t background, ColorPalette* palette);
// Fits the colours in use into `capacity` palette clusters (0: no limit):
// merged down when there are spare places after the reserved clusters,
// mapped onto the reserved ones when there are none. `flags` are the flow
// options' flags. 0, or the error of the step it runs.
int fit_colors_to_palette(DocNode* root, uint32_t flags, ColorPalette* palette, uint32_t capacity);

// Packs a colour entry's bytes as 0x00BBGGRR (0 for none).
struct ColorEntry;
uint32_t pack_color_bgr(const ColorEntry* entry);
