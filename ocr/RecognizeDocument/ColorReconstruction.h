// Recovering the true ink colour (and, where unknown, the paper colour) of
// thin strokes on a colour page: the ink coverage of every pixel is measured
// on a 1-bit image at three times the resolution, then each channel is fitted
// to v = coverage x ink + (1 - coverage) x background by least squares.
// Boxes are two packed corners x | y << 16, inclusive, in rows as stored.
#pragma once

#include <cstdint>

struct ColorPalette;
struct ColorRef;
struct DocBlock;
struct DocNode;

// Margin of the reconstruction boxes: dpi / 40 (dpi from the page header).
int reconstruction_dpi(const void* dib);

// Crops the box of a 24-bit page into a new packed bitmap (*crop) and its
// coverage map (*map, one float a crop pixel). Mode 0 orders the corners,
// widens the box by the margin (clipped to the page) and binarises with the
// sub-pixel Niblack of the binarizer; mode 1 takes the box as given and uses
// the text image. The box used goes to box_out (two packed corners). 0; 8
// when the box holds no ink; 1 out of memory; or the binarisation's code. On
// failure both outputs are freed and null.
int coverage_map_for_box(const void* dib, uint32_t corner1, uint32_t corner2, int mode, uint8_t** crop, float** map,
                         int margin, uint32_t box_out[2]);
// Fills a crop buffer (40 + h' x row bytes) and a zeroed map of the box:
// 0, 8 no ink, 1 memory, or the binarisation's code.
int ink_coverage_map(const void* dib, uint32_t corner1, uint32_t corner2, uint8_t* crop, float* map, int mode);
// Fits one channel (mode % 3: red, green, blue) over the box (crop
// coordinates): modes 0-2 ink and background, 3-5 ink against the given
// background. Results are clamped to 0-255.
void fit_channel_colours(const uint8_t* crop, const float* map, uint32_t corner1, uint32_t corner2, uint8_t* ink,
                         uint8_t* background, int mode);
// Fits the three channels over the box and enters the ink into the palette
// through the item (valid 1). 0, or 1 when the palette cannot take it.
int reconstruct_item_colour(const uint8_t* crop, const float* map, uint32_t corner1, uint32_t corner2, ColorRef* item,
                            const ColorRef* known_background, ColorPalette* palette);
// Refines the colours of one block (text: its characters from one shared
// map; table: the cells' ruled lines and inner nodes; kinds 4 and 5: the
// block colour). The two slots are work pointers filled and emptied here.
// 0 or the first error.
int reconstruct_block_colours(const void* dib, int dpi, int tight, DocBlock* block, const ColorRef* known_background,
                              uint8_t** crop_slot, float** map_slot, ColorPalette* palette);
// The same over every block of the root node, with the page background
// known. 0 or the first error.
int reconstruct_document_colours(const void* dib, DocNode* root, int tight, ColorPalette* palette);
