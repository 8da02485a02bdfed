// Photo areas of busy pages and the density reductions around them: a page
// with very many black runs gets its photographs found on a half-size copy
// and painted solid black, so that each becomes one component instead of
// thousands of specks. Images are 1-bit, rows of ceil(width / 8) bytes
// unless a function says otherwise, top row first, most significant bit the
// leftmost pixel, 1 black.
#pragma once

#include <cstdint>

struct LabelRect;
struct LabelWindow;

// A rectangle in full-size coordinates, inclusive.
struct PhotoRect {
    int16_t x0, y0, x1, y1;
};

// Reduces W x H into the cleared w x h destination by step n: an output
// pixel is black when more than 20 % of the (n + 1) x (n + 1) source window
// at (n i, n j) is black (windows of neighbours share a row and a column).
void pad_reduce_density(const uint8_t* src, int width, int height, uint8_t* dst, int out_width, int out_height,
                        int step);
// A new cleared half-size image (W / 2 x H / 2, rows of ceil((W / 2) / 8)
// bytes) filled by pad_reduce_density at step 2; null when memory runs out.
uint8_t* pad_reduce_half(const uint8_t* image, int width, int height);
// Paints every rectangle black in the image (inclusive; a rectangle with
// x1 < x0 or y1 < y0 paints nothing; clipped to the image).
void pad_fill_rects(const PhotoRect* rects, int count, uint8_t* image, int row_bytes, int height);
// Finds the photograph areas of the image on a half-size copy and paints
// them black in place. 0 (also when none is found), 1 no memory, 8 no
// image or an empty size, or the labeller's or the photograph judge's code;
// the image is untouched unless the judge succeeded.
int pad_draw_black(uint8_t* image, int width, int height, int resolution);

// Black pixels and runs per sampled row (rows step - 1, 2 step - 1, ...) of
// a work image; other rows stay 0. 8 for an empty image or rows of 8192
// bytes or more, 1 when memory runs out.
int pad_row_stats(const uint8_t* image, int row_bytes, int height, int step, uint16_t** row_black,
                  uint16_t** row_runs);
// The black runs and pixels of every fourth row of the window (inclusive,
// row length in bits). 0, 1, or 8 (empty window or rows too long).
int pad_window_run_count(const uint8_t* image, int row_bits, int x0, int y0, int x1, int y1, uint32_t* runs,
                         uint32_t* pixels);
// The black runs of rows 3, 7, 11, ... of the whole image. 0, 1, or 8
// (empty image, or rows of 8192 bytes or more).
int pad_count_runs(const uint8_t* image, int row_bits, int height, uint32_t* count);

// Labels the components with at most *count labels and returns an array of
// exactly the found count (*count updated). 0; 8 when none is found (both
// outputs freed and null); 1 no memory; otherwise the labeller's code.
// *word is the labeller's group count, *work its group start array.
int pad_get_need_label_num(LabelRect** labels, uint16_t* count, const uint8_t* image, int width, int height,
                           int row_bytes, int32_t* word, int32_t** work, const LabelWindow* window);

// Resamples the source into the destination (cleared first) by density:
// a destination pixel is set when the share of set source pixels in its
// inclusive box exceeds the threshold. 1-bit rows are ceil(width / 8)
// bytes, 8-bit rows width bytes (set: values 1 to 127; written as 1).
void bitimage_resample_by_density(const uint8_t* src, int src_width, int src_height, int src_bilevel, uint8_t* dst,
                                  int dst_width, int dst_height, int dst_bilevel, float threshold);
