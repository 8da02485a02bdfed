// Form-type identification: the caller's form types ranked by how many of
// their keyword levels the page's text rows satisfy.
#pragma once

#include "ocr/base/OcrExport.h"

#include <cstdint>

struct DocumentStructure;
struct MetaLogicalItem;

// One group of keywords; its definition's parameters give the least number
// of a keyword's characters that must be found (the whole keyword when they
// give none).
struct KeywordGroup {
    int32_t keyword_count;
    char** keywords;  // Shift_JIS
    MetaLogicalItem* definition;
};

struct FormTypeKey {
    int32_t level;  // from 0
    int32_t group_count;
    KeywordGroup** groups;
};

struct FormType {
    uint32_t reserved[4];
    uint32_t key_count;
    FormTypeKey** keys;
    uint32_t reserved2;
    int32_t* level_scores;  // written: one per level, cumulative per mille
    int32_t levels_passed;  // given as 0, counted here
};

struct FormTypeList {
    uint32_t count;
    FormType** types;
    FormType** ranking;  // written: the types, best first
};

inline constexpr uint32_t kFormTypeNoMemory = 0x10001;
inline constexpr uint32_t kFormTypeBadArgument = 0x10000;

// Scores every type on the page's document and ranks them. 0, 0x10001 out
// of memory (scores given so far stay for the release), 0x10000 without a
// type list. `page` and `options` are not read.
OCR_EXPORT uint32_t yobl_ocr_identify_formtype(void* page, void* options, void* document, void* types);
// Releases the scores and the ranking; the caller's records stay. Always 0.
OCR_EXPORT uint32_t yobl_ocr_identify_formtype_free_data(void* types);

// The number of distinct choices of `length` of the keyword's codes (order
// kept) found in order among the candidates of the row's characters, each
// search starting at the character where the previous code was found.
uint64_t formtype_count_matches(const uint16_t* keyword, int32_t n, int32_t length, const uint16_t* const* candidates,
                                int32_t row_length);
