// The page images of the engine's document-level entry points: small
// functions over packed DIBs (size, bits, copy, vertical flip, making the set
// bits of a two-colour image black), the conversion of a page into the
// internal image of the layout analysis, the inversion of 1-bit rows, and
// the containment lists of layout regions.
#pragma once

#include <cstdint>

struct ColorPageRecord;
struct LabelRect;

// Row bytes x |height|; 0 for null.
uint32_t dib_image_size(const void* dib);
// The first pixel byte: 40 + 4 x palette entries after the header.
uint8_t* dib_bits(void* dib);
// A new copy of header, palette and rows; null for null, an empty image or
// no memory.
void* dib_clone(const void* dib);
void dib_free(void* dib);
// Reverses the row order in place: 1 (also for an empty row), 0 when the
// row buffer cannot be had (the image unchanged).
int dib_flip_rows(void* dib);
// Inverts a two-colour image's bits (beyond the width and padding kept 0)
// and exchanges palette entries 0 and 1, so it looks the same. Other DIBs
// are left unchanged.
void dib_invert_bilevel(void* dib);

// Option bits of bitmap2myimg.
inline constexpr uint32_t kMyimgReduce = 0x1;
inline constexpr uint32_t kMyimgTo24 = 0x2;
inline constexpr uint32_t kMyimgTopDown = 0x4;
// The page's DIB made the layout analysis' image: reduced by the resolution,
// converted to 24 bits, copied top-down with set bits black, as the options
// ask. 0 with the image and its resolution; 0x40008 for a resolution out of
// range, 0x20001 when the reduction or conversion lacks memory, 0x40001 when
// the top-down copy does (outputs then unset, copies freed).
uint32_t bitmap2myimg(const ColorPageRecord* page, void** image, double* resolution, uint32_t options);
// Frees the image unless it is the page's own DIB; 0.
uint32_t bitmap2myimg_free(const ColorPageRecord* page, void* image);

// A new block of rows x row bytes holding the inverted rows, written 32 bits
// at a time (row bytes a multiple of 4): 0, or 0x10001.
uint32_t invert_bits(const uint8_t* pixels, int row_bytes, int rows, uint8_t** out);
// Inverts rows x (row bytes / 4) 32-bit words in place.
void invert_bits_in_place(uint8_t* pixels, int row_bytes, int rows);

// The direct members of a region: positions in the compacted region array.
struct ContainList {
    int32_t count;
    int32_t* members;
};
// Keeps the regions wider and higher than 2 x size (in order, ids their
// former positions, *count the number kept) and gives each its directly
// contained regions. 0, or 0x10001 (nothing left allocated).
uint32_t make_contain(LabelRect* regions, uint16_t* count, int size, ContainList** lists, int* list_count);
// Releases the lists of make_contain (null accepted).
void free_contain(ContainList* lists, int count);
