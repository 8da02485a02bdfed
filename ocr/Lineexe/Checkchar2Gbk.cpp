// The context and shape rules under the GBK code page: the steps of the
// Shift_JIS decision on the GBK forms of the codes they concern. GBK has
// Latin letters, digits and symbols in both widths (the full widths in rows
// 0xA1 and 0xA3), so the dot and ring test, the brace rule, the letter case
// by height, the symbol rules and the width step apply; the kana and the
// vertical-writing forms have no GBK counterpart, and a hanzi is left as
// the classifier gave it. The thresholds are those of the Shift_JIS rules.
#include "ocr/Lineexe/Checkchar2.h"

#include "ocr/Lineexe/Checkchar.h"
#include "ocr/Lineexe/CheckcharGbk.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/LineRecords.h"

#include <algorithm>
#include <initializer_list>

namespace {

// GBK full-width forms the rules name.
constexpr uint16_t kGbkFullStop = 0xA3AE;      // ．
// The three dot codes ．, · and 。 differ only in place and filling, so the ring test and the symbol
// rules may exchange one for another.
constexpr uint16_t kGbkMiddleDot = 0xA1A4;     // ·
constexpr uint16_t kGbkIdeoStop = 0xA1A3;      // 。
constexpr uint16_t kGbkDegree = 0xA1E3;        // °
constexpr uint16_t kGbkFullComma = 0xA3AC;     // ，
constexpr uint16_t kGbkFullBar = 0xA3FC;       // ｜
constexpr uint16_t kGbkRightQuote = 0xA1AF;    // ’
constexpr uint16_t kGbkFullOne = 0xA3B1;       // １
constexpr uint16_t kGbkFullZero = 0xA3B0;      // ０
constexpr uint16_t kGbkFullCapitalO = 0xA3CF;  // Ｏ
constexpr uint16_t kGbkFullSmallO = 0xA3EF;    // ｏ
constexpr uint16_t kGbkFullSmallL = 0xA3EC;    // ｌ
constexpr uint16_t kGbkFullLowLine = 0xA3DF;   // ＿
constexpr uint16_t kGbkFullMinus = 0xA3AD;     // －
constexpr uint16_t kGbkFullOverline = 0xA3FE;  // ￣
constexpr uint16_t kGbkBlackCircle = 0xA1F1;   // ●
constexpr uint16_t kGbkWhiteCircle = 0xA1F0;   // ○
constexpr uint16_t kGbkBullseye = 0xA1F2;      // ◎
constexpr uint16_t kGbkFullLess = 0xA3BC;      // ＜
constexpr uint16_t kGbkAngleOpen = 0xA1B4;     // 〈
constexpr uint16_t kGbkFullGreater = 0xA3BE;   // ＞
constexpr uint16_t kGbkAngleClose = 0xA1B5;    // 〉
constexpr uint16_t kGbkIdeoComma = 0xA1A2;     // 、
constexpr uint16_t kGbkFullBackslash = 0xA3DC; // ＼
constexpr uint16_t kGbkDitto = 0xA1A8;         // 〃
constexpr uint16_t kGbkSeconds = 0xA1E5;       // ″
constexpr uint16_t kGbkMinutes = 0xA1E4;       // ′
constexpr uint16_t kGbkBlackSquare = 0xA1F6;   // ■
constexpr uint16_t kGbkFullParenOpen = 0xA3A8, kGbkFullParenClose = 0xA3A9;
constexpr uint16_t kGbkFullBraceOpen = 0xA3FB, kGbkFullBraceClose = 0xA3FD;
constexpr uint16_t kGbkFullPlus = 0xA3AB;      // ＋
// Both hanzi lie above 0xA3FE, outside the spans that the width step of GbkDecide tests, so a code
// turned into one of them is left alone there.
constexpr uint16_t kGbkHanziTen = 0xCAAE;      // 十
constexpr uint16_t kGbkHanziOne = 0xD2BB;      // 一

// The full-width case pairs at their GBK codes, with the thresholds of the
// Shift_JIS rows.
constexpr CasePair kGbkCaseRows[7] = {{0xA3E3, 0xA3C3, 771}, {0xA3EF, 0xA3CF, 771}, {0xA3F3, 0xA3D3, 771},
                                       {0xA3F6, 0xA3D6, 744}, {0xA3F7, 0xA3D7, 741}, {0xA3F8, 0xA3D8, 735},
                                       {0xA3FA, 0xA3DA, 735}};

bool GbkIn(uint16_t c, uint16_t lo, uint16_t hi) { return c >= lo && c <= hi; }
bool GbkOneOf(uint16_t c, std::initializer_list<uint16_t> set) { return std::find(set.begin(), set.end(), c) != set.end(); }
// A plain numeric range that does not look at the trail byte. It is asked of the previous code
// only, to tell whether a dash or ＋ follows a hanzi.
bool GbkHanzi(uint16_t c) { return GbkIn(c, 0xB0A1, 0xF7FE); }
bool GbkFullDigit(uint16_t c) { return GbkIn(c, 0xA3B0, 0xA3B9); }
bool GbkFullLetter(uint16_t c) { return GbkIn(c, 0xA3C1, 0xA3DA) || GbkIn(c, 0xA3E1, 0xA3FA); }
bool GbkFullSmall(uint16_t c) { return GbkIn(c, 0xA3E1, 0xA3FA); }
bool GbkDigit(uint16_t c) { return GbkIn(c, '0', '9') || GbkFullDigit(c); }
bool GbkLetter(uint16_t c) { return GbkIn(c, 0x41, 0x7A) || GbkFullLetter(c); }
bool GbkSmallLetter(uint16_t c) { return GbkIn(c, 0x61, 0x7A) || GbkFullSmall(c); }
// The rows the rules work on: ASCII and the two full-width rows.
bool GbkRuleCode(uint16_t c) { return GbkIn(c, 0x21, 0x7E) || GbkIn(c, 0xA1A1, 0xA3FE); }

// Without a work record or global data the mask is 0, and every replacement that asks for a
// category bit then keeps its code.
uint32_t Checkchar2GbkMask(const RecognitionWork* w) { return w && w->global ? w->global->category_word : 0; }
uint16_t Checkchar2GbkPrev(const RecognitionWork* w) { return w ? w->prev_code : CODE_NONE; }

uint32_t GbkHalfBit(uint16_t c) {
    if (GbkIn(c, '0', '9')) return CAT_HALF_DIGIT;
    if (GbkIn(c, 'A', 'Z')) return CAT_HALF_UPPER;
    if (GbkIn(c, 'a', 'z')) return CAT_HALF_LOWER;
    return CAT_HALF_SYMBOL;
}
// Whatever is neither digit nor letter counts as a symbol, even a hanzi. The rules that yield 十 or
// 一 therefore test CAT_KANJI themselves and do not go through GbkPicker.
uint32_t GbkFullBit(uint16_t c) {
    if (GbkFullDigit(c)) return CAT_FULL_DIGIT;
    if (GbkIn(c, 0xA3C1, 0xA3DA)) return CAT_FULL_UPPER;
    if (GbkFullSmall(c)) return CAT_FULL_LOWER;
    return CAT_FULL_SYMBOL;
}

// The measures of the Shift_JIS rules: ink against frame and size.
struct GbkMeasures {
    // wr and hr are the ink's share of the frame, left and top its offset within the frame, cw and
    // ch the frame against the given size. GbkMeasure fills them by position, so both orders must
    // stay alike.
    float wr, hr, left, top, cw, ch;
    bool narrow() const { return cw <= 0.9f; }
    bool tall() const { return ch > 0.9f; }
};
// A zero divisor gives 0: with size 0 the cell counts as narrow and not as tall.
float GbkRatio(float a, float b) { return b != 0 ? a / b : 0.0f; }
GbkMeasures GbkMeasure(int x1, int y1, int x2, int y2, const int16_t* f, int size) {
    // Corners are inclusive, hence the + 1. A frame from 10 to 49 is 40 wide and ink from 20 to 29
    // is 10 wide, so wr and left are both 0.25; size 40 gives cw 1.0, a wide cell.
    const float fw = static_cast<float>(f[2] - f[0] + 1), fh = static_cast<float>(f[3] - f[1] + 1);
    const float s = static_cast<float>(size);
    return {GbkRatio(static_cast<float>(x2 - x1 + 1), fw), GbkRatio(static_cast<float>(y2 - y1 + 1), fh),
            GbkRatio(static_cast<float>(x1 - f[0]), fw),   GbkRatio(static_cast<float>(y1 - f[1]), fh),
            GbkRatio(fw, s),                               GbkRatio(fh, s)};
}

// A result for narrow and for wide cells, each under its category bit; a
// narrow cell without a half-width form takes the full-width one.
struct GbkPicker {
    uint16_t code;
    bool narrow;
    uint32_t mask;
    // The cell picks the width first and the mask is asked afterwards: a narrow cell whose
    // half-width form is not allowed keeps the starting code and does not fall back to w. Pass n
    // as 0 where no half-width form exists.
    uint16_t operator()(uint16_t n, uint16_t w) const {
        if (narrow && n) return (mask & GbkHalfBit(n)) ? n : code;
        return (mask & GbkFullBit(w)) ? w : code;
    }
    // Ignores the cell width. A result with an ASCII twin, such as ， made from ′, can still be
    // narrowed by the width step.
    uint16_t If(uint32_t bit, uint16_t r) const { return (mask & bit) ? r : code; }
};

// Small and capital share their shape in these pairs, so the ink's share of the frame height
// decides, whichever of the two came in. Ｃ with hr 0.70 is below 0.771 and becomes ｃ; ｃ with hr
// 0.80 becomes Ｃ. A target whose category is not allowed, or a code without a row, leaves the code
// as it is.
uint16_t GbkCaseByHeight(uint16_t code, float hr, uint32_t mask) {
    const bool half = GbkIn(code, 0x41, 0x7A);
    const CasePair* table = half ? case_pairs_half : kGbkCaseRows;
    // Both tables are read for seven rows, so case_pairs_half must hold at least as many as
    // kGbkCaseRows.
    for (int i = 0; i < 7; ++i) {
        const CasePair& p = table[i];
        if (code != p.small && code != p.capital) continue;
        if (hr < static_cast<float>(p.threshold) / 1000.0f)
            return (mask & (half ? CAT_HALF_LOWER : CAT_FULL_LOWER)) ? p.small : code;
        return (mask & (half ? CAT_HALF_UPPER : CAT_FULL_UPPER)) ? p.capital : code;
    }
    return code;
}

// The hanzi context: ＋ after a hanzi is 十.
uint16_t GbkScriptContext(uint16_t code, uint16_t prev, uint32_t mask) {
    return code == kGbkFullPlus && GbkHanzi(prev) && (mask & CAT_KANJI) ? kGbkHanziTen : code;
}

// Each branch gathers codes of like shape and chooses again among them by ink size, place in the
// frame and previous code. Where no test of the branch holds, c stays.
uint16_t GbkHorizontalSymbols(uint16_t c, const GbkMeasures& m, uint16_t prev, uint32_t mask) {
    GbkPicker nw{c, m.narrow(), mask};
    if (GbkOneOf(c, {0x27, 0x2C, 0x31, 0x49, 0x6C, 0x7C, kGbkFullComma, kGbkFullBar, kGbkRightQuote, kGbkFullOne, kGbkFullSmallL})) {
        // A tall stroke looks the same as 1, l or a bar, so only the previous code settles it;
        // after anything but a digit or a small letter it stays.
        if (m.hr >= 0.6f) {
            if (GbkDigit(prev)) c = nw('1', kGbkFullOne);
            else if (GbkSmallLetter(prev)) c = nw('l', kGbkFullSmallL);
        } else {
            // A short stroke goes by its place: hr 0.3 with top 0.1 gives the quote, with top 0.6
            // the comma.
            c = m.top <= 0.4f ? nw('\'', kGbkRightQuote) : nw(',', kGbkFullComma);
        }
    } else if (GbkOneOf(c, {0x2D, 0x5F, 0x7E, kGbkFullLowLine, kGbkFullMinus, kGbkFullOverline})) {
        // A wide dash after a hanzi is the hanzi one.
        if ((mask & CAT_KANJI) && GbkHanzi(prev) && m.cw > 0.8f) c = kGbkHanziOne;
        else if (m.top < 0.15f) c = nw('~', kGbkFullOverline);
        else if (m.top > 0.7f) c = nw('_', kGbkFullLowLine);
        else c = nw('-', kGbkFullMinus);
    } else if (GbkOneOf(c, {0x2E, kGbkFullStop, kGbkMiddleDot, kGbkBlackCircle})) {
        // Size is tested before place, so a large dot is ● wherever it sits. Among smaller ones
        // top 0.6 gives the full stop and top 0.4 gives ·, while a dot that starts above 0.2 keeps
        // its code.
        if (m.hr > 0.56f) c = nw.If(CAT_FULL_SYMBOL, kGbkBlackCircle);
        else if (m.top > 0.53f) c = nw('.', kGbkFullStop);
        else if (m.top >= 0.2f) c = nw(0, kGbkMiddleDot);
    } else if (GbkOneOf(c, {0x30, 0x4F, kGbkFullZero, kGbkFullCapitalO})) {
        if (GbkDigit(prev)) c = nw('0', kGbkFullZero);
        else if (GbkLetter(prev)) c = nw('O', kGbkFullCapitalO);
    } else if (GbkOneOf(c, {0x3C, kGbkAngleOpen, kGbkFullLess})) {
        // 〈 has no ASCII twin, so it is set in a narrow cell too: < with wr 0.4 becomes 〈 when
        // full-width symbols are allowed.
        c = m.wr >= 0.57f ? nw('<', kGbkFullLess) : nw.If(CAT_FULL_SYMBOL, kGbkAngleOpen);
    } else if (GbkOneOf(c, {0x6F, kGbkIdeoStop, kGbkDegree, kGbkWhiteCircle, kGbkFullSmallO})) {
        // A ring of middling height, 0.45 to 0.81, becomes o only after a letter. A smaller one
        // becomes 。 only when it starts below 0.4; higher up it keeps its code, as ° must.
        if (m.hr > 0.81f) c = nw.If(CAT_FULL_SYMBOL, kGbkWhiteCircle);
        else if (m.hr >= 0.45f) { if (GbkLetter(prev)) c = nw('o', kGbkFullSmallO); }
        else if (m.top > 0.4f) c = nw.If(CAT_FULL_SYMBOL, kGbkIdeoStop);
    } else if (GbkOneOf(c, {kGbkIdeoComma, kGbkFullBackslash})) {
        // From here on the tests work one way: a 、 taller than half the frame becomes ＼, but a
        // short ＼ is not turned back.
        if (m.hr > 0.5f) c = nw.If(CAT_FULL_SYMBOL, kGbkFullBackslash);
    } else if (GbkOneOf(c, {kGbkDitto, kGbkSeconds})) {
        if (m.top > 0.11f) c = nw.If(CAT_FULL_SYMBOL, kGbkDitto);
    } else if (GbkOneOf(c, {kGbkAngleClose, kGbkFullGreater})) {
        if (m.wr < 0.57f) c = nw.If(CAT_FULL_SYMBOL, kGbkAngleClose);
    } else if (c == kGbkMinutes) {
        if (m.top > 0.4f) c = nw.If(CAT_FULL_SYMBOL, kGbkFullComma);
    } else if (c == kGbkBlackSquare) {
        if (m.hr < 0.56f && m.top > 0.57f) c = nw.If(CAT_FULL_SYMBOL, kGbkFullStop);
    }
    return GbkScriptContext(c, prev, mask);
}

// The groups list full-width codes only, so an ASCII code passes through here and can at most be
// widened afterwards.
uint16_t GbkVerticalSymbols(uint16_t c, const GbkMeasures& m, uint16_t prev, uint32_t mask) {
    auto sym = [&](uint16_t r) { return (mask & CAT_FULL_SYMBOL) ? r : c; };
    if (GbkOneOf(c, {kGbkDegree, kGbkWhiteCircle, kGbkBullseye, kGbkFullSmallO})) {
        // ◎ is kept apart from ○ because size alone cannot show the inner ring. For · the ink must
        // stand clear of both the top and the left edge, for example top 0.4, left 0.4 and hr 0.2.
        if (m.wr > 0.81f) c = sym(c == kGbkBullseye ? kGbkBullseye : kGbkWhiteCircle);
        else if (m.top >= 0.2f && m.left >= 0.2f && m.hr < 0.5f) c = sym(kGbkMiddleDot);
        else if (m.hr >= 0.55f && GbkFullLetter(prev)) c = (mask & CAT_FULL_LOWER) ? kGbkFullSmallO : c;
    } else if (GbkOneOf(c, {kGbkFullOne, 0xA3C9, kGbkFullSmallL})) {
        if (m.hr >= 0.6f && m.tall() && GbkFullDigit(prev)) c = (mask & CAT_FULL_DIGIT) ? kGbkFullOne : c;
        else if (m.hr >= 0.6f && m.tall() && GbkFullSmall(prev)) c = (mask & CAT_FULL_LOWER) ? kGbkFullSmallL : c;
    } else if (GbkOneOf(c, {kGbkMiddleDot, kGbkBlackCircle})) {
        if (m.hr > 0.56f) c = sym(kGbkBlackCircle);
        else if (m.top >= 0.2f && m.left >= 0.2f && m.hr < 0.5f) c = sym(kGbkMiddleDot);
    } else if (GbkOneOf(c, {kGbkIdeoComma, kGbkFullBackslash})) {
        // Unlike the horizontal rule this one decides both ways: ＼ with hr 0.3 becomes 、.
        c = sym(m.hr > 0.5f ? kGbkFullBackslash : kGbkIdeoComma);
    } else if (GbkOneOf(c, {kGbkDitto, kGbkSeconds})) {
        c = sym(m.top > 0.11f ? kGbkDitto : kGbkSeconds);
    } else if (c == kGbkMinutes) {
        if (m.top > 0.4f) c = sym(kGbkFullComma);
    } else if (c == kGbkBlackSquare) {
        if (m.hr < 0.56f && m.left < 0.61f) c = sym(kGbkMiddleDot);
    } else if (GbkOneOf(c, {kGbkFullZero, kGbkFullCapitalO})) {
        if (m.tall() && GbkFullDigit(prev)) c = (mask & CAT_FULL_DIGIT) ? kGbkFullZero : c;
        else if (m.tall() && GbkFullLetter(prev)) c = (mask & CAT_FULL_UPPER) ? kGbkFullCapitalO : c;
    }
    return GbkScriptContext(c, prev, mask);
}

uint16_t GbkDecide(int x1, int y1, int x2, int y2, const int16_t* frame, const CandidatePair* list, int kind, int n,
                   int size, const uint8_t* image, int image_width, RecognitionWork* work, bool path) {
    // The list must hold at least one entry, since the first is read before n is looked at.
    uint16_t c = list[0].code;
    // Hanzi, rejects and empty codes leave here, before the work record, the frame or the image is
    // used.
    if (c == 0 || c == CODE_REJECT || !GbkRuleCode(c)) return c;
    const uint32_t mask = Checkchar2GbkMask(work);
    const uint16_t prev = Checkchar2GbkPrev(work);
    const GbkMeasures m = GbkMeasure(x1, y1, x2, y2, frame, size);

    // Dots and rings: a small dot drawn as a ring is the ideographic stop.
    if (GbkOneOf(c, {0x2E, kGbkFullStop, kGbkMiddleDot, kGbkIdeoStop, kGbkDegree}) &&
        ((kind == 1 && m.wr <= 0.7f) || (kind == 2 && m.hr <= 0.7f))) {
        const int16_t box[4] = {static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                                static_cast<int16_t>(y2)};
        // The image is examined only for dot-like codes whose ink fills at most 0.7 of the frame,
        // across for kind 1 and down for kind 2.
        const bool ring = checkchar_is_ring(box, image, image_width, 1.1f) != 0;
        uint16_t r = c;
        if (ring && GbkOneOf(c, {0x2E, kGbkFullStop, kGbkMiddleDot})) r = kGbkIdeoStop;
        if (!ring && c == kGbkIdeoStop) r = kGbkFullStop;
        if (!ring && c == kGbkDegree) r = kGbkMiddleDot;
        // Only the path call takes the change back when full-width symbols are not allowed.
        if (r != c && path && !(mask & CAT_FULL_SYMBOL)) r = c;
        c = r;
    }
    if (kind == 1) {
        bool to_symbols = false;
        const bool open = c == kGbkFullBraceOpen || c == 0x7B, close = c == kGbkFullBraceClose || c == 0x7D;
        if (open || close) {
            const uint16_t full = open ? kGbkFullParenOpen : kGbkFullParenClose, half = open ? 0x28 : 0x29;
            const double factor = open ? 1.5 : 1.7;
            for (int i = 1; i < n; ++i) {
                if (list[i].code != full && list[i].code != half) continue;
                // Braces and parentheses are easily confused, so a near rival wins. With the
                // opening brace at distance 400, a parenthesis at 590 is under 600 and replaces
                // it; a closing one may come up to 680. Only the first parenthesis in the list is
                // tried.
                if (list[i].dist < factor * list[0].dist) {
                    const uint16_t before = c;
                    if (m.narrow() && (mask & CAT_HALF_SYMBOL)) c = half;
                    else if (!m.narrow() && (mask & CAT_FULL_SYMBOL)) c = full;
                    to_symbols = c != before;
                }
                break;
            }
        }
        // Case must come before the symbol rules. ｏ with hr 0.85 first becomes Ｏ and then, after a
        // digit, zero; in the other order the ring rule would already have made it ○.
        if (!to_symbols && (GbkIn(c, 0x41, 0x7A) || GbkFullLetter(c))) c = GbkCaseByHeight(c, m.hr, mask);
        c = GbkHorizontalSymbols(c, m, prev, mask);
    } else if (kind == 2) {
        c = GbkVerticalSymbols(c, m, prev, mask);
    }
    // Width.
    if (m.narrow()) {
        // Vertical text keeps its full-width codes even in narrow cells. The lookup may also
        // return 0xFFFF, which then replaces the code.
        if (kind == 1 && GbkIn(c, 0xA1A1, 0xA3FE))
            if (const uint16_t k = checkchar_to_half_width_gbk(c, work)) c = k;
    } else if (GbkIn(c, 0x21, 0x7E)) {
        if (const uint16_t k = checkchar_to_full_width_gbk(c, work)) c = k;
    }
    return c;
}

}  // namespace

uint16_t checkchar2_decide_code_gbk(const int16_t* ink, const int16_t* frame, const CandidatePair* list, int kind,
                                    int n, int size, const uint8_t* image, int image_width, RecognitionWork* work) {
    return GbkDecide(ink[0], ink[1], ink[2], ink[3], frame, list, kind, n, size, image, image_width, work, false);
}

uint16_t checkchar2_decide_path_code_gbk(const CharBoxNode& node, const CandidatePair* list, int kind, int n,
                                         int size, const uint8_t* image, int image_width, RecognitionWork* work) {
    // The node stores a position and a size, so the far corners passed on are one less than the
    // sum, matching the inclusive corners GbkMeasure expects.
    const int16_t frame[4] = {node.fx1, node.fy1, node.fx2, node.fy2};
    return GbkDecide(node.x, node.y, node.x + node.width - 1, node.y + node.height - 1, frame, list, kind, n, size,
                     image, image_width, work, true);
}
