// Word extraction: the item and data words of keyword definitions found
// among the characters of an area of a recognised document, the page
// recognition that feeds it, and the entry points the engine exports.
#pragma once

#include "ocr/KeyWord/KeywordSpec.h"
#include "ocr/base/KeywordRecords.h"
#include "ocr/base/OcrRecords.h"

#include <cstdint>

struct DocChar;
struct DocumentImage;
struct DocumentInput;
struct DocumentOptions;
struct DocumentStructure;

inline constexpr int kWordNoMemory = 0x10001;

// Column-pitch ratio of the item search, and the ratio while an item word of
// kind 4 is searched.
inline constexpr float kColumnPitchRatio = 2.1f, kColumnPitchRatioKind4 = 3.0f;

// --- Entry points -------------------------------------------------------

// A new array of the document's characters inside the area (x1, y1, x2, y2)
// that are no line, page or space mark and touch no rectangle. 0 or 0x10001.
int ext_ExtractAreaCharacter(const uint16_t* area, const OcrBox* rects, int32_t rect_count,
                             const DocumentStructure* doc, DocChar*** list, int32_t* count);
// Every item and data word of every definition; the data words see only the
// characters that belong to a region, and the document's characters from
// first_new on are hidden from them. The document's character list is as
// before afterwards. 0 or the first error.
int extract_word_run(int32_t resolution, uint32_t corner1, uint32_t corner2, const OcrBox* rects,
                     int32_t rect_count, DocumentStructure* doc, YOBLOCR_KEYWORD* definitions, int32_t count,
                     uint32_t first_new);
// One data word or one item word over all the area's characters.
int extract_data(int32_t resolution, uint32_t corner1, uint32_t corner2, const OcrBox* rects, int32_t rect_count,
                 DocumentStructure* doc, DataExtractInfo* data);
int extract_item(int32_t resolution, uint32_t corner1, uint32_t corner2, const OcrBox* rects, int32_t rect_count,
                 DocumentStructure* doc, ItemExtractInfo* item);
// The same after recognising the page into a document of its own.
// Gives a document without a page record its root page (the first node,
// made when missing); false when memory runs out.
bool ext_ensure_root_page(DocumentStructure* doc);

int recog_extract_data(const DocumentInput* page, const DocumentOptions* options, DataExtractInfo* data);
int recog_extract_item(const DocumentInput* page, const DocumentOptions* options, ItemExtractInfo* item);

// --- Data words -----------------------------------------------------------

int sub_extract_data(int32_t resolution, DocChar** chars, int32_t count, DocumentStructure* doc,
                     DataExtractInfo* data);
int ext_SetDateItem(const DataExtractInfo* data, KeywordSpec* condition, KeywordDataSpec* work);
int ext_SetDateItemHier(const DataExtractInfo* data, KeywordSpec* condition, KeywordDataSpec* record,
                        int32_t alternative);
int ext_SetAllData(DocChar* const* chars, int32_t count, DataExtractInfo* data);
int ext_SetAllDataCell(DocumentStructure* doc, DocChar** chars, int32_t count, DataExtractInfo* data);
int ext_SetDataExtractInfo(DocChar* const* chars, int32_t count, const int32_t* block_numbers,
                           const KeywordDataSpec* work, DataExtractInfo* data);

// --- Item words -----------------------------------------------------------

int sub_extract_item(int32_t resolution, DocChar** chars, int32_t count, DocumentStructure* doc,
                     ItemExtractInfo* item, int32_t kind);
int ext_SetKeyWord(const ItemExtractInfo* item, KeywordPattern* pattern);
int ext_SetItemExtractInfo(DocChar* const* chars, int32_t count, const KeywordPattern* pattern, int32_t pattern_count,
                           ItemExtractInfo* item, int32_t direction);
void find_line_neighbours(const DocumentStructure* doc, int32_t* preceding, int32_t* following, int32_t same_region);
int prune_by_line_neighbours(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count,
                             const int32_t* preceding, const int32_t* following, const int32_t* block_numbers);
int reject_crowded_matches(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count);
int drop_duplicate_occurrences(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count);
int reject_intruded_vertical_matches(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count,
                                     int32_t multi);
int reject_irregular_vertical_pitch(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count,
                                    float pitch_ratio);
int extend_horizontal_occurrence_ends(KeywordPattern* patterns, int32_t count, const DocumentStructure* doc,
                                      const int32_t* block_numbers);

// --- Page recognition and character lists --------------------------------

// Recognises the page of the page input (mode 1 candidate mode, 0 line
// mode) and merges the characters into *doc, made when null. 0 or an error
// code.
int ext_make_result(const DocumentInput* page, const DocumentOptions* options, DocumentStructure** doc, int32_t mode);
// The page's text pattern (at the page's full resolution) into a new pattern
// record and new text-image parameters, the caller's to free (OCR_FREE, the
// pattern's pixels and rectangles first); *scale the working reduction. No
// recognition. 0 or an error code.
int ext_MakeBinImage(const DocumentInput* page, const DocumentOptions* options, OcrBitImage** pattern,
                     TextImgPara** params, int32_t* scale);
// A number's comma read first as a quote mark (a backquote, a quote, a
// prime, an ideographic comma), with no comma among its candidates: a
// mark higher than wide between two digits of its line that runs from
// below their middles to below their feet by a third of its height is read
// first as a comma, the recogniser's readings after it.
int ext_CommasReadAsQuotes(DocumentStructure* doc);
// A zero that the recognition cut in two, read "(" and ")": the pair, its
// halves touching, no wider than tall and as tall as a digit read beside
// it, is read again as one character, and kept as it where a zero is among
// its first two candidates (the ")" dropped from the document, its block
// and its line). *first_new, an index of the document's characters, is
// kept on the same character. 0 or 0x10001.
int ext_JoinCutZeros(DocumentStructure* doc, const DocumentOptions* options, uint32_t* first_new);
// A kanji of the definitions' data words (a date's 月 or 日) that the
// recognition cut into two strokes after a digit: the strokes, each
// narrower than half its height, whose joint box is about as wide as high
// and taller than the digit, are read again as one character among those
// kanji, and kept as it where the reading is close. The second stroke is
// dropped as ext_JoinCutZeros drops its ")". 0 or 0x10001.
int ext_JoinCutMarks(DocumentStructure* doc, const DocumentOptions* options, const YOBLOCR_KEYWORD* definitions,
                     int32_t count, uint32_t* first_new);
int ext_AddOcrCharacter(const DocumentStructure* doc, DocumentStructure* temporary, DocChar*** merged,
                        uint32_t* merged_count);
int ext_DeleteDuplicateCharacter(const DocumentStructure* doc, DocumentStructure* temporary, int32_t overlap_only);
int ext_DeleteEquivalentCharacter(DocumentStructure* doc);
void ext_cut_chars(DocumentStructure* doc, const YOBLOCR_KEYWORD* definitions, int32_t count, uint32_t first);
