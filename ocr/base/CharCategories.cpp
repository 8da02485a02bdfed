#include "ocr/base/CharCategories.h"

#include "ocr/Lineexe/LeastForms.h"
#include "ocr/base/DictionarySet.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>

namespace {

// The ranges of each category bit, in the order the merge export appends
// them; the last three keys serve the availability check's vertical rules
// and the filters only.
struct CharCategoriesCategoryRanges {
    uint32_t bit;
    CategoryKey keys[3];
    int key_count;
};

constexpr CharCategoriesCategoryRanges kCategories[] = {
    {0x1, {kKeyKanji}, 1},
    {0x2, {kKeyNumF}, 1},
    {0x4, {kKeyAlphUpperF}, 1},
    {0x8, {kKeyAlphLowerF}, 1},
    {0x10, {kKeyKatakanaF, kKeyKatakanaComF, kKeyKatakanaT}, 3},
    {0x20, {kKeyHiraganaF, kKeyHiraganaComF, kKeyHiraganaT}, 3},
    {0x40, {kKeySymbolF, kKeySymbolComF, kKeySymbolT}, 3},
    {0x80, {kKeyNumH}, 1},
    {0x100, {kKeyAlphUpperH}, 1},
    {0x200, {kKeyAlphLowerH}, 1},
    {0x400, {kKeyKatakanaH}, 1},
    {0x800, {kKeyHiraganaH}, 1},
    {0x1000, {kKeySymbolH}, 1},
    {0x2000, {kKeyReserve1}, 1},
    {0x4000, {kKeyReserve2}, 1},
    {0x8000, {kKeyReserve3}, 1},
    {0x80000, {kKeyKanji2}, 1},
};

const uint16_t* Block(int d) { return engine_dictionary_set().category_blocks[d]; }
uint16_t RangeStart(const uint16_t* b, int key) { return b[2 * key]; }
uint16_t RangeEnd(const uint16_t* b, int key) { return b[2 * key + 1]; }
int RangeLength(const uint16_t* b, int key) {
    return RangeEnd(b, key) > RangeStart(b, key) ? RangeEnd(b, key) - RangeStart(b, key) : 0;
}

// Offset of sub-dictionary d's codes in the code list.
uint32_t BlockOffset(int d) {
    uint32_t offset = 0;
    for (int k = 0; k < d; ++k) offset += Block(k)[1];
    return offset;
}

bool InList(uint16_t code, const uint16_t* list, uint32_t count) {
    if (!list) return false;
    for (uint32_t i = 0; i < count; ++i)
        if (list[i] == code) return true;
    return false;
}

// Calls f(index) for every code-list index of a key's range in block d.
template <typename F>
void ForRange(int d, int key, F&& f) {
    const DictionarySet& set = engine_dictionary_set();
    const uint16_t* b = Block(d);
    const uint32_t offset = BlockOffset(d);
    for (uint32_t i = RangeStart(b, key); i < RangeEnd(b, key); ++i)
        if (offset + i < set.code_count) f(offset + i);
}

bool StopCode(uint16_t code) {
    return code == 0 || (code >= 0x000A && code <= 0x000C) || code == 0x0020 || code == 0x8140 || code >= 0xFFFD;
}

}  // namespace

uint32_t category_availability_check(int direction, const uint16_t* list, uint32_t list_count, GlobalData* global) {
    if (!global) return 12;
    int sum[26] = {};
    for (int d = 0; d < 3; ++d) {
        if (!(global->dictionary_flags & (1 << d))) continue;
        for (int key = kKeyYokoAll; key <= kKeyKanji2; ++key) sum[key] += RangeLength(Block(d), key);
    }
    uint32_t available = 0;
    auto by = [&](uint32_t bit, int key) {
        if (sum[key]) available |= bit;
    };
    by(0x1, kKeyKanji);
    by(0x2, kKeyNumF);
    by(0x4, kKeyAlphUpperF);
    by(0x8, kKeyAlphLowerF);
    by(0x2000, kKeyReserve1);
    by(0x4000, kKeyReserve2);
    by(0x8000, kKeyReserve3);
    by(0x80000, kKeyKanji2);
    if (direction == 2) {
        by(0x10, kKeyKatakanaComF);
        by(0x10, kKeyKatakanaT);
        by(0x20, kKeyHiraganaComF);
        by(0x20, kKeyHiraganaT);
        by(0x40, kKeySymbolComF);
        by(0x40, kKeySymbolT);
    } else {
        by(0x10, kKeyKatakanaF);
        by(0x10, kKeyKatakanaComF);
        by(0x20, kKeyHiraganaF);
        by(0x20, kKeyHiraganaComF);
        by(0x40, kKeySymbolF);
        by(0x40, kKeySymbolComF);
        by(0x80, kKeyNumH);
        by(0x100, kKeyAlphUpperH);
        by(0x200, kKeyAlphLowerH);
        by(0x400, kKeyKatakanaH);
        by(0x800, kKeyHiraganaH);
        by(0x1000, kKeySymbolH);
    }
    // Bits outside the categories (sub-dictionaries, options) stay.
    constexpr uint32_t kCategoryBits = 0x8FFFF & ~0x70000u;
    global->category_word &= available | ~kCategoryBits;
    if ((global->category_word & kCategoryBits) == 0 && !(list && list_count)) return 12;
    return 0;
}

int code_is_allowed(uint16_t code, uint32_t category, const uint16_t* list, uint32_t list_count) {
    if (InList(code, list, list_count)) return 1;
    const DictionarySet& set = engine_dictionary_set();
    for (int d = 0; d < 3; ++d) {
        if (!(category & (0x10000u << d))) continue;
        const uint16_t* b = Block(d);
        const uint32_t offset = BlockOffset(d);
        for (const CharCategoriesCategoryRanges& c : kCategories) {
            if (!(category & c.bit)) continue;
            for (int k = 0; k < c.key_count; ++k)
                for (uint32_t i = RangeStart(b, c.keys[k]); i < RangeEnd(b, c.keys[k]); ++i)
                    if (offset + i < set.code_count && set.code_list[offset + i] == code) return 1;
        }
    }
    return 0;
}

namespace {

bool FullUpper(uint16_t c) { return c >= 0x8260 && c <= 0x8279; }
bool FullLower(uint16_t c) { return c >= 0x8281 && c <= 0x829A; }
bool FullDigit(uint16_t c) { return c >= 0x824F && c <= 0x8258; }
bool FullLetter(uint16_t c) { return FullUpper(c) || FullLower(c); }

}  // namespace

void code_number_sevens(OcrCharResult* chars, int count, uint32_t category) {
    if (!chars || count <= 0 || !(category & 0x82)) return;
    auto code = [&](int i) { return i >= 0 && i < count ? chars[i].candidates[0].code : uint16_t{0}; };
    const auto half_digit = [](uint16_t c) { return c >= '0' && c <= '9'; };
    const auto digit = [&](uint16_t c) { return FullDigit(c) || half_digit(c); };
    // The bars a number's hyphen or minus reads as: ‐ － - and, flat in a
    // column, ｜ and 一.
    const auto bar = [](uint16_t c) {
        return c == 0x815D || c == 0x817C || c == 0x2D || c == 0x8162 || c == 0x88EA;
    };
    const auto wa = [](uint16_t c) { return c == 0x838F || c == 0xDC; };  // ワ ﾜ
    for (int i = 0; i < count; ++i) {
        if (!wa(code(i)) || !(digit(code(i - 1)) || bar(code(i - 1)))) continue;
        int end = i;
        while (wa(code(end))) ++end;
        const uint16_t next = code(end);
        if (!digit(next)) continue;
        // The width of the digit after it, where that width is asked for.
        const bool half = half_digit(next) ? (category & 0x80) != 0 : !(category & 0x2);
        for (; i < end; ++i) chars[i].candidates[0].code = half ? uint16_t{'7'} : uint16_t{0x8256};
    }
}

void column_latin_words(OcrCharResult* chars, int count, uint32_t category) {
    if (!chars || count <= 0) return;
    auto code = [&](int i) { return i >= 0 && i < count ? chars[i].candidates[0].code : uint16_t{0}; };
    const auto space = [](uint16_t c) { return c == kOcrCodeSpaceHalf || c == kOcrCodeSpaceFull; };
    // Zeros: Ｏ, ｏ and ｇ that the classifier and the letter rules made of a
    // zero before a digit after no letter (電話０３, TEL ０６) or between
    // digits. The word gaps step may space a column's narrow digits apart.
    if (category & 0x2) {
        for (int i = 0; i < count; ++i) {
            const uint16_t c = code(i);
            int next = i + 1;
            while (next < count && space(code(next))) ++next;
            if ((c == 0x826E || c == 0x828F || c == 0x8287) && FullDigit(code(next)) && !FullLetter(code(i - 1)))
                chars[i].candidates[0].code = 0x824F;
        }
    }
    // Letters and zeros the classifier took for digits or marks inside an
    // English word of a Japanese column: ０ or 〇 opening a word before a
    // capital (「ＯＣＲ」; before a small letter it may be a number's unit,
    // ０ｍｍ), between two letters (ａｎｄＯｕｔｐｕｔ) or after a
    // letter's slash (Ｉ／Ｏ) is the letter O; ６ and ９ between two letters
    // are Ｇ and ｇ (Ｕｓｅｒ Ｇｕｉｄｅ, Ｉｍａｇｅ), 皿 or 〃 between two
    // letters is ｍ (Ｉｍａｇｅ, Ｅｍａｉｌ), † after a small letter ｔ (a
    // marker face's Ｉｎｔｅｒｎｅｔ), ∥ or ¶ opening a word before a small
    // letter Ｗ (Ｗｉｎｄｏｗｓ), and ⊂ beside a letter Ｃ (a gothic's round C;
    // its case is the height rule's below). Neighbours skip one space of the
    // word gaps step.
    const auto prev_of = [&](int i) { return space(code(i - 1)) ? code(i - 2) : code(i - 1); };
    const auto next_of = [&](int i) { return space(code(i + 1)) ? code(i + 2) : code(i + 1); };
    const auto digit_like = [](uint16_t c) { return FullDigit(c) || c == 0x815A; };
    // The letters drawn alike in both cases (c o s v w x z), whose case is the
    // height rule's below.
    const auto alike = [](uint16_t c) {
        const uint16_t u = FullLower(c) ? static_cast<uint16_t>(c - 0x21) : c;
        return u == 0x8262 || u == 0x826E || u == 0x8272 || u == 0x8275 || u == 0x8276 || u == 0x8277 || u == 0x8279;
    };
    for (int i = 0; i < count; ++i) {
        const uint16_t c = code(i), p = prev_of(i), n = next_of(i);
        const bool between = FullLetter(p) && FullLetter(n);
        if ((c == 0x824F || c == 0x815A) && !digit_like(p) && !digit_like(n) &&
            (between || (!FullLetter(p) && (FullUpper(n) || alike(n))) ||
             (p == 0x815E && FullLetter(code(i - 2)) && !FullLetter(n))))
            chars[i].candidates[0].code = 0x826E;
        else if (between && c == 0x8255)
            chars[i].candidates[0].code = 0x8266;
        else if (between && c == 0x8258)
            chars[i].candidates[0].code = 0x8287;
        else if (between && (c == 0x8E4D || c == 0x8156))
            chars[i].candidates[0].code = 0x828D;
        else if (c == 0x81F5 && FullLower(p))
            chars[i].candidates[0].code = 0x8294;
        else if ((c == 0x8161 || c == 0x81F7) && !FullLetter(p) && !digit_like(p) && FullLower(n))
            chars[i].candidates[0].code = 0x8276;
        else if (c == 0x81BC && (FullLetter(p) || FullLetter(n)))
            chars[i].candidates[0].code = 0x8262;
    }
    // The full stop of an address (ｅｘａｍｐｌｅ．ｊｐ), set low at the left of
    // its cell as in a line, came back as the middle dot, which stands
    // between katakana words and initials but not between small letters.
    for (int i = 1; (category & 0x40) && i + 1 < count; ++i)
        if (code(i) == 0x8145 && FullLower(code(i - 1)) && FullLower(code(i + 1)))
            chars[i].candidates[0].code = 0x8144;
    // A code number's full-width minus (Ｋ－７７２１５), short along the
    // column in a marker face, came back as the hyphen ‐: between a letter
    // or digit and a digit it is the minus.
    for (int i = 0; (category & 0x40) && i < count; ++i)
        if (code(i) == 0x815D && (FullLetter(code(i - 1)) || FullDigit(code(i - 1))) && FullDigit(code(i + 1)))
            chars[i].candidates[0].code = 0x817C;
    // Within a word of letters, a capital of the letters drawn alike in both
    // cases (c o s v w x z) between small letters is the small one
    // (ｅＸａｍｐｌｅ). A column's letters stand a cell apart, and the word gaps
    // step may put a space between two of them (Ｔ Ｅ Ｌ): a single space goes
    // on the word.
    for (int i = 0; i < count;) {
        if (!FullLetter(code(i))) {
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < count && (FullLetter(code(end)) || (space(code(end)) && FullLetter(code(end + 1))))) ++end;
        for (int k = i + 1; k + 1 < end; ++k) {
            const uint16_t c = code(k);
            if (!FullUpper(c) || !FullLower(code(k - 1)) || !FullLower(code(k + 1))) continue;
            for (uint16_t alike : {0x8262, 0x826E, 0x8272, 0x8275, 0x8276, 0x8277, 0x8279})
                if (c == alike) chars[k].candidates[0].code = static_cast<uint16_t>(c + 0x21);
        }
        i = end;
    }
    // The case of the letters drawn alike in both cases (c o s v w x z). A
    // column sets each letter upright in its cell, so no baseline tells the
    // case, and the classifier took a small one for the capital after a
    // small letter as readily as before one (Ｗｉｎｄｏｗｓ read ＷｉｎｄＯＷＳ,
    // ＥＸｃｅｌ, ＵＳｅｒ). The ink's length along the column does: a small
    // one stands at the x-height, 0.6-0.75 of the capitals and ascenders
    // (those of the other letters), which stand at 0.75-0.85 of the kanji.
    // The reference is the median of the column result's other tall letters,
    // else 0.82 of its kanji's; under 0.82 of it the letter is small, from 0.9
    // the capital, between the two the classifier's reading stands.
    const auto tall = [&](uint16_t c) {
        if (FullUpper(c)) return !alike(c) && c != 0x8269 && c != 0x8270;  // Ｊ and Ｑ reach below
        return c == 0x8282 || c == 0x8284 || c == 0x8288 || c == 0x828B || c == 0x828C;  // ｂ ｄ ｈ ｋ ｌ
    };
    const auto kanji = [](uint16_t c) { return c >= 0x889F && c <= 0xEAA4; };
    constexpr int kMaxLength = 256;
    // ｌ and Ｉ, which may be an ｉ's stem (below), are counted apart too.
    const auto stem = [](uint16_t c) { return c == 0x828C || c == 0x8268; };
    uint16_t tall_lengths[kMaxLength] = {}, kanji_lengths[kMaxLength] = {}, other_tall_lengths[kMaxLength] = {};
    int tall_count = 0, kanji_count = 0, alike_count = 0, stem_count = 0, other_tall_count = 0;
    for (int i = 0; i < count; ++i) {
        const uint16_t c = code(i);
        const int length = chars[i].box.y2 - chars[i].box.y1 + 1;
        if (length <= 0 || length >= kMaxLength) continue;
        if (tall(c)) {
            ++tall_lengths[length];
            ++tall_count;
            if (stem(c)) {
                ++stem_count;
            } else {
                ++other_tall_lengths[length];
                ++other_tall_count;
            }
        } else if (kanji(c)) {
            ++kanji_lengths[length];
            ++kanji_count;
        } else if (alike(c)) {
            ++alike_count;
        }
    }
    const auto median = [&](const uint16_t* lengths, int n) {
        for (int l = 0, seen = 0; l < kMaxLength; ++l)
            if ((seen += lengths[l]) * 2 >= n) return l;
        return 0;
    };
    int reference = 0;
    if (tall_count >= 3)
        reference = 100 * median(tall_lengths, tall_count);
    else if (kanji_count >= 3)
        reference = 82 * median(kanji_lengths, kanji_count);
    for (int i = 0; alike_count && reference > 0 && i < count; ++i) {
        const uint16_t c = code(i);
        if (!alike(c) || !(FullLetter(prev_of(i)) || FullLetter(next_of(i)))) continue;
        const int length = 100 * (chars[i].box.y2 - chars[i].box.y1 + 1);
        if (FullUpper(c) && length < 82 * reference / 100)
            chars[i].candidates[0].code = static_cast<uint16_t>(c + 0x21);
        else if (FullLower(c) && length >= 90 * reference / 100)
            chars[i].candidates[0].code = static_cast<uint16_t>(c - 0x21);
    }
    // An ｉ whose dot the letter before took in (the descender of ｐ reaches
    // the dot of ｄｐｉ along the column) came back as its stem alone, ｌ or Ｉ.
    // The stem stands at the x-height, where ｌ and Ｉ reach the ascenders'
    // and capitals' length: under 0.82 of the column result's other tall
    // letters (ｌ and Ｉ left out, as they may be such stems), else of 0.82 of
    // its kanji, the letter beside a letter is ｉ.
    int stem_reference = 0;
    if (other_tall_count >= 3)
        stem_reference = 100 * median(other_tall_lengths, other_tall_count);
    else if (kanji_count >= 3)
        stem_reference = 82 * median(kanji_lengths, kanji_count);
    for (int i = 0; stem_count && stem_reference > 0 && i < count; ++i) {
        if (!stem(code(i)) || !(FullLetter(prev_of(i)) || FullLetter(next_of(i)))) continue;
        if (100 * (chars[i].box.y2 - chars[i].box.y1 + 1) < 82 * stem_reference / 100)
            chars[i].candidates[0].code = 0x8289;
    }
}

void column_word_widths(OcrCharResult* chars, int count, uint32_t category) {
    if (!chars || count <= 0 || !(category & 0x300)) return;
    auto code = [&](int i) { return i >= 0 && i < count ? chars[i].candidates[0].code : uint16_t{0}; };
    const auto space = [](uint16_t c) { return c == kOcrCodeSpaceHalf || c == kOcrCodeSpaceFull; };
    const auto across = [&](int i) { return chars[i].box.x2 - chars[i].box.x1 + 1; };
    // The width across the column of the page's kanji, the median of their
    // ink boxes.
    constexpr int kMaxWidth = 256;
    uint16_t kanji_widths[kMaxWidth] = {};
    int kanji_count = 0;
    for (int i = 0; i < count; ++i) {
        const uint16_t c = code(i);
        const int w = across(i);
        if (c >= 0x889F && c <= 0xEAA4 && w > 0 && w < kMaxWidth) {
            ++kanji_widths[w];
            ++kanji_count;
        }
    }
    if (kanji_count < 3) return;
    int kanji_width = 0;
    for (int seen = 0; kanji_width < kMaxWidth && (seen += kanji_widths[kanji_width]) * 2 < kanji_count;) ++kanji_width;
    // The letters whose full-width forms are wide in every face: the
    // capitals but Ｉ and Ｊ, narrow in either width, and ｍ and ｗ.
    const auto measured = [](uint16_t c) {
        return (FullUpper(c) && c != 0x8268 && c != 0x8269) || c == 0x828D || c == 0x8297;
    };
    for (int i = 0; i < count;) {
        if (!FullLetter(code(i))) {
            ++i;
            continue;
        }
        // A word of letters; a single space of the word gaps step goes on it.
        int end = i + 1;
        while (end < count && (FullLetter(code(end)) || (space(code(end)) && FullLetter(code(end + 1))))) ++end;
        int sum = 0, n = 0, letters = 0;
        bool upper = false, lower = false;
        for (int k = i; k < end; ++k) {
            if (!FullLetter(code(k))) continue;
            ++letters;
            upper = upper || FullUpper(code(k));
            lower = lower || FullLower(code(k));
            if (measured(code(k))) {
                sum += across(k);
                ++n;
            }
        }
        // A half-width letter of a face that sets it in half an em stands
        // under 0.55 of the kanji's ink across (0.42-0.54 on the tuning
        // pages), a full-width one of these from 0.56 (0.56-0.82); a face
        // that draws both widths alike reads as before. Two of them, or one
        // in a word of three letters or more (Web), so that a lone letter's
        // shape does not decide. The word goes over whole, where the caller
        // asks the half-width forms of each case it holds.
        const bool asked = (!upper || (category & 0x100)) && (!lower || (category & 0x200));
        if (asked && (n >= 2 || (n == 1 && letters >= 3)) && 100 * sum < 55 * n * kanji_width) {
            for (int k = i; k < end; ++k) {
                const uint16_t c = code(k);
                if (FullUpper(c))
                    chars[k].candidates[0].code = static_cast<uint16_t>('A' + (c - 0x8260));
                else if (FullLower(c))
                    chars[k].candidates[0].code = static_cast<uint16_t>('a' + (c - 0x8281));
            }
            // A code's figures after its letters are of their width
            // (KX-450, TN-25): the digits right after the word, and a minus
            // or hyphen between them, where the caller asks them half width.
            while (end < count && (category & 0x80)) {
                const uint16_t c = code(end);
                if (FullDigit(c)) {
                    chars[end++].candidates[0].code = static_cast<uint16_t>('0' + (c - 0x824F));
                } else if ((c == 0x817C || c == 0x815D) && (category & 0x1000) && FullDigit(code(end + 1))) {
                    chars[end++].candidates[0].code = '-';
                } else {
                    break;
                }
            }
        }
        i = end;
    }
}

namespace {

// Removes the candidates the predicate refuses; a character left with none
// gets the reject code.
template <typename Allowed>
void FilterCandidates(OcrCandidate* candidates, int count, uint32_t category, Allowed&& allowed) {
    int k = 0;
    while (k < count && !StopCode(candidates[k].code)) {
        if (allowed(candidates[k].code)) {
            ++k;
            continue;
        }
        std::memmove(&candidates[k], &candidates[k + 1], sizeof(OcrCandidate) * (count - k - 1));
        candidates[count - 1] = {0, 0xFFFF};
    }
    if (count > 0 && candidates[0].code == 0)
        candidates[0] = {static_cast<uint16_t>(category & 0x40000000 ? kOcrCodeRejectAll : kOcrCodeReject), 0xFFFF};
}

// The codes code_is_allowed accepts, as a table over all 65 536 codes, so
// that a page's candidates are looked up rather than searched for in the
// code list one by one. Null when memory runs out.
uint8_t* AllowedCodeTable(uint32_t category, const uint16_t* list, uint32_t list_count) {
    auto* table = static_cast<uint8_t*>(OCR_CALLOC(65536, 1));
    if (!table) return nullptr;
    for (uint32_t i = 0; list && i < list_count; ++i) table[list[i]] = 1;
    const DictionarySet& set = engine_dictionary_set();
    for (int d = 0; d < 3; ++d) {
        if (!(category & (0x10000u << d))) continue;
        for (const CharCategoriesCategoryRanges& c : kCategories)
            if (category & c.bit)
                for (int k = 0; k < c.key_count; ++k)
                    ForRange(d, c.keys[k], [&](uint32_t index) { table[set.code_list[index]] = 1; });
    }
    return table;
}

}  // namespace

void filter_candidates(OcrCandidate* candidates, int count, uint32_t category, const uint16_t* list,
                       uint32_t list_count) {
    FilterCandidates(candidates, count, category,
                     [&](uint16_t code) { return code_is_allowed(code, category, list, list_count) != 0; });
}

void filter_char_results(OcrCharResult* chars, int count, uint32_t category, const uint16_t* list,
                         uint32_t list_count) {
    if (!chars || count <= 0) return;
    uint8_t* table = AllowedCodeTable(category, list, list_count);
    for (int i = 0; i < count; ++i) {
        // A character already at a structural code is not a character.
        if (StopCode(chars[i].candidates[0].code)) continue;
        if (table)
            FilterCandidates(chars[i].candidates, 10, category, [&](uint16_t code) { return table[code] != 0; });
        else
            filter_candidates(chars[i].candidates, 10, category, list, list_count);
    }
    OCR_FREE(table);
}

AllowedClassBitmap* build_allowed_class_bitmap(const uint16_t* list, uint32_t list_count, const uint16_t* classes,
                                               uint32_t class_count, const GlobalData* global) {
    auto* bitmap = static_cast<AllowedClassBitmap*>(OCR_CALLOC(1, sizeof(AllowedClassBitmap)));
    if (!bitmap) return nullptr;
    bitmap->code_allowed = static_cast<uint8_t*>(OCR_CALLOC(65536, 1));
    bitmap->words = (class_count + 15) / 16;
    // The classifier ANDs these bits into its index bit sets, which span
    // index_words 32-bit words of the dictionary whatever the class count:
    // the bits cover both, the words past the classes staying 0.
    const DictionarySet& set = engine_dictionary_set();
    const uint32_t halves = std::max<uint32_t>({bitmap->words, 2u * set.index_words, 1u});
    bitmap->bits = static_cast<uint16_t*>(OCR_CALLOC(halves, sizeof(uint16_t)));
    if (!bitmap->code_allowed || !bitmap->bits) {
        free_allowed_class_bitmap(bitmap);
        return nullptr;
    }
    for (uint32_t i = 0; list && i < list_count && list[i]; ++i) bitmap->code_allowed[list[i]] = 1;
    auto mark = [&](uint32_t index) { bitmap->code_allowed[set.code_list[index]] = 1; };
    const int16_t flags = global ? global->dictionary_flags : 0;
    const uint32_t word = global ? global->category_word : 0;
    for (int d = 0; d < 3; ++d) {
        if (!(flags & (1 << d))) continue;
        for (const CharCategoriesCategoryRanges& c : kCategories)
            if (word & c.bit)
                for (int k = 0; k < c.key_count; ++k) ForRange(d, c.keys[k], mark);
    }
    if ((code_page_bits & kCodePageShiftJis) && !(flags & 0x8000) && global) {
        for (const CharCategoriesCategoryRanges& c : kCategories)
            if (global->second_category_word & c.bit)
                for (int k = 0; k < c.key_count; ++k) ForRange(0, c.keys[k], mark);
    }
    for (uint32_t i = 0; classes && i < class_count; ++i)
        if (bitmap->code_allowed[classes[i]]) bitmap->bits[i / 16] |= static_cast<uint16_t>(1u << (i % 16));
    return bitmap;
}

void free_allowed_class_bitmap(AllowedClassBitmap* bitmap) {
    if (!bitmap) return;
    OCR_FREE(bitmap->code_allowed);
    OCR_FREE(bitmap->bits);
    OCR_FREE(bitmap);
}

void substitute_punctuation(const uint16_t* list, uint32_t list_count, OcrCandidate* candidates, int count) {
    static constexpr uint16_t kCommaLike[] = {0x002C, 0x8143, 0x0027, 0x8166, 0x818C};
    static constexpr uint16_t kHyphenLike[] = {0x002D, 0x815D, 0x00B0, 0x815B, 0x815C, 0x817C, 0x88EA};
    uint16_t comma = 0, hyphen = 0;
    for (uint32_t i = 0; list && i < list_count; ++i) {
        if (list[i] == 0x002C || list[i] == 0x8143) comma = list[i];
        if (list[i] == 0x002D || list[i] == 0x815D) hyphen = list[i];
    }
    if (!comma && !hyphen) return;
    auto in = [](uint16_t code, const uint16_t* set, int n) {
        for (int i = 0; i < n; ++i)
            if (set[i] == code) return true;
        return false;
    };
    for (int k = 0; k < count; ++k) {
        OcrCandidate& c = candidates[k];
        if (InList(c.code, list, list_count)) continue;
        if (in(c.code, kCommaLike, 5)) c.code = comma;
        else if (in(c.code, kHyphenLike, 7)) c.code = hyphen;
    }
    checkchar_mark_unique_codes_line(candidates, count);
}

OCR_EXPORT int yobl_ocr_merge_category(uint32_t category, const uint16_t* codes, int code_count, uint32_t* merged_word,
                                       uint16_t** merged_list, int* merged_count) {
    if (!merged_word || !merged_list || !merged_count) return 1;
    if (*merged_list) {
        OCR_FREE(*merged_list);
        *merged_list = nullptr;
        *merged_word = 0;
        *merged_count = 0;
        return 1;
    }
    *merged_word = category;
    *merged_count = 0;
    if (code_count <= 0 || !codes) return 1;
    const DictionarySet& set = engine_dictionary_set();
    size_t capacity = static_cast<size_t>(code_count) + 1;
    for (int d = 0; d < 6; ++d) capacity += set.category_blocks[d][1];
    auto* out = static_cast<uint16_t*>(OCR_CALLOC(capacity, sizeof(uint16_t)));
    if (!out) return 0;
    size_t n = 0;
    // The horizontal ranges of each bit, in the export's order.
    auto merge_keys = [](const CharCategoriesCategoryRanges& c) { return c.bit == 0x10 || c.bit == 0x20 || c.bit == 0x40 ? 2 : 1; };
    for (int d = 0; d < 6; ++d) {
        const uint16_t* b = set.category_blocks[d];
        for (const CharCategoriesCategoryRanges& c : kCategories) {
            if (c.bit > 0x8000 || !(category & c.bit)) continue;
            for (int k = 0; k < merge_keys(c); ++k)
                for (uint32_t i = RangeStart(b, c.keys[k]); i < RangeEnd(b, c.keys[k]) && i < set.code_count; ++i)
                    if (n < capacity - 1) out[n++] = set.code_list[i];
        }
    }
    for (int j = 0; j < code_count && codes[j]; ++j) {
        bool found = false;
        for (int d = 0; d < 6 && !found; ++d) {
            const uint16_t* b = set.category_blocks[d];
            for (const CharCategoriesCategoryRanges& c : kCategories) {
                if (c.bit > 0x8000 || found || (*merged_word & c.bit)) continue;
                for (int k = 0; k < merge_keys(c) && !found; ++k)
                    for (uint32_t i = RangeStart(b, c.keys[k]); i < RangeEnd(b, c.keys[k]) && i < set.code_count; ++i)
                        if (set.code_list[i] == codes[j]) {
                            *merged_word |= c.bit;
                            found = true;
                            break;
                        }
            }
        }
    }
    for (int j = 0; j < code_count && codes[j] && n < capacity; ++j) out[n++] = codes[j];
    *merged_list = out;
    *merged_count = static_cast<int>(n);
    return 1;
}
