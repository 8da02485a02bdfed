// The numbers of a page for a keyword: the characters that may belong to a
// number under the keyword's character classes, linked left to right into
// chains and stored as number groups with their boxes.
#pragma once

#include "ocr/KeyWord/KeywordSpec.h"

#include <cstdint>

struct DocumentStructure;

// Whether a full-width code is of a class (digits, Latin letters, hiragana,
// katakana, kanji of JIS levels 1 and 2).
bool is_digit_code(uint16_t w);
bool is_latin_code(uint16_t w);
bool is_hiragana_code(uint16_t w);
bool is_katakana_code(uint16_t w);
bool is_kanji_code(uint16_t w);

// Fills table's characters, ranks and count (flag set 0 or 1 of the
// keyword's classes). With flag set 0 the characters of the keyword's valid
// item-word occurrences are left out; with patterns, the characters their
// valid occurrences matched through the entries. 0 or 0x10001.
int extract_number_chars(int32_t resolution, const DocumentStructure* doc, const KeywordSpec* keyword,
                         NumberTbl* table, int32_t flag_set, const ExtractWordEntry* entries,
                         const KeywordPattern* patterns, int32_t pattern_count);
// Chains, groups and group heads of the table's characters. 0 or 0x10001.
int make_link(int32_t resolution, const DocumentStructure* doc, NumberTbl* table, const int32_t* block_numbers);
int make_true_link(int32_t resolution, const DocumentStructure* doc, NumberTbl* table, const int32_t* block_numbers);
int link_second_candidates(int32_t resolution, const DocumentStructure* doc, NumberTbl* table, int32_t max_rank,
                           const int32_t* block_numbers);
int split_at_pattern_ends(const DocumentStructure* doc, const KeywordPattern* patterns, int32_t count,
                          NumberTbl* table);
// The item-word flow's numbers of a keyword. 0 or 0x10001.
int number_segmentation(int32_t resolution, const DocumentStructure* doc, const KeywordSpec* keyword,
                        const KeywordDataSpec* data, NumberTbl* table, const int32_t* block_numbers);
// The box lists of the groups. 0 or 0x10001.
int set_number_tbl_area(const DocumentStructure* doc, NumberTbl* table);
// The code of a number character at the rank it qualified with, in full width.
uint16_t number_char_code(const DocumentStructure* doc, const NumberTbl* table, int32_t k);
// A number's comma or point read as its digits' place shows: one as tall as
// the digits of its group, with a digit among the candidates the
// segmentation tries, joins it as that digit; a point reaching below them,
// taller than wide, with a comma among its candidates, as the comma (its
// rank becomes the candidate's).
void read_number_marks_by_their_place(const DocumentStructure* doc, const KeywordSpec* keyword, NumberTbl* table);
