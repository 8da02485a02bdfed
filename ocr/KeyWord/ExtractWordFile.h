// The extraction-word definitions file ("tokutei_keyword.txt") in its two
// formats, and the line reader and full-width normalisation the keyword
// readers share.
#pragma once

#include "ocr/base/KeywordRecords.h"

#include <cstdint>
#include <cstdio>

// Status of a file that cannot be opened or is malformed, and of memory
// running out.
inline constexpr int kKeywordFileBad = 0x10000;
inline constexpr int kKeywordFileNoMemory = 0x10001;

// The next line (at most size - 1 bytes, a longer line continuing as the
// next) whose first byte is an ASCII letter or digit; null at end of file.
char* read_counted_line(char* buffer, int size, FILE* file);

// A Shift_JIS code (lead byte high, single bytes as their value) in its
// full-width form: a half-width katakana with its voiced or semi-voiced mark
// (katakana byte high) the single full-width katakana, a half-width letter,
// digit, sign or katakana its full-width code; others unchanged.
uint16_t to_fullwidth_char(uint16_t code);

// Reads the definitions file at path into a new array of definitions and
// its count (format 2 when its first counted line is a version mark). 0,
// 0x10000 for a file that cannot be opened or is malformed, 0x10001 out of
// memory. On failure the definitions made so far stay in the array with the
// full count, to be released with ext_FreeKeyWord; the array is null when it
// could not be made.
int ext_ReadExtractWord(const char* path, YOBLOCR_KEYWORD** definitions, int32_t* count);
// The second format (version mark "V2"; another version is refused).
int ext_ReadExtractWordV2(const char* path, YOBLOCR_KEYWORD** definitions, int32_t* count);
