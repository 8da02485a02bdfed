#include "ocr/KeyWord/KeywordMatch.h"

#include "ocr/KeyWord/ExtractWordFile.h"
#include "ocr/KeyWord/MaxClique.h"
#include "ocr/KeyWord/NumberSegment.h"
#include "ocr/KeyWord/KeywordText.h"
#include "ocr/KeyWord/TrackedList.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

constexpr int32_t kChunk = 100;
// The recognition candidates a document character holds (code and distance each).
constexpr int kMaxReadRanks = 10;

const OcrBox& MatchBox(const DocumentStructure* doc, int32_t i) { return doc->chars[i]->box; }

void FreeOccurrences(KeywordPattern& p) {
    for (int32_t c = 0; p.chars && c < p.char_count; ++c) {
        OCR_FREE(p.chars[c].matched_index);
        OCR_FREE(p.chars[c].matched_rank);
        p.chars[c].matched_index = p.chars[c].matched_rank = nullptr;
    }
    OCR_FREE(p.occurrence_flags);
    OCR_FREE(p.scores);
    p.occurrence_flags = p.scores = nullptr;
    for (int d = 0; d < 4; ++d) {
        OCR_FREE(p.values[d]);
        OCR_FREE(p.value_boxes[d]);
        p.values[d] = p.value_boxes[d] = nullptr;
    }
    OCR_FREE(p.boxes);
    OCR_FREE(p.boxes2);
    p.boxes = p.boxes2 = nullptr;
    p.occurrence_count = 0;
}

// The pattern character whose candidate range holds the flattened position.
void Compat(const DocumentStructure* doc, const KeywordPattern* pattern, int32_t tolerance, int32_t gap_factor,
            const int32_t* blocks, int32_t* matrix, bool vertical) {
    const int32_t v = pattern->candidate_total;
    std::memset(matrix, 0, static_cast<size_t>(v) * v * sizeof(int32_t));
    int32_t base_i = 0;
    for (int32_t i = 0; i < pattern->char_count; ++i) {
        int32_t base_j = base_i + pattern->chars[i].candidate_count;
        for (int32_t j = i + 1; j < pattern->char_count; ++j) {
            const int32_t k = j - i;
            for (int32_t a = 0; a < pattern->chars[i].candidate_count; ++a) {
                const int32_t ca = pattern->chars[i].candidates[a];
                const OcrBox& A = MatchBox(doc, ca);
                for (int32_t b = 0; b < pattern->chars[j].candidate_count; ++b) {
                    const int32_t cb = pattern->chars[j].candidates[b];
                    if (blocks && blocks[ca] != blocks[cb]) continue;
                    const OcrBox& B = MatchBox(doc, cb);
                    int32_t gap, centre, extent;
                    if (vertical) {
                        if (B.y1 < A.y2) continue;
                        gap = B.y1 - A.y2;
                        centre = std::abs((A.x1 + A.x2) - (B.x1 + B.x2));
                        extent = std::max(A.y2 - A.y1, B.y2 - B.y1);
                    } else {
                        if (B.x1 < A.x2) continue;
                        gap = B.x1 - A.x2;
                        centre = std::abs((A.y1 + A.y2) - (B.y1 + B.y2));
                        extent = std::max(A.x2 - A.x1, B.x2 - B.x1);
                    }
                    if (centre >= 2 * tolerance) continue;
                    if (gap_factor > 0 && gap > k * gap_factor * extent) continue;
                    const int64_t x = base_i + a, y = base_j + b;
                    matrix[x * v + y] = matrix[y * v + x] = 1;
                }
            }
            base_j += pattern->chars[j].candidate_count;
        }
        base_i += pattern->chars[i].candidate_count;
    }
}

int32_t CeilPermille(int32_t permille, int32_t n) { return (permille * n + 999) / 1000; }

bool IsLatin(uint16_t code) { return code && is_latin_code(to_fullwidth_char(code)); }
bool IsHiragana(uint16_t code) { return code >= 0x829F && code <= 0x82F1; }
bool IsKanji(uint16_t code) { return code >= 0x889F && code < 0xF040; }

// Whether one of the character's first three recognition candidates (the
// most the label matching compares) reads as the code.
bool ReadsAs(const DocChar* ch, uint16_t code) {
    const uint16_t want = to_fullwidth_char(code);
    for (int r = 0; r < 3; ++r)
        if (ch->result[2 * r] && to_fullwidth_char(ch->result[2 * r]) == want) return true;
    return false;
}

// Whether the character's line holds ink beside it, within `reach` of it,
// that gave no character: the line's box reaches past it on that side and
// no character of the line stands there (a letter lost in recognition).
bool UnreadInkBeside(const DocumentStructure* doc, const DocChar* ch, bool left, int32_t reach) {
    const DocLine* line = ch->line;
    // The keyword page's characters do not link to their lines; the lines
    // list them.
    for (uint32_t l = 0; !line && doc->lines && l < doc->line_count; ++l)
        for (uint32_t i = 0; doc->lines[l] && i < doc->lines[l]->char_count && !line; ++i)
            if (doc->lines[l]->chars[i] == ch) line = doc->lines[l];
    if (!line) return false;
    const OcrBox& a = ch->box;
    const int32_t ink = left ? a.x1 - line->box.x1 : line->box.x2 - a.x2;
    if (ink <= 0 || ink > reach) return false;
    for (uint32_t i = 0; i < line->char_count; ++i) {
        const OcrBox& b = line->chars[i]->box;
        if (line->chars[i] != ch && (left ? b.x1 + b.x2 < a.x1 + a.x2 : b.x1 + b.x2 > a.x1 + a.x2)) return false;
    }
    return true;
}

// The character standing nearest against `at` on its left (or right) in the
// same line (vertical centres within the tolerance, as the consistency asks
// of a label's letters), and the gap between their facing edges; -1 none.
int32_t Neighbour(const DocumentStructure* doc, int32_t at, bool left, int32_t tolerance, int32_t* gap) {
    const OcrBox& a = MatchBox(doc, at);
    int32_t best = -1;
    for (uint32_t i = 0; i < doc->char_count; ++i) {
        const DocChar* ch = doc->chars[i];
        if (!ch || static_cast<int32_t>(i) == at) continue;
        const OcrBox& b = ch->box;
        if (std::abs((a.y1 + a.y2) - (b.y1 + b.y2)) >= 2 * tolerance) continue;
        if (left ? !(b.x1 + b.x2 < a.x1 + a.x2 && b.x2 <= a.x2) : !(b.x1 + b.x2 > a.x1 + a.x2 && b.x1 >= a.x1))
            continue;
        const int32_t g = left ? a.x1 - b.x2 : b.x1 - a.x2;
        if (best < 0 || g < *gap) best = static_cast<int32_t>(i), *gap = g;
    }
    return best;
}

}  // namespace

void free_pattern_candidates(KeywordPattern* pattern) {
    KeywordPattern& p = *pattern;
    for (int32_t c = 0; p.chars && c < p.char_count; ++c) {
        OCR_FREE(p.chars[c].candidates);
        OCR_FREE(p.chars[c].ranks);
        p.chars[c].candidates = nullptr;
        p.chars[c].ranks = nullptr;
        p.chars[c].candidate_count = 0;
    }
    OCR_FREE(p.candidates);
    OCR_FREE(p.ranks);
    p.candidates = nullptr;
    p.ranks = nullptr;
    p.candidate_total = 0;
}

int32_t pattern_char_of_position(const KeywordPattern* pattern, int32_t position) {
    const KeywordPattern& p = *pattern;
    int32_t end = 0;
    for (int32_t c = 0; c < p.char_count; ++c) {
        end += p.chars[c].candidate_count;
        if (position < end) return c;
    }
    return -1;
}

bool alloc_occurrences(KeywordPattern* p, int32_t n) {
    FreeOccurrences(*p);
    if (n <= 0) return true;
    auto ints = [n]() { return static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(int32_t))); };
    bool ok = (p->occurrence_flags = ints()) && (p->scores = ints());
    for (int d = 0; ok && d < 4; ++d) ok = (p->values[d] = ints()) && (p->value_boxes[d] = ints());
    for (int32_t c = 0; ok && c < p->char_count; ++c)
        ok = (p->chars[c].matched_index = ints()) && (p->chars[c].matched_rank = ints());
    if (!ok) {
        FreeOccurrences(*p);
        return false;
    }
    for (int d = 0; d < 4; ++d)
        for (int32_t o = 0; o < n; ++o) p->values[d][o] = -1;
    for (int32_t c = 0; c < p->char_count; ++c)
        for (int32_t o = 0; o < n; ++o) p->chars[c].matched_index[o] = -1;
    p->occurrence_count = n;
    return true;
}

void clear_pattern_results(KeywordPattern* pattern) {
    free_pattern_candidates(pattern);
    FreeOccurrences(*pattern);
    pattern->longest = 0;
}

namespace {

// A ring read for a label's capital O. On the half-resolution keyword page
// a serif face's O is a plain ring: the O of "TOTAL" in DejaVu Serif and the
// row's O of "ORDER" in FreeSerif read "○" first, "◎" or "◯" next and O
// fourth or not at all, beyond the two candidates the item words compare,
// so the label kept too few letters or only a title's "ORDER" held it. On
// the full page a geometric sans face's round O reads "〇", "◯", "○", the
// letter only fourth, so the word extraction's labels (the logical trees'
// item words, which ask a Latin label whole) lost ORDER and TOTAL on every
// page. Both take such a ring as the O (a departure from the plain
// comparison of candidates). A ring is no character of these forms' labels
// or values.
bool RingForO(uint16_t want, uint16_t read) {
    if (want != to_fullwidth_char('O')) return false;
    const uint16_t w = to_fullwidth_char(read);
    return w == 0x819B || w == 0x81FC || w == 0x819D || w == 0x815A;  // ○ ◯ ◎ 〇
}

// The other case of a full-width Latin letter (Ａ-Ｚ, ａ-ｚ); 0 for any other
// code.
uint16_t OtherCase(uint16_t fullwidth) {
    if (fullwidth >= 0x8260 && fullwidth <= 0x8279) return static_cast<uint16_t>(fullwidth + 0x21);
    if (fullwidth >= 0x8281 && fullwidth <= 0x829A) return static_cast<uint16_t>(fullwidth - 0x21);
    return 0;
}

// Whether a full-width Latin letter's small form is its capital's shape made
// smaller (C O S U V W X Z), so that a reading in the other case is the same
// shape read.
bool CasesShareShape(uint16_t fullwidth) {
    const uint16_t capital = fullwidth >= 0x8281 && fullwidth <= 0x829A ? static_cast<uint16_t>(fullwidth - 0x21) : fullwidth;
    switch (capital - 0x8260) {
        case 'C' - 'A': case 'O' - 'A': case 'S' - 'A': case 'U' - 'A':
        case 'V' - 'A': case 'W' - 'A': case 'X' - 'A': case 'Z' - 'A': return true;
        default: return false;
    }
}

int LabelChars(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count, int ranks, bool item_words) {
    const int32_t n = static_cast<int32_t>(doc->char_count);
    auto fail = [&]() {
        for (int32_t k = 0; k < count; ++k) free_pattern_candidates(&patterns[k]);
        return 0x10001;
    };
    for (int32_t k = 0; k < count; ++k) {
        KeywordPattern& p = patterns[k];
        free_pattern_candidates(&p);
        for (int32_t c = 0; c < p.char_count; ++c) {
            PatternChar& pc = p.chars[c];
            const uint16_t want = to_fullwidth_char(pc.code);
            // The keyword export's item words compare a Latin letter through
            // three candidates, as the extended extraction's mode 4 does (a
            // departure from the two of the keyword flow): in DejaVu Serif at
            // 12 points the T of "TAX" reads "I", "Ｉ", then "Ｔ", its A a kanji
            // with no A among its candidates, so the label kept one letter of
            // three and was lost. A kana or kanji label compares two, as before.
            const int compared = item_words && IsLatin(pc.code) ? 3 : ranks;
            // A Latin letter is also matched by its other case among the
            // compared candidates (a departure from comparing the codes as
            // they stand): the O of "ORDER" in a bold serif face at 10 points
            // reads "０", then "o", the capital only third, so the letter was
            // no candidate and the label, which the trees ask whole, was lost
            // with its value. In the keyword export the same O (condensed
            // bold sans faces at 10 points on the half-resolution page: "0",
            // "０", "o" or "0", "o", "０") left "?RDER", whose misread O,
            // outside the label's box, then stood on the way to the order
            // number below it. Only the case of a letter is let go, among the
            // first two compared candidates; the count of compared candidates
            // is as before.
            const uint16_t other = OtherCase(want);
            kwtext::TrackedList<uint16_t> found;
            kwtext::TrackedList<int32_t> found_ranks;
            for (int32_t i = 0; i < n && found.size() < 0xFFFF; ++i) {
                const DocChar* ch = doc->chars[i];
                if (!ch) continue;
                // A candidate that only repeats the one before it in its
                // other width (a zero read "0" then "０") is the same reading
                // and takes no rank of its own: the next candidate is compared
                // in its place, so a letter O read "0", "０", "O" is still
                // compared as O. Compared as the full-width form, the repeat
                // could never match where its twin did not. The keyword
                // export's item words skip repeats for a Latin letter only
                // (its kana and kanji compare their ranks as they stand).
                const bool skip_repeats = !item_words || IsLatin(pc.code);
                int tried = 0;
                for (int r = 0; r < kMaxReadRanks && tried < compared; ++r) {
                    const uint16_t raw = ch->result[2 * r];
                    if (skip_repeats && r > 0 && (raw == 0 || raw == kDocCodeEndOfList)) break;
                    if (skip_repeats && r > 0 && to_fullwidth_char(raw) == to_fullwidth_char(ch->result[2 * r - 2]))
                        continue;
                    ++tried;
                    const uint16_t read = to_fullwidth_char(raw);
                    // The other case is taken among the first two compared
                    // candidates; the keyword export's third compares as it
                    // stands (a digit 1 read "１", "i", "ｌ" is no L), and the
                    // export takes it only for a character read first as no
                    // letter, whose shape was misread (the O read as a zero
                    // first): a word of small letters is no label of
                    // capitals ("per" of "Paper", its p read "D" third, took
                    // a sum on the English list for the ORDER it never prints).
                    // The export folds only a letter whose two cases share
                    // one shape (an O read "0", then "o"): a digit 1 read "1",
                    // then "l", is no L (DkgHandwriting at 10 points: the
                    // TOTAL's T and a 1 of its sum took "TEL", which the
                    // English invoice never prints, with a value).
                    const bool folded = other && tried <= 2 && read == other &&
                                        (!item_words || (!IsLatin(ch->result[0]) && CasesShareShape(want)));
                    if (read != want && !folded && !RingForO(want, raw)) continue;
                    if (!found.Push(static_cast<uint16_t>(i)) || !found_ranks.Push(r)) return fail();
                    break;
                }
            }
            if (found.size() == 0) continue;
            pc.candidates = static_cast<uint16_t*>(OCR_MALLOC(found.size() * sizeof(uint16_t)));
            pc.ranks = static_cast<int32_t*>(OCR_MALLOC(found.size() * sizeof(int32_t)));
            if (!pc.candidates || !pc.ranks) return fail();
            std::memcpy(pc.candidates, found.data(), found.size() * sizeof(uint16_t));
            std::memcpy(pc.ranks, found_ranks.data(), found.size() * sizeof(int32_t));
            pc.candidate_count = static_cast<uint16_t>(found.size());
            p.candidate_total += pc.candidate_count;
        }
        if (p.candidate_total == 0) continue;
        p.candidates = static_cast<uint16_t*>(OCR_MALLOC(static_cast<size_t>(p.candidate_total) * sizeof(uint16_t)));
        p.ranks = static_cast<int32_t*>(OCR_MALLOC(static_cast<size_t>(p.candidate_total) * sizeof(int32_t)));
        if (!p.candidates || !p.ranks) return fail();
        int32_t at = 0;
        for (int32_t c = 0; c < p.char_count; ++c) {
            for (int32_t j = 0; j < p.chars[c].candidate_count; ++j, ++at) {
                p.candidates[at] = p.chars[c].candidates[j];
                p.ranks[at] = p.chars[c].ranks[j];
            }
        }
    }
    return 0;
}

}  // namespace

int label_pattern_chars(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count, int32_t mode) {
    return LabelChars(doc, patterns, count, mode == 4 ? 3 : 2, false);
}

int label_item_word_chars(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count) {
    return LabelChars(doc, patterns, count, 2, true);
}

void compat_horizontal(const DocumentStructure* doc, const KeywordPattern* pattern, int32_t tolerance,
                       int32_t gap_factor, const int32_t* block_numbers, int32_t* matrix) {
    Compat(doc, pattern, tolerance, gap_factor, block_numbers, matrix, false);
}
void compat_vertical(const DocumentStructure* doc, const KeywordPattern* pattern, int32_t tolerance,
                     int32_t gap_factor, const int32_t* block_numbers, int32_t* matrix) {
    Compat(doc, pattern, tolerance, gap_factor, block_numbers, matrix, true);
}

int estimate_consistency(const DocumentStructure* doc, int32_t resolution, KeywordPattern* patterns, int32_t count,
                         const int32_t* block_numbers, int32_t vertical, int32_t threshold) {
    const int32_t tolerance = resolution * 20 / 400;
    for (int32_t k = 0; k < count; ++k) {
        KeywordPattern& p = patterns[k];
        FreeOccurrences(p);
        p.longest = 0;
        const int32_t v = p.candidate_total;
        if (v <= 0) continue;
        auto* matrix = static_cast<int32_t*>(OCR_MALLOC(static_cast<size_t>(v) * v * sizeof(int32_t)));
        auto* sub = static_cast<int32_t*>(OCR_MALLOC(static_cast<size_t>(kChunk) * kChunk * sizeof(int32_t)));
        auto* order = static_cast<int32_t*>(OCR_MALLOC(static_cast<size_t>(v) * sizeof(int32_t)));
        kwtext::Held h1(matrix), h2(sub), h3(order);
        if (!matrix || !sub || !order) return 0x10001;
        (vertical ? compat_vertical : compat_horizontal)(doc, &p, tolerance, 0, block_numbers, matrix);
        // Candidates by text block (stable), each block sorted when large.
        for (int32_t i = 0; i < v; ++i) order[i] = i;
        auto block_of = [&](int32_t pos) { return block_numbers ? block_numbers[p.candidates[pos]] : 0; };
        std::stable_sort(order, order + v, [&](int32_t a, int32_t b) { return block_of(a) < block_of(b); });
        kwtext::TrackedList<int32_t> cliques;  // positions, each clique ended by -1
        for (int32_t start = 0; start < v;) {
            int32_t end = start;
            while (end < v && block_of(order[end]) == block_of(order[start])) ++end;
            if (end - start > kChunk) {
                std::stable_sort(order + start, order + end, [&](int32_t a, int32_t b) {
                    const OcrBox& A = MatchBox(doc, p.candidates[a]);
                    const OcrBox& B = MatchBox(doc, p.candidates[b]);
                    return vertical ? A.x1 < B.x1 : A.y1 < B.y1;
                });
            }
            for (int32_t c0 = start; c0 < end; c0 += kChunk) {
                const int32_t m = std::min(kChunk, end - c0);
                for (int32_t i = 0; i < m; ++i)
                    for (int32_t j = 0; j < m; ++j)
                        sub[i * m + j] = matrix[static_cast<int64_t>(order[c0 + i]) * v + order[c0 + j]];
                int32_t n_rows = 0;
                int32_t* rows = nullptr;
                if (find_max_cliques(m, sub, &n_rows, &rows, kCliqueLimit)) return 0x10001;
                kwtext::Held hr(rows);
                for (int32_t r = 0; r < n_rows; ++r) {
                    const int32_t* row = rows + static_cast<int64_t>(r) * (m + 1);
                    for (int32_t i = 0; row[i] >= 0; ++i)
                        if (!cliques.Push(order[c0 + row[i]])) return 0x10001;
                    if (!cliques.Push(-1)) return 0x10001;
                }
            }
            start = end;
        }
        const int32_t h = std::max(1, CeilPermille(threshold, p.char_count));
        int32_t longest = 0, at_longest = 0, at_least_h = 0;
        for (size_t i = 0; i < cliques.size();) {
            size_t e = i;
            while (cliques[e] >= 0) ++e;
            const int32_t size = static_cast<int32_t>(e - i);
            if (size > longest) {
                longest = size;
                at_longest = 0;
            }
            if (size == longest) ++at_longest;
            if (size >= h) ++at_least_h;
            i = e + 1;
        }
        p.longest = longest;
        if (longest == 0) continue;
        const int32_t occurrences = std::max(at_longest, at_least_h);
        if (!alloc_occurrences(&p, occurrences)) return 0x10001;
        const int32_t need = std::min(longest, h);
        int32_t o = 0;
        for (size_t i = 0; i < cliques.size() && o < occurrences;) {
            size_t e = i;
            while (cliques[e] >= 0) ++e;
            if (static_cast<int32_t>(e - i) >= need) {
                for (size_t m = i; m < e; ++m) {
                    const int32_t pos = cliques[m];
                    const int32_t c = pattern_char_of_position(&p, pos);
                    if (c < 0 || p.chars[c].matched_index[o] >= 0) continue;
                    p.chars[c].matched_index[o] = p.candidates[pos];
                    p.chars[c].matched_rank[o] = p.ranks ? p.ranks[pos] : 0;
                    ++p.scores[o];
                }
                p.occurrence_flags[o] = 1;
                ++o;
            }
            i = e + 1;
        }
    }
    return 0;
}

void reject_short_matches(KeywordPattern* patterns, int32_t count, int32_t minimum, int32_t permille) {
    for (int32_t k = 0; k < count; ++k) {
        KeywordPattern& p = patterns[k];
        for (int32_t o = 0; o < p.occurrence_count; ++o) {
            const int32_t s = p.scores[o];
            if (s <= 0) continue;
            if ((p.char_count > minimum && s <= minimum) || s < CeilPermille(permille, p.char_count)) p.scores[o] = 0;
        }
    }
}

void reject_intruded_matches(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count, int32_t vertical,
                             int32_t region_required) {
    for (int32_t k = 0; k < count; ++k) {
        KeywordPattern& p = patterns[k];
        for (int32_t o = 0; o < p.occurrence_count; ++o) {
            if (p.scores[o] < 1) continue;
            int32_t prev = -1, skipped = 0;
            bool rejected = false;
            for (int32_t c = 0; c < p.char_count && !rejected; ++c) {
                const int32_t cur = p.chars[c].matched_index[o];
                if (cur < 0) {
                    if (prev >= 0) ++skipped;
                    continue;
                }
                if (prev >= 0) {
                    const OcrBox& P = MatchBox(doc, prev);
                    const OcrBox& Q = MatchBox(doc, cur);
                    int32_t x1, y1, x2, y2;
                    const bool down = vertical && P.y2 < Q.y1;
                    if (down) {
                        x1 = std::min(P.x1, Q.x1), x2 = std::max(P.x2, Q.x2), y1 = P.y2, y2 = Q.y1;
                    } else {
                        x1 = P.x2, x2 = Q.x1, y1 = std::min(P.y1, Q.y1), y2 = std::max(P.y2, Q.y2);
                    }
                    int32_t foreign = 0;
                    for (uint32_t i = 0; i < doc->char_count; ++i) {
                        const DocChar* ch = doc->chars[i];
                        if (!ch) continue;
                        const OcrBox& b = ch->box;
                        if (!(b.x1 < x2 && b.x2 > x1 && b.y1 < y2 && b.y2 > y1)) continue;
                        bool matched = false;
                        for (int32_t m = 0; m < p.char_count && !matched; ++m)
                            matched = p.chars[m].matched_index[o] == static_cast<int32_t>(i);
                        if (matched) continue;
                        if (down) {
                            if (!(b.y1 > y1 && b.y2 < y2)) continue;
                            const int32_t in = std::min<int32_t>(b.x2, x2) - std::max<int32_t>(b.x1, x1);
                            if (4 * in < 3 * (b.x2 - b.x1)) continue;
                        } else if (!(b.x1 > x1 && b.x2 < x2)) {
                            continue;
                        }
                        if (region_required && !ch->block) continue;
                        ++foreign;
                    }
                    if ((skipped == 0 && foreign > 0) || foreign > 3 + skipped) rejected = true;
                }
                prev = cur;
                skipped = 0;
            }
            if (rejected) p.scores[o] = 0;
        }
    }
}

void reject_irregular_pitch(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
        KeywordPattern& p = patterns[k];
        for (int32_t o = 0; o < p.occurrence_count; ++o) {
            int32_t prev = -1, prev_pos = -1, d = 0, matched = 0;
            bool have_pitch = false;
            bool reject = p.char_count == 0;
            for (int32_t c = 0; c < p.char_count && !reject; ++c) {
                const int32_t cur = p.chars[c].matched_index[o];
                if (cur < 0) continue;
                ++matched;
                if (prev >= 0) {
                    const OcrBox& P = MatchBox(doc, prev);
                    const OcrBox& Q = MatchBox(doc, cur);
                    if (!(Q.y2 >= P.y1 && P.y2 >= Q.y1)) {
                        reject = true;
                        break;
                    }
                    const int32_t n = c - prev_pos;
                    const int32_t f = ((Q.x1 + Q.x2) - (P.x1 + P.x2)) / (2 * n);
                    // The first pitch has nothing to be compared with.
                    if (have_pitch) {
                        if (f < d) {
                            if ((f > 0 && 2.1 * f < d) || (f == 0 && d > 2.1)) reject = true;
                        } else if ((d > 0 && 2.1 * d < f) || (d == 0 && f > 2.1)) {
                            reject = true;
                        }
                    }
                    d = f;
                    have_pitch = true;
                }
                prev = cur;
                prev_pos = c;
            }
            if (reject || matched == 0) p.scores[o] = 0;
        }
    }
}

void reject_mixed_blocks(const DocumentStructure*, KeywordPattern* patterns, int32_t count,
                         const int32_t* block_numbers) {
    if (!block_numbers) return;
    for (int32_t k = 0; k < count; ++k) {
        KeywordPattern& p = patterns[k];
        for (int32_t o = 0; o < p.occurrence_count; ++o) {
            if (p.scores[o] < 1) continue;
            int32_t block = -1;
            for (int32_t c = 0; c < p.char_count; ++c) {
                const int32_t m = p.chars[c].matched_index[o];
                if (m < 0) continue;
                if (block < 0) block = block_numbers[m];
                else if (block_numbers[m] != block) p.scores[o] = 0;
            }
        }
    }
}

namespace {

// The characters of the page standing between two characters of a line:
// right of the first, left of the second, and overlapping both vertically.
// With `width`, their summed width too.
int32_t CharsBetween(const DocumentStructure* doc, int32_t a, int32_t b, int32_t* width = nullptr,
                     int32_t* span = nullptr) {
    const OcrBox& A = MatchBox(doc, a);
    const OcrBox& B = MatchBox(doc, b);
    int32_t n = 0, w = 0, left = 0, right = -1;
    for (uint32_t i = 0; i < doc->char_count; ++i) {
        const DocChar* ch = doc->chars[i];
        if (!ch || static_cast<int32_t>(i) == a || static_cast<int32_t>(i) == b) continue;
        const OcrBox& c = ch->box;
        const int32_t mid = (c.x1 + c.x2) / 2;
        if (mid > A.x2 && mid < B.x1 && c.y2 >= A.y1 && c.y1 <= A.y2 && c.y2 >= B.y1 && c.y1 <= B.y2) {
            left = n ? std::min<int32_t>(left, c.x1) : c.x1;
            right = std::max<int32_t>(right, c.x2);
            ++n;
            w += c.x2 - c.x1 + 1;
        }
    }
    if (width) *width = w;
    if (span) *span = n ? right - left + 1 : 0;
    return n;
}

bool IsCapital(uint16_t code) {
    const uint16_t w = to_fullwidth_char(code);
    return w >= 0x8260 && w <= 0x8279;
}

// True when the pattern has characters and every one's code passes `test`.
bool EveryCode(const KeywordPattern& p, bool (*test)(uint16_t)) {
    if (p.char_count <= 0) return false;
    for (int32_t c = 0; c < p.char_count; ++c)
        if (!test(p.chars[c].code)) return false;
    return true;
}

// Whether a small letter stands among an occurrence's letters, from its
// first matched character to its last: a character (matched or in a missing
// letter's place) whose top lies lower than the highest matched letter's by
// more than a fifth of their height. Capitals share their top within a pixel
// or two; a small letter's top lies about a third of the height lower.
bool SmallLetterAmong(const DocumentStructure* doc, const OcrBox& a, const OcrBox& b, int32_t top, int32_t height) {
    for (uint32_t i = 0; i < doc->char_count; ++i) {
        const DocChar* ch = doc->chars[i];
        if (!ch) continue;
        const OcrBox& c = ch->box;
        const int32_t mid = (c.x1 + c.x2) / 2;
        if (mid < a.x1 || mid > b.x2 || c.y2 < a.y1 || c.y1 > a.y2 || c.y2 < b.y1 || c.y1 > b.y2) continue;
        if (5 * (c.y1 - top) > height) return true;
    }
    return false;
}

bool OneOfCodes(uint16_t code, std::initializer_list<uint16_t> codes) {
    const uint16_t w = to_fullwidth_char(code);
    for (uint16_t c : codes)
        if (w == to_fullwidth_char(c)) return true;
    return false;
}

// The word that goes on from a partial label's matched end, from the
// character `n` beside it outward, taken as that label's own missing letters
// misread: it ends (a word space or nothing after it) within as many
// characters as the label has letters left past the end, and one of them
// reads as neither letter nor digit. Its characters, nearest the end first,
// are put in `run`; false where the word is no such misreading. In Linux
// Libertine Display the T of "DATE" reads "I" with the right half of its bar
// joined to the E as one kanji ("DAI氾"); the label kept "DA", and the word
// after it, a letter then a kanji, dropped it as part of a longer word; read
// "DAT氾", the label stayed but its kanji, outside its box, blocked the way
// to the value. A word of letters only (the "F" of "FAX" before TAX's "AX")
// still drops the match. Ink after the word that gave no character may be a lost letter
// while the word is shorter than the label's rest; once it has a character
// for each letter left, such ink is the label's colon, lost in recognition.
bool MisreadLabelEnd(const DocumentStructure* doc, int32_t n, bool left, int32_t letters_left, int32_t tolerance,
                     int32_t spacing, int32_t height, kwtext::TrackedList<int32_t>& run) {
    run.Clear();
    bool mark = false;
    for (int32_t at = n;;) {
        if (static_cast<int32_t>(run.size()) >= letters_left || !run.Push(at)) return false;
        const uint16_t code = doc->chars[at]->result[0];
        mark = mark || !(IsLatin(code) || is_digit_code(to_fullwidth_char(code)));
        int32_t gap = 0;
        const int32_t next = Neighbour(doc, at, left, tolerance, &gap);
        if (next < 0 || gap > spacing)
            return mark && (static_cast<int32_t>(run.size()) == letters_left ||
                            !UnreadInkBeside(doc, doc->chars[at], left, spacing + height));
        // A colon after the label ends it as a word space does: in a
        // schoolbook serif face at 11 points the colon after "TOTAL" stands
        // closer than a word space to the L, which reads as a kanji; counted
        // as the word's, it made the word longer than the label's one letter
        // left, the kanji stayed outside the label and blocked the way to
        // the total.
        if (!left && OneOfCodes(doc->chars[next]->result[0], {':', ';', 0x8146, 0x8147})) return mark;
        at = next;
    }
}

// Whether the character reads as the stem of a missing T: the recogniser
// cut the bar of a T set close to the next letter (the "TE" of "TEL" in
// Linux Libertine at 13 points) and read the stem left standing alone as
// "I" (or "l", "1"), with no T among its candidates. A stem that reads as
// another capital among its first three candidates is that letter, its bars
// read poorly: the F of "FAX" read "I", then "F", gave TAX the fax number of
// a card that prints no TAX.
bool StemOfCutT(const DocChar* ch, uint16_t missing) {
    if (to_fullwidth_char(missing) != to_fullwidth_char('T')) return false;
    const uint16_t read = to_fullwidth_char(ch->result[0]);
    if (read != to_fullwidth_char('I') && read != to_fullwidth_char('l') && read != to_fullwidth_char('1')) return false;
    for (int r = 1; r < 3; ++r) {
        const uint16_t other = ch->result[2 * r];
        if (other == 0 || other == kDocCodeEndOfList) break;
        if (IsCapital(other) && to_fullwidth_char(other) != to_fullwidth_char('I')) return false;
    }
    return true;
}

// Whether the character `n`, standing in the place of a partial label's
// missing end letter, is that letter read as the label's other place of the
// same letter is read: the letter occurs again inside the label, missing
// there too, and the one character standing in that inner place between its
// matched neighbours shares a reading with `n` among their first three
// candidates. In a schoolbook serif face at 12 points both R's of "ORDER"
// read "E" on the half-resolution keyword page ("OEDEE"): the label kept
// "O?DE?", and the last R, a letter that does not read as R, dropped it as
// part of a longer word, and the key's value with it. A letter read once
// (the "F" of "FAX" before TAX's "AX") gives no such second reading.
// Where `closed` (the label's colon follows `n`), the inner place read
// right counts too, through the character matched there: at 9 points the
// same face reads "ORDEE:", the first R "R", "R", "H" and the last "E",
// "E", "H" (their shared "H" the R's bowl and leg read as bars at half
// resolution), and the order number was lost the same way. Without the
// colon the order form's title "PURCHASE ORDE" and a B that shares the
// first R's "E" would take the label from its row, which has no value
// beside the title. A departure from the rejections, as the inner
// misreading is.
bool MisreadAsItsTwin(const DocumentStructure* doc, const KeywordPattern& p, int32_t o, int32_t n, int32_t missing,
                      bool closed) {
    const uint16_t want = to_fullwidth_char(p.chars[missing].code);
    for (int32_t c = 1; c + 1 < p.char_count; ++c) {
        if (c == missing || to_fullwidth_char(p.chars[c].code) != want) continue;
        if (const int32_t m = p.chars[c].matched_index[o]; m >= 0) {
            if (!closed) continue;
            for (int r = 0; r < 3; ++r) {
                const uint16_t read = doc->chars[m]->result[2 * r];
                if (read && read != kDocCodeEndOfList && ReadsAs(doc->chars[n], read)) return true;
            }
            continue;
        }
        const int32_t before = p.chars[c - 1].matched_index[o], after = p.chars[c + 1].matched_index[o];
        if (before < 0 || after < 0 || CharsBetween(doc, before, after) != 1) continue;
        const OcrBox& A = MatchBox(doc, before);
        const OcrBox& B = MatchBox(doc, after);
        for (uint32_t i = 0; i < doc->char_count; ++i) {
            const DocChar* ch = doc->chars[i];
            if (!ch || static_cast<int32_t>(i) == before || static_cast<int32_t>(i) == after) continue;
            const OcrBox& b = ch->box;
            const int32_t mid = (b.x1 + b.x2) / 2;
            if (!(mid > A.x2 && mid < B.x1 && b.y2 >= A.y1 && b.y1 <= A.y2 && b.y2 >= B.y1 && b.y1 <= B.y2)) continue;
            for (int r = 0; r < 3; ++r) {
                const uint16_t read = ch->result[2 * r];
                if (read && read != kDocCodeEndOfList && ReadsAs(doc->chars[n], read)) return true;
            }
            break;
        }
    }
    return false;
}

}  // namespace

// A label matched in part within a longer word ("TE" of "DATE", "AX" of
// "FAX") is no label: with the whole label not on the page the consistency
// keeps the partial matches, and the minimum match lets two characters of
// three through, so a left-out key took the neighbouring word's value. The
// match is part of another word when, at the spacing of a word's letters
// beside its first or last matched character, stands a letter where the
// label has no character left; or, where the label's end character is
// missing, a letter that does not read as that character, or ink of the
// line that gave no character at all. A label misread inside ("TFL",
// "T0TAL"), or at an end as a mark that is no letter, or lost with no ink
// left, stays; so does one whose end reads as a short word with a mark in
// it, no longer than the letters missing there (MisreadLabelEnd), and that
// word's characters become the label's. A mark as tall as the label's
// letters before its first matched letter is another word's letter ("#AX"
// of a misread "FAX" is no TAX, "#TE" of a misread "DATE" no TEL).
void reject_partials_inside_words(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count,
                                  int32_t resolution) {
    const int32_t tolerance = resolution * 20 / 400;
    kwtext::TrackedList<int32_t> run_left, run_right;
    for (int32_t k = 0; k < count; ++k) {
        KeywordPattern& p = patterns[k];
        if (!EveryCode(p, IsLatin)) {
            // A Japanese label read in part stands in one run of characters:
            // two of its matched characters further apart than two heights,
            // and two more for each character missing between them, are two
            // words' ("注" of a 合計 misread "合注" beside its cell's amount
            // whose first digit reads "文" is no 注文番号).
            for (int32_t o = 0; o < p.occurrence_count; ++o) {
                if (p.scores[o] <= 0 || p.scores[o] >= p.char_count) continue;
                int32_t height = 0;
                for (int32_t c = 0; c < p.char_count; ++c)
                    if (const int32_t m = p.chars[c].matched_index[o]; m >= 0)
                        height = std::max(height, MatchBox(doc, m).y2 - MatchBox(doc, m).y1 + 1);
                // A label of kanji read in part from its first character, with
                // a hiragana standing against that character on its left
                // (within half its height), is a word of a sentence: a label
                // begins its cell or line, a sentence's kanji follow its kana.
                // In a heavy display gothic the order form's closing line
                // "以上の通り注文いたします。" read its い as "L" and "k" (no kana
                // after "注文" for the rule of reject_labels_before_kana), and
                // "注文" after "り" took a figure read from the line's kana for
                // the order number of a form that prints none. The honorific
                // prefixes ご and お stand before a label's noun ("ご注文番号")
                // and are kept. A departure from the matching's minimum share,
                // as the other rejections of this function are.
                if (IsKanji(p.chars[0].code) && p.chars[0].matched_index[o] >= 0) {
                    const int32_t m = p.chars[0].matched_index[o];
                    int32_t gap = 0;
                    const int32_t n = Neighbour(doc, m, true, tolerance, &gap);
                    const uint16_t read = n >= 0 ? doc->chars[n]->result[0] : 0;
                    const bool prefix = read == 0x82B2 || read == 0x82A8;  // ご, お
                    if (n >= 0 && gap <= height / 2 && IsHiragana(read) && !prefix) {
                        p.scores[o] = 0;
                        continue;
                    }
                }
                for (int32_t c = 0, prev = -1; c < p.char_count; ++c) {
                    const int32_t m = p.chars[c].matched_index[o];
                    if (m < 0) continue;
                    if (prev >= 0 && MatchBox(doc, m).x1 - MatchBox(doc, p.chars[prev].matched_index[o]).x2 >
                                         height * 2 * (c - prev)) {
                        p.scores[o] = 0;
                        break;
                    }
                    prev = c;
                }
            }
            continue;
        }
        for (int32_t o = 0; o < p.occurrence_count; ++o) {
            if (p.scores[o] <= 0 || p.scores[o] >= p.char_count) continue;
            int32_t first = -1, last = -1, height = 0;
            for (int32_t c = 0; c < p.char_count; ++c) {
                const int32_t m = p.chars[c].matched_index[o];
                if (m < 0) continue;
                if (first < 0) first = c;
                last = c;
                height = std::max(height, MatchBox(doc, m).y2 - MatchBox(doc, m).y1 + 1);
            }
            if (first < 0) continue;
            // A label's letters stand less than a letter height apart, and
            // each missing letter between two matched ones allows two heights
            // more (its own place and its gaps): matched letters further
            // apart belong to two words (TEL's "E" the end
            // of "DATE", its "L" the date's first digit in a handwriting
            // face), and such an occurrence is no label. Were it kept, it
            // would take the date, and as the larger share of its label it
            // would push aside the DATE label read in part on the same "E".
            bool apart = false;
            for (int32_t c = first, prev = -1; c <= last && !apart; ++c) {
                const int32_t m = p.chars[c].matched_index[o];
                if (m < 0) continue;
                if (prev >= 0)
                    apart = MatchBox(doc, m).x1 - MatchBox(doc, p.chars[prev].matched_index[o]).x2 >
                            height * (1 + 2 * (c - prev - 1));
                prev = c;
            }
            // A missing letter stands for one character place, or two where it
            // is read in pieces: more characters than that between two matched
            // letters are the rest of a longer word. TEL's "T?L" on "TOTAL"
            // read "T○I笈L" in a serif face (its O, T and A misread, so TOTAL
            // itself is not found) has three characters for its one missing
            // letter, and took the total for a left-out TEL.
            for (int32_t c = first, prev = -1; c <= last && !apart; ++c) {
                const int32_t m = p.chars[c].matched_index[o];
                if (m < 0) continue;
                if (prev >= 0 && c - prev > 1)
                    apart = CharsBetween(doc, p.chars[prev].matched_index[o], m) > 2 * (c - prev - 1);
                prev = c;
            }
            // A missing letter between two matched ones has its place: a
            // character between them, or room of half the narrowest matched
            // letter's width. One letter may be lost without a place (in a
            // handwriting face the T of "DATE" runs into its A and is not
            // read), two are not: TOTAL's "T?T?L" on a "TEL" whose E reads
            // "T", three letters side by side, took the telephone number for
            // a total a card never prints (and, as the larger share, pushed
            // aside TEL's own "T?L").
            int32_t narrowest = 0, unplaced = 0;
            for (int32_t c = first; c <= last; ++c)
                if (const int32_t m = p.chars[c].matched_index[o]; m >= 0) {
                    const int32_t w = MatchBox(doc, m).x2 - MatchBox(doc, m).x1 + 1;
                    narrowest = narrowest ? std::min(narrowest, w) : w;
                }
            for (int32_t c = first, prev = -1; c <= last && narrowest > 0; ++c) {
                const int32_t m = p.chars[c].matched_index[o];
                if (m < 0) continue;
                if (prev >= 0 && c - prev > 1) {
                    const int32_t a = p.chars[prev].matched_index[o];
                    const int32_t room = 2 * std::max(0, MatchBox(doc, m).x1 - MatchBox(doc, a).x2) / narrowest;
                    unplaced += std::max(0, c - prev - 1 - CharsBetween(doc, a, m) - room);
                }
                prev = c;
            }
            apart = apart || unplaced >= 2;
            // The letter after a missing one, ending the match, must read
            // first as something other than a kana or kanji. In a bold
            // handwriting face the invoice's TOTAL read as three characters,
            // "Ｔ", a kanji for its O and a katakana "ル" for its "TAL" (the
            // Ｌ its third reading): TEL's "T?L" passed every rule on the
            // letters' places and took the total for a TEL the invoice never
            // prints. A label's own end letter after its lost one reads as
            // a letter first; one read as a kana is another word's letters
            // run together. A departure from the matching's minimum share, as
            // the other rejections are.
            if (!apart && last > first && p.chars[last - 1].matched_index[o] < 0) {
                const uint16_t read = doc->chars[p.chars[last].matched_index[o]]->result[0];
                apart = is_hiragana_code(read) || is_katakana_code(read) || is_kanji_code(read);
            }
            // An empty place holds no more letters than the label misses there:
            // between two matched letters with no character between them, a
            // room wider than a letter height and a letter's spacing for each
            // missing letter is the inside of a longer word whose letters gave
            // no character. In a black geometric sans at 10 points the "oo" of
            // a list's "Tools" gave none and its "ls" read as one kanji with
            // "E" and "L" after it: TEL's "T?L" took the quantity beside it on
            // a list that prints no TEL. A letter lost where the label's
            // letters run into each other leaves next to no room.
            for (int32_t c = first, prev = -1; c <= last && !apart; ++c) {
                const int32_t m = p.chars[c].matched_index[o];
                if (m < 0) continue;
                if (prev >= 0 && c - prev > 1) {
                    const int32_t a = p.chars[prev].matched_index[o];
                    apart = CharsBetween(doc, a, m) == 0 &&
                            MatchBox(doc, m).x1 - MatchBox(doc, a).x2 > (c - prev - 1) * height + height * 3 / 10;
                }
                prev = c;
            }
            // A missing letter's place holds a letter's width: where the
            // characters standing between two matched letters are no more
            // than the letters missing there, together wider than the label's
            // widest matched letter for each missing one (and a tenth of the
            // height), they are more letters of a longer word read as one.
            // In DkgHandwriting Bold at 10 points the English list's "TOTAL"
            // reads "T", one kanji 65 pixels wide for "OTA" (the T 55, the
            // letters 53 high), "L": TEL's "T?L" took the total on a list
            // that prints no TEL. A label's own misread letter, or two of
            // its letters read as one (DATE's "AT" a kanji no wider than
            // two of its D), stays. Where they are more than the letters
            // missing (a letter read in pieces), the pieces of one letter
            // span no more than its place, measured from the first piece's
            // left edge to the last one's right: in DkgHandwriting at 10
            // points the invoice's "TOTAL" reads "T", "D" for its O, one
            // character for "TA", "L" (the four 39-41 pixels wide), and the
            // two middle ones, 79 pixels across, gave TEL's "T?L" the total
            // of an invoice that prints no TEL.
            int32_t widest = 0;
            for (int32_t c = first; c <= last; ++c)
                if (const int32_t m = p.chars[c].matched_index[o]; m >= 0)
                    widest = std::max(widest, MatchBox(doc, m).x2 - MatchBox(doc, m).x1 + 1);
            for (int32_t c = first, prev = -1; c <= last && !apart; ++c) {
                const int32_t m = p.chars[c].matched_index[o];
                if (m < 0) continue;
                if (prev >= 0 && c - prev > 1) {
                    const int32_t a = p.chars[prev].matched_index[o];
                    int32_t width = 0, span = 0;
                    const int32_t between = CharsBetween(doc, a, m, &width, &span);
                    apart = between > 0 && (between <= c - prev - 1 ? width : span) > (c - prev - 1) * widest + height / 10;
                }
                prev = c;
            }
            // A label printed in capitals has no small letter among its own:
            // TEL's "T?L" and TOTAL's "TO??L" on "Tools" of a list's goods,
            // read "T", "oo" (one character or two), "ls" read as "L" (the s
            // joined to the l in a bold serif face, nothing after it), take
            // the quantity beside the word for a left-out key. Only where every
            // label character from the first matched to the last is a capital.
            bool capitals = true;
            for (int32_t c = first; c <= last && capitals; ++c) capitals = IsCapital(p.chars[c].code);
            if (capitals && !apart) {
                int32_t top = MatchBox(doc, p.chars[first].matched_index[o]).y1;
                for (int32_t c = first; c <= last; ++c)
                    if (p.chars[c].matched_index[o] >= 0)
                        top = std::min<int32_t>(top, MatchBox(doc, p.chars[c].matched_index[o]).y1);
                apart = SmallLetterAmong(doc, MatchBox(doc, p.chars[first].matched_index[o]),
                                         MatchBox(doc, p.chars[last].matched_index[o]), top, height);
            }
            // A label read in part through digits alone is the inside of a
            // number where a digit stands against its first or last matched
            // character at a letter's spacing: the "707" of a card's phone
            // number "8707-4142" (each 7 read "T" second, the 0 "O") and the
            // "101" of a fax number "1011-6391" matched TOTAL's "TOT", the
            // number's hyphen and next digit passed for its misread "AL", and
            // TOTAL took the rest of the number on a card that prints none.
            // A label's own letters read first as letters; one letter read as
            // a digit ("T0TAL") leaves the others.
            bool digits = !apart;
            for (int32_t c = first; c <= last && digits; ++c)
                if (const int32_t m = p.chars[c].matched_index[o]; m >= 0)
                    digits = is_digit_code(to_fullwidth_char(doc->chars[m]->result[0]));
            for (int side = 0; side < 2 && digits && !apart; ++side) {
                int32_t gap = 0;
                const int32_t n = Neighbour(doc, p.chars[side ? last : first].matched_index[o], side == 0, tolerance, &gap);
                apart = n >= 0 && 10 * gap <= 3 * height && is_digit_code(to_fullwidth_char(doc->chars[n]->result[0]));
            }
            if (apart) {
                p.scores[o] = 0;
                continue;
            }
            // The letters of a word stand less than 3/10 of their height
            // apart on the keyword page; a space between words is wider.
            const int32_t spacing = height * 3 / 10;
            auto inside_word = [&](int32_t end, bool left) {
                int32_t gap = 0;
                const int32_t n = Neighbour(doc, p.chars[end].matched_index[o], left, tolerance, &gap);
                const int32_t missing = left ? end - 1 : end + 1;
                const bool label_ends = missing < 0 || missing >= p.char_count;
                const bool letter = n >= 0 && IsLatin(doc->chars[n]->result[0]);
                // A mark as tall as the label's letters before the label's
                // start: another word's letter misread as likely as the
                // label's own (see below).
                const bool tall_mark = n >= 0 && left && !letter &&
                                       !is_digit_code(to_fullwidth_char(doc->chars[n]->result[0])) &&
                                       4 * (doc->chars[n]->box.y2 - doc->chars[n]->box.y1 + 1) >= 3 * height;
                if (n < 0 || gap > spacing) {
                    // The place of a missing first letter reaches past a
                    // word's letter spacing where the letter's box is cut
                    // short: in a bold old-style serif the F of a card's
                    // "FAX" reads as a kanji 20 pixels wide, 12 from the A
                    // (the letters 36 high), and TAX's "?AX" took the fax
                    // number of a card that prints no TAX. A tall mark
                    // there within half a letter height is taken as one
                    // standing at the letters' spacing (below); a word
                    // before a label stands further off.
                    if (tall_mark && !label_ends && gap <= height / 2 && !ReadsAs(doc->chars[n], p.chars[missing].code))
                        return true;
                    return !label_ends && UnreadInkBeside(doc, doc->chars[p.chars[end].matched_index[o]], left,
                                                          spacing + height);
                }
                if (label_ends || ReadsAs(doc->chars[n], p.chars[missing].code))
                    return label_ends && (letter || tall_mark);
                kwtext::TrackedList<int32_t>& run = left ? run_left : run_right;
                // A T's stem in the place of the label's one missing end
                // letter, with no character beyond it at a letter's spacing
                // (it begins or ends the word), is that T cut from its bar;
                // it becomes the label's as a misread end does. A departure
                // from the rejections, which take a letter there for a longer
                // word's.
                if ((left ? end : p.char_count - 1 - end) == 1 && StemOfCutT(doc->chars[n], p.chars[missing].code)) {
                    int32_t beyond_gap = 0;
                    const int32_t beyond = Neighbour(doc, n, left, tolerance, &beyond_gap);
                    run.Clear();
                    if ((beyond < 0 || beyond_gap > spacing) && run.Push(n)) return false;
                    run.Clear();
                }
                // A mark as tall as the label's letters in the place of the
                // letter before its first matched one, or before the label's
                // first letter: another word's letter misread as likely as the
                // label's own, and taken as the label's it gave a left-out key
                // the neighbour's value (in Liberation Serif Bold at 10 points
                // the F of "FAX" reads "″" or a kanji, and TAX took the fax
                // number of every card; in a monospace set tight the A of
                // "DATE" reads "\", and TEL took the date from "\TE"). Such a
                // match is part of another word. The misread ends the
                // rules here keep lie after the label (its last letters joined
                // to each other or to its colon); a T cut from its bar at the
                // start reads as its stem (above). A departure from the
                // matching's minimum share, as the rejections are.
                if (tall_mark) return true;
                // An end letter read as its twin inside the label reads
                // (MisreadAsItsTwin) is the label's own where the word ends
                // with it (no letter beyond it at a letter's spacing); it
                // becomes the label's as a misread end does. A departure from
                // the rejections, as above.
                if ((left ? end : p.char_count - 1 - end) == 1) {
                    int32_t beyond_gap = 0;
                    const int32_t beyond = Neighbour(doc, n, left, tolerance, &beyond_gap);
                    const bool near = beyond >= 0 && beyond_gap <= spacing;
                    // The colon after the label: read, or ink narrower than
                    // half a letter that gave no character (the keyword
                    // page's size limit drops a colon at 9 points).
                    const bool closed =
                        !left && (near ? OneOfCodes(doc->chars[beyond]->result[0], {':', ';', 0x8146, 0x8147})
                                       : UnreadInkBeside(doc, doc->chars[n], false, height / 2));
                    run.Clear();
                    if (MisreadAsItsTwin(doc, p, o, n, missing, closed) &&
                        (!near || !IsLatin(doc->chars[beyond]->result[0])) && run.Push(n))
                        return false;
                    run.Clear();
                }
                if (MisreadLabelEnd(doc, n, left, left ? end : p.char_count - 1 - end, tolerance, spacing, height,
                                    run))
                    return false;
                run.Clear();
                return letter;
            };
            run_left.Clear();
            run_right.Clear();
            if (inside_word(first, true) || inside_word(last, false)) {
                p.scores[o] = 0;
                continue;
            }
            // The misread letters are the label's: its box reaches over them,
            // so that they do not block the way to its value, and the numbers
            // leave them out. The score still counts the letters read.
            for (size_t i = 0; i < run_left.size(); ++i)
                p.chars[first - 1 - static_cast<int32_t>(i)].matched_index[o] = run_left[i];
            for (size_t i = 0; i < run_right.size(); ++i)
                p.chars[last + 1 + static_cast<int32_t>(i)].matched_index[o] = run_right[i];
        }
    }
}

// A label of capitals matched whole through letters read first as small
// letters, with a letter standing beside it as near as a word's letters
// stand, is the inside of another word: in a rounded monospaced face the
// "iel" of "Eastfield" (the i read "i", "ｉ", "t", the l read "L") matched
// TEL through the capitals' other case and the letters' second width, and
// the key a delivery note never prints took the "g" read as 8 on the line
// below. A label read in capitals, or one whose letter reads small first
// with no letter beside it, stays.

// A Japanese label of kanji matched in part, its last characters missing,
// with a hiragana standing against its last matched character that does not
// read as the missing one, is a word of a sentence: kanji are followed by
// their kana there ("注文いたします", "ご注文いただいた3点"), while a label's
// own misread characters are kanji read poorly. The item words took "注文"
// of such a sentence for 注文番号 read in part, and the figure later in the
// sentence became the order number of a form that prints none. A label
// matched whole with a hiragana against its last character is a word of a
// sentence too ("注文番号のない3点"): a label is followed by its colon, a
// space or its value, not by a particle. That one is asked for the labels
// of the trees' flows only (`whole`): the words that tell a form from its
// database entry stand in sentences ("以上" of "以上の通り注文いたします。").
// A departure from the matching's minimum share, as the other rejections
// are.
void reject_labels_before_kana(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count,
                               int32_t resolution, bool whole) {
    const int32_t tolerance = resolution * 20 / 400;
    for (int32_t k = 0; k < count; ++k) {
        KeywordPattern& p = patterns[k];
        if (!EveryCode(p, IsKanji)) continue;
        for (int32_t o = 0; o < p.occurrence_count; ++o) {
            if (p.scores[o] <= 0) continue;
            int32_t last = -1;
            for (int32_t c = 0; c < p.char_count; ++c)
                if (p.chars[c].matched_index[o] >= 0) last = c;
            if (last < 0) continue;
            const int32_t m = p.chars[last].matched_index[o];
            const int32_t height = MatchBox(doc, m).y2 - MatchBox(doc, m).y1 + 1;
            int32_t gap = 0;
            const int32_t n = Neighbour(doc, m, false, tolerance, &gap);
            if (n < 0 || gap > height / 2 || !IsHiragana(doc->chars[n]->result[0])) continue;
            if (last + 1 < p.char_count ? !ReadsAs(doc->chars[n], p.chars[last + 1].code)
                                        : whole && p.scores[o] >= p.char_count)
                p.scores[o] = 0;
        }
    }
}

void reject_whole_labels_inside_words(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count,
                                      int32_t resolution) {
    const int32_t tolerance = resolution * 20 / 400;
    for (int32_t k = 0; k < count; ++k) {
        KeywordPattern& p = patterns[k];
        if (!EveryCode(p, IsCapital)) continue;
        for (int32_t o = 0; o < p.occurrence_count; ++o) {
            if (p.scores[o] < p.char_count) continue;
            int32_t height = 0;
            bool small = false, all = true;
            for (int32_t c = 0; c < p.char_count && all; ++c) {
                const int32_t m = p.chars[c].matched_index[o];
                all = m >= 0;
                if (!all) break;
                const uint16_t read = doc->chars[m]->result[0];
                small = small || (IsLatin(read) && !IsCapital(read));
                height = std::max(height, MatchBox(doc, m).y2 - MatchBox(doc, m).y1 + 1);
            }
            if (!all || !small) continue;
            const int32_t spacing = height * 3 / 10;
            auto letter_beside = [&](int32_t end, bool left) {
                int32_t gap = 0;
                const int32_t n = Neighbour(doc, p.chars[end].matched_index[o], left, tolerance, &gap);
                return n >= 0 && gap <= spacing && IsLatin(doc->chars[n]->result[0]);
            };
            if (letter_beside(0, true) || letter_beside(p.char_count - 1, false)) p.scores[o] = 0;
        }
    }
}

// Two keywords' labels cannot be printed on the same characters: where a
// partial occurrence of one keyword ("TE" of TEL, or "T" and "L" of
// "TOTAL") uses a character of a better occurrence of another keyword, the
// partial one is dropped. Better: the whole label ("DATE", "TOTAL"), or
// more of its characters matched ("T?TAL" against "T?L"), or as many and
// a larger share of its label. Decided on the occurrences as they come in:
// a dropped occurrence still counts against those matched worse than it.
void reject_claimed_partials(KeywordSpec* specs, int32_t count) {
    auto shares = [](const KeywordPattern& p, int32_t o, const KeywordPattern& q, int32_t r) {
        // Occurrences whose boxes are apart share no character.
        if (p.boxes && q.boxes) {
            const uint16_t *a = p.boxes[o], *b = q.boxes[r];
            if (a[0] > b[2] || b[0] > a[2] || a[1] > b[3] || b[1] > a[3]) return false;
        }
        for (int32_t c = 0; c < p.char_count; ++c) {
            const int32_t m = p.chars[c].matched_index[o];
            if (m < 0) continue;
            for (int32_t d = 0; d < q.char_count; ++d)
                if (q.chars[d].matched_index[r] == m) return true;
        }
        return false;
    };
    // A dropped occurrence is marked by a negative score until all are decided.
    for (int32_t k = 0; k < count; ++k) {
        for (int32_t i = 0; i < specs[k].item_count; ++i) {
            KeywordPattern& p = specs[k].items[i];
            for (int32_t o = 0; o < p.occurrence_count; ++o) {
                const int32_t s = p.scores[o];
                if (s <= 0 || s >= p.char_count) continue;
                bool claimed = false;
                for (int32_t l = 0; l < count && !claimed; ++l) {
                    if (l == k) continue;
                    for (int32_t j = 0; j < specs[l].item_count && !claimed; ++j) {
                        const KeywordPattern& q = specs[l].items[j];
                        for (int32_t r = 0; r < q.occurrence_count && !claimed; ++r) {
                            const int32_t t = std::abs(q.scores[r]);
                            const bool better =
                                t >= q.char_count || t > s ||
                                (t == s && static_cast<int64_t>(t) * p.char_count >
                                               static_cast<int64_t>(s) * q.char_count);
                            claimed = t > 0 && better && shares(p, o, q, r);
                        }
                    }
                }
                if (claimed) p.scores[o] = -s;
            }
        }
    }
    for (int32_t k = 0; k < count; ++k)
        for (int32_t i = 0; i < specs[k].item_count; ++i) {
            KeywordPattern& p = specs[k].items[i];
            for (int32_t o = 0; o < p.occurrence_count; ++o)
                if (p.scores[o] < 0) p.scores[o] = 0;
        }
}

// A Latin label's first letter matched through a later candidate of a
// character read first as another capital is the first letter of another
// word as likely as the label's: a partial occurrence with one letter matched
// besides it is that word's. In a handwriting face the F of "FAX" reads "F",
// then "T", its A as no letter: TAX's "T?X" took the fax number of a card
// that prints no TAX. A label with more of its letters read stays ("ORDER"
// read "Q?R??R" with its O "Q", then "O"). Decided after the claims
// (reject_claimed_partials), so that such an occurrence still keeps its
// characters from the other keys' partial labels (a "TEL" whose T reads "E",
// then "T", its L lost, leaves DATED no "TE" on it).
void reject_labels_of_another_first_letter(const DocumentStructure* doc, KeywordSpec* specs, int32_t count) {
    for (int32_t k = 0; k < count; ++k)
        for (int32_t i = 0; i < specs[k].item_count; ++i) {
            KeywordPattern& p = specs[k].items[i];
            if (!EveryCode(p, IsLatin)) continue;
            for (int32_t o = 0; o < p.occurrence_count; ++o) {
                const int32_t s = p.scores[o], m = p.chars[0].matched_index[o];
                if (s <= 0 || s >= p.char_count || m < 0 || p.chars[0].matched_rank[o] == 0) continue;
                const uint16_t read = doc->chars[m]->result[0];
                if (s <= 2 && IsCapital(read) && to_fullwidth_char(read) != to_fullwidth_char(p.chars[0].code))
                    p.scores[o] = 0;
            }
        }
}

int set_keyword_area(KeywordPattern* patterns, int32_t count, const DocumentStructure* doc) {
    for (int32_t k = 0; k < count; ++k) {
        KeywordPattern& p = patterns[k];
        if (p.occurrence_count <= 0) continue;
        OCR_FREE(p.boxes);
        OCR_FREE(p.boxes2);
        p.boxes = static_cast<uint16_t(*)[4]>(OCR_CALLOC(static_cast<size_t>(p.occurrence_count), 8));
        p.boxes2 = static_cast<uint16_t(*)[4]>(OCR_CALLOC(static_cast<size_t>(p.occurrence_count), 8));
        if (!p.boxes || !p.boxes2) return 0x10001;
        for (int32_t o = 0; o < p.occurrence_count; ++o) {
            if (p.scores[o] <= 0) continue;
            bool first = true;
            for (int32_t c = 0; c < p.char_count; ++c) {
                const int32_t m = p.chars[c].matched_index[o];
                if (m < 0) continue;
                const OcrBox& b = MatchBox(doc, m);
                uint16_t* box = p.boxes[o];
                if (first) {
                    box[0] = b.x1, box[1] = b.y1, box[2] = b.x2, box[3] = b.y2;
                    first = false;
                } else {
                    box[0] = std::min(box[0], b.x1), box[1] = std::min(box[1], b.y1);
                    box[2] = std::max(box[2], b.x2), box[3] = std::max(box[3], b.y2);
                }
            }
            std::memcpy(p.boxes2[o], p.boxes[o], 8);
        }
    }
    return 0;
}

void extend_vertical_occurrence_ends(KeywordPattern* patterns, int32_t count, const DocumentStructure* doc,
                                     const int32_t* block_numbers) {
    for (int32_t k = 0; k < count; ++k) {
        KeywordPattern& p = patterns[k];
        if (p.char_count < 3 || !p.boxes2) continue;
        for (int32_t o = 0; o < p.occurrence_count; ++o) {
            if (p.scores[o] < 1) continue;
            const bool first_missing = p.chars[0].matched_index[o] < 0;
            const bool last_missing = p.chars[p.char_count - 1].matched_index[o] < 0;
            if (!first_missing && !last_missing) continue;
            int32_t F = -1, L = -1;
            for (int32_t c = 0; c < p.char_count; ++c)
                if (p.chars[c].matched_index[o] >= 0) {
                    if (F < 0) F = c;
                    L = c;
                }
            if (F < 0 || F == L) break;  // no pitch: the remaining occurrences keep their boxes
            const int32_t A = p.chars[F].matched_index[o], B = p.chars[L].matched_index[o];
            auto cy = [&](int32_t i) { return (MatchBox(doc, i).y1 + MatchBox(doc, i).y2) / 2; };
            const int32_t pitch = ((cy(B) - cy(A)) + (L - F) / 2) / (L - F);
            uint16_t* box = p.boxes2[o];
            const int32_t cx = (box[0] + box[2]) / 2;
            auto widen = [&](int32_t anchor, int32_t steps, bool above) {
                const OcrBox& a = MatchBox(doc, anchor);
                const int32_t ey = above ? cy(anchor) - pitch * steps : cy(anchor) + pitch * steps;
                int64_t best = -1;
                int32_t chosen = -1;
                for (uint32_t i = 0; i < doc->char_count; ++i) {
                    if (!doc->chars[i] || static_cast<int32_t>(i) == anchor) continue;
                    if (block_numbers && block_numbers[i] != block_numbers[anchor]) continue;
                    const OcrBox& b = MatchBox(doc, i);
                    if (above ? !(b.y1 <= a.y2 - pitch * steps && b.y2 >= ey) : !(b.y2 >= a.y1 + pitch * steps && b.y1 <= ey))
                        continue;
                    if (!(b.x2 >= box[0] && box[2] >= b.x1)) continue;
                    const int64_t dx = (b.x1 + b.x2) / 2 - cx, dy = (b.y1 + b.y2) / 2 - ey;
                    const int64_t dist = dx * dx + dy * dy;
                    if (best < 0 || dist < best) best = dist, chosen = static_cast<int32_t>(i);
                }
                if (chosen < 0) return false;
                const OcrBox& b = MatchBox(doc, chosen);
                box[0] = std::min(box[0], b.x1), box[1] = std::min(box[1], b.y1);
                box[2] = std::max(box[2], b.x2), box[3] = std::max(box[3], b.y2);
                return true;
            };
            if (first_missing)
                for (int32_t pos = 0; pos < F; ++pos)
                    if (widen(A, F - pos, true)) break;
            if (last_missing)
                for (int32_t pos = p.char_count - 1; pos > L; --pos)
                    if (widen(B, pos - L, false)) break;
        }
    }
}
