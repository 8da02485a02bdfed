// The booking height of a page: the most frequent height of its recognised
// characters, searched from a smallest height that follows the page
// resolution. Both generations measure it before any matching and keep it in
// the page facts (LsBooking::char_height).
#pragma once

#include "ocr/KeyWord/LsKeywordRecords.h"
#include "ocr/base/MetaLogicalStructure.h"
#include "ocr/logstructure/LsDocument.h"
#include "ocr/logstructure/LsParams.h"

#include <cstdint>

// The counting modes of the second generation: 0 and 1 count the characters
// above the confidence limit, 2 and 3 every character with a box.
inline constexpr int32_t kLsBookingConfident = 0, kLsBookingEvery = 2;

// 0 with the height stored; 0x10000 when no character was counted (the page
// facts stay unchanged) or an argument is missing; 0x10001 out of memory.
uint32_t ls_calculate_bookingarea(const DocPageImage* page, const DocStructure* doc, const LsParams* params,
                                  LsBooking* booking);
uint32_t ls_calculate_bookingarea2(const DocPageImage* page, const DocStructure* doc, const LsParams2* params,
                                   LsBooking* booking, int32_t mode);
