// The classifier cascade: a 288-byte feature vector becomes a ranked list of
// candidate codes with distances (smaller is better). The categories the
// requested character classes allow are narrowed by the category index on
// the 16-dimensional reduced vector, then by a coarse city-block match on
// that vector, then by the detail city-block match on the full vector, and
// the survivors are re-scored with MQDF where a parameter set is loaded.
//
// The thread's fields read here keep their engine-base names: the options
// word (dictionary mask, reject flag) is `dictionary_flags`, the vertical
// flag `text_mode`, the class flags `category_word`, the index pre-selection
// and coarse-stage switches `stage_a_on` and `stage_b_on`, the matching mode
// `stages_off`, and the class-filter word `class_filter_word`.
#pragma once

#include <cstdint>

struct CandidatePair;
struct DictionarySet;
struct RecognitionWork;

// The caller's set of allowed codes: a flag byte per code (nonzero:
// allowed) and an optional category bit set (bit k of 16-bit word w is
// category 16 w + k).
struct CodeFilter {
    uint8_t allowed[65536];
    const uint16_t* category_bits;
};

// One entry of a matching-info list.
struct MatchingEntry {
    uint16_t code;
    uint16_t dist;
};
struct MatchingList {
    MatchingEntry* items;
    int32_t count;
};
// What a classification saw on its way, for evaluation: the pre-match
// list, the detail list, the city-block result and the MQDF result. The
// lists come from the tracked allocator; yobl_ocr_free_mathcing_info
// releases them.
struct MatchingInfo {
    MatchingList prematch;
    MatchingList detail;
    MatchingList cityblock;
    MatchingList mqdf;
};
// Releases the four lists and zeroes the record (null accepted).
void matching_info_free(MatchingInfo* info);

// The candidate list the classifier fills: room for max(wanted, 20) pairs.
struct CandidateList {
    int16_t count;
    CandidatePair* pairs;
};

// The reduced-vector holder.
struct ReducedHolder {
    uint16_t dimension;
    int8_t* vector;
};

inline constexpr int kMaxRanges = 21;
// Half-open category ranges [low, high): list 0 of the basic dictionary,
// list 1 of the user dictionaries (already shifted).
struct CategoryRanges {
    struct List {
        int32_t count;
        int32_t low[kMaxRanges];
        int32_t high[kMaxRanges];
    } lists[2];
};

// The dictionary ranges of a category block, in block order (word 2 + 2 r).
enum DictionaryRange {
    YOKO_ALL, TATE_ALL, SYMBOL_F, HIRAGANA_F, KATAKANA_F, SYMBOL_COM_F, NUM_F, ALPH_UPPERF, ALPH_LOWERF,
    HIRAGANA_COMF, KATAKANA_COMF, KANJI, SYMBOL_H, NUMH, ALPH_UPPERH, ALPH_LOWERH, HIRAGANA_H, KATAKANA_H,
    SYMBOL_T, HIRAGANA_T, KATAKANA_T, RESERVE1, RESERVE2, RESERVE3, KANJI2,
};

// Classifies the vector into the list. With a code filter the class flags
// are all classes for the length of the call. 0 (also for a reject), 1 out
// of memory, 6 when the category ranges cannot be built, or the Bayes
// re-ranker's code.
int classify_character(const uint8_t* features, const int8_t* reduced, CandidateList* list, const CodeFilter* filter,
                       int wanted, MatchingInfo* info, RecognitionWork* work);
// The cascade over built ranges; the results of classify_character.
int classify_cascade(const uint8_t* features, const int8_t* reduced, CandidateList* list, const CodeFilter* filter,
                     int wanted, MatchingInfo* info, RecognitionWork* work, const CategoryRanges& ranges);
// 1, or 0 when a list would exceed 21 ranges or a range is reversed.
int category_ranges_build(CategoryRanges* ranges, const RecognitionWork* work);
int category_range_add(CategoryRanges* ranges, int low, int high, int list);
// The 16-value reduced vector of the features (16-bit wrapping sums / 256).
void feature_reduce(const uint8_t* features, ReducedHolder* out, const DictionarySet* set);
// The 20-entry reject list (code 0xFFFF with option bit 0x4000, else 0xFFFD).
void candidates_set_reject(CandidateList* list, const RecognitionWork* work);

// A detail-list entry and a final entry.
struct DetailEntry {
    uint16_t index;
    uint16_t dist;
};
struct FinalEntry {
    uint16_t code;
    uint16_t dist;
    int32_t index;
};
// Moves k entries of smallest distance to the front (unsorted among themselves).
void candidates_select_nearest(DetailEntry* list, int count, int k);
// Sorts the entries in the order of work_candidate_compare; `keys` has room
// for count values.
void detail_entries_sort(DetailEntry* list, int count, uint32_t* keys);
// Distance, then category index; distance, then code (qsort forms).
int work_candidate_compare(const void* a, const void* b);
int candidate_compare(const void* a, const void* b);

// The distances of the scan loops: the packed forms and the portable forms
// give the same values.
int coarse_distance(const int8_t* reduced, const int8_t* templ);
int coarse_distance_sse2(const int8_t* reduced, const int8_t* templ);
int detail_distance(const uint8_t* features, const uint8_t* templ);
int detail_distance_sse2(const uint8_t* features, const uint8_t* templ);
