// The ruled-line driver of the second generation and its first-generation
// fallback.
#pragma once

#include "ocr/tableocr/SrcTableMain2/HrImageInfo.h"
#include "ocr/tableocr/SrcTableMain2/SharedRecords.h"

// The ruled lines of the analysed page, appended to the four out-values (0
// and null on entry): 0, 1 out of memory, or a stage's code. The ruled-line
// stages are not in this build: 14 (not supported), nothing appended.
int ExtractKeisen(const HrImageInfo* info, int* hCount, KeisenLine** hLines, int* vCount, KeisenLine** vLines);
// The first generation's lines of a region (TableMain1 in lines-only mode)
// as ruled lines: 0, 1 out of memory, or the code of TableMain1. Not in this
// build: 14, nothing appended.
int ExtractOldKeisen(const uint8_t* firstGenPage, uint8_t* page, int width, int height, int firstGenWidth,
                     int resolution, int firstGenFlag, const void* colourHeader, const void* colourPixels,
                     const void* second, int secondA, int secondB, int secondC, int mode, int* hCount,
                     KeisenLine** hLines, int* vCount, KeisenLine** vLines);
