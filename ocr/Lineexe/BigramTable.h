// The two process-wide bigram table slots, their loader and export, the
// pair and unigram lookups, the rescoring of a recognised text and the
// bigram choice of a region's writing direction.
#pragma once

#include "ocr/base/OcrExport.h"
#include "ocr/base/OcrRecords.h"

#include <cstdint>

struct BigramSuccessor {
    uint16_t code;
    double probability;
};

struct BigramEntry {
    uint16_t code;
    double probability;
    uint16_t successor_count;
    BigramSuccessor* successors;
};

struct BigramTable {
    uint32_t header_word;
    char version_tag[8];
    uint16_t entry_count;
    double header_probability[2];
    BigramEntry* entries;
};

// The slots: empty (null) or one table each.
extern BigramTable* bigram_forward_table;
extern BigramTable* bigram_backward_table;

// Releases one table with its entries and successors (null accepted).
void bigram_free_table(BigramTable* table);

// Reads a table file: a new table, or null with *error 0x20001 (memory),
// 0x20004 (cannot open), 0x20005 (read error, truncated entries) or 0x20006
// (short header, wrong version tag).
BigramTable* bigram_load_table(const char* path, uint32_t* error);

// Export: loads the forward table from the first path and the backward one
// from the second, by the rules of the code page. 0, or the loader's code,
// 0x20002 (a required path missing), 0x2000E (a path or argument the code
// page does not take) or 0x20015 (engine not initialised); any failure
// leaves both slots empty.
OCR_EXPORT uint32_t yobl_ocr_init_bigram(const char* forward_path, const char* backward_path, uint32_t reserved);
// Export: releases both tables and empties both slots; 0.
OCR_EXPORT int yobl_ocr_end_bigram();

// Descending order of two records that begin with a 16-bit code.
int bigram_compare_codes(const void* a, const void* b);

// Lookups: -1.0 when the slot is empty, 0 when the code (pair) is absent,
// else the probability.
double bigram_pair_probability(uint16_t first, uint16_t second, const BigramTable* table);
double bigram_forward_pair_probability(uint16_t first, uint16_t second);
double bigram_backward_pair_probability(uint16_t first, uint16_t second);
double bigram_unigram_probability(uint16_t code, const BigramTable* table);
double bigram_forward_unigram_probability(uint16_t code);
double bigram_backward_unigram_probability(uint16_t code);

// Lets the pair statistics promote near-tied alternatives of the set's
// characters to first place; 0.
int bigram_rescore_line(OcrResultSet* set);

struct TextDriverArgs;
struct RecognitionWork;

// Runs the text driver on the request and fetches its characters into the
// set (capacity from the driver's counts, the caller frees the array);
// scores them. 0, the driver's status, 1 out of memory or the fetch's status.
uint32_t bigram_score_text(const TextDriverArgs& args, double* score, int* breaks, int* chars, OcrResultSet* set,
                           OcrTextCounts* counts);
// Recognises the request once per direction (vertical run first) into the
// two sets and keeps the more plausible: 1 (horizontal), 2 (vertical) or -1
// with *error set. The thread's recognition words are restored afterwards.
int bigram_choose_direction(const TextDriverArgs& args, OcrResultSet* horizontal, OcrTextCounts* horizontal_counts,
                            OcrResultSet* vertical, OcrTextCounts* vertical_counts, uint32_t* error,
                            RecognitionWork* work);

// The decision of the direction choice from the two runs' outcomes: run A
// (vertical) and run B (horizontal) each with its status, character count,
// line breaks and score. 1, 2, or -1 with *error set.
int bigram_decide_direction(uint32_t status_a, int chars_a, int breaks_a, double score_a, uint32_t status_b,
                            int chars_b, int breaks_b, double score_b, uint32_t* error);
// Score of a recognised text: the mean forward pair probability of its
// first codes (line ends and rejects read as full-width spaces, other
// structural codes dropped); *breaks and *chars count line ends and
// characters.
double bigram_score_codes(const OcrCharResult* chars, uint32_t count, int* breaks, int* char_count);
