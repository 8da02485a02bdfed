// The colour table path of a whole bitmap: grey conversion, dotted lines of
// one Otsu threshold, ruled-line segments grouped into tables, and the cells
// of every table as work tables.
#pragma once

#include "ocr/tableocr/colour/ColorTableRecords.h"

#include <cstdint>

// Runs the path on the bitmap (header with its colour table, pixel rows
// apart). 0 with the result filled (its tables the caller's; released with
// FreeColorHyouArray), or 10 on failure.
int COLOR_SEL_kkcall(const void* header, const uint8_t* bits, ColorHyouResult* result);

// Grey conversion, dotted lines and line segments: the table set and the
// dotted lines (new arrays, the caller's). 1, or 0 on failure.
int ColorTableLinesFromDib(const void* header, const uint8_t* bits, ColorTableSet* set, ColorTateLine** vDotted,
                           ColorYokoLine** hDotted, int* vCount, int* hCount);

// Releases the tables of a result.
void FreeColorHyouArray(ColorHyouResult* result);
