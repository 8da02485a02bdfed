// Date and company keywords: their data patterns matched against a list of
// entries (number groups and single characters) by maximal cliques in
// rounds of candidates, the occurrences filled, checked and pruned.
#pragma once

#include "ocr/KeyWord/KeywordSpec.h"

#include <cstdint>

struct DocumentStructure;

// data->date_chars: the characters that occur in a data pattern. 0 or 0x10001.
int extract_date_chars(int32_t resolution, const DocumentStructure* doc, KeywordDataSpec* data);
// The entry list, number groups first. 0 or 0x10001.
int make_extract_word(const DocumentStructure* doc, KeywordDataSpec* data);
// Appends the number groups to the entry list. 0 or 0x10001.
int add_extract_word_number(const DocumentStructure* doc, KeywordDataSpec* data);
int label_extract_words(const ExtractWordEntry* entries, int32_t entry_count, KeywordPattern* patterns, int32_t count);
void sort_pattern_candidates(const ExtractWordEntry* entries, KeywordPattern* pattern);
int estimate_company(const ExtractWordEntry* entries, int32_t entry_count, int32_t resolution, KeywordPattern* patterns,
                     int32_t count, int32_t threshold);
int estimate_date(const ExtractWordEntry* entries, int32_t entry_count, int32_t resolution, KeywordPattern* patterns,
                  int32_t count);
void fill_company_numbers(KeywordPattern* patterns, int32_t count, const ExtractWordEntry* entries,
                          int32_t entry_count, int32_t resolution);
void reject_split_blocks(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count,
                         const ExtractWordEntry* entries, const NumberTbl* numbers, const int32_t* block_numbers);
int set_keyword_area_date(KeywordPattern* patterns, int32_t count, const ExtractWordEntry* entries);
void prune_company_overlaps(KeywordPattern* patterns, int32_t count, const ExtractWordEntry* entries);
void prune_date_overlaps(KeywordPattern* patterns, int32_t count);
