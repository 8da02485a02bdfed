// Character categories: what the bits of a category word mean against the
// loaded dictionaries' category ranges, the check that drops categories the
// dictionaries cannot serve, the candidate filters, the classifier's
// allowed-class bitmap, the punctuation substitution of the single-character
// export and yobl_ocr_merge_category.
#pragma once

#include "ocr/base/OcrExport.h"
#include "ocr/base/OcrRecords.h"

#include <cstdint>

struct GlobalData;
struct DictionarySet;

// Range keys of a category block: pair k (start, end) is at words 2k, 2k + 1;
// word 1 is the sub-dictionary's code count.
enum CategoryKey {
    kKeyYokoAll = 1, kKeyTateAll, kKeySymbolF, kKeyHiraganaF, kKeyKatakanaF, kKeySymbolComF, kKeyNumF,
    kKeyAlphUpperF, kKeyAlphLowerF, kKeyHiraganaComF, kKeyKatakanaComF, kKeyKanji, kKeySymbolH, kKeyNumH,
    kKeyAlphUpperH, kKeyAlphLowerH, kKeyHiraganaH, kKeyKatakanaH, kKeySymbolT, kKeyHiraganaT, kKeyKatakanaT,
    kKeyReserve1, kKeyReserve2, kKeyReserve3, kKeyKanji2,
};

// Clears from the thread's working category word every category without a
// code in the enabled sub-dictionaries. 12 when nothing is left and no
// explicit list is given, else 0.
uint32_t category_availability_check(int direction, const uint16_t* list, uint32_t list_count, GlobalData* global);
// 1 when the code is in the list or in a range of a requested category of a
// sub-dictionary the word selects.
int code_is_allowed(uint16_t code, uint32_t category, const uint16_t* list, uint32_t list_count);
// Remove the disallowed candidates; a character left with none gets the
// reject code (0xFFFF with bit 0x40000000, else 0xFFFD) at distance 0xFFFF.
void filter_candidates(OcrCandidate* candidates, int count, uint32_t category, const uint16_t* list,
                       uint32_t list_count);
void filter_char_results(OcrCharResult* chars, int count, uint32_t category, const uint16_t* list,
                         uint32_t list_count);

// The Latin of a column's result, which a column reads in full width (the
// width cannot be seen in a column: an upright letter fills its cell either
// way): a capital of the letters drawn alike in both cases (c o s v w x z)
// between small letters of a word as the small one, and a ring before a
// digit after no letter (TEL ０６) or between digits as the digit zero.
void column_latin_words(OcrCharResult* chars, int count, uint32_t category);

// The width of a column's words of letters, which a column reads in full
// width: a word whose capitals (but Ｉ and Ｊ), ｍ and ｗ stand under 0.55 of
// the page's kanji across the column is set in half width, where the caller asks
// the half-width forms of the cases it holds, with the digits of a code right
// after it and a minus between them (KX-450).
void column_word_widths(OcrCharResult* chars, int count, uint32_t category);

// The sevens of a code number that a marker face's 7, its bar bent down into
// the stem, made ワ of (Ｋ－ワワ２１５, K-ﾜﾜ215): ワ or ﾜ after a digit or a
// number's bar and before a digit, or before a run of them that reaches one,
// is the seven, of the width of the digit after it. Lines and columns alike.
void code_number_sevens(OcrCharResult* chars, int count, uint32_t category);

// The classifier's allowed classes: a code table and a bit array over the
// class list.
struct AllowedClassBitmap {
    uint8_t* code_allowed;  // 65 536 entries, 1 = allowed
    uint16_t* bits;         // bit i of word i / 16 is class i
    uint32_t words;         // (class count + 15) / 16
};
// Null when memory runs out.
AllowedClassBitmap* build_allowed_class_bitmap(const uint16_t* list, uint32_t list_count, const uint16_t* classes,
                                               uint32_t class_count, const GlobalData* global);
void free_allowed_class_bitmap(AllowedClassBitmap* bitmap);

// The comma and hyphen substitution of the single-character export.
void substitute_punctuation(const uint16_t* list, uint32_t list_count, OcrCandidate* candidates, int count);

// Export: one explicit code list from a category word and a code list; a
// second call with the returned list releases it. 1, or 0 when out of memory.
OCR_EXPORT int yobl_ocr_merge_category(uint32_t category, const uint16_t* codes, int code_count, uint32_t* merged_word,
                                       uint16_t** merged_list, int* merged_count);
