// Dotted and dashed ruled lines of a grey page, which the line-following
// binarisation breaks up: one Otsu threshold for the whole page, its
// components chained into dotted lines with the tuning set of the colour
// path.
#pragma once

#include "ocr/tableocr/colour/ColorTableRecords.h"

#include <cstdint>

// The page's dotted lines as colour line records (new tracked arrays, the
// caller's, null when their count is 0). 1, or 0 on failure (counts 0).
int TensenMain(const uint8_t* grey, int width, int height, ColorTateLine** tate, ColorYokoLine** yoko, int* tateCount,
               int* yokoCount);

// The Otsu threshold of the whole page (0 when all values score 0).
int grey_otsu_threshold(const uint8_t* grey, int width, int height);
// A pixel at or below the threshold sets its bit, one above clears it
// (rows of (width + 7) / 8 bytes).
void threshold_to_bits(const uint8_t* grey, int width, int height, int threshold, uint8_t* bits);
void otsu_binarize(const uint8_t* grey, int width, int height, uint8_t* bits);
