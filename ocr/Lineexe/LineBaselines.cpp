#include "ocr/Lineexe/LineBaselines.h"

#include "ocr/Lineexe/CandidatePostCheck.h"
#include "ocr/Lineexe/Checkchar.h"
#include "ocr/Lineexe/Checkchar2.h"
#include "ocr/Lineexe/LineBaselinesCore.h"
#include "ocr/base/LineRecords.h"
#include "ocr/base/TextLineNode.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <array>
#include <climits>
#include <initializer_list>
#include <iterator>
#include <string_view>

namespace {

bool LineBaselinesIn(uint16_t c, uint16_t lo, uint16_t hi) { return c >= lo && c <= hi; }
bool LineBaselinesGbk() { return (code_page_bits & kCodePageGbk) != 0; }
uint32_t LineBaselinesMask(const RecognitionWork* w) { return w && w->global ? w->global->category_word : 0; }

// The kana shape classes; every kana not listed is class 9.
struct KanaClassList {
    uint8_t shape;
    std::u16string_view kana;
};
constexpr KanaClassList kHiraganaLists[] = {
    {1, u"ぁぅぇぉゃゅょゎ"},
    {2, u"あうえおやゆよわ"},
    {3, u"ぃっ"},
    {4, u"いつづ"},
    {14, u"こごせぜてでのひびぴへべぺめ"},
};
constexpr KanaClassList kKatakanaLists[] = {
    {1, u"ァィゥォャヮヵヶ"},
    {2, u"アイウオカケヤワ"},
    {3, u"ェュョッ"},
    {4, u"エツユヨ"},
    {14, u"コゴシジスズセゼソゾテデヅニヌノハバパヒビピフブプヘベペマムモラルレロンヰヱヴ"},
};

// Unicode hiragana and katakana run in the same order as their Shift_JIS
// rows (katakana skip 0x837F), so the tables are indexed by code order.
template <size_t N, size_t L>
constexpr std::array<uint8_t, N> ClassTable(const KanaClassList (&lists)[L], char16_t first) {
    std::array<uint8_t, N> t{};
    for (uint8_t& v : t) v = 9;
    for (const KanaClassList& l : lists)
        for (char16_t k : l.kana) t[k - first] = l.shape;
    return t;
}
// ぁ … ん (0x829F-0x82F1) and ァ … ヶ (0x8340-0x8396 without 0x837F).
constexpr std::array<uint8_t, 83> hiragana_classes = ClassTable<83>(kHiraganaLists, u'ぁ');
constexpr std::array<uint8_t, 86> katakana_classes = ClassTable<86>(kKatakanaLists, u'ァ');

uint8_t LetterShape(uint16_t code, uint16_t full_upper, uint16_t full_lower) {
    if (LineBaselinesIn(code, 'A', 'Z')) return width_pairs_upper[code - 'A'].shape;
    if (LineBaselinesIn(code, 'a', 'z')) return width_pairs_lower[code - 'a'].shape;
    if (LineBaselinesIn(code, full_upper, full_upper + 25)) return width_pairs_upper[code - full_upper].shape + 16;
    if (LineBaselinesIn(code, full_lower, full_lower + 25)) return width_pairs_lower[code - full_lower].shape + 16;
    return kNoShapeClass;
}

uint8_t SquareClass(int width, int height) {
    const int lo = std::min(width, height), hi = std::max(width, height);
    if (hi <= 0) return kNoShapeClass;
    return static_cast<float>(lo) / static_cast<float>(hi) < 0.7f ? kNoShapeClass : 153;
}

bool SjisSymbol(uint16_t c) { return LineBaselinesIn(c, 0x8141, 0x819A) || LineBaselinesIn(c, 0x21, 0xA5); }
bool SjisTallDigit(uint16_t c) { return LineBaselinesIn(c, 0x32, 0x39) || LineBaselinesIn(c, 0x8252, 0x8258); }
bool SjisKanji(uint16_t c) { return LineBaselinesIn(c, 0x889F, 0x9872); }
constexpr uint16_t kSmallKaLookAlike = 0x97CD;  // 力

}  // namespace

// Shape classes.

uint8_t checkchar2_letter_class(uint16_t code) {
    if (LineBaselinesGbk()) return checkchar2_gbk_alpha_class(code);
    return LetterShape(code, 0x8260, 0x8281);
}

uint8_t checkchar2_kana_class(uint16_t code) {
    if (LineBaselinesIn(code, 0x829F, 0x82F1)) return hiragana_classes[code - 0x829F] + 16;
    if (LineBaselinesIn(code, 0x8340, 0x837E)) return katakana_classes[code - 0x8340] + 16;
    if (LineBaselinesIn(code, 0x8380, 0x8396)) return katakana_classes[code - 0x8340 - 1] + 16;
    // A half-width katakana takes its full-width twin's class.
    for (const ShapedWidthPair& p : width_pairs_kana)
        if (p.half == code) return p.shape;
    return kNoShapeClass;
}

uint8_t checkchar2_digit_kanji_class(uint16_t code, int width, int height) {
    if (LineBaselinesGbk()) return checkchar2_gbk_digit_hanzi_class(code, width, height);
    if (LineBaselinesIn(code, 0x32, 0x39) || LineBaselinesIn(code, 0x8251, 0x8258)) return 9;
    if (SjisKanji(code)) return SquareClass(width, height);
    return kNoShapeClass;
}

uint8_t checkchar2_gbk_alpha_class(uint16_t code) { return LetterShape(code, 0xA3C1, 0xA3E1); }

uint8_t checkchar2_gbk_digit_hanzi_class(uint16_t code, int width, int height) {
    if (LineBaselinesIn(code, 0x32, 0x39) || LineBaselinesIn(code, 0xA3B2, 0xA3B9)) return 9;
    if (LineBaselinesIn(code, 0xB0A1, 0xF7FE)) return SquareClass(width, height);
    return kNoShapeClass;
}

// Shared operations.

int checkchar2_otsu_threshold(const int* histogram, int length, int count, int* index) {
    if (LineBaselinesGbk()) return checkchar2_gbk_otsu_threshold(histogram, length, count, index);
    return baseline_core::otsu(histogram, length, count, index);
}

int checkchar2_height_above_baseline(const CharBoxNode& c, float slope, float bottom_intercept, uint32_t a,
                                     uint32_t b) {
    if (LineBaselinesGbk()) return checkchar2_gbk_height_above_baseline(c, slope, bottom_intercept, a, b);
    return baseline_core::height_above_baseline(c, slope, bottom_intercept);
}

uint16_t checkchar2_case_by_xheight_decide(int threshold, int value, uint16_t code, int letter_class,
                                           const RecognitionWork* work) {
    if (LineBaselinesGbk()) return checkchar2_gbk_case_by_xheight_decide(threshold, value, code, letter_class, work);
    return baseline_core::case_decide(threshold, value, code, letter_class, work, case_pairs_full);
}

namespace {

// い and つ of many faces sit within a pixel of the small kana's bound
// (い in IPA Mincho at 12 pt 18 pixels over the bottom line against a bound
// of 18.06), so whole lines of prose came back with ぃ and っ. Their
// neighbours tell what the centre cannot: hiragana text sets a small ぃ only
// after う, ふ, て or で (a foreign word's sound, うぃ, てぃ), and a small っ
// or ッ doubles the consonant after it, so it stands before no vowel kana
// of either size and no ん or ン (について, いつも). Against such neighbours
// the large kana stands; `next` 0 is the line's end, which counts as none.
// These two only near the bound (a centre from 0.8 of the median, the large
// い and つ misread down to 0.70-0.79 in a few faces): a kana that sits
// clearly low keeps its small form whatever stands beside it (a name, a
// word's sound).
//
// The other small hiragana the same way, near the bound and after a
// hiragana, 、 or 。: ぁ ぅ ぇ ぉ stand after う or ふ alone (うぇ, ふぁ), ゃ ゅ
// ょ after a kana of the i row (きょ, しゃ), ゎ after く or ぐ; the
// handwriting-like faces set their large お, や, わ and え that low (Klee
// One SemiBold, Konatu at 12 pt: "とぉり", "、ぉ手数", "ぁれば"). After a
// kanji the centre decides as before (the random pages of `compare.sh` set
// small kana there). And ぃ after て or で before ま, る, た, な or く is the
// large い of a verb's ending (しています, 見込んでいる), which no foreign
// word's sound spells in hiragana.
uint16_t KanaByNeighbours(uint16_t code, uint16_t prev, uint16_t next, bool near_bound, bool above_small,
                          bool start_large) {
    if (near_bound && code == 0x82A1) {
        const bool te = prev == 0x82C4 || prev == 0x82C5;
        const bool ending = next == 0x82DC || next == 0x82E9 || next == 0x82BD || next == 0x82C8 || next == 0x82AD;
        if (!(prev == 0x82A4 || prev == 0x82D3 || te) || ending) return 0x82A2;
    }
    const bool after_kana = LineBaselinesIn(prev, 0x829F, 0x82F1) || prev == 0x8141 || prev == 0x8142;
    if (near_bound && after_kana && (code == 0x829F || code == 0x82A3 || code == 0x82A5 || code == 0x82A7) &&
        !(prev == 0x82A4 || prev == 0x82D3))
        return static_cast<uint16_t>(code + 1);
    if (near_bound && after_kana && (code == 0x82E1 || code == 0x82E3 || code == 0x82E5)) {
        constexpr uint16_t kIRow[] = {0x82AB, 0x82AC, 0x82B5, 0x82B6, 0x82BF, 0x82C0,
                                      0x82C9, 0x82D0, 0x82D1, 0x82D2, 0x82DD, 0x82E8};
        if (std::find(std::begin(kIRow), std::end(kIRow), prev) == std::end(kIRow))
            return static_cast<uint16_t>(code + 1);
    }
    if (near_bound && after_kana && code == 0x82EC && !(prev == 0x82AD || prev == 0x82AE)) return 0x82ED;
    // Katakana likewise: ァ only after フ ヴ ク グ ツ (ファ, ツァ), ォ after
    // those and ウ (ウォ), ィ after those, ウ, ス, ズ, テ and デ (ティ), ェ after
    // those, ウ, シ, ジ, チ, ヂ and イ (シェア, チェック), and ャ ュ ョ after a
    // katakana; so the ァ after ロ (フロア) stood small. At a word's start
    // (after no katakana) it is large where the word goes on in katakana or
    // a long vowel mark (株式会社アオバ, 「アプリ, 、ヨーロッパ, はエレベー
    // ター); before anything else the centre decides (a lone small kana).
    const bool katakana_prev = LineBaselinesIn(prev, 0x8340, 0x8396);
    const bool goes_on = LineBaselinesIn(next, 0x8340, 0x8396) || next == 0x815B;
    constexpr uint16_t kBeforeSmallA[] = {0x8374, 0x8394, 0x834E, 0x834F, 0x8363};
    // At a line's start the word may have begun on the line before (ファーム
    // ウ|ェア, スキ|ャナー): a kana there keeps its small form unless it stands
    // near the bound and is as wide as a large kana (start_large).
    const auto large_here = [&](std::initializer_list<uint16_t> more) {
        if (prev == 0 && !start_large) return false;
        if (!katakana_prev) return goes_on;
        return std::find(std::begin(kBeforeSmallA), std::end(kBeforeSmallA), prev) == std::end(kBeforeSmallA) &&
               std::find(more.begin(), more.end(), prev) == more.end();
    };
    if (code == 0x8340 && large_here({})) return 0x8341;
    if (code == 0x8348 && large_here({0x8345})) return 0x8349;
    if (code == 0x8342 && large_here({0x8345, 0x8358, 0x8359, 0x8365, 0x8366})) return 0x8343;
    if (code == 0x8346 && large_here({0x8345, 0x8356, 0x8357, 0x8360, 0x8361, 0x8343, 0x8365, 0x8366})) return 0x8347;
    if ((code == 0x8383 || code == 0x8385 || code == 0x8387) && !katakana_prev && goes_on && (prev != 0 || start_large))
        return static_cast<uint16_t>(code + 1);
    // Nor does a small っ or ッ stand before a kana of the な, ま, や, ら or
    // わ rows, whose consonants do not double (いつも, 一つの, つまり). After
    // に a small っ is the particle before つき or つく (代金につき): the words
    // that double there are written in kanji (日記, 日本) but for にっこり.
    // The large つ of these words sits at 0.72-1.0 of the median centre, the
    // small っ of prose at 0.45-0.82 whatever stands beside it (やっぱり,
    // ちょっと, なって): from 0.7 the neighbours decide.
    if (above_small && (code == 0x82C1 || code == 0x8362)) {
        const bool vowel = LineBaselinesIn(next, 0x829F, 0x82A8) || LineBaselinesIn(next, 0x8340, 0x8349) ||
                           next == 0x82F1 || next == 0x8393;
        const bool undoubled = LineBaselinesIn(next, 0x82C8, 0x82CC) || LineBaselinesIn(next, 0x82DC, 0x82F0) ||
                               LineBaselinesIn(next, 0x8369, 0x836D) || LineBaselinesIn(next, 0x837D, 0x8392);
        const bool particle = code == 0x82C1 && prev == 0x82C9 && next != 0x82B1;
        if (vowel || undoubled || particle) return static_cast<uint16_t>(code + 1);
    }
    return code;
}

}  // namespace

uint16_t checkchar2_kana_by_baseline_decide(float threshold, int value, uint16_t code, int kana_class,
                                            const RecognitionWork* work) {
    const uint32_t mask = LineBaselinesMask(work);
    const bool large = static_cast<float>(value) > threshold;
    if (kana_class >= 1 && kana_class <= 4) {
        if (mask & CAT_HALF_KATAKANA) return checkchar_kana_twin(code, large, true);
    } else if (kana_class >= 17 && kana_class <= 20) {
        if (mask & (CAT_FULL_KATAKANA | CAT_HIRAGANA)) return checkchar_kana_twin(code, large, false);
    }
    return code;
}

// The Shift_JIS rules of the code-page independent steps.
const baseline_core::Rules baseline_core::kSjisRules = {
    [](uint16_t c) { return LetterShape(c, 0x8260, 0x8281); },
    [](uint16_t c, int w, int h) -> uint8_t {
        if (LineBaselinesIn(c, 0x32, 0x39) || LineBaselinesIn(c, 0x8251, 0x8258)) return 9;
        return SjisKanji(c) ? SquareClass(w, h) : kNoShapeClass;
    },
    SjisSymbol,
    SjisTallDigit,
    SjisKanji,
    case_pairs_full,
    false,
};

int checkchar2_fit_line_baselines(TextLineNode* lines, LineBaseline* records, int count, int mode) {
    if (LineBaselinesGbk()) return checkchar2_gbk_fit_line_baselines(lines, records, count, mode);
    return baseline_core::fit_lines(baseline_core::kSjisRules, lines, records, count, mode);
}

int checkchar2_fit_list_baselines(EvalCharNode* first, LineBaseline* record, int count, int mode) {
    if (LineBaselinesGbk()) return checkchar2_gbk_fit_list_baselines(first, record, count, mode);
    return baseline_core::fit_list(baseline_core::kSjisRules, first, record, count, mode);
}

int checkchar2_extend_frames(TextLineNode* lines, const LineBaseline* records, int image_height, int mode) {
    if (LineBaselinesGbk()) return checkchar2_gbk_extend_frames(lines, records, image_height, mode);
    return baseline_core::extend_frames(baseline_core::kSjisRules, lines, records, image_height, mode);
}

int checkchar2_extend_list_frames(EvalCharNode* first, const LineBaseline* record, int mode) {
    if (LineBaselinesGbk()) return checkchar2_gbk_extend_list_frames(first, record, mode);
    return baseline_core::extend_list_frames(baseline_core::kSjisRules, first, record, mode);
}

int checkchar2_xheight_threshold(const TextLineNode* line, float slope, float bottom_intercept, float top_intercept,
                                 uint32_t flags, int* threshold, int mode) {
    if (LineBaselinesGbk())
        return checkchar2_gbk_xheight_threshold(line, slope, bottom_intercept, top_intercept, flags, threshold, mode);
    return baseline_core::xheight_threshold(baseline_core::kSjisRules, line, slope, bottom_intercept, flags,
                                            threshold, mode);
}

int checkchar2_case_by_xheight(TextLineNode* lines, const LineBaseline* records, int mode, RecognitionWork* work) {
    if (LineBaselinesGbk()) return checkchar2_gbk_case_by_xheight(lines, records, mode, work);
    return baseline_core::case_by_xheight(baseline_core::kSjisRules, lines, records, mode, work);
}

int checkchar2_small_kana_by_baseline(TextLineNode* lines, const LineBaseline* records, RecognitionWork* work) {
    // The kana tables hold Shift_JIS codes; under GBK the same numbers are
    // other characters, which the check must leave alone.
    if (LineBaselinesGbk()) return 0;
    return baseline_core::small_kana_by_baseline(lines, records, work);
}

namespace {

// The width, against the median of the line's kanji, from which a kana
// near the small kana's bound is large. Measured near the bound at 10-14
// points in fourteen faces: the small kana at most 0.829 (Konatu's ゎ), the
// large ones read small from 0.833 (Yusei Magic's つ, Konatu Tohaba's あ
// 0.837); the narrower large kana (Klee One's い, 0.79) are left to the
// neighbour rules. A kana a row's rounding under the bound (at least 0.85 of
// the reference: 18 of 21 at 12 points) is large from 0.81 (Konatu Tohaba's
// あ 36 of 44 after wide kanji); the small kana that wide stand at most
// 0.846 (M+ 1's ゃ at 14 points, 22 of 26).
constexpr float kLargeKanaWidth = 0.83f;
constexpr float kLargeKanaWidthAtBound = 0.81f;
// A ぃ after a kanji at least this wide against the line's kanji is い: the
// small ぃ after kanji of the random pages stand 0.71-0.72 wide, Klee One's
// い 0.81, and the い of a kai face with tall small kana 0.775 (思います on a
// short line at 12 pt, 31 of 40 columns).
constexpr float kLargeIAfterKanjiWidth = 0.75f;

// Against the line's large kana (those without a small twin, か, さ, た):
// a kana of the あ and や shapes whose top stands under 0.88 of their median
// top is small. Measured at 10-12 points in twelve faces: the large twins
// stand from 0.92 (IPA Gothic's お, VL Gothic's イ), the small ones at most
// 0.90 (IPA Mincho's ゃ) but for a ヵ drawn as tall as カ. A face that draws
// its kana small in their squares and its kanji full (cwTeX Ming) sets its
// small ャ and ょ at 0.80-0.86 of its large kana, yet their centres at
// 0.88 of the line's median centre, above the bound of 0.86 the kanji set. The small kana of the い
// and つ shapes are left to the centre: the large つ stands as low as 0.77.
constexpr float kSmallKanaTop = 0.88f;
constexpr int kLargeKanaForTop = 5;
// The kana of the つ and い shapes against the same median top, by their
// box's height. A kai face that draws its small っ and ぃ nearly as high
// as their large twins (cwTeX Kai made so: っ 0.06-0.54 em, つ -0.01-0.59)
// sets their centres on the same side of the bound, yet its っ is 0.58-0.61
// of the large kana's top high and its つ 0.76-0.78, its い 0.83. Its っ's
// top stands at 0.72-0.75 of theirs, and a row's rounding at 11 pt put one
// at 0.771 (27 of 35 rows), its つ from 0.78 (their heights tell them). A
// っ under kSmallTsuHeight and kSmallTsuTop that is narrower than a large
// kana is small; a っ from kLargeTsuHeight that is as wide as one, or a ぃ from
// kLargeIHeight at least kLargeIWidth of the kanji wide (that い 0.74-0.82),
// is large.
constexpr float kSmallTsuHeight = 0.66f;
constexpr float kSmallTsuTop = 0.78f;
constexpr float kLargeTsuHeight = 0.72f;
constexpr float kLargeIHeight = 0.78f;
constexpr float kLargeIWidth = 0.7f;

}  // namespace

int baseline_core::small_kana_by_baseline(TextLineNode* lines, const LineBaseline* records, RecognitionWork* work,
                                          Promote promote) {
    if (!promote) promote = checkchar2_put_code_in_front;
    // The centre heights of one line's full-height characters; one buffer
    // for the longest line.
    int longest = 0;
    for (const TextLineNode* line = lines; line; line = line->next)
        if (line->cands) longest = std::max<int>(longest, line->count);
    if (longest <= 0) return 0;
    // The centre heights of one line's full-height characters, the widths
    // of its kanji and the tops of its large kana; one buffer for the
    // longest line.
    auto* tall_heights = static_cast<int*>(OCR_MALLOC(sizeof(int) * 3 * static_cast<size_t>(longest)));
    if (!tall_heights) return 1;
    int* const kanji_widths = tall_heights + longest;
    int* const kana_tops = kanji_widths + longest;
    int i = 0;
    for (TextLineNode* line = lines; line; line = line->next, ++i) {
        if (!line->cands || line->count <= 0) continue;
        const int mode = records[i].mode;
        int tall_count = 0, kanji_count = 0, kana_count = 0;
        float m2 = 0;
        bool has_m2 = false;
        for (int k = 0; k < line->count; ++k) {
            const CharBoxNode& c = line->chars[k];
            const CandidatePair& head = line->cands[k].pairs[0];
            if (head.dist >= 1000) continue;
            const int v = c.fy2 - (c.y + c.height / 2);
            const uint8_t kana = checkchar2_kana_class(head.code);
            const uint8_t digit = checkchar2_digit_kanji_class(head.code, c.width, c.height);
            const bool tall = mode == 1 ? (kana == 9 || kana == 25 || digit == 153 || digit == 9) : digit == 153;
            if (digit == 153) kanji_widths[kanji_count++] = c.width;
            if (kana == 25) kana_tops[kana_count++] = c.fy2 - c.y;
            if (tall) {
                tall_heights[tall_count++] = v;
            } else if (v > 0 && (kana != kNoShapeClass || digit != kNoShapeClass ||
                                 checkchar2_letter_class(head.code) != kNoShapeClass)) {
                m2 = std::max(m2, static_cast<float>(v));
                has_m2 = true;
            }
        }
        // The reference is the median centre height of the full-height
        // characters: the lowest one is set by a short kanji (四, 皿, 工) and
        // lets small kana whose face draws them large pass as their twins.
        float m1 = 0;
        if (tall_count > 0) {
            int* mid = tall_heights + (tall_count - 1) / 2;
            std::nth_element(tall_heights, mid, tall_heights + tall_count);
            m1 = static_cast<float>(*mid);
        }
        const float threshold = tall_count > 0 ? 0.86f * m1 : has_m2 ? 0.86f * m2 : 0.0f;
        if (threshold == 0.0f) continue;
        // The median width of the line's kanji, 0 without kanji.
        int kanji_width = 0;
        if (kanji_count > 0) {
            int* mid = kanji_widths + (kanji_count - 1) / 2;
            std::nth_element(kanji_widths, mid, kanji_widths + kanji_count);
            kanji_width = *mid;
        }
        // The median top of the line's large kana, 0 with too few of them.
        float kana_top = 0;
        if (kana_count >= kLargeKanaForTop) {
            int* mid = kana_tops + (kana_count - 1) / 2;
            std::nth_element(kana_tops, mid, kana_tops + kana_count);
            kana_top = static_cast<float>(*mid);
        }
        for (int k = 0; k < line->count; ++k) {
            const CharBoxNode& c = line->chars[k];
            CandidatePair* list = line->cands[k].pairs;
            const int v = c.fy2 - (c.y + c.height / 2);
            // The kanji 力 is drawn as カ: one whose centre sits as low as a
            // small kana's is ヵ.
            if (list[0].code == kSmallKaLookAlike) {
                if (static_cast<float>(v) <= threshold && (LineBaselinesMask(work) & CAT_FULL_KATAKANA))
                    promote(list, kLineCandidates, 0x8395);
                continue;
            }
            const uint8_t kana = checkchar2_kana_class(list[0].code);
            if (!((kana >= 1 && kana <= 4) || (kana >= 17 && kana <= 20))) continue;
            uint16_t code = checkchar2_kana_by_baseline_decide(threshold, v, list[0].code, kana, work);
            const uint16_t prev = k > 0 ? line->cands[k - 1].pairs[0].code : uint16_t{0};
            const uint16_t next = k + 1 < line->count ? line->cands[k + 1].pairs[0].code : uint16_t{0};
            const bool near_bound = static_cast<float>(v) >= threshold * (0.8f / 0.86f);
            const bool above_small = static_cast<float>(v) >= threshold * (0.7f / 0.86f);
            // The heights are whole rows, and at 12 points, 300 dpi, kanji
            // of 43 rows (a reference of 21) put large kana of 36-38 rows
            // (18) under the bound of 18.06, as 6/7 of it, where at 10
            // points the same design's kana stood above it: handwriting-like
            // faces draw their large kana that low, and a mincho its small
            // ゃ that high (IPA Mincho: 18 of 21 as well). Near the bound the
            // width tells them: the large kana of those faces are 0.83-1.0
            // of the line's kanji wide, the small kana of every face under
            // 0.83 (that ゃ 36 of 45).
            const float width_bound = static_cast<float>(v) >= threshold * (0.85f / 0.86f) ? kLargeKanaWidthAtBound
                                                                                            : kLargeKanaWidth;
            const bool wide =
                kanji_width > 0 && static_cast<float>(c.width) >= width_bound * static_cast<float>(kanji_width);
            if (near_bound && wide && kana >= 17 && kana <= 20 &&
                (LineBaselinesMask(work) & (CAT_FULL_KATAKANA | CAT_HIRAGANA)))
                code = checkchar_kana_twin(code, true, false);
            if ((kana == 17 || kana == 18) && static_cast<float>(c.fy2 - c.y) < kSmallKanaTop * kana_top &&
                (LineBaselinesMask(work) & (CAT_FULL_KATAKANA | CAT_HIRAGANA)))
                code = checkchar_kana_twin(code, false, false);
            // At a line's start the width decides near the bound as well
            // (IPA Mincho's ャ at 12 points: 17 of a bound of 18.06, 32 of 45).
            const bool start_large = near_bound && (wide || kanji_width == 0);
            if (LineBaselinesMask(work) & (CAT_FULL_KATAKANA | CAT_HIRAGANA))
                code = KanaByNeighbours(code, prev, next, near_bound, above_small, start_large);
            if (kana_top > 0 && (LineBaselinesMask(work) & CAT_HIRAGANA)) {
                const float height = static_cast<float>(c.height);
                const float width = static_cast<float>(c.width);
                const bool narrow = kanji_width > 0 && width < kLargeKanaWidth * static_cast<float>(kanji_width);
                if (code == 0x82C2 && narrow && height < kSmallTsuHeight * kana_top &&
                    static_cast<float>(c.fy2 - c.y) < kSmallTsuTop * kana_top)
                    code = 0x82C1;
                else if (code == 0x82C1 && (wide || kanji_width == 0) && height >= kLargeTsuHeight * kana_top)
                    code = 0x82C2;
                else if (code == 0x82A1 && kanji_width > 0 && height >= kLargeIHeight * kana_top &&
                         width >= kLargeIWidth * static_cast<float>(kanji_width))
                    code = 0x82A2;
            }
            // Prose puts no small ぃ after a kanji (行います, お願い, 悪い), and
            // Klee One's い there stood at 0.77 of the median centre at 10 pt,
            // under the bound; the small ぃ of the random pages stands as low
            // (0.64-0.79) but is 0.71-0.72 of the kanji wide, that い 0.81.
            if (code == 0x82A1 && LineBaselinesIn(prev, 0x889F, 0xEAA4) && kanji_width > 0 &&
                static_cast<float>(c.width) >= kLargeIAfterKanjiWidth * static_cast<float>(kanji_width) &&
                (LineBaselinesMask(work) & CAT_HIRAGANA))
                code = 0x82A2;
            if (code != list[0].code) promote(list, kLineCandidates, code);
        }
    }
    OCR_FREE(tall_heights);
    return 0;
}
