// Utilities over packed device-independent bitmaps (a 40-byte
// BITMAPINFOHEADER, its colour table, then the pixel rows) for the engine's
// colour and grey flows: geometry, pixel access, crop, paste, conversion to
// 24 bits, reduction, smoothing, and BMP and 1-bit TIFF files.
//
// Depths 1, 4, 8, 24 and 32. A positive height means bottom-up rows; row y
// counted from the top is storage row y of a top-down image and storage row
// height - 1 - y of a bottom-up one. 1-bit pixels are most-significant bit
// first, 4-bit pixels take the high nibble at even x, 24-bit pixels are
// B, G, R. A colour result is 0x00RRGGBB; a colour argument is three bytes
// B, G, R. New buffers come from the tracked allocator, zero-filled; every
// operation gives null (or 0) when memory is short or its input is not one
// it serves, and none writes outside the buffers it is given or makes.
#pragma once

#include <cstdint>

// Colour-table entries: the used-colour count when not 0, else 2, 16, 256
// for depths 1, 4, 8, 3 for depth 32 with bit fields, else 0.
int bmi_palette_count(const void* header);
// The first pixel row in storage, after the header and colour table.
uint8_t* bmi_bits(void* dib);
const uint8_t* bmi_bits(const void* dib);
// Row stride (rounded up to 4 bytes; depth 32: 4 x width), image size
// (stride x |height|) and packed size (header, colour table, and the
// header's image size when larger than the image size, else the image
// size); -1 for another depth.
int64_t bmi_stride(const void* header);
int64_t bmi_image_size(const void* header);
int64_t bmi_packed_size(const void* header);
// Puts a packed DIB's rows in memory from the top with a positive header
// height (a bottom-up DIB's rows are swapped in place; a top-down one only
// has its height's sign changed).
void bmi_rows_from_top(void* dib);
// Row y counted from the top.
uint8_t* bmi_row(void* dib, int y);
const uint8_t* bmi_row(const void* dib, int y);
// The stored value of pixel (x, y from the top): the index for depths 1, 4,
// 8, B << 24 | G << 16 | R << 8 for 24, the word for 32; 0 for other depths.
uint32_t bmi_get_raw(const void* dib, int x, int y);
// The inverse (depth 1: the bit is set when the value's low byte is not 0).
void bmi_set_raw(void* dib, int x, int y, uint32_t value);
// The pixel's colour (0x00RRGGBB).
uint32_t bmi_get_pixel(const void* dib, int x, int y);
// Stores a colour: the nearest table entry for depths 1, 4, 8.
void bmi_set_pixel(void* dib, int x, int y, const uint8_t bgr[3]);
// The first table entry equal to the colour, else the one with the smallest
// sum of absolute differences (the first of equal sums).
int bmi_nearest_index(const void* dib, const uint8_t bgr[3]);
// The pixel rows without header: from the top row down (flag not 0) or from
// the bottom row up (flag 0); and in the reverse of their storage order.
uint8_t* bmi_copy_bits(const void* dib, int top_first);
uint8_t* bmi_copy_bits_reversed(const void* dib);
// A bottom-up 1-bit DIB (colour table white, black) from top-down rows: of
// each source row min(source stride, DIB stride) bytes are copied.
void* bmi_from_mono_rows(const uint8_t* rows, int width, int height, int source_stride);
void* bmi_from_mono_rows_packed(const uint8_t* rows, int width, int height);
// A zeroed bottom-up 1-bit DIB with the two colours (0x00RRGGBB) as its table.
void* bmi_create_mono(int width, int height, uint32_t colour0, uint32_t colour1);
// The pixels x1 .. x2 - 1 of rows y1 .. y2 - 1. Orientation 0: y by the
// image's row order (from the top); 2: y counts from the bottom; others: y
// counts from the top of the storage. Null for a rectangle outside the image.
void* bmi_crop_rect(const void* dib, int x1, int y1, int x2, int y2, int orientation);
void* bmi_crop(const void* dib, int x1, int y1, int x2, int y2);
// Pastes the source at (x, y from the top) of the destination: 1, or 0 for
// different depths or row orders or a source that does not fit.
int bmi_paste(const void* source, void* destination, int x, int y);
// A 24-bit copy (depths 1, 4, 8, 24).
void* bmi_to_24bit(const void* dib);
// Nearest sampling by an integer factor: pixel (f i, f j) becomes (i, j);
// flag not 0 reverses the row order. Depths 1, 4, 8, 24.
void* bmi_reduce(const void* dib, int factor, int reverse_rows);
// The weighted mean of each pixel and its neighbours inside the image
// (kernel 0: all 1; 1: centre 8, neighbours 1; 2: centre 4, edges 2,
// corners 1); images under 2 x 2 pixels or another kernel: a plain copy.
void* bmi_smooth(const void* dib, int kernel);
// BMP files: a DIB read (uncompressed or bit fields), or written (1 or 0).
void* bmi_read_bmp(const char* path);
int bmi_write_bmp(const void* dib, const char* path);
// A little-endian, uncompressed 1-bit TIFF of a 1-bit DIB: 1, or 0 for
// another DIB (no file is made) or when the file cannot be written.
int bmi_write_tiff(const void* dib, int resolution, const char* path);
// Releases a DIB or buffer made here (null accepted).
void bmi_free(void* dib);

// Header queries of a packed DIB (40-byte header first). Full forms: the
// DIB utilities need them. Bytes per pixel row for 1, 4, 8 and 24 bits,
// rounded up to a multiple of 4 (0 for null or another depth); palette
// entries for 1, 4 and 8 bits: colours used, else 2, 16 or 256; 0 for
// other depths.
uint32_t dib_row_bytes(const void* dib);
uint32_t dib_palette_size(const void* dib);
