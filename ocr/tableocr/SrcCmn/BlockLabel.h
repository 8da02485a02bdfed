// The window labellers of the table library: the 8-connected black
// components of a window of a 1-bit image (rows of whole bytes, most
// significant bit leftmost, 1 = black) as label records numbered 1, 2, ...
// in the raster order of each component's first pixel. The map variant also
// gives the label of every pixel.
#pragma once

#include "ocr/tableocr/SrcCmn/LabelBox.h"

#include <cstddef>
#include <cstdint>

// The caller's work area of the labellers (its contents on entry do not matter).
inline constexpr size_t kLabelWorkBytes = 0xC00000;
inline constexpr size_t kLabelWorkWords = kLabelWorkBytes / 4;

// Labels a window that is framed with white (its first and last row and the
// last pixel of its byte span are white; black pixels of the span outside
// xs..xe are labelled too). width is in pixels, a multiple of 8; row_labels
// has room for two rows of width int32. Writes entries 0..count of *boxes
// (the array must hold count + 1) and returns the count, or -1 when memory
// or the label space runs out (then nothing is written).
int lbefs_xy_label(const uint8_t* image, int32_t* row_labels, void* work, int width, int xs, int ys, int xe, int ye,
                   int* count, LblRect** boxes);

// Labels the window x1..x2, y1..y2 (inclusive, image coordinates) of an image
// of width pixels (bytes per row = (width + 7) / 8); pixels outside the window
// are ignored. Boxes in image coordinates; the count, or -1 on failure.
int lbefs_xy2_label(const uint8_t* image, int32_t* unused, void* work, int width, int x1, int y1, int x2, int y2,
                    int* count, LblRect** boxes);

// The map variant of lbefs_xy_label: scan_map has room for (ye - ys + 1)
// rows of the span's pixels and holds, on success, the label of every pixel
// of columns xs..xe, rows packed one after the other.
int newlb3_xy_label(const uint8_t* image, int32_t* scan_map, void* work, int width, int xs, int ys, int xe, int ye,
                    int* count, LblRect** boxes);

// The map variant of lbefs_xy2_label: map_out receives (y2 - y1 + 1) rows of
// (x2 - x1 + 1) label numbers (0 for white).
int newlb3_xy2_label(const uint8_t* image, int32_t* map_out, void* work, int width, int x1, int y1, int x2, int y2,
                     int* count, LblRect** boxes);

inline int lbefs_xy2(const uint8_t* image, int32_t* runs, void* work, int width, int x1, int y1, int x2, int y2,
                     int* count, LblRect** boxes) {
    return lbefs_xy2_label(image, runs, work, width, x1, y1, x2, y2, count, boxes);
}
inline int newlb3_xy2(const uint8_t* image, int32_t* map, void* work, int width, int x1, int y1, int x2, int y2,
                      int* count, LblRect** boxes) {
    return newlb3_xy2_label(image, map, work, width, x1, y1, x2, y2, count, boxes);
}
