#include "ocr/Lineexe/Checkchar2.h"
#include "ocr/base/ArgumentChecks.h"

#include "ocr/Lineexe/Checkchar.h"
#include "ocr/Lineexe/LeastForms.h"
#include "ocr/Lineexe/OverhangSplit.h"
#include "ocr/base/LineRecords.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OcrRecords.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

const CasePair case_pairs_half[9] = {{'c', 'C', 764}, {'o', 'O', 756}, {'s', 'S', 756}, {'v', 'V', 738}, {'w', 'W', 741},
                                     {'x', 'X', 735}, {'z', 'Z', 741}, {'p', 'P', 0},   {'u', 'U', 0}};
const CasePair case_pairs_full[9] = {{0x8283, 0x8262, 771}, {0x828F, 0x826E, 771}, {0x8293, 0x8272, 771},
                                     {0x8296, 0x8275, 744}, {0x8297, 0x8276, 741}, {0x8298, 0x8277, 735},
                                     {0x829A, 0x8279, 735}, {0x8290, 0x826F, 0},   {0x8295, 0x8274, 0}};

namespace {

// Small and large kana with their size and position thresholds (thousandths),
// horizontal then vertical.
struct KanaRow {
    uint16_t small, large;
    int16_t h_size, h_pos, v_size, v_pos;
};
constexpr KanaRow kSmallKana[22] = {
    {0x829F, 0x82A0, 812, 137, 735, 203}, {0x82A1, 0x82A2, 0, 311, 788, 184},   {0x82A3, 0x82A4, 826, 134, 518, 378},
    {0x82A5, 0x82A6, 802, 138, 697, 217}, {0x82A7, 0x82A8, 773, 162, 800, 147}, {0x82C1, 0x82C2, 596, 303, 882, 69},
    {0x82E1, 0x82E2, 790, 205, 852, 110}, {0x82E3, 0x82E4, 805, 147, 778, 127}, {0x82E5, 0x82E6, 698, 227, 648, 201},
    {0x82EC, 0x82ED, 815, 164, 0, 642},   {0x8340, 0x8341, 697, 223, 807, 114}, {0x8342, 0x8343, 802, 148, 661, 182},
    {0x8344, 0x8345, 743, 144, 697, 217}, {0x8346, 0x8347, 541, 270, 775, 112}, {0x8348, 0x8349, 802, 165, 766, 159},
    {0x8362, 0x8363, 692, 202, 934, 135}, {0x8383, 0x8384, 977, 0, 855, 103},   {0x8385, 0x8386, 574, 276, 952, 15},
    {0x8387, 0x8388, 920, 0, 746, 91},    {0x838E, 0x838F, 0, 707, 0, 651},     {0x8395, 0x834A, 737, 200, 696, 170},
    {0x8396, 0x8350, 958, 0, 807, 98},
};
struct PairRow {
    uint16_t small, large;
    int16_t threshold;
};
constexpr PairRow kVoicedSmallKana[5] = {
    {0x82C1, 0x82C3, 596}, {0x8344, 0x8394, 743}, {0x8362, 0x8364, 692}, {0x8395, 0x834B, 737}, {0x8396, 0x8351, 958}};
constexpr PairRow kHalfSmallKana[12] = {{0xA7, 0xB1, 650}, {0xA8, 0xB2, 775}, {0xA9, 0xB3, 660}, {0xAA, 0xB4, 540},
                                        {0xAB, 0xB5, 660}, {0xAC, 0xD4, 775}, {0xAD, 0xD5, 610}, {0xAE, 0xD6, 610},
                                        {0xAF, 0xC2, 650}, {0xDC, 0xDC, 0},   {0xB6, 0xB6, 0},   {0xB9, 0xB9, 0}};
// Small kana of a column against their large forms by the ink's longer side
// over the column's width (thousandths): the small form below the bound.
constexpr PairRow kColumnKanaExtent[21] = {
    {0x829F, 0x82A0, 834}, {0x82A1, 0x82A2, 787}, {0x82A3, 0x82A4, 868}, {0x82A5, 0x82A6, 826}, {0x82A7, 0x82A8, 791},
    {0x82C1, 0x82C2, 774}, {0x82E1, 0x82E2, 858}, {0x82E3, 0x82E4, 885}, {0x82E5, 0x82E6, 855}, {0x8340, 0x8341, 772},
    {0x8342, 0x8343, 790}, {0x8344, 0x8345, 829}, {0x8346, 0x8347, 820}, {0x8348, 0x8349, 833}, {0x8362, 0x8363, 777},
    {0x8383, 0x8384, 862}, {0x8385, 0x8386, 862}, {0x8387, 0x8388, 683}, {0x838E, 0x838F, 726}, {0x8395, 0x834A, 824},
    {0x8396, 0x8350, 813}};
int16_t ColumnKanaBound(uint16_t code) {
    for (const PairRow& r : kColumnKanaExtent)
        if (code == r.small || code == r.large) return r.threshold;
    return 0;
}

float Thousandths(int t) { return static_cast<float>(t) / 1000.0f; }

bool Checkchar2In(uint16_t c, uint16_t lo, uint16_t hi) { return c >= lo && c <= hi; }
bool Checkchar2OneOf(uint16_t c, std::initializer_list<uint16_t> set) { return std::find(set.begin(), set.end(), c) != set.end(); }
bool Hiragana(uint16_t c) { return Checkchar2In(c, 0x829F, 0x82F1); }
bool Katakana(uint16_t c) { return Checkchar2In(c, 0x8340, 0x8396); }
bool HalfKana(uint16_t c) { return Checkchar2In(c, 0xA6, 0xDD); }
bool Kanji1(uint16_t c) { return Checkchar2In(c, 0x889F, 0x9872); }
bool Kanji(uint16_t c) { return Checkchar2In(c, 0x889F, 0xEAA1); }
// The marks that end a phrase in Japanese text: 、 。 ） 」 』 in either
// writing (their column forms under the internal codes).
bool PhraseEnd(uint16_t c) {
    return Checkchar2OneOf(c, {0x8141, 0x8142, 0x816A, 0x8176, 0x8178, 0x2E21, 0x2E22, 0x2E34, 0x2E40, 0x2E42});
}

// The opening brackets （ 「 『 in either writing.
bool PhraseStart(uint16_t c) { return Checkchar2OneOf(c, {0x8169, 0x8175, 0x8177, 0x2E33, 0x2E3F, 0x2E41}); }

// The kanji numerals 〇 一 二 ... 九 十 百 千 万.
bool KanjiNumeral(uint16_t c) {
    return Checkchar2OneOf(c, {0x815A, 0x88EA, 0x93F1, 0x8E4F, 0x8E6C, 0x8CDC, 0x985A, 0x8EB5, 0x94AA, 0x8BE3, 0x8F5C,
                               0x9553, 0x90E7, 0x969C});
}

// A katakana of either width or a long vowel mark of either writing.
bool KatakanaContext(uint16_t c) {
    return Katakana(c) || Checkchar2In(c, 0xA6, 0xDF) || c == 0x815B || c == 0xB0 || c == 0x2E27;
}
// A kana after which a small ゃ ゅ ょ (katakana: ャ ュ ョ) may stand: the
// i-row with its voiced forms, and for katakana フ テ デ ヴ as well.
bool YoonBefore(uint16_t c, bool katakana) {
    if (katakana)
        return Checkchar2OneOf(c, {0x834C, 0x834D, 0x8356, 0x8357, 0x8360, 0x8361, 0x836A, 0x8371, 0x8372, 0x8373,
                                   0x837E, 0x838A, 0x8374, 0x8365, 0x8366, 0x8394});
    return Checkchar2OneOf(c, {0x82AB, 0x82AC, 0x82B5, 0x82B6, 0x82BF, 0x82C0, 0x82C9, 0x82D0, 0x82D1, 0x82D2, 0x82DD,
                               0x82E8});
}
// The codes a column's upright ー may be read as first: ｌ Ｉ ｜ l I |.
bool UprightStroke(uint16_t c) { return Checkchar2OneOf(c, {0x828C, 0x8268, 0x8162, 0x6C, 0x49, 0x7C}); }
// The rings a column's 〇 reads as: ○ ◯ Ｏ and 〇 itself.
bool Circle(uint16_t c) { return Checkchar2OneOf(c, {0x819B, 0x81FC, 0x826E, 0x815A}); }
bool FullDigit(uint16_t c) { return Checkchar2In(c, 0x824F, 0x8258); }
bool FullLetter(uint16_t c) { return Checkchar2In(c, 0x8260, 0x829A); }
bool FullSmall(uint16_t c) { return Checkchar2In(c, 0x8281, 0x829A); }
bool Digit(uint16_t c) { return Checkchar2In(c, '0', '9') || FullDigit(c); }
bool Letter(uint16_t c) { return Checkchar2In(c, 0x41, 0x7A) || FullLetter(c); }
bool SmallLetter(uint16_t c) { return Checkchar2In(c, 0x61, 0x7A) || FullSmall(c); }
bool SmallVowel(uint16_t c) {
    const uint16_t a = FullSmall(c) ? static_cast<uint16_t>(c - 0x8281 + 'a') : c;
    return Checkchar2OneOf(a, {'a', 'e', 'i', 'o', 'u', 'y'});
}
bool VoicedHalf(uint16_t c) { return checkchar_is_voiced_half_kana(c) != 0; }

// A neighbour whose ink sits in the middle of its cell: a letter or digit
// of either width, or a half-width symbol (brackets and Japanese
// punctuation sit at a side of their cells). The space is the context a
// word gap leaves after such a character.
bool LatinNeighbour(uint16_t c) { return Checkchar2In(c, 0x20, 0x7E) || FullDigit(c) || FullLetter(c); }
uint32_t Checkchar2Mask(const RecognitionWork* w) { return w && w->global ? w->global->category_word : 0; }
uint16_t Prev(const RecognitionWork* w) { return w ? w->prev_code : CODE_NONE; }

// The half-width (full-width) category bit of a result code.
uint32_t HalfBit(uint16_t c) {
    if (Checkchar2In(c, '0', '9')) return CAT_HALF_DIGIT;
    if (Checkchar2In(c, 'A', 'Z')) return CAT_HALF_UPPER;
    if (Checkchar2In(c, 'a', 'z')) return CAT_HALF_LOWER;
    return CAT_HALF_SYMBOL;
}
uint32_t FullBit(uint16_t c) {
    if (FullDigit(c)) return CAT_FULL_DIGIT;
    if (Checkchar2In(c, 0x8260, 0x8279)) return CAT_FULL_UPPER;
    if (FullSmall(c)) return CAT_FULL_LOWER;
    return CAT_FULL_SYMBOL;
}

// The character's measures against its frame and the nominal size.
struct Measures {
    float wr, hr, left, top, cw, ch;
    bool narrow() const { return cw <= 0.9f; }
    bool tall() const { return ch > 0.9f; }
};
float Ratio(float a, float b) { return b != 0 ? a / b : 0.0f; }
Measures Measure(int x1, int y1, int x2, int y2, const int16_t* f, int size) {
    const float fw = static_cast<float>(f[2] - f[0] + 1), fh = static_cast<float>(f[3] - f[1] + 1);
    const float s = static_cast<float>(size);
    return {Ratio(static_cast<float>(x2 - x1 + 1), fw), Ratio(static_cast<float>(y2 - y1 + 1), fh),
            Ratio(static_cast<float>(x1 - f[0]), fw),   Ratio(static_cast<float>(y1 - f[1]), fh),
            Ratio(fw, s),                               Ratio(fh, s)};
}

// A result for narrow and for wide cells, each under its category bit.
struct Picker {
    uint16_t code;
    bool narrow;
    uint32_t mask;
    uint16_t operator()(uint16_t n, uint16_t w) const {
        if (narrow) return (mask & HalfBit(n)) ? n : code;
        return (mask & FullBit(w)) ? w : code;
    }
    uint16_t If(uint32_t bit, uint16_t r) const { return (mask & bit) ? r : code; }
};

int Runs(const uint8_t* image, int image_width, int x1, int y1, int x2, int y2) {
    const int stride = (image_width + 7) / 8;
    int runs = 0;
    for (int x = x1; x <= x2; ++x) {
        bool above = false;
        for (int y = y1; y <= y2; ++y) {
            const bool black = image[static_cast<ptrdiff_t>(y) * stride + (x >> 3)] >> (7 - (x & 7)) & 1;
            if (black && !above) ++runs;
            above = black;
        }
    }
    return runs;
}

// The black runs along each row of the box, summed (Runs counts them down
// each column).
int RowRuns(const uint8_t* image, int image_width, int x1, int y1, int x2, int y2) {
    const int stride = (image_width + 7) / 8;
    int runs = 0;
    for (int y = y1; y <= y2; ++y) {
        const uint8_t* row = image + static_cast<ptrdiff_t>(y) * stride;
        bool left = false;
        for (int x = x1; x <= x2; ++x) {
            const bool black = row[x >> 3] >> (7 - (x & 7)) & 1;
            if (black && !left) ++runs;
            left = black;
        }
    }
    return runs;
}

// Whether the white of the box x1..x2, y1..y2 all reaches the box's edge:
// no hole closed by ink, as in a G or C and not in an O. Boxes over 64
// pixels a side are taken as closed (no verdict).
bool OpenInside(const uint8_t* image, int image_width, int x1, int y1, int x2, int y2) {
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    if (w < 3 || h < 3 || w > 64 || h > 64) return false;
    const int stride = (image_width + 7) / 8;
    uint8_t seen[64 * 64];  // 0 white unseen, 1 black, 2 white reached from the edge
    int stack[64 * 64];
    int top = 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = image + static_cast<ptrdiff_t>(y1 + y) * stride;
        for (int x = 0; x < w; ++x) {
            const int px = x1 + x;
            seen[y * 64 + x] = static_cast<uint8_t>(row[px >> 3] >> (7 - (px & 7)) & 1);
        }
    }
    const auto push = [&](int x, int y) {
        uint8_t& v = seen[y * 64 + x];
        if (v == 0) v = 2, stack[top++] = y * 64 + x;
    };
    for (int x = 0; x < w; ++x) push(x, 0), push(x, h - 1);
    for (int y = 0; y < h; ++y) push(0, y), push(w - 1, y);
    while (top > 0) {
        const int at = stack[--top], x = at % 64, y = at / 64;
        if (x > 0) push(x - 1, y);
        if (x + 1 < w) push(x + 1, y);
        if (y > 0) push(x, y - 1);
        if (y + 1 < h) push(x, y + 1);
    }
    for (int y = 1; y + 1 < h; ++y)
        for (int x = 1; x + 1 < w; ++x)
            if (seen[y * 64 + x] == 0) return false;
    return true;
}

bool Capital(uint16_t c) { return Checkchar2In(c, 0x41, 0x5A) || Checkchar2In(c, 0x8260, 0x8279); }

struct Context {
    uint16_t prev;
    bool has_next;
    uint16_t next;
    int tight_gap;  // the smaller ink gap to the boxes beside it, -1 unknown
    int pitch;      // the smaller distance between its centre and theirs, doubled
    int kanji_pitch = -1;   // in a line, the smaller distance between its centre and a kanji's beside it, doubled
    int kanji_span = -1;    // in a line between two kanji, the distance between their centres, doubled
    int edge_kana_pitch = -1;  // at a line's start or end, the distance to the one neighbour, a kana, doubled
    int column_pitch = -1;  // in a column, half the distance between the centres of the boxes before and after
    int column_offset = 0;  // in a column, its centre's distance from the midpoint of theirs, doubled
    bool digit_at_edge = false;  // in a line, at its start or end with a half-width digit as the one neighbour
    uint16_t after_next = 0;     // the first code of the character after the next one, 0 if none
};

// The half-width letter, or its full-width twin when only that width is
// allowed (the width step decides the width afterwards).
uint16_t AllowedLetter(uint16_t half, uint16_t code, uint32_t mask) {
    if (mask & HalfBit(half)) return half;
    const uint16_t full = static_cast<uint16_t>(half >= 'a' ? 0x8281 + (half - 'a') : 0x8260 + (half - 'A'));
    return (mask & FullBit(full)) ? full : code;
}

// Letters of English words in a Japanese line that the classifier takes for
// symbols: an upright stroke is a bar, l or I to it, and a v or U a logical
// or or a union. The letters beside them decide: I before a capital (IT,
// TIFF) or after one at the end of a word (UI), l after a capital before a
// small letter (Ultra, Plan), I for a bar that begins a word before small
// letters (Image). ∨ and ∪ beside a letter are v and u after a small
// letter, V and U otherwise (Korvane, USB). A stroke after a digit or a small
// letter is left to the symbol rules.
uint16_t StrokeAmongLetters(uint16_t c, uint16_t prev, const Context& cx, float hr, uint32_t mask) {
    const uint16_t next = cx.has_next ? cx.next : uint16_t{0};
    if (Checkchar2OneOf(c, {0x49, 0x6C, 0x7C, 0x8162, 0x8268, 0x828C})) {
        if (hr < 0.6f || SmallLetter(prev) || Digit(prev)) return c;
        const bool bar = c == 0x7C || c == 0x8162;
        if (Capital(next) || (Capital(prev) && !Letter(next) && !Digit(next))) return AllowedLetter('I', c, mask);
        if (Capital(prev) && SmallLetter(next)) return AllowedLetter('l', c, mask);
        if (bar && !Letter(prev) && SmallLetter(next)) return AllowedLetter('I', c, mask);
        // No English word opens with l before a consonant (Image, Internet,
        // Input read lmage, lnternet) or a slash (I/O): a stroke that opens a
        // word there is I. Before a vowel l stands (link, login).
        const bool consonant = SmallLetter(next) && !SmallVowel(next);
        if (!Letter(prev) && (consonant || Checkchar2OneOf(next, {0x2F, 0x815E}))) return AllowedLetter('I', c, mask);
        return c;
    }
    if (c == 0x81C9 || c == 0x81BE) {
        if (!Letter(prev) && !Letter(next)) return c;
        const uint16_t capital = c == 0x81C9 ? 'V' : 'U';
        return AllowedLetter(SmallLetter(prev) ? static_cast<uint16_t>(capital + 0x20) : capital, c, mask);
    }
    return c;
}

// Rules of a column that take the next character (the path form):
// - へ and ヘ are drawn alike, and the script rule makes ヘ of へ after any
//   katakana, so the particle after a katakana word (スタッフへ, センターへ)
//   came back as the katakana in every face. A ヘ after katakana that no
//   katakana, long vowel mark or bar follows ends the word: the particle へ.
//   The end of a column counts as such an end (a column breaks anywhere).
// - ＋ and 十 are one cross to the classifier, and ＋ became 十 only after
//   a kanji: the 十 of 十二月 after a comma or of 十二本 after a katakana
//   came back ＋. Beside a kanji numeral a cross in a column is 十, and
//   before ニ, which the classifier puts first for the 二 after it, and
//   before any kanji (（金）十時): a column's text puts no plus there. So
//   before the turned ｜, the classifier's first for the 一 of 十一時.
// - ⌒ is the turned （ of a column to the classifier; a column's text does
//   not print the arc, so it is the opening bracket's column form.
uint16_t ColumnContext(uint16_t c, uint16_t prev, const Context& cx, uint32_t mask) {
    const uint16_t next = cx.has_next ? cx.next : uint16_t{0};
    if (c == 0x8377 && (mask & CAT_HIRAGANA) && (Katakana(prev) || prev == 0x815B || prev == 0x2E27) &&
        !(KatakanaContext(next) || Checkchar2OneOf(next, {0x2E29, 0x2E2C, 0x8162, 0x815C, 0x815D})))
        return 0x82D6;
    if (c == 0x817B && (mask & CAT_KANJI) &&
        (KanjiNumeral(prev) || KanjiNumeral(next) || next == 0x836A || next == 0x2E2C || Kanji(next)))
        return 0x8F5C;
    if (c == 0x81DC && (mask & CAT_FULL_SYMBOL)) return 0x2E33;
    // The turned － has no template of its own, and a column's upright bar
    // read as the turned ー or ‐, ｜, Ｉ or ｌ: between the numbers of a
    // telephone or account number (〇三－三二二三) or after a model's letters
    // before its number (ＭＬ－二三〇四) it is the minus. The next code is
    // the classifier's, which puts ニ first for 二, a circle for 〇 and the
    // turned ｜ for 一 (五五五五－一二三四).
    // At a column's end (ＡＢ－ | ２０３９４８ as the wrap left it) the number
    // goes on in the next column: a bar there after the letters or figures
    // of a number is the minus as well.
    const auto number = [](uint16_t k) { return KanjiNumeral(k) || Digit(k); };
    if (Checkchar2OneOf(c, {0x2E27, 0x2E29, 0x8162, 0x8268, 0x828C, 0x815B, 0x815D}) &&
        (mask & CAT_FULL_SYMBOL) && (number(prev) || Capital(prev)) &&
        (number(next) || next == 0x836A || Circle(next) || next == 0x2E2C || !cx.has_next))
        return 0x2E28;
    // The hyphen of a number in Arabic digits (０３－１２３４, ＡＢ－２０２４)
    // has no column form and stands flat as in a line; the classifier takes it
    // for the turned ｜ or for 一, and no column's text prints either between
    // Arabic digits. Kanji numerals keep their 一 (五五五五－一二三四).
    if (Checkchar2OneOf(c, {0x2E2C, 0x88EA}) && (mask & CAT_FULL_SYMBOL) && (Digit(prev) || Capital(prev)) &&
        (Digit(next) || Checkchar2OneOf(next, {0x826E, 0x828F})))
        return 0x2E28;
    // The comma of an amount in Arabic digits (１２，３４５) stands at the
    // lower left of its cell as in a line, where a column's own comma stands at
    // the upper right; the classifier takes it for ’.
    if ((c == 0x8166 || c == 0x2E30) && (mask & CAT_FULL_SYMBOL) && Digit(prev) && Digit(next)) return 0x8143;
    return c;
}

// Rules of a line that take the next character (the path form): the flat
// bars of numbers. Every flat bar normalises to the same features, and the
// bar row makes 一 of a wide-celled bar after any kanji, so the minus of a
// telephone number in kanji numerals (〇三－五五五五－一二三四) came back 一;
// after a colon, a wave dash or 〇 it made the minus, so 作業費：一式,
// （火）～一月 and 〇一二〇 came back with －. The ink tells them apart: 一
// spans 0.86-1.0 of the line's size in every face, the full-width minus
// 0.71-0.84; in its cell 一 spans from 0.9, the minus up to 0.87 (a line
// with a tall box in it has a larger size, so the cell must agree). Between
// two numbers a bar under 0.85 of the size and 0.89 of its cell is the minus;
// after those marks and after the minus a bar from 0.85 of the size is 一
// (a ー there as well: no katakana word begins with it).
uint16_t LineNumberBars(uint16_t c, uint16_t prev, const Context& cx, uint32_t mask, float ink, float in_cell) {
    if (!Checkchar2OneOf(c, {0x2D, 0x815B, 0x815D, 0x817C, 0x88EA})) return c;
    const uint16_t next = cx.has_next ? cx.next : uint16_t{0};
    // The codes beside it are the classifier's: ニ for 二, ＋ for 十, a
    // circle for 〇, a bar for 一, a half-width colon for the colon.
    const bool number_next = KanjiNumeral(next) || Circle(next) || next == 0x836A || next == 0x817B ||
                             Checkchar2OneOf(next, {0x2D, 0x815B, 0x815D, 0x817C, 0x8151});
    if (c != 0x815B && (mask & CAT_FULL_SYMBOL) && (KanjiNumeral(prev) || Circle(prev)) && number_next && ink < 0.85f &&
        in_cell < 0.89f)
        return 0x817C;
    if ((mask & CAT_KANJI) && (Checkchar2OneOf(prev, {0x8146, 0x3A, 0x8160, 0x817B, 0x817C}) || Circle(prev)) &&
        ink >= 0.85f)
        return 0x88EA;
    return c;
}

// A ー read as the kanji 一, a minus, an underscore or a column's hyphen before
// a katakana (、ローラー read 口一ラー in IPA Gothic at 10 pt, □－ラー in VL
// Gothic; the bar first read ＿ in IPA Gothic, VL Gothic and Noto Sans CJK JP
// Thin at 11 pt and Noto Sans CJK JP Regular and Light at 12, the column's
// ‐ in Noto Sans CJK JP Thin at 12 and 13): the bar is the long vowel mark of
// a katakana word, so the box before it opens the word.
bool BarBeforeKatakana(const Context& cx) {
    return cx.has_next && Checkchar2OneOf(cx.next, {0x88EA, 0x817C, 0x815D, 0x2D, 0x8151, 0x5F, 0x2E29}) &&
           Katakana(cx.after_next);
}

// The kanji of counts and dates that follow a number: 階 台 個 枚 回 件 名 本
// 品 人 種 年 月 日 時 分 割 歳 週 億 兆.
bool Counter(uint16_t c) {
    return Checkchar2OneOf(c, {0x8A4B, 0x91E4, 0x8CC2, 0x9687, 0x89F1, 0x8C8F, 0x96BC, 0x967B, 0x9569, 0x906C, 0x8EED,
                               0x944E, 0x8C8E, 0x93FA, 0x8E9E, 0x95AA, 0x8A84, 0x8DCE, 0x8F54, 0x89AD, 0x929B});
}

// Whether a character stands in a run of kanji numerals: beside a numeral of
// two strokes or more (一 may be a bar or a long vowel mark), or before the
// classifier's ＋ for 十 or a counter. The next code is the classifier's.
bool NumeralRun(uint16_t prev, const Context& cx) {
    const auto firm = [](uint16_t k) { return KanjiNumeral(k) && k != 0x88EA; };
    return firm(prev) || (cx.has_next && (firm(cx.next) || cx.next == 0x817B || Counter(cx.next)));
}

// The codes the classifier gives a ring of a line: 〇 ○ ◯ and the letter O
// of either width and case.
bool LineRing(uint16_t c) { return Checkchar2OneOf(c, {0x815A, 0x819B, 0x81FC, 0x826E, 0x828F, 0x4F, 0x6F}); }
// Whether the next character is a ring before a kanji numeral or the ニ the
// classifier gives 二: the 〇 of a year after its first 二 (二〇二六年), which
// the classifier may read as a letter O. The codes are the classifier's.
bool RingBeforeNumeral(const Context& cx) {
    return cx.has_next && LineRing(cx.next) && (KanjiNumeral(cx.after_next) || cx.after_next == 0x836A);
}

uint16_t Decide(int x1, int y1, int x2, int y2, const int16_t* frame, const CandidatePair* list, int kind, int n,
                int size, const uint8_t* image, int image_width, RecognitionWork* work, bool path, const Context& cx) {
    uint16_t c = list[0].code;
    if (c == 0 || c == CODE_REJECT) return c;
    const uint32_t mask = Checkchar2Mask(work);
    const uint16_t prev = cx.prev;
    const Measures m = Measure(x1, y1, x2, y2, frame, size);
    bool final_step = false;

    // A kana's size in a column: see the size check of step 5.
    const auto column_extent = [&] {
        return Ratio(static_cast<float>(std::max(x2 - x1, y2 - y1) + 1), static_cast<float>(frame[2] - frame[0] + 1)) +
               (cx.column_pitch > 0
                    ? 0.5f * Ratio(static_cast<float>(cx.column_offset), static_cast<float>(cx.column_pitch))
                    : 0.0f);
    };
    // 工 after a katakana word and before a kanji (リニューアル工事): the rule
    // below makes エ of every 工 after katakana, and in a column the
    // classifier puts either first for either. A katakana word hardly ends
    // in a large エ before a kanji, so in a column (the path form, which
    // knows the next character) a 工 there stays 工, and an エ of full size
    // with 工 close behind it is 工. A next code that is itself a kanji
    // look-alike of a katakana (口 for ロ, 力 for カ) may go on the word.
    const bool kana_look_alike_next =
        Checkchar2OneOf(cx.next, {0x93F1, 0x8CFB, 0x8D48, 0x975B, 0x97CD, 0x966D, 0x88EA, 0x94AA});
    const bool column_work = kind == 2 && path && c == list[0].code && (c == 0x8D48 || c == 0x8347) &&
                             (mask & CAT_KANJI) && KatakanaContext(prev) && cx.has_next && Kanji(cx.next) &&
                             !kana_look_alike_next && checkchar_small_kana_by_extent(0x8347, column_extent()) == 0x8347;
    if (column_work) {
        bool work_behind = c == 0x8D48;
        for (int i = 1; !work_behind && i < n && list[i].code; ++i)
            if (list[i].code == 0x8D48) {
                work_behind = list[i].dist <= 1.3 * list[0].dist;
                break;
            }
        if (work_behind) {
            c = 0x8D48;
            final_step = true;
        }
    }
    // 1. Kanji look-alikes.
    if (!final_step && (path ? Kanji(c) : Kanji1(c))) {
        const bool prev_kana = Katakana(prev) || prev == 0x815B || prev == 0x2E27 || (path && HalfKana(prev));
        const bool kana_on = path ? (mask & (CAT_FULL_KATAKANA | CAT_HALF_KATAKANA)) != 0 : (mask & CAT_FULL_KATAKANA) != 0;
        if ((mask & CAT_FULL_KATAKANA) && c == 0x966D) {
            c = 0x8367;
            final_step = true;
        } else if (prev_kana && kana_on) {
            constexpr uint16_t kLookAlikes[][2] = {
                {0x93F1, 0x836A}, {0x8CFB, 0x838D}, {0x8D48, 0x8347}, {0x975B, 0x835E}, {0x97CD, 0x834A}};
            final_step = c != 0x88EA;
            for (const auto& p : kLookAlikes)
                if (c == p[0]) c = p[1];
        } else if (path && c == 0x9E48) {
            if (!(cx.has_next && (cx.next == 0x82AD || cx.next == 0x82ED))) c = 0x93FA;
            final_step = true;
        }
    }
    // The katakana ニ and the kanji 二 are the same two bars to the classifier
    // (二 within 1-9% of ニ's distance in the training faces), and the rule
    // above makes ニ only after katakana; nothing made 二 of a ニ among kanji
    // and digits, so dates and amounts in kanji numerals came back with ニ.
    // A ニ with 二 close behind it and no katakana on either side is 二;
    // between two kanji that neither are numerals nor stand beside them in
    // dates and counts (a lone katakana there is as likely as 二) only a
    // near tie. A kai (brush) face draws 二 with a short upper stroke over a
    // long lower one, as ニ is drawn, and 二 came at 1.8 times ニ's distance
    // (cwTeX Kai): in a run of numerals, beside a numeral of two strokes or
    // more or before a counter, 億 or 兆, no lone ニ stands in prose, so 二
    // may lie further behind there, within 2.5 times, as for 八 and 〇 below.
    // In a column (the path form) two more: a ニ after no katakana is no
    // katakana context for the one before it (三二二三 and 第二二三号 came
    // back ニニ, each ニ keeping the other), and after a katakana word a ニ
    // before a kanji numeral, a digit, a counter or a date's kanji is 二
    // (スキャナ二十三台, ビル二階; the next code is the classifier's, which
    // may put ＋ first for 十): a katakana word hardly ends in ニ there. The
    // look-alike rule above makes ニ of every 二 after katakana; here a 二
    // read first counts as close behind.
    const bool column_number = kind == 2 && path && cx.has_next;
    const bool next_is_number =
        column_number && (KanjiNumeral(cx.next) || Digit(cx.next) || cx.next == 0x817B ||
                          Checkchar2OneOf(cx.next, {0x8A4B, 0x91E4, 0x8CC2, 0x9687, 0x89F1, 0x8C8F, 0x96BC, 0x967B,
                                                    0x9569, 0x906C, 0x8EED, 0x944E, 0x8C8E, 0x93FA}));
    const bool next_katakana =
        cx.has_next && KatakanaContext(cx.next) &&
        !(column_number && cx.next == 0x836A && !KatakanaContext(prev));
    if (c == 0x836A && (mask & CAT_KANJI) && (!KatakanaContext(prev) || next_is_number) && !next_katakana) {
        const auto plain_kanji = [](uint16_t k) {
            return Kanji(k) && !KanjiNumeral(k) && !Checkchar2OneOf(k, {0x944E, 0x8C8E, 0x93FA, 0x91E6, 0x89F1, 0x8D86});
        };
        const bool among_kanji = plain_kanji(prev) && cx.has_next && plain_kanji(cx.next);
        const double ratio = NumeralRun(prev, cx) || RingBeforeNumeral(cx) ? 2.5 : among_kanji ? 1.05 : 1.2;
        if (next_is_number && list[0].code == 0x93F1) {
            c = 0x93F1;
            final_step = true;
        }
        for (int i = 1; c == 0x836A && i < n && list[i].code; ++i)
            if (list[i].code == 0x93F1) {
                if (list[i].dist <= ratio * list[0].dist) {
                    c = 0x93F1;
                    final_step = true;
                }
                break;
            }
    }
    // The faces of Chinese design part the two strokes of 八 as ハ does, and
    // the classifier put ハ first (八 behind at 1.5-1.9 times its distance
    // in Noto Sans CJK SC), which no rule took back: 二十八名, 四十八万円 and
    // 午前八時 came back with ハ. A ハ with 八 behind it within 2.5 times its
    // distance, no katakana on either side, beside a kanji numeral, after 第
    // or before a counter or a date's kanji is 八: no katakana word stands
    // there as a lone ハ. The next code is the classifier's (＋ for 十).
    // A kai (brush) face joins the two strokes of 八 under a shallow peak,
    // and the classifier put ヘ first far from every template (2,888 in cwTeX
    // Kai at 11 pt, its own へ at 509), with no 八 among its codes: 二十八名
    // and 午前八時 came back with へ. A ヘ, へ or ﾍ read that poorly (from
    // 1,500) in a run of numerals or before a counter is 八: the particle
    // へ reads near its template and does not stand between a numeral and a
    // counter.
    if (Checkchar2OneOf(c, {0x8377, 0x82D6, 0xCD}) && (mask & CAT_KANJI) && list[0].dist >= 1500 &&
        !KatakanaContext(prev) && !(cx.has_next && KatakanaContext(cx.next)) && NumeralRun(prev, cx)) {
        c = 0x94AA;
        final_step = true;
    }
    if (c == 0x836E && (mask & CAT_KANJI) && !KatakanaContext(prev) && !(cx.has_next && KatakanaContext(cx.next))) {
        const bool numeral_next =
            cx.has_next && (KanjiNumeral(cx.next) || cx.next == 0x817B ||
                            Checkchar2OneOf(cx.next, {0x8A4B, 0x91E4, 0x8CC2, 0x9687, 0x89F1, 0x8C8F, 0x96BC, 0x967B,
                                                      0x9569, 0x906C, 0x8EED, 0x944E, 0x8C8E, 0x93FA, 0x8E9E, 0x95AA,
                                                      0x8A84, 0x8DCE, 0x8F54}));
        if (KanjiNumeral(prev) || prev == 0x91E6 || numeral_next)
            for (int i = 1; i < n && list[i].code; ++i)
                if (list[i].code == 0x94AA) {
                    if (list[i].dist <= 2.5 * list[0].dist) {
                        c = 0x94AA;
                        final_step = true;
                    }
                    break;
                }
    }
    // The reverse inside a katakana word: a handwriting face's バ, its mark
    // joined to the right stroke, came back 八 (カバー in Konatu's columns at
    // 10 pt, バ behind at 1.05 times its distance). The kanji stands in no
    // katakana word: 八 after a katakana and before one or the long vowel
    // mark (a column's upright one as well) is the ハ, バ or パ behind it
    // within 1.5 times its distance.
    if (c == 0x94AA && (mask & CAT_FULL_KATAKANA) && Katakana(prev) && cx.has_next &&
        (KatakanaContext(cx.next) || (kind == 2 && UprightStroke(cx.next))))
        for (int i = 1; i < n && list[i].code; ++i)
            if (Checkchar2OneOf(list[i].code, {0x836E, 0x836F, 0x8370})) {
                if (list[i].dist <= 1.5 * list[0].dist) {
                    c = list[i].code;
                    final_step = true;
                }
                break;
            }
    // The kanji zero 〇 and the circles ○ ◯ are one ring to the classifier,
    // which put a circle first for the 〇 of some faces; no rule made 〇 of a
    // circle, so 二〇二七 came back with ◯. A circle with 〇 close behind it
    // beside a kanji numeral is 〇. In a column, where a Latin letter stands
    // upright in full width, the full-width Ｏ as well (二〇二七 as 二Ｏ二七,
    // 〇 at 1.4 times Ｏ's distance): beside a kanji numeral it is 〇.
    // In a column (the path form) also a circle after a comma or a number's
    // minus before another circle: the 〇 of an amount after its comma
    // (九八、〇〇〇) or of a postal code after its minus (一〇〇－〇〇〇五) stood
    // beside the mark and a circle, and each circle kept the next one.
    // In a line the full-width Ｏ beside a kanji numeral as well (二〇二七 as
    // 二Ｏ二七 in the gothic faces at 12 pt), and a circle before a flat bar,
    // which stands for 一 or a number's minus there (：〇一二〇 read ：◯ー二〇,
    // 一〇〇－〇〇〇五): the classifier's code for the bar after it is no
    // numeral. A Ｏ after a letter keeps its letter (ＰＯ－１２).
    // The handwriting-like faces draw 〇 as a loose round ring, which the
    // classifier holds nearer the circle or the letter O than 〇 (〇 at 1.5
    // times ○'s distance in Konatu, at 1.8-2.2 times Ｏ's in Yusei Magic),
    // so 二〇二六 and 二〇〇 came back with ○ or Ｏ in lines and columns. Beside
    // a numeral of two or more strokes (一 may be a bar or a long vowel
    // mark) no circle or letter stands in prose, so 〇 may lie further
    // behind there, within 2.5 times, as for 八 above.
    // A kai (brush) face draws 〇 as a round ring much like its letter O, and
    // the classifier put the letter first (ｏ or Ｏ, 〇 at 2.4-2.6 times its
    // distance) in 二〇二六年, whose first 二 it read ニ: the ring had no kanji
    // numeral beside it, and 二 no numeral run. A ring, or a letter O of
    // either width and case, between kanji numerals or the ニ the classifier
    // gives 二 (not between two 一, which may be bars) stands for no letter
    // in Japanese prose: 〇 may lie within 3 times there.
    const auto firm_numeral = [](uint16_t k) { return KanjiNumeral(k) && k != 0x88EA; };
    const auto numeral_like = [](uint16_t k) { return KanjiNumeral(k) || k == 0x836A; };
    const bool between_numerals = (mask & CAT_KANJI) && cx.has_next && numeral_like(prev) && numeral_like(cx.next) &&
                                  !(prev == 0x88EA && cx.next == 0x88EA);
    const bool letter_o = (c == 0x826E && (kind == 2 || (mask & CAT_KANJI))) ||
                          (between_numerals && Checkchar2OneOf(c, {0x828F, 0x4F, 0x6F}));
    const bool firm_beside = firm_numeral(prev) || (cx.has_next && firm_numeral(cx.next));
    const bool column_zeros = kind == 2 && path && cx.has_next && Circle(cx.next) &&
                              Checkchar2OneOf(prev, {0x8141, 0x8143, 0x2E21, 0x2E23, 0x2E28, 0x817C});
    const bool bar_next = path && cx.has_next && (c != 0x826E || !Letter(prev)) &&
                          Checkchar2OneOf(cx.next, {0x2D, 0x815B, 0x815D, 0x817C, 0x2E27, 0x2E28, 0x2E2C});
    if ((c == 0x819B || c == 0x81FC || letter_o) && (mask & CAT_FULL_SYMBOL) &&
        (KanjiNumeral(prev) || (cx.has_next && KanjiNumeral(cx.next)) || column_zeros || bar_next ||
         between_numerals)) {
        for (int i = 1; i < n && list[i].code; ++i)
            if (list[i].code == 0x815A) {
                if (list[i].dist <= (between_numerals ? 3.0 : firm_beside ? 2.5 : letter_o ? 1.5 : 1.3) * list[0].dist) {
                    c = 0x815A;
                    final_step = true;
                }
                break;
            }
    }
    // In a column the classifier takes the katakana エ and the kanji 工 for
    // each other either way (the second within 1.04-1.24 of the first's
    // distance), and the rule above makes エ only after katakana: the エ that
    // opens a katakana word after a kana or a comma (、エアコン, はエクセル)
    // came back as 工, and 工 before a kanji after a kana (した工夫) as エ. A
    // 工 with エ close behind it, before a katakana and after no kanji (加工デ
    // stays), is エ; an エ of full size with 工 close behind it, before a
    // kanji and after no katakana, is 工. A kana that the rule above made of
    // a kanji after katakana still takes the column's size check below (the
    // small ェ of チェック read as 工 came back as the large エ).
    // The first two, and 口 and ロ, hold in lines as well: a line's エ, カ
    // and ロ that open a katakana word after a kana or a mark (はエレベー
    // ター, 「カルテ, 、ロペス) came back as 工, 力 and 口. A kanji word
    // hardly begins 口 before a katakana; the classifier may put the
    // hiragana twin first for the へ, べ or ぺ after it (ロペス), which stands
    // for the katakana there.
    if ((kind == 1 || kind == 2) && path) {
        const auto within = [&](uint16_t code, double factor) {
            for (int i = 1; i < n && list[i].code; ++i)
                if (list[i].code == code) return list[i].dist <= factor * list[0].dist;
            return false;
        };
        const auto close_behind = [&](uint16_t code) { return within(code, 1.3); };
        // A column sets ー as an upright stroke, which the classifier may
        // read first as ｌ, Ｉ or a bar (、ロー read 口ｌ): before one, a 口
        // after no kanji opens a katakana word as before ー itself.
        // 力 and カ the same way: the カ that opens a katakana word after a
        // colon or a comma (品名：カラー, 、カスタマー) came back as 力. A
        // kanji word hardly begins 力 before a katakana or a long vowel
        // mark, so カ may lie further behind (1.33 times in VL Gothic).
        if (c == 0x8D48 && list[0].code == 0x8D48 && (mask & CAT_FULL_KATAKANA) && cx.has_next && Katakana(cx.next) &&
            !Kanji(prev) && close_behind(0x8347)) {
            c = 0x8347;
        } else if (c == 0x97CD && list[0].code == 0x97CD && (mask & CAT_FULL_KATAKANA) && cx.has_next &&
                   KatakanaContext(cx.next) && !Kanji(prev)) {
            if (within(0x834A, 1.5)) c = 0x834A;
        } else if (c == 0x8CFB && list[0].code == 0x8CFB && (mask & CAT_FULL_KATAKANA) && cx.has_next &&
                   (KatakanaContext(cx.next) || Checkchar2OneOf(cx.next, {0x82D6, 0x82D7, 0x82D8}) ||
                    (kind == 2 && UprightStroke(cx.next)) || BarBeforeKatakana(cx)) &&
                   !Kanji(prev)) {
            if (within(0x838D, 1.5)) c = 0x838D;
        } else if (c == 0x838D && list[0].code == 0x838D && (mask & CAT_KANJI) && Kanji(prev) && cx.has_next &&
                   (Hiragana(cx.next) || Checkchar2OneOf(cx.next, {0x8377, 0x8378, 0x8379})) && close_behind(0x8CFB)) {
            // The other way, the kanji 口 closing a word after a kanji and
            // before a particle (窓口へ, 入口で) came back ロ, 口 within 1.02-1.03
            // of its distance: a lone ロ hardly stands between a kanji and a
            // hiragana. The classifier may put the katakana twin first for
            // the へ, べ or ぺ after it.
            c = 0x8CFB;
            final_step = true;
        } else if (kind == 2 && c == 0x8347 && list[0].code == 0x8347 && (mask & CAT_KANJI) && cx.has_next &&
                   Kanji(cx.next) && !KatakanaContext(prev) &&
                   checkchar_small_kana_by_extent(c, column_extent()) == c && close_behind(0x8D48)) {
            c = 0x8D48;
            final_step = true;
        }
        if (kind == 2 && final_step && ColumnKanaBound(c) > 0) final_step = false;
    }
    if (!final_step) {
        // 2. A square between katakana or before kanji.
        if (path && c == 0x81A0) {
            // After a kanji and before a particle it is the kanji 口 closing
            // the word (窓口へ read 窓□へ, or 窓□ヘ with the katakana twin).
            // Before a long vowel mark it is ロ as before a katakana, and in
            // a column before the upright stroke ー is read as (ｌ, Ｉ, a
            // bar): no box to tick stands there (、ロー read □ー in VL Gothic
            // and Konatu at 12 pt, □ｌ in VL Gothic at 10).
            const bool particle_next =
                cx.has_next && (Hiragana(cx.next) || Checkchar2OneOf(cx.next, {0x8377, 0x8378, 0x8379}));
            const bool kana_next =
                cx.has_next && (Katakana(cx.next) || HalfKana(cx.next) || cx.next == 0x815B || cx.next == 0x2E27 ||
                                (kind == 2 && UprightStroke(cx.next)) || (BarBeforeKatakana(cx) && !Kanji(prev)));
            if (Kanji(prev) && particle_next)
                c = 0x8CFB;
            else if (Katakana(prev) || HalfKana(prev) || kana_next)
                c = 0x838D;
            else if (cx.has_next && Kanji(cx.next))
                c = 0x8CFB;
        }
        // 3. Dots and rings.
        if (Checkchar2OneOf(c, {0x2E, 0xA5, 0xA1, 0xDF, 0x8144, 0x8145, 0x8142, 0x818B}) &&
            ((kind == 1 && m.wr <= 0.7f) || (kind == 2 && m.hr <= 0.7f))) {
            const int16_t box[4] = {static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                                    static_cast<int16_t>(y2)};
            const bool ring = checkchar_is_ring(box, image, image_width, 1.1f) != 0;
            uint16_t r = c;
            if (ring) {
                if (c == 0xA5 || c == 0x2E) r = 0xA1;
                if (c == 0x8144 || c == 0x8145) r = 0x8142;
            } else {
                if (c == 0x8142) r = 0x8144;
                if (c == 0xA1) r = 0x2E;
                if (c == 0xDF) r = 0xA5;
                if (c == 0x818B) r = 0x8145;
            }
            if (r != c && path) {
                const uint32_t bit = r < 0x100 ? CAT_HALF_SYMBOL : CAT_FULL_SYMBOL;
                if (!(mask & bit)) r = c;
            }
            c = r;
        }
        if (kind == 1) {
            // 4. Horizontal lines.
            bool to_symbols = false;
            const bool open = c == 0x816F || c == 0x7B, close = c == 0x8170 || c == 0x7D;
            if (open || close) {
                const uint16_t full = open ? 0x8169 : 0x816A, half = open ? 0x28 : 0x29;
                const double factor = open ? 1.5 : 1.7;
                for (int i = 1; i < n; ++i) {
                    if (list[i].code != full && list[i].code != half) continue;
                    if (list[i].dist < factor * list[0].dist) {
                        const uint16_t before = c;
                        if (m.narrow() && (mask & CAT_HALF_SYMBOL))
                            c = half;
                        else if (!m.narrow() && (mask & CAT_FULL_SYMBOL))
                            c = full;
                        to_symbols = c != before;
                    }
                    break;
                }
            }
            if (!to_symbols) {
                if (Checkchar2In(c, 0x41, 0x7A) || Checkchar2In(c, 0x8260, 0x829A)) c = checkchar_case_by_height(c, m.hr, work);
                if (Checkchar2In(c, 0xA7, 0xD6)) c = checkchar_half_small_kana(c, m.hr);
                if (Checkchar2In(c, 0x829F, 0x8396)) {
                    if (Checkchar2OneOf(c, {0x8346, 0x8347, 0x8350, 0x8362, 0x8363, 0x8396}) || Checkchar2In(c, 0x8383, 0x8388))
                        c = checkchar_small_kana_by_size(c, m.hr, 1);
                    else
                        c = checkchar_small_kana_by_position(c, m.top, 1);
                }
                if (c == 0x82C1 || c == 0x82C2) {
                    const bool large = m.hr >= 0.8928571f * m.top + 0.35f && m.hr <= 1.15f - 1.9642857f * m.top;
                    c = large ? 0x82C2 : 0x82C1;
                }
                if (path) c = checkchar_voiced_small_kana(c, m.hr);
            }
            // A capital I that the classifier tells clearly from l (the serifs
            // on both sides) stays I after a small letter, in either width.
            bool clear_capital_i = (c == 0x49 || c == 0x8268) && list[0].code == c;
            for (int i = 1; clear_capital_i && i < n && list[i].code; ++i)
                if (list[i].code == 0x6C || list[i].code == 0x828C)
                    clear_capital_i = list[i].dist >= 1.15 * list[0].dist;
            const uint16_t by_rules = checkchar_horizontal_symbol_rules(c, m.hr, m.wr, m.top, m.cw, work);
            c = clear_capital_i && (by_rules == 0x6C || by_rules == 0x828C) ? c : by_rules;
            if (path) {
                const float ink = Ratio(static_cast<float>(x2 - x1 + 1), static_cast<float>(size));
                c = LineNumberBars(c, prev, cx, mask, ink, m.wr);
            }
            const bool latin_line = work && work->global && overhang_split_applies(work->global->category_word);
            // The O of an English word in a Japanese line came back 0 or 〇
            // (「0CR」, and0utput): a zero that opens a word before a capital,
            // or stands between two letters, is the letter. Before a small
            // letter it may be a number's unit (0mm). The zeros of an amount
            // after its comma (298,000, the next code the classifier's O) are
            // the rule's below.
            const bool in_word = cx.has_next && ((Letter(prev) && Letter(cx.next)) ||
                                                 (!Letter(prev) && !Digit(prev) && Capital(cx.next)));
            if (path && !latin_line && (mask & CAT_KANJI) && Checkchar2OneOf(c, {0x30, 0x824F, 0x815A}) && in_word)
                c = AllowedLetter('O', c, mask);
            // The 0 of a mincho is as oval as its O, and the row makes 0 of
            // a ring after a digit alone: the first 0 after the comma or
            // point of a number (298,000, 132,027) came back O at 12 points,
            // and the zeros after it followed it as letters (298,OOO). A ring
            // after a comma or point before a digit or another ring is 0: no
            // word starts so straight after a comma. Lines of Latin prose
            // leave it to the case pass, which weighs a number's figures by
            // their heights (the old-style zeros of a book face).
            const auto ring = [](uint16_t k) { return Checkchar2OneOf(k, {0x4F, 0x6F, 0x826E, 0x828F}); };
            // So is a ring after an opening bracket before a digit: the 0 that
            // opens a telephone number in brackets (（0120-345-678）) came back O
            // in 14 gothics at 10-12 points.
            const bool after_comma = Checkchar2OneOf(prev, {0x2C, 0x2E, 0x8143, 0x8144}) && cx.has_next &&
                                     (Digit(cx.next) || ring(cx.next));
            const bool after_bracket = Checkchar2OneOf(prev, {0x28, 0x8169}) && cx.has_next && Digit(cx.next);
            if (path && !latin_line && ring(c) && (after_comma || after_bracket) &&
                (mask & (c < 0x80 ? CAT_HALF_DIGIT : CAT_FULL_DIGIT)))
                c = c < 0x80 ? uint16_t{0x30} : uint16_t{0x824F};
            // A rounded face's G is a ring open at its upper right with a
            // short spur inside (Eurofurence Bold at 12 pt: O at 1,158, o at
            // 1,198, G at 1,239), read o and made O by its height: in a Latin
            // line a box read O whose white all reaches its edge, no hole
            // closed, is G where G lies within a quarter of the first
            // distance.
            if (path && latin_line && c == 0x4F && (list[0].code == 0x4F || list[0].code == 0x6F) &&
                (mask & CAT_HALF_UPPER)) {
                for (int i = 1; i < n && list[i].code; ++i)
                    if (list[i].code == 0x47) {
                        if (list[i].dist * 4 <= list[0].dist * 5 && OpenInside(image, image_width, x1, y1, x2, y2))
                            c = 0x47;
                        break;
                    }
            }
            if (path && (mask & CAT_KANJI)) c = StrokeAmongLetters(c, prev, cx, m.hr, mask);
        } else if (kind == 2) {
            // 5. Vertical lines.
            if (Checkchar2In(c, 0x829F, 0x8396)) {
                // A column's frame across is the column's ink and its frame
                // along the column is squared up to that width around the
                // ink, so the bounds of the size and position checks (width
                // and left across the column) missed the small kana of most
                // faces: ぃ ぅ ぇ ぉ read large in every face, and the small
                // kana start at 0.03-0.30 of the width, around the bounds.
                // What parts the two forms is their size and their place
                // along the column: the ink's longer side against the
                // column's width (0.50-0.86 for a small kana, 0.67-1.00 for
                // its large form, and a column of kana alone is narrower),
                // less half the distance by which the ink's centre stands
                // above the midpoint of its neighbours' centres, against their
                // pitch (a small kana sits toward the top of its cell). This
                // takes the place of a column's size check (っ ッ ャ ュ ョ by
                // width) and position check (the rest by left) for every pair
                // with a bound of its own; ゎ, which has none, keeps the
                // position check.
                if (ColumnKanaBound(c) > 0)
                    c = checkchar_small_kana_by_extent(c, column_extent());
                else
                    c = checkchar_small_kana_by_position(c, m.left, 2);
                // A small ゃ ゅ ょ follows a kana of the i-row (きょう, しゅ);
                // after any other character it is the large kana (より after
                // 月, ますよう), which the extent took for small in the faces
                // of narrow kana (Klee One, the M+ faces). Small katakana
                // ャ ュ ョ follow the i-row and フ, テ, デ, ヴ as well.
                // After に the particle's よ before る or り (によると, により)
                // is large too: にょ runs on in う or ろ (にょう, にょろ).
                if (Checkchar2OneOf(c, {0x82E1, 0x82E3, 0x82E5, 0x8383, 0x8385, 0x8387}) && path &&
                    (!YoonBefore(prev, Katakana(c)) ||
                     (c == 0x82E5 && prev == 0x82C9 && cx.has_next && Checkchar2OneOf(cx.next, {0x82E9, 0x82E8}))))
                    c = static_cast<uint16_t>(c + 1);
                // A small ヵ stands between a number and its counter (三ヵ月)
                // alone: elsewhere it is カ (カタログ, カギ, cwTeX Yen's came back
                // ヵ by its extent). After a kanji no small ぃ stands (行います,
                // お願い, 悪い), as in lines.
                if (path && c == 0x8395 && !(KanjiNumeral(prev) || Digit(prev))) c = 0x834A;
                if (path && c == 0x82A1 && Kanji(prev)) c = 0x82A2;
                // A small ぁ ぅ ぇ ぉ stands after う or ふ alone (うぇ, ふぁ), a
                // small ぃ after those, て or で, and ぃ after て or で before
                // ま, る, た, な or く is the い of a verb's ending, as the
                // line's baselines take them; after another hiragana or a
                // stop the kana is large (確認のうえ, どうぞ came back with ぅ).
                // After a kanji ぁ ぅ ぇ ぉ are left to the extent.
                if (path && Checkchar2OneOf(c, {0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7}) &&
                    (Hiragana(prev) || Checkchar2OneOf(prev, {0x8141, 0x8142, 0x2E21, 0x2E22}))) {
                    const bool u_or_fu = prev == 0x82A4 || prev == 0x82D3;
                    const bool te = prev == 0x82C4 || prev == 0x82C5;
                    const bool ending = cx.has_next && Checkchar2OneOf(cx.next, {0x82DC, 0x82E9, 0x82BD, 0x82C8, 0x82AD});
                    if (c == 0x82A1 ? !(u_or_fu || te) || ending : !u_or_fu) c = static_cast<uint16_t>(c + 1);
                }
            }
            c = checkchar_vertical_symbol_rules(c, m.hr, m.wr, m.top, m.left, m.ch, work);
            if (path) c = ColumnContext(c, prev, cx, mask);
            // A narrow gothic's upright 0 in a column is a tall ring as wide
            // as a stroke's cell, which the classifier took for the upright
            // bar (IPA Gothic at 12 points: 30分 read 3‐分, 03 read ‐３, the
            // zeros of 385,000 read ‐‐‐). A bar is one run down each of its
            // columns; a ring beside a digit or after an amount's comma, with
            // two runs down most of them, is the zero.
            if (path && image && Checkchar2OneOf(c, {0x2E27, 0x2E28, 0x2E29, 0x8162, 0x815B, 0x815D}) &&
                (Digit(prev) || Checkchar2OneOf(prev, {0x2C, 0x8143, 0x8166, 0x2E30}) ||
                 (cx.has_next && Digit(cx.next)))) {
                const int16_t box[4] = {static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                                        static_cast<int16_t>(y2)};
                const uint16_t zero = (mask & CAT_FULL_DIGIT) ? 0x824F : (mask & CAT_HALF_DIGIT) ? 0x30 : c;
                if (zero != c && checkchar_is_ring(box, image, image_width, 1.3f)) c = zero;
            }
            // The decimal point of a number in Arabic digits (8.6%) stands
            // low in its cell as in a line (its top from 0.63 of the frame
            // along the column), where ・ sits in the middle, and the row
            // took it for ・; between two digits it is the point. So it is
            // between a letter and a digit (Ver.4.2, No.5): a column's ・
            // between words sits in the middle of its cell.
            if (path && c == 0x8145 && m.top > 0.55f && (Digit(prev) || Letter(prev)) && cx.has_next &&
                Digit(cx.next) && (mask & CAT_FULL_SYMBOL))
                c = 0x8144;
            // The upright I of a word between capitals (TIFF) is the turned
            // hyphen or long vowel mark to the classifier, and the row above
            // makes the hyphen of a bar after a letter; a hyphen's stroke is
            // short along the column, the letter's as tall as the capitals
            // beside it (from 0.6 of its frame).
            if (path && Checkchar2OneOf(c, {0x2E27, 0x2E29}) && m.hr >= 0.6f && Capital(prev) && cx.has_next &&
                Capital(cx.next))
                c = AllowedLetter('I', c, mask);
            // The same stroke opening an English word in Japanese text (IT,
            // 「Image」, Internet after a kana or a bracket) came back as the
            // long vowel mark at 12 points and l at 10: after no letter, digit
            // or katakana, a long stroke before a letter or a slash (I/O) is
            // I, but for an l the classifier saw before a vowel (login). At a
            // word's end after a small letter (Email, Excel before a kana) it
            // came back as the hyphen: there it is l. A column's ASCII hyphen
            // stands flat, short along the column, and a long vowel mark
            // follows katakana.
            if (path && m.hr >= 0.6f && Checkchar2OneOf(c, {0x2E27, 0x2E29, 0x815B, 0x815D, 0x828C, 0x8162})) {
                const bool word_start = !Letter(prev) && !Digit(prev) && !KatakanaContext(prev) && prev != 0x815B &&
                                        prev != 0x2E27 && cx.has_next &&
                                        (Letter(cx.next) || cx.next == 0x2F || cx.next == 0x815E);
                if (word_start && !(c == 0x828C && SmallVowel(cx.next)))
                    c = AllowedLetter('I', c, mask);
                else if (SmallLetter(prev) && c != 0x828C && !(cx.has_next && Digit(cx.next)))
                    c = AllowedLetter('l', c, mask);
            }
            // A column's upright Latin letters are the letters of a line to
            // the classifier: Ｉ of ＴＩＦＦ came back ｌ and Ｕ of ＵＳＢ ∪.
            // The letters beside them decide as in lines (the full-width
            // twins, which are what a column reads).
            if (path && (mask & CAT_KANJI)) c = StrokeAmongLetters(c, prev, cx, m.hr, mask);
        }
    }
    // べ and ぺ are drawn as ベ and ペ, and the script rule makes the
    // hiragana of either after a kanji or a hiragana, so 非常ベル came back
    // with べ, and ペ after a ロ that the classifier took for the kanji 口.
    // Before a katakana or a long vowel mark it is the katakana: a hiragana
    // word hardly runs on into one (調べ, すべて, 食べ end in kana or kanji).
    if (path && (c == 0x82D7 || c == 0x82D8) && (mask & CAT_FULL_KATAKANA) && cx.has_next && KatakanaContext(cx.next))
        c = static_cast<uint16_t>(c + (0x8378 - 0x82D7));
    // The other way round, a marker face's り is drawn as リ (Yusei Magic:
    // "読み取リ、", "ありまリた"); after a hiragana or a kanji and before a
    // hiragana, 、, 。 or the line's end it is the hiragana: a katakana word
    // goes on in katakana or a long vowel mark (リース), and a katakana word
    // of リ alone is no word. Before a kanji the classifier's reading stands
    // (the random pages of `compare.sh` set リ between kanji).
    if (path && c == 0x838A && (mask & CAT_HIRAGANA) && (Hiragana(prev) || Kanji1(prev)) &&
        (!cx.has_next || Hiragana(cx.next) || cx.next == 0x8141 || cx.next == 0x8142))
        c = 0x82E8;
    // A marker face's へ is a caret to the classifier and its く an angle
    // bracket in columns ("佐藤^申し込み", "ゆっ<り"); between kana or kanji
    // (a closing bracket before へ too) they are the kana, as the line's
    // symbol row makes く of < after a hiragana or a kanji.
    if (path && (mask & CAT_HIRAGANA) && (c == 0x5E || c == 0x814F) &&
        (Hiragana(prev) || Kanji1(prev) || prev == 0x816A || prev == 0x29) && cx.has_next &&
        (Hiragana(cx.next) || Kanji1(cx.next)))
        c = 0x82D6;
    if (path && (mask & CAT_HIRAGANA) && (c == 0x3C || c == 0x8183 || c == 0x8171) &&
        (Hiragana(prev) || Kanji1(prev)) && cx.has_next && (Hiragana(cx.next) || Kanji1(cx.next)))
        c = 0x82AD;
    // The kanji 十 and the plus signs are one cross to the classifier, and
    // the rules above took ＋ for 十 after a kanji only, the half-width +
    // that heavy faces' 十 reads first (M+ 1 Black: + 533, ＋ 638, 十 748)
    // never: 二十八名, 午前十時 came back with ＋. What parts them is the
    // ink: 十 spans 0.9-1.02 of the line's size (of the column's width in a
    // column) in every face, a plus up to 0.61 and a full-width ＋ up to
    // 0.8 (but 0.98 in a marker face). A large cross after a kanji or
    // before a kanji or numeral, without an Arabic digit, a Latin letter or
    // another cross beside it (Ｃ＋＋), is 十; a small one is the sign
    // (前年比+8.5% came back 比十8.5 after the kanji).
    if (path && (mask & CAT_KANJI) && Checkchar2OneOf(list[0].code, {0x2B, 0x817B, 0x8F5C}) &&
        Checkchar2OneOf(c, {0x2B, 0x817B, 0x8F5C})) {
        const float across = kind == 2 ? static_cast<float>(frame[2] - frame[0] + 1) : static_cast<float>(size);
        const float extent = Ratio(static_cast<float>(std::max(x2 - x1, y2 - y1) + 1), across);
        const auto sign_side = [](uint16_t k) {
            return Digit(k) || Checkchar2In(k, 0x41, 0x5A) || Checkchar2In(k, 0x61, 0x7A) || FullLetter(k) ||
                   Checkchar2OneOf(k, {0x2B, 0x817B, 0x8F5C});
        };
        const bool figure_beside = sign_side(prev) || (cx.has_next && sign_side(cx.next));
        // The classifier's next code: ニ for 二, a bar for 一, a circle for 〇.
        const auto numeral_side = [](uint16_t k) {
            return Kanji(k) || KanjiNumeral(k) || Circle(k) ||
                   Checkchar2OneOf(k, {0x836A, 0x2D, 0x5F, 0x8151, 0x815B, 0x815D, 0x817C, 0x2E27, 0x2E28, 0x2E29, 0x2E2C});
        };
        const bool among_kanji = Kanji(prev) || KanjiNumeral(prev) || (cx.has_next && numeral_side(cx.next));
        if (extent >= 0.85f && !figure_beside && among_kanji)
            c = 0x8F5C;
        else if (extent < 0.65f && c == 0x8F5C) {
            const uint16_t sign = kind == 1 && m.narrow() ? uint16_t{0x2B} : uint16_t{0x817B};
            if (mask & (sign == 0x2B ? CAT_HALF_SYMBOL : CAT_FULL_SYMBOL)) c = sign;
        }
    }
    // The corner brackets 「 」 of a heavy face are one broad stroke bent at a
    // right angle, and the classifier put 『 』 first (M+ 1 Black: 『 566,
    // 「 859; the column forms alike). The double bracket draws its long
    // stroke as two lines with white between them, the single one as one:
    // across the middle of the long stroke (rows in a line, columns in a
    // column, the arm left out) a double bracket has two runs of ink. A
    // double bracket with its single twin behind it within twice its
    // distance and one run there is the single one. A brush face's column
    // 「 matched no single bracket of the classifier's at all (Yusei Magic
    // at 12 pt: 『 first at a poor distance, 「 not among the candidates):
    // with the twin missing, exactly one run in every row or column there
    // makes it single.
    if (image && Checkchar2OneOf(c, {0x8177, 0x8178, 0x2E41, 0x2E42})) {
        const uint16_t single = static_cast<uint16_t>(c - 2);
        bool behind = false, listed = false;
        for (int i = 1; i < n && list[i].code; ++i)
            if (list[i].code == single || (kind == 1 && list[i].code == (c == 0x8177 ? 0xA2 : 0xA3))) {
                behind = list[i].dist <= 2 * list[0].dist;
                listed = true;
                break;
            }
        const int w = x2 - x1 + 1, h = y2 - y1 + 1;
        const int along = kind == 2 ? w : h;
        if ((behind || !listed) && along >= 8) {
            const int from = along * 7 / 20, to = along - 1 - along * 7 / 20;
            const int runs = kind == 2 ? Runs(image, image_width, x1 + from, y1, x1 + to, y2)
                                       : RowRuns(image, image_width, x1, y1 + from, x2, y1 + to);
            if (behind ? 2 * runs < 3 * (to - from + 1) : runs == to - from + 1) c = single;
        }
    }
    // Kanji under the gate 門 whose inner part a heavy face fills: 問 came
    // back 間 (Noto Sans CJK Black and Bold, 問 behind at 1.0-1.26 of the
    // first distance) and 間 came back 閏 (M+ 1 Black, 間 at 1.11). The gate's
    // two panels leave the middle column to the inner part alone, and down
    // it 口 has two runs of ink, 日 three and 王 one (its stem). The runs
    // there pick 問 or 間 where the classifier put 間 or 閏 first with the
    // other close behind. Spread ink closes a counter of 日 and leaves two
    // runs of unequal length or close together, or a box of two kanji a run
    // from its top: 口's two strokes are alike and apart, below the top.
    if (image && c == list[0].code && (c == 0x8AD4 || c == 0x895B) && x2 - x1 >= 11) {
        const int stride = (image_width + 7) / 8;
        int best_runs = 0, start[3] = {}, length[3] = {};
        for (const int d : {0, -1, 1}) {
            const int x = (x1 + x2) / 2 + d;
            int runs = 0, s0[3] = {}, l0[3] = {};
            for (int y = y1, len = 0; y <= y2 + 1; ++y) {
                const bool black = y <= y2 && (image[static_cast<ptrdiff_t>(y) * stride + (x >> 3)] >> (7 - (x & 7)) & 1);
                if (black) {
                    ++len;
                } else if (len) {
                    if (runs < 3) s0[runs] = y - len - y1, l0[runs] = len;
                    ++runs;
                    len = 0;
                }
            }
            if (d == 0 || runs < best_runs) {
                best_runs = runs;
                std::copy(s0, s0 + 3, start);
                std::copy(l0, l0 + 3, length);
            }
        }
        const int h = y2 - y1 + 1;
        const int shorter = std::min(length[0], length[1]), longer = std::max(length[0], length[1]);
        const bool mouth = best_runs == 2 && 2 * longer <= 3 * shorter &&
                           5 * (start[1] - start[0] - length[0]) >= 2 * shorter && 10 * start[0] >= 3 * h;
        const uint16_t inner = mouth ? uint16_t{0x96E2} : best_runs == 3 && c == 0x895B ? uint16_t{0x8AD4} : c;
        for (int i = 1; inner != c && i < n && list[i].code; ++i)
            if (list[i].code == inner) {
                if (list[i].dist <= 1.35 * list[0].dist) c = inner;
                break;
            }
    }
    // 書 of a thin face read 言 (M PLUS 1 and 2 Thin at 14 pt: 言 at 1,098, 書
    // not among the candidates): the hairline stem of 聿 crosses the upper
    // bars down the middle, from the top to past half the height (30 pixels
    // of a box 53 high), where 言 has its dot alone over bars a run or two
    // thick. A box read 言 with a run of ink that long down a middle column,
    // from its top third, is 書.
    if (image && c == 0x8CBE && y2 - y1 >= 15) {
        const int stride = (image_width + 7) / 8, h = y2 - y1 + 1, reach = (x2 - x1 + 1) / 10;
        bool stem = false;
        for (int x = (x1 + x2) / 2 - reach; !stem && x <= (x1 + x2) / 2 + reach; ++x)
            for (int y = y1, len = 0; y <= y2 && !stem; ++y) {
                len = (image[static_cast<ptrdiff_t>(y) * stride + (x >> 3)] >> (7 - (x & 7)) & 1) ? len + 1 : 0;
                stem = 5 * len >= 2 * h && 10 * (y - len + 1 - y1) <= 3 * h;
            }
        if (stem) c = 0x8F91;
    }
    // 6. Width.
    // A letter or digit of a horizontal line is measured against its
    // neighbours as well: the frame is widened toward the line's height into
    // the gaps beside the ink, so the first and last letters of a half-width
    // word (a word space, a full stop or a kanji's bearing beside them) got a
    // square frame and full width. Such a letter stands at half the pitch of
    // a full-width one from the letter, digit or half-width symbol beside it,
    // or within a narrow cell of its ink and the smaller gap on both sides;
    // a full-width letter keeps its own bearings and pitch and stays wide.
    // A percent sign after a digit the same way (8.6%): it came back
    // full-width after half-width figures in ten faces.
    bool narrow = m.narrow();
    const bool percent = (c == 0x25 || c == 0x8193) && (Checkchar2In(prev, 0x30, 0x39) || FullDigit(prev));
    if (!narrow && kind == 1 && cx.tight_gap >= 0 &&
        (Checkchar2In(c, 0x30, 0x39) || Checkchar2In(c, 0x41, 0x5A) || Checkchar2In(c, 0x61, 0x7A) || FullDigit(c) ||
         FullLetter(c) || percent)) {
        const float s = static_cast<float>(size);
        narrow = Ratio(static_cast<float>(x2 - x1 + 1 + 2 * cx.tight_gap), s) <= 0.9f ||
                 Ratio(static_cast<float>(cx.pitch), 2.0f * s) <= 0.9f;
    }
    // A digit or letter standing alone between kanji (4月1日, を3週間) has
    // no Latin neighbour to measure against, and a narrow one (1) got a
    // frame squared up into the kanji's bearings and full width. Every face
    // sets its kanji at full pitch, so the distance between the centres
    // tells the half-width one: mostly 0.72-0.81 of the size from a kanji,
    // against 1.0 for a full-width one and from 0.86 for the proportional
    // full-width digits of Konatu.
    // Between two kanji the distance between theirs as well, which does not
    // depend on where the digit's ink sits in its cell: the proportional
    // half-width digits of the handwriting-like faces stand off centre, up
    // to 0.96 of the size from one kanji (4月1日 and 5月7日 came back with
    // １ and ７ in Klee One, Konatu and Konatu Tohaba at 12 pt). Two kanji
    // are 1.51-1.86 of the size apart around a half-width digit, 2.0 and
    // more around a full-width one, from 1.775 around Konatu's.
    const bool latin = Checkchar2In(c, 0x30, 0x39) || Checkchar2In(c, 0x41, 0x5A) || Checkchar2In(c, 0x61, 0x7A) ||
                       FullDigit(c) || FullLetter(c);
    if (!narrow && kind == 1 && cx.kanji_pitch >= 0 && latin)
        narrow = Ratio(static_cast<float>(cx.kanji_pitch), 2.0f * static_cast<float>(size)) <= 0.85f ||
                 (cx.kanji_span >= 0 && Ratio(static_cast<float>(cx.kanji_span), 2.0f * static_cast<float>(size)) <= 1.77f);
    // A yen sign before a digit within a narrow cell of its ink and the gap
    // to the digit (会費は¥12,000): a proportional face's ¥ before a narrow
    // 1 came back ￥ in Klee One and Konatu. Not by the pitch, which a
    // full-width ￥ before half-width figures (￥12,000) has as short.
    if (!narrow && kind == 1 && cx.tight_gap >= 0 && (c == 0x5C || c == 0x818F) && cx.has_next &&
        (Checkchar2In(cx.next, 0x30, 0x39) || FullDigit(cx.next)))
        narrow = Ratio(static_cast<float>(x2 - x1 + 1 + 2 * cx.tight_gap), static_cast<float>(size)) <= 0.9f;
    // At a line's start or end the one neighbour may be a kana (PDF wrapped
    // before や), set at the kanji's pitch by the monospaced faces: 0.84-0.89
    // of the size from a half-width letter (IPAex Gothic's proportional F at
    // 0.885), against 1.0 and more for a full-width one.
    if (!narrow && kind == 1 && cx.edge_kana_pitch >= 0 &&
        (Checkchar2In(c, 0x30, 0x39) || Checkchar2In(c, 0x41, 0x5A) || Checkchar2In(c, 0x61, 0x7A) || FullDigit(c) ||
         FullLetter(c)))
        narrow = Ratio(static_cast<float>(cx.edge_kana_pitch), 2.0f * static_cast<float>(size)) <= 0.9f;
    // A comma or point at a line's end after a half-width digit, or at its
    // start before one (税込¥52, | 800 and Ver.4 | .2 as the wrap left them),
    // has no box on the other side to measure against, and its frame was
    // squared out into the line's edge: it came back full-width at the
    // sizes where the wrap put it there. It takes the figures' width.
    if (!narrow && kind == 1 && cx.digit_at_edge && Checkchar2OneOf(c, {0x2C, 0x2E, 0x8143, 0x8144}))
        narrow = true;
    // The marks of Japanese prose 、 。 「 」 ・ are set narrow by the
    // proportional faces (IPA P Gothic, IPA P Mincho: 、 in a cell of 0.5),
    // and their half-width forms of the katakana block came back in every
    // line of such a face. Those forms belong to half-width katakana text; a
    // mark beside a kanji, a hiragana or a full-width katakana keeps its
    // full width.
    const auto full_japanese = [](uint16_t k) {
        return Kanji(k) || Hiragana(k) || Katakana(k) || k == 0x815B || k == 0x8158;
    };
    if (narrow && kind == 1 &&
        Checkchar2OneOf(c, {0x8141, 0x8142, 0x8145, 0x8175, 0x8176, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5}) &&
        (full_japanese(prev) || (path && cx.has_next && full_japanese(cx.next))))
        narrow = false;
    if (narrow) {
        if (kind == 1 && Checkchar2In(c, 0x8141, 0x879B))
            if (const uint16_t k = checkchar_to_half_width(c, work)) c = k;
    } else if (Checkchar2In(c, 0x21, 0xDF) || VoicedHalf(c)) {
        if (const uint16_t k = checkchar_to_full_width(c, work)) c = k;
    }
    return c;
}

}  // namespace

uint16_t checkchar_case_by_height(uint16_t code, float hr, const RecognitionWork* work) {
    const uint32_t mask = Checkchar2Mask(work);
    const bool half = Checkchar2In(code, 0x41, 0x7A);
    const CasePair* table = half ? case_pairs_half : case_pairs_full;
    for (int i = 0; i < 7; ++i) {
        const CasePair& p = table[i];
        if (code != p.small && code != p.capital) continue;
        if (hr < Thousandths(p.threshold)) return (mask & (half ? CAT_HALF_LOWER : CAT_FULL_LOWER)) ? p.small : code;
        return (mask & (half ? CAT_HALF_UPPER : CAT_FULL_UPPER)) ? p.capital : code;
    }
    return code;
}

uint16_t checkchar_small_kana_by_size(uint16_t code, float value, int kind) {
    for (const KanaRow& r : kSmallKana)
        if (code == r.small || code == r.large)
            return value < Thousandths(kind == 1 ? r.h_size : r.v_size) ? r.small : r.large;
    return code;
}

uint16_t checkchar_small_kana_by_position(uint16_t code, float value, int kind) {
    for (const KanaRow& r : kSmallKana)
        if (code == r.small || code == r.large)
            return value > Thousandths(kind == 1 ? r.h_pos : r.v_pos) ? r.small : r.large;
    return code;
}

uint16_t checkchar_small_kana_by_extent(uint16_t code, float extent) {
    for (const PairRow& r : kColumnKanaExtent)
        if (code == r.small || code == r.large) return extent < Thousandths(r.threshold) ? r.small : r.large;
    return code;
}

uint16_t checkchar_kana_twin(uint16_t code, bool large, bool half_width) {
    if (half_width) {
        for (int i = 0; i < 9; ++i)
            if (code == (large ? kHalfSmallKana[i].small : kHalfSmallKana[i].large))
                return large ? kHalfSmallKana[i].large : kHalfSmallKana[i].small;
        return code;
    }
    for (const KanaRow& r : kSmallKana)
        if (code == (large ? r.small : r.large)) return large ? r.large : r.small;
    return code;
}

uint16_t checkchar_voiced_small_kana(uint16_t code, float hr) {
    for (const PairRow& r : kVoicedSmallKana)
        if (code == r.large) return hr < Thousandths(r.threshold) ? r.small : code;
    return code;
}

uint16_t checkchar_half_small_kana(uint16_t code, float hr) {
    for (const PairRow& r : kHalfSmallKana)
        if (code == r.small || code == r.large) return hr < Thousandths(r.threshold) ? r.small : r.large;
    return code;
}

int checkchar_is_ring(const int16_t* box, const uint8_t* image, int image_width, float limit) {
    const int columns = box[2] - box[0] + 1;
    if (columns <= 0 || box[3] < box[1] || !image) return 0;
    const int runs = Runs(image, image_width, box[0], box[1], box[2], box[3]);
    return limit < static_cast<float>(runs) / static_cast<float>(columns) ? 1 : 0;
}

int checkchar_is_ring_node(const CharBoxNode& node, const uint8_t* image, int image_width, float limit) {
    const int16_t box[4] = {node.x, node.y, static_cast<int16_t>(node.x + node.width - 1),
                            static_cast<int16_t>(node.y + node.height - 1)};
    return checkchar_is_ring(box, image, image_width, limit);
}

uint16_t checkchar_script_context(uint16_t code, const RecognitionWork* work) {
    const uint32_t mask = Checkchar2Mask(work);
    const uint16_t prev = Prev(work);
    if ((Katakana(prev) || prev == 0x815B || prev == 0x2E27) && (mask & CAT_FULL_KATAKANA)) {
        if (code == 0x82D6) code = 0x8377;
        else if (code == 0x82D7) code = 0x8378;
        else if (code == 0x82D8) code = 0x8379;
        else if (code == 0x82E8) code = 0x838A;
    }
    if (Kanji1(prev) && (mask & CAT_KANJI) && code == 0x817B) code = 0x8F5C;
    if ((Hiragana(prev) || Kanji1(prev)) && (mask & CAT_HIRAGANA)) {
        if (code == 0xCD || code == 0x8377) code = 0x82D6;
        else if (code == 0xCDDE || code == 0x8378) code = 0x82D7;
        else if (code == 0xCDDF || code == 0x8379) code = 0x82D8;
    }
    return code;
}

uint16_t checkchar_horizontal_symbol_rules(uint16_t code, float hr, float wr, float top, float cw,
                                           const RecognitionWork* work) {
    const uint32_t mask = Checkchar2Mask(work);
    const uint16_t prev = Prev(work);
    const bool narrow = cw <= 0.9f;
    uint16_t c = code;
    Picker nw{c, narrow, mask};
    // The upright strokes in both widths, the full-width Ｉ among them: the
    // classifier can put it first for a plain stroke (the width step narrows
    // it afterwards), and the vertical rows take it too.
    if (Checkchar2OneOf(c, {0x27, 0x2C, 0x31, 0x49, 0x6C, 0x7C, 0x8143, 0x8162, 0x8166, 0x8250, 0x8268, 0x828C})) {
        if (hr >= 0.6f) {
            if (Digit(prev)) c = nw('1', 0x8250);
            else if (SmallLetter(prev)) c = nw('l', 0x828C);
        } else {
            c = top <= 0.4f ? nw('\'', 0x8166) : nw(',', 0x8143);
        }
    } else if (Checkchar2OneOf(c, {0x2D, 0x5F, 0x7E, 0xB0, 0x8151, 0x815B, 0x815D, 0x817C, 0x88EA})) {
        // 一 after hiragana and after the marks that end a phrase as well as
        // after a kanji, as in columns: the bar of に一つ, を一割 or 。一方 had
        // come back −, which Japanese text does not put there.
        if ((mask & CAT_KANJI) && (Kanji1(prev) || Hiragana(prev) || PhraseEnd(prev)) && cw > 0.8f) c = 0x88EA;
        else if (Katakana(prev) || Checkchar2In(prev, 0xA6, 0xDF) || VoicedHalf(prev)) c = nw(0xB0, 0x815B);
        else if (top < 0.15f) c = nw('~', 0x8150);
        else if (top > 0.7f) c = nw('_', 0x8151);
        else if (Checkchar2OneOf(c, {0x2D, 0x5F, 0x7E, 0x8151, 0x815D, 0x817C})) c = nw('-', wr < 0.4f ? 0x815D : 0x817C);
    } else if (Checkchar2OneOf(c, {0x2E, 0xA5, 0xDE, 0x8144, 0x8145, 0x819C})) {
        if (c == 0xDE && !(HalfKana(prev) || Katakana(prev) || Hiragana(prev))) c = nw('.', 0x8144);
        nw.code = c;
        if (hr > 0.56f) c = nw.If(CAT_FULL_SYMBOL, 0x819C);
        else if (top > 0.53f) c = nw('.', 0x8144);
        else if (top >= 0.2f) c = nw(0xA5, 0x8145);
        else if (HalfKana(prev)) c = nw.If(CAT_HALF_KATAKANA, 0xDE);
        else if (Checkchar2In(prev, 0x829F, 0x8396)) c = nw.If(CAT_FULL_KATAKANA | CAT_HIRAGANA, 0x814A);
    } else if (Checkchar2OneOf(c, {0x30, 0x4F, 0x824F, 0x826E})) {
        if (Digit(prev)) c = nw('0', 0x824F);
        else if (Letter(prev)) c = nw('O', 0x826E);
    } else if (Checkchar2OneOf(c, {0x3C, 0x8171, 0x8183})) {
        if ((mask & CAT_HIRAGANA) && (Hiragana(prev) || Kanji1(prev))) c = 0x82AD;
        else if (wr >= 0.57f) c = nw('<', 0x8183);
        else c = nw.If(CAT_FULL_SYMBOL, 0x8171);
    } else if (Checkchar2OneOf(c, {0x6F, 0xA1, 0xDF, 0x8142, 0x818B, 0x819B, 0x828F, 0x814B})) {
        // ゜ 0x814B as well: the classifier cannot tell it from the other
        // rings, and a ゜ that came first passed this row unchanged, so a
        // full stop after kanji or kana came back as a sound mark. The row
        // still makes ゜ of a ring high in its cell after katakana.
        // The faces of Chinese design centre their 。 in its cell (its top
        // at 0.27-0.38 of the frame, its middle at 0.45-0.55), which the
        // classifier read as ﾟ or ° at some sizes and the row kept; after a
        // hiragana, a kanji or a closing bracket a ring reaching below the
        // upper 0.4 of the cell is the stop (a loose ゜ of ぱ stands higher).
        const bool stop_after = Hiragana(prev) || Kanji(prev) || Checkchar2OneOf(prev, {0x816A, 0x8176, 0x8178});
        const bool low_enough = top + 0.5f * hr >= 0.4f;
        if (hr > 0.81f) c = nw.If(CAT_FULL_SYMBOL, 0x819B);
        else if (hr >= 0.45f) {
            if (Letter(prev)) c = nw('o', 0x828F);
            else if (stop_after && hr < 0.6f) c = nw(0xA1, 0x8142);
        } else if (top <= 0.4f) {
            if (HalfKana(prev) || Katakana(prev)) c = narrow ? nw.If(CAT_HALF_KATAKANA, 0xDF) : nw.If(CAT_FULL_KATAKANA, 0x814B);
            else if (stop_after && low_enough) c = nw(0xA1, 0x8142);
        } else {
            c = nw(0xA1, 0x8142);
        }
    } else if (c == 0xA4) {
        if (Letter(prev)) c = ',';
    } else if (Checkchar2OneOf(c, {0x8141, 0x815F})) {
        // The hairline 、 of a thin face is a straight slant, which the
        // classifier took for ＼ first (M PLUS 1 Thin and Noto Sans CJK JP
        // Thin at 10 and 12 pt: ＼ at 3,118, 、 at 6,149). A ＼ spans its
        // cell; a slant under half of it in the cell's lower part is 、.
        if (hr > 0.5f) c = nw.If(CAT_FULL_SYMBOL, 0x815F);
        else if (top > 0.4f) c = nw.If(CAT_FULL_SYMBOL, 0x8141);
    } else if (Checkchar2OneOf(c, {0x60, 0x814D, 0x8165}) && !narrow) {
        // The grave accent (either width) and the opening quote ‘ are the
        // short slanted stroke of 、 to the classifier, which put ` first for
        // the 、 of some faces (the width step then widened it to ‘). All
        // three sit at the top of their cell; such a stroke in the lower half
        // of a wide cell is 、, as a low ’ is a comma in the row above. The
        // faces of Taiwanese design centre their 、 in its cell (cwTeX Ming,
        // FangSong and Yen at 10 pt: its top at 0.33-0.43 of the frame, its
        // middle at 0.43-0.53); after a kana, a kanji or a closing bracket a
        // short stroke whose middle lies below the upper 0.4 of the cell is
        // 、 as well, where a quote stands at the top.
        const bool mark_after = Hiragana(prev) || Katakana(prev) || Kanji(prev) ||
                                Checkchar2OneOf(prev, {0x816A, 0x8176, 0x8178});
        if (hr < 0.6f && (top > 0.4f || (mark_after && hr < 0.4f && top + 0.5f * hr >= 0.4f)))
            c = nw.If(CAT_FULL_SYMBOL, 0x8141);
    } else if (Checkchar2OneOf(c, {0x8156, 0x818D})) {
        if (top > 0.11f) c = nw.If(CAT_FULL_SYMBOL, 0x8156);
    } else if (Checkchar2OneOf(c, {0x8172, 0x8184})) {
        if (wr < 0.57f) c = nw.If(CAT_FULL_SYMBOL, 0x8172);
    } else if (c == 0x818C) {
        if (top > 0.4f) c = nw.If(CAT_FULL_SYMBOL, 0x8143);
    } else if (c == 0x81A1) {
        if (hr < 0.56f && top > 0.57f) c = nw.If(CAT_FULL_SYMBOL, 0x8144);
    }
    return checkchar_script_context(c, work);
}

uint16_t checkchar_vertical_symbol_rules(uint16_t code, float hr, float wr, float top, float left, float ch,
                                         const RecognitionWork* work) {
    const uint32_t mask = Checkchar2Mask(work);
    const uint16_t prev = Prev(work);
    const bool tall = ch > 0.9f;
    uint16_t c = code;
    auto sym = [&](uint16_t r) { return (mask & CAT_FULL_SYMBOL) ? r : c; };
    // ゜ as in lines: the classifier cannot tell it from a ring; after a
    // katakana it stays the sound mark.
    const bool ring_mark = c == 0x814B && !(Katakana(prev) || Checkchar2In(prev, 0xA6, 0xDF));
    if (ring_mark || Checkchar2OneOf(c, {0x2E22, 0x818B, 0x819B, 0x819D, 0x828F})) {
        // The column's 。 sits at the upper right, its top at up to 0.4 of a
        // frame that reaches into the gaps along the column, and the row's ・
        // took it; from 0.61 of the width it is the stop, as for the full
        // stop below.
        // A ring in the middle of its cell after a hiragana, a kanji or a
        // closing bracket is the centred 。 of the faces of Chinese design:
        // ° here has passed the ring test (a solid ・ has not), and the
        // classifier's ゜ is no mark after those.
        const bool stop_after = Hiragana(prev) || Kanji(prev) || Checkchar2OneOf(prev, {0x2E34, 0x2E40, 0x2E42});
        if (wr > 0.81f) c = sym(c == 0x819D ? 0x819D : 0x819B);
        else if (left > 0.4f && (top < 0.2f || left >= 0.61f)) c = sym(0x2E22);
        else if (top >= 0.2f && left >= 0.2f && hr < 0.5f && stop_after && Checkchar2OneOf(c, {0x818B, 0x814B}))
            c = sym(0x2E22);
        else if (top >= 0.2f && left >= 0.2f && hr < 0.5f) c = sym(0x8145);
        else if (hr >= 0.55f && FullLetter(prev)) c = (mask & CAT_FULL_LOWER) ? 0x828F : c;
    } else if (Checkchar2OneOf(c, {0x2E23, 0x2E30, 0x8250, 0x8268, 0x828C})) {
        if (hr < 0.55f) c = 0x2E29;
        else if (hr < 0.6f) { if (tall) c = sym(left <= 0.4f ? 0x2E30 : top < 0.39f ? 0x2E23 : 0x2E2F); }
        else if (tall && FullDigit(prev)) c = (mask & CAT_FULL_DIGIT) ? 0x8250 : c;
        else if (tall && FullSmall(prev)) c = (mask & CAT_FULL_LOWER) ? 0x828C : c;
        if (Katakana(prev)) c = sym(0x2E27);
    } else if (Checkchar2OneOf(c, {0x2E24, 0x8144, 0x8145, 0x819C})) {
        // ． as well: a column sets its full stop at the upper right (0x2E24)
        // and ・ in the middle, and the classifier takes either dot for the
        // other (a centred ・ came back as ．). Along the column the frame
        // reaches into the gaps, so the full stop's top lies at 0.1-0.4 of
        // it; across, its left is 0.7-0.8 against 0.4 for ・. A dot from 0.61
        // of the column's width is the full stop, as the row of ■ parts them.
        if (hr > 0.56f) c = sym(0x819C);
        else if (top < 0.2f || left >= 0.61f) c = sym(0x2E24);
        else if (left >= 0.2f && hr < 0.5f) c = sym(0x8145);
    } else if (Checkchar2OneOf(c, {0x2E27, 0x2E29, 0x8162})) {
        if (tall && left > 0.15f && left < 0.7f) {
            if (Katakana(prev) || VoicedHalf(prev)) c = sym(0x2E27);
            else if (Checkchar2In(prev, 0x824F, 0x829A)) c = sym(0x2E29);
        }
    } else if (Checkchar2OneOf(c, {0x2E2C, 0x88EA})) {
        // After a mark that ends a phrase as well: a flat bar after 、 or 。
        // in a column is 一, not a turned ｜. So it is after 〇, which lies
        // outside the kanji codes (〇一二〇), and after an opening bracket
        // （ 「 『 (（一〇％）). After a colon or semicolon too: a column's
        // lists and notices go on with a date or a count (お知らせ：一月).
        // And after a katakana word or a wave dash (ボタン一つ, ポイント一円,
        // ～一月), where the row took the flat bar for the turned ｜: a
        // column's text hardly prints that bar, and its long vowel mark
        // stands upright. After the marks before a number, 〒 and ￥, and
        // after a ring (a 〇 read as a circle), too, and after the minus of
        // a number (五五五五－一二三四).
        if (Hiragana(prev) || Kanji(prev) || PhraseEnd(prev) || KanjiNumeral(prev) || PhraseStart(prev) ||
            Checkchar2OneOf(prev, {0x8146, 0x8147}) || KatakanaContext(prev) ||
            Checkchar2OneOf(prev, {0x2E2A, 0x8160, 0x81A7, 0x818F, 0x2E28}) || Circle(prev))
            c = (mask & CAT_KANJI) ? 0x88EA : c;
    } else if (Checkchar2OneOf(c, {0x8141, 0x815F})) {
        c = sym(hr > 0.5f ? 0x815F : 0x8141);
    } else if (Checkchar2OneOf(c, {0x8156, 0x818D})) {
        c = sym(top > 0.11f ? 0x8156 : 0x818D);
    } else if (c == 0x818C) {
        if (top > 0.4f) c = sym(0x8143);
    } else if (c == 0x81A1) {
        if (hr < 0.56f) c = sym(left < 0.61f ? 0x8145 : 0x2E24);
    } else if (Checkchar2OneOf(c, {0x824F, 0x826E})) {
        if (tall && FullDigit(prev)) c = (mask & CAT_FULL_DIGIT) ? 0x824F : c;
        else if (tall && FullLetter(prev)) c = (mask & CAT_FULL_UPPER) ? 0x826E : c;
    }
    return checkchar_script_context(c, work);
}

uint16_t checkchar2_decide_code(const int16_t* ink, const int16_t* frame, const CandidatePair* list, int kind, int n,
                                int size, const uint8_t* image, int image_width, RecognitionWork* work) {
    if (code_page_bits & kCodePageGbk)
        return checkchar2_decide_code_gbk(ink, frame, list, kind, n, size, image, image_width, work);
    return Decide(ink[0], ink[1], ink[2], ink[3], frame, list, kind, n, size, image, image_width, work, false,
                  {Prev(work), false, 0, -1, -1});
}

uint16_t checkchar2_decide_path_code(const CharBoxNode& node, const CandidatePair* list, int kind, int n, int size,
                                     const uint8_t* image, int image_width, RecognitionWork* work) {
    if (code_page_bits & kCodePageGbk)
        return checkchar2_decide_path_code_gbk(node, list, kind, n, size, image, image_width, work);
    return checkchar2_decide_path_code_sjis(node, list, kind, n, size, image, image_width, work);
}

uint16_t checkchar2_decide_path_code_sjis(const CharBoxNode& node, const CandidatePair* list, int kind, int n,
                                          int size, const uint8_t* image, int image_width, RecognitionWork* work) {
    const int16_t frame[4] = {node.fx1, node.fy1, node.fx2, node.fy2};
    int gap = -1, pitch = -1;
    const int centre = 2 * node.x + node.width;
    const uint16_t next_code = node.next ? list[kLineCandidates].code : uint16_t{0};
    if (node.prev && LatinNeighbour(Prev(work))) {
        gap = std::max(node.x - (node.prev->x + node.prev->width), 0);
        pitch = std::abs(centre - (2 * node.prev->x + node.prev->width));
    }
    // A digit before a percent sign measures its pitch against the sign as
    // well, which the classifier reads full-width in either width (the width
    // step sizes it after the figures): 5% at a line's start, wrapped after
    // ご注文には, had no neighbour to measure against and came back ５ in the
    // minchos at 12 points.
    const bool percent_next = next_code == 0x8193 && Digit(list[0].code);
    if (node.next && (LatinNeighbour(next_code) || percent_next)) {
        const int right = std::max(node.next->x - (node.x + node.width), 0);
        const int apart = std::abs(2 * node.next->x + node.next->width - centre);
        gap = gap < 0 ? right : std::min(gap, right);
        pitch = pitch < 0 ? apart : std::min(pitch, apart);
    }
    Context cx{Prev(work), node.next != nullptr, next_code, gap, pitch};
    if (node.next && node.next->next) cx.after_next = list[2 * kLineCandidates].code;
    if (node.prev && Kanji(Prev(work))) cx.kanji_pitch = std::abs(centre - (2 * node.prev->x + node.prev->width));
    if (node.next && Kanji(next_code)) {
        const int apart = std::abs(2 * node.next->x + node.next->width - centre);
        cx.kanji_pitch = cx.kanji_pitch < 0 ? apart : std::min(cx.kanji_pitch, apart);
    }
    if (node.prev && node.next && Kanji(Prev(work)) && Kanji(next_code))
        cx.kanji_span = std::abs(2 * node.next->x + node.next->width - (2 * node.prev->x + node.prev->width));
    // The next code is the classifier's, before the width step: a digit of
    // either width there.
    cx.digit_at_edge = (!node.prev && node.next && Digit(next_code)) ||
                       (node.prev && !node.next && Checkchar2In(Prev(work), 0x30, 0x39));
    const auto kana = [](uint16_t k) { return Hiragana(k) || Katakana(k); };
    if (!node.prev && node.next && kana(next_code))
        cx.edge_kana_pitch = std::abs(2 * node.next->x + node.next->width - centre);
    if (node.prev && !node.next && kana(Prev(work)))
        cx.edge_kana_pitch = std::abs(centre - (2 * node.prev->x + node.prev->width));
    // A column's bracket sits at the side of its cell toward the text it
    // holds, so its centre says nothing of where the cell's middle lies:
    // beside one (「エコ, ア「ス) the offset from the neighbours' midpoint made
    // a large kana small. So did a colon or semicolon before it (品名：カラー,
    // the colon's cell being cut along the column). Beside these the kana's
    // extent alone decides; the comma and the stops keep the offset (without
    // it a large kana beside them in Klee One read small).
    const auto bracket = [](uint16_t c) {
        return Checkchar2In(c, 0x8169, 0x817A) || Checkchar2In(c, 0x2E33, 0x2E44) || c == 0x8146 || c == 0x8147;
    };
    if (kind == 2 && node.prev && node.next && !bracket(Prev(work)) && !bracket(next_code)) {
        const int before = 2 * node.prev->y + node.prev->height, after = 2 * node.next->y + node.next->height;
        cx.column_pitch = (after - before) / 4;
        cx.column_offset = 2 * node.y + node.height - (before + after) / 2;
    }
    return Decide(node.x, node.y, node.x + node.width - 1, node.y + node.height - 1, frame, list, kind, n, size, image,
                  image_width, work, true, cx);
}

uint16_t checkchar2_decide_code(const OcrBox* box, const OcrBox* second_box, const OcrCharResult* record, int kind,
                                int n, int size, const uint8_t* image, int image_width, RecognitionWork* work) {
    static_assert(sizeof(OcrCandidate) == sizeof(CandidatePair));
    const int16_t ink[4] = {static_cast<int16_t>(box->x1), static_cast<int16_t>(box->y1), static_cast<int16_t>(box->x2),
                            static_cast<int16_t>(box->y2)};
    const int16_t frame[4] = {static_cast<int16_t>(second_box->x1), static_cast<int16_t>(second_box->y1),
                              static_cast<int16_t>(second_box->x2), static_cast<int16_t>(second_box->y2)};
    CandidatePair list[kLineCandidates];
    const int count = std::clamp(n, 1, kLineCandidates);
    for (int i = 0; i < count; ++i) list[i] = {record->candidates[i].code, record->candidates[i].distance};
    return checkchar2_decide_code(ink, frame, list, kind, count, size, image, image_width, work);
}

void recover_missed_chars(int count, OcrCharResult* chars, int direction, int candidates, const uint8_t* image,
                          int image_width, int x_origin, int y_origin, RecognitionWork* work) {
    if (!chars || candidates < 1) return;
    const int n = std::min(candidates, 10);
    int line_height = 0;
    bool line_start = true;
    for (int i = 0; i < count; ++i) {
        OcrCharResult& r = chars[i];
        if (is_structural_code(r.candidates[0].code)) {
            line_start = true;
            continue;
        }
        if (line_start) {
            line_height = 0;
            for (int j = i + 1; j < count; ++j) {
                const uint16_t c = chars[j].candidates[0].code;
                if ((c >= 0x000A && c <= 0x000C) || c == kOcrCodeEnd) {
                    line_height = chars[j].box.y2 - chars[j].box.y1 + 1;
                    break;
                }
            }
            line_start = false;
        }
        OcrBox box = r.box, second = r.second_box;
        rect_offset(&box, -x_origin, -y_origin);
        rect_offset(&second, -x_origin, -y_origin);
        const uint16_t better = checkchar2_decide_code(&box, &second, &r, direction, n, line_height, image,
                                                       image_width, work);
        if (better == 0xFFFF) continue;
        int j = n - 1;
        for (int k = 0; k < n - 1; ++k)
            if (r.candidates[k].code == better) {
                j = k;
                break;
            }
        for (int k = j; k > 0; --k) r.candidates[k].code = r.candidates[k - 1].code;
        r.candidates[0].code = better;
    }
}
