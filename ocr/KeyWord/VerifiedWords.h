// Data and item words found with verification: each word found is matched
// again around itself through the similarity chains and rewritten from the
// answer, and handed back in an extended form that keeps a private copy of
// every character.
#pragma once

#include "ocr/KeyWord/CorrespondTable.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/KeywordRecords.h"
#include "ocr/base/OcrRecords.h"

#include <cstdint>

// One character of an extended word: a copy of the document's character.
struct ExCharSlot {
    int32_t absent;  // 1: the word has no character at this position
    int32_t reserved;
    DocChar chr;     // the copy; zero when absent
    int32_t score;   // the word's value of this character
    int32_t detached;  // 1: the source character has no owning region
    DocChar* source;   // the source character when it has a region; not owned
};

// An extracted word with its characters as slots; the other fields as in
// ExtractedWord. Owns its slots, position_sources and char_sources.
struct ExExtractedWord {
    uint16_t box[4];
    uint16_t box2[4];
    ExCharSlot* slots;
    int32_t slot_count;
    int32_t chained_count;
    int32_t* position_sources;
    int32_t position_count;
    int32_t* char_sources;
    int32_t char_source_count;
    float match_ratio;
    int32_t multi_value;
    int32_t distinct;
    int32_t direction;
    float span_ratio;
};

// A data word definition with its words in the extended form and the
// verification switch. The first eleven fields are those of DataExtractInfo.
struct ExDataExtractInfo {
    DataCharInfo* alternatives;
    int32_t alternative_count;
    int32_t cell;
    ExExtractedWord* words;
    int32_t word_count;
    int32_t merge;
    int32_t consistency_param;
    int32_t mode;
    int32_t node_id;
    int32_t reserved[2];
    int32_t verify;  // nonzero: every word found is verified
};

// The working form of an item word: its words in the extended form and the
// verification switch.
struct ExItemExtractInfo {
    char* text;
    int32_t vertical;
    int32_t multi;
    int32_t consistency_param;
    int32_t min_match_permille;
    ExExtractedWord* words;
    int32_t word_count;
    int32_t node_id;
    int32_t reserved[2];
    int32_t verify;  // nonzero: the occurrences the pitch tests drop are verified
};

// A keyword definition in the extended layout: its item words and data
// words (each owns its text or alternatives and its words).
struct YOBLOCR_KEYWORD_EX {
    ExItemExtractInfo* items;
    int32_t item_count;
    ExDataExtractInfo* data;
    int32_t data_count;
};
// Releases count definitions with their words, then the array (null
// accepted).
void ext_FreeKeyWordEx(YOBLOCR_KEYWORD_EX* definitions, int32_t count);

// --- Data words -------------------------------------------------------------

// The data words of each info inside each search area, away from the
// exclusion boxes, verified where the info asks; plain_chars selects
// unscaled character copies for the verification. The infos' words are
// replaced by the words of all areas in area order. unused1 and unused2 are
// not read. 0, 0x10001 or the first step's code (the infos then hold no
// words).
uint32_t extract_data_for_item(const DocumentInput* page, const DocumentOptions* options, DocumentStructure* document,
                               const void* unused1, const void* unused2, const OcrBox* areas, int32_t area_count,
                               const OcrBox* exclusions, int32_t exclusion_count, ExDataExtractInfo** infos,
                               int32_t info_count, int32_t plain_chars);
// Copies of the document's characters (new records in a new array, freed
// with vda_FreeChars): scaled to the document's sub-pixel grid and clipped
// to its text pattern, or unchanged. 0 or 0x10001 (nothing kept).
int ewe_SetCharsSubPixel(const DocumentStructure* document, DocChar*** copies, int32_t* count);
int ewe_SetChars(const DocumentStructure* document, DocChar*** copies, int32_t* count);
// Verifies and rewrites every word of info against its definition inside
// the area; 0, or the first error, which stops the walk.
int ewe_VerifyDataArea(const DocumentOptions* options, DocumentStructure* document, DocChar* const* copies,
                       int32_t copy_count, const OcrBox* area, const OcrBox* exclusions, int32_t exclusion_count,
                       DataExtractInfo* info);
// 1 when a document character overlapping the word's box is none of the
// word's characters, else 0.
int word_area_has_other_chars(const DocumentStructure* document, const ExtractedWord* word);
// The word box grown along its line over the characters within reach,
// inside area and away from the exclusions, the lines above and below and
// the regions it did not touch. 0 or 0x10001.
int ewe_SetSearchArea(const uint16_t* word_box, int32_t char_count, const OcrBox* area, const OcrBox* exclusions,
                      int32_t exclusion_count, float factor, const DocumentStructure* document, OcrBox* out);
// Rewrites word from the first answer (column 0) of the matrix over the
// answer characters, the positions' allowed codes and their numbers; scale
// divides the answer's coordinates. 0 or 0x10001.
int ewe_SetExtractInfo(DocChar* const* answer_chars, uint16_t* const* sets, const int32_t* set_sizes,
                       int32_t positions, const AnswerMatrix answers, int32_t answer_count, int32_t scale,
                       ExtractedWord* word);
// The extended words as a new ExtractedWord array; the input is freed and
// cleared. 0 or 0x10001 (the input kept, *out_count 0).
int ewe_ExExtractInfo_to_ExtractInfo(ExExtractedWord** ex_words, int32_t* ex_count, ExtractedWord** out,
                                     int32_t* out_count);
// The ExtractedWord as an ExExtractedWord (slots copied from its characters);
// the word's chars and scores are freed, its other arrays move over. 0 or
// 0x10001 (the word left as it was).
int ewe_ExtractedWord_to_Ex(ExtractedWord* word, ExExtractedWord* out);
// Frees the slots and arrays of count extended words and the array.
void ewe_FreeExWords(ExExtractedWord* words, int32_t count);

// --- Item words -------------------------------------------------------------

// The occurrences of every item word on the page in the extended form; flow
// type 0 recognises the word areas first and verifies the items that ask
// for it. reserved is not read. 0, 0x10001 or the first step's code.
uint32_t extract_items_all(const DocumentInput* page, const DocumentOptions* options, DocumentStructure* document,
                           const void* reserved, ExItemExtractInfo** infos, int32_t info_count, int32_t flow_type);
// The per-item extraction of extract_items_all over the area characters,
// with verification (flow type 0) or without.
int sub_extract_items_verify(const DocumentInput* page, const DocumentOptions* options, DocumentStructure* document,
                             DocChar* const* copies, int32_t copy_count, DocChar** area_chars, int32_t area_count,
                             ExItemExtractInfo** infos, int32_t info_count, int32_t flow_type);
int sub_extract_items(const DocumentInput* page, DocumentStructure* document, DocChar** area_chars,
                      int32_t area_count, ExItemExtractInfo** infos, int32_t info_count, int32_t flow_type);
// The item extraction whose horizontal pass re-admits the occurrences the
// pitch and intrusion tests drop and keeps those found again.
int sub_extract_verify_item(int32_t resolution, DocChar** area_chars, int32_t area_count, DocumentStructure* document,
                            const DocumentOptions* options, const OcrBox* page_exclusions, int32_t page_exclusion_count,
                            DocChar* const* copies, int32_t copy_count, ItemExtractInfo* item, int32_t flow_type);
// Verifies the words of item whose flag is 1 or more; a word that passes is
// rewritten and its flag cleared. 0 or the first error.
int ewe_VerifyItemAreaFlag(const DocumentOptions* options, DocumentStructure* document, DocChar* const* copies,
                           int32_t copy_count, const OcrBox* page_exclusions, int32_t page_exclusion_count,
                           ItemExtractInfo* item, int32_t* flags, const int32_t* block_numbers);
// Deletes the words whose flag is 1 or more and closes the gaps. 0.
int ewe_DeleteItemExtractInfoFlag(ItemExtractInfo* item, const int32_t* flags);
// Stretches the word's second box over characters missing at its ends,
// among the document's characters (numbered by text block).
void complete_item_area(const DocumentStructure* document, const int32_t* block_numbers, ExtractedWord* word);

// --- Area routines of the evaluation, used by the item verification --------

// The boxes the document's regions occupy (a table's cells, figure and
// other regions' own boxes). 0 or 0x10001.
int ewe_SetOutArea(const DocumentStructure* document, OcrBox** boxes, int32_t* count);
// A union of layout-page boxes of the tree under root that contains box. 0.
int layout_cover_area(const DocNode* root, const OcrBox* box, OcrBox* cover);
