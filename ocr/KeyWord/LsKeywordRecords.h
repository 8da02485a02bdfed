// The keyword records of the logical-structure recognition: one keyword set
// per node of a definition (then one per extra definition), its item words
// (labels) and data words (value patterns), and the hits that keyword
// extraction attaches to them. The extraction fills them; the recognizer's
// steps read them and change only the hits' characters (keyword connection,
// wildcard trimming). Every buffer is the tracked allocator's.
#pragma once

#include "ocr/base/DocumentRecords.h"
#include "ocr/base/KeywordRecords.h"

#include <cstdint>

// A character of a data hit that the value's pattern took through a later
// recognition candidate (a zero read first as the letter O and taken as the
// digit), with the code it was taken as.
struct LsTakenCode {
    const DocChar* chr;  // one of the hit's characters; not owned
    uint16_t code;
};

// One keyword hit.
struct LsExtract {
    uint16_t area[4];    // x1, y1, x2, y2
    uint16_t e_area[4];  // the extended area
    DocChar** chars;     // the hit's characters (not owned, or into copies; null entries allowed)
    uint32_t* char_words;  // per character: its link word, 0 when joined by keyword connection
    int32_t num;
    int32_t w_num;
    uint32_t* marks;  // per keyword character: 0 where the hit did not match it
    int32_t mark_count;
    uint32_t* char_kinds;  // per character; 2 for a character added by keyword connection
    int32_t char_kind_count;
    float rate;  // share of the keyword that matched
    uint32_t lineage;
    uint32_t cell_no;
    uint32_t tate;
    DocChar* copies;  // owned: the private characters of a whole-area or per-cell hit, which chars point into
    LsTakenCode* taken;  // owned: the data hit's characters taken through a later candidate; null when none
    int32_t taken_count;
};

inline constexpr uint32_t kLsCharKindConnected = 2;
inline constexpr uint8_t kLsPatternWildcard = 8;

struct LsItemWord {
    char* text;
    uint32_t flags[2];
    float weights[2];
    LsExtract* extracts;
    int32_t extract_count;
    uint32_t attr;
};

// One alternative of a data word: text, a kind per character (8 a wildcard
// character) and the length; then the alternative's character conditions
// for the word extraction (owned copies of the definition's, see
// DataCharInfo).
struct LsDataPattern {
    char* text;
    uint8_t* kinds;
    int32_t length;
    uint8_t* classes;
    int32_t class_count;
    uint16_t* codes;
    int32_t code_count;
    int32_t min_length;
    int32_t max_length;
};

struct LsDataWord {
    LsDataPattern* patterns;
    int32_t pattern_count;
    uint32_t connect;  // 1: hits may be joined with neighbouring characters
    LsExtract* extracts;
    int32_t extract_count;
    int32_t percent;
    float weight;
    uint32_t attr;
    int32_t cell;  // 1: a hit stays within one text block
    int32_t mode;  // 0 chained search, 1 the whole area as one hit, 2 one hit per text block
};

struct LsKeywordSet {
    LsItemWord* items;
    int32_t item_count;
    LsDataWord* data;
    int32_t data_count;
};

// The page image of a logical-structure run, as its caller hands it over and
// the keyword extraction receives it.
struct DocPageImage {
    int32_t resolution;  // dots per inch
    uint16_t page[4];    // x1, y1, x2, y2
    const uint8_t* pixels;
    uint16_t line_width;  // bytes per row
};

// ---- Second generation ----

// One character of a second-generation hit: a copy of the document's
// character and the character it was taken from.
struct LsHitChar {
    int32_t empty;  // non-zero: no character in this slot
    DocChar copy;
    int32_t word_no;
    int32_t no_link;  // non-zero: the copy takes no link
    DocChar* source;
};

struct LsHit2 {
    uint32_t area[2];  // packed corners x | y << 16
    uint32_t e_area[2];
    LsHitChar* chars;
    int32_t num;
    int32_t w_num;
    int32_t* marks;
    int32_t mark_count;
    int32_t* char_kinds;
    int32_t char_kind_count;
    float rate;
    int32_t lineage;
    int32_t cell_no;
    int32_t tate;
};

// The limits of an item word are its definition's: the consistency
// parameter and the lowest match rate (per mille) of the search, and the
// verification switch.
struct LsItemWord2 {
    char* text;
    uint32_t flags[2];
    int32_t node_id;
    int32_t consistency_param;   // 1000
    int32_t min_match_permille;  // 500
    int32_t verify;              // nonzero: occurrences are verified
    int32_t reserved;
    LsHit2* hits;
    int32_t hit_count;
};

struct LsDataWord2 {
    DataCharInfo* patterns;
    int32_t pattern_count;
    uint32_t flag;
    LsHit2* hits;
    int32_t hit_count;
    int32_t percent;    // 100 when the definition gives less than 1
    int32_t data_kind;  // 1 or 2
    int32_t node_id;
    int32_t verify;  // nonzero: every word found is verified
};

struct LsKeywordSet2 {
    LsItemWord2* items;
    int32_t item_count;
    LsDataWord2* data;
    int32_t data_count;
};
