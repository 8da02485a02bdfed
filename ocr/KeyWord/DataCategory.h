// The character sets of a data pattern: the union set for restricted
// re-recognition of an area, the per-position sets and obligation flags the
// matchers use, the same for a literal item text, and the half-width form of
// a code.
#pragma once

#include "ocr/base/KeywordRecords.h"

#include <cstdint>

inline constexpr int kCategoryNoMemory = 0x10001;

// The union set of every character the pattern may contain. The caller sets
// *count to 0; when the pattern allows any character no set is made. 0 or
// 0x10001. The set is freed with OCR_FREE.
int vda_MakeCategory(const DataCharInfo* patterns, int32_t pattern_count, uint16_t** set, int32_t* count);
// The pattern positions: per position a set (null with count 0: any
// character) and its tail and head flags; unbounded wildcards stand for at
// most char_count characters. 0 or 0x10001 (all released, count 0).
int vda_MakeCategoryPart(const DataCharInfo* patterns, int32_t pattern_count, uint16_t*** sets, int32_t** counts,
                         uint8_t** tail_flags, uint8_t** head_flags, int32_t* position_count, int32_t char_count);
// The distinct codes of a literal text ('*' is a literal here).
int vda_MakeCategoryItem(const char* text, uint16_t** set, int32_t* count);
// One single-code obligatory position per character of a literal text.
int vda_MakeCategoryPartItem(const char* text, uint16_t*** sets, int32_t** counts, uint8_t** tail_flags,
                             uint8_t** head_flags, int32_t* position_count);
// Releases the positions made above.
void vda_FreeCategoryPart(uint16_t** sets, int32_t* counts, uint8_t* tail_flags, uint8_t* head_flags,
                          int32_t position_count);

// The half-width form of a Shift_JIS code: a voiced or semi-voiced katakana
// its half-width kana byte high and the mark low, a full-width form of a
// single-byte character that byte; others unchanged.
uint16_t to_halfwidth_char(uint16_t code);
