// Label-table and window-frame utilities shared by the table-frame
// extractions: erasing and removing labels, listing specks, saving and
// restoring the one-pixel frame of a window, and the enclosure count of a
// point in a drawn component. Images are 1-bit, most significant bit
// leftmost, 1 = black.
#pragma once

#include "ocr/tableocr/SrcCmn/LabelBox.h"

#include <cstdint>

// Clears every pixel of the boxes of the listed labels (indices into
// labels); rows of rowBytes bytes.
void erase_labels(const LblRect* labels, int unused, const int* list, int listCount, uint8_t* page, int rowBytes);
inline void erase_label_boxes(const LblRect* labels, const int* list, int listCount, uint8_t* page, int rowBytes) {
    erase_labels(labels, 0, list, listCount, page, rowBytes);
}

// Sets the listed entries' numbers to 0 and moves the entries that keep
// their number down behind the kept ones, in order. Returns the new count.
int lbl_remove_labels(LblRect* labels, int count, const int* list, int listCount);

// Lists, in order, the indices 1..count whose x2 - x1 and y2 - y1 are below
// the speck limits of the mode flags. Returns how many.
int list_speck_labels(const LblRect* labels, int count, int* list);

// Frames of a window (width: the row width in pixels, a multiple of 8):
// the top and bottom row from the byte of left to the byte of right, and in
// the rows between the pixels before left in its byte and from right on in
// its byte. The save form keeps the cleared bytes in order for the restore.
void border_save_clear(uint8_t* image, int width, int left, int top, int right, int bottom, uint8_t* save);
void border_restore(uint8_t* image, int width, int left, int top, int right, int bottom, const uint8_t* save);
// Clears the first and the last row and the last bit of every row; rows of
// width / 8 bytes.
void border_clear_image(uint8_t* image, int width, int rows);
inline void tbl_clear_border(uint8_t* image, int width, int rows) { border_clear_image(image, width, rows); }

// In how many of the four directions (right, left, down, up; the point
// itself counts in each) a black pixel of the drawing of a box is met from
// the point (x, y) in page coordinates. The drawing has rows of
// (x2 - x1) / 8 + 1 bytes; the box corners are packed x | y << 16.
int count_enclosing_sides(int x, int y, int unused, uint32_t corner1, uint32_t corner2, int unused2,
                          const uint8_t* drawing);
