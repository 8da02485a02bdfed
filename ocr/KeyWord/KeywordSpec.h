// The keyword records of the keyword matching: a keyword with its item,
// exclusion and data patterns, its direction limits and character classes,
// the patterns' occurrences on a page and the number tables; the reader of
// the keyword definition file "mitsumori_keyword.txt" and the release.
#pragma once

#include <cstdint>

// One character of a pattern (code 0: any character) with its candidates
// among the page's characters and, per occurrence, the character matched.
struct PatternChar {
    uint16_t code;
    uint16_t candidate_count;
    uint16_t* candidates;    // character indexes
    int32_t* ranks;          // which recognition candidate matched, 0 first
    int32_t* matched_index;  // per occurrence, -1 missing
    int32_t* matched_rank;   // per occurrence
};

// A word to look for and its occurrences.
struct KeywordPattern {
    int32_t char_count;
    PatternChar* chars;
    int32_t candidate_total;
    int32_t longest;
    uint16_t* candidates;  // all characters' candidates, character after character
    int32_t* ranks;
    int32_t* occurrence_flags;
    int32_t* scores;           // matched characters; 0 rejects the occurrence
    int32_t* values[4];        // left, right, up, down: the assigned value, -1 none
    int32_t* value_boxes[4];   // the value box used within the number group
    uint16_t (*boxes)[4];
    uint16_t (*boxes2)[4];
    int32_t occurrence_count;
};

// The number characters of a page and their groups.
struct NumberTbl {
    uint16_t* chars;  // character indexes
    uint16_t* ranks;
    int32_t count;
    int32_t* next;  // -1 none
    int32_t* prev;
    int32_t* group;
    int32_t* heads;
    int32_t group_count;
    uint16_t (**group_boxes)[4];  // per group its box list
    int32_t* group_box_counts;
    int32_t* group_patterns;  // -1 none
};

struct ExtractWordEntry {
    uint16_t code;  // 0 for a number group
    uint16_t kind;  // 1 a number group, 0 one character
    int32_t index;
    uint16_t rank;
    uint16_t box[4];
};

// The character classes of a keyword, each a pair of flags: the first for
// the numbers next to item words and the characters admitted, the second
// for the numbers of date and company keywords.
enum KeywordClass { kClassNum, kClassAlp, kClassPer, kClassHyp, kClassDat, kClassYen, kClassHrg, kClassKtk, kClassKji,
                    kClassAny, kClassCount };
// Direction limits: -1 no limit, 0 not allowed, n at most n eighths of an inch.
enum KeywordDirection { kUp, kDown, kLeft, kRight };

struct KeywordSpec {
    char* name;
    int32_t limits[4];
    uint8_t classes[kClassCount][2];
    uint16_t* extra_chars;
    int32_t extra_count;
    KeywordPattern* items;
    int32_t item_count;
    KeywordPattern* exclusions;
    int32_t exclusion_count;
    NumberTbl numbers;
    uint16_t* separators;
    int32_t separator_count;
};

struct KeywordDataSpec {
    KeywordPattern* patterns;
    int32_t pattern_count;
    NumberTbl numbers;
    NumberTbl date_chars;  // character indexes, ranks and count only
    ExtractWordEntry* entries;
    int32_t entry_count;
    int32_t date;
    int32_t company;
};

// The keyword matching's work record as far as the reader and the release
// reach it: the keywords with their data specs, and the text-block number
// of each character.
struct KeywordWork {
    KeywordSpec* specs;
    int32_t spec_count;
    KeywordDataSpec* data_specs;
    int32_t* block_numbers;
    int32_t block_number_count;
};

// Reads the file into work's keywords and their count (*count too) and
// *data_specs (the work record's array, one per keyword). 0, 0x10000 for a
// file that cannot be opened or is malformed, 0x10001 out of memory; after a
// failure free_keyword_work releases what was read.
int read_keyword_file(const char* path, KeywordWork* work, int32_t* count, KeywordDataSpec** data_specs);
// Releases everything the work record reaches and clears it (null and
// partly made records accepted).
void free_keyword_work(KeywordWork* work);
// Releases a number table's arrays (each group's box list first) and
// zeroes its counts.
void free_number_tbl(NumberTbl* table);
