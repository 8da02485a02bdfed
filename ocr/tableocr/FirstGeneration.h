// The first generation's entry and result release, as the second generation
// and the exports call them (defined in gen1/FirstGenEntry.cpp).
#pragma once

#include "ocr/tableocr/TableRecords.h"

#include <cstdint>

extern "C" {
// Sixteen values: reference page, working page, width, height, width again,
// resolution, result set, engine flag, colour cut-out header and pixels, the
// four values of a second image, mode, caller flag (0 from TableMain, 1 from
// the second generation). 0, 1 out of memory, 8 labelling failure, or
// another code of its steps.
__attribute__((visibility("default"))) int32_t TableMain1(const uint8_t* firstGenPage, uint8_t* page, int32_t width,
                                                          int32_t height, int32_t firstGenWidth, int32_t resolution,
                                                          HyouResultSet* result, int32_t firstGenFlag,
                                                          const void* colourHeader, const void* colourPixels,
                                                          const void* second, int32_t secondA, int32_t secondB,
                                                          int32_t secondC, int32_t mode, int32_t callerFlag);
// Frees every table of the set (cells' part boxes, cells, the three side
// arrays) and the table array; the caller's copy of the set is not cleared.
__attribute__((visibility("default"))) void FreeHYOUALL(HyouResultSet set);
}
