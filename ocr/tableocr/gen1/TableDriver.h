// The first-generation table driver: a 1-bit page, or the bitmap of a colour
// or grey page (1, 4, 8 or 24 bits), in; its tables as HYOU records out. The page values, the tuning set and the mode flags are
// process-wide, so one page is extracted at a time.
#pragma once

#include "ocr/tableocr/gen1/HyouRecords.h"

#include <cstdint>

// Extracts the tables of the page (the arguments of TableMain1, in order).
// 0 success (the result all zero when no table was found); 1 memory, or the
// binarisation of a grey page failed; 8 labelling or the table step failed,
// or the page bitmap has a depth or header the grey conversion cannot read;
// 10 the labelling reduction could not allocate.
int table_main1(const TableMainArgs& args);

// Releases every array of a result (its first two words are read).
void free_hyou_all(const HyouResultSet& result);

// Writes the grey page (header with the width at byte 4 and the height at
// byte 8, one byte per pixel) reduced by w (1, 2 or 3: the mean of each
// w x w block) into the n x m buffer. 0.
int tbl_shrink_grey(const void* header, const uint8_t* pixels, uint8_t* out, int n, int m, int w);

// Binarises an 8-bit grey page (width x height bytes) through the
// binarisation library into a new 1-bit page of the tracked allocator (rows
// of (width + 7) / 8 bytes, 1 = black); null when the library, one of its
// entries or the binarisation fails.
uint8_t* tbl_binarize_grey(const uint8_t* grey, int width, int height);

// Multiplies every coordinate of a result by w (16-bit).
void tbl_scale_results(HyouResultSet* result, int w);
