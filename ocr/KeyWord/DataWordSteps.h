// The steps of the data-word search that belong to word extraction: line
// mates of pattern candidates, number characters chained into words and
// filtered by length, the alternatives' number tables merged into one, the
// entry ranges of the pattern positions, wildcard positions filled with
// number groups, occurrences of all-wildcard patterns, and the gap test.
// Lengths are given at 400 dpi and scaled by resolution / 400.
#pragma once

#include "ocr/KeyWord/KeywordSpec.h"

#include <cstdint>

struct DocumentStructure;

// Keeps the candidates of each pattern (with two or more coded positions)
// that have a partner candidate of another position on the same line. 0 or
// 0x10001.
int ext_ReduceLabelExtractWord(const ExtractWordEntry* entries, int32_t resolution, KeywordPattern* patterns,
                               int32_t pattern_count);
// Chains the number characters (indexes into the document's characters)
// into words: new arrays of count entries (all -1 where unset) for the next
// and previous links and the group numbers, and the group heads; with
// cell_flag only characters of one text block are chained. 0 or 0x10001
// (nothing kept).
int ext_MakeTrueLink(int32_t resolution, const DocumentStructure* doc, const uint16_t* chars, int32_t count,
                     int32_t** next, int32_t** prev, int32_t** group, int32_t** heads, int32_t* group_count,
                     const int32_t* block_numbers, int32_t cell_flag, int32_t merge_gap);
// Removes the chains shorter than minimum or (maximum > 0) longer than
// maximum and renumbers the rest. 0.
int filter_chain_length(int32_t* next, int32_t* prev, int32_t* group, int32_t* heads, int32_t* group_count,
                        int32_t minimum, int32_t maximum);
// The work record's number table becomes the concatenation of the
// alternatives' (links, groups and heads shifted). 0 or 0x10001.
int ext_HierToOne(KeywordDataSpec* work, const KeywordDataSpec* alternatives, int32_t alternative_count);
// New arrays of the entry range (first, last) of every position of every
// alternative's pattern, in turn: the number groups of its own alternative.
// 0 or 0x10001.
int ext_ExtractWordStartEnd(int32_t** starts, int32_t** ends, const KeywordDataSpec* work,
                            const KeywordDataSpec* alternatives, int32_t alternative_count);
// Gives the wildcard positions of every accepted occurrence the nearest
// number group in their range; an occurrence with an unfilled one gets
// score -1. 0.
int fill_wildcard_positions(KeywordPattern* patterns, int32_t pattern_count, const ExtractWordEntry* entries,
                            int32_t resolution, const int32_t* starts, const int32_t* ends);
// Occurrences for patterns of wildcards only that have none: one per number
// group of the first position, chained over the rest. 0 or 0x10001.
int ext_AddKeyWordOnlyNumber(KeywordPattern* patterns, int32_t pattern_count, const ExtractWordEntry* entries,
                             int32_t resolution, const int32_t* starts, const int32_t* ends);
// Rejects (score -1) the occurrences whose matched entries lie further
// apart than the merge gap allows for the positions between them. 0.
int check_occurrence_gaps(int32_t resolution, KeywordPattern* patterns, int32_t pattern_count,
                          const ExtractWordEntry* entries, int32_t merge_gap);
