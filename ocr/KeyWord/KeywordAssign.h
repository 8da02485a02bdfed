// The values of keyword occurrences (the nearest number or date in one
// direction, with a clear path) and the result regions written for them.
#pragma once

#include "ocr/KeyWord/KeywordSpec.h"

#include <cstdint>

struct DocumentStructure;

void assign_nearest_values(const DocumentStructure* doc, int32_t resolution, KeywordSpec* keyword, const NumberTbl* table);
void check_value_path(const DocumentStructure* doc, KeywordSpec* keyword, const NumberTbl* table);
void keep_nearest_direction(KeywordSpec* keyword, const NumberTbl* table);
void choose_best_pattern(KeywordSpec* keyword, NumberTbl* table);

void assign_nearest_dates(int32_t resolution, KeywordSpec* keyword, const KeywordDataSpec* data);
void check_date_separators(const DocumentStructure* doc, KeywordSpec* keyword, const KeywordDataSpec* data);
void keep_nearest_date_direction(KeywordSpec* keyword, const KeywordDataSpec* data);
void select_remaining_date(KeywordSpec* keyword, KeywordDataSpec* data);
void keep_rightmost_company(KeywordDataSpec* data);

// The region writers: 0 or 0x10001, *added the regions added.
int set_word_matching_result(const KeywordSpec* keyword, int32_t scale, DocumentStructure* doc, int32_t* added);
int set_area_result(const KeywordSpec* keyword, const NumberTbl* table, int32_t scale, DocumentStructure* doc,
                    int32_t* added);
int set_date_segmentation_result(const KeywordDataSpec* data, int32_t scale, DocumentStructure* doc, int32_t* added);
int set_dummy_result(DocumentStructure* doc, uint32_t kind, int32_t n);
