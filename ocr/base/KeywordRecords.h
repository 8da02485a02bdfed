// The character conditions of a data word, shared by the keyword
// definitions, the meta logical structure and the data-area recognition.
#pragma once

#include <cstdint>

// One alternative of a data word: its pattern text ("*" stands for any
// character), the character kinds allowed anywhere in it (1 digits, 2
// letters, 3 period and comma, 4 hyphen, 5 hiragana, 6 katakana, 7 kanji,
// 8 every character), single Shift_JIS codes allowed besides, and its
// length limits.
struct DataCharInfo {
    char* pattern;
    uint8_t* kinds;
    int32_t kind_count;
    uint16_t* codes;
    int32_t code_count;
    int32_t min_length;  // never below 1
    int32_t max_length;  // 0 or below: no limit
};

// One word found on the page: its box (and for an item the box after its
// horizontal end extension), its characters (pointers into the document's
// characters, not owned, except the private copies of whole-area data
// words) with the candidate rank each matched at, and how its positions
// and characters were matched.
struct ExtractedWord {
    uint16_t box[4];
    uint16_t box2[4];
    void** chars;
    int32_t* scores;
    int32_t char_count;
    int32_t chained_count;
    int32_t* position_sources;  // per pattern position: 1 direct, 2 from a chained group
    int32_t position_count;
    int32_t* char_sources;  // per character: 1 direct, 2 chained or copied
    int32_t char_source_count;
    float match_ratio;
    int32_t multi_value;
    int32_t distinct;
    int32_t direction;
    float span_ratio;
};

// One item word of a keyword definition (owns its text and its words).
struct ItemExtractInfo {
    char* text;
    int32_t vertical;
    int32_t multi;
    int32_t consistency_param;   // 1000
    int32_t min_match_permille;  // 500
    ExtractedWord* words;
    int32_t word_count;
    int32_t node_id;
    int32_t reserved[2];
    int32_t kind;
    int32_t reserved2;
};

// One data word of a keyword definition (owns its alternatives and words).
struct DataExtractInfo {
    DataCharInfo* alternatives;
    int32_t alternative_count;
    int32_t cell;
    ExtractedWord* words;
    int32_t word_count;
    int32_t merge;              // pixels at 400 dpi; 0 means 100
    int32_t consistency_param;  // 500
    int32_t mode;               // 0 chained, 1 the whole area, 2 one per table cell
    int32_t node_id;
    int32_t reserved[2];
};

// A keyword definition: its item words and its data words.
struct YOBLOCR_KEYWORD {
    ItemExtractInfo* items;
    int32_t item_count;
    DataExtractInfo* data;
    int32_t data_count;
};

// An item-data pair of the pairing: both parts borrow one word each.
struct WordPair {
    ItemExtractInfo* item;
    DataExtractInfo* data;
};
struct WordTuple {
    WordPair** pairs;
    int32_t pair_count;
};
