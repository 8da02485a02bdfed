#include "ocr/Lineexe/JoinedLetters.h"

#include "ocr/Lineexe/OverhangSplit.h"
#include "ocr/base/LineRecords.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Columns of one box read at most; wider boxes are left whole.
constexpr int kMaxBoxWidth = 512;
constexpr int kMaxCuts = 4;

bool Bit(const uint8_t* row, int x) { return row[x >> 3] >> (7 - (x & 7)) & 1; }

// Black pixels and runs of black pixels per column of the box (clipped to
// the image) into counts and runs.
void Projection(const uint8_t* image, int stride, int x1, int y1, int x2, int y2, uint16_t* counts, uint8_t* runs) {
    std::fill(counts, counts + (x2 - x1 + 1), uint16_t{0});
    std::fill(runs, runs + (x2 - x1 + 1), uint8_t{0});
    for (int y = y1; y <= y2; ++y) {
        const uint8_t* row = image + static_cast<ptrdiff_t>(y) * stride;
        const uint8_t* above = y > y1 ? row - stride : nullptr;
        for (int x = x1; x <= x2;) {
            if ((x & 7) == 0 && x + 7 <= x2 && row[x >> 3] == 0) {
                x += 8;
                continue;
            }
            if (Bit(row, x)) {
                ++counts[x - x1];
                if ((!above || !Bit(above, x)) && runs[x - x1] < 255) ++runs[x - x1];
            }
            ++x;
        }
    }
}

// The cut columns (relative to the box) of a projection of w columns: in
// each run of thin columns (at most a quarter of the fullest column's ink,
// one stroke across) that touches neither side of the box, the column of
// least ink at least `margin` from either side. The inside of a bowl (two
// strokes across) is no joint. With `at_end` the cut is the run's last
// column within the margin instead.
int FindCuts(const uint16_t* counts, const uint8_t* runs, int w, int margin, int16_t* cuts, bool at_end = false) {
    int fullest = 0;
    for (int i = 0; i < w; ++i) fullest = std::max<int>(fullest, counts[i]);
    const int thin = std::max(1, fullest / 4);
    auto joint = [&](int i) { return counts[i] <= thin && runs[i] <= 1; };
    int n = 0;
    for (int i = 0; i < w && n < kMaxCuts;) {
        if (!joint(i)) {
            ++i;
            continue;
        }
        int end = i;
        while (end + 1 < w && joint(end + 1)) ++end;
        const int lo = std::max(i, margin), hi = std::min(end, w - 1 - margin);
        if (i > 0 && end < w - 1 && lo <= hi) {
            int best = at_end ? hi : lo;
            for (int j = lo; j <= hi && !at_end; ++j)
                if (counts[j] < counts[best]) best = j;
            cuts[n++] = static_cast<int16_t>(best);
        }
        i = end + 1;
    }
    return n;
}

// True when the box is read as a letter of two stems (h, H, n, m), the
// shape of two letters joined along the x-height and at their feet.
bool TwoStems(const CutHypothesis& h) {
    const uint16_t c = h.cands ? h.cands[0].code : CODE_NONE;
    return c == 'h' || c == 'H' || c == 'n' || c == 'm';
}

// The rows of a box's feet: the bottom twelfth (at least 2 rows), or the
// band of rows above the bottom row holding at least half its ink, up to a
// sixth of the box. A heavy serif face's foot serifs are thicker than a
// twelfth (3 rows of a 29-row E in a bold serif at 10 pt): the feet's top
// row left above the feet made every column over an E's foot two runs, the
// joint of a T's bar and the E's arm among them.
int FeetRows(const uint8_t* image, int stride, int x1, int y1, int x2, int y2) {
    const int bh = y2 - y1 + 1, least = std::max(2, bh / 12), most = bh / 6;
    auto ink = [&](int y) {
        const uint8_t* row = image + static_cast<ptrdiff_t>(y) * stride;
        int n = 0;
        for (int x = x1; x <= x2; ++x) n += Bit(row, x) ? 1 : 0;
        return n;
    };
    const int bottom = ink(y2);
    int foot = 1;
    while (foot < most && bottom > 0 && 2 * ink(y2 - foot) >= bottom) ++foot;
    return std::max(least, foot);
}

// The cuts FindCuts finds over a box's rows above its feet (FeetRows), in
// the columns whose ink there is one run and that `joint(x, feet_top, top)`
// keeps (x the page column, feet_top the first row of the feet, top the end
// of the box's top fifth).
template <typename Joint>
int FindCutsOverFeet(const uint8_t* image, int stride, int x1, int y1, int x2, int y2, int margin, uint16_t* counts,
                     uint8_t* runs, int16_t* cuts, Joint joint, bool at_end = false) {
    const int bh = y2 - y1 + 1, foot = FeetRows(image, stride, x1, y1, x2, y2);
    if (bh <= 2 * foot) return 0;
    Projection(image, stride, x1, y1, x2, y2 - foot, counts, runs);
    const int w = x2 - x1 + 1, top = y1 + bh / 5;
    for (int i = 0; i < w; ++i)
        if (runs[i] == 1 && !joint(x1 + i, y2 - foot + 1, top)) runs[i] = 2;
    return FindCuts(counts, runs, w, margin, cuts, at_end);
}

// The cuts of a box whose letters meet twice, along the x-height and at
// their foot serifs (Liberation Serif's "fr" and "fl": the f's bar runs into
// the next letter's serif and their feet touch, read h and H), so that no
// column holds one stroke across: in columns whose ink above the feet is one
// run starting below the box's top fifth (the bar, not the top of a bowl)
// and which hold ink in the feet's rows.
int FindCutsAboveFeet(const uint8_t* image, int stride, int x1, int y1, int x2, int y2, int margin,
                      uint16_t* counts, uint8_t* runs, int16_t* cuts, bool at_end = false) {
    auto bit = [&](int x, int y) { return Bit(image + static_cast<ptrdiff_t>(y) * stride, x); };
    return FindCutsOverFeet(image, stride, x1, y1, x2, y2, margin, counts, runs, cuts,
                            [&](int x, int feet_top, int top) {
                                int y = y1;
                                while (y < feet_top - 1 && !bit(x, y)) ++y;
                                // The top of a bowl or an arch at the box's top, or a
                                // column whose feet do not meet: no joint.
                                bool feet = false;
                                for (int f = feet_top; f <= y2 && !feet; ++f) feet = bit(x, f);
                                return y >= top && feet;
                            },
                            at_end);
}

// The cuts of a box whose first columns hold the end of a bar at cap
// height run into the letter's serifs (a bold serif T's bar meeting an E's
// top arm, the E's foot under it): in columns whose ink above the feet is
// one run ending in the box's top fifth.
int FindCutsAtBarEnd(const uint8_t* image, int stride, int x1, int y1, int x2, int y2, int margin, uint16_t* counts,
                     uint8_t* runs, int16_t* cuts) {
    auto bit = [&](int x, int y) { return Bit(image + static_cast<ptrdiff_t>(y) * stride, x); };
    return FindCutsOverFeet(image, stride, x1, y1, x2, y2, margin, counts, runs, cuts,
                            [&](int x, int feet_top, int top) {
                                int y = feet_top - 1;
                                while (y > y1 && !bit(x, y)) --y;
                                return y < top;
                            });
}

// The cuts of a box whose letters meet along the x-height under an f's hook
// (Gentium's "ft": the bars of f and t are one stroke and the hook lies over
// the t, so every column between the stems holds two strokes; read H at 10
// pt and a at 12 pt): found as FindCuts finds them over the box's rows below
// its top quarter, in columns whose ink there is one run and which hold ink
// in the top quarter (the hook over the joint). Into the n cuts already
// found (`cuts`, in order), each at least `margin` from the others; the new
// count. With `last`, the rows below the top quarter end there (above the
// feet of letters that meet at their foot serifs too).
int AddCutsBelowHook(const uint8_t* image, int stride, int x1, int y1, int x2, int y2, int margin,
                     uint16_t* counts, uint8_t* runs, int n, int16_t* cuts, int last = -1) {
    const int bh = y2 - y1 + 1, top = y1 + bh / 4, bottom = last < 0 ? y2 : last;
    if (top >= bottom) return n;
    Projection(image, stride, x1, top, x2, bottom, counts, runs);
    const int w = x2 - x1 + 1;
    for (int i = 0; i < w; ++i) {
        if (runs[i] != 1) continue;
        bool over = false;
        for (int y = y1; y < top && !over; ++y) over = Bit(image + static_cast<ptrdiff_t>(y) * stride, x1 + i);
        if (!over) runs[i] = 2;
        if (!over || last < 0) continue;
        // Above the feet the joint is a short stroke with white over it in
        // its column, apart from the hook: the diagonal of an M or N runs on
        // from the box's top.
        int y = top;
        while (y <= bottom && !Bit(image + static_cast<ptrdiff_t>(y) * stride, x1 + i)) ++y;
        if (Bit(image + static_cast<ptrdiff_t>(y - 1) * stride, x1 + i) || 6 * counts[i] > bh) runs[i] = 2;
    }
    int16_t more[kMaxCuts];
    const int m = FindCuts(counts, runs, w, margin, more);
    for (int k = 0; k < m && n < kMaxCuts; ++k) {
        bool near = false;
        for (int c = 0; c < n && !near; ++c) near = std::abs(cuts[c] - more[k]) < margin;
        if (near) continue;
        int j = n++;
        for (; j > 0 && cuts[j - 1] > more[k]; --j) cuts[j] = cuts[j - 1];
        cuts[j] = more[k];
    }
    return n;
}

// The cut of a box whose first letter is a book serif f that runs its bar
// into the next letter's top serif under its hook (the "fy" of "fluffy" in
// Gentium, Cardo, EB Garamond and Junicode at 10-12 pt, one box read 0, 5
// or 6): every column over the joint holds the hook too. A joint column's
// topmost ink in the box's top quarter belongs to a stroke of that quarter
// that runs on below it (the hook joined to the f's stem: an i's dot, apart
// from its stem, is no hook), and under it, after white rows (at least an
// eighth of the box), one short stroke (at most a sixth of the box) over
// the rows from the top quarter to the box's middle (a foot serif on the
// line of a letter with a descender lies lower) that begins at least half
// the line's x-height (`xheight`) below the box's top, so that the hook
// stands over the x-height (an r's arm does not). In each run of such
// columns that touches neither side of the box the column of least ink at
// least `margin` from either side is a cut when the joint is the f's bar
// (Crossbar below), added to the n `cuts` (in order) unless one lies within
// `margin` of the run already. The new count. `counts` and `runs` (w
// entries) are scratch.
int AddCutsUnderFHook(const uint8_t* image, int stride, int x1, int y1, int x2, int y2, int xheight, int margin,
                      uint16_t* counts, uint8_t* runs, int n, int16_t* cuts, bool widened_stem) {
    constexpr int kMaxRows = 32;
    const int w = x2 - x1 + 1, bh = y2 - y1 + 1, rows = bh / 4, lowest = y1 + bh / 2;
    const int highest = y1 + std::max(rows, xheight / 2), gap_rows = std::max(2, bh / 8);
    if (rows < 2 || rows > kMaxRows || w > kMaxBoxWidth || highest >= lowest) return n;
    auto bit = [&](int x, int y) { return Bit(image + static_cast<ptrdiff_t>(y) * stride, x); };
    // The top quarter's ink reached from the pixels of its last row that
    // have ink under them (8-connected, within the quarter).
    uint8_t seen[kMaxRows][kMaxBoxWidth];
    int16_t stack[kMaxRows * kMaxBoxWidth];
    for (int r = 0; r < rows; ++r) std::fill(seen[r], seen[r] + w, uint8_t{0});
    int sp = 0;
    for (int i = 0; i < w; ++i)
        if (bit(x1 + i, y1 + rows - 1) && bit(x1 + i, y1 + rows)) {
            seen[rows - 1][i] = 1;
            stack[sp++] = static_cast<int16_t>((rows - 1) * kMaxBoxWidth + i);
        }
    while (sp > 0) {
        const int at = stack[--sp], r = at / kMaxBoxWidth, i = at % kMaxBoxWidth;
        for (int rr = std::max(r - 1, 0); rr <= std::min(r + 1, rows - 1); ++rr)
            for (int ii = std::max(i - 1, 0); ii <= std::min(i + 1, w - 1); ++ii)
                if (!seen[rr][ii] && bit(x1 + ii, y1 + rr)) {
                    seen[rr][ii] = 1;
                    stack[sp++] = static_cast<int16_t>(rr * kMaxBoxWidth + ii);
                }
    }
    Projection(image, stride, x1, y1 + rows, x2, lowest, counts, runs);
    for (int i = 0; i < w; ++i) {
        bool joint = runs[i] == 1 && 6 * counts[i] <= bh;
        int r = 0;
        while (joint && r < rows && !bit(x1 + i, y1 + r)) ++r;
        joint = joint && r < rows && seen[r][i];
        int y = y1 + rows;
        while (joint && !bit(x1 + i, y)) ++y;
        int gap = 0;
        while (joint && !bit(x1 + i, y - 1 - gap)) ++gap;
        runs[i] = joint && y >= highest && gap >= gap_rows;
    }
    // The joint is the f's bar: along one of its rows (or the row over or
    // under it, the bar thicker by the stem) the ink runs on to the left
    // through the f's stem (a column inked from the top quarter's last row
    // to the box's middle) and past it. The bowl of a digit 5 under its flag
    // ends at its stem; a diagonal (W, V) is no stem.
    auto stem_column = [&](int x) {
        for (int y = y1 + rows - 1; y <= lowest; ++y)
            if (!bit(x, y)) return false;
        return true;
    };
    // With `widened_stem`, a column inked from the bar's row down to the
    // box's middle beside the stem is the stem too: Gentium Book Plus
    // Bold's f widens by a column on its left below the hook, and that
    // column was taken for the bar's left end.
    auto down_to_middle = [&](int x, int r) {
        for (int y = r; y <= lowest; ++y)
            if (!bit(x, y)) return false;
        return true;
    };
    auto Crossbar = [&](int i) {
        int y = y1 + rows;
        while (!bit(x1 + i, y)) ++y;
        for (int r = y - 1; r <= y + counts[i]; ++r) {
            bool stem = false;
            for (int x = x1 + i - 1; x >= x1 && bit(x, r); --x) {
                if (stem_column(x) || (stem && widened_stem && down_to_middle(x, r))) {
                    stem = true;
                } else if (stem) {
                    // Past the stem the bar is a thin stroke: the next
                    // column of a diagonal runs on over and under the row.
                    int a = r, b = r;
                    while (a > y1 && bit(x, a - 1)) --a;
                    while (b < y2 && bit(x, b + 1)) ++b;
                    if (b - a + 1 <= std::max(3, bh / 8)) return true;
                    break;
                }
            }
        }
        return false;
    };
    for (int i = 0; i < w && n < kMaxCuts;) {
        if (!runs[i]) {
            ++i;
            continue;
        }
        int end = i;
        while (end + 1 < w && runs[end + 1]) ++end;
        const int lo = std::max(i, margin), hi = std::min(end, w - 1 - margin);
        int best = lo;
        for (int j = lo; j <= hi; ++j)
            if (counts[j] < counts[best]) best = j;
        bool near = false;
        for (int c = 0; c < n && !near; ++c) near = cuts[c] >= i - margin && cuts[c] <= end + margin;
        if (i > 0 && end < w - 1 && lo <= hi && !near && Crossbar(best)) {
            int k = n++;
            for (; k > 0 && cuts[k - 1] > best; --k) cuts[k] = cuts[k - 1];
            cuts[k] = static_cast<int16_t>(best);
        }
        i = end + 1;
    }
    return n;
}

// A letter or digit of either width as its half-width code (0 for others).
uint16_t HalfWidth(uint16_t c) {
    if (c < 0x80) return c;
    if (c >= 0x8281 && c <= 0x829A) return static_cast<uint16_t>('a' + (c - 0x8281));
    if (c >= 0x8260 && c <= 0x8279) return static_cast<uint16_t>('A' + (c - 0x8260));
    if (c >= 0x824F && c <= 0x8258) return static_cast<uint16_t>('0' + (c - 0x824F));
    return 0;
}

// Rows of ink of columns x1..x2 within y1..y2: the first and last, or false.
bool InkRows(const uint8_t* image, int stride, int x1, int x2, int y1, int y2, int* top, int* bottom) {
    *top = -1;
    for (int y = y1; y <= y2; ++y) {
        const uint8_t* row = image + static_cast<ptrdiff_t>(y) * stride;
        for (int x = x1; x <= x2; ++x)
            if (Bit(row, x)) {
                if (*top < 0) *top = y;
                *bottom = y;
                break;
            }
    }
    return *top >= 0;
}

// True when every piece of the box x1..x2, y1..y2 cut at `cuts` (n of them,
// relative to x1) stands as a figure beside figure box f: its ink at least
// two fifths as wide as f, and its first and last rows of ink within
// max(2, a twelfth of f's height) of f's. `counts` is the box's ink per
// column (Projection). A kana's sound mark or its left stroke cut off is no
// figure: too narrow, or short of the figure's top or foot.
bool PiecesStandAsFigures(const uint8_t* image, int stride, int x1, int y1, int x2, int y2, const int16_t* cuts, int n,
                          const CharBoxNode& f, const uint16_t* counts) {
    const int slack = std::max(2, f.height / 12), f_bottom = f.y + f.height - 1;
    for (int i = 0; i <= n; ++i) {
        int a = i == 0 ? 0 : cuts[i - 1] + 1, b = i < n ? cuts[i] : x2 - x1;
        while (a <= b && counts[a] == 0) ++a;
        while (b >= a && counts[b] == 0) --b;
        int top = -1, bottom = -1;
        if (a > b || 5 * (b - a + 1) < 2 * f.width || !InkRows(image, stride, x1 + a, x1 + b, y1, y2, &top, &bottom) ||
            std::abs(top - f.y) > slack || std::abs(bottom - f_bottom) > slack)
            return false;
    }
    return true;
}

// True when the code is a Latin letter, half-width or full-width (Shift_JIS
// 0x8260-0x8279 and 0x8281-0x829A).
bool LatinLetterCode(uint16_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x8260 && c <= 0x8279) ||
           (c >= 0x8281 && c <= 0x829A);
}

// True when the code is a kana or a kanji (Shift_JIS hiragana 0x829F-0x82F1,
// katakana 0x8340-0x8396, kanji 0x889F-0xEAA4).
bool JapaneseCode(uint16_t c) {
    return (c >= 0x829F && c <= 0x82F1) || (c >= 0x8340 && c <= 0x8396) || (c >= 0x889F && c <= 0xEAA4);
}

// True when a line's first codes read as Latin text: at least four of them
// Latin letters, and at most one in four of those a kana or a kanji.
template <typename FirstCode>
bool ReadsAsLatinText(int count, FirstCode first) {
    int letters = 0, japanese = 0;
    for (int k = 0; k < count; ++k) {
        const uint16_t c = first(k);
        letters += LatinLetterCode(c);
        japanese += JapaneseCode(c);
    }
    return letters >= 4 && 4 * japanese <= letters;
}

// True when a line's first codes read as a short Latin word: at least three
// Latin letters and no kana or kanji (a label such as "TEL" with its number
// beside it, or alone in a cell).
template <typename FirstCode>
bool ReadsAsLatinWord(int count, FirstCode first) {
    int letters = 0;
    for (int k = 0; k < count; ++k) {
        const uint16_t c = first(k);
        if (JapaneseCode(c)) return false;
        letters += LatinLetterCode(c);
    }
    return letters >= 3;
}

// True when the hypothesis's first candidate is a Latin letter.
bool ReadAsLetter(const CutHypothesis& h) { return LatinLetterCode(h.cands ? h.cands[0].code : CODE_NONE); }

// True when the hypothesis's first candidate is a digit of either width.
bool ReadAsDigit(const CutHypothesis& h) {
    const uint16_t c = HalfWidth(h.cands ? h.cands[0].code : CODE_NONE);
    return c >= '0' && c <= '9';
}

// True when the hypothesis's first candidate is a kana or a kanji.
bool ReadAsJapanese(const CutHypothesis& h) { return JapaneseCode(h.cands ? h.cands[0].code : CODE_NONE); }

// True when a line of a page read with Japanese scripts beside Latin letters
// reads as Latin text by its boxes' first candidates.
bool ReadsAsLatinLine(const CutHypothesis* singles, int count) {
    return ReadsAsLatinText(count, [&](int k) { return singles[k].cands ? singles[k].cands[0].code : CODE_NONE; });
}

// True when box b begins in the column after box a ends and ink crosses
// that boundary in some row: two pieces of one component parted by the
// touching split.
bool PartedInk(const CharBoxNode& a, const CharBoxNode& b, const uint8_t* image, int image_width, int image_height) {
    const int left = a.x + a.width - 1;
    if (b.x != left + 1 || left < 0 || b.x >= image_width) return false;
    const int stride = (image_width + 7) / 8;
    const int y1 = std::max<int>({a.y, b.y, 0}), y2 = std::min({a.y + a.height - 1, b.y + b.height - 1, image_height - 1});
    for (int y = y1; y <= y2; ++y) {
        const uint8_t* row = image + static_cast<ptrdiff_t>(y) * stride;
        if (Bit(row, left) && Bit(row, b.x)) return true;
    }
    return false;
}

bool LetterOrDigit(uint16_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= 0x824F && c <= 0x8258) || (c >= 0x8260 && c <= 0x8279) || (c >= 0x8281 && c <= 0x829A);
}

// Calls `seen_run(rx1, ry1, rx2, ry2)` with the bounds (relative to the box)
// of each run of ink of the box (clipped to the image), its pixels joined at
// edges or corners, until it returns true; true then. Boxes past kMaxInkArea
// pixels are not looked at (false): the boxes of a cut are a letter or two
// wide.
constexpr int kMaxInkArea = 8192;
template <typename SeenRun>
bool AnyInkRun(const uint8_t* image, int image_width, int image_height, int bx1, int by1, int bx2, int by2,
               SeenRun seen_run) {
    const int stride = (image_width + 7) / 8;
    const int x1 = std::max(bx1, 0), y1 = std::max(by1, 0);
    const int x2 = std::min(bx2, image_width - 1), y2 = std::min(by2, image_height - 1);
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    if (w <= 0 || h <= 0 || w * h > kMaxInkArea) return false;
    uint8_t seen[kMaxInkArea];
    int16_t stack[kMaxInkArea / 2];
    std::memset(seen, 0, static_cast<size_t>(w * h));
    auto ink = [&](int x, int y) { return Bit(image + static_cast<ptrdiff_t>(y1 + y) * stride, x1 + x); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (seen[y * w + x] || !ink(x, y)) continue;
            int rx1 = x, rx2 = x, ry1 = y, ry2 = y, top = 0;
            seen[y * w + x] = 1;
            stack[top++] = static_cast<int16_t>(x), stack[top++] = static_cast<int16_t>(y);
            while (top > 0) {
                const int cy = stack[--top], cx = stack[--top];
                rx1 = std::min(rx1, cx), rx2 = std::max(rx2, cx), ry1 = std::min(ry1, cy), ry2 = std::max(ry2, cy);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = cx + dx, ny = cy + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[ny * w + nx] || !ink(nx, ny)) continue;
                        seen[ny * w + nx] = 1;
                        if (top + 2 > static_cast<int>(sizeof(stack) / sizeof(stack[0]))) return false;
                        stack[top++] = static_cast<int16_t>(nx), stack[top++] = static_cast<int16_t>(ny);
                    }
            }
            if (seen_run(rx1, ry1, rx2, ry2, w, h)) return true;
        }
    return false;
}

// True when the box holds a mark of its own: a run of ink that reaches none
// of the box's cut sides (`left_cut`, `right_cut`), so it is no part of a
// stroke the cut went through (the full stop under an f's arm).
bool HoldsWholeMark(const uint8_t* image, int image_width, int image_height, int bx1, int by1, int bx2, int by2,
                    bool left_cut, bool right_cut) {
    return AnyInkRun(image, image_width, image_height, bx1, by1, bx2, by2,
                     [&](int rx1, int, int rx2, int, int w, int) {
                         return !(left_cut && rx1 == 0) && !(right_cut && rx2 == w - 1);
                     });
}

// A box read well as a character without a dot that holds the dot of an i
// or a j: its topmost ink, a run at most u/5 across and high, in the box's
// upper third, over another run below it in its columns (the stem). Breip
// joins r to the i after it, and "ri" reads as n (or ∩, which the post-check
// makes n) at a distance a character read right has; the dot tells the box
// holds two letters, so it is cut as a poorly read one is.
bool DotOverStem(const CutHypothesis& h, const uint8_t* image, int image_width, int image_height, int u) {
    const uint16_t c = h.cands ? h.cands[0].code : CODE_NONE;
    // Characters with a dot of their own, half-width and full-width.
    static constexpr uint16_t kDotted[] = {'i', 'j', ';', ':', '!', '?', '%', 0x8146, 0x8147,
                                           0x8148, 0x8149, 0x8193, 0x8289, 0x828A};
    if (c == CODE_NONE || std::find(std::begin(kDotted), std::end(kDotted), c) != std::end(kDotted)) return false;
    const int most = std::max(2, u / 5);
    // First, without labelling: the box's topmost inked row must be a dot's,
    // at most `most` columns of ink, with a blank row under those columns
    // within `most` rows (an ascender or an arch goes on downwards). Most
    // boxes end here, so a line's well-read boxes cost a few rows each.
    {
        const int stride = (image_width + 7) / 8;
        const int x1 = std::max<int>(h.x1, 0), x2 = std::min<int>(h.x2, image_width - 1);
        const int y1 = std::max<int>(h.y1, 0), y2 = std::min<int>(h.y2, image_height - 1);
        int top = -1, c0 = 0, c1 = 0;
        for (int y = y1; y <= y2 && top < 0; ++y) {
            const uint8_t* row = image + static_cast<ptrdiff_t>(y) * stride;
            for (int x = x1; x <= x2; ++x)
                if (Bit(row, x)) {
                    if (top < 0) top = y, c0 = x;
                    c1 = x;
                }
        }
        if (top < 0 || c1 - c0 + 1 > most) return false;
        bool ends = false;
        for (int y = top + 1; y <= std::min(y2, top + most) && !ends; ++y) {
            const uint8_t* row = image + static_cast<ptrdiff_t>(y) * stride;
            ends = true;
            for (int x = std::max(x1, c0 - 1); x <= std::min(x2, c1 + 1); ++x)
                if (Bit(row, x)) ends = false;
        }
        if (!ends) return false;
    }
    constexpr int kRuns = 16;
    int16_t run[kRuns][4];
    int runs = 0;
    AnyInkRun(image, image_width, image_height, h.x1, h.y1, h.x2, h.y2,
              [&](int rx1, int ry1, int rx2, int ry2, int, int) {
                  if (runs == kRuns) return true;
                  run[runs][0] = static_cast<int16_t>(rx1), run[runs][1] = static_cast<int16_t>(ry1);
                  run[runs][2] = static_cast<int16_t>(rx2), run[runs][3] = static_cast<int16_t>(ry2);
                  ++runs;
                  return false;
              });
    const int bh = h.y2 - h.y1 + 1;
    for (int d = 0; d < runs; ++d) {
        const int16_t* dot = run[d];
        if (dot[2] - dot[0] + 1 > most || dot[3] - dot[1] + 1 > most || 3 * (dot[3] + 1) > bh) continue;
        for (int s = 0; s < runs; ++s)
            if (s != d && run[s][1] > dot[3] + 1 && run[s][0] <= dot[2] && run[s][2] >= dot[0]) return true;
    }
    return false;
}

// Letters of the x-height alone, with no capital of their shape.
bool XHeightLetter(uint16_t c) { return c == 'a' || c == 'e' || c == 'm' || c == 'n' || c == 'r'; }

// The median height of the line's boxes read as such letters, 0 without.
int XHeightOfLine(const TextLineNode& line, const CutHypothesis* singles) {
    int heights[64], n = 0;
    for (int k = 0; k < line.count && n < 64; ++k)
        if (singles[k].cands && XHeightLetter(singles[k].cands[0].code)) heights[n++] = line.chars[k].height;
    if (n == 0) return 0;
    std::nth_element(heights, heights + n / 2, heights + n);
    return heights[n / 2];
}

// The median bottom row of the line's boxes read as such letters, -1
// without: the line's baseline.
int BaselineOfLine(const TextLineNode& line, const CutHypothesis* singles) {
    int bottoms[64], n = 0;
    for (int k = 0; k < line.count && n < 64; ++k)
        if (singles[k].cands && XHeightLetter(singles[k].cands[0].code))
            bottoms[n++] = line.chars[k].y + line.chars[k].height - 1;
    if (n == 0) return -1;
    std::nth_element(bottoms, bottoms + n / 2, bottoms + n);
    return bottoms[n / 2];
}

// A box read well as a letter of the x-height alone that stands more than
// 1.3 times as tall as the line's such letters (`xheight`, their median):
// it holds taller letters joined at their foot serifs (Liberation Serif at
// 12 pt sets "ill" and "fil" as one component each, 35 pixels against 23,
// read m at 1,556 and 1,754), and is cut as a poorly read one is.
bool TallAsXHeightLetter(const CutHypothesis& h, const CharBoxNode& b, int xheight) {
    const uint16_t c = h.cands ? h.cands[0].code : CODE_NONE;
    return xheight > 0 && XHeightLetter(c) && 10 * b.height > 13 * xheight;
}

// A box read well as d whose first columns (its first third) rise above
// the line's x-height (`xheight`, its bottom row `baseline`; either unknown:
// false) by a fifth of it: a d's bowl stands at the x-height, so the box
// holds a t joined to the l after it at their feet (Liberation Serif at
// 10-12 pt: "gently" read "gendy", the t's foot touching the l's foot serif
// at a corner, the t rising 5 rows over an x-height of 23 at 12 pt), and is
// cut as a poorly read one is.
bool StemOverDBowl(const CutHypothesis& h, const uint8_t* image, int stride, const CharBoxNode& b, int xheight,
                   int baseline) {
    if (!h.cands || h.cands[0].code != 'd' || xheight <= 0 || baseline < 0 || b.x < 0 || b.y < 0) return false;
    const int limit = baseline + 1 - xheight - xheight / 5;
    for (int y = b.y; y < limit; ++y)
        for (int x = b.x; x < b.x + b.width / 3; ++x)
            if (Bit(image + static_cast<ptrdiff_t>(y) * stride, x)) return true;
    return false;
}

// The left column (relative to the box) of the dot of an i whose stem is
// joined to the letter before it along the x-height and at the foot
// (Liberation Serif at 12 pt: the f's bar meets the i's serif, their foot
// serifs meet, so "fi" is one component read h with no column of one
// stroke between them): a run of ink at most u/5 across and high in the
// box's upper third, over which another run reaches down in its columns
// (the stem, one run with the letter before it), at least `margin` from the
// box's left side. -1 when there is none.
int DotColumn(const uint8_t* image, int image_width, int image_height, int x1, int y1, int x2, int y2, int u,
              int margin) {
    constexpr int kRuns = 16;
    int16_t run[kRuns][4];
    int runs = 0;
    AnyInkRun(image, image_width, image_height, x1, y1, x2, y2, [&](int rx1, int ry1, int rx2, int ry2, int, int) {
        if (runs == kRuns) return true;
        run[runs][0] = static_cast<int16_t>(rx1), run[runs][1] = static_cast<int16_t>(ry1);
        run[runs][2] = static_cast<int16_t>(rx2), run[runs][3] = static_cast<int16_t>(ry2);
        ++runs;
        return false;
    });
    const int most = std::max(2, u / 5), bh = y2 - y1 + 1;
    for (int d = 0; d < runs; ++d) {
        const int16_t* dot = run[d];
        if (dot[2] - dot[0] + 1 > most || dot[3] - dot[1] + 1 > most || 3 * (dot[3] + 1) > bh) continue;
        if (dot[0] - 1 < margin) continue;
        for (int s = 0; s < runs; ++s)
            if (s != d && run[s][3] > dot[3] + 1 && run[s][0] <= dot[2] && run[s][2] >= dot[0]) return dot[0];
    }
    return -1;
}

// Adds the cut before a dotted stem (DotColumn) to the n cuts of a box of w
// columns, in order, where it lies at least `margin` from every other cut
// and from the box's right side. The new count.
int AddDotCut(int dot, int w, int margin, int n, int16_t* cuts) {
    const int at = dot - 1;
    if (dot < 0 || n >= kMaxCuts || at > w - 1 - margin) return n;
    for (int c = 0; c < n; ++c)
        if (std::abs(cuts[c] - at) < margin) return n;
    int j = n;
    for (; j > 0 && cuts[j - 1] > at; --j) cuts[j] = cuts[j - 1];
    cuts[j] = static_cast<int16_t>(at);
    return n + 1;
}

// The joint (the column relative to the box) of an r whose arm touches the
// next letter's top serif, a box read m: "rn" and "ru" joined so in book
// serif faces (FreeSerif at 12 pt, Cardo at 10 pt: "Febmary", "tuming").
// The box stands on three stems (runs of columns inked in every row of its
// middle third), as an m does. An m's arch between its first two stems
// rises in ink over the box's upper half from where it leaves the first
// stem to its shoulder, or from a thick join thins and thickens again into
// the shoulder (the sans faces). The r's arm ends in a drop short of the
// next stem: a column of the upper half holding at least two pixels more
// than some column on either side of it between the stems, the thinnest
// column after it the joint. -1 when the box has no such drop. `counts` (at
// least w entries) is scratch.
int ArmDropJoint(const uint8_t* image, int stride, int x1, int y1, int x2, int y2, uint16_t* counts) {
    const int w = x2 - x1 + 1, bh = y2 - y1 + 1;
    if (bh < 9 || w < 9) return -1;
    auto bit = [&](int x, int y) { return Bit(image + static_cast<ptrdiff_t>(y) * stride, x); };
    // The stems: three runs of columns inked through the middle third.
    int stem[3][2], stems = 0;
    bool in_stem = false;
    for (int i = 0; i < w; ++i) {
        bool full = true;
        for (int y = y1 + bh / 3; y <= y1 + 2 * bh / 3 && full; ++y) full = bit(x1 + i, y);
        if (full && !in_stem) {
            if (stems == 3) return -1;
            stem[stems][0] = i, ++stems;
        }
        if (full) stem[stems - 1][1] = i;
        in_stem = full;
    }
    if (stems != 3) return -1;
    const int a = stem[0][1] + 1, b = stem[1][0] - 1;
    if (b - a < 2) return -1;
    for (int i = a; i <= b; ++i) {
        counts[i] = 0;
        for (int y = y1; y < y1 + bh / 2; ++y) counts[i] = static_cast<uint16_t>(counts[i] + bit(x1 + i, y));
    }
    // The drop: a column with a column two pixels thinner before it (from
    // the first stem on) and after it (up to the second stem).
    int least_before = counts[a];
    for (int p = a + 1; p < b; ++p) {
        least_before = std::min<int>(least_before, counts[p - 1]);
        if (least_before + 2 > counts[p]) continue;
        int joint = p + 1;
        for (int j = p + 2; j <= b; ++j)
            if (counts[j] < counts[joint]) joint = j;
        if (counts[joint] + 2 <= counts[p]) return joint;
    }
    return -1;
}

// The joint (the column relative to the box) of two letters joined at
// their serifs that stand on four stems, a box read m: "un", "nn" and "rm"
// set tight in book serif faces touch at their foot or top serifs and read
// m about as well as the face's own m (EB Garamond, FreeSerif and Junicode
// at 10 pt: "comter", "accomts", "mder"; Cardo "plamed"). The box stands on
// four stems (runs of columns inked in every row of its middle third) where
// an m has three, and rises no higher than the line's x-height (`xheight`,
// 0 when unknown): an i beside an m ("mi", "im") stands on four stems too,
// its dot over the x-height, in the box or over it. An r's arm reaches
// further than an m's arch, so where the first gap between stems is wider
// than the other two by two columns and those two differ by a column at
// most (the m's), the joint lies at the end of the r's arm in the first gap
// (Cardo's "rm" at 10 pt: 10, 8 and 8 columns; cut between the m's stems,
// the r joined to a stem read n: "fonned"; cut inside the arm, the r read
// as a comma). Otherwise it lies in the gap whose least column holds least
// ink (a serif's touch is thinner than a bowl or an arch), the middle one
// on a tie, each gap's middle half weighed (an arch or a bowl thins where
// it leaves a stem: Junicode's n). The joint is at least `margin` from
// either side of the box; -1 for other boxes. `counts` (at least w
// entries) is scratch.
int FourStemsJoint(const uint8_t* image, int stride, int x1, int y1, int x2, int y2, int xheight, int margin,
                   uint16_t* counts) {
    const int w = x2 - x1 + 1, bh = y2 - y1 + 1;
    if (bh < 9 || w < 4 * margin || xheight <= 0 || 8 * bh > 9 * xheight) return -1;
    auto bit = [&](int x, int y) { return Bit(image + static_cast<ptrdiff_t>(y) * stride, x); };
    int stem[4][2], stems = 0;
    bool in_stem = false;
    for (int i = 0; i < w; ++i) {
        bool full = true;
        for (int y = y1 + bh / 3; y <= y1 + 2 * bh / 3 && full; ++y) full = bit(x1 + i, y);
        if (full && !in_stem) {
            if (stems == 4) return -1;
            stem[stems][0] = i, ++stems;
        }
        if (full) stem[stems - 1][1] = i;
        in_stem = full;
    }
    if (stems != 4) return -1;
    // An i before or after an m ("im", "mi") has its dot over the first or
    // the last stem, apart from the box: ink within half the x-height over
    // either stem (the line before's descenders lie higher). An f's hook
    // over the first stem ("fun") leaves such a box whole too.
    for (int e : {0, 3})
        for (int y = std::max(0, y1 - xheight / 2); y < y1; ++y)
            for (int i = stem[e][0]; i <= stem[e][1]; ++i)
                if (bit(x1 + i, y)) return -1;
    int gap[3];
    for (int g = 0; g < 3; ++g) gap[g] = stem[g + 1][0] - stem[g][1] - 1;

    int joint = -1;
    if (gap[0] >= gap[1] + 2 && gap[0] >= gap[2] + 2 && std::abs(gap[1] - gap[2]) <= 1) {
        // The arm's end: the column of least ink over the upper half in the
        // gap's second half, so that the r keeps the drop at its arm's end.
        const int a = std::max(stem[0][1] + 1 + gap[0] / 2, margin), b = std::min(stem[1][0] - 1, w - 1 - margin);
        for (int i = a; i <= b; ++i) {
            counts[i] = 0;
            for (int y = y1; y < y1 + bh / 2; ++y) counts[i] = static_cast<uint16_t>(counts[i] + bit(x1 + i, y));
            if (joint < 0 || counts[i] < counts[joint]) joint = i;
        }
        return joint;
    }
    for (int g : {1, 0, 2}) {
        const int from = stem[g][1] + 1, to = stem[g + 1][0] - 1, quarter = (to - from + 1) / 4;
        const int a = std::max(from + quarter, margin), b = std::min(to - quarter, w - 1 - margin);
        for (int i = a; i <= b; ++i) {
            counts[i] = 0;
            for (int y = y1; y <= y2; ++y) counts[i] = static_cast<uint16_t>(counts[i] + bit(x1 + i, y));
            if (joint < 0 || counts[i] < counts[joint]) joint = i;
        }
    }
    return joint;
}

// The first row of a cut piece (columns x1..x2, its ink from row `top`, of
// a box of rows by1..by2) below the end of a hook that the cut took from the
// letter before it: a book serif f's hook reaches over the next letter, and
// where its bar or foot touches that letter the column cut gives the hook's
// end to the piece after it (Cardo at 12 pt: "after" read "a&er", "from"
// "Hom"). Such an end is the piece's top ink, in the box's upper third, a
// stroke that crosses the cut column from the piece before, with blank rows
// under it before the piece's own letter begins. `top` when there is none.
int BelowHookEnd(const uint8_t* image, int stride, int x1, int x2, int top, int by1, int by2) {
    auto bit = [&](int x, int y) { return Bit(image + static_cast<ptrdiff_t>(y) * stride, x); };
    auto inked = [&](int y) {
        for (int x = x1; x <= x2; ++x)
            if (bit(x, y)) return true;
        return false;
    };
    const int third = by1 + (by2 - by1 + 1) / 3;
    int y = top;
    bool crosses = false;
    for (; y <= by2 && inked(y); ++y)
        for (int d = -1; d <= 1 && !crosses; ++d)
            crosses = bit(x1, y) && y + d >= by1 && y + d <= by2 && bit(x1 - 1, y + d);
    if (!crosses || y > third) return top;
    const int blank = y;
    while (y <= by2 && !inked(y)) ++y;
    return y > blank && y <= by2 ? y : top;
}

// The hook's end of the letter before a cut, in the piece after it: ink of
// the box's top quarter in columns cut + 1..right, 4-connected, that
// crosses the cut column from the piece before (8-connected there) and
// neither runs on below the quarter nor past `right`, beside the piece's
// own top (the piece's other ink rises as high as the end's last row: an
// i's dot above its stem stays the i's). A book serif's first f of "ff" hooks over the second f's
// top without touching it (Cardo at 12 pt: cut between the two f, the
// second kept the first's hook end and read I, "cofIee"), or touches it at
// a corner only (Junicode). `box` is the box's ink (w by h, `stride` bytes
// a row); the end's pixels are marked `mark` in `owner` (kHookRows rows at
// most). True when there is one.
constexpr int kHookRows = 32;
constexpr int kLocalRows = 160;
bool MarkHookEnd(const uint8_t* box, int stride, int w, int h, int cut, int right, int8_t mark,
                 int8_t (*owner)[kMaxBoxWidth]) {
    auto bit = [&](int x, int y) { return Bit(box + static_cast<ptrdiff_t>(y) * stride, x); };
    const int last = h / 4 - 1;
    if (last < 1 || last + 1 > kHookRows || cut < 0 || right >= w || cut >= right) return false;
    constexpr int kMaxPoints = 1024;
    int16_t px[kMaxPoints], py[kMaxPoints];
    int n = 0, bottom = -1;
    auto push = [&](int x, int y) {
        if (x <= cut || x > right || y < 0 || y > last || !bit(x, y) || owner[y][x] == mark) return true;
        if (n == kMaxPoints) return false;
        owner[y][x] = mark;
        px[n] = static_cast<int16_t>(x), py[n] = static_cast<int16_t>(y);
        ++n;
        return true;
    };
    auto unmark = [&]() {
        for (int i = 0; i < n; ++i) owner[py[i]][px[i]] = -1;
        return false;
    };
    for (int y = 0; y <= last; ++y)
        if (bit(cut, y) || (y > 0 && bit(cut, y - 1)) || bit(cut, y + 1))
            if (!push(cut + 1, y)) return unmark();
    for (int i = 0; i < n; ++i) {
        const int x = px[i], y = py[i];
        if ((x == right && x + 1 < w && bit(x + 1, y)) || (y == last && bit(x, y + 1))) return unmark();
        bottom = std::max(bottom, y);
        if (!push(x + 1, y) || !push(x - 1, y) || !push(x, y + 1) || !push(x, y - 1)) return unmark();
    }
    if (n == 0) return false;
    // The piece's own ink, the end left out, must reach the end's rows.
    for (int y = 0; y <= bottom; ++y)
        for (int x = cut + 1; x <= right; ++x)
            if (bit(x, y) && owner[y][x] != mark) return true;
    return unmark();
}

}  // namespace

JoinedLettersBefore::~JoinedLettersBefore() {
    OCR_FREE(chars);
    OCR_FREE(piece_of);
}

void joined_letters_restore(TextLineNode* line, OverhangPieces* pieces, JoinedLettersBefore* before) {
    OCR_FREE(line->chars);
    line->chars = before->chars;
    line->count = before->count;
    before->chars = nullptr;
    if (pieces->piece_of) {
        OCR_FREE(pieces->piece_of);
        pieces->piece_of = before->piece_of;
        pieces->box_count = before->box_count;
        before->piece_of = nullptr;
    }
}

int32_t joined_letters_cut_line(TextLineNode* line, const CutHypothesis* singles, int u, const uint8_t* image,
                                int image_width, int image_height, int capacity, OverhangPieces* pieces, int* cut,
                                int16_t** origin, JoinedLettersBefore* before, bool letters_only) {
    *cut = 0;
    *origin = nullptr;
    const int count = line->count;
    if (count <= 0 || !line->chars) return REC_OK;
    const int stride = (image_width + 7) / 8;
    const int margin = std::max(3, u / 10);
    uint16_t counts[kMaxBoxWidth];
    uint8_t runs[kMaxBoxWidth];
    int16_t cuts[kMaxCuts];
    auto clip = [&](const CharBoxNode& b, int* x1, int* y1, int* x2, int* y2) {
        *x1 = std::max<int>(b.x, 0), *y1 = std::max<int>(b.y, 0);
        *x2 = std::min(b.x + b.width - 1, image_width - 1), *y2 = std::min(b.y + b.height - 1, image_height - 1);
        return *x1 <= *x2 && *y1 <= *y2 && *x2 - *x1 + 1 <= kMaxBoxWidth;
    };
    const int xheight = letters_only ? 0 : XHeightOfLine(*line, singles);
    const int baseline = letters_only ? -1 : BaselineOfLine(*line, singles);
    int form_xheight = -1;
    const bool latin_line = letters_only && ReadsAsLatinLine(singles, count);
    // The parted-ink cut below asks for two letters of one component side by
    // side, narrow enough to run in a line of three Latin letters with no
    // kana or kanji as well: the bold serif T run into the E of "TEL" beside
    // its number, or alone in a cell, read "'IE" there. The letter after the
    // poorly read one may read poorly too: the T's serif in its first
    // columns is what spoils it (Liberation Serif Bold's "TEL" at 10 pt on
    // the keyword page: the T at 2,036, the E 2,045, and TEL never found).
    const bool parted_line =
        latin_line || (letters_only && ReadsAsLatinWord(count, [&](int k) {
                           return singles[k].cands ? singles[k].cands[0].code : CODE_NONE;
                       }));
    auto parted = [&](int k) {
        return parted_line && k > 0 && ReadAsLetter(singles[k]) &&
               ReadAsLetter(singles[k - 1]) && singles[k - 1].score >= kJoinedLettersPoorScore &&
               PartedInk(line->chars[k - 1], line->chars[k], image, image_width, image_height);
    };
    // On the forms' pages a poorly read box read as a capital between two
    // small letters may be a book serif f joined to the next letter under
    // its hook, every column over the joint holding hook and bar (Gentium
    // Book Plus Bold's "fi" of "Eastfield" at 12 pt, read E). So may a box
    // read as a figure there (Cardo Bold's "fi" at 12 pt, hook and dot, bar
    // and serif and the two feet joined, read 8 at 2,338). Only with no
    // word space before it: a capital that begins a word ("Paper Mills")
    // is read as it is.
    auto capital_in_word = [&](int k) {
        if (!letters_only || k == 0 || k + 1 >= count) return false;
        auto code = [&](int j) { return HalfWidth(singles[j].cands ? singles[j].cands[0].code : CODE_NONE); };
        const uint16_t c = code(k), before = code(k - 1), after = code(k + 1);
        const CharBoxNode& prev = line->chars[k - 1];
        return ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) && before >= 'a' && before <= 'z' && after >= 'a' &&
               after <= 'z' &&
               line->chars[k].x - (prev.x + prev.width) <= margin;
    };
    // On the forms' pages a box standing in a number, as wide as two of its
    // figures: a figure beside it, or beyond the hyphen beside it (the month
    // of a date between its hyphens, the area code of a phone number before
    // its hyphen), at least half as wide again as that figure and no taller
    // than a quarter again its height. The index of that figure, or -1.
    auto two_figures_wide = [&](int k) {
        if (!letters_only) return -1;
        const CharBoxNode& b = line->chars[k];
        auto code = [&](int j) { return singles[j].cands ? singles[j].cands[0].code : CODE_NONE; };
        auto figure = [&](int j) {
            const uint16_t c = j >= 0 && j < count ? HalfWidth(code(j)) : 0;
            if (c < '0' || c > '9') return false;
            const CharBoxNode& f = line->chars[j];
            return 2 * b.width >= 3 * f.width && 4 * b.height <= 5 * f.height;
        };
        auto hyphen = [&](int j) {
            const uint16_t c = j >= 0 && j < count ? code(j) : CODE_NONE;
            return c == '-' || c == 0x815B || c == 0x815D || c == 0x817C;
        };
        if (figure(k - 1)) return k - 1;
        if (figure(k + 1)) return k + 1;
        if (hyphen(k - 1) && figure(k - 2)) return k - 2;
        if (hyphen(k + 1) && figure(k + 2)) return k + 2;
        return -1;
    };
    // The figure beside a box that only its width as two figures selects
    // (below), or -1. Its cuts are kept only where every piece stands as a
    // figure beside that one (PiecesStandAsFigures): a kana of handwriting
    // read poorly as a kanji beside a full-width figure (a で read 冬 beside
    // ５) is as wide, and cut at its sound mark its pieces read "２｀".
    auto figures_only = [&](int k) {
        if (!letters_only || singles[k].score < kJoinedLettersPoorScore) return -1;
        const CharBoxNode& b = line->chars[k];
        const bool wide = 4 * b.width > 5 * b.height;
        const bool beside_letter =
            (k > 0 && ReadAsLetter(singles[k - 1])) || (k + 1 < count && ReadAsLetter(singles[k + 1]));
        if (beside_letter && (ReadAsLetter(singles[k]) || wide || (latin_line && ReadAsJapanese(singles[k]))))
            return -1;
        const bool beside_digit =
            (k > 0 && ReadAsDigit(singles[k - 1])) || (k + 1 < count && ReadAsDigit(singles[k + 1]));
        if (beside_digit && wide && ReadAsJapanese(singles[k])) return -1;
        if (capital_in_word(k)) return -1;
        return two_figures_wide(k);
    };
    auto selected_as_joined = [&](int k) {
        const CharBoxNode& b = line->chars[k];
        if (b.width <= 2 * margin || b.height * 3 <= u) return false;
        // An f whose hook reaches over the next box, holding the dot of the
        // i under it (EB Garamond at 11 pt reads it f at 2,151), is no pair
        // of joined letters: a piece cut off its hook would be read with the
        // i's stem under it in its columns ("f]1rst"). So is one read first
        // as the full-width f (Accanthis at 10 pt, ｆ at 1,216): cut, the
        // hook's end stood beside the i and read i ("fiirst", "fiive").
        const uint16_t first = singles[k].cands ? singles[k].cands[0].code : CODE_NONE;
        if (!letters_only && (first == 'f' || first == 0x8286) && k + 1 < count &&
            line->chars[k + 1].x + margin <= b.x + b.width - 1)
            return false;
        const bool beside_letter =
            (k > 0 && ReadAsLetter(singles[k - 1])) || (k + 1 < count && ReadAsLetter(singles[k + 1]));
        // In a line that reads as Latin text a box read first as a kana or a
        // kanji beside a letter holds joined letters, whatever its distance:
        // serif letters joined at their feet (DejaVu Serif's "Ki" at 11 pt,
        // 45 by 34 pixels, read "童" at 3,038; Liberation Serif's "ill" at
        // 12 pt read "皿" at 1,433). The whole box stays a hypothesis of its
        // own, so the path search keeps it when its pieces read worse.
        if (letters_only && latin_line && beside_letter && ReadAsJapanese(singles[k])) return true;
        if (singles[k].score < kJoinedLettersPoorScore) {
            // A letter read well whose first columns the touching split took
            // from the poorly read letter before it, their ink one stroke
            // across the boundary: a bold serif T whose bar runs into the
            // top of the E after it (Liberation Serif Bold at 10 pt) was
            // parted inside the bar, the E keeping the T's right serif and
            // the T read as a mark and a stem ("'IE"). The E's box is cut
            // where the bar ends, so that the T is read with its serif.
            if (letters_only) return parted(k) || capital_in_word(k);
            if (TallAsXHeightLetter(singles[k], b, xheight) ||
                DotOverStem(singles[k], image, image_width, image_height, u) ||
                StemOverDBowl(singles[k], image, stride, b, xheight, baseline))
                return true;
            // A box read as a letter of one stem (l, I, 1, of either width)
            // that holds a joint is two stems joined at their serifs:
            // Liberation Serif's "il" and "ll" at 12 pt touch at their feet
            // and read l or the full-width 1 well enough ("Aprl", "whle",
            // "rolers"). One stem's serifs reach the sides of its box, so a
            // lone l, I or 1 has no joint.
            if (const uint16_t c = singles[k].cands ? singles[k].cands[0].code : CODE_NONE;
                c == 'l' || c == 'I' || c == '1' || c == 0x828C || c == 0x8268 || c == 0x8250) {
                int x1, y1, x2, y2;
                if (!clip(b, &x1, &y1, &x2, &y2)) return false;
                Projection(image, stride, x1, y1, x2, y2, counts, runs);
                return FindCuts(counts, runs, x2 - x1 + 1, margin, cuts) > 0;
            }
            // Read at half the threshold or worse (such letters read right
            // score 390-900 in the serif faces): an h, H, n or m holding an
            // i's dot below its topmost ink (l or f joined to the i at their
            // feet: "list" read "hst" at 1,645, "Clifford" "Chfford"), and an
            // H after a small letter (two l joined so: "wiH" at 1,376).
            if (2 * singles[k].score < kJoinedLettersPoorScore) return false;
            const uint16_t c = singles[k].cands ? singles[k].cands[0].code : CODE_NONE;
            // The small letter before may read first in either width (the
            // hooked f of "of" before "flax" read as the full-width f in
            // Cardo at 10 pt), or as the capital of its shape, which its
            // top a quarter of the H's height lower shows (Cardo at 12 pt:
            // the s of "flags" before "flew" read S, the x of "flax" X).
            if (const uint16_t before = k > 0 && singles[k - 1].cands ? HalfWidth(singles[k - 1].cands[0].code) : 0;
                c == 'H' && ((before >= 'a' && before <= 'z') ||
                             (before >= 'A' && before <= 'Z' && 4 * (line->chars[k - 1].y - b.y) >= b.height)))
                return true;
            if (!TwoStems(singles[k])) return false;
            int x1, y1, x2, y2;
            return clip(b, &x1, &y1, &x2, &y2) &&
                   DotColumn(image, image_width, image_height, x1, y1, x2, y2, u, margin) >= 0;
        }
        if (!letters_only) return true;
        // Two capitals joined at their feet may also read first as a kanji
        // (the TE of DATE in a bold serif face at 9 points read "正", the AX
        // of TAX in a light sans face read "郡"): such a box beside a letter
        // is cut too when it is wider than a quarter again its height, which
        // a kanji's box, about square, is not. Two condensed capitals are
        // narrower than one and a half heights: the AX of TAX in a condensed
        // bold sans at 10 points, 43 by 31 pixels on the keyword page, read
        // "駅", and TAX was lost on every invoice and list. The whole box
        // stays a hypothesis, so a kanji cut so keeps its reading.
        // So is a box in a number as wide as two of its figures: a bold
        // book serif's 0 runs into the diagonal of the 4 after it at 10
        // points (Junicode Two Beta Bold, the "04" of a date 36 by 29 pixels
        // on the keyword page, read "“" at 2,515), and the date lost both.
        const bool wide = 4 * b.width > 5 * b.height;
        if ((beside_letter && (ReadAsLetter(singles[k]) || wide)) || two_figures_wide(k) >= 0 || capital_in_word(k))
            return true;
        // So are two digits joined side by side in a bold face, read as a
        // kanji beside a digit (M+ 1 Bold's "44" of a sum "144" at 12 points,
        // 64 by 37 pixels, read "叫" beside the 1): a figure is narrower
        // than its height, a kanji about square, so a box wider than a
        // quarter again its height beside a digit is cut as well.
        const bool beside_digit =
            (k > 0 && ReadAsDigit(singles[k - 1])) || (k + 1 < count && ReadAsDigit(singles[k + 1]));
        return beside_digit && wide && ReadAsJapanese(singles[k]);
    };
    // A box read well as m (either width) that no rule above cuts is cut at
    // the joint after an r's arm (ArmDropJoint) when it has one: the r's arm
    // touching the next letter's top serif makes "rn" or "ru" one component
    // that reads m about as well as a face's own m. Such a box is cut there
    // alone, so the n or u after the r stays whole. On the forms' pages only
    // in a line that reads as Latin text: Cardo's "ru" of "Instruments" at 10
    // points on the keyword page, read m at 964 (Cardo Bold likewise), lost
    // the company name its r and u on the English cards. -1 for other boxes.
    auto arm_joint = [&](int k) {
        const uint16_t c = singles[k].cands ? singles[k].cands[0].code : CODE_NONE;
        int x1, y1, x2, y2;
        if ((letters_only && !latin_line) || (c != 'm' && c != 0x828D) || singles[k].score >= kJoinedLettersPoorScore ||
            selected_as_joined(k) || !clip(line->chars[k], &x1, &y1, &x2, &y2))
            return -1;
        // Two letters joined so on four stems ("un", "nn", "rm") read m too;
        // cut at their joint alone, as the r's arm (weighed with the line's
        // x-height, which the forms' pages do not take).
        if (!letters_only)
            if (const int joint = FourStemsJoint(image, stride, x1, y1, x2, y2, xheight, margin, counts); joint >= 0)
                return joint;
        return ArmDropJoint(image, stride, x1, y1, x2, y2, counts);
    };
    auto selected = [&](int k) { return selected_as_joined(k) || arm_joint(k) >= 0; };
    // A book serif f's hook reaches over the next letter, so no column over
    // a joint of its bar (or of their feet) holds one stroke: Cardo at 12 pt
    // joins "ft" and "fr" so ("a&er", "Hom"). The joints
    // under the hook and above the feet are cut too.
    // Only boxes read as H (either width) or &, what such pairs read: a
    // capital's diagonals (M, N, V) rise from the box's top as a hook does,
    // and an i's dot lies over the joints of other letters joined to it.
    // So is a box read m that rises past the x-height by a quarter of it:
    // Cardo's "ffi" at 12 pt, joined at the bars and the feet, read m
    // ("oHlce" when cut at the i alone); a face's own m stands at the
    // x-height.
    auto AddCutsUnderHookOverFeet = [&](int k, int x1, int y1, int x2, int y2, int n) {
        const uint16_t c = HalfWidth(singles[k].cands ? singles[k].cands[0].code : CODE_NONE);
        const bool tall_m = c == 'm' && xheight > 0 && 4 * (y2 - y1 + 1) > 5 * xheight;
        if (c != 'H' && c != '&' && !tall_m) return n;
        const int foot = FeetRows(image, stride, x1, y1, x2, y2);
        if (y2 - y1 + 1 <= 2 * foot) return n;
        return AddCutsBelowHook(image, stride, x1, y1, x2, y2, margin, counts, runs, n, cuts, y2 - foot);
    };
    // The cuts of a selected box (clipped to x1..x2, y1..y2) into `cuts`, in
    // order; `hooked` is set when the cut under a hook over the feet found
    // one. `over_next` is set when the piece after the last cut lies over
    // the next box's columns, above its ink: an f's hook end over the next
    // letter, holding the dot of the i under it where hook and dot are one
    // stroke (Junicode's "ffi" at 11 and 12 pt, read with an i too many: the
    // piece's rows hold the i's stem too, so it read i beside the stem read
    // 1). Such a piece is no letter of its own: over a bare stem it is the
    // stem's dot and goes into the stem's box, read afresh from the page
    // (also when it was an overhang piece); over another letter it is the
    // hook's end and is left out. A next box that is cut itself keeps it.
    auto box_cuts = [&](int k, int x1, int y1, int x2, int y2, bool* hooked, bool* over_next) {
        *over_next = !letters_only && k + 1 < count && line->chars[k + 1].y > y1 && !selected(k + 1);
        // A box that reaches below the line by a descender is weighed over
        // the rows down to the baseline as well: the tail of a y under the
        // letter before it makes two strokes of every column over their
        // joint (Gentium's "ty" at 12 pt, the t's bar run into the y's
        // serif, one box read U or W, cut only inside the y). Those cuts are
        // taken when they find a joint more than the margin left of every
        // cut of the whole height.
        Projection(image, stride, x1, y1, x2, y2, counts, runs);
        int n = FindCuts(counts, runs, x2 - x1 + 1, margin, cuts);
        if (!letters_only && baseline >= 0 && 4 * (y2 - baseline) > xheight && 2 * (baseline - y1) > xheight) {
            int16_t above[kMaxCuts];
            Projection(image, stride, x1, y1, x2, baseline, counts, runs);
            // Only a joint of ink: a column blank above the baseline lies
            // inside a letter whose bowl or arms meet below it (the round y
            // of the rounded faces, the bowl of a u under the line).
            for (int i = 0; i <= x2 - x1; ++i)
                if (counts[i] == 0) runs[i] = 2;
            const int m = FindCuts(counts, runs, x2 - x1 + 1, margin, above);
            // The joint lies in the upper half of the x-height (a bar or a
            // serif at its top, not the foot of a letter's arms), with half
            // the x-height or more on either side of it (a handwriting t
            // whose foot curls under the line is no pair), and the letter
            // after it stands at the x-height: a capital's tail (Linux
            // Libertine's J after an f) is left to the cuts of the whole
            // height.
            int top = y1, bottom = y2;
            const bool high = m > 0 && 2 * (above[0] + 1) >= xheight && 2 * (x2 - x1 - above[0]) >= xheight &&
                              InkRows(image, stride, x1 + above[0], x1 + above[0], y1, baseline, &top, &bottom) &&
                              2 * (baseline - bottom) >= xheight;
            const bool small = high && InkRows(image, stride, x1 + above[0] + 1, x2, y1, y2, &top, &bottom) &&
                               8 * (top - (baseline + 1 - xheight)) >= -xheight;
            if (small && (n == 0 || above[0] + margin < cuts[0])) {
                std::copy(above, above + m, cuts);
                n = m;
            }
        }
        if (n == 0 && parted(k))
            n = FindCutsAtBarEnd(image, stride, x1, y1, x2, y2, margin, counts, runs, cuts);
        if (!letters_only && n == 0 && TwoStems(singles[k]))
            n = FindCutsAboveFeet(image, stride, x1, y1, x2, y2, margin, counts, runs, cuts);
        // In a line of Latin text a box read as a kana or a kanji may hold
        // two letters joined along the x-height and at their feet, so that
        // no column holds one stroke: a wide sans t set tight runs its bar
        // and its foot into the s after it (DejaVu Sans and Liberation Sans
        // 2 pixels tight at 10 points, the "ts" of "Instruments" one box
        // read as a kanji at 3,397), and the company name lost its end. It
        // is cut above the feet where the joint's run ends, at the next
        // letter's side: the bar and the foot go with the letter before.
        if (letters_only && n == 0 && latin_line && ReadAsJapanese(singles[k]))
            n = FindCutsAboveFeet(image, stride, x1, y1, x2, y2, margin, counts, runs, cuts, true);
        const bool below_hook =
            TwoStems(singles[k]) || (singles[k].cands && singles[k].cands[0].code == 'a');
        if (!letters_only && below_hook)
            n = AddCutsBelowHook(image, stride, x1, y1, x2, y2, margin, counts, runs, n, cuts);
        if (letters_only && n == 0 && capital_in_word(k)) {
            if (form_xheight < 0) form_xheight = XHeightOfLine(*line, singles);
            n = AddCutsUnderFHook(image, stride, x1, y1, x2, y2, form_xheight, margin, counts, runs, n, cuts, true);
            // Where bar and serif meet under the box's middle and the feet
            // are joined too (Cardo Bold's "fi" at 12 pt), the joint under
            // the hook and above the feet, in a box that rises past the
            // x-height by a quarter of it (an f's hook, an i's dot): a small
            // w read W stands at the x-height, its diagonals rising from its
            // top as a hook does (Liberation Sans Narrow at 12 pt,
            // "Brightwater" cut in its w).
            const int foot = FeetRows(image, stride, x1, y1, x2, y2);
            const bool tall = form_xheight > 0 && 4 * (y2 - y1 + 1) > 5 * form_xheight;
            if (n == 0 && tall && y2 - y1 + 1 > 2 * foot)
                n = AddCutsBelowHook(image, stride, x1, y1, x2, y2, margin, counts, runs, n, cuts, y2 - foot);
        }
        if (!letters_only) {
            const int before_hook = n;
            // Read otherwise, the joint under an f's hook alone.
            if (!below_hook)
                n = AddCutsUnderFHook(image, stride, x1, y1, x2, y2, xheight, margin, counts, runs, n, cuts, false);
            n = AddCutsUnderHookOverFeet(k, x1, y1, x2, y2, n);
            *hooked = n > before_hook;
        }
        if (!letters_only)
            n = AddDotCut(DotColumn(image, image_width, image_height, x1, y1, x2, y2, u, margin), x2 - x1 + 1, margin,
                          n, cuts);
        if (const int f = n > 0 ? figures_only(k) : -1; f >= 0) {
            Projection(image, stride, x1, y1, x2, y2, counts, runs);
            if (!PiecesStandAsFigures(image, stride, x1, y1, x2, y2, cuts, n, line->chars[f], counts)) n = 0;
        }
        if (*over_next && n > 0) {
            const CharBoxNode& next = line->chars[k + 1];
            const int piece = x1 + cuts[n - 1] + 1;
            *over_next = std::abs(next.x - piece) <= margin && next.x + next.width - 1 >= x2;
        } else {
            *over_next = false;
        }
        return n;
    };
    // The hook ends of a cut box's cuts (MarkHookEnd; `kept` cuts whose
    // piece after is kept, of n), over a copy of the box's ink (`local`:
    // from the page, or from the image of its overhang piece `own`), marked
    // in `owner`; true when there is one. Only a line with overhang pieces
    // (piece images to read from) or a line of the forms' pages, whose
    // pieces are read from new piece images (DejaVu Serif Bold's "fi" of
    // "Eastfield" at 10 points, one box: the hook reaches over the i's stem
    // without touching it, and the i's piece, keeping the hook's end beside
    // its dot, read h with no i among its candidates); and only a box with
    // ink in a cut column within its top quarter.
    int8_t owner[kHookRows][kMaxBoxWidth];
    uint8_t local[kLocalRows * (kMaxBoxWidth / 8)];
    auto hook_ends = [&](int own, int x1, int y1, int x2, int y2, int n, int kept) {
        const int bw = x2 - x1 + 1, bh = y2 - y1 + 1, ls = (bw + 7) / 8;
        if ((!pieces->piece_of && !letters_only) || bh > kLocalRows || kept <= 0) return false;
        bool crossed = false;
        for (int c = 0; c < kept && !crossed; ++c)
            for (int y = y1; y < y1 + bh / 4 && !crossed; ++y)
                crossed = Bit(image + static_cast<ptrdiff_t>(y) * stride, x1 + cuts[c]);
        if (!crossed) return false;
        std::memset(local, 0, static_cast<size_t>(ls) * bh);
        const OverhangPiece* parent = own >= 0 ? &pieces->pieces[own] : nullptr;
        const int pstride = parent ? (parent->width + 7) / 8 : 0;
        for (int y = 0; y < bh; ++y) {
            uint8_t* out = local + static_cast<ptrdiff_t>(y) * ls;
            const int py = parent ? y1 + y - parent->y : 0;
            if (parent && (py < 0 || py >= parent->height)) continue;
            const uint8_t* row = parent ? pieces->bits + parent->offset + static_cast<ptrdiff_t>(py) * pstride
                                        : image + static_cast<ptrdiff_t>(y1 + y) * stride;
            const int from = parent ? x1 - parent->x : x1;
            const int lo = parent ? std::max(0, -from) : 0, hi = parent ? std::min(bw, parent->width - from) : bw;
            for (int x = lo; x < hi; ++x)
                if (Bit(row, from + x)) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
        for (int y = 0; y < kHookRows; ++y) std::memset(owner[y], 0xFF, static_cast<size_t>(bw));
        bool ends = false;
        for (int c = 0; c < kept; ++c)
            ends = MarkHookEnd(local, ls, bw, bh, cuts[c], c + 1 < n ? cuts[c + 1] : bw - 1, static_cast<int8_t>(c),
                               owner) ||
                   ends;
        return ends;
    };
    // First pass: how many pieces the line gains, and the boxes that are cut
    // (those before `stop`) so that the line keeps within its capacity: its
    // boxes are its single hypotheses, which may not pass the hypothesis
    // array, nor the box count its 16 bits.
    const int room = std::min(capacity, 0x7FFF) - count;
    int added = 0, stop = count;
    bool changed = false;
    // The pieces cut from overhang pieces, and the room their images take
    // (each at most its parent's).
    int sub_pieces = 0;
    size_t sub_bits = 0;
    auto count_sub = [&](int k, int made_pieces) {
        const uint16_t before = k > 0 && singles[k - 1].cands ? HalfWidth(singles[k - 1].cands[0].code) : 0;
        if (const OverhangPiece* p = pieces->of(k); p && before == 'f') {
            sub_pieces += made_pieces;
            sub_bits += static_cast<size_t>(made_pieces) * static_cast<size_t>((p->width + 7) / 8) * p->height;
        }
    };
    for (int k = 0; k < count; ++k) {
        int x1, y1, x2, y2;
        if (!selected(k) || !clip(line->chars[k], &x1, &y1, &x2, &y2)) continue;
        if (arm_joint(k) >= 0) {
            if (added + 1 > room) {
                stop = k;
                break;
            }
            ++added;
            changed = true;
            count_sub(k, 2);
            continue;
        }
        bool hooked = false, over_next = false;
        const int cut_at = box_cuts(k, x1, y1, x2, y2, &hooked, &over_next);
        // A box whose one cut leaves out its last piece gains no box.
        const int n = cut_at - (over_next ? 1 : 0);
        if (added + n > room) {
            stop = k;
            break;
        }
        added += n;
        changed = changed || cut_at > 0;
        if (cut_at > 0) count_sub(k, cut_at + 1);
        // Room for the pieces read without a hook end not theirs (below).
        const int own = pieces->piece_of && k < pieces->box_count ? pieces->piece_of[k] : -1;
        if (cut_at > 0 && hook_ends(own, x1, y1, x2, y2, cut_at, n)) {
            sub_pieces += cut_at + 1;
            sub_bits += static_cast<size_t>(cut_at + 1) * static_cast<size_t>((x2 - x1 + 8) / 8) * (y2 - y1 + 1);
        }
    }
    if (!changed) return REC_OK;
    const int new_count = count + added;
    auto* boxes = static_cast<CharBoxNode*>(OCR_CALLOC(static_cast<size_t>(new_count), sizeof(CharBoxNode)));
    auto* from = static_cast<int16_t*>(OCR_MALLOC(static_cast<size_t>(new_count) * sizeof(int16_t)));
    // A line of the forms' pages whose hook ends are given back gets its
    // box-to-piece table here (it has none without overhang pieces).
    int16_t* piece_of = nullptr;
    if (pieces->piece_of || sub_pieces > 0)
        piece_of = static_cast<int16_t*>(OCR_MALLOC(static_cast<size_t>(new_count) * sizeof(int16_t)));
    // A piece cut from an overhang piece under the hook of an f before it
    // is read from that piece's image, cropped to its columns: read from the
    // page its box held the f's hook end, which the overhang split had
    // parted from it (Cardo's "ffl" at 10 pt: the fl, read H and cut, left
    // the middle f with the first f's hook end over it, read l). Other
    // pieces are read from the page as before: a handwriting face's letters
    // that overlap read as marks from their own image ("n" of Breip's "nn"
    // read ",`"). The line's pieces grow by them; the pieces before keep
    // their indexes.
    auto hook_before = [&](int k, int left) {
        const uint16_t c = k > 0 && singles[k - 1].cands ? HalfWidth(singles[k - 1].cands[0].code) : 0;
        return c == 'f' && line->chars[k - 1].x + line->chars[k - 1].width - 1 >= left;
    };
    OverhangPiece* grown_pieces = nullptr;
    uint8_t* grown_bits = nullptr;
    size_t bits_used = 0, bits_room = 0;
    int piece_count = pieces->count, pieces_room = 0;
    if (sub_pieces > 0) {
        for (int i = 0; i < pieces->count; ++i) {
            const OverhangPiece& q = pieces->pieces[i];
            bits_used = std::max(bits_used, q.offset + static_cast<size_t>((q.width + 7) / 8) * q.height);
        }
        grown_pieces = static_cast<OverhangPiece*>(
            OCR_CALLOC(static_cast<size_t>(pieces->count + sub_pieces), sizeof(OverhangPiece)));
        grown_bits = static_cast<uint8_t*>(OCR_CALLOC(bits_used + sub_bits, 1));
        bits_room = bits_used + sub_bits;
        pieces_room = pieces->count + sub_pieces;
        // A forms' line may have no pieces yet (no array to copy from).
        if (grown_pieces && grown_bits && pieces->count > 0) {
            std::memcpy(grown_pieces, pieces->pieces, static_cast<size_t>(pieces->count) * sizeof(OverhangPiece));
            if (bits_used > 0) std::memcpy(grown_bits, pieces->bits, bits_used);
        }
    }
    if (!boxes || !from || ((pieces->piece_of || sub_pieces > 0) && !piece_of) ||
        (sub_pieces > 0 && (!grown_pieces || !grown_bits))) {
        OCR_FREE(boxes);
        OCR_FREE(from);
        OCR_FREE(piece_of);
        OCR_FREE(grown_pieces);
        OCR_FREE(grown_bits);
        return REC_NO_MEMORY;
    }
    // The part of overhang piece `parent` in page columns left..right as a
    // new piece into `nb` (its box); -1 when it holds no ink there.
    auto crop_piece = [&](const OverhangPiece& parent, int left, int right, CharBoxNode* nb) {
        const int c1 = std::max(left, static_cast<int>(parent.x)) - parent.x;
        const int c2 = std::min(right, parent.x + parent.width - 1) - parent.x;
        if (c1 > c2) return -1;
        const int pstride = (parent.width + 7) / 8;
        const uint8_t* src = grown_bits + parent.offset;
        int top = -1, bottom = -1;
        for (int y = 0; y < parent.height; ++y)
            for (int x = c1; x <= c2; ++x)
                if (Bit(src + static_cast<ptrdiff_t>(y) * pstride, x)) {
                    if (top < 0) top = y;
                    bottom = y;
                    break;
                }
        if (top < 0) return -1;
        const int w = c2 - c1 + 1, h = bottom - top + 1, stride_out = (w + 7) / 8;
        uint8_t* dst = grown_bits + bits_used;
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = src + static_cast<ptrdiff_t>(top + y) * pstride;
            uint8_t* out = dst + static_cast<ptrdiff_t>(y) * stride_out;
            for (int x = 0; x < w; ++x)
                if (Bit(row, c1 + x)) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
        OverhangPiece& q = grown_pieces[piece_count];
        q.x = static_cast<int16_t>(parent.x + c1), q.y = static_cast<int16_t>(parent.y + top);
        q.width = static_cast<int16_t>(w), q.height = static_cast<int16_t>(h);
        q.offset = static_cast<uint32_t>(bits_used);
        bits_used += static_cast<size_t>(stride_out) * h;
        nb->x = q.x, nb->y = q.y, nb->width = q.width, nb->height = q.height;
        return piece_count++;
    };
    // Piece `c` (box columns cl..cr of the box's ink `box`, w by h, its
    // corner at page x0, y0) as a new piece into `nb`: the ink of its
    // columns but a hook end marked for another piece, and the hook end
    // marked for it past its columns. -1 when it holds no ink.
    auto own_ink_piece = [&](const uint8_t* box, int bstride, int w, int h, int x0, int y0, int cl, int cr, int c,
                             CharBoxNode* nb) {
        auto mine = [&](int x, int y) {
            if (!Bit(box + static_cast<ptrdiff_t>(y) * bstride, x)) return false;
            const int o = y < kHookRows ? owner[y][x] : -1;
            // On the forms' pages the hook's end is only left out of the
            // piece after the cut: given to the f's piece, it widened that
            // box over the next letter's, and the f was lost instead
            // (Gentium Book Plus Bold at 12 points, "Eastield").
            if (letters_only) return o < 0 && x >= cl && x <= cr;
            return o >= 0 ? o == c : x >= cl && x <= cr;
        };
        int c1 = INT_MAX, c2 = -1, top = -1, bottom = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (mine(x, y)) {
                    c1 = std::min(c1, x), c2 = std::max(c2, x);
                    if (top < 0) top = y;
                    bottom = y;
                }
        if (top < 0) return -1;
        const int pw = c2 - c1 + 1, ph = bottom - top + 1, stride_out = (pw + 7) / 8;
        if (bits_used + static_cast<size_t>(stride_out) * ph > bits_room || piece_count >= pieces_room) return -1;
        uint8_t* dst = grown_bits + bits_used;
        for (int y = 0; y < ph; ++y) {
            uint8_t* out = dst + static_cast<ptrdiff_t>(y) * stride_out;
            for (int x = 0; x < pw; ++x)
                if (mine(c1 + x, top + y)) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
        OverhangPiece& q = grown_pieces[piece_count];
        q.x = static_cast<int16_t>(x0 + c1), q.y = static_cast<int16_t>(y0 + top);
        q.width = static_cast<int16_t>(pw), q.height = static_cast<int16_t>(ph);
        q.offset = static_cast<uint32_t>(bits_used);
        bits_used += static_cast<size_t>(stride_out) * ph;
        nb->x = q.x, nb->y = q.y, nb->width = q.width, nb->height = q.height;
        return piece_count++;
    };
    int made = 0;
    // The ink of a piece that goes into the next box (over_next above).
    bool grow = false;
    int gx1 = 0, gy1 = 0, gx2 = 0;
    for (int k = 0; k < count; ++k) {
        const CharBoxNode& b = line->chars[k];
        const int16_t own = pieces->piece_of ? pieces->piece_of[k] : int16_t{-1};
        int x1, y1, x2, y2, n = 0;
        bool hooked = false, over_next = false, at_arm = false;
        if (const int joint = k < stop ? arm_joint(k) : -1; joint >= 0 && clip(b, &x1, &y1, &x2, &y2)) {
            cuts[0] = static_cast<int16_t>(joint);
            n = 1;
            at_arm = true;
        } else if (k < stop && selected(k) && clip(b, &x1, &y1, &x2, &y2)) {
            n = box_cuts(k, x1, y1, x2, y2, &hooked, &over_next);
        }
        if (!n) {
            if (piece_of) piece_of[made] = own;
            from[made] = static_cast<int16_t>(k);
            boxes[made] = b;
            if (grow) {
                // The next box with the top taken from the cut box before it.
                CharBoxNode& nb = boxes[made];
                const int bx2 = std::max(nb.x + nb.width - 1, gx2), by2 = nb.y + nb.height - 1;
                nb.x = static_cast<int16_t>(std::min<int>(nb.x, gx1)), nb.width = static_cast<int16_t>(bx2 - nb.x + 1);
                nb.y = static_cast<int16_t>(std::min<int>(nb.y, gy1)), nb.height = static_cast<int16_t>(by2 - nb.y + 1);
                from[made] = -1;
                if (piece_of) piece_of[made] = -1;
                grow = false;
            }
            ++made;
            continue;
        }
        ++*cut;
        if (over_next) {
            // Only a bare stem takes the piece (its dot); over other letters
            // the piece is the hook's end alone and is left out.
            const uint16_t next = HalfWidth(singles[k + 1].cands ? singles[k + 1].cands[0].code : CODE_NONE);
            // The stem's box then begins at the dot: the latest first row of
            // ink of the piece's columns above the stem, so that the hook's
            // end over the dot is left out of it.
            grow = next == '1' || next == 'l' || next == 'I' || next == '|';
            gx1 = x1 + cuts[n - 1] + 1, gx2 = x2, gy1 = -1;
            for (int x = gx1; x <= gx2 && grow; ++x)
                for (int y = y1; y < line->chars[k + 1].y; ++y)
                    if (Bit(image + static_cast<ptrdiff_t>(y) * stride, x)) {
                        gy1 = std::max(gy1, y);
                        break;
                    }
            grow = grow && gy1 >= 0;
        }
        // A hook's end that the cut gave to the piece after it goes back to
        // the piece before (MarkHookEnd); the pieces are then read from
        // images of their own ink.
        const int kept = n - (over_next ? 1 : 0);
        const int bw = x2 - x1 + 1, bh = y2 - y1 + 1, ls = (bw + 7) / 8;
        const bool ends = !at_arm && piece_of && grown_pieces && hook_ends(own, x1, y1, x2, y2, n, kept);
        int left = x1;
        for (int c = 0; c <= kept; ++c) {
            const int right = c < n ? x1 + cuts[c] : x2;
            CharBoxNode& nb = boxes[made];
            nb = b;
            nb.x = static_cast<int16_t>(left), nb.width = static_cast<int16_t>(right - left + 1);
            int top, bottom, sub = -1;
            if (ends)
                sub = own_ink_piece(local, ls, bw, bh, x1, y1, left - x1, right - x1, c, &nb);
            else if (own >= 0 && grown_pieces && hook_before(k, left))
                sub = crop_piece(pieces->pieces[own], left, right, &nb);
            if (sub < 0 && InkRows(image, stride, left, right, y1, y2, &top, &bottom)) {
                if (c > 0 && hooked) top = BelowHookEnd(image, stride, left, right, top, y1, y2);
                nb.y = static_cast<int16_t>(top), nb.height = static_cast<int16_t>(bottom - top + 1);
            }
            if (piece_of) piece_of[made] = static_cast<int16_t>(sub);
            from[made] = -1;
            ++made;
            left = right + 1;
        }
    }
    // Along the line by left edge: the pieces of a box may pass a box that
    // begins inside it; an insertion sort carries the overhang pieces along.
    for (int k = 1; k < made; ++k) {
        const CharBoxNode b = boxes[k];
        const int16_t p = piece_of ? piece_of[k] : int16_t{-1}, o = from[k];
        int j = k;
        for (; j > 0 && boxes[j - 1].x > b.x; --j) {
            boxes[j] = boxes[j - 1];
            from[j] = from[j - 1];
            if (piece_of) piece_of[j] = piece_of[j - 1];
        }
        boxes[j] = b;
        from[j] = o;
        if (piece_of) piece_of[j] = p;
    }
    for (int k = 0; k < made; ++k) {
        boxes[k].next = k + 1 < made ? &boxes[k + 1] : nullptr;
        boxes[k].prev = k ? &boxes[k - 1] : nullptr;
    }
    OCR_FREE(before->chars);
    OCR_FREE(before->piece_of);
    before->chars = line->chars;
    before->count = line->count;
    before->piece_of = nullptr;
    line->chars = boxes;
    line->count = static_cast<int16_t>(made);
    if (piece_of) {
        before->piece_of = pieces->piece_of;
        before->box_count = pieces->box_count;
        pieces->piece_of = piece_of;
        pieces->box_count = made;
    }
    if (grown_pieces) {
        OCR_FREE(pieces->pieces);
        OCR_FREE(pieces->bits);
        pieces->pieces = grown_pieces;
        pieces->bits = grown_bits;
        pieces->count = piece_count;
    }
    *origin = from;
    return REC_OK;
}

namespace {

bool StrokeCode(uint16_t c) {
    return c == 'l' || c == 'I' || c == '1' || c == '|' || c == '\'' || c == 0x8162 || c == 0x828C ||
           c == 0x8268 || c == 0x8250;
}

// Whether a stroke's top is an i's dot joined to its stem by a waist: a
// bold rounded face's dot touches the stem at 12 pt, its narrow end on the
// stem's rounded top (Eurofurence Bold: a dot 7 pixels wide, the stem 6,
// the rows between them 3 and 4), and the stroke read l ("wlthln"). From
// the top: rows as wide as the stem (the stem's width the median of the
// lower half's rows), then a row no wider than two thirds of it, within the
// top third, then the stem as wide again to the foot, no row of it (but
// the two at each end, rounded) under four fifths of its width. An l, a
// serif I or a 1 with its flag never narrows under its stem's width.
bool DotOnAWaist(const uint8_t* image, int stride, int x1, int top, int x2, int bottom) {
    constexpr int kMaxRows = 256;
    const int ht = bottom - top + 1, w = x2 - x1 + 1;
    if (ht < 15 || ht > kMaxRows || w * 3 > ht) return false;
    int16_t width[kMaxRows], sorted[kMaxRows];
    for (int y = 0; y < ht; ++y) {
        const uint8_t* r = image + static_cast<ptrdiff_t>(top + y) * stride;
        int lo = -1, hi = -1;
        for (int x = x1; x <= x2; ++x)
            if (Bit(r, x)) {
                if (lo < 0) lo = x;
                hi = x;
            }
        width[y] = static_cast<int16_t>(lo < 0 ? 0 : hi - lo + 1);
    }
    const int half = ht / 2;
    std::copy(width + half, width + ht, sorted);
    std::nth_element(sorted, sorted + (ht - half) / 2, sorted + (ht - half));
    const int stem = sorted[(ht - half) / 2];
    if (stem < 3) return false;
    int y = 0;
    while (y < ht && width[y] < stem) ++y;
    const int dot = y;
    while (y < ht && width[y] * 3 > stem * 2) ++y;
    const int waist = y;
    if (dot >= ht || waist >= ht || waist == dot || waist * 3 > ht) return false;
    while (y < ht && width[y] < stem) ++y;
    const int stem_top = y;
    if (stem_top >= ht || (ht - stem_top) < 2 * waist) return false;
    for (int r = stem_top + 2; r < ht - 2; ++r)
        if (width[r] * 5 < stem * 4) return false;
    return true;
}

}  // namespace

void dotted_stems_read_i(CutHypothesis* singles, int count, const uint8_t* image, int image_width,
                         int image_height) {
    const int stride = (image_width + 7) / 8;
    for (int h = 0; h < count; ++h) {
        CutHypothesis& p = singles[h];
        if (!p.cands || !StrokeCode(p.cands[0].code)) continue;
        const int x1 = std::max<int>(p.x1, 0), x2 = std::min<int>(p.x2, image_width - 1);
        const int y1 = std::max<int>(p.y1, 0), y2 = std::min<int>(p.y2, image_height - 1);
        const int w = x2 - x1 + 1, ht = y2 - y1 + 1;
        // The box before, read f, that reaches over this one (below).
        const CutHypothesis* f = h > 0 ? &singles[h - 1] : nullptr;
        if (f && (!f->cands || (f->cands[0].code != 'f' && f->cands[0].code != 0x8286) || f->x2 < x1 || f->y1 >= y1))
            f = nullptr;
        if (w <= 0 || w * 3 > ht * (f ? 2 : 1)) continue;
        // Rows from the top: the dot's run of inked rows, at least one blank
        // row, then the stem's rows to the bottom without another break.
        int y = y1;
        auto inked = [&](int row) {
            const uint8_t* r = image + static_cast<ptrdiff_t>(row) * stride;
            for (int x = x1; x <= x2; ++x)
                if (Bit(r, x)) return true;
            return false;
        };
        while (y <= y2 && !inked(y)) ++y;
        const int dot_top = y;
        while (y <= y2 && inked(y)) ++y;
        const int dot_rows = y - dot_top;
        const int gap_top = y;
        while (y <= y2 && !inked(y)) ++y;
        const int gap = y - gap_top, stem_top = y;
        while (y <= y2 && inked(y)) ++y;
        const int stem_rows = y - stem_top;
        while (y <= y2 && !inked(y)) ++y;
        if (y <= y2 || dot_rows == 0) continue;
        // A stem alone whose dot the f before it took: the f's hook end runs
        // into the i's dot, and that stroke went with the f's box, over the
        // stem (Accanthis at 11 pt, "fifty" read "f,fty"). Over the stem in
        // its columns, within the f's box: blank rows, then the hook's end
        // and the dot, each at most half the stem's height.
        bool dot_above = false;
        if (gap == 0 && f) {
            int a = y1 - 1;
            const int limit = std::max<int>(f->y1, 0);
            while (a >= limit && !inked(a)) --a;
            const int blank = y1 - 1 - a;
            int b = a;
            while (b >= limit && inked(b)) --b;
            dot_above = blank > 0 && 2 * blank <= dot_rows && a - b > 1 && 2 * (a - b) <= dot_rows;
        }
        // No blank row: one run of inked rows, a dot on a waist or none.
        if (!dot_above && (w * 3 > ht || (gap == 0 ? !DotOnAWaist(image, stride, x1, dot_top, x2, y2)
                                                  : stem_rows == 0 || dot_rows * 3 > stem_rows ||
                                                        gap * 2 > stem_rows || w * 3 > stem_rows)))
            continue;
        CandidatePair* list = p.cands;
        int at = HYP_CANDIDATES - 1;
        for (int j = 1; j < HYP_CANDIDATES; ++j)
            if (list[j].code == 'i' || list[j].code == 0) {
                at = j;
                break;
            }
        const uint16_t dist = list[0].dist;
        for (int j = at; j > 0; --j) list[j] = list[j - 1];
        list[0].code = 'i';
        list[0].dist = dist;
    }
}

void joined_letters_weigh_pieces(CutHypothesis* hyps, int count, const CharBoxNode* boxes, int box_count,
                                 const int16_t* origin, const uint8_t* image, int image_width, int image_height) {
    if (!origin || !boxes) return;
    // The piece runs: pieces of one cut box follow one another without a
    // column between them. Two cut boxes exactly side by side make one run,
    // whose whole is then no single box: their pieces are weighed alike.
    auto joined = [&](int k) {
        return k > 0 && origin[k] < 0 && origin[k - 1] < 0 && boxes[k].x == boxes[k - 1].x + boxes[k - 1].width;
    };
    for (int h = 0; h < count; ++h) {
        CutHypothesis& q = hyps[h];
        if (!q.cands || q.first < 0 || q.last >= box_count || q.first > q.last) continue;
        if (LetterOrDigit(q.cands[0].code)) continue;
        bool near_letter = false;
        for (int j = 1; j < HYP_CANDIDATES && !near_letter && q.cands[j].code && q.cands[j].code != CODE_NONE; ++j)
            if (LetterOrDigit(q.cands[j].code) && q.cands[j].dist * 10 <= q.cands[0].dist * 13) near_letter = true;
        if (near_letter) continue;
        bool inside = origin[q.first] < 0;
        for (int k = q.first + 1; inside && k <= q.last; ++k) inside = joined(k);
        if (!inside) continue;
        // The whole box is the run from a piece that does not follow another
        // to the last piece that does.
        int start = q.first, end = q.last;
        while (joined(start)) --start;
        while (end + 1 < box_count && joined(end + 1)) ++end;
        if (start == q.first && end == q.last) continue;
        // A piece holding a mark of its own (an f's arm over the full stop
        // after it, one box) may be read as the mark it is. A merge of
        // pieces read as a mark is weighed: its pieces read alone keep
        // their readings, the mark among them.
        if (q.first == q.last && HoldsWholeMark(image, image_width, image_height, q.x1, q.y1, q.x2, q.y2,
                                                q.first != start, q.last != end))
            continue;
        q.score = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(q.score) * 3, INT32_MAX));
    }
}

namespace {

// Puts `code` first among a hypothesis's candidates at the first one's
// distance, the others moved down (its own place, if listed, taken out).
void PromoteLetter(CandidatePair* list, uint16_t code) {
    int at = HYP_CANDIDATES - 1;
    for (int j = 1; j < HYP_CANDIDATES; ++j)
        if (list[j].code == code || list[j].code == 0) {
            at = j;
            break;
        }
    const uint16_t dist = list[0].dist;
    for (int j = at; j > 0; --j) list[j] = list[j - 1];
    list[0].code = code;
    list[0].dist = dist;
}

// A ring's box (x1, y1, w by ht) open on the right: in a run of rows of its
// middle half, at least a sixth of its height and two rows, the ink keeps to
// the left half while the left side is inked, and both the top fifth and the
// bottom fifth of the rows reach into the right third of the columns (a c's
// ends; its upper end may turn down into a short stem, as in Anonymous Pro).
bool OpenOnTheRight(const uint8_t* image, int stride, int x1, int y1, int w, int ht) {
    const int need = std::max(2, ht / 6);
    int run = 0, longest = 0;
    for (int y = ht / 4; y <= ht - 1 - ht / 4; ++y) {
        const uint8_t* r = image + static_cast<ptrdiff_t>(y1 + y) * stride;
        bool left = false, right = false;
        for (int x = x1; x < x1 + w / 4 && !left; ++x) left = Bit(r, x);
        for (int x = x1 + w / 2; x < x1 + w && !right; ++x) right = Bit(r, x);
        run = left && !right ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    if (longest < need) return false;
    auto reaches_right = [&](int ya, int yb) {
        for (int y = ya; y <= yb; ++y) {
            const uint8_t* r = image + static_cast<ptrdiff_t>(y1 + y) * stride;
            for (int x = x1 + w - w / 3; x < x1 + w; ++x)
                if (Bit(r, x)) return true;
        }
        return false;
    };
    const int fifth = std::max(1, ht / 5);
    return reaches_right(0, fifth - 1) && reaches_right(ht - fifth, ht - 1);
}

}  // namespace

void bowls_read_by_their_sides(CutHypothesis* singles, int count, int max_height, const uint8_t* image,
                               int image_width, int image_height) {
    const int stride = (image_width + 7) / 8;
    for (int h = 0; h < count; ++h) {
        CutHypothesis& p = singles[h];
        if (!p.cands) continue;
        const uint16_t read = p.cands[0].code;
        const uint16_t code = HalfWidth(read);
        // The ideographic full stops (either width), the white and the large
        // circle, the ideographic zero and the degree sign are rings as well;
        // so is a d of the x-height: a ring whose stem does not rise above
        // it (League Spartan SemiBold at 12 pt reads its a d, the large
        // circle Comfortaa Light's at 14 pt).
        const bool stemmed = code == 'd';
        const bool round = code == 'o' || code == 'O' || code == 'Q' || read == 0xA1 || read == 0x8142 ||
                           read == 0x819B || read == 0x81FC || read == 0x815A || read == 0x818B || stemmed;
        // The bullseye is read for a bold c (below) and for nothing else here.
        const bool bullseye = read == 0x819D;
        // A rounded face's y, a u whose right stem runs on into the tail,
        // may read ∪ first and g next (Quicksand Medium at 9 pt: ∪ at 2,313,
        // ｇ at 2,318, no y among them): the same test as a g's.
        const bool cup = read == 0x81BE && HalfWidth(p.cands[1].code) == 'g';
        const bool tailed = code == 'g' || code == '9' || cup;
        if (!round && !tailed && !bullseye) continue;
        const int x1 = std::max<int>(p.x1, 0), x2 = std::min<int>(p.x2, image_width - 1);
        const int y1 = std::max<int>(p.y1, 0), y2 = std::min<int>(p.y2, image_height - 1);
        const int w = x2 - x1 + 1, ht = y2 - y1 + 1;
        if (w < 6 || ht < 8 || w > kMaxBoxWidth) continue;
        // The first inked row of the box's middle column, from the top.
        const int mid = x1 + w / 2;
        int top = 0;
        while (top < ht && !Bit(image + static_cast<ptrdiff_t>(y1 + top) * stride, mid)) ++top;
        const bool full = read >= 0x8000;
        if (tailed) {
            // A g's bowl (and a 9's) is closed at the top; a y whose arms
            // meet in a round bowl above its tail leaves the middle open
            // down to the baseline. Its box is narrower than four fifths of
            // its height (a handwritten g joined to the next letter is one
            // wider box).
            if (top * 5 < ht * 2 || top >= ht || w * 5 > ht * 4) continue;
            // Both arms reach the top: ink in the top fifth of the rows in
            // the left third of the columns and in the right third (a
            // handwritten g's bowl may lean off the middle of its box, its
            // tail alone reaching over to the right).
            bool arm_left = false, arm_right = false;
            for (int y = y1; y <= y1 + std::max(1, ht / 5); ++y) {
                const uint8_t* r = image + static_cast<ptrdiff_t>(y) * stride;
                for (int x = x1; x <= x1 + w / 3 && !arm_left; ++x) arm_left = Bit(r, x);
                for (int x = x2 - w / 3; x <= x2 && !arm_right; ++x) arm_right = Bit(r, x);
            }
            if (arm_left && arm_right) PromoteLetter(p.cands, full ? 0x8299 : 'y');
            continue;
        }
        // A ring read o or O, or as a ring sign with o or O among its
        // candidates, whose right side is open in its middle rows, the rows
        // above and below reaching over to the right, is a c or C: a wide
        // face's c whose ends come round close to each other (Anonymous Pro
        // at 10 pt reads every c o, its bold ◎ before o). An o's right side
        // is inked in every row. The case is the first such letter's.
        if (!stemmed && OpenOnTheRight(image, stride, x1, y1, w, ht)) {
            uint16_t letter = 0;
            for (int j = 0; j < HYP_CANDIDATES && !letter; ++j) {
                const uint16_t c = HalfWidth(p.cands[j].code);
                if (c == 'o' || c == 'O' || c == 'c' || c == 'C') letter = c;
            }
            if (letter) {
                const bool capital = letter == 'O' || letter == 'C';
                PromoteLetter(p.cands, full ? (capital ? 0x8262 : 0x8283) : (capital ? 'C' : 'c'));
                continue;
            }
        }
        if (bullseye) continue;
        // A ring at the x-height, closed at the top, whose right side in the
        // lower half is an upright stem down to the foot while its left side
        // rounds off: a single-storey a. An o is alike on both sides; a
        // capital Q stands taller, and the rings of a % (beside whose upper one
        // the slash rises) are smaller.
        if (ht * 4 > max_height * 3 || ht * 20 < max_height * 9 || top * 4 >= ht) continue;
        const int reach = std::max(1, w / 8);
        int rows = 0, right = 0, left = 0;
        for (int y = y1 + ht / 2; y <= y2; ++y) {
            const uint8_t* r = image + static_cast<ptrdiff_t>(y) * stride;
            int lo = -1, hi = -1;
            for (int x = x1; x <= x2; ++x)
                if (Bit(r, x)) {
                    if (lo < 0) lo = x;
                    hi = x;
                }
            if (lo < 0) continue;
            ++rows;
            if (hi >= x2 - reach) ++right;
            if (lo <= x1 + reach) ++left;
        }
        // The left side may reach over in six rows of seven of the right's: a
        // marker face's a (Yusei Magic at 12 pt: 13 rows of 14 on the right,
        // 11 on the left) rounds off low; an o rarely reaches the right side in
        // seven rows of eight at all.
        if (rows >= 4 && right * 8 >= rows * 7 && left * 7 <= right * 6) PromoteLetter(p.cands, full ? 0x8281 : 'a');
    }
}

namespace {

// Readings a crossed stem takes in faces whose t the classifier does not
// know: the dagger and the upward arrow, f, T, l and I of either width, and
// the bar.
bool CrossedStemReading(uint16_t c) {
    const uint16_t code = HalfWidth(c);
    return c == 0x81F5 || c == 0x81AA || c == '|' || code == 'f' || code == 'T' || code == 'l' || code == 'I';
}

// Readings of a plain stroke (l, I, 1 of either width, a bar) that a narrow
// face's f takes.
bool StrokeReading(uint16_t c) {
    const uint16_t code = HalfWidth(c);
    return c == '|' || code == 'l' || code == 'I' || code == '1';
}

// A capital J of a sans face read as a plain stroke: every row inked (a j's
// dot stands apart from its stem), nothing right of the stem, nothing left
// of it in the upper two thirds of the rows (a 1's flag, a bracket's arm),
// and a hook in the bottom fifth reaching left of the stem by its width and
// two pixels at least. `lo`, `hi` are each row's leftmost and rightmost ink,
// `sl`, `sr` the stem's columns.
bool HookedJ(const int16_t* lo, const int16_t* hi, int ht, int sl, int sr, int slack) {
    const int sw = sr - sl + 1;
    int hook = sl;
    for (int y = 0; y < ht; ++y) {
        if (lo[y] < 0 || hi[y] > sr + slack) return false;
        if (3 * y < 2 * ht && lo[y] < sl - slack) return false;
        if (5 * y >= 4 * ht) hook = std::min<int>(hook, lo[y]);
    }
    return sl - hook >= std::max(2, sw);
}

}  // namespace

void crossed_stems_read_t(CutHypothesis* singles, int count, int max_height, const uint8_t* image,
                          int image_width, int image_height, bool forms_page) {
    const int stride = (image_width + 7) / 8;
    constexpr int kMaxRows = 256;
    int16_t lo[kMaxRows], hi[kMaxRows];
    uint16_t cover[kMaxBoxWidth];
    for (int h = 0; h < count; ++h) {
        CutHypothesis& p = singles[h];
        if (!p.cands || (!CrossedStemReading(p.cands[0].code) && !StrokeReading(p.cands[0].code))) continue;
        const bool stroke = StrokeReading(p.cands[0].code);
        if (forms_page && !stroke) continue;
        const int x1 = std::max<int>(p.x1, 0), x2 = std::min<int>(p.x2, image_width - 1);
        const int y1 = std::max<int>(p.y1, 0), y2 = std::min<int>(p.y2, image_height - 1);
        const int w = x2 - x1 + 1, ht = y2 - y1 + 1;
        // A t stands at least half the line's greatest height and is
        // narrower than its height.
        if (w < 5 || ht < 12 || ht > kMaxRows || w > kMaxBoxWidth || ht * 2 < max_height || w * 5 > ht * 4) continue;
        // Each row's leftmost and rightmost ink, and each column's inked rows.
        std::fill(cover, cover + w, uint16_t{0});
        for (int y = 0; y < ht; ++y) {
            const uint8_t* r = image + static_cast<ptrdiff_t>(y1 + y) * stride;
            lo[y] = hi[y] = -1;
            for (int x = 0; x < w; ++x)
                if (Bit(r, x1 + x)) {
                    if (lo[y] < 0) lo[y] = static_cast<int16_t>(x);
                    hi[y] = static_cast<int16_t>(x);
                    ++cover[x];
                }
        }
        // The stem: the one run of columns inked in three fifths of the rows.
        int sl = -1, sr = -1, runs = 0;
        for (int x = 0; x < w; ++x)
            if (cover[x] * 5 >= ht * 3) {
                if (sr < 0 || sr != x - 1) ++runs, sl = x;
                sr = x;
            }
        if (runs != 1) continue;
        const int sw = sr - sl + 1, reach = std::max(2, sw / 2), slack = std::max(1, sw / 3);
        // A condensed sans's J (DejaVu Sans Condensed at 10 pt, Open Sans
        // Condensed Light at 10 and 12 pt: | at 1,105-1,286, J not among
        // the candidates) is a stroke hooked to the left at its foot.
        if (stroke && !forms_page && HookedJ(lo, hi, ht, sl, sr, slack)) {
            const uint16_t read = p.cands[0].code;
            PromoteLetter(p.cands, read >= 0x8260 && read <= 0x829A ? 0x8269 : 'J');
            continue;
        }
        // The crossbar: one band of rows reaching past the stem on both sides,
        // above the foot serif of a serif face's stem (its bottom rows).
        const int feet = std::max(2, ht / 12);
        int bar_top = -1, bar_bottom = -1;
        bool one_band = true;
        for (int y = 0; y < ht - feet; ++y) {
            const bool across = lo[y] >= 0 && sl - lo[y] >= reach && hi[y] - sr >= reach;
            if (!across) continue;
            if (bar_top < 0)
                bar_top = y;
            else if (bar_bottom != y - 1)
                one_band = false;
            bar_bottom = y;
        }
        if (bar_top < 0 || !one_band || (bar_bottom - bar_top + 1) * 4 > ht) continue;
        // The stem rises well above the bar, and runs on below it at least
        // as far (an f, its bar at the x-height) or half as far again (a t);
        // above the bar it stands alone (an f's top hooks over to the right,
        // a T's bar is its top, a 1's flag leans left), and below it nothing
        // lies left of it (a foot may curve right).
        const int above = bar_top, below = ht - 1 - bar_bottom;
        if (above * 20 < ht * 3 || below < above) continue;
        if (stroke) {
            // Read as a stroke, it is f where its top hooks over to the
            // right of the stem and nothing lies left of the stem but the
            // bar (a 1's flag leans left), the stem running on alone below
            // the bar: a narrow sans's f, its arm and bar two or three
            // pixels past the stem, reads 1, l, I or a bar with no f among
            // the classifier's candidates (Liberation Sans Narrow at 12 pt:
            // "ollice", "01", "lirst").
            // A serif f's foot serif reaches past the stem on both sides:
            // its bottom rows are left out (Accanthis at 11 pt, the f of
            // "fl" parted from the l that took its hook's end, read l).
            bool hook = false, alone = true;
            for (int y = 0; y < ht && alone; ++y) {
                if (lo[y] < 0 || (y >= bar_top && y <= bar_bottom) || y >= ht - feet) continue;
                alone = lo[y] >= sl - slack && (y < bar_top || hi[y] <= sr + slack);
                if (y < bar_top && hi[y] - sr >= reach) hook = true;
            }
            if (hook && alone) {
                const uint16_t read = p.cands[0].code;
                PromoteLetter(p.cands, read >= 0x8260 && read <= 0x829A ? 0x8286 : 'f');
                continue;
            }
            // Else a stroke read l, I or a bar is weighed as a t below (not
            // on the forms' pages).
            if (forms_page || !CrossedStemReading(p.cands[0].code)) continue;
        }
        if (below * 2 < above * 3) continue;  // a t's stem rises less above its bar
        bool plain = true;
        for (int y = 0; y < ht && plain; ++y) {
            if (lo[y] < 0) continue;
            if (y < bar_top) plain = lo[y] >= sl - slack && hi[y] <= sr + slack;
            else if (y > bar_bottom) plain = lo[y] >= sl - slack;
        }
        if (!plain) continue;
        const uint16_t read = p.cands[0].code;
        PromoteLetter(p.cands, read >= 0x8260 && read <= 0x829A ? 0x8294 : 't');
    }
}

void joined_arms_read_r(CutHypothesis* singles, int count, const uint8_t* image, int image_width,
                        int image_height) {
    // The x-height letters' median height, top and foot.
    int heights[64], tops[64], feet[64], n = 0;
    for (int h = 0; h < count && n < 64; ++h) {
        const CutHypothesis& q = singles[h];
        if (!q.cands || q.score >= kJoinedLettersPoorScore || !XHeightLetter(HalfWidth(q.cands[0].code))) continue;
        heights[n] = q.y2 - q.y1 + 1, tops[n] = q.y1, feet[n] = q.y2;
        ++n;
    }
    if (n < 3) return;
    std::nth_element(heights, heights + n / 2, heights + n);
    std::nth_element(tops, tops + n / 2, tops + n);
    std::nth_element(feet, feet + n / 2, feet + n);
    const int xheight = heights[n / 2], top = tops[n / 2], foot = feet[n / 2];
    const int slack = std::max(1, xheight / 10);
    const int stride = (image_width + 7) / 8;
    auto bit = [&](int x, int y) { return Bit(image + static_cast<ptrdiff_t>(y) * stride, x); };
    for (int h = 0; h + 1 < count; ++h) {
        CutHypothesis& p = singles[h];
        if (!p.cands) continue;
        const uint16_t read = p.cands[0].code, code = HalfWidth(read);
        if (!StrokeReading(read) && code != 'i' && read != '[' && read != 0x816D && read != 0x8175 && read != 0x8177)
            continue;
        // A box after it read n, u, m or h may be the rest of a letter the
        // touching split cut at its first stem (an m's arch leaves its stem
        // as an r's arm does, "coming" read "corning"); "rn" and "ru" joined
        // so are left to the path search's merges, which weigh them.
        const CutHypothesis& next = singles[h + 1];
        const uint16_t after = next.cands ? HalfWidth(next.cands[0].code) : 0;
        if (after == 'n' || after == 'u' || after == 'm' || after == 'h') continue;
        const int x2 = p.x2, ht = p.y2 - p.y1 + 1;
        if (next.x1 != x2 + 1 || x2 + 1 >= image_width || p.x1 < 0 || p.y1 < 0 || p.y2 >= image_height) continue;
        if (10 * ht > 11 * xheight || std::abs(p.y1 - top) > slack || std::abs(p.y2 - foot) > slack) continue;
        // Nor is a stroke of the x-height after it an r's next letter: the
        // two stems of an n cut apart, each read l.
        if (next.cands && (StrokeReading(next.cands[0].code) || HalfWidth(next.cands[0].code) == 'i') &&
            10 * (next.y2 - next.y1 + 1) <= 11 * xheight)
            continue;
        // No dot over the stem: its columns blank from the x-height letters'
        // height above it down to its top.
        bool dot = false;
        for (int y = std::max(0, p.y1 - xheight); y < p.y1 && !dot; ++y)
            for (int x = p.x1; x <= x2 && !dot; ++x) dot = bit(x, y);
        if (dot) continue;
        // The rows where the last column's ink touches the next column's.
        int first = -1;
        bool low = false;
        for (int y = p.y1; y <= p.y2; ++y) {
            if (!bit(x2, y)) continue;
            bool touches = false;
            for (int d = -1; d <= 1 && !touches; ++d)
                touches = y + d >= 0 && y + d < image_height && bit(x2 + 1, y + d);
            if (!touches) continue;
            if (first < 0) first = y - p.y1;
            if (2 * (y - p.y1) >= ht) low = true;
        }
        if (first < 0 || 4 * first > ht || low) continue;
        PromoteLetter(p.cands, read >= 0x8260 && read <= 0x829A ? 0x8292 : 'r');
    }
}

void base_dots_read_as_stops(CutHypothesis* singles, int count, int max_height, const uint8_t* image,
                             int image_width, int image_height) {
    const int stride = (image_width + 7) / 8;
    for (int h = 0; h < count; ++h) {
        CutHypothesis& p = singles[h];
        if (!p.cands) continue;
        const uint16_t read = p.cands[0].code;
        // Read as a mark: a stop or comma stays, and a piece read as a letter
        // or digit (a serif cut off its letter) is no stop.
        if (read == '.' || read == ',' || read == 0x8144 || read == 0x8143 || LetterOrDigit(read)) continue;
        const int x1 = std::max<int>(p.x1, 0), x2 = std::min<int>(p.x2, image_width - 1);
        const int y1 = std::max<int>(p.y1, 0), y2 = std::min<int>(p.y2, image_height - 1);
        const int w = x2 - x1 + 1, ht = y2 - y1 + 1;
        // A dot: no wider and no taller than a sixth of the line's greatest
        // height, about as wide as high.
        if (w < 2 || ht < 2 || w * 6 > max_height || ht * 6 > max_height || w > 2 * ht || ht > 2 * w) continue;
        // Solid: at least three fifths of the box inked.
        int ink = 0;
        for (int y = y1; y <= y2; ++y) {
            const uint8_t* r = image + static_cast<ptrdiff_t>(y) * stride;
            for (int x = x1; x <= x2; ++x) ink += Bit(r, x);
        }
        if (ink * 5 < w * ht * 3) continue;
        // At the foot of a letter or digit beside it: a neighbour at least
        // three times as tall, the dot's top below its middle and its
        // bottom no lower than the neighbour's by more than the dot's height.
        // A white column parts it from the boxes on either side (a letter's
        // stroke end cut off at a joint touches the letter).
        bool at_foot = false, apart = true;
        for (const int k : {h - 1, h + 1}) {
            if (k < 0 || k >= count) continue;
            const CutHypothesis& n = singles[k];
            if (k < h ? n.x2 + 1 >= p.x1 : n.x1 <= p.x2 + 1) apart = false;
            const int nh = n.y2 - n.y1 + 1;
            if (nh < 3 * ht) continue;
            if (2 * y1 >= n.y1 + n.y2 && y2 <= n.y2 + ht) at_foot = true;
        }
        if (at_foot && apart) PromoteLetter(p.cands, '.');
    }
}

bool line_reads_as_latin_text(const TextLineNode& line) {
    if (!line.cands) return false;
    return ReadsAsLatinText(line.count, [&](int k) { return line.cands[k].pairs[0].code; });
}
