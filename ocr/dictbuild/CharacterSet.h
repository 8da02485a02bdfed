// The character set of the engine's basic dictionary: what the SHIFT_JIS
// code page's categories name (full-width symbols, digits, Latin letters,
// hiragana, katakana, the level-1 kanji of JIS X 0208; the half-width
// symbols, digits, letters and katakana), in dictionary order. The sound
// marks ゛ and ゜ are kana, not symbols: the range common to hiragana and
// katakana holds them, so a category word of symbols alone (as a small mark
// is read with) never proposes them. The bars ― and ￣ are left out: the
// classifier cannot tell bars apart, and the post-check decides a bar's code
// (￣ among them) from its position and the character before it. They are
// still drawn for the reduction, which is learnt from every character the
// engine meets in a page.
#pragma once

#include "ocr/dictbuild/VerticalForms.h"

#include <cstdint>
#include <vector>

// Categories in the order their records follow one another. The full-width
// symbols are split by writing direction: those drawn in another form in a
// column (brackets, bars, dashes: `kCatSymbolF`) and those drawn alike in
// either writing (`kCatSymbolComF`); their column forms (`kCatSymbolT`, under
// the engine's internal vertical-writing codes) come last, so that the
// horizontal and the vertical reading each take one run of the records.
enum CharCategory : int {
    kCatSymbolF,
    kCatSymbolComF,
    kCatHiraganaF,
    kCatKatakanaF,
    kCatKanaComF,
    kCatNumF,
    kCatUpperF,
    kCatLowerF,
    kCatKanji,
    kCatSymbolH,
    kCatNumH,
    kCatUpperH,
    kCatLowerH,
    kCatKatakanaH,
    kCatSymbolT,
    kCatCount
};

struct CharEntry {
    uint16_t sjis;
    char32_t unicode;
    int category;
    bool templates = true;  // false: drawn for the reduction only
    bool turned = false;    // drawn turned a quarter clockwise (a column form)
};

// The management file's key of a category.
const char* category_key(int category);

// The set, by category then code; empty when iconv lacks CP932.
std::vector<CharEntry> engine_character_set();

// The set with the characters drawn for the reduction only, in the same order.
// The column forms take no part in the reduction (see DictBuild.cpp).
std::vector<CharEntry> drawn_character_set();

// Shift_JIS code of a JIS X 0208 code.
uint16_t jis_code_to_sjis(uint16_t jis);
