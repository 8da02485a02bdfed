// The keyword, verification and data-extraction stages the engine's
// exports enter, and the keyword operations of the logical-structure
// recognition. The data-area verification is VerifyDataArea.h's, the
// verified data and item words VerifiedWords.h's and the evaluation of
// extracted words WordEvaluate.h's; this header names their exports.
#pragma once

#include "ocr/base/OcrExport.h"

#include <cstdint>

struct DocumentStructure;

inline constexpr uint32_t kKeywordStageNotSupported = 14;

// The keyword extraction of a page (yobl_ocr_extract_keyword): KeywordExtract.h.
uint32_t ext_extract_keyword_run(const void* page, const void* options, DocumentStructure** doc);
// Verification and word evaluation: the first generation as exports of
// their own, the second generation with the second-generation parameters.
OCR_EXPORT uint32_t yobl_ocr_verify_data_area(void* w0, void* w1, void* w2, void* params, void* w4, void* w5, void* w6);
uint32_t verify_data_area2(void* w0, void* w1, void* w2, void* params, void* w4, void* w5, void* w6);
OCR_EXPORT uint32_t yobl_ocr_extract_word_evaluate(void* w0, void* w1, void* w2, void* params, void* w4, void* w5);
uint32_t extract_word_evaluate2(void* w0, void* w1, void* w2, void* params, void* w4, void* w5);
// The word-extraction exports' bodies (WordExtract.cpp) and the extended
// keyword extraction (ExtKeywordDriver.cpp) are built.
uint32_t extract_data_run(void* w0, void* w1, void* w2, void* w3, void* w4, void* w5, void* w6);
uint32_t recog_extract_data_run(void* w0, void* w1, void* w2);
uint32_t extract_item_run(void* w0, void* w1, void* w2, void* w3, void* w4, void* w5, void* w6);
uint32_t recog_extract_item_run(void* w0, void* w1, void* w2);

// The keyword operations of the first-generation logical-structure
// recognition, over the word extraction (WordExtract.h).
struct DocPageImage;
struct LsKeywordSet;
// Recognises the document's text image again in candidate mode (mode 1) and
// merges the characters into the document; may replace *doc. context is
// the recognition options.
uint32_t ext_make_result(const DocPageImage* page, void* context, DocumentStructure** doc, void* reserved,
                         int32_t zero, int32_t one);
// Finds the words of the sets among the document's characters in the page
// rectangle and appends their hits to the words; the data words do not see
// the characters from char_count on.
uint32_t extract_word_run(int32_t resolution, uint32_t corner1, uint32_t corner2, const uint8_t* pixels,
                          uint16_t line_width, DocumentStructure* doc, LsKeywordSet* sets, int32_t count,
                          uint32_t char_count);
// Of the characters behind char_count, keeps those that a hit of the sets
// uses (in their order, behind the older ones), releases the others and sets
// the new count.
void ext_cut_chars(DocumentStructure* doc, LsKeywordSet* sets, int32_t count, uint32_t char_count);

// The second generation's keyword operations. ext_set_keywords2 makes one
// keyword set per node, then one per extra definition, from the
// definition's keyword groups, each word with its verification switch; the
// two searches run the verified word routines (VerifiedWords.h) over the
// document's characters and append the words found as hits.
struct LsKeywordSet2;
struct LsItemWord2;
struct LsDataWord2;
struct MetaLogicalStructure;
// 0 or 0x10001; the sets are released with ls_free_keyword_sets2.
uint32_t ext_set_keywords2(const MetaLogicalStructure* defs, LsKeywordSet2** sets, int32_t* node_count,
                           int32_t* extra_count, int32_t mode);
// block: the extractor's two settings (500, 1000), then the search
// rectangle as two packed corners. The item words are searched in the
// rectangle; the data words in rect (two packed corners), away from the
// leave-out boxes (packed corner pairs), verified where they ask for it
// (context, the recognition options, is then needed). mode is the keyword
// pass's (0 to 3); it selects the routines' flow type, never the
// evaluation's. 0, 0x10000 or the extraction's code.
uint32_t extract_items_all(const DocPageImage* page, void* context, DocumentStructure* doc, const int32_t* block,
                           LsItemWord2** words, int32_t count, int32_t mode);
uint32_t extract_data_for_item(const DocPageImage* page, void* context, DocumentStructure* doc, const int32_t* block,
                               const LsItemWord2* anchor, const uint32_t* rect, int32_t one, const uint32_t* leave_out,
                               int32_t leave_count, LsDataWord2** words, int32_t count, int32_t mode);

// ---- Keyword sets from a first-generation definition ----
struct LsNodeDefSet;
struct YOBLOCR_KEYWORD;
// One keyword per node of the definition, then one (without words) per
// extra definition; *node_count and *class_count give the two numbers. On
// 0x10001 the array made so far stays in *keys with its counts. The array is
// released with ext_FreeKeyWord. 0, 0x10000 or 0x10001.
uint32_t ext_set_YOBLOCR_KEYWORD(const LsNodeDefSet* defs, YOBLOCR_KEYWORD** keys, int32_t* node_count,
                                 int32_t* class_count);
// The same of a meta logical structure: one keyword per meta node, then one
// (data words only) per class.
uint32_t ext_set_YOBLOCR_KEYWORD2(const MetaLogicalStructure* defs, YOBLOCR_KEYWORD** keys, int32_t* node_count,
                                  int32_t* class_count);
// The same in the extended layout of the verified routines: an item takes
// its consistency parameter and lowest match rate from words 5 and 6 of its
// own text block, and every item and data word its verification switch from
// word 33 of its own match block. Released with ext_FreeKeyWordEx.
struct YOBLOCR_KEYWORD_EX;
uint32_t ext_set_YOBLOCR_KEYWORD2_ex(const MetaLogicalStructure* defs, YOBLOCR_KEYWORD_EX** keys, int32_t* node_count,
                                     int32_t* class_count);
// The recognizer's keyword sets of the keyword definitions (one per entry,
// nothing found yet): item words with their texts, flags and weights, data
// words with their patterns (wildcards marked), merge percentage and, from the
// definition's strings, the connect flag. The sets are released with
// ls_ext_free_list and the array freed, also after 0x10001.
uint32_t ext_keyword_sets_from(const LsNodeDefSet* defs, const YOBLOCR_KEYWORD* keys, int32_t count,
                               LsKeywordSet** sets);

// ---- Data words of single definition candidates (the word evaluation) ----
struct LsPatternDef;
struct LsStringDef;
struct MetaLogicalData;
struct DataExtractInfo;
// Fills word (zeroed) from one pattern group of a first-generation string,
// or from one data record of a meta string with the given flag bits and
// merge value, as the keyword lists do; false when out of memory (what was
// made stays in word for ext_FreeData).
bool ext_data_word_of_pattern(DataExtractInfo* word, const LsPatternDef* candidate, const LsStringDef* string,
                              int32_t node_id);
bool ext_data_word_of_meta(DataExtractInfo* word, const MetaLogicalData* candidate, uint32_t flags, int32_t merge,
                           int32_t node_id);
