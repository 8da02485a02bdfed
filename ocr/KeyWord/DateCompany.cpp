#include "ocr/KeyWord/DateCompany.h"

#include "ocr/KeyWord/ExtractWordFile.h"
#include "ocr/KeyWord/KeywordMatch.h"
#include "ocr/KeyWord/KeywordText.h"
#include "ocr/KeyWord/MaxClique.h"
#include "ocr/KeyWord/TrackedList.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kRound = 100;

int32_t EntryCeilDiv(int32_t a, int32_t b) { return (a + b - 1) / b; }

bool Flatten(KeywordPattern& p) {
    OCR_FREE(p.candidates);
    p.candidates = nullptr;
    if (p.candidate_total <= 0) return true;
    p.candidates = static_cast<uint16_t*>(OCR_MALLOC(static_cast<size_t>(p.candidate_total) * sizeof(uint16_t)));
    if (!p.candidates) return false;
    int32_t at = 0;
    for (int32_t c = 0; c < p.char_count; ++c)
        for (int32_t j = 0; j < p.chars[c].candidate_count; ++j) p.candidates[at++] = p.chars[c].candidates[j];
    return true;
}

int AppendNumbers(KeywordDataSpec* data) {
    const NumberTbl& t = data->numbers;
    if (t.group_count <= 0 || !t.group_boxes) return 0;
    auto* grown = static_cast<ExtractWordEntry*>(
        OCR_REALLOC(data->entries, static_cast<size_t>(data->entry_count + t.group_count) * sizeof(ExtractWordEntry)));
    if (!grown) return 0x10001;
    data->entries = grown;
    for (int32_t g = 0; g < t.group_count; ++g) {
        ExtractWordEntry& e = data->entries[data->entry_count++];
        e = ExtractWordEntry{};
        e.kind = 1;
        e.index = t.heads[g];
        if (t.group_boxes[g] && t.group_box_counts[g] > 0) std::memcpy(e.box, t.group_boxes[g][0], 8);
    }
    return 0;
}

int AppendChars(const DocumentStructure* doc, KeywordDataSpec* data) {
    const NumberTbl& d = data->date_chars;
    if (d.count <= 0) return 0;
    auto* grown = static_cast<ExtractWordEntry*>(
        OCR_REALLOC(data->entries, static_cast<size_t>(data->entry_count + d.count) * sizeof(ExtractWordEntry)));
    if (!grown) return 0x10001;
    data->entries = grown;
    for (int32_t k = 0; k < d.count; ++k) {
        const DocChar* c = doc->chars[d.chars[k]];
        ExtractWordEntry& e = data->entries[data->entry_count++];
        e = ExtractWordEntry{};
        e.rank = d.ranks[k];
        e.code = c->result[2 * (e.rank < 10 ? e.rank : 0)];
        e.index = d.chars[k];
        e.box[0] = c->box.x1, e.box[1] = c->box.y1, e.box[2] = c->box.x2, e.box[3] = c->box.y2;
    }
    return 0;
}

// All cliques of a pattern over its candidate rounds, as flattened
// candidate positions each ended by -1.
int RoundCliques(const ExtractWordEntry* entries, int32_t resolution, const KeywordPattern& p,
                 kwtext::TrackedList<int32_t>& cliques, bool company) {
    const int32_t tolerance = resolution * 20 / 400, gap = resolution * 250 / 400;
    int32_t* cursor = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(p.char_count), sizeof(int32_t)));
    int32_t* cum = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(p.char_count), sizeof(int32_t)));
    int32_t* matrix = static_cast<int32_t*>(OCR_MALLOC(static_cast<size_t>(kRound) * kRound * sizeof(int32_t)));
    kwtext::Held h1(cursor), h2(cum), h3(matrix);
    if (!cursor || !cum || !matrix) return 0x10001;
    for (int32_t c = 1; c < p.char_count; ++c) cum[c] = cum[c - 1] + p.chars[c - 1].candidate_count;
    SubKeyword round{};
    for (;;) {
        if (make_sub_keyword(entries, &p, cursor, kRound, &round)) return 0x10001;
        if (round.total == 0) break;
        word_compat_matrix(entries, &p, &round, tolerance, gap, matrix, company);
        int32_t n_rows = 0;
        int32_t* rows = nullptr;
        if (find_max_cliques(round.total, matrix, &n_rows, &rows, kCliqueLimit)) {
            free_sub_keyword(&round);
            return 0x10001;
        }
        kwtext::Held hr(rows);
        for (int32_t r = 0; r < n_rows; ++r) {
            const int32_t* row = rows + static_cast<int64_t>(r) * (round.total + 1);
            for (int32_t i = 0; row[i] >= 0; ++i) {
                int32_t m = row[i], c = 0;
                while (m >= round.counts[c]) m -= round.counts[c++];
                if (!cliques.Push(cum[c] + round.starts[c] + m)) {
                    free_sub_keyword(&round);
                    return 0x10001;
                }
            }
            if (!cliques.Push(-1)) {
                free_sub_keyword(&round);
                return 0x10001;
            }
        }
        for (int32_t c = 0; c < p.char_count; ++c) cursor[c] += round.counts[c];
    }
    free_sub_keyword(&round);
    return 0;
}

void Fill(KeywordPattern& p, int32_t o, const kwtext::TrackedList<int32_t>& cliques, size_t from, size_t to) {
    for (size_t m = from; m < to; ++m) {
        const int32_t c = pattern_char_of_position(&p, cliques[m]);
        if (c < 0 || p.chars[c].matched_index[o] >= 0) continue;
        p.chars[c].matched_index[o] = p.candidates[cliques[m]];
        p.chars[c].matched_rank[o] = 0;
        ++p.scores[o];
    }
    p.occurrence_flags[o] = 1;
}

int Estimate(const ExtractWordEntry* entries, int32_t resolution, KeywordPattern* patterns, int32_t count,
             bool company, int32_t threshold) {
    for (int32_t k = 0; k < count; ++k) {
        KeywordPattern& p = patterns[k];
        alloc_occurrences(&p, 0);
        p.longest = 0;
        if (p.candidate_total <= 0) continue;
        if (p.candidate_total > kRound) {
            sort_pattern_candidates(entries, &p);
            if (!p.candidates) return 0x10001;
        }
        kwtext::TrackedList<int32_t> cliques;
        if (const int rc = RoundCliques(entries, resolution, p, cliques, company)) return rc;
        int32_t literals = 0, wildcards = 0;
        for (int32_t c = 0; c < p.char_count; ++c) (p.chars[c].code ? literals : wildcards)++;
        const int32_t need = company ? EntryCeilDiv(threshold * literals, 1000)
                                     : EntryCeilDiv(wildcards, 2) + EntryCeilDiv(literals, 2);
        int32_t n = 0, largest = 0;
        for (size_t i = 0; i < cliques.size();) {
            size_t e = i;
            while (cliques[e] >= 0) ++e;
            const int32_t size = static_cast<int32_t>(e - i);
            n += size >= need;
            largest = std::max(largest, size);
            i = e + 1;
        }
        p.longest = largest;
        if (n == 0) continue;
        if (!alloc_occurrences(&p, n)) return 0x10001;
        int32_t o = 0;
        for (size_t i = 0; i < cliques.size() && o < n;) {
            size_t e = i;
            while (cliques[e] >= 0) ++e;
            const int32_t size = static_cast<int32_t>(e - i);
            bool take;
            if (company) {
                take = size == largest;
            } else {
                int32_t numbers = 0, chars = 0;
                for (size_t m = i; m < e; ++m) (entries[p.candidates[cliques[m]]].kind == 1 ? numbers : chars)++;
                take = numbers >= EntryCeilDiv(wildcards, 2) && chars >= EntryCeilDiv(literals, 2);
            }
            if (take) Fill(p, o++, cliques, i, e);
            i = e + 1;
        }
    }
    return 0;
}

// Whether a code is a mark: ASCII punctuation, the half-width marks
// (full stop, corner brackets, comma, middle dot) and the full-width
// symbols, where a letter or figure is none of these.
bool IsMark(uint16_t code) {
    if (code < 0x80) return code > 0x20 && !((code >= '0' && code <= '9') || ((code | 0x20) >= 'a' && (code | 0x20) <= 'z'));
    return (code >= 0xA1 && code <= 0xA5) || (code >= 0x8140 && code <= 0x81FF);
}

bool InPatterns(const KeywordDataSpec* data, uint16_t w) {
    for (int32_t k = 0; k < data->pattern_count; ++k)
        for (int32_t j = 0; j < data->patterns[k].char_count; ++j)
            if (data->patterns[k].chars[j].code && to_fullwidth_char(data->patterns[k].chars[j].code) == w) return true;
    return false;
}

// Whether a code is a ring: the white circle, the large circle or the
// ideographic zero.
bool IsRing(uint16_t code) { return code == 0x819B || code == 0x81FC || code == 0x815A; }

// The rank of a company name's letter read first as a mark: a condensed
// sans face's r reads as the corner bracket on the keyword page ("Pape｢",
// "B｢ightwater", "Inst｢uments" in Open Sans Condensed Light, the r third
// after both brackets at about the same distance), and the name lost it. A
// later candidate within half as far again as the first that is a letter of
// a pattern is taken; a character read first as a letter or figure, or
// whose first candidate gives no distance, keeps its reading. 0 where there
// is none.
//
// A ring (the white circle, the large circle, the ideographic zero) read
// first is the round capital O of a geometric sans face drawn as a true
// circle: Comfortaa Light's O at 12 points reads "◯" at 206, "○" and "〇"
// after it and "Ｏ" only at 433, and "MarlowOpticsLimited" came back without
// its O. The rings' shapes are the letter's, so their distances say nothing
// of it: past the limit, the first candidate that is no mark is taken still
// where it is an O or an o (either width) of a pattern.
uint16_t LetterUnderMark(const KeywordDataSpec* data, const DocChar* c) {
    if (!IsMark(c->result[0]) || c->result[1] == 0) return 0;
    const uint32_t limit = c->result[1] + c->result[1] / 2u;
    const bool ring = IsRing(c->result[0]);
    bool far = false;
    for (uint16_t q = 1; q < 10 && c->result[2 * q]; ++q) {
        if (c->result[2 * q + 1] > limit) {
            if (!ring) break;
            far = true;
        }
        const uint16_t v = c->result[2 * q];
        if (IsMark(v)) continue;
        const uint16_t w = to_fullwidth_char(v);
        if (far && w != 0x826E && w != 0x828F) return 0;
        return w && InPatterns(data, w) ? q : 0;
    }
    return 0;
}

// Whether a code is a plain stroke: I, l, 1 or the bar, in either width.
bool IsStroke(uint16_t code) {
    switch (code) {
        case 'I': case 'l': case '1': case '|': case 0x8268: case 0x828C: case 0x8250: case 0x8162:
            return true;
        default:
            return false;
    }
}

// The rank of another plain stroke among the later candidates of a stroke
// read first, where that stroke is a letter of a pattern and the one read is
// not the same letter: a plain stroke reads I, l, 1 or the bar by its place
// in the text, and a company name's l read I after a letter the line's case
// pass could not weigh (the r of "Marlow" read as a corner bracket in Open
// Sans Condensed Light: "Ma｢Iow") left the name without it. The character is
// listed once more with that rank; the clique search takes one of the two
// (their boxes are one). 0 where there is none.
uint16_t OtherStroke(const KeywordDataSpec* data, const DocChar* c) {
    if (!IsStroke(c->result[0])) return 0;
    const uint16_t first = to_fullwidth_char(c->result[0]);
    for (uint16_t q = 1; q < 10 && c->result[2 * q]; ++q) {
        const uint16_t v = c->result[2 * q];
        if (!IsStroke(v)) continue;
        const uint16_t w = to_fullwidth_char(v);
        if (w && w != first && InPatterns(data, w)) return q;
    }
    return 0;
}

// The rank of the first later candidate of a box that is neither a stroke nor
// a mark, within half as far again as its first candidate, with that
// candidate's full-width code in *w (0 where it has none); 0 where there is
// no such candidate.
uint16_t FirstLaterLetter(const DocChar* c, uint16_t* w) {
    const uint32_t limit = c->result[1] + c->result[1] / 2u;
    for (uint16_t q = 1; q < 10 && c->result[2 * q]; ++q) {
        if (c->result[2 * q + 1] > limit) break;
        const uint16_t v = c->result[2 * q];
        if (IsStroke(v) || IsMark(v)) continue;
        *w = to_fullwidth_char(v);
        return q;
    }
    return 0;
}

// Whether the box of character i stands as high as a small letter with no
// ascender near it: a letter read a, c, e, m, n, o, r, s, u, v, w, x or z
// among the six characters before or after it in the document's order (the
// characters carry no line here), on the same foot (within a quarter of the
// box's height), at most four heights away, whose top is level with the
// box's (within an eighth of its height). An l, an I, a 1 or a dotted i
// reaches above that top.
bool LevelWithSmallLetter(const DocumentStructure* doc, uint32_t i) {
    const DocChar* c = doc->chars[i];
    const int32_t h = c->box.y2 - c->box.y1;
    if (h <= 0) return false;
    const uint32_t from = i > 6 ? i - 6 : 0, to = std::min(doc->char_count, i + 7);
    for (uint32_t k = from; k < to; ++k) {
        const DocChar* o = doc->chars[k];
        if (!o || k == i) continue;
        const uint16_t v = o->result[0];
        const char a = v < 0x80 ? static_cast<char>(v) : (v >= 0x8281 && v <= 0x829A ? static_cast<char>('a' + (v - 0x8281)) : 0);
        if (!a || !std::strchr("acemnorsuvwxz", a)) continue;
        const int32_t foot = std::abs(static_cast<int32_t>(o->box.y2) - static_cast<int32_t>(c->box.y2));
        const int32_t top = std::abs(static_cast<int32_t>(o->box.y1) - static_cast<int32_t>(c->box.y1));
        const int32_t apart = std::max(static_cast<int32_t>(o->box.x1) - static_cast<int32_t>(c->box.x2),
                                       static_cast<int32_t>(c->box.x1) - static_cast<int32_t>(o->box.x2));
        if (foot * 4 <= h && top * 8 <= h && apart <= 4 * h) return true;
    }
    return false;
}

// The rank of a small letter among the later candidates of a box read first
// as a tall stroke that stands only as high as the small letters beside it:
// a serif face's r at 10 points, its ear short, reads l or I before r (FreeSerif
// "l" at 1,888 and "ｒ" at 1,902; Cardo "I" at 2,119 and "ｒ" at 2,424), and the
// company names lost it ("BightwaterSupplies", "KingsbridgePapeMills",
// "MaowOpticsLimited"). An l, an I or a 1 reaches the capitals' height, so a
// stroke with a letter near it on the same foot at least four thirds its
// height is taken for the small letter among its candidates, where that letter
// is a pattern's, it is not a stroke, and it lies within half as far again as
// the first candidate. A stroke whose top is level with a small letter's near
// it is taken so too, where the capitals beside it are less than four thirds
// its height (Roboto Slab Bold's r at 12 points, "I" at 2,360 and "ｒ" at
// 2,563, 28 pixels high beside an S of 36: "BrightwateSupplies"). The
// character is listed once more with that rank, as for OtherStroke. 0 where
// there is none.
uint16_t SmallLetterUnderStroke(const KeywordDataSpec* data, const DocumentStructure* doc, uint32_t i) {
    const DocChar* c = doc->chars[i];
    if (!IsStroke(c->result[0]) || c->result[1] == 0) return 0;
    const int32_t h = c->box.y2 - c->box.y1;
    if (h <= 0) return 0;
    // The letters near it in the document's order on the same foot (the
    // characters carry no line here).
    bool short_stroke = false;
    const uint32_t from = i > 6 ? i - 6 : 0, to = std::min(doc->char_count, i + 7);
    for (uint32_t k = from; k < to && !short_stroke; ++k) {
        const DocChar* o = doc->chars[k];
        if (!o || k == i) continue;
        const int32_t oh = o->box.y2 - o->box.y1;
        const int32_t foot = std::abs(static_cast<int32_t>(o->box.y2) - static_cast<int32_t>(c->box.y2));
        const int32_t apart = std::max(static_cast<int32_t>(o->box.x1) - static_cast<int32_t>(c->box.x2),
                                       static_cast<int32_t>(c->box.x1) - static_cast<int32_t>(o->box.x2));
        const uint16_t v = o->result[0];
        const bool letter = v < 0x80 && ((v | 0x20) >= 'a' && (v | 0x20) <= 'z');
        short_stroke = letter && foot * 4 <= h && apart <= 4 * h && oh * 3 >= h * 4;
    }
    if (!short_stroke && !LevelWithSmallLetter(doc, i)) return 0;
    uint16_t w = 0;
    const uint16_t q = FirstLaterLetter(c, &w);
    return q && w && InPatterns(data, w) ? q : 0;
}

// The rank of the i among the later candidates of a box read first as a
// plain stroke or a mark that is the piece after an f of one box: a bold
// serif f whose hook runs into the dot of the i after it makes "fi" one
// component, cut at the joint, and the i's piece holds the hook's end over
// its dot (Junicode Two Beta Bold at 12 points reads it "l" at 2,130 and
// "i" third at 2,492, Accanthis ADF Std Bold "]" at 2,365 and "i" fifth at
// 2,544); "Eastfield" lost its i. The piece stands right after the f's box
// and begins on its top row (the cut pieces share the box's top; an i on
// its own stands lower, its dot under the f's hook). The first later
// candidate within half as far again as the first that is neither a stroke
// nor a mark is taken where it is the i (either width) and a pattern's
// letter. The character is listed once more with that rank, as for
// OtherStroke. 0 where there is none.
uint16_t IAfterHookedF(const KeywordDataSpec* data, const DocumentStructure* doc, uint32_t i) {
    const DocChar* c = doc->chars[i];
    if (i == 0 || c->result[1] == 0 || !(IsStroke(c->result[0]) || IsMark(c->result[0]))) return 0;
    const DocChar* f = doc->chars[i - 1];
    if (!f || (f->result[0] != 'f' && f->result[0] != 0x8286)) return 0;
    if (c->box.x1 < f->box.x1 || c->box.x1 > f->box.x2 + 1 || c->box.y1 != f->box.y1) return 0;
    uint16_t w = 0;
    const uint16_t q = FirstLaterLetter(c, &w);
    return q && w == 0x8289 && InPatterns(data, w) ? q : 0;
}

// The rank of the small letter among the later candidates of a box read first
// as an i that stands only as high as the small letters beside it, with no
// dot over it: a bold slab face's r at 10 and 12 points, its ear a short
// round stub, reads "i" before "ｒ" (Roboto Slab Bold "i" at 1,970 and "ｒ"
// fourth at 2,177 at 10 points; "i" at 2,287 and "ｒ" at 2,563 at 12), and the
// company names lost it ("KingsbidgePaperMills", "EastfieldInstuments",
// "MalowOpticsLimited"). An i's dot stands above the small letters' top, so
// a box read i whose top is level with that of a small letter near it on the
// same foot (one with no ascender, read a, c, e, m, n, o, r, s, u, v, w, x or
// z) is taken for the first later candidate within half as far again as the
// first that is neither a stroke, a mark nor the i, where that candidate is a
// pattern's letter. The character is listed once more with that rank, as for
// OtherStroke. 0 where there is none.
uint16_t LetterUnderDotlessI(const KeywordDataSpec* data, const DocumentStructure* doc, uint32_t i) {
    const DocChar* c = doc->chars[i];
    if ((c->result[0] != 'i' && c->result[0] != 0x8289) || c->result[1] == 0) return 0;
    if (!LevelWithSmallLetter(doc, i)) return 0;
    const uint32_t limit = c->result[1] + c->result[1] / 2u;
    for (uint16_t q = 1; q < 10 && c->result[2 * q]; ++q) {
        if (c->result[2 * q + 1] > limit) break;
        const uint16_t v = c->result[2 * q];
        if (IsStroke(v) || IsMark(v) || v == 'i' || v == 0x8289) continue;
        const uint16_t w = to_fullwidth_char(v);
        return w && InPatterns(data, w) ? q : 0;
    }
    return 0;
}

// The rank of the t among the later candidates of a box read first as a
// plain stroke that stands lower than a letter beside it on the same foot: a
// condensed grotesque's t at 10 points, its cross-bar a stub on the stem,
// reads "l" at 1,405 and "ｔ" at 1,420 (the face narrowed from Roboto
// Condensed Bold), and the company names lost every t ("BrighwaerSupplies",
// "MarlowOpicsLimied"). An l stands as high as the ascenders beside it; a t
// stands under them. The t is taken where it is the first later candidate
// within half as far again as the first that is neither a stroke nor a mark,
// and a pattern's letter. 0 where there is none.
uint16_t TUnderStroke(const KeywordDataSpec* data, const DocumentStructure* doc, uint32_t i) {
    const DocChar* c = doc->chars[i];
    if (!IsStroke(c->result[0]) || c->result[1] == 0) return 0;
    const int32_t h = c->box.y2 - c->box.y1;
    if (h <= 0) return 0;
    uint16_t w = 0;
    const uint16_t q = FirstLaterLetter(c, &w);
    if (!q || w != 0x8294 || !InPatterns(data, w)) return 0;
    const uint32_t from = i > 6 ? i - 6 : 0, to = std::min(doc->char_count, i + 7);
    for (uint32_t k = from; k < to; ++k) {
        const DocChar* o = doc->chars[k];
        if (!o || k == i) continue;
        const uint16_t v = o->result[0];
        if (!(v < 0x80 && (v | 0x20) >= 'a' && (v | 0x20) <= 'z')) continue;
        const int32_t foot = std::abs(static_cast<int32_t>(o->box.y2) - static_cast<int32_t>(c->box.y2));
        const int32_t apart = std::max(static_cast<int32_t>(o->box.x1) - static_cast<int32_t>(c->box.x2),
                                       static_cast<int32_t>(c->box.x1) - static_cast<int32_t>(o->box.x2));
        if (foot * 4 <= h && apart <= 4 * h && o->box.y1 < c->box.y1) return q;
    }
    return 0;
}

// The rank of the r among the later candidates of a box read first as a
// corner bracket that stands only as high as the small letters beside it:
// a condensed grotesque's r, its arm a short square stub off the stem, reads
// as the brackets before the letter (a tuning face derived from Roboto
// Condensed Bold, narrowed to a condensed display face's proportions, at 12
// points: "｢" at 739, "『" at 1,013, "「" at 1,387 and "r" at 1,395), past
// the half again of LetterUnderMark, and every company name lost its r
// ("BightwateSupplies", "KingsbidgePapeMills"). The brackets' shapes are
// the r's, so their distances say little of it: where every candidate
// before the first that is no mark is a corner bracket and that one is an r
// (either width) of a pattern within twice the first distance, it is taken.
// A bracket proper reaches above the small letters' top. 0 where there is
// none.
bool IsCornerBracket(uint16_t code) { return code == 0xA2 || code == 0x8175 || code == 0x8177; }

uint16_t RUnderCornerBracket(const KeywordDataSpec* data, const DocumentStructure* doc, uint32_t i) {
    const DocChar* c = doc->chars[i];
    if (!IsCornerBracket(c->result[0]) || c->result[1] == 0) return 0;
    const uint32_t limit = 2u * c->result[1];
    for (uint16_t q = 1; q < 10 && c->result[2 * q]; ++q) {
        if (c->result[2 * q + 1] > limit) return 0;
        const uint16_t v = c->result[2 * q];
        if (IsCornerBracket(v)) continue;
        const uint16_t w = to_fullwidth_char(v);
        if (w != 0x8292 || !InPatterns(data, w)) return 0;
        return LevelWithSmallLetter(doc, i) ? q : 0;
    }
    return 0;
}

}  // namespace

int extract_date_chars(int32_t resolution, const DocumentStructure* doc, KeywordDataSpec* data) {
    NumberTbl& d = data->date_chars;
    OCR_FREE(d.chars);
    OCR_FREE(d.ranks);
    d.chars = d.ranks = nullptr;
    d.count = 0;
    const int32_t t = resolution * 20 / 400;
    kwtext::TrackedList<uint16_t> chars, ranks;
    for (uint32_t i = 0; doc->chars && i < doc->char_count; ++i) {
        const DocChar* c = doc->chars[i];
        if (!c) continue;
        if (c->extent_box.x2 - c->extent_box.x1 < t && c->extent_box.y2 - c->extent_box.y1 < t) continue;
        const uint16_t w = to_fullwidth_char(c->result[0]);
        uint16_t rank = 0;
        bool found = w != 0 && InPatterns(data, w);
        // A departure from the first candidate alone, for company names:
        // see LetterUnderMark, RUnderCornerBracket, OtherStroke,
        // SmallLetterUnderStroke, TUnderStroke, IAfterHookedF and
        // LetterUnderDotlessI.
        if (!found && data->company) found = (rank = LetterUnderMark(data, c)) != 0;
        if (!found && data->company) found = (rank = RUnderCornerBracket(data, doc, i)) != 0;
        if (found && (!chars.Push(static_cast<uint16_t>(i)) || !ranks.Push(rank))) return 0x10001;
        const uint16_t other = data->company ? OtherStroke(data, c) : 0;
        if (other && (!chars.Push(static_cast<uint16_t>(i)) || !ranks.Push(other))) return 0x10001;
        const uint16_t small = data->company ? SmallLetterUnderStroke(data, doc, i) : 0;
        if (small && small != other && (!chars.Push(static_cast<uint16_t>(i)) || !ranks.Push(small))) return 0x10001;
        const uint16_t short_t = data->company ? TUnderStroke(data, doc, i) : 0;
        if (short_t && short_t != other && short_t != small &&
            (!chars.Push(static_cast<uint16_t>(i)) || !ranks.Push(short_t)))
            return 0x10001;
        const uint16_t after_f = data->company ? IAfterHookedF(data, doc, i) : 0;
        if (after_f && after_f != rank && after_f != other && after_f != small &&
            (!chars.Push(static_cast<uint16_t>(i)) || !ranks.Push(after_f)))
            return 0x10001;
        // None of the departures above starts from a box read i.
        const uint16_t dotless = data->company ? LetterUnderDotlessI(data, doc, i) : 0;
        if (dotless && (!chars.Push(static_cast<uint16_t>(i)) || !ranks.Push(dotless))) return 0x10001;
    }
    if (chars.size() == 0) return 0;
    d.chars = static_cast<uint16_t*>(OCR_MALLOC(chars.size() * sizeof(uint16_t)));
    d.ranks = static_cast<uint16_t*>(OCR_MALLOC(chars.size() * sizeof(uint16_t)));
    if (!d.chars || !d.ranks) {
        OCR_FREE(d.chars);
        OCR_FREE(d.ranks);
        d.chars = d.ranks = nullptr;
        return 0x10001;
    }
    std::memcpy(d.chars, chars.data(), chars.size() * sizeof(uint16_t));
    std::memcpy(d.ranks, ranks.data(), ranks.size() * sizeof(uint16_t));
    d.count = static_cast<int32_t>(chars.size());
    return 0;
}

int make_extract_word(const DocumentStructure* doc, KeywordDataSpec* data) {
    OCR_FREE(data->entries);
    data->entries = nullptr;
    data->entry_count = 0;
    if (const int rc = AppendNumbers(data)) return rc;
    return AppendChars(doc, data);
}

int add_extract_word_number(const DocumentStructure*, KeywordDataSpec* data) { return AppendNumbers(data); }

int label_extract_words(const ExtractWordEntry* entries, int32_t entry_count, KeywordPattern* patterns, int32_t count) {
    auto fail = [&]() {
        for (int32_t k = 0; k < count; ++k) free_pattern_candidates(&patterns[k]);
        return 0x10001;
    };
    for (int32_t k = 0; k < count; ++k) {
        KeywordPattern& p = patterns[k];
        free_pattern_candidates(&p);
        for (int32_t c = 0; c < p.char_count; ++c) {
            PatternChar& pc = p.chars[c];
            const uint16_t want = pc.code ? to_fullwidth_char(pc.code) : 0;
            int32_t n = 0;
            for (int32_t e = 0; e < entry_count; ++e) n += to_fullwidth_char(entries[e].code) == want;
            if (n == 0) continue;
            n = std::min(n, 0xFFFF);
            pc.candidates = static_cast<uint16_t*>(OCR_MALLOC(static_cast<size_t>(n) * sizeof(uint16_t)));
            if (!pc.candidates) return fail();
            for (int32_t e = 0; e < entry_count && pc.candidate_count < n; ++e)
                if (to_fullwidth_char(entries[e].code) == want) pc.candidates[pc.candidate_count++] = static_cast<uint16_t>(e);
            p.candidate_total += pc.candidate_count;
        }
        if (!Flatten(p)) return fail();
    }
    return 0;
}

void sort_pattern_candidates(const ExtractWordEntry* entries, KeywordPattern* p) {
    for (int32_t c = 0; c < p->char_count; ++c) {
        PatternChar& pc = p->chars[c];
        std::stable_sort(pc.candidates, pc.candidates + pc.candidate_count,
                         [&](uint16_t a, uint16_t b) { return entries[a].box[1] < entries[b].box[1]; });
    }
    if (!Flatten(*p)) p->candidate_total = 0;
}

int estimate_company(const ExtractWordEntry* entries, int32_t, int32_t resolution, KeywordPattern* patterns,
                     int32_t count, int32_t threshold) {
    return Estimate(entries, resolution, patterns, count, true, threshold);
}

int estimate_date(const ExtractWordEntry* entries, int32_t, int32_t resolution, KeywordPattern* patterns, int32_t count) {
    return Estimate(entries, resolution, patterns, count, false, 0);
}

void fill_company_numbers(KeywordPattern* patterns, int32_t count, const ExtractWordEntry* entries,
                          int32_t entry_count, int32_t resolution) {
    const int32_t G = resolution * 250 / 400;
    auto overlap_y = [](const uint16_t* a, const uint16_t* b) { return b[3] >= a[1] && a[3] >= b[1]; };
    for (int32_t k = 0; k < count; ++k) {
        KeywordPattern& p = patterns[k];
        for (int32_t o = 0; o < p.occurrence_count; ++o) {
            if (p.scores[o] < 1) continue;
            int32_t P = -1, pending = -1;
            for (int32_t c = 0; c < p.char_count && p.scores[o] >= 1; ++c) {
                const int32_t m = p.chars[c].matched_index[o];
                if (p.chars[c].code == 0 && m < 0) {
                    pending = c;
                    continue;
                }
                if (m < 0) continue;
                if (pending >= 0) {
                    const uint16_t* q = entries[m].box;
                    int32_t best = -1, best_gap = 0;
                    for (int32_t e = 0; e < entry_count; ++e) {
                        if (entries[e].kind != 1) continue;
                        const uint16_t* b = entries[e].box;
                        if (b[2] > q[0] || q[0] - b[2] >= G || !overlap_y(b, q)) continue;
                        if (P >= 0 && b[0] < entries[P].box[2]) continue;
                        if (best < 0 || q[0] - b[2] < best_gap) best = e, best_gap = q[0] - b[2];
                    }
                    if (best < 0) {
                        p.scores[o] = -1;
                        break;
                    }
                    p.chars[pending].matched_index[o] = best;
                    pending = -1;
                }
                if (p.chars[c].code) P = m;
            }
            if (p.scores[o] >= 1 && pending >= 0 && P >= 0) {
                const uint16_t* a = entries[P].box;
                int32_t best = -1, best_gap = 0;
                for (int32_t e = 0; e < entry_count; ++e) {
                    if (entries[e].kind != 1) continue;
                    const uint16_t* b = entries[e].box;
                    if (b[0] < a[2] || b[0] - a[2] >= G || !overlap_y(a, b)) continue;
                    if (best < 0 || b[0] - a[2] < best_gap) best = e, best_gap = b[0] - a[2];
                }
                if (best < 0) p.scores[o] = -1;
                else p.chars[pending].matched_index[o] = best;
            }
        }
    }
}

void reject_split_blocks(const DocumentStructure*, KeywordPattern* patterns, int32_t count,
                         const ExtractWordEntry* entries, const NumberTbl* numbers, const int32_t* block_numbers) {
    if (!block_numbers) return;
    for (int32_t k = 0; k < count; ++k) {
        KeywordPattern& p = patterns[k];
        for (int32_t o = 0; o < p.occurrence_count; ++o) {
            if (p.scores[o] <= 0) continue;
            int32_t block = -1;
            for (int32_t c = 0; c < p.char_count; ++c) {
                const int32_t m = p.chars[c].matched_index[o];
                if (m < 0) continue;
                const ExtractWordEntry& e = entries[m];
                const int32_t ch = e.kind == 1 ? (numbers && e.index >= 0 && e.index < numbers->count ? numbers->chars[e.index] : -1)
                                               : e.index;
                if (ch < 0) continue;
                if (block < 0) block = block_numbers[ch];
                else if (block_numbers[ch] != block) p.scores[o] = 0;
            }
        }
    }
}

int set_keyword_area_date(KeywordPattern* patterns, int32_t count, const ExtractWordEntry* entries) {
    for (int32_t k = 0; k < count; ++k) {
        KeywordPattern& p = patterns[k];
        if (p.occurrence_count <= 0) continue;
        OCR_FREE(p.boxes);
        p.boxes = static_cast<uint16_t(*)[4]>(OCR_CALLOC(static_cast<size_t>(p.occurrence_count), 8));
        if (!p.boxes) return 0x10001;
        for (int32_t o = 0; o < p.occurrence_count; ++o) {
            if (p.scores[o] <= 0) continue;
            bool first = true;
            for (int32_t c = 0; c < p.char_count; ++c) {
                const int32_t m = p.chars[c].matched_index[o];
                if (m < 0) continue;
                const uint16_t* b = entries[m].box;
                uint16_t* box = p.boxes[o];
                if (first) std::memcpy(box, b, 8), first = false;
                else box[0] = std::min(box[0], b[0]), box[1] = std::min(box[1], b[1]),
                     box[2] = std::max(box[2], b[2]), box[3] = std::max(box[3], b[3]);
            }
        }
    }
    return 0;
}

namespace {

bool Share(const KeywordPattern& a, int32_t oa, const KeywordPattern& b, int32_t ob) {
    for (int32_t i = 0; i < a.char_count; ++i) {
        const int32_t m = a.chars[i].matched_index[oa];
        if (m < 0) continue;
        for (int32_t j = 0; j < b.char_count; ++j)
            if (b.chars[j].matched_index[ob] == m) return true;
    }
    return false;
}

int32_t FirstLabelGap(const KeywordPattern& p, int32_t o, const ExtractWordEntry* entries) {
    for (int32_t c = 0; c + 1 < p.char_count; ++c) {
        const int32_t a = p.chars[c].matched_index[o], b = p.chars[c + 1].matched_index[o];
        if (a < 0 || b < 0) continue;
        const bool literal_number = p.chars[c].code && !p.chars[c + 1].code;
        const bool number_literal = !p.chars[c].code && p.chars[c + 1].code;
        if (literal_number || number_literal) return entries[b].box[0] - entries[a].box[2];
    }
    return 65535;
}

template <class Loser>
void PrunePairs(KeywordPattern* patterns, int32_t count, Loser loser) {
    for (int32_t k = 0; k < count; ++k)
        for (int32_t o = 0; o < patterns[k].occurrence_count; ++o)
            for (int32_t k2 = k; k2 < count; ++k2)
                for (int32_t o2 = k2 == k ? o + 1 : 0; o2 < patterns[k2].occurrence_count; ++o2) {
                    KeywordPattern& a = patterns[k];
                    KeywordPattern& b = patterns[k2];
                    if (a.scores[o] <= 0 || b.scores[o2] <= 0 || !Share(a, o, b, o2)) continue;
                    if (loser(a, o, b, o2)) a.scores[o] = 0;
                    else b.scores[o2] = 0;
                }
}

}  // namespace

void prune_company_overlaps(KeywordPattern* patterns, int32_t count, const ExtractWordEntry* entries) {
    // true when the first of the two is dropped.
    PrunePairs(patterns, count, [&](const KeywordPattern& a, int32_t o, const KeywordPattern& b, int32_t o2) {
        const int32_t ha = a.boxes[o][3] - a.boxes[o][1], hb = b.boxes[o2][3] - b.boxes[o2][1];
        if (ha >= 2 * hb && ha != hb) return true;
        if (hb >= 2 * ha && ha != hb) return false;
        const int32_t ga = FirstLabelGap(a, o, entries), gb = FirstLabelGap(b, o2, entries);
        return ga > gb;
    });
}

void prune_date_overlaps(KeywordPattern* patterns, int32_t count) {
    PrunePairs(patterns, count, [](const KeywordPattern& a, int32_t o, const KeywordPattern& b, int32_t o2) {
        if (a.scores[o] != b.scores[o2]) return a.scores[o] < b.scores[o2];
        if (a.boxes[o][0] != b.boxes[o2][0]) return a.boxes[o][0] < b.boxes[o2][0];
        if (a.boxes[o][2] != b.boxes[o2][2]) return a.boxes[o][2] > b.boxes[o2][2];
        return false;
    });
}
