// Small image and label-table utilities of the table-frame extractions:
// frames of a window, and drawing the pixels of one labelled component into
// a bit buffer whose origin is the component's box corner (rows of
// (x2 - x1) / 8 + 1 bytes, bits after x2 cleared).
#pragma once

#include "ocr/tableocr/SrcCmn/LabelBox.h"
#include "ocr/tableocr/SrcCmn/LabelTables.h"

#include <cstdint>

// Clears the top and bottom rows from the byte of left to the byte of right,
// and in each row between the pixels before left in its byte and the pixels
// from right on in its byte. width: the row width in pixels (a multiple of 8).
void border_clear(uint8_t* image, int width, int left, int top, int right, int bottom);

// The same, first saving the cleared bytes in order into save (top row
// bytes, bottom row bytes, then each row between: its left and right byte).
void border_save_clear(uint8_t* image, int width, int left, int top, int right, int bottom, uint8_t* save);
// Writes the bytes saved by border_save_clear back in the same order.
void border_restore(uint8_t* image, int width, int left, int top, int right, int bottom, const uint8_t* save);
// Clears the first and the last row of an image and the last bit of every row.
void border_clear_image(uint8_t* image, int width, int rows);

// The number of directions (right, left, down, up from the point, the point
// itself counting) in which a black pixel of the drawing of a box is met:
// 0-4. ul and lr are the box corners packed x | y << 16; the drawing has rows
// of (x2 - x1) / 8 + 1 bytes.
int count_enclosing_sides(int x, int y, int unused1, uint32_t ul, uint32_t lr, int unused2, const uint8_t* drawing);
// Clears every pixel of the boxes of the listed labels in the page.
void erase_labels(const LblRect* labels, int unused, const int32_t* indexes, int indexCount, uint8_t* page,
                  int rowBytes);
// Removes the listed labels from entries 1..n (kept entries move down in
// order); the new count.
int lbl_remove_labels(LblRect* labels, int n, const int32_t* indexes, int indexCount);
// Lists, in order, the indexes 1..n of labels smaller than the speck size of
// the mode flags in both directions; the number listed.
int list_speck_labels(const LblRect* labels, int n, int32_t* out);
// Compares a drawing with a label map inside the label's box and prints
// every pixel where they disagree (a debugging aid).
void lbl_check_dump(const int32_t* map, int mapRowLength, const uint8_t* drawing, int label, const LblRect& box);

// Draws label `label` of the page: its box window without the pixels of the
// other components inside the box, as the nesting tables describe them.
// scratch has room for the box window. A label in neither table draws
// nothing and returns false.
bool sel_copy_label_image(const uint8_t* page, int width, const LblInfo* info, const LblNest* nest,
                          const LblSolo* solo, int unused, int soloCount, int nestCount, uint8_t* out,
                          uint8_t* scratch, int label);

// Draws the pixels of the label map that hold box.no, over the box.
void label_map_to_bits(const int32_t* map, int mapRowLength, const LblRect& box, uint8_t* out);
inline void sel_copy_label_map_image(const int32_t* map, int mapRowLength, const LblRect& box, uint8_t* out) {
    label_map_to_bits(map, mapRowLength, box, out);
}

// Bit-level row helpers (most significant bit leftmost).
void tbl_bits_clear(uint8_t* row, int x0, int x1);
// Copies pixels sx .. sx + n - 1 of src to dx .. dx + n - 1 of dst.
void tbl_bits_copy(uint8_t* dst, int dx, const uint8_t* src, int sx, int n);
// Sets dst's pixels dx.. where src's pixels sx.. are set (n pixels).
void tbl_bits_or(uint8_t* dst, int dx, const uint8_t* src, int sx, int n);
// Black pixels of columns x0..x1 of a row.
int tbl_bits_count(const uint8_t* row, int x0, int x1);
inline bool tbl_bit(const uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
