// Reading the colours of a document's parts out of its colour page: the page
// background, the backgrounds of the nodes inside table cells, the ink of
// characters, ruled lines and line blocks, and the colour of a given box by
// kind. 1-bit images (1 = ink, most significant bit first) tell which pixels
// are ink; the colour page supplies the values. Every measured colour enters
// the palette through the part's ColorRef, whose valid flag tells whether it
// was really measured.
#pragma once

#include <cstdint>

struct ColorPalette;
struct ColorRef;
struct DocNode;
struct OcrBitImage;

// A 1-bit plane: rows of row_bytes bytes, most significant bit first.
struct BitPlane {
    uint8_t* bits;
    int row_bytes;
    int height;
};
// The plane of a page record (its row bytes and rows).
BitPlane bit_plane_of(const OcrBitImage* image);

// The pixel (x, y) of a packed DIB, rows in storage order, as 0xRRGGBB; 1, 4
// and 8 bits through the palette; 0xFFFFFF for any other depth.
uint32_t dib_pixel_rgb(const void* dib, int x, int y);

// Average colour of a box (colour-page pixels) over the mask's pixels of one
// kind: mode 0 background (mask bit 0), 1 and 3 ink, 2 background on every
// third column of every third row. Interior pixels are preferred, then the
// kind's pixels, then every sampled pixel; *failed is set (colour 0) when
// nothing was sampled.
void average_box_color(const BitPlane& mask, const void* dib, int x1, int y1, int x2, int y2, int mode,
                       uint8_t* red, uint8_t* green, uint8_t* blue, int* failed);
// Measures the box (two packed corners x | y << 16) on the image in the mode
// into the reference. 0, or 1 when the palette cannot take the colour.
int measure_box_color(const BitPlane& image, const void* dib, uint32_t corner1, uint32_t corner2, ColorRef* ref,
                      int mode, ColorPalette* palette);
// The node's background: the average of its box's pixels outside its blocks,
// characters, exclusions and the surroundings of the image's ink. `mask` has
// the image's geometry and is overwritten. Always 0.
int measure_area_background(const void* dib, const BitPlane& image, BitPlane& mask, DocNode* node,
                            ColorPalette* palette);
// The page background outside the blocks of kinds 0, 1 and 2 (every third
// pixel), then on the image's background pixels. 0, or 1 when the mask
// cannot be had.
int measure_page_background(const void* dib, const BitPlane& image, DocNode* root, ColorPalette* palette);
// The page background as an area background with a mask of `mask_image`,
// then the root box's background pixels of `image`. 0, or 1 (no mask).
int measure_page_background_masked(const void* dib, const BitPlane& image, const BitPlane& mask_image,
                                   DocNode* root, ColorPalette* palette);
// Ink of the characters (on `second`), of the cells' ruled lines and of line
// blocks (on `first`), and the backgrounds of the cells' nodes, recursively.
// With `given`, characters take their measured entries. 0, or 1 when a mask
// cannot be had or the palette fails for a character in given mode.
int measure_area_colors(const void* dib, const BitPlane& first, const BitPlane& second, DocNode* node,
                        ColorPalette* palette, int given);
// The colour of a box by kind (0, 1 unmarked pixels of `mask`; 2 ink of
// `first`; 3, 11 ink of `second`; 12 ink of `first` in mode 3), the ink
// kinds refined by the reconstruction fit. Writes blue, green, red into
// out[0..2]. 0, 8 when nothing is measurable, or an error of the
// reconstruction.
int box_color_by_kind(const void* dib, const BitPlane& first, const BitPlane& second, const BitPlane& mask,
                      uint32_t corner1, uint32_t corner2, int kind, uint8_t out[3]);
