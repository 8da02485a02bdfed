// The numbers of a page for a keyword: the characters that may belong to a
// number under the keyword's character classes, linked left to right into
// chains and stored as number groups with their boxes.
#pragma once

#include "ocr/KeyWord/KeywordSpec.h"

#include <cstdint>

struct DocumentStructure;

// Fills table's characters, ranks and count (flag set 0 or 1 of the
// keyword's classes). With flag set 0 the characters of the keyword's valid
// item-word occurrences are left out; with patterns, the characters their
// valid occurrences matched through the entries. 0 or 0x10001.
int extract_number_chars(int32_t resolution, const DocumentStructure* doc, const KeywordSpec* keyword,
                         NumberTbl* table, int32_t flag_set, const ExtractWordEntry* entries,
                         const KeywordPattern* patterns, int32_t pattern_count);
// The box lists of the groups. 0 or 0x10001.
int set_number_tbl_area(const DocumentStructure* doc, NumberTbl* table);
