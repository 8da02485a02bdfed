// Routines of the carrier-sheet engine's bitmap library over 1-bit bitmaps
// and labelled boxes.
#pragma once

#include <cstdint>

class CABitmap;
struct ComponentBox;
struct CABitmapInfo;

// For every row firstRow..lastRow, sets flags[row] to 1 when any byte of
// the row from byte x1 / 8 to byte x2 / 8 is non-zero; the flags of rows
// without ink are left as they are.
void MarkInkRows(const CABitmap& bitmap, int32_t firstRow, uint16_t* flags, int32_t x1, int32_t x2,
                 int32_t lastRow);

// The largest (x2 - x1 + 8) / 8 x (y2 - y1 + 1) over boxes 1..count (bytes
// per row times rows); 0 when count < 1.
int32_t LargestBoxArea(int32_t count, const ComponentBox* boxes);

// Moves rows 1..height - 1 of the described pixels up one row and zeroes
// the last row.
void ShiftUpOneRow(const CABitmapInfo& desc);

// Marks dropped (number 0) the boxes 1..count that are large in both
// directions (both sides over 130 x size / 100) or long in one (a side over
// 3 x size), then every kept box that lies inside an earlier-taken kept box
// (of two equal boxes the later one).
void FilterTextBoxes(int32_t size, ComponentBox* boxes, int32_t count);

// Adds every kept box's height to the column profile over its columns, or
// its width to the row profile over its rows (boxes 1..count).
void AddColumnCoverage(int32_t count, const ComponentBox* boxes, uint16_t* profile);
void AddRowCoverage(int32_t count, const ComponentBox* boxes, uint16_t* profile);

// Over the window {x, y, width, height}: cuts the columns and the rows into
// segments of 2 x step entries and counts the segments holding a zero
// profile entry on each side. 1 when more row segments have gaps, 2 when
// fewer, 0 when equal. The step must be at least 1.
int CompareProfileGaps(const int32_t rect[4], const uint16_t* columnProfile, const uint16_t* rowProfile,
                       int32_t step);

// Replaces entry i (i = 0..n - 3, in order) by the median of entries i,
// i + 1, i + 2, then zeroes entries n - 2 and n - 1. n must be at least 2.
void MedianOf3Filter(uint16_t* profile, int32_t n);
