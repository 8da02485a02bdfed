#include "ocr/Lineexe/PathSearch.h"

#include "ocr/Lineexe/BigramTable.h"
#include "ocr/Lineexe/OverhangSplit.h"
#include "ocr/Lineexe/SpaceInsertion.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

constexpr int32_t kUnreachable = std::numeric_limits<int32_t>::max();

// Multiplies by a factor in double precision, truncated toward zero.
int32_t PathSearchScale(int32_t v, double f) { return static_cast<int32_t>(static_cast<double>(v) * f); }

uint16_t FirstCode(const CutHypothesis& h) { return h.cands ? h.cands[0].code : CODE_NONE; }
uint16_t FirstDist(const CutHypothesis& h) { return h.cands ? h.cands[0].dist : 0xFFFF; }

int32_t PlainCost(const CutHypothesis& h) { return (h.last - h.first + 1) * h.score; }

bool PathSearchIn(uint16_t c, std::initializer_list<uint16_t> set) { return std::find(set.begin(), set.end(), c) != set.end(); }

// Characters drawn in several separate strokes: merges of their pieces are
// cheaper in horizontal lines.
constexpr uint16_t kSplitStrokeCodes[] = {
    0x82A2, 0x82C9, 0x838A, 0x00D8, 0x89BB, 0x82AF, 0x88F8, 0x8362, 0x8363, 0x8364, 0x00AF, 0x00C2, 0xC2DE,
    0x836E, 0x836F, 0x8370, 0x00CA, 0xCADF, 0xCADE, 0x8780, 0x9045, 0x8FEA, 0x95F1, 0x8DE8, 0x8167, 0x8156,
    0x9862, 0x8D44, 0x8A84, 0x8C80, 0x82B4, 0x82A9, 0x8393, 0x93FB, 0x8168, 0x92E2, 0x8A4F, 0x8DE5, 0x8FEE,
    0x8F87, 0x89C1, 0x9158, 0x8FA5, 0x8B8C};
// The same for vertical lines.
constexpr uint16_t kSplitStrokeCodesV[] = {0x8362, 0x8363, 0x8364, 0x82A3, 0x82A4, 0x8389, 0x8163,
                                           0x8289, 0x8CBE, 0x82B1, 0x8E4F, 0x836A, 0x93F1, 0x82D7};
// Letters wider than their height.
constexpr uint16_t kWideLetters[] = {0x004D, 0x0057, 0x006D, 0x0077, 0x826C, 0x8276, 0x828D, 0x8297};

template <size_t N>
bool InTable(uint16_t c, const uint16_t (&t)[N]) {
    return std::find(t, t + N, c) != t + N;
}

constexpr uint16_t kHangulConfusable[] = {
    0x0031, 0x0045, 0x0049, 0x004C, 0x004F, 0x0065, 0x0069, 0x006C, 0x006F, 0x007C, 0xA1CF, 0xA1F8, 0xA1F9,
    0xA3B1, 0xA3C5, 0xA3C9, 0xA3CC, 0xA3CF, 0xA3E5, 0xA3E9, 0xA3EC, 0xA3EF, 0xA3FC, 0xA5A1, 0xA5E9, 0xA5EB,
    0xA8AC, 0xA9B8, 0xA9BC, 0xAAB7, 0xAAB8, 0xABAF, 0xABB0, 0xABB9, 0xABBA, 0xABE9, 0xABEC, 0xABF2, 0xACA6,
    0xACB0, 0xD3DE, 0xD3EF, 0xDCD4, 0xECD1, 0xECED, 0xECFD, 0xF8A2};

bool IsHangulSyllable(uint16_t c) { return c >= 0xB0A1 && c <= 0xC8FE; }

// A half-width double quote is two strokes, each of which reads closer as a
// single quote than the pair does as a double one (thin strokes: ' at 457
// each against " at 917 for both), so the two single quotes came cheaper
// than the merge in the sans faces. In Latin lines the merge read as " takes
// the factor of the split strokes, as its full-width forms do (a merge of
// two boxes or more in the line's upper half: a pair of joined letters read
// as a quote is one box at the x-height), and two consecutive single quotes
// cost three times, as two consecutive 一 do; no word of Latin prose has two
// of them. The merge read first as the double prime ″ (two upright strokes:
// Klee One's quote at 10 pt, ″ at 1117 and " at 1272 against ' at 587 and
// 536), which the width step makes " in a Latin line, is weighed as the
// quote.
bool LatinLine(const RecognitionWork* work) {
    return work && work->global && overhang_split_applies(work->global->category_word);
}
bool LatinDoubleQuote(const CutHypothesis& h, const TextLineNode& line, const RecognitionWork* work) {
    return (FirstCode(h) == 0x0022 || FirstCode(h) == 0x818D) && h.last > h.first &&
           2 * (h.y2 - h.y1 + 1) <= line.y2 - line.y1 + 1 && LatinLine(work);
}
// A percent sign is two rings and a slash, three boxes where the rings stand
// apart from the slash: each ring alone reads o, O or 0 closer than the
// three read % (a rounded face's ring is as round and as tall as its o:
// Cantarell at 12 pt, rings of 22 pixels beside letters of 24), so the
// pieces won ("7.5o/o", "6.9o/0"). In Latin lines a merge of two boxes or
// more read as % (or as its full-width form, which the width step makes %
// in a Latin line) takes the split strokes' factor, as the double quote does.
bool LatinPercentMerge(const CutHypothesis& h, const RecognitionWork* work) {
    return (FirstCode(h) == 0x0025 || FirstCode(h) == 0x8193) && h.last > h.first && LatinLine(work);
}
// Where the three boxes stand as a percent sign's do, a ring in the slash's
// upper half before it and one in its lower half after it, the factor is
// not enough: Comfortaa's % at 12 pt reads ％ at 657 as three boxes, its
// rings O and the slash / closer still, and Accanthis' at 767 ("1.5O/O",
// "1.5o/o"). Such a merge costs as one box; two letters and a slash of a
// line's text ("o/o", "0/0") stand on the baseline side by side.
bool PercentOfRingsAtCorners(const CutHypothesis& h, const TextLineNode& line, const RecognitionWork* work) {
    if (!LatinPercentMerge(h, work) || h.last != h.first + 2 || h.first < 0 || !line.chars || h.last >= line.count)
        return false;
    const CharBoxNode &a = line.chars[h.first], &slash = line.chars[h.first + 1], &b = line.chars[h.last];
    const int top = slash.y, bottom = slash.y + slash.height - 1;
    if (slash.height <= a.height || slash.height <= b.height) return false;
    // Each ring's centre in its half of the slash, and its far edge within
    // a quarter of the slash's height of the slash's end.
    const int middle2 = top + bottom;
    return 2 * a.y + a.height - 1 < middle2 && 2 * b.y + b.height - 1 > middle2 &&
           4 * (a.y - top) <= slash.height && 4 * (bottom - (b.y + b.height - 1)) <= slash.height;
}
// A merge read as a full-width quote (“ or ”) that stands taller than half
// the line is no quote: a quote's strokes lie in the line's upper half. Two
// round nines of a geometric face, side by side on the digits' full height,
// read "”" at 1781 (each nine alone "9" at 1560), and the split strokes'
// factor made the merge the cheaper path, so "992069" read "”2069" and the
// number lost its nines. Such a merge keeps its plain cost (a departure from
// the factor by code alone, as the half-width quote's rule above asks the
// upper half too); a quote of one box keeps the factor.
bool TallQuoteMerge(const CutHypothesis& h, const TextLineNode& line) {
    return (FirstCode(h) == 0x8167 || FirstCode(h) == 0x8168) && h.last > h.first &&
           2 * (h.y2 - h.y1 + 1) > line.y2 - line.y1 + 1;
}

// A letter or digit of either width.
bool AlphaNumeric(uint16_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= 0x824F && c <= 0x8258) || (c >= 0x8260 && c <= 0x8279) || (c >= 0x8281 && c <= 0x829A);
}

// A full stop or comma of either width.
bool StopReading(uint16_t c) { return c == '.' || c == ',' || c == 0x8144 || c == 0x8143; }

// The reading of box k alone: the first code of the single hypothesis of its
// box, the first of those beginning there in span order (sorted by first).
uint16_t AloneReading(const CutHypothesis* sorted, int count, int k) {
    const CutHypothesis* end = sorted + count;
    const CutHypothesis* s =
        std::lower_bound(sorted, end, k, [](const CutHypothesis& x, int first) { return x.first < first; });
    return s != end && s->first == k && s->last == k ? FirstCode(*s) : uint16_t{CODE_NONE};
}

// A merge read as a letter or digit whose first or last box is a point
// apart from the rest, read alone as a full stop or comma: no taller and no
// wider than a quarter of the line, its top below the middle of the other
// boxes, and a white column between them. The point's own distance is high
// (Quicksand's full stop at 12 pt, 3 by 5 pixels: "." at 1229) and the merge
// may read the digit nearly as close as the digit alone (".5" as 5 at 930, 5
// alone at 639), so by the plain cost the merge won and "84.50" read "8450",
// "1.5%" "15%". Such a merge costs three times in Latin lines, as a merge
// wider than the line is high does. A piece of a letter cut at its joints
// (the tail of a handwritten u) reads as no stop and keeps the plain cost.
bool MergeTakesAPoint(const CutHypothesis& h, const TextLineNode& line, const CutHypothesis* sorted, int count) {
    if (!sorted || h.last <= h.first || h.first < 0 || !line.chars || h.last >= line.count) return false;
    if (!AlphaNumeric(FirstCode(h))) return false;
    const int line_h = line.y2 - line.y1 + 1;
    const auto point = [&](const CharBoxNode& b) { return b.width * 4 <= line_h && b.height * 4 <= line_h; };
    for (const bool at_end : {false, true}) {
        const int at = at_end ? h.last : h.first;
        const CharBoxNode& p = line.chars[at];
        if (!point(p)) continue;
        int ox1 = INT16_MAX, ox2 = INT16_MIN, oy1 = INT16_MAX, oy2 = INT16_MIN;
        for (int k = h.first; k <= h.last; ++k) {
            if (k == at) continue;
            const CharBoxNode& b = line.chars[k];
            ox1 = std::min<int>(ox1, b.x), ox2 = std::max<int>(ox2, b.x + b.width - 1);
            oy1 = std::min<int>(oy1, b.y), oy2 = std::max<int>(oy2, b.y + b.height - 1);
        }
        const bool apart = at_end ? p.x > ox2 + 1 : p.x + p.width < ox1;
        if (apart && 2 * p.y >= oy1 + oy2 && StopReading(AloneReading(sorted, count, at))) return true;
    }
    return false;
}

// A merge of two boxes or more read ∞: two round letters side by side ("co"
// of a book face at 11 pt, ∞ at 789 against c at 1,069 and o at 760). The
// sign is drawn in one stroke, so its pieces never stand apart; in a Latin
// line the merge costs three times. The line asks half-width marks, and the
// merge came out as its next candidate: "the cover" read "the"ver".
bool MergeReadAsInfinity(const CutHypothesis& h) { return FirstCode(h) == 0x8187 && h.last > h.first; }

// A merge of two boxes read m whose first box alone reads r and whose second
// alone reads n or u, their boxes apart or abutting: "rn" set close. The r's
// arm reads poorly alone (Roboto at 12 pt r at 940, n at 477, the merge m at
// 615; EB Garamond at 10 pt r at 1054, the merge at 863; Roboto Slab and
// Century Catalogue alike), so the merge was the cheaper path ("joumey",
// "northem", "tuming"). A face's m is one stroke joined at its arches, so its
// stems stand in one component with no white column between them. The r's
// arm may end in the column before the n's serif begins, two components
// whose boxes abut (FreeSerif at 10 pt, "tuming"), and that is no m either.
// So is a merge whose second box alone reads u: an r joined to the u after
// it, cut at the joint by the joined-letters step, whose r reads poorly
// with its arm's end cut off (Cardo at 10 pt: r at 1,675, u at 1,247, the
// merge m at 1,414; "Jm" for "Jru"). Such a merge costs three times in
// Latin lines, as a merge wider than the line is high does.
// A condensed light face's r reads as the corner bracket first, r next
// (Open Sans Condensed Light at 12 pt: 「 at 884, r at 959), a mark a Latin
// line drops when its result is made: with r among its next two candidates
// it is the r for this rule ("modern", "turned" read "modem", "tumed").
bool MergeOfRAndN(const CutHypothesis& h, const TextLineNode& line, const CutHypothesis* sorted, int count) {
    if (!sorted || h.last != h.first + 1 || h.first < 0 || !line.chars || h.last >= line.count) return false;
    if (FirstCode(h) != 0x006D && FirstCode(h) != 0x828D) return false;
    const CharBoxNode &a = line.chars[h.first], &b = line.chars[h.last];
    if (b.x < a.x + a.width) return false;
    uint16_t r = AloneReading(sorted, count, h.first);
    const uint16_t n = AloneReading(sorted, count, h.last);
    if (r == 0xA2 || r == 0x8175) {
        const CutHypothesis* end = sorted + count;
        const CutHypothesis* s = std::lower_bound(
            sorted, end, h.first, [](const CutHypothesis& x, int first) { return x.first < first; });
        if (s != end && s->first == h.first && s->last == h.first && s->cands) {
            for (int j = 1; j < 3; ++j)
                if (s->cands[j].code == 0x0072 || s->cands[j].code == 0x8292) r = 0x0072;
        }
    }
    return (r == 0x0072 || r == 0x8292) && (n == 0x006E || n == 0x828E || n == 0x0075 || n == 0x8295);
}

// The cell width of a horizontal line set in a monospaced face, twice over,
// or 0: the grid (monospaced_pitch2) of the centre distances of neighbouring
// boxes that read alone as Latin letters (of either width: M+ Code's letters
// read full-width first, until the width step), where the line lies on it.
// A proportional face's letters lie anywhere from half a cell to one and a
// half apart.
int MonospacedCell2(const TextLineNode& line, const CutHypothesis* sorted, int count) {
    if (line.dir != kHorizontalLine || !line.chars || line.count < 9) return 0;
    std::vector<int> d;
    std::vector<uint8_t> off;
    d.reserve(static_cast<size_t>(line.count));
    off.reserve(static_cast<size_t>(line.count));
    uint16_t prev = AloneReading(sorted, count, 0);
    for (int k = 1; k < line.count; ++k) {
        const uint16_t c = AloneReading(sorted, count, k);
        const CharBoxNode &a = line.chars[k - 1], &b = line.chars[k];
        if (is_latin_letter(prev) && is_latin_letter(c)) {
            d.push_back((2 * b.x + b.width) - (2 * a.x + a.width));
            off.push_back(off_centre_in_cell(prev) || off_centre_in_cell(c) ? 1 : 0);
        }
        prev = c;
    }
    const int cell2 = monospaced_pitch2(d);
    snap_off_centre(d, off, cell2);
    return cell2 != 0 && centres_fit_grid(d, cell2) ? cell2 : 0;
}

// A merge whose first and last boxes read alone as letters and stand in
// different cells of a monospaced line (their centres three quarters of a
// cell apart or more): two letters, since a character's pieces (the strokes
// of a quote, the rings of a %) share its cell. M+ Code at 10 pt reads "wi",
// "hi" and "Wi" as one m, "ic" as % and "cc" or "Mi" as a quote. Such a
// merge costs three times, as a merge wider than the line is high does. A
// box that reads alone as no letter keeps the plain cost: M+ Code 60's i
// has a left arm at its top, a box of its own at 10 pt (read -), which the
// path may take with the letter before it ("r" and the arm read r).
bool MergeAcrossCells(const CutHypothesis& h, const TextLineNode& line, const CutHypothesis* sorted, int count,
                      int cell2) {
    if (cell2 == 0 || h.last <= h.first || h.first < 0 || !line.chars || h.last >= line.count) return false;
    if (!is_latin_letter(AloneReading(sorted, count, h.first)) || !is_latin_letter(AloneReading(sorted, count, h.last)))
        return false;
    const CharBoxNode &a = line.chars[h.first], &b = line.chars[h.last];
    return 4 * ((2 * b.x + b.width) - (2 * a.x + a.width)) >= 3 * cell2;
}

// A kana whose left stroke stands apart from the rest (い, に, は, け, り and
// their voiced forms, リ), read as a merge whose first box is that stroke:
// at most 0.4 of the line's height wide, at least half of it tall, and read
// alone as a stroke letter or digit (l, I, |, 1, a quote). A handwriting-like
// face draws the stroke loose, so it reads closer alone than the kana does
// as a whole (Konatu's り at 12 pt: the merge り at 1147, the stroke ｌ at
// 1043 and the hook Ｊ at 580; Yusei Magic's に: に at 2364, l at 644 and z
// at 1837; its い at 10 pt: い at 2410, l at 1418 and the short stroke ' at
// 761), and the pieces won ("読み取IJ", "しlZ", "新しl'"). In a line that is
// not Latin such a merge costs as one box, with the split strokes' factor
// on top. Two strokes of one size that both read as strokes ("11", "ll")
// are kept apart, and so is a merge with a Latin letter other than a stroke
// beside it (a word's letters) or a mark for its last box (は、).
constexpr uint16_t kKanaOfAStrokeApart[] = {0x82A1, 0x82A2, 0x82C9, 0x82CD, 0x82CE, 0x82CF, 0x82AF,
                                            0x82B0, 0x82E8, 0x82D9, 0x82DA, 0x82DB, 0x838A};
constexpr uint16_t kStrokeReadings[] = {0x006C, 0x0049, 0x007C, 0x0031, 0x0027, 0x828C,
                                        0x8268, 0x8162, 0x8250, 0x8166, 0x8165};
bool KanaOfAStrokeApart(const CutHypothesis& h, const TextLineNode& line, const CutHypothesis* sorted, int count) {
    if (!sorted || line.dir != kHorizontalLine || h.last <= h.first || h.last > h.first + 2 || h.first < 0 ||
        !line.chars || h.last >= line.count)
        return false;
    if (!InTable(FirstCode(h), kKanaOfAStrokeApart)) return false;
    const int line_h = line.y2 - line.y1 + 1;
    const CharBoxNode &a = line.chars[h.first], &b = line.chars[h.first + 1];
    if (5 * a.width > 2 * line_h || 2 * a.height < line_h) return false;
    if (!InTable(AloneReading(sorted, count, h.first), kStrokeReadings)) return false;
    // A mark after the kana is no piece of it (は、 of IPA P Mincho at 10 pt).
    if (3 * line.chars[h.last].height <= line_h) return false;
    if (h.last == h.first + 1 && InTable(AloneReading(sorted, count, h.last), kStrokeReadings) &&
        std::abs(b.height - a.height) * 8 < a.height && b.width < 2 * a.width)
        return false;
    // A stroke beside the merge may be the next such kana's (いい, には).
    const auto letter = [&](int k) {
        const uint16_t c = AloneReading(sorted, count, k);
        return is_latin_letter(c) && !InTable(c, kStrokeReadings);
    };
    return !(h.first > 0 && letter(h.first - 1)) && !(h.last + 1 < line.count && letter(h.last + 1));
}

// A kanji whose parts stand apart at the larger sizes, cut into two boxes
// that read alone as a stroke and the rest, or as half-width katakana and
// marks: 旧 as ｜日 (VL Gothic at 12 pt: 旧 at 416 against ｜ at 156 and 日
// at 235), 外 as ﾀﾄ (Noto Sans CJK TC at 12 pt: 外 at 973, ﾀ at 703 and ﾄ at
// 840), 八 as ﾉ\ (TC DemiLight: 八 at 682, ﾉ at 378 and \ at 970). A merge
// costs its distance once for each box, so the pieces won at the sizes
// where the white between the parts opened. In a line that is not Latin a
// merge of two such boxes read as a kanji, no wider than the line is high,
// at least 0.7 of it, with less than a fifth of it white between them,
// costs as one box, with the split strokes' factor on top where the first
// box is a stroke (a stroke at most 0.4 of the line wide and at least half
// as tall). A digit before a kanji (1日) stands further apart, and a stroke
// read 1 or beside a letter or digit is a word's or a number's (a marker
// face's 12 read as 重, its 14 as 皿).
bool HalfWidthPiece(uint16_t c) {
    return (c >= 0xA6 && c <= 0xDF) || (c > 0x20 && c < 0x7F && !AlphaNumeric(c));
}
bool Kanji(uint16_t c) { return c >= 0x889F && c <= 0xEAA1; }
bool VoicedKana(uint16_t c);
// A piece of a radical read alone: a stroke (not the digit 1), a quote or a
// prime (Konatu's dot of 忄 at 12 pt reads ′), a half-width katakana, at
// most 0.4 of the line wide; no bracket, and no comma or point at the
// line's foot, which a word sets after a kanji.
bool RadicalPiece(uint16_t r, const CharBoxNode& box, const TextLineNode& line) {
    const int line_h = line.y2 - line.y1 + 1;
    if (5 * box.width > 2 * line_h) return false;
    if (r == '1' || r == 0x8250 || r == '(' || r == ')' || r == '[' || r == ']' || r == '{' || r == '}' || r == '<' ||
        r == '>')
        return false;
    if ((r == ',' || r == '.') && 5 * (box.y + box.height - line.y1) > 4 * line_h) return false;
    return HalfWidthPiece(r) || InTable(r, kStrokeReadings) || r == 0x818C;
}
// Box k (when it is one of the line's) is narrow, at most 0.4 of the line,
// and within a fifth of the line of `edge` (its right edge before it, its
// left after it): another stroke of the same character (the third of 川).
bool CloseNarrowBox(const TextLineNode& line, int k, int edge, bool before) {
    if (k < 0 || k >= line.count) return false;
    const int line_h = line.y2 - line.y1 + 1;
    const CharBoxNode& n = line.chars[k];
    const int gap = before ? edge - (n.x + n.width) : n.x - edge;
    return 5 * n.width <= 2 * line_h && 5 * gap < line_h;
}
// The two strokes of 刂 apart from the rest and from each other: a merge of
// three boxes read as a kanji whose first box alone reads as a kanji and the
// other two as strokes or a corner bracket (創 read 倉|」).
bool KanjiWithItsKnifeApart(const CutHypothesis& h, const TextLineNode& line, const CutHypothesis* sorted, int count) {
    if (h.last != h.first + 2) return false;
    const int line_h = line.y2 - line.y1 + 1;
    const CharBoxNode &a = line.chars[h.first], &b = line.chars[h.first + 1], &c = line.chars[h.last];
    if (5 * (b.x - (a.x + a.width)) >= line_h || 5 * (c.x - (b.x + b.width)) >= line_h) return false;
    const uint16_t r0 = AloneReading(sorted, count, h.first), r1 = AloneReading(sorted, count, h.first + 1),
                   r2 = AloneReading(sorted, count, h.last);
    const auto hook = [&](uint16_t r) { return RadicalPiece(r, c, line) || r == 0x8176 || r == 0x00A3; };
    return Kanji(r0) && RadicalPiece(r1, b, line) && hook(r2) &&
           !(h.last + 1 < line.count && AlphaNumeric(AloneReading(sorted, count, h.last + 1))) &&
           !(CloseNarrowBox(line, h.last + 1, c.x + c.width, false) &&
             InTable(AloneReading(sorted, count, h.last + 1), kStrokeReadings));
}
// A kanji of four boxes, 0.7-1.15 of the line's height wide, each box less
// than a fifth of the line from the next: the three strokes of 忄 apart
// before the rest (M PLUS 1 Thin's 怪 at 12 pt read '|'呈, Yusei Magic's 慨
// '|'既), or the rest before the three strokes of 川 (M PLUS 1 Thin's 馴 at
// 12 pt read 馬|||). The three strokes read alone as radical pieces and the
// fourth box as a kanji; a letter or digit beside it, a stroke close before
// 忄 or after 川 (another character's) keeps the boxes apart. Such a merge
// costs its distance twice (the pieces came cheaper at four times). A kanji
// beside a character of three strokes (川) is wider than the line is high by
// far; the thin face's 怪 is 46 pixels wide in a line 45 high.
bool KanjiOfThreeStrokesApart(const CutHypothesis& h, const TextLineNode& line, const CutHypothesis* sorted,
                              int count) {
    if (h.last != h.first + 3 || !Kanji(FirstCode(h))) return false;
    const int line_h = line.y2 - line.y1 + 1, w = h.x2 - h.x1 + 1;
    if (20 * w > 23 * line_h || 10 * w < 7 * line_h) return false;
    for (int k = h.first; k < h.last; ++k)
        if (5 * (line.chars[k + 1].x - (line.chars[k].x + line.chars[k].width)) >= line_h) return false;
    const auto alnum = [&](int k) { return k >= 0 && k < line.count && AlphaNumeric(AloneReading(sorted, count, k)); };
    if (alnum(h.first - 1) || alnum(h.last + 1)) return false;
    const auto pieces = [&](int from) {
        for (int k = from; k < from + 3; ++k)
            if (!RadicalPiece(AloneReading(sorted, count, k), line.chars[k], line)) return false;
        return true;
    };
    const auto stroke = [&](int k, int edge, bool before) {
        return CloseNarrowBox(line, k, edge, before) && InTable(AloneReading(sorted, count, k), kStrokeReadings);
    };
    const CharBoxNode &a = line.chars[h.first], &z = line.chars[h.last];
    if (Kanji(AloneReading(sorted, count, h.last)) && pieces(h.first)) return !stroke(h.first - 1, a.x, true);
    if (Kanji(AloneReading(sorted, count, h.first)) && pieces(h.first + 1))
        return !stroke(h.last + 1, z.x + z.width, false);
    return false;
}
// The reading of boxes first..last as one: the first code of the hypothesis
// of exactly that span.
uint16_t SpanReading(const CutHypothesis* sorted, int count, int first, int last) {
    const CutHypothesis* end = sorted + count;
    for (const CutHypothesis* s =
             std::lower_bound(sorted, end, first, [](const CutHypothesis& x, int f) { return x.first < f; });
         s != end && s->first == first; ++s)
        if (s->last == last) return FirstCode(*s);
    return CODE_NONE;
}
bool KanjiOfPartsApart(const CutHypothesis& h, const TextLineNode& line, const CutHypothesis* sorted, int count,
                       bool* stroke_first, bool* as_one = nullptr);
// The hypothesis of exactly boxes first..last, or null.
const CutHypothesis* SpanHypothesis(const CutHypothesis* sorted, int count, int first, int last) {
    const CutHypothesis* end = sorted + count;
    for (const CutHypothesis* s =
             std::lower_bound(sorted, end, first, [](const CutHypothesis& x, int f) { return x.first < f; });
         s != end && s->first == first; ++s)
        if (s->last == last) return s;
    return nullptr;
}
// A left radical that is a kanji of its own, standing apart and read as that
// kanji: 言 of 請, 詫 and 諒 (M PLUS 1 Thin at 14 pt: 言 19-21 pixels wide and
// 50 high in a line 54 high, a pixel or none before the rest, read 言 at
// 1,504 and 青 at 790, the merge 請 at 1,433). At most 0.4 of the line wide
// and at least 0.6 of it high. A kanji set alone fills its cell, so a real
// kanji beside another (言語, 一言) is wider and the two wider than the line
// is high.
bool LeftRadicalReadAsKanji(uint16_t r, const CharBoxNode& box, const TextLineNode& line) {
    const int line_h = line.y2 - line.y1 + 1;
    return Kanji(r) && 5 * box.width <= 2 * line_h && 5 * box.height >= 3 * line_h;
}
// A radical's piece standing apart before the rest of its kanji, the rest one
// box or two: the left dot of 忄 read ' (Yusei Magic's 憤 at 12 pt), the 口
// of 噸 read ﾛ, the dots of 氵 read ;. The piece is no stroke of the
// character before (a narrow box close before it), and the merge reads as a
// kanji at most 1.05 of the line's height wide, or up to 1.15 where the rest
// reads that kanji already (Konatu's 憤: the dot 4 pixels wide, the merge
// 52 of a line 47 high).
bool RadicalPieceBeforeTheRest(const CutHypothesis& h, const TextLineNode& line, const CutHypothesis* sorted,
                               int count) {
    const uint16_t c = FirstCode(h);
    if (!Kanji(c)) return false;
    const int line_h = line.y2 - line.y1 + 1, w = h.x2 - h.x1 + 1;
    const CharBoxNode &a = line.chars[h.first], &b = line.chars[h.first + 1];
    if (5 * (b.x - (a.x + a.width)) >= line_h || 10 * w < 7 * line_h) return false;
    // The piece: a radical's piece read alone, a half-width katakana up to
    // 0.45 of the line wide (木 of 相 read ﾎ, 22 pixels in a line 54 high in
    // M PLUS 1 Thin at 14 pt), or a left radical read as its own kanji, whose
    // merge fits the line's height. A narrow box close before keeps a
    // stroke's piece apart (the third of 川); a radical read as a kanji has
    // strokes of its own and stays with the rest after a narrow kana (い詫
    // read い言宅).
    const uint16_t piece = AloneReading(sorted, count, h.first);
    const bool kanji_piece = !RadicalPiece(piece, a, line) && LeftRadicalReadAsKanji(piece, a, line);
    const bool wide_kana = piece >= 0xA6 && piece <= 0xDF && 20 * a.width <= 9 * line_h;
    if (!(kanji_piece || wide_kana || RadicalPiece(piece, a, line)) || (kanji_piece && w > line_h) ||
        (!kanji_piece && CloseNarrowBox(line, h.first - 1, a.x, true)))
        return false;
    // Nor a piece of the sound mark of the kana before (Konatu's ぼ read ほ
    // and '), high in the line after a kana that takes the mark.
    if (h.first > 0) {
        const uint16_t p = AloneReading(sorted, count, h.first - 1);
        const bool kana = (p >= 0x829F && p <= 0x82F1) || (p >= 0x8340 && p <= 0x8396);
        if (kana && (VoicedKana(p) || VoicedKana(static_cast<uint16_t>(p + 1))) && 2 * (a.y + a.height) <= line.y1 + line.y2 + 1)
            return false;
    }
    const uint16_t rest = SpanReading(sorted, count, h.first + 1, h.last);
    if (!Kanji(rest)) return false;
    // A letter or digit after the merge counts where the rest reads another
    // kanji alone; where it reads that kanji already, the merge takes only
    // the piece (Konatu's 慎 before a kanji whose left part reads H).
    const auto alnum = [&](int k) { return k >= 0 && k < line.count && AlphaNumeric(AloneReading(sorted, count, k)); };
    if (alnum(h.first - 1) || (rest != c && alnum(h.last + 1))) return false;
    if (rest == c || 20 * w > 23 * line_h) return 20 * w <= 23 * line_h;
    // A rest of one box that reads another kanji: the merge up to 1.05 of the
    // line's height (M PLUS 1 Thin's 値 at 14 pt, 55 pixels in a line 54
    // high, ｨ at 1,170 and 直 at 750 against the merge at 1,587).
    if (h.last == h.first + 1) return 20 * w <= 21 * line_h;
    // A rest of two boxes that read another kanji is taken where it is a
    // kanji of a stroke apart itself: the two strokes of 亻 apart before
    // the rest of 候 (M PLUS 1 Thin at 10 pt: ｜, a hairline ｜ and 三, the
    // hairline and 三 read 匡, the merge 39 pixels wide in a line 38 high).
    const CutHypothesis* r = SpanHypothesis(sorted, count, h.first + 1, h.last);
    bool stroke = false;
    return r && KanjiOfPartsApart(*r, line, sorted, count, &stroke) && stroke;
}
// A radical's piece before a rest of two boxes that reads the same kanji and
// is itself a kanji of parts apart (the left dot of 忄 read ' and its stroke
// | apart before 令: Konatu's 怜 at 10 pt, Yusei Magic's 怪 at 12): the rest
// costs as one box, so the whole costs as one box too, with the rest's
// factor; at twice its distance the dot and the rest came cheaper.
bool PieceBeforeARestOfPartsApart(const CutHypothesis& h, const TextLineNode& line, const CutHypothesis* sorted,
                                  int count, bool* stroke_first) {
    if (h.last != h.first + 2 || SpanReading(sorted, count, h.first + 1, h.last) != FirstCode(h)) return false;
    const CutHypothesis* rest = SpanHypothesis(sorted, count, h.first + 1, h.last);
    bool stroke = false;
    if (!rest || !KanjiOfPartsApart(*rest, line, sorted, count, &stroke)) return false;
    *stroke_first = stroke;
    return true;
}
bool KanjiOfPartsApart(const CutHypothesis& h, const TextLineNode& line, const CutHypothesis* sorted, int count,
                       bool* stroke_first, bool* as_one) {
    if (!sorted || line.dir != kHorizontalLine || h.last < h.first + 1 || h.last > h.first + 3 || h.first < 0 ||
        !line.chars || h.last >= line.count)
        return false;
    if (h.last == h.first + 3) return KanjiOfThreeStrokesApart(h, line, sorted, count);
    const int full_h = line.y2 - line.y1 + 1, full_w = h.x2 - h.x1 + 1;
    if (Kanji(FirstCode(h)) && full_w <= full_h && 10 * full_w >= 7 * full_h && KanjiWithItsKnifeApart(h, line, sorted, count))
        return true;
    if (h.last != h.first + 1) {
        if (!RadicalPieceBeforeTheRest(h, line, sorted, count)) return false;
        if (as_one && PieceBeforeARestOfPartsApart(h, line, sorted, count, stroke_first)) *as_one = true;
        return true;
    }
    const uint16_t c = FirstCode(h);
    // The merge of 八's two strokes may read as the katakana ハ first (the
    // post checks choose between them): Yusei Magic's 八 at 12 pt read /¥,
    // the merge ﾊ at 706 against / at 655 and ¥ at 329.
    // A kai (brush) face sets them under a shallow peak, and the merge reads
    // ヘ, へ or ﾍ: cwTeX Kai's 八 at 10 pt read ノ\ (ノ at 1,587 and \ at
    // 3,457, the merge far from every template), the post check deciding
    // 八 by the numerals beside it. A left-falling stroke before a
    // right-falling one is no pair of characters in prose.
    const bool peak = PathSearchIn(c, {0x8377, 0x82D6, 0x00CD}) &&
                      PathSearchIn(AloneReading(sorted, count, h.first), {0x836D, 0x00C9, 0x815E, 0x2F, 0x814C}) &&
                      PathSearchIn(AloneReading(sorted, count, h.last), {0x5C, 0x815F, 0x8152});
    const bool ha = c == 0x00CA || c == 0x836E || peak;
    if (!Kanji(c) && !ha) return false;
    const int line_h = line.y2 - line.y1 + 1, w = h.x2 - h.x1 + 1;
    if (w > line_h || 10 * w < 7 * line_h) return !ha && RadicalPieceBeforeTheRest(h, line, sorted, count);
    const CharBoxNode &a = line.chars[h.first], &b = line.chars[h.last];
    if (5 * (b.x - (a.x + a.width)) >= line_h) return false;
    const uint16_t ra = AloneReading(sorted, count, h.first), rb = AloneReading(sorted, count, h.last);
    if (ha) return peak || (HalfWidthPiece(ra) && HalfWidthPiece(rb));
    const auto latin = [&](int k) { return k >= 0 && k < line.count && AlphaNumeric(AloneReading(sorted, count, k)); };
    *stroke_first = InTable(ra, kStrokeReadings) && ra != '1' && ra != 0x8250 && 5 * a.width <= 2 * line_h && 2 * a.height >= line_h &&
                    !InTable(rb, kStrokeReadings) && !latin(h.first - 1) && !AlphaNumeric(rb);
    // 阝 apart after the rest of its kanji reads as a letter or digit (M PLUS
    // 1 Thin's 部 at 14 pt read 昔B: the merge 部 at 2,106 a box, 昔 at 2,037
    // and B at 2,055, a pixel apart). A letter after a kanji stands a
    // cell's margin from it, and a full kanji with it is wider than the line
    // is high; under a tenth of the line apart, with no letter or digit on
    // either side, they are one kanji.
    const bool ear_apart = Kanji(ra) && PathSearchIn(rb, {'B', 'P', '3', 0x8261, 0x826F, 0x8252}) &&
                           10 * (b.x - (a.x + a.width)) < line_h && !latin(h.first - 1) && !latin(h.last + 1);
    return *stroke_first || (HalfWidthPiece(ra) && HalfWidthPiece(rb)) || ear_apart ||
           RadicalPieceBeforeTheRest(h, line, sorted, count);
}

// 川 in three boxes, each read alone as a stroke (Yusei Magic at 12 pt: III,
// the merge 川 at 559 against the strokes at 572, 354 and 275; M PLUS 1 Thin:
// |||, its strokes up to 0.39 of the line apart): a merge of three boxes
// read 川, 0.7-1.15 of the line's height wide, each box at most 0.4 of the
// line wide and at least half as tall, read as a stroke (the first also as a
// corner bracket, its foot bent) but not as the digit 1, less than 0.4 of
// the line apart, costs as one box in a line that is not Latin. Its middle
// stroke is at least a tenth shorter than the outer two; three strokes of
// one height (III, lll) and a letter or digit beside the merge keep the
// boxes apart.
bool RiverOfThreeStrokes(const CutHypothesis& h, const TextLineNode& line, const CutHypothesis* sorted, int count) {
    if (!sorted || line.dir != kHorizontalLine || h.last != h.first + 2 || h.first < 0 || !line.chars ||
        h.last >= line.count || FirstCode(h) != 0x90EC)
        return false;
    const int line_h = line.y2 - line.y1 + 1, w = h.x2 - h.x1 + 1;
    if (20 * w > 23 * line_h || 10 * w < 7 * line_h) return false;
    for (int k = h.first; k <= h.last; ++k) {
        const CharBoxNode& b = line.chars[k];
        const uint16_t r = AloneReading(sorted, count, k);
        if (5 * b.width > 2 * line_h || 2 * b.height < line_h || r == '1' || r == 0x8250) return false;
        if (!InTable(r, kStrokeReadings) && !(k == h.first && (r == 0x00A3 || r == 0x8176))) return false;
        if (k < h.last && 5 * (line.chars[k + 1].x - (b.x + b.width)) >= 2 * line_h) return false;
    }
    const CharBoxNode &a = line.chars[h.first], &m = line.chars[h.first + 1], &z = line.chars[h.last];
    if (10 * m.height > 9 * a.height || 10 * m.height > 9 * z.height) return false;
    // A short stroke read 1 is a kana's (the right stroke of い before 川,
    // 23 pixels of a line 43 high); a digit 1 stands taller.
    const auto alnum = [&](int k) {
        if (k < 0 || k >= line.count) return false;
        const uint16_t r = AloneReading(sorted, count, k);
        return AlphaNumeric(r) && !(r == '1' && 5 * line.chars[k].height < 3 * line_h);
    };
    return !alnum(h.first - 1) && !alnum(h.last + 1);
}

// A merge of two boxes or more whose first and last boxes read alone as
// letters of more than one stroke, read itself as a mark: two letters set
// close, since the pieces of a mark (the strokes of a quote, the rings and
// slash of a %, the dots of a colon) read alone as no such letter. Two round
// letters side by side read as one infinity sign closer than each alone
// (Gentium Plus at 11 pt: "co" as the sign at 789, c at 1,069 and o at 760;
// the width step made it a double quote), so the merge won the path and
// every "co" of the page read '"'. Such a merge costs three times in Latin
// lines, as a merge wider than the line is high does; a merge read as a
// letter or digit (the dot and stem of an i, a W of two Vs) or as % keeps
// its cost. A ring read alone as the white, double or large circle or the
// ideographic zero is a round letter too: a bold geometric face's o reads ◎
// alone, and "oo" merged read as a diaeresis at 1,111 (League Spartan Bold
// at 11 pt: "took" read "t"k").
bool MergeOfLettersReadAsMark(const CutHypothesis& h, const TextLineNode& line, const CutHypothesis* sorted,
                              int count) {
    if (!sorted || h.last <= h.first || h.first < 0 || !line.chars || h.last >= line.count) return false;
    const uint16_t c = FirstCode(h);
    if (c == CODE_NONE || AlphaNumeric(c) || c == 0x0025 || c == 0x8193) return false;
    const auto letter = [&](int k) {
        const uint16_t a = AloneReading(sorted, count, k);
        if (a == 0x819B || a == 0x819D || a == 0x81FC || a == 0x815A) return true;
        return is_latin_letter(a) && !InTable(a, kStrokeReadings) && a != 'i' && a != 'j' && a != 0x8289 &&
               a != 0x828A;
    };
    return letter(h.first) && letter(h.last);
}

// A merge of two boxes read k or K whose first box alone reads as a plain
// stroke and whose second as <: the stem and the arm of the letter, apart by
// a white column at one size. A light face's stem is a pixel wide and reads
// as a bar closer than the letter does (Cantarell Light at 11 pt: the stem
// | at 209, the arm < at 997, the merge k at 808 a box), so the two pieces
// came cheaper than the merge at its plain cost and every k read "l<". No
// word of prose sets < after a letter; such a merge costs as one box.
bool StemAndArmOfK(const CutHypothesis& h, const CutHypothesis* sorted, int count) {
    if (!sorted || h.last != h.first + 1 || h.first < 0) return false;
    const uint16_t c = FirstCode(h);
    if (c != 0x006B && c != 0x004B && c != 0x828B && c != 0x826A) return false;
    const uint16_t arm = AloneReading(sorted, count, h.last);
    return InTable(AloneReading(sorted, count, h.first), kStrokeReadings) && (arm == 0x003C || arm == 0x8183);
}

// A merge of two boxes read 4 (either width) whose first box alone reads
// as a quote, a grave accent, a slash, a plus or an A, and whose second as
// a plain stroke: the hairline diagonal of a bold serif's 4, a pixel wide
// and apart from the stem but for the bar (EB Garamond Bold at 10 pt: the
// diagonal ‘ at 2,719, the stem ｌ at 2,336, the merge ４ at 3,156 a box),
// so the two pieces came cheaper and every 4 read "`l", "Al" or "+l"
// ("06-Al821", "oAl817"), and the number took letters. Such a merge costs as
// one box; a quote or A set before an l stands apart from it by a gap and
// does not read 4 together.
bool DiagonalAndStemOfFour(const CutHypothesis& h, const CutHypothesis* sorted, int count) {
    static constexpr uint16_t kDiagonalReadings[] = {0x0060, 0x814D, 0x8165, 0x8166, 0x0027, 0x002F,
                                                     0x815E, 0x002B, 0x817B, 0x0041, 0x8260};
    if (!sorted || h.last != h.first + 1 || h.first < 0) return false;
    const uint16_t c = FirstCode(h);
    if (c != 0x0034 && c != 0x8253) return false;
    return InTable(AloneReading(sorted, count, h.first), kDiagonalReadings) &&
           InTable(AloneReading(sorted, count, h.last), kStrokeReadings);
}

// A merge of two boxes or more read as a kanji whose first and last boxes
// read alone as old-style figures misread (the 4 as a plus sign, the 5 as
// J, a dollar sign or a semicolon, of either width): two figures of a
// number. EB Garamond Bold at 12 pt reads each 4 of "744" "+" at 3,240,
// three columns apart, and the two together "耕" at 3,015 a box, so the
// merge came cheaper and the sum lost both 4s ("7"). A kanji's parts read
// alone as kanji, kana or strokes; such a merge costs three times, as a
// merge wider than the line is high does.
bool MergeOfFiguresReadAsKanji(const CutHypothesis& h, const CutHypothesis* sorted, int count) {
    if (!sorted || h.last <= h.first || h.first < 0 || !Kanji(FirstCode(h))) return false;
    const auto misread = [](uint16_t c) {
        return c == '+' || c == 0x817B || c == 'J' || c == '$' || c == 0x8190 || c == ';' || c == 0x8147;
    };
    const uint16_t a = AloneReading(sorted, count, h.first), z = AloneReading(sorted, count, h.last);
    return misread(a) && misread(z);
}

// A kana with a sound mark (が, ぐ, ザ, ...), of either script.
bool VoicedKana(uint16_t c) {
    int u;
    if (c >= 0x829F && c <= 0x82F1)
        u = c - 0x829F;  // from ぁ
    else if (c >= 0x8340 && c <= 0x837E)
        u = c - 0x8340;  // from ァ, in the same order up to ミ
    else
        return c == 0x8394;  // ヴ
    // Offsets from ぁ of が..ご, ざ..ぞ, だ ぢ, づ で ど and ば..ぽ.
    return (u >= 11 && u <= 29 && u % 2 == 1) || u == 31 || u == 33 || u == 36 || u == 38 || u == 40 ||
           (u >= 47 && u <= 60 && u % 3 != 1);
}

// A merge of two boxes read as a voiced kana whose first box alone reads
// that kana already and whose second is a small piece at its right, its top
// in the line's upper half: a piece of the sound mark that stands apart.
// Konatu draws the two strokes of ゛ loose, one touches the kana and the
// other stands alone (が: the merge at 1166, the kana alone at 1236 and the
// piece ' at 1175), so the kana and the piece came cheaper and the
// post-check made a second mark of it ("がﾞ", "ぐ'", "で・"). A rounded
// face of Taiwanese design (cwTeX Yen) sets the whole mark apart, two
// strokes of 4 by 3 pixels at 10 points right of and above a て of 22 by 25,
// and the merge of the three (で at 1536 a box) cost three times the kana
// and the mark alone: "てﾞ". Such a merge of two or three boxes, the first
// alone read as the kana without the mark and the rest read as the mark
// (゛ or ﾞ after the voiced kana's twin, ゜ or ﾟ after the semi-voiced
// one's), counts as well. In a line that is not Latin such a merge costs
// as one box.
bool SoundMarkOf(uint16_t kana, uint16_t alone, uint16_t mark) {
    if (alone == kana - 1 && !VoicedKana(alone)) return mark == 0x814A || mark == 0xDE;
    const int u = kana >= 0x8340 ? kana - 0x8340 : kana - 0x829F;  // ぱ..ぽ: from ぁ or ァ
    return alone == kana - 2 && u >= 47 && u <= 60 && u % 3 == 0 && (mark == 0x814B || mark == 0xDF);
}

bool KanaWithItsSoundMarkPiece(const CutHypothesis& h, const TextLineNode& line, const CutHypothesis* sorted,
                               int count) {
    if (!sorted || line.dir != kHorizontalLine || h.last <= h.first || h.last > h.first + 2 || h.first < 0 ||
        !line.chars || h.last >= line.count)
        return false;
    const uint16_t c = FirstCode(h);
    if (!VoicedKana(c)) return false;
    const uint16_t alone = AloneReading(sorted, count, h.first);
    const bool whole = h.last == h.first + 1 && alone == c;
    if (!whole && !SoundMarkOf(c, alone, SpanReading(sorted, count, h.first + 1, h.last))) return false;
    const int line_h = line.y2 - line.y1 + 1;
    const CharBoxNode& a = line.chars[h.first];
    for (int k = h.first + 1; k <= h.last; ++k) {
        const CharBoxNode& b = line.chars[k];
        if (!(3 * b.width <= line_h && 3 * b.height <= line_h && 2 * b.y <= line.y1 + line.y2 &&
              2 * b.x >= 2 * a.x + a.width))
            return false;
    }
    return true;
}

// The same in a column, where the loose mark stands above its kana and comes
// first: a merge read as a voiced kana whose first box is a small piece in
// the column's right half and whose other boxes read the kana without its
// mark (or with it). Konatu draws ご's mark apart and こ in two strokes, so the
// mark read alone and the two strokes as こ came cheaper than the three boxes
// as ご (¨こ, ”こ): in a column such a merge costs as one box.
bool ColumnKanaWithItsSoundMark(const CutHypothesis& h, const TextLineNode& line, const CutHypothesis* sorted,
                                int count) {
    if (!sorted || line.dir != kVerticalLine || h.first < 0 || h.last <= h.first || h.last > h.first + 2 ||
        !line.chars || h.last >= line.count)
        return false;
    const uint16_t c = FirstCode(h);
    if (!VoicedKana(c)) return false;
    const uint16_t kana = SpanReading(sorted, count, h.first + 1, h.last);
    if (kana != c && kana != c - 1 && kana != c - 2) return false;
    const int d = line.x2 - line.x1 + 1;
    const CharBoxNode &a = line.chars[h.first], &b = line.chars[h.first + 1];
    return 3 * a.width <= d && 3 * a.height <= d && 2 * a.x + a.width >= line.x1 + line.x2 && a.y < b.y;
}

// A kanji of a column whose top bar stands apart above the rest (六 in M PLUS
// 1 Thin at 14 pt: the dot and bar one box 49 by 13, ハ 48 by 28 under it,
// 8 pixels apart in a column 56 wide). The bar alone reads 一 closely and
// the merge only poorly (六 at 2,306 against 一 at 362 and ハ at 2,096), so
// the bar and the rest came cheaper. A merge of two boxes read as a kanji,
// the first a flat bar at least half the column wide read as a bar, less
// than a fifth of the column above the second, the two within one cell
// (0.6-1.0 of the width along the column), costs as one box: a real 一 before
// a character stands half a cell from it, the merge a cell and a half long.
bool ColumnKanjiUnderItsTopBar(const CutHypothesis& h, const TextLineNode& line, const CutHypothesis* sorted,
                               int count) {
    if (!sorted || line.dir != kVerticalLine || h.first < 0 || h.last != h.first + 1 || !line.chars ||
        h.last >= line.count || !Kanji(FirstCode(h)))
        return false;
    const int d = line.x2 - line.x1 + 1, t = h.y2 - h.y1 + 1;
    if (t > d || 10 * t < 6 * d) return false;
    const CharBoxNode &a = line.chars[h.first], &b = line.chars[h.last];
    if (2 * a.width < d || 4 * a.height > d || 5 * (b.y - (a.y + a.height)) >= d) return false;
    const uint16_t r = AloneReading(sorted, count, h.first);
    return r == 0x88EA || r == 0x2E2C || r == 0x815B || r == 0x817C || r == 0x815D || r == 0x2D;
}

// The same for a kanji's flat foot a pixel row or two under the rest: the
// legs of 貝 in 質 or 費, the bar of 旦 in 昼 (Yusei Magic at 10 pt: 尺 and 日
// 38 by 31, the bar 36 by 3 a row under them, read 局 at 1,873 and the bar a
// turned ｜ at 232, the merge 昼 at 1,342). The foot alone reads a bar, an
// arc or a dash closely, so the rest and the foot came cheaper. A merge of two boxes
// read as a kanji, the second flat (at most a fifth of the column wide
// along it, three times as wide as high, at least 0.6 of the first's width)
// at most a sixteenth of the column under the first, the two a square of
// the column (0.8-1.125 of its width along it), costs as one box: a real 一
// after a kanji stands half a cell from it.
bool ColumnKanjiOverItsFlatFoot(const CutHypothesis& h, const TextLineNode& line) {
    if (line.dir != kVerticalLine || h.first < 0 || h.last != h.first + 1 || !line.chars || h.last >= line.count ||
        !Kanji(FirstCode(h)))
        return false;
    const int d = line.x2 - line.x1 + 1, t = h.y2 - h.y1 + 1;
    if (10 * t < 8 * d || 8 * t > 9 * d) return false;
    const CharBoxNode &a = line.chars[h.first], &b = line.chars[h.last];
    const int gap = b.y - (a.y + a.height);
    return 5 * b.height <= d && b.width >= 3 * b.height && 10 * b.width >= 6 * a.width && gap >= 0 && 16 * gap <= d;
}

// Two single boxes of a monospaced line (cell2, twice the cell width, as
// MonospacedCell2 gives it) whose centres lie less than 0.6 of a cell apart
// and that together span at most 1.2 cells: one character's pieces, since
// the characters of such a line stand a cell apart (a j's hook puts its box
// at most 0.13 of a cell off). A slab monospace's bold L, its foot as wide
// as the cell, reads poorly whole and was cut at its joint into the stem and
// the foot's upturned end, which read I and a comma closer than the L did
// (Courier Prime Bold at 11 and 12 pt: "I,owe I,td.", "S. Ioindqvist").
// The second piece takes three times its cost, as the column's fragments of
// one cell do.
bool PiecesOfOneCell(const CutHypothesis& h, const CutHypothesis& p, const TextLineNode& line, int cell2) {
    if (h.first != h.last || p.first != p.last || h.first < 0 || p.first < 0 || !line.chars ||
        h.first >= line.count || p.first >= line.count)
        return false;
    const CharBoxNode &a = line.chars[p.first], &b = line.chars[h.first];
    const int d2 = (2 * b.x + b.width) - (2 * a.x + a.width);
    const int union_w = std::max(a.x + a.width, b.x + b.width) - std::min(a.x, b.x);
    return 10 * d2 < 6 * cell2 && 20 * union_w <= 12 * cell2;
}

bool LatinQuotePair(const CutHypothesis& h, const CutHypothesis& p, const RecognitionWork* work) {
    return FirstCode(h) == 0x0027 && FirstCode(p) == 0x0027 && LatinLine(work);
}

// Two flat bars (一 or the turned ｜) or two dots, each one box, that
// together lie within 0.8 of a column's width along it: one character's
// fragments, since two characters of the column stand at least a width apart.
// The pair cost of 一一 is three times the plain cost, but in a column a flat
// cell already costs 2.2 times, so the second bar came only 1.36 times
// dearer and the two bars of 二 (Klee One at 10 pt, the katakana ニ of IPA P
// Gothic) still read 一一; each dot of ： matched ・ closely and the colon of
// the gothic faces at 12 pt read ・・. Such a pair takes three times the
// column's own cost of the second fragment (lines keep the pair rule as it
// stands).
bool ColumnFragmentsOfOneCell(const CutHypothesis& h, const CutHypothesis& p, const TextLineNode& line) {
    if (line.dir != kVerticalLine || h.first != h.last || p.first != p.last) return false;
    const auto bar = [](uint16_t c) { return c == 0x88EA || c == 0x2E2C; };
    const auto dot = [](uint16_t c) { return c == 0x8145 || c == 0x8144 || c == 0x2E24 || c == 0x00A5 || c == 0x002E; };
    const uint16_t a = FirstCode(p), b = FirstCode(h);
    if (!((bar(a) && bar(b)) || (dot(a) && dot(b)))) return false;
    return static_cast<double>(h.y2 - p.y1) < 0.8 * (line.x2 - line.x1);
}

}  // namespace

bool code_is_hangul_confusable(uint16_t code) {
    return (code >= 0xABD2 && code <= 0xABD7) || InTable(code, kHangulConfusable);
}

int hyp_span_order(const void* a, const void* b) {
    const auto* x = static_cast<const CutHypothesis*>(a);
    const auto* y = static_cast<const CutHypothesis*>(b);
    if (x->first != y->first) return x->first < y->first ? -1 : 1;
    if (x->last != y->last) return x->last < y->last ? -1 : 1;
    return 0;
}

int32_t path_cost_sjis(const CutHypothesis& h, const TextLineNode& line, const RecognitionWork* work,
                       const CutHypothesis* sorted, int count, int cell2) {
    const uint16_t options =
        work && work->global ? static_cast<uint16_t>(work->global->dictionary_flags) : uint16_t{0};
    const uint16_t c = FirstCode(h);
    const int w = h.x2 - h.x1, t = h.y2 - h.y1;
    int32_t v = PlainCost(h);
    if (line.dir == kHorizontalLine) {
        if ((options & kOptVoicedMarkBonus) && (options & kOptShiftJisPostCheckOff) &&
            (code_page_bits & kCodePageShiftJis) && (c == 0x00DE || c == 0x00DF))
            v = PathSearchScale(v, 0.85);
        if (c == 0x838B || c == 0x00D9)
            v = PathSearchScale(v, 0.6);
        else if (PercentOfRingsAtCorners(h, line, work) ||
                 (LatinLine(work) && (StemAndArmOfK(h, sorted, count) || DiagonalAndStemOfFour(h, sorted, count))))
            v = h.score;
        else if (!LatinLine(work) && KanaOfAStrokeApart(h, line, sorted, count))
            v = PathSearchScale(h.score, 0.8);
        else if (!LatinLine(work) && KanaWithItsSoundMarkPiece(h, line, sorted, count))
            v = h.score;
        else if (!LatinLine(work) && RiverOfThreeStrokes(h, line, sorted, count))
            v = h.score;
        else if (bool stroke = false, one = false; !LatinLine(work) && KanjiOfPartsApart(h, line, sorted, count, &stroke, &one))
            v = stroke ? PathSearchScale(h.score, 0.8) : one ? h.score : std::min(h.last - h.first, 2) * h.score;
        else if ((InTable(c, kSplitStrokeCodes) && !TallQuoteMerge(h, line)) || LatinDoubleQuote(h, line, work) ||
                 LatinPercentMerge(h, work))
            v = PathSearchScale(v, 0.8);
    }
    const double penalty = (options & kOptWideMerge) ? 1.5 : 3.0;
    if (line.dir == kHorizontalLine) {
        const double e = InTable(c, kWideLetters) ? 1.5 : static_cast<double>(1.3f);
        if (w > (line.y2 - line.y1) * e)
            v = PathSearchScale(v, penalty);
        else if (MergeOfFiguresReadAsKanji(h, sorted, count))
            v = PathSearchScale(v, 3.0);
        else if (LatinLine(work) && (MergeTakesAPoint(h, line, sorted, count) || MergeOfRAndN(h, line, sorted, count) ||
                                     MergeAcrossCells(h, line, sorted, count, cell2) || MergeReadAsInfinity(h) ||
                                     MergeOfLettersReadAsMark(h, line, sorted, count)))
            v = PathSearchScale(v, 3.0);
        return v;
    }
    if (line.dir != kVerticalLine) return v;
    const int d = line.x2 - line.x1;
    if (t > d * 1.2) v = PathSearchScale(v, penalty);
    if (t < d * 0.6 && w > d * 0.5) v = PathSearchScale(v, 2.2);
    // A column cuts ！ and the upright ： and ； along its length into a
    // stroke or dot over a dot (a line keeps each one box); each dot alone
    // matches ・ or ． closely, and the two dots came cheaper than the colon
    // (： as ・・ or ．．). The colon and semicolon take the factor of ！, and
    // so does the column form of … (0x2E2D), three dots along the column:
    // without it the six dots of …… came cheaper as three colons.
    if (t <= d * 1.2 &&
        (ColumnKanaWithItsSoundMark(h, line, sorted, count) || ColumnKanjiUnderItsTopBar(h, line, sorted, count) ||
         ColumnKanjiOverItsFlatFoot(h, line)))
        v = h.score;
    else if (InTable(c, kSplitStrokeCodesV))
        v = PathSearchScale(v, 0.8);
    else if (c == 0x8149 || c == 0x8370 || c == 0x8146 || c == 0x8147 || c == 0x2E2D)
        v = PathSearchScale(v, 0.6);
    return v;
}

int32_t path_cost_euckr(const CutHypothesis& h, const CutHypothesis& p) {
    const uint16_t c = FirstCode(h), pc = FirstCode(p), pd = FirstDist(p);
    int32_t v = PlainCost(h);
    if (IsHangulSyllable(pc)) {
        if (code_is_hangul_confusable(c))
            v = PathSearchScale(v, 2.0);
        else if ((c >= 0xA4A1 && c <= 0xA4FE) || (c >= 0xA6A1 && c <= 0xA6FE))
            v = PathSearchScale(v, 2.5);
    }
    if ((c == 0x005D || c == 0xA3DD) && IsHangulSyllable(pc)) v = PathSearchScale(v, 1.5);
    if (PathSearchIn(pc, {0x0030, 0x004F, 0x006F}) && PathSearchIn(c, {0x0049, 0x006C, 0x007C})) v = PathSearchScale(v, 2.0);
    if (h.cands && bigram_forward_unigram_probability(pc) > 0.005 && pd < 1100) {
        for (int k = 0; k < 5; ++k) {
            const CandidatePair& cand = h.cands[k];
            if (cand.dist == 0) continue;
            if (static_cast<double>(pd) / cand.dist > 0.91 && bigram_forward_pair_probability(pc, cand.code) > 0.01)
                return PathSearchScale(v, 0.8);
        }
    }
    return v;
}

CutHypothesis* kdrec_best_path(CutHypothesis* hyps, int count, int, const TextLineNode* line,
                               const RecognitionWork* work) {
    if (!hyps || count <= 0 || !line) return nullptr;
    for (int i = 0; i < count; ++i) hyps[i].on_path = 0;
    std::sort(hyps, hyps + count, [](const CutHypothesis& a, const CutHypothesis& b) {
        return hyp_span_order(&a, &b) < 0;
    });
    const bool euckr = (code_page_bits & kCodePageEucKr) != 0;
    const bool sjis = !euckr && (code_page_bits & kCodePageShiftJis) != 0;
    const int cell2 = sjis && LatinLine(work) ? MonospacedCell2(*line, hyps, count) : 0;
    int last = hyps[0].last;
    for (int j = 0; j < count; ++j) {
        CutHypothesis& h = hyps[j];
        last = std::max<int>(last, h.last);
        h.next = nullptr;
        h.back = nullptr;
        if (h.first == 0) {
            h.score = path_cost_sjis(h, *line, work, hyps, count, cell2);
            continue;
        }
        // Without the code-page rules that read the predecessor the step cost
        // is the same for every predecessor; work it out once.
        int32_t own = 0;
        bool own_known = false;
        int64_t best = kUnreachable;
        CutHypothesis* from = nullptr;
        // Predecessors end right before j begins; sorted by first, they all lie before j.
        for (int i = 0; i < j; ++i) {
            CutHypothesis& p = hyps[i];
            if (h.first - p.last != 1) continue;
            int32_t step;
            if (euckr) {
                step = path_cost_euckr(h, p);
            } else if (sjis && ColumnFragmentsOfOneCell(h, p, *line)) {
                step = PathSearchScale(path_cost_sjis(h, *line, work, hyps, count, cell2), 3.0);
            } else if (sjis && cell2 != 0 && PiecesOfOneCell(h, p, *line, cell2)) {
                step = PathSearchScale(path_cost_sjis(h, *line, work, hyps, count, cell2), 3.0);
            } else if (sjis && ((FirstCode(h) == 0x88EA && FirstCode(p) == 0x88EA) || LatinQuotePair(h, p, work))) {
                step = PathSearchScale(PlainCost(h), 3.0);
            } else {
                if (!own_known) {
                    own = sjis ? path_cost_sjis(h, *line, work, hyps, count, cell2) : h.score;
                    own_known = true;
                }
                step = own;
            }
            const int64_t q = static_cast<int64_t>(step) + p.score;
            if (q < best) {
                best = q;
                from = &p;
            }
        }
        h.score = static_cast<int32_t>(std::min<int64_t>(best, kUnreachable));
        h.back = from;
    }
    CutHypothesis* end = nullptr;
    for (int j = 0; j < count; ++j)
        if (hyps[j].last == last && (!end || hyps[j].score < end->score)) end = &hyps[j];
    CutHypothesis* head = end;
    for (CutHypothesis* h = end; h; h = h->back) {
        h->on_path = 1;
        if (h->back) h->back->next = h;
        head = h;
    }
    return head;
}

