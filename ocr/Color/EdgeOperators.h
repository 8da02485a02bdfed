// Edge operators and global thresholds of the text-image conversions, over
// 8-bit grey images of one byte a pixel and row stride = width. Every
// whole-image operator allocates its result zero-filled with the tracked
// allocator (the caller frees it) and returns 0, or 1 when it cannot.
#pragma once

#include <cstdint>

// Edge strength, border rows and columns 0. The out word gets 0.
int sobel_dark_side_sum(const uint8_t* grey, int width, int height, uint8_t** edge, int* word);
int sobel_abs_sum(const uint8_t* grey, int width, int height, uint8_t** edge, int* word);
int sobel_dark_side_norm(const uint8_t* grey, int width, int height, uint8_t** edge, int* word);
int sobel_norm(const uint8_t* grey, int width, int height, uint8_t** edge, int* word);

// Participant forms: only the interior rows i with (index + i) mod count = 0
// of an edge image the caller allocated. Return 0.
int sobel_dark_side_sum_rows(const uint8_t* grey, int width, int height, uint8_t* edge, int index, int count);
int sobel_abs_sum_rows(const uint8_t* grey, int width, int height, uint8_t* edge, int index, int count);
int sobel_dark_side_norm_rows(const uint8_t* grey, int width, int height, uint8_t* edge, int index, int count);
int sobel_norm_rows(const uint8_t* grey, int width, int height, uint8_t* edge, int index, int count);

// The edge operator of flags 0x04 and 0x08, whole-image and participant form.
using EdgeOperator = int (*)(const uint8_t*, int, int, uint8_t**, int*);
using EdgeRowsOperator = int (*)(const uint8_t*, int, int, uint8_t*, int, int);
EdgeOperator edge_operator_for_flags(uint32_t flags);
EdgeRowsOperator edge_rows_operator_for_flags(uint32_t flags);

// A = 1.5 (|Gx| + |Gy|), B = 1.5 (Gx' + Gy') with the 15/100 pair; both
// clamped to 255. When B cannot be made A is freed too.
int sobel_abs_and_dark_side(const uint8_t* grey, int width, int height, uint8_t** a, uint8_t** b);
// 8 (max(|Gx|, |Gy|) - min(|Gx|, |Gy|)), clamped to 255.
int sobel_axis_difference(const uint8_t* grey, int width, int height, uint8_t** edge, int* word);

// Five-point (cross) median of each interior pixel; the border copied.
int median_cross5(const uint8_t* grey, int width, int height, uint8_t** out);
// The same over the interior rows of one participant (the caller allocated
// out); participant 0 also copies the border.
void median_cross5_rows(const uint8_t* grey, int width, int height, uint8_t* out, int index, int count);

// Integer square root as the norm operator takes it (255 from 65025 up).
int integer_sqrt(int v);

// Otsu threshold (0..255) of an 8-bit image; above 100000 pixels every
// 250th pixel counts. With both time pointers the histogram and search
// times (ms x 1000) are stored.
int otsu_threshold_image(const uint8_t* image, int width, int height, int* histogram_time, int* otsu_time);

// The Otsu search over a 256-bin histogram of `counted` values: the first
// level of largest between-class variance (0 for one level). With `p` the
// bin probabilities (single-precision quotients) are left there.
int otsu_from_histogram(const uint32_t* hist, int64_t counted, double* p);

// 1-bit mask, rows of (width + 7) / 8 bytes, bit set where image >= t.
int binarize_at_least(const uint8_t* image, int width, int height, int t, uint8_t** mask);
