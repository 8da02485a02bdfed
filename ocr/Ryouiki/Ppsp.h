// Black-pixel and black-run counts of 1-bit images and rectangles, by which
// the photograph steps tell photographs (much black, fragmented) from text.
// Pixels: rows top to bottom, most significant bit first, 1 black.
#pragma once

#include <cstdint>

struct PpspImage {
    const uint8_t* pixels;
    uint16_t height;
    int16_t width;  // pixels
    uint16_t row_bytes;
};

// Per row (height entries) and per column (row bytes x 8 entries) black
// pixels and runs; counts wrap at 16 bits.
struct PpspSums {
    uint16_t* row_black;
    uint16_t* row_runs;
    uint16_t* column_black;
    uint16_t* column_runs;
};

// Adds into the sums the counts of rows step - 1, 2 step - 1, ... of the
// image; the column flags carry over skipped rows. 8 for a null or empty
// image or null sums, 1 when the column flags cannot be had, else 0.
int PAD_PpspGetArg(const PpspImage* image, PpspSums* sums, int step);
// The black and run totals (horizontal plus vertical runs) of the
// inclusive rectangle of a page image, both set to 0 first. 0, 8 when
// x2 < x1 or y2 < y1 or the crop is unusable, 1 when memory runs out.
int PAD_PpspGetSum(const uint8_t* pixels, int row_bytes, int x1, int y1, int x2, int y2, uint32_t* black_total,
                   uint32_t* run_total);
// A copy of the rectangle at whole bytes, the pixels outside it cleared
// (pixels the caller's, tracked_free). 0, 8, or 1.
int ppsp_crop(const uint8_t* pixels, int row_bytes, int x1, int y1, int x2, int y2, PpspImage* crop);
// The four arrays zeroed and filled over every row. 8 for a null or empty
// image or more than 8191 row bytes, 1 when memory runs out.
int ppsp_alloc_sums(const PpspImage* image, PpspSums* sums);
void ppsp_free_sums(PpspSums* sums);
// One row's counts, added to its row counters and to the column arrays.
void ppsp_row_counts(const uint8_t* row, int row_bytes, uint16_t* row_black, uint16_t* row_runs,
                     uint16_t* column_black, uint16_t* column_runs, uint8_t* column_flags);
