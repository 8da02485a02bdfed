// Routines of the carrier-sheet engine's bitmap library over 1-bit bitmaps
// and labelled boxes.
#pragma once

#include <cstdint>

class CABitmap;
struct LabelBox;

// For every row firstRow..lastRow, sets flags[row] to 1 when any byte of
// the row from byte x1 / 8 to byte x2 / 8 is non-zero; the flags of rows
// without ink are left as they are.
void MarkInkRows(const CABitmap& bitmap, int32_t firstRow, uint16_t* flags, int32_t x1, int32_t x2,
                 int32_t lastRow);

// The largest (x2 - x1 + 8) / 8 x (y2 - y1 + 1) over boxes 1..count (bytes
// per row times rows); 0 when count < 1.
int32_t LargestBoxArea(int32_t count, const LabelBox* boxes);
