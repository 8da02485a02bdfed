#include "ocr/Lineexe/SpaceInsertion.h"

#include "ocr/Lineexe/Checkchar.h"
#include "ocr/Lineexe/GapThreshold.h"
#include "ocr/Lineexe/LeastForms.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/CharConfidence.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr size_t kCountLimit = 65535;

SpaceRecord Special(uint16_t code) {
    SpaceRecord s{};
    s.r.candidates[0] = {code, 1};
    s.r.confidence = kOcrConfidenceFixed;
    return s;
}

bool IsSpace(uint16_t code) { return code == kOcrCodeSpaceHalf || code == kOcrCodeSpaceFull; }

// Half-width columns a record takes.
int Columns(uint16_t code) { return code == kOcrCodeSpaceHalf || code < 256 ? 1 : 2; }

using Line = std::vector<SpaceRecord>;

bool Horizontal(int direction) { return direction == 1; }

int Lead(const OcrBox& b, int direction) { return Horizontal(direction) ? b.x1 : b.y1; }

// Characters spaced as Latin text: the Latin letters, and the half-width
// digits, symbols and katakana, whose word gaps are a fraction of the unit
// as well (a digit or a comma between Latin words would otherwise hide the
// word space beside it).
bool SpacedAsLetter(uint16_t code) { return is_latin_letter(code) || (code > 0x20 && code < 0x100); }

// A ring read first as the ideographic zero or a circle (〇 ○ ◯) with a
// half-width O, o or 0 among its candidates, beside a character spaced as a
// letter, is spaced as a letter as well: a geometric face's O is a full
// circle, which the classifier puts 〇 first for, and the language step
// makes it the letter only after the spaces are in. Measured from the
// second box of the full stop or comma before it (widened into the gap,
// since the ring passed for no letter), the word space before it was lost:
// "outstanding.Our", "Tuesday,6 October" in Comfortaa, Beteckna and
// Quicksand. Two rings side by side keep their measure (a kanji number's
// 〇〇 is no Latin word).
bool RingOfLetter(const SpaceRecord& s) {
    const uint16_t code = s.r.candidates[0].code;
    if (code != 0x815A && code != 0x819B && code != 0x81FC) return false;
    for (const auto& c : s.r.candidates)
        if (c.code == 'O' || c.code == 'o' || c.code == '0') return true;
    return false;
}

bool IsDigit(uint16_t code) { return code >= 0x30 && code <= 0x39; }

// Half-width punctuation and symbols: the printable ASCII codes but letters and digits.
bool IsSymbol(uint16_t code) { return code > 0x20 && code < 0x7F && !IsDigit(code) && !is_latin_letter(code); }

int Median(std::vector<int>& v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

int LowerMedian(std::vector<int>& v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>((v.size() - 1) / 2), v.end());
    return v[(v.size() - 1) / 2];
}

// The gaps beside the digits of a horizontal line (the column method).
// Printed digits share one advance, so a narrow 1 sits in wide margins: box
// to box its gap would read as a space inside "11" or "12-345". The recognisers' second boxes do not
// serve either: a narrow character's box is widened into the gaps to its
// neighbours until the two meet, so cell to cell no space between two
// numbers would remain ("3 2281" read "32281"). So the gap between two
// digits, between a digit and a hyphen, and between a digit and the
// half-width symbol after it (the comma and full stop of "1,150" and
// "1171,", where the 1's margin alone read as a space), is measured box to
// box with each digit's box widened about its centre to the line's digit
// width; and a gap
// between two digits is a space only where their centres lie further apart
// than 1.25 times the line's digit pitch (the median distance of the digits
// that no gap parts), which keeps a wide-set pair within a number whole.
class DigitGaps {
public:
    DigitGaps(const Line& line, bool horizontal, int half_unit) : line_(line) {
        if (!horizontal) return;
        std::vector<int> other, all, heights;
        for (const SpaceRecord& s : line) {
            const uint16_t code = s.r.candidates[0].code;
            if (!IsDigit(code)) continue;
            const int w = s.r.box.x2 - s.r.box.x1 + 1;
            all.push_back(w);
            if (code != 0x31) other.push_back(w);
            heights.push_back(s.r.box.y2 - s.r.box.y1 + 1);
        }
        if (all.empty()) return;
        // The width of the digits other than 1 (the narrow one); on a line
        // of 1s, 0.6 of their height (the other digits of the training faces
        // are 0.58-0.73 of their height wide, their median).
        width_ = std::max(Median(other.empty() ? all : other), Median(heights) * 3 / 5);
        // Between two digits their own width where digits other than 1 give
        // it: a condensed face's digits are 0.44 of their height, and
        // widened to 0.6 their cells took the word gap between a telephone
        // number's groups, which the pitch parts (Open Sans Condensed Light
        // at 10 and 12 pt: "496 0821" read "4960821", the gap 13 pixels,
        // the digits 16 wide, widened to 21). Within a number the pitch
        // keeps the pair whole; beside a symbol the wider cell stays (a
        // narrow 1's margin before a full stop: "10:01." in Roboto Condensed
        // at 12 pt).
        pair_width_ = other.empty() ? width_ : Median(other);
        std::vector<int> pitches, ones[2], others;
        for (size_t i = 1; i < line.size(); ++i) {
            if (!BothDigits(i) || Gap(i) > half_unit / 2) continue;
            pitches.push_back(CentreDistance(i));
            const bool first = IsOne(i - 1), second = IsOne(i);
            if (!first && !second) others.push_back(CentreDistance(i));
            else if (first != second) ones[second ? 1 : 0].push_back(CentreDistance(i));
        }
        if (!pitches.empty()) pitch2_ = Median(pitches);
        // A face of proportional figures sets its 1 in an advance of its
        // own, narrower than the other digits' (Dosis and Manrope at 10 pt:
        // the centres of a 1 and its neighbours within a number 0.76 and
        // 0.85 of the other digits' pitch apart). Widened to the digit width
        // there the 1 took the word gap beside it ("0161 496" read
        // "0161496"), and the other digits' pitch kept the pair whole. So
        // such a 1 keeps its own box, and a pair with a 1 is parted by the
        // pitch of the pairs with a 1 on that side. A tabular face may set
        // its 1 off its cell's centre (Roboto: short before a 1, long after
        // it), so the two sides are measured apart and their mean decides.
        if (!ones[0].empty() && !ones[1].empty() && !others.empty()) {
            // The lower median of each side: on a line of one telephone
            // number a 1's pairs within and across its word gaps are as many.
            const int first = LowerMedian(ones[0]), second = LowerMedian(ones[1]), other = Median(others);
            if (4 * (first + second) < 7 * other) {
                one_pitch2_[0] = first;
                one_pitch2_[1] = second;
            }
        }
    }
    // True when the gap before record i is measured by the digits' widths.
    bool Measures(size_t i) const {
        if (width_ == 0 || i == 0) return false;
        const uint16_t a = line_[i - 1].r.candidates[0].code, b = line_[i].r.candidates[0].code;
        if (IsDigit(a) && IsSymbol(b)) return true;
        return (IsDigit(a) || a == '-') && (IsDigit(b) || b == '-') && (IsDigit(a) || IsDigit(b));
    }
    // The gap before record i (lead - previous end - 2, as the column method
    // measures it), when Measures(i).
    int Gap(size_t i) const {
        const OcrBox &a = line_[i - 1].r.box, &b = line_[i].r.box;
        const int width = BothDigits(i) ? pair_width_ : width_;
        return (b.x1 - Margin(i, width)) - (a.x2 + Margin(i - 1, width)) - 2;
    }
    // False when the two digits before and at record i sit no further apart
    // than the line's digit pitch allows within a number.
    bool MayPart(size_t i) const {
        int pitch2 = pitch2_;
        if (one_pitch2_[0] != 0 && (IsOne(i - 1) || IsOne(i)))
            pitch2 = IsOne(i - 1) && IsOne(i) ? (one_pitch2_[0] + one_pitch2_[1]) / 2 : one_pitch2_[IsOne(i) ? 1 : 0];
        return !BothDigits(i) || pitch2 == 0 || CentreDistance(i) * 4 > pitch2 * 5;
    }
    bool BothDigits(size_t i) const {
        return IsDigit(line_[i - 1].r.candidates[0].code) && IsDigit(line_[i].r.candidates[0].code);
    }

private:
    bool IsOne(size_t i) const { return line_[i].r.candidates[0].code == 0x31; }
    int Margin(size_t i, int width) const {
        const uint16_t code = line_[i].r.candidates[0].code;
        if (!IsDigit(code) || (code == 0x31 && one_pitch2_[0] != 0)) return 0;
        const OcrBox& b = line_[i].r.box;
        return std::max(0, (width - (b.x2 - b.x1 + 1)) / 2);
    }
    // Twice the distance between the centres of records i - 1 and i.
    int CentreDistance(size_t i) const {
        const OcrBox &a = line_[i - 1].r.box, &b = line_[i].r.box;
        return (b.x1 + b.x2) - (a.x1 + a.x2);
    }
    const Line& line_;
    int width_ = 0;
    int pair_width_ = 0;  // the width two digits side by side are widened to
    int pitch2_ = 0;
    int one_pitch2_[2] = {0, 0};  // the pitches of the pairs with a proportional 1 first, second
};

// True when the line's gaps above its word-gap threshold (box to box, as
// line_word_gap_threshold counts them) are fewer than those at or below it.
// A line's words are longer than one letter, so its word gaps are the fewer;
// where its gaps split the other way the line is one word (a paragraph's last
// line, "Version".": letter gaps of 2-3 and 5-9 pixels form two classes),
// and the upper class is the wider letter gaps, no word gaps: a gap of that
// class below the half unit is no space there (beside a symbol a gap of the
// lower class is still none). A departure from the space insertion's steps,
// which know no word-gap class; the post-check's context keeps the line's
// threshold.
bool FewerWordGaps(const TextLineNode& line, int word_gap) {
    int above = 0, below = 0, i = 0;
    for (const CharBoxNode* b = line.chars; b && b->next && i + 1 < line.count; b = b->next, ++i) {
        const int gap = b->next->x - (b->x + b->width);
        if (gap < 0) continue;
        if (gap > word_gap) ++above;
        else ++below;
    }
    return above < below;
}

// True when the region's f reaches over the letter after it: more than half
// of its boxes read f and followed by a Latin letter end after that letter's
// box begins (the serif faces whose f has a wide hook: 69-79 of 90-100 such
// pairs on a page of prose; 0-26 in the sans, monospaced and informal faces
// and in the serif faces with a short arm). A pair whose gap, box to box,
// passes an eighth of the line's unit (`units`) is an f at a word's end
// before the next word, left out: on a page of "of" and "If" those were the
// more (Cardo and EB Garamond at 10 and 12 pt: "of the" 3-8 pixels, the f
// within a word 1-8 over the next letter), and the hook's space was lost.
// So is a pair whose gap reaches half the line's word-gap threshold
// (`word_gaps`), the gap after an f that the spaces take for a word's end
// in such a face: Cardo at 12 pt joins most f within a word to the letter
// after it (fi, fr, ffi are one box each), so the f read alone stood mostly
// before a word ("of the" 4-6 pixels, the threshold 8-11, under the eighth
// of a unit of 50), 8 over of 18 pairs, and every "of the" of the page read
// "ofthe"; without those pairs 8 of 10.
bool HookedF(const std::vector<Line>& text, const std::vector<int>& units, const std::vector<int>& word_gaps) {
    int pairs = 0, over = 0;
    for (size_t l = 0; l < text.size(); ++l) {
        const Line& line = text[l];
        for (size_t i = 1; i < line.size(); ++i) {
            if (line[i - 1].r.candidates[0].code != 'f' || !is_latin_letter(line[i].r.candidates[0].code)) continue;
            const int gap = line[i].r.box.x1 - line[i - 1].r.box.x2 - 1;
            if (8 * gap > units[l] || (word_gaps[l] != INT_MAX && 2 * (gap + 1) > word_gaps[l])) continue;
            ++pairs;
            // An f whose box meets the next one with no gap touched it and
            // was cut from it (Cardo's "ff", "ffi" at 12 pt): its hook
            // reached over that letter too.
            if (line[i].r.box.x1 <= line[i - 1].r.box.x2 + 1) ++over;
        }
    }
    return 2 * over > pairs;
}

// The rightmost column of ink of box `a` in the rows it shares with box `b`,
// left of b's box; INT_MIN when those rows hold none (or there are none).
int InkRightAt(const SpaceInk& ink, const OcrBox& a, const OcrBox& b) {
    const int y1 = std::max<int>({a.y1, b.y1, 0}), y2 = std::min<int>({a.y2, b.y2, ink.height - 1});
    const int x1 = std::max<int>(a.x1, 0), x2 = std::min<int>({a.x2, b.x1 - 1, ink.width - 1});
    const size_t stride = static_cast<size_t>(ink.width + 7) / 8;
    int right = INT_MIN;
    for (int y = y1; y <= y2; ++y) {
        const uint8_t* row = ink.image + static_cast<size_t>(y) * stride;
        for (int x = x2; x >= x1 && x > right; --x)
            if (row[x >> 3] >> (7 - (x & 7)) & 1) {
                right = x;
                break;
            }
    }
    return right;
}

// The leftmost column of ink of box `b` in the rows it shares with box `a`,
// right of a's box; INT_MAX when those rows hold none.
int InkLeftAt(const SpaceInk& ink, const OcrBox& b, const OcrBox& a) {
    const int y1 = std::max<int>({a.y1, b.y1, 0}), y2 = std::min<int>({a.y2, b.y2, ink.height - 1});
    const int x1 = std::max<int>(b.x1, a.x2 + 1), x2 = std::min<int>(b.x2, ink.width - 1);
    const size_t stride = static_cast<size_t>(ink.width + 7) / 8;
    int left = INT_MAX;
    for (int y = y1; y <= y2; ++y) {
        const uint8_t* row = ink.image + static_cast<size_t>(y) * stride;
        for (int x = std::max(x1, 0); x <= x2 && x < left; ++x)
            if (row[x >> 3] >> (7 - (x & 7)) & 1) {
                left = x;
                break;
            }
    }
    return left;
}

// The small letters that rise to the x-height alone (no ascender, no dot):
// beside them an f's hook stands above the letter's rows.
constexpr char kShortLetters[] = "acegmnopqrsuvwxyz";

// True when the region's f meets the next letter of its word at that
// letter's height: of its boxes read f before a short letter whose box
// reaches the next letter's (a hook over it; three at least), more than
// half leave at most a quarter of the line's half unit between the ink the
// f covers at the next letter's height and that letter's box. A book face's
// bar reaches right to the next letter (-1 to 1 pixels in the italic book
// faces measured), while a handwriting or casual face may hook its f over
// the next letter with no bar beside it (Breip at 12 pt: "for" and "before"
// 10 pixels from the stem to the o, past the threshold of 8); there the gap
// measured from the f's ink is no guide to a word's end.
// `behind_marks` reads a box read first as a half-width katakana mark as the
// letter behind it, as the column method does (LettersBehindMarks).
bool FBodyMeetsNextLetter(const std::vector<Line>& text, const std::vector<int>& units, const SpaceInk& ink,
                          bool behind_marks) {
    auto code = [behind_marks](const SpaceRecord& s) {
        constexpr int kCandidates = 10;
        auto mark = [](uint16_t v) { return v >= 0xA1 && v <= 0xDF; };
        const OcrCandidate* k = s.r.candidates;
        if (!behind_marks || !mark(k[0].code)) return k[0].code;
        int j = 1;
        while (j < kCandidates && mark(k[j].code)) ++j;
        return j < kCandidates && k[j].code < 0x80 && is_latin_letter(k[j].code) ? k[j].code : k[0].code;
    };
    int pairs = 0, meet = 0;
    for (size_t l = 0; l < text.size(); ++l) {
        const Line& line = text[l];
        const int quarter = std::max(1, units[l] / 2) / 4;
        for (size_t i = 1; i < line.size(); ++i) {
            const OcrBox &f = line[i - 1].r.box, &next = line[i].r.box;
            const uint16_t b = code(line[i]);
            if (code(line[i - 1]) != 'f' || b >= 0x80 || !std::strchr(kShortLetters, b) ||
                next.x1 > f.x2)
                continue;
            const int right = InkRightAt(ink, f, next);
            if (right == INT_MIN) continue;
            ++pairs;
            if (next.x1 - right - 2 <= quarter) ++meet;
        }
    }
    return pairs >= 3 && 2 * meet > pairs;
}

bool IsJ(uint16_t code) { return code == 'j' || code == 'J' || code == 0x8269 || code == 0x828A; }

// True when record i of the horizontal line is a j or J whose tail reaches
// below the next letter of its word by more than an eighth of the half unit:
// the tail under the baseline that hooks back under the letter before. A
// mark read first with a J among its candidates counts too (Eurofurence's J
// reads as the half-width corner bracket until the language step). A face
// whose J stands on the baseline, or a j with no letter after it within
// its word (the line's word-gap threshold, the gap counted box to box as the
// threshold counts it: Gentium's "jams" at 12 pt, 7 against 7), is measured
// as any letter; so
// is a J after a digit before an o, a digit misread: EB Garamond's
// old-style 5 and 0 read J and o ("3,250" read "3,2Jo"). An initial's full
// stop stands on the baseline as a letter does, and its J is measured
// against it ("(chair), J. Okafor"); after a digit such a J is the 5 of
// "$1,575.00".
bool HookedJ(const Line& line, size_t i, int half_unit, int word_gap) {
    if (i == 0 || i + 1 >= line.size()) return false;
    const SpaceRecord &c = line[i], &next = line[i + 1];
    const uint16_t code = c.r.candidates[0].code, after = next.r.candidates[0].code;
    bool j = IsJ(code);
    if (!j && !is_latin_letter(code) && !IsDigit(code))
        for (const auto& k : c.r.candidates) j = j || IsJ(k.code);
    if (!j || !(is_latin_letter(after) || after == '.') || next.r.box.x1 - c.r.box.x2 - 1 > word_gap) return false;
    if (IsDigit(line[i - 1].r.candidates[0].code) && (after == 'o' || after == 'O' || after == '.')) return false;
    return c.r.box.y2 - next.r.box.y2 > half_unit / 8;
}

// The grid of a monospaced face. Such a face sets every character in a
// cell of one width, so the centres of neighbouring letters lie a whole
// number of cells apart: one within a word, two across a word space. Box to
// box its gaps are no guide to its spaces: a narrow i, l, r or full stop
// sits in wide margins (M+ Code 60 at 10 pt: "Invoice" 13 pixels from the i
// to the c, the line's word-gap threshold 11), while an m or w fills its
// cell. The grid (monospaced_pitch2) is read from the centre distances of a
// line's neighbouring half-width letters, twice over. In the monospaced
// faces measured at least 0.82 of a line's pairs lie on it (those off it are
// letters read merged or cut), in proportional faces at most 0.73 of a line
// of eight pairs or more but one line in a thousand (League Spartan, 12
// pairs, 0.83).
// With `marks` every pair of half-width characters counts, digits and marks
// as well (see MonospacedPitches).
// `off` takes a flag for each distance whose pair holds a letter off its
// cell's centre (off_centre_in_cell).
std::vector<int> LetterCentres(const Line& line, std::vector<uint8_t>& off, bool marks = false) {
    std::vector<int> d;
    off.clear();
    for (size_t i = 1; i < line.size(); ++i) {
        const uint16_t a = line[i - 1].r.candidates[0].code, b = line[i].r.candidates[0].code;
        if (a >= 0x80 || b >= 0x80 || a <= 0x20 || b <= 0x20) continue;
        if (!marks && (!is_latin_letter(a) || !is_latin_letter(b))) continue;
        d.push_back((line[i].r.box.x1 + line[i].r.box.x2) - (line[i - 1].r.box.x1 + line[i - 1].r.box.x2));
        off.push_back(off_centre_in_cell(a) || off_centre_in_cell(b) ? 1 : 0);
    }
    return d;
}

// The monospaced pitch of each horizontal line of the region, twice over, or
// 0. The region is monospaced when at least two in three of its lines of
// eight letter pairs or more lie on their own grid (one line by chance does
// not make a proportional region so). Its lines on their own grid take
// their own pitch; a shorter line (a paragraph's last, "hours.") takes the
// median pitch of those when every one of its two or more letter pairs lies
// on that grid and its height is 0.6 to 1.1 of theirs (a line without
// descenders is lower: "hours." 33 pixels, the lines about it 40). A short
// line of fewer than two letter pairs is weighed by the pairs of all its
// half-width characters, digits and marks too: a paragraph's last line
// "2025." has none, and the full stop in the middle of its cell read as a
// word after the number ("2025 ." in Cousine, Go Mono and DejaVu Sans Mono
// Bold at 10 pt).
std::vector<int> MonospacedPitches(const std::vector<Line>& text, const std::vector<int>& units) {
    std::vector<int> pitches(text.size(), 0);
    std::vector<std::vector<int>> centres(text.size());
    std::vector<std::vector<uint8_t>> off(text.size());
    std::vector<int> own, snapped;
    size_t long_lines = 0;
    for (size_t l = 0; l < text.size(); ++l) {
        centres[l] = LetterCentres(text[l], off[l]);
        const int p = monospaced_pitch2(centres[l]);
        if (p == 0) continue;
        ++long_lines;
        snapped = centres[l];
        snap_off_centre(snapped, off[l], p);
        if (centres_fit_grid(snapped, p)) {
            pitches[l] = p;
            own.push_back(p);
        }
    }
    if (own.empty() || 3 * own.size() < 2 * long_lines) return std::vector<int>(text.size(), 0);
    const int region = Median(own);
    std::vector<int> heights;
    for (size_t l = 0; l < text.size(); ++l)
        if (pitches[l] != 0) heights.push_back(units[l]);
    const int height = Median(heights);
    for (size_t l = 0; l < text.size(); ++l) {
        if (pitches[l] != 0 || 10 * units[l] > 11 * height || 5 * units[l] < 3 * height) continue;
        std::vector<uint8_t> pairs_off = off[l];
        std::vector<int> pairs = centres[l].size() >= 2 ? centres[l] : LetterCentres(text[l], pairs_off, true);
        snap_off_centre(pairs, pairs_off, region);
        if (pairs.size() >= 2 && centres_on_grid(pairs, region) == pairs.size()) pitches[l] = region;
    }
    return pitches;
}

// The number of empty cells between records i - 1 and i of a monospaced
// line (pitch2 twice the cell width): their centres' distance in cells, less
// one. A box wider than a cell and a half holds letters read as one (a "wi"
// read m) and spans as many cells as it is wide.
int EmptyCells(const Line& line, size_t i, int pitch2) {
    const OcrBox &a = line[i - 1].r.box, &b = line[i].r.box;
    const int cells_a = std::max(1, (4 * (a.x2 - a.x1 + 1) + pitch2) / (2 * pitch2));
    const int cells_b = std::max(1, (4 * (b.x2 - b.x1 + 1) + pitch2) / (2 * pitch2));
    const int d = (b.x1 + b.x2) - (a.x1 + a.x2) - (cells_a - 1 + cells_b - 1) * pitch2 / 2;
    return std::max(0, (2 * d + pitch2) / (2 * pitch2) - 1);
}

// The median of the line's letter gaps (between two Latin letters, box to
// box as the column method measures them, within the word-gap threshold);
// INT_MIN when the line has none.
int MedianLetterGap(const Line& line, int word_gap) {
    std::vector<int> gaps;
    for (size_t i = 1; i < line.size(); ++i) {
        const int gap = line[i].r.box.x1 - line[i - 1].r.box.x2 - 2;
        if (gap + 1 <= word_gap && is_latin_letter(line[i].r.candidates[0].code) &&
            is_latin_letter(line[i - 1].r.candidates[0].code))
            gaps.push_back(gap);
    }
    return gaps.empty() ? INT_MIN : Median(gaps);
}

// The median of the line's word gaps (between two Latin letters, box to box
// as the threshold counts them, past the word-gap threshold); INT_MIN when the
// line has fewer than two.
int MedianWordGap(const Line& line, int word_gap) {
    std::vector<int> gaps;
    for (size_t i = 1; i < line.size(); ++i) {
        const int gap = line[i].r.box.x1 - line[i - 1].r.box.x2 - 1;
        if (gap > word_gap && is_latin_letter(line[i].r.candidates[0].code) &&
            is_latin_letter(line[i - 1].r.candidates[0].code))
            gaps.push_back(gap);
    }
    return gaps.size() < 2 ? INT_MIN : Median(gaps);
}

// True when record i of the line is the first digit of a group of three
// after a comma that follows a digit: the thousands comma of "48,730" or
// "$1,284.50".
bool AfterThousandsComma(const Line& line, size_t i) {
    auto digit = [&line](size_t n) { return n < line.size() && IsDigit(line[n].r.candidates[0].code); };
    return i > 1 && line[i - 1].r.candidates[0].code == ',' && digit(i - 2) && digit(i) && digit(i + 1) &&
           digit(i + 2) && !digit(i + 3);
}

// Step 4, column method, on one line: the line with its spaces into out.
// word_gap is the line's word-gap threshold (line_word_gap_threshold, box to
// box as next.x - (x + width); INT_MAX when its gaps form one class);
// word_class is false where the gaps above it are no word gaps (FewerWordGaps);
// hooked_f where the region's f reaches over the next letter (HookedF);
// mono_pitch2 the line's monospaced pitch twice over (MonospacedPitches) or 0;
// ink the page where the region's f meets its letters at their height
// (FBodyMeetsNextLetter), or null.
void ColumnSpaces(const Line& line, Line& out, int unit_size, int direction, int origin, bool half_flag,
                  int word_gap, bool word_class, bool hooked_f, int mono_pitch2, const SpaceInk* ink) {
    out.clear();
    if (line.empty()) return;
    out.reserve(line.size() + line.size() / 2);
    // The line's indentation is measured in half units only before a letter.
    bool letter = is_latin_letter(line[0].r.candidates[0].code);
    const int half_unit = std::max(1, static_cast<int>(unit_size * 0.5));
    const DigitGaps digits(line, Horizontal(direction), half_unit);
    int prev_end = origin;
    int letter_gap = INT_MIN + 1;  // MedianLetterGap, worked out at the first hooked j
    int words_gap = INT_MIN + 1;   // MedianWordGap, worked out at the first thousands comma
    for (size_t i = 0; i < line.size(); ++i) {
        const SpaceRecord& c = line[i];
        const int unit = letter ? half_unit : unit_size;
        // After a letter the gap is measured box to box: the end is the
        // letter's own box, and the recognisers' second box of the next
        // letter reaches back over the gap, which would hide every word space.
        const OcrBox& lead_box = letter && i > 0 ? c.r.box : c.r.second_box;
        int gap = Lead(lead_box, direction) - prev_end - 2;
        if (letter && digits.Measures(i)) gap = digits.MayPart(i) ? digits.Gap(i) : 0;
        const size_t before = out.size();
        if (gap > 0) {
            const uint16_t code = letter || half_flag ? kOcrCodeSpaceHalf : kOcrCodeSpaceFull;
            for (int k = 0; k < gap / unit; ++k) out.push_back(Special(code));
            if (gap % unit > unit / 2) out.push_back(Special(kOcrCodeSpaceHalf));
        }
        // Between Latin words a gap in the line's class of word gaps (the
        // threshold the post-check's context takes) is a space even below the
        // half unit: a face set with narrow word spaces (Linux Libertine at
        // 10 pt: words 9-13 pixels apart box to box, letters -1 to 4, the
        // half unit's threshold 10), or an f whose arm reaches over the gap,
        // lost its word spaces while the post-check read them as word gaps.
        // Not between a digit and a symbol or another digit: a narrow 1's
        // margins reach that class too ("1,150", "2.1(b)"). Nor below half
        // the half unit's threshold: the letter gaps of one word of capitals
        // (0-3 pixels in "KORVANE") form two classes of their own.
        const uint16_t a = i > 0 ? line[i - 1].r.candidates[0].code : 0, b = c.r.candidates[0].code;
        // A plain stroke I or l sits in wide margins in some faces (Klee One
        // at 12 pt: the I of "Invoice" 10 pixels from its n box to box, the
        // line's other letter gaps 3-8, its word gaps 19-24, the threshold
        // 12), and the half unit's remainder alone (over a quarter of it:
        // 9 pixels) made a word space of the gap: "I nvoice", "stil l",
        // "pul l". Between two letters, a gap under the half unit that lies
        // in the line's class of letter gaps is no space beside such a
        // stroke. A stroke whose other side is a digit, or a number's full stop
        // or comma before one, is a misread 1 of a number, whose gap keeps
        // its space ("after 12", "of 1.5%" read "afler l2", "f l.5%").
        // A thin face set loose leaves such gaps between any two letters
        // (DejaVu Sans ExtraLight at 12 pt: "Harbour" 10-11 pixels apart,
        // the half unit 19, its words 18-28, the threshold 15: "H a rbou r",
        // "w h ite"; Cantarell Light's M), and they take no space either,
        // but where the gap may still be a word's: a threshold past the
        // line's unit (a line of one wide gap, whose word gaps fall below
        // it), a letter that reaches down under the one before (a j read
        // i, its hook under the k of "took just"), and a capital after a
        // small letter (the bar of "for Tuesday" over the gap).
        {
            auto stroke = [](uint16_t v) { return v == 'I' || v == 'l'; };
            auto code_at = [&](size_t n) { return n < line.size() ? line[n].r.candidates[0].code : uint16_t{0}; };
            // The box on the stroke's other side, and the one past it.
            const size_t far = stroke(b) ? i + 1 : i - 2, past = stroke(b) ? i + 2 : i - 3;
            const uint16_t f = i > 1 || stroke(b) ? code_at(far) : 0;
            const bool number = IsDigit(f) || ((f == '.' || f == ',') && (i > 2 || stroke(b)) && IsDigit(code_at(past)));
            const bool reaches_under = i > 0 && c.r.box.y2 > line[i - 1].r.box.y2 + unit / 4;
            const bool case_rise = a >= 'a' && a <= 'z' && b >= 'A' && b <= 'Z';
            const bool letter_pair = stroke(a) || stroke(b) ? !number
                                                            : word_gap <= 2 * unit && !reaches_under && !case_rise;
            if (letter && i > 0 && word_class && word_gap != INT_MAX && gap > 0 && gap < unit &&
                gap + 1 <= word_gap && is_latin_letter(a) && is_latin_letter(b) && letter_pair &&
                out.size() > before)
                out.resize(before);
        }
        // A hooked J after a number is measured as after a letter ("19 July";
        // Eurofurence's J reads as a mark here, see HookedJ).
        const bool before_j = Horizontal(direction) && letter && HookedJ(line, i, unit, word_gap);
        // Two digits whose centres the line's digit pitch parts are measured
        // as two words: the word space of a telephone number's groups
        // ("0161 496 0821") is as narrow as the line's other word spaces,
        // under the half unit (Accanthis, Roboto Slab, Century Catalogue,
        // Manrope: 9-12 pixels with the digits widened, the threshold 7-10,
        // the half unit 20-25), while within a number the widened digits
        // meet (gaps of 2 pixels and less where the pitch parts them).
        const bool digit_words = letter && digits.Measures(i) && digits.BothDigits(i) && digits.MayPart(i);
        // A comma, colon or semicolon after a letter before a digit ends a
        // word: the digit starts the next ("Thursday, 10 September", "Jobs:
        // 11 staff" read "Thursday,10" in Dosis at 10 pt, the gap 1-2
        // pixels under the threshold the mark's measure asks beside a
        // digit), while within a number the mark follows a digit ("1,150",
        // "10:45"). Its gap is a letter's.
        const bool mark_after_word = (a == ',' || a == ':' || a == ';') && IsDigit(b) && i > 1 &&
                                     is_latin_letter(line[i - 2].r.candidates[0].code);
        const bool numeric = !before_j && !digit_words && !mark_after_word &&
                             ((IsDigit(a) && !is_latin_letter(b)) || (IsDigit(b) && !is_latin_letter(a)));
        // After an f the gap runs from the end of its hook. In a face whose
        // f reaches over the next letter (hooked_f) the hook takes a quarter
        // to a half of a word gap (EB Garamond at 12 pt: "of the" 6 pixels
        // box to box, words 11-13, the threshold 9), while within a word
        // the next letter lies under it (gaps of 2 pixels and less). There
        // half the threshold and an eighth of the half unit make the space,
        // each reached as well as passed: Cardo's "of pages" at 10 pt, 3
        // pixels on a line of descenders whose half unit is 24, or against
        // a threshold of 8 (within a word its hook lies over the next letter).
        // A dollar sign after the hook starts a word as a letter does ("of
        // $1,284": Junicode and Accanthis 8-10 pixels box to box, the
        // threshold 10-14); no word ends in "f$".
        const bool after_f = hooked_f && a == 'f' && (is_latin_letter(b) || IsDigit(b) || b == '$');
        // In a face whose f does not hook over the next letter its arm still
        // reaches past the stem, and the gap after it is the word gap less
        // the arm: a sans's "of the" or "if that" 9 pixels box to box where
        // the line's threshold came out at 10-11 (Open Sans at 10 pt, its
        // other word gaps 12-17; Cantarell's "of 1.5%" 7 against 9), while
        // within a word the next letter meets the arm (gaps of 4 pixels and
        // less in the 25 such faces measured, under a quarter of the half
        // unit). Past that quarter, three quarters of the threshold make the
        // space.
        const bool after_f_arm = !hooked_f && a == 'f' && (is_latin_letter(b) || IsDigit(b) || b == '$');
        // Before a j or J whose tail hooks under the letter before it the gap
        // runs from the end of the tail, which takes a third to two thirds
        // of a word gap (Cardo at 12 pt: "in June" 6 pixels box to box, the
        // threshold 11; at 10 pt "took just" 3, the threshold 8; Gentium,
        // Dosis, Roboto's j). Within a word the tail lies under the letter
        // before (Cardo: -7 to -5 pixels), so a third of the threshold and an
        // eighth of the half unit make the space; after a digit half the
        // threshold, as EB Garamond's old-style 5 reads J ("3,250").
        // After a letter the gap is weighed from the line's median letter
        // gap up: a sans j's short tail leaves its letter gap within a word
        // as wide as the line's others (Cantarell, Manrope and Roboto
        // Condensed at 10 pt: "adjust" 2-4 pixels, the threshold 7-8, past a
        // third of it: "ad just", "Ben jamin"), while a hooked tail leaves a
        // word gap at least a third of the way from the median to the
        // threshold (Cardo at 10 pt: "took just" 3 pixels, the threshold 8)
        // and lies under the letter before within a word (at most an eighth
        // of the way in the 31 faces measured). A quarter of the way makes
        // the space.
        const bool from_letters = before_j && !IsDigit(a) && word_gap != INT_MAX;
        if (from_letters && letter_gap == INT_MIN + 1) letter_gap = MedianLetterGap(line, word_gap);
        const bool hooked_j_gap = from_letters && letter_gap != INT_MIN
                                      ? 4 * (gap - letter_gap) > word_gap - letter_gap
                                      : (IsDigit(a) ? 2 : 3) * (gap + 1) > word_gap;
        // Beside an f the gap is also measured from the ink the f covers at
        // the other letter's height: an f's hook (and an italic f's arm)
        // reaches over the word space above the next word's first letter,
        // and an italic f's tail under the last letter of the word before
        // it, so box to box the word space looked like a letter gap (Gentium
        // Plus Italic at 12 pt: "of two" 2 pixels box to box, 8 from the f's
        // bar, the threshold 6; Linux Libertine Italic's "order forms" 6 box
        // to box, 9 from the f's bar to the r, under the quarter unit of 6).
        // Within a word the f's bar meets the next letter at its height
        // (-1 to 5 pixels, at most a quarter of the half unit, in the 29
        // upright and 7 italic book faces measured), and that gap is
        // weighed as any letter gap. Only in a region whose f meets its
        // letters so (FBodyMeetsNextLetter); the box-to-box rules stay.
        int body_gap = INT_MIN;
        if (ink && letter && i > 0 && Horizontal(direction) && word_gap != INT_MAX) {
            const OcrBox &prev = line[i - 1].r.box, &next = c.r.box;
            if (a == 'f' && (is_latin_letter(b) || IsDigit(b))) {
                const int right = InkRightAt(*ink, prev, next);
                if (right != INT_MIN) body_gap = next.x1 - right - 2;
            } else if (b == 'f' && is_latin_letter(a)) {
                const int left = InkLeftAt(*ink, next, prev);
                if (left != INT_MAX) body_gap = left - prev.x2 - 2;
            }
        }
        const bool word_gap_class = (after_f       ? 2 * (gap + 1) >= word_gap && gap >= unit / 8
                                     : after_f_arm ? 4LL * (gap + 1) > 3LL * word_gap && gap > unit / 4
                                     : before_j    ? hooked_j_gap && gap >= unit / 8
                                                   : gap + 1 > word_gap && gap > unit / 4) ||
                                    (body_gap != INT_MIN && body_gap + 1 > word_gap && body_gap > unit / 4);
        if (letter && i > 0 && !numeric && out.size() == before && word_class && word_gap_class)
            out.push_back(Special(kOcrCodeSpaceHalf));
        // Beside a symbol a gap in the line's class of letter gaps is no
        // space: a monospaced face sets its full stops, commas and brackets
        // in cells as wide as a letter's, and their margins (12 pixels
        // beside a full stop in DejaVu Sans Mono at 10 pt, words 28 apart)
        // passed the half unit.
        // In a line of one word (word_class false) every gap is a letter
        // gap, so beside a symbol none below the half unit is a space
        // either (Klee One's full stop after its n at 11 pt).
        // A hooked j or J after a comma or full stop keeps the space its
        // own measure gives: its tail reaches under the mark before it
        // ("pages, just", "November. Jenny": Comfortaa 9 pixels box to box,
        // the threshold 11; Cardo, Gentium Plus, Eurofurence alike),
        // and no word goes on past a comma into a j. Only after a small
        // letter or a bracket: EB Garamond's old-style 5 reads J after its
        // 1 read I ("$1,510.80", "$1,284.50").
        const uint16_t before_stop = i > 1 ? line[i - 2].r.candidates[0].code : 0;
        const bool stop_before_j = before_j && (a == ',' || a == '.') &&
                                   ((before_stop >= 'a' && before_stop <= 'z') || before_stop == ')');
        if (letter && i > 0 && (IsSymbol(a) || IsSymbol(b)) && !after_f && !stop_before_j && !mark_after_word &&
            word_gap != INT_MAX &&
            (gap + 1 <= word_gap || (!word_class && gap < unit)))
            out.resize(before);
        // A thousands comma whose gap to the next figure is well under the
        // line's word gaps keeps no space, even past the word-gap threshold:
        // a face that sets its comma in an advance wider than its word space
        // leaves about 0.25 em from the comma's ink to the next figure, where
        // its word gaps are 0.37 em (a face made so from Noto Sans, at 11 and
        // 12 pt: 12-14 pixels box to box, the threshold 11-13, the word gaps
        // 14-24), and the half unit's remainder made "48, 730" and "$1,
        // 284.50". A space set after a comma leaves more than a word gap
        // ("Unit 4, 812": 26-34 pixels).
        if (letter && out.size() > before && word_gap != INT_MAX && AfterThousandsComma(line, i)) {
            if (words_gap == INT_MIN + 1) words_gap = MedianWordGap(line, word_gap);
            if (words_gap != INT_MIN && 5 * (gap + 1) < 4 * words_gap) out.resize(before);
        }
        // On a monospaced line two half-width characters spaced as letters
        // take a space for each empty cell between them, whatever their
        // margins leave box to box.
        if (mono_pitch2 != 0 && letter && i > 0 && a < 0x100 && b < 0x100) {
            out.resize(before);
            for (int k = EmptyCells(line, i, mono_pitch2); k > 0; --k) out.push_back(Special(kOcrCodeSpaceHalf));
        }
        out.push_back(c);
        if (Horizontal(direction)) {
            const bool spaced = SpacedAsLetter(c.r.candidates[0].code);
            const bool next_spaced = i + 1 == line.size() || SpacedAsLetter(line[i + 1].r.candidates[0].code);
            const bool next_letter = next_spaced || (spaced && RingOfLetter(line[i + 1]));
            if ((spaced || (next_spaced && RingOfLetter(c))) && next_letter) {
                letter = true;
                prev_end = c.r.box.x2;
            } else {
                letter = false;
                prev_end = c.r.second_box.x2;
            }
        } else {
            letter = false;
            prev_end = c.r.second_box.y2;
        }
    }
}

// Step 4, threshold method: the line with the spaces its wide gaps get.
bool ThresholdSpaces(const Line& line, Line& out, int pitch, int direction, int origin) {
    out = line;
    if (line.empty()) return true;
    std::vector<int> gaps(line.size());
    int prev_end = origin, largest = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const OcrBox& b = line[i].r.box;
        gaps[i] = (Horizontal(direction) ? b.x1 : b.y1) - prev_end;
        prev_end = Horizontal(direction) ? b.x2 : b.y2;
        largest = std::max(largest, gaps[i]);
    }
    if (largest <= 0) return true;
    std::vector<int> histogram(largest, 0);
    int classes = 0;
    for (int g : gaps)
        if (g > 0 && ++histogram[g - 1] == 1) ++classes;
    // All positive gaps equal: nothing to separate (Otsu's threshold of a
    // single bin lies below it and would space every gap).
    if (classes < 2) return true;
    const int threshold = otsu_threshold(histogram.data(), largest - 1, 0);
    if (threshold < 0) return false;
    out.clear();
    out.reserve(line.size() + line.size() / 2);
    for (size_t i = 0; i < line.size(); ++i) {
        if (gaps[i] > threshold) {
            const int n = std::max(1, 2 * (gaps[i] / pitch));
            for (int k = 0; k < n; ++k) out.push_back(Special(kOcrCodeSpaceHalf));
        }
        out.push_back(line[i]);
    }
    return true;
}

size_t CountRecords(const std::vector<Line>& lines) {
    size_t n = 1;  // the end record
    for (const Line& l : lines) n += l.size() + 1;
    return n;
}

// Step 6: the column of record index j of a line, in half-width columns.
int ColumnOf(const Line& line, size_t j) {
    int col = 0;
    for (size_t k = 0; k < j; ++k) col += Columns(line[k].r.candidates[0].code);
    return col;
}

bool Aligned(const OcrBox& head, const OcrBox& c, bool horizontal) {
    const int h1 = horizontal ? head.x1 : head.y1, h2 = horizontal ? head.x2 : head.y2;
    const int c1 = horizontal ? c.x1 : c.y1, c2 = horizontal ? c.x2 : c.y2;
    const int hc = h1 + (h2 - h1) / 2, cc = c1 + (c2 - c1) / 2;
    return c1 < hc && hc < c2 && h1 < cc && cc < h2;
}

// The leading spaces a line had before its alignment, to put back when the
// aligned text would be too long.
struct Backup {
    size_t line;
    Line leading;
};

// Aligns line l under (or over) line m when its head sits under one of m's
// characters: its leading spaces are replaced in place (the old ones kept in
// the backups) and *total follows the record count. True when it did.
bool AlignTo(std::vector<Line>& lines, size_t l, size_t m, bool horizontal, bool half_flag,
             std::vector<Backup>& backups, size_t* total) {
    Line& line = lines[l];
    size_t head = 0;
    while (head < line.size() && IsSpace(line[head].r.candidates[0].code)) ++head;
    if (head == line.size()) return false;
    const Line& other = lines[m];
    for (size_t j = 0; j < other.size(); ++j) {
        if (IsSpace(other[j].r.candidates[0].code)) continue;
        if (!Aligned(line[head].r.second_box, other[j].r.second_box, horizontal)) continue;
        const int col = ColumnOf(other, j);
        Line leading;
        if (is_latin_letter(line[head].r.candidates[0].code)) {
            leading.assign(col, Special(kOcrCodeSpaceHalf));
        } else {
            leading.assign(col / 2, Special(half_flag ? kOcrCodeSpaceHalf : kOcrCodeSpaceFull));
            if (col & 1) leading.push_back(Special(kOcrCodeSpaceHalf));
        }
        backups.push_back({l, Line(line.begin(), line.begin() + head)});
        *total = *total - head + leading.size();
        line.erase(line.begin(), line.begin() + head);
        line.insert(line.begin(), leading.begin(), leading.end());
        return true;
    }
    return false;
}

void AlignColumns(std::vector<Line>& lines, int direction, bool half_flag) {
    if (lines.size() < 2) return;
    if (direction != 1 && direction != 2) return;
    const bool horizontal = direction == 1;
    std::vector<Backup> backups;
    size_t total = CountRecords(lines);
    std::vector<bool> done(lines.size(), false);
    for (size_t l = 1; l < lines.size(); ++l)
        for (size_t m = l; !lines[l].empty() && m-- > 0;)
            if (AlignTo(lines, l, m, horizontal, half_flag, backups, &total)) {
                done[l] = true;
                break;
            }
    for (size_t l = lines.size(); l-- > 0;) {
        if (done[l] || lines[l].empty()) continue;
        for (size_t m = l + 1; m < lines.size(); ++m)
            if (AlignTo(lines, l, m, horizontal, half_flag, backups, &total)) {
                done[l] = true;
                break;
            }
    }
    if (total <= kCountLimit) return;
    // Too long: every aligned line gets its old leading spaces back.
    for (size_t b = backups.size(); b-- > 0;) {
        Line& line = lines[backups[b].line];
        size_t head = 0;
        while (head < line.size() && IsSpace(line[head].r.candidates[0].code)) ++head;
        line.erase(line.begin(), line.begin() + head);
        line.insert(line.begin(), backups[b].leading.begin(), backups[b].leading.end());
    }
}

// Step 7: boxes of the inserted spaces (threshold method).
void SpaceBoxes(std::vector<Line>& lines, int direction, int origin) {
    const bool horizontal = Horizontal(direction);
    for (Line& line : lines) {
        int prev_end = origin - 1;  // a line start tiles from the origin
        size_t i = 0;
        while (i < line.size()) {
            if (!IsSpace(line[i].r.candidates[0].code)) {
                prev_end = horizontal ? line[i].r.second_box.x2 : line[i].r.second_box.y2;
                ++i;
                continue;
            }
            size_t run_end = i;
            int columns = 0;
            while (run_end < line.size() && IsSpace(line[run_end].r.candidates[0].code))
                columns += Columns(line[run_end++].r.candidates[0].code);
            const OcrBox* next = run_end < line.size() ? &line[run_end].r.second_box : nullptr;
            const int gap_start = prev_end + 1;
            const int gap_end = next ? (horizontal ? next->x1 : next->y1) - 1 : gap_start;
            const int share = std::max(0, gap_end - gap_start + 1) / std::max(1, columns);
            int pos = gap_start;
            for (size_t k = i; k < run_end; ++k) {
                OcrBox& b = line[k].r.second_box;
                const int cols = Columns(line[k].r.candidates[0].code);
                const int a1 = std::min(pos, gap_end);
                const int a2 = std::max(a1, std::min(pos + share * cols - 1, gap_end));
                const int c1 = next ? (horizontal ? next->y1 : next->x1) : 0;
                const int c2 = next ? (horizontal ? next->y2 : next->x2) : 0;
                b = horizontal ? OcrBox{static_cast<uint16_t>(std::max(a1, 0)), static_cast<uint16_t>(c1),
                                        static_cast<uint16_t>(std::max(a2, 0)), static_cast<uint16_t>(c2)}
                               : OcrBox{static_cast<uint16_t>(c1), static_cast<uint16_t>(std::max(a1, 0)),
                                        static_cast<uint16_t>(c2), static_cast<uint16_t>(std::max(a2, 0))};
                if (b.x1 == 0 && b.y1 == 0 && b.x2 == 0 && b.y2 == 0) {
                    if (horizontal) b.x2 = 1;
                    else b.y2 = 1;
                }
                pos = a2 + 1;
            }
            i = run_end;
        }
    }
}

// The line as the column method weighs it where the page's categories leave
// out a mark that a box was read as first: a half-width katakana mark (no
// half-width katakana) or a full-width symbol (no full-width symbols) reads
// the letter behind it among its candidates, as the case pass takes it,
// since the result drops the mark. A condensed light face's r reads the
// corner bracket \uFF62 first and r next (Open Sans Condensed Light at 12
// pt), and the gap after it was weighed as one between a mark and a digit:
// "or020", "for86,415". A slab monospace's f, its foot serif under the stem
// and its bar across, reads the full-width pound sign first and f next
// (FreeMono Bold at 11 and 12 pt, Nimbus Mono PS Bold), and its o the
// ideographic zero first (Nimbus Mono PS at 12 pt): no letter for the grid
// of the monospaced line, so the gaps beside the f were weighed box to box,
// where its bar reaches over the word space ("ofthe", "infull"). False
// (view untouched) where no box changes.
bool LettersBehindMarks(const Line& line, Line& view, uint32_t category_word) {
    constexpr int kCandidates = 10;
    const bool half_marks = !(category_word & CAT_HALF_KATAKANA), full_marks = !(category_word & CAT_FULL_SYMBOL);
    if (!half_marks && !full_marks) return false;
    auto mark = [half_marks, full_marks](uint16_t v) {
        return (half_marks && v >= 0xA1 && v <= 0xDF) || (full_marks && v > 0x8140 && v <= 0x81FC);
    };
    bool any = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const OcrCandidate* l = line[i].r.candidates;
        if (!mark(l[0].code)) continue;
        int j = 1;
        while (j < kCandidates && mark(l[j].code)) ++j;
        if (j == kCandidates || l[j].code >= 0x80 || !is_latin_letter(l[j].code)) continue;
        if (!any) view = line;
        any = true;
        view[i].r.candidates[0].code = l[j].code;
    }
    return any;
}

// Puts the line's own records back in place of the view's in its spaced
// form: every record not an inserted space is the next of the line's.
void RestoreRecords(const Line& line, Line& spaced) {
    size_t j = 0;
    for (SpaceRecord& s : spaced) {
        const uint16_t code = s.r.candidates[0].code;
        const bool inserted = (code == kOcrCodeSpaceHalf || code == kOcrCodeSpaceFull) &&
                              s.r.candidates[0].distance == 1 && s.r.confidence == kOcrConfidenceFixed;
        if (!inserted && j < line.size()) s = line[j++];
    }
}

int InsertSpaces(const TextLineNode* lines, SpaceRecordSet* out, uint32_t region_start, uint32_t region_end,
                 int direction, int char_height, int char_width, int half_width, uint32_t category_word,
                 const SpaceInk* ink) {
    const bool horizontal = Horizontal(direction);
    const int pitch = std::max(1, ((horizontal ? char_height : char_width) * 14) / 10);
    const int line_origin = horizontal ? static_cast<int>(region_start >> 16) : static_cast<int>(region_end & 0xFFFF);
    const int char_origin = horizontal ? static_cast<int>(region_start & 0xFFFF) : static_cast<int>(region_start >> 16);

    // Step 1: empty lines and the counts.
    size_t line_count = 0, record_count = 1;
    {
        int prev = line_origin;
        for (const TextLineNode* l = lines; l; l = l->next) {
            const int gap = horizontal ? l->y1 - prev - 1 : prev - l->x2 - 1;
            prev = horizontal ? l->y2 : l->x1;
            const size_t empties = gap > 0 ? static_cast<size_t>(gap / pitch) : 0;
            line_count += empties + 1;
            record_count += empties + std::max<int>(l->charCount, 0) + 1;
        }
    }
    if (line_count > kCountLimit || record_count > kCountLimit) return 8;

    // Steps 2 and 3: the records of each line and its unit.
    std::vector<Line> text;
    std::vector<int> units, word_gaps, gap_counts;
    std::vector<bool> word_classes;
    text.reserve(line_count);
    int prev = line_origin;
    for (const TextLineNode* l = lines; l; l = l->next) {
        const int gap = horizontal ? l->y1 - prev - 1 : prev - l->x2 - 1;
        prev = horizontal ? l->y2 : l->x1;
        for (int e = 0; gap > 0 && e < gap / pitch; ++e) {
            text.emplace_back();
            units.push_back(1);
            word_gaps.push_back(INT_MAX);
            word_classes.push_back(false);
            gap_counts.push_back(0);
        }
        int word_gap = INT_MAX;
        if (horizontal && l->chars && l->charCount > 1 && line_word_gap_threshold(l, &word_gap) != REC_OK) return 1;
        Line line;
        line.reserve(std::max<int>(l->charCount, 0));
        const CandidateNode* cands = line_candidates(*l);
        const uint16_t* a1 = line_char_attr1(*l);
        const uint16_t* a2 = line_char_attr2(*l);
        int unit = 1;
        for (int i = 0; l->chars && i < l->charCount; ++i) {
            const CharBoxNode& c = l->chars[i];
            SpaceRecord s{};
            if (cands) std::memcpy(s.r.candidates, cands[i].pairs, sizeof s.r.candidates);
            s.r.confidence =
                static_cast<int32_t>(char_confidence_from_distance(reinterpret_cast<const uint16_t*>(s.r.candidates)) *
                                     1000);
            s.r.box = {static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y),
                       static_cast<uint16_t>(c.x + c.width - 1), static_cast<uint16_t>(c.y + c.height - 1)};
            s.r.second_box = char_frame(c);
            s.attr[0] = a1 ? a1[i] : 0;
            s.attr[1] = a2 ? a2[i] : 0;
            const OcrBox& f = s.r.second_box;
            unit = std::max(unit, horizontal ? f.y2 - f.y1 + 1 : f.x2 - f.x1 + 1);
            line.push_back(s);
        }
        text.push_back(std::move(line));
        units.push_back(unit);
        word_gaps.push_back(word_gap);
        word_classes.push_back(word_gap != INT_MAX && FewerWordGaps(*l, word_gap));
        gap_counts.push_back(horizontal && l->chars ? line_gap_count(*l) : 0);
    }
    // The word-gap class is weighed by the line's own threshold; the spaces
    // by the raised one.
    if (horizontal) raise_short_line_word_gaps(word_gaps, gap_counts);

    // Step 4: spaces between characters.
    const uint32_t page = code_page_bits;
    if (page & (kCodePageEucKr | kCodePageShiftJis | kCodePageGbk | kCodePageBig5)) {
        std::vector<Line> spaced(text.size());
        const bool hooked_f = horizontal && HookedF(text, units, word_gaps);
        const bool behind_marks = !(category_word & CAT_HALF_KATAKANA);
        const SpaceInk* f_ink =
            horizontal && ink && FBodyMeetsNextLetter(text, units, *ink, behind_marks) ? ink : nullptr;
        const std::vector<int> mono = horizontal ? MonospacedPitches(text, units) : std::vector<int>(text.size(), 0);
        Line view;
        for (size_t i = 0; i < text.size(); ++i) {
            if (page & kCodePageEucKr) {
                if (!ThresholdSpaces(text[i], spaced[i], pitch, direction, char_origin)) return 1;
            } else if (LettersBehindMarks(text[i], view, category_word)) {
                ColumnSpaces(view, spaced[i], units[i], direction, char_origin, half_width != 0, word_gaps[i],
                             word_classes[i], hooked_f, mono[i], f_ink);
                RestoreRecords(text[i], spaced[i]);
            } else {
                ColumnSpaces(text[i], spaced[i], units[i], direction, char_origin, half_width != 0, word_gaps[i],
                             word_classes[i], hooked_f, mono[i], f_ink);
            }
        }
        if (CountRecords(spaced) <= kCountLimit) text.swap(spaced);
    }

    // Step 5: trailing empty lines.
    while (text.size() >= 2 && text.back().empty()) text.pop_back();
    size_t chars = 0;
    for (const Line& l : text) chars += l.size();
    if (chars == 0) return 3;

    // Step 6: column alignment.
    AlignColumns(text, direction, half_width != 0);

    // Step 7: the inserted spaces' boxes.
    if (page & kCodePageEucKr) SpaceBoxes(text, direction, char_origin);

    const size_t total = CountRecords(text);
    auto* records = static_cast<SpaceRecord*>(OCR_MALLOC(total * sizeof(SpaceRecord)));
    if (!records) return 1;
    size_t n = 0;
    for (const Line& l : text) {
        if (!l.empty()) std::memcpy(records + n, l.data(), l.size() * sizeof(SpaceRecord));
        n += l.size();
        records[n++] = Special(kOcrCodeLineEnd);
    }
    records[n++] = Special(kOcrCodeEnd);
    out->records = records;
    out->record_count = static_cast<uint16_t>(n);
    out->line_count = static_cast<uint16_t>(text.size());
    return 0;
}

}  // namespace

bool is_latin_letter(uint16_t code) {
    return (code >= 0x41 && code <= 0x5A) || (code >= 0x61 && code <= 0x7A) || (code >= 0x8260 && code <= 0x8279) ||
           (code >= 0x8281 && code <= 0x829A);
}

int spaceins_insert_spaces(const TextLineNode* lines, SpaceRecordSet* out, uint32_t region_start, uint32_t region_end,
                           int direction, int char_height, int char_width, int ignored, int half_width,
                           uint32_t category_word) {
    return spaceins_insert_spaces_ink(lines, out, region_start, region_end, direction, char_height, char_width,
                                      ignored, half_width, category_word, nullptr);
}

int spaceins_insert_spaces_ink(const TextLineNode* lines, SpaceRecordSet* out, uint32_t region_start,
                               uint32_t region_end, int direction, int char_height, int char_width, int /*ignored*/,
                               int half_width, uint32_t category_word, const SpaceInk* ink) {
    if (!out) return 1;
    *out = {};
    if (ink && (!ink->image || ink->width <= 0 || ink->height <= 0)) ink = nullptr;
    try {
        return InsertSpaces(lines, out, region_start, region_end, direction, char_height, char_width, half_width,
                            category_word, ink);
    } catch (const std::bad_alloc&) {
        return 1;
    }
}

int monospaced_pitch2(const std::vector<int>& d) {
    if (d.size() < 8) return 0;
    std::vector<int> m = d;
    return std::max(0, Median(m));
}

size_t centres_on_grid(const std::vector<int>& d, int pitch2) {
    size_t on = 0;
    for (const int x : d) {
        const int cells = std::max(1, (2 * x + pitch2) / (2 * pitch2));
        if (8 * std::abs(x - cells * pitch2) <= pitch2) ++on;
    }
    return on;
}
