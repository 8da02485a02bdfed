// Short pieces of horizontal and vertical ruled lines on a grey page: the
// rows (columns) of a band of the line-following binarisation that are
// nearly all black and show a line-like contrast against both neighbour
// strips of the grey page, joined into segments; and the verification that
// rejects segments whose pixels are not line pixels over more than 90 % of
// their length.
#pragma once

#include "ocr/tableocr/colour/ColorTableRecords.h"

#include <cstdint>

// Bands of 52 columns (25 rows); 1 with the segments written and their
// number, 0 when the array is full.
int detect_horizontal_segments(const uint8_t* grey, const uint8_t* bits, int width, int height, LineSegment* segs,
                               int capacity, int* count);
int detect_vertical_segments(const uint8_t* grey, const uint8_t* bits, int width, int height, LineSegment* segs,
                             int capacity, int* count);

// 1 when the strip (x0, y0, x1, y1) looks like a line against its two
// neighbour strips; mode 1 also asks the two neighbours to differ.
int line_edge_test(const uint8_t* grey, int width, int height, const int strip[4], int mode);

// The along-line variation and the rounded mean grey of a strip.
int strip_along_variation(const uint8_t* grey, int width, int height, const int strip[4]);
int strip_mean_grey(const uint8_t* grey, int width, int height, const int strip[4]);

// Sets flag 16 on the segments covered by line pixels over at most 90 % of
// their length; bits2: the second binarisation (inside the chains' boxes).
void verify_horizontal_segments(const uint8_t* grey, const uint8_t* bits2, int width, int height, LineSegment* segs,
                                int count);
void verify_vertical_segments(const uint8_t* grey, const uint8_t* bits2, int width, int height, LineSegment* segs,
                              int count);

// 1 when the pixel is darker than the reference, or within 32 of it in a
// window of variance above 100.
int is_line_pixel(const uint8_t* grey, int width, int height, int halfWidth, int halfHeight, int x, int y,
                  int reference);

// Set bits of columns x0..x1 of a 1-bit row.
int count_bits_in_span(const uint8_t* row, int x0, int x1);

// Box operations of the edge test's strips that nothing calls.
int rect_overlaps(const int a[4], const int b[4]);
void rect_union(int a[4], const int b[4]);
void rect_inflate(int a[4], int margin);
