// Moving the colours of a document onto the reserved entries at the start of
// its palette: by name (hue band and lightness) when those are the 16
// standard colours, else to the nearest reserved entry.
#pragma once

#include <cstdint>

struct ColorPalette;
struct ColorSample;
struct DocNode;

// The 16 standard colours, red, green, blue.
extern const uint8_t RESERVED_COLORS[16][3];

// True when the palette's reserved clusters are exactly the 16 standard
// colours, position by position.
bool palette_reserves_standard_colors(const ColorPalette* palette);

// Names the sample's colour: writes its standard index (0-15) into the
// sample's link and 0 into its best distance (total).
void reserved_color_index(ColorSample* sample);

// Maps every used palette colour of the tree onto a reserved entry (mode 1
// by name, 2 nearest, 3 nearest below a limit), `flags` being the flow
// options' flags, and recolours the tree. 0, or 1 when the sample table
// (used_count slots) cannot be allocated (nothing changed).
int map_to_reserved_colors(DocNode* root, int used_count, int mode, uint32_t flags, ColorPalette* palette);

// Recolours the target's references of the node from a sample table (start
// block -1: the whole node). With `collected` (the colours as collected, n
// slots), a reference matches the collected sample of its colour and takes
// the colour of the merged sample at that sample's link; without it, a
// reference matches a merged sample and joins the palette cluster at its
// link. 0, or 1 when the palette cannot take a colour.
int recolor_area_by_samples(DocNode* node, int target, int pass_value, int start_block, const ColorSample* merged,
                            int n, const ColorSample* collected, ColorPalette* palette);
