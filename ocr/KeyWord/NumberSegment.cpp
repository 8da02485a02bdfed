#include "ocr/KeyWord/NumberSegment.h"

#include "ocr/KeyWord/ExtractWordFile.h"
#include "ocr/KeyWord/KeywordText.h"
#include "ocr/KeyWord/TrackedList.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>

namespace {

const OcrBox& NumBox(const DocumentStructure* doc, int32_t i) { return doc->chars[i]->box; }
bool NumOverlapY(const OcrBox& a, const OcrBox& b) { return b.y2 >= a.y1 && a.y2 >= b.y1; }

bool OneOf(uint16_t w, std::initializer_list<uint16_t> codes) {
    for (uint16_t c : codes)
        if (w == to_fullwidth_char(c)) return true;
    return false;
}

bool Large(const DocChar* c, int32_t resolution) {
    const int32_t min = resolution * 20 / 400;
    return c->box.x2 - c->box.x1 + 1 >= min || c->box.y2 - c->box.y1 + 1 >= min;
}

// A character read first as a comma or point standing shorter than 3/4 of
// the tallest digit read first beside it on its row (within a quarter inch):
// the mark of a number, whatever digit its later candidates hold.
bool ShortMarkBesideDigits(const DocumentStructure* doc, uint32_t i, int32_t resolution) {
    const DocChar* c = doc->chars[i];
    if (!OneOf(to_fullwidth_char(c->result[0]), {0x8143, ',', 0x8144, '.'})) return false;
    const int32_t reach = resolution * 100 / 400;
    int32_t tallest = 0;
    for (uint32_t j = 0; j < doc->char_count; ++j) {
        const DocChar* d = doc->chars[j];
        if (j == i || !d || !NumOverlapY(c->box, d->box)) continue;
        if (d->box.x1 > c->box.x2 + reach || c->box.x1 > d->box.x2 + reach) continue;
        if (is_digit_code(to_fullwidth_char(d->result[0]))) tallest = std::max(tallest, d->box.y2 - d->box.y1 + 1);
    }
    return tallest > 0 && 4 * (c->box.y2 - c->box.y1 + 1) < 3 * tallest;
}

int32_t* Ints(int32_t n, int32_t fill) {
    auto* a = static_cast<int32_t*>(OCR_MALLOC(static_cast<size_t>(n > 0 ? n : 1) * sizeof(int32_t)));
    if (a)
        for (int32_t i = 0; i < n; ++i) a[i] = fill;
    return a;
}

void FreeLinks(NumberTbl* t) {
    for (int32_t g = 0; t->group_boxes && g < t->group_count; ++g) OCR_FREE(t->group_boxes[g]);
    OCR_FREE(t->group_boxes);
    OCR_FREE(t->group_box_counts);
    OCR_FREE(t->group_patterns);
    OCR_FREE(t->next);
    OCR_FREE(t->prev);
    OCR_FREE(t->group);
    OCR_FREE(t->heads);
    t->group_boxes = nullptr;
    t->group_box_counts = t->group_patterns = t->next = t->prev = t->group = t->heads = nullptr;
    t->group_count = 0;
}

int32_t Block(const int32_t* blocks, int32_t doc_index) { return blocks ? blocks[doc_index] : 0; }

// Step 5 of the linking: groups from the rank-0 characters along the chains.
void MakeGroups(NumberTbl* t) {
    for (int32_t i = 0; i < t->count; ++i) {
        if (t->ranks[i] != 0 || t->group[i] >= 0) continue;
        const int32_t g = t->group_count++;
        int32_t head = i;
        for (int32_t k = i, guard = 0; k >= 0 && guard <= t->count; k = t->prev[k], ++guard) {
            t->group[k] = g;
            head = k;
        }
        for (int32_t k = t->next[i], guard = 0; k >= 0 && guard <= t->count; k = t->next[k], ++guard) t->group[k] = g;
        t->heads[g] = head;
    }
}

// How many recognition candidates of a character are tried as a number
// character under the keyword's first (flag set 0) or second flags.
int NumberRankDepth(const KeywordSpec* keyword, int f = 0) {
    auto flag = [&](int cls) { return keyword->classes[cls][f] != 0; };
    return (flag(kClassAny) || flag(kClassDat) || flag(kClassYen) || flag(kClassHrg) || flag(kClassKtk) ||
            flag(kClassKji) || keyword->extra_count > 0)
               ? 2
               : 4;
}

// The candidate of `rank` or beyond that is one of `codes`, or -1.
int32_t CandidateFrom(const DocChar* c, int rank, std::initializer_list<uint16_t> codes) {
    for (int j = rank; j < 10; ++j)
        if (c->result[2 * j] && OneOf(to_fullwidth_char(c->result[2 * j]), codes)) return j;
    return -1;
}

// A number character read beyond the candidates the qualification tries
// (`depth`), known by its place among its number's digits. On the
// half-resolution page of a serif face:
// - A short hyphen (9 by 3 pixels at 12 points) comes off as a blob 9 by 5
//   that the recogniser reads ".", the hyphen fifth ("2023-12-09" read
//   "202312-09"). Taken where it is wider than high, between two digits of
//   its line, its foot above theirs by at least its own height and its top
//   below theirs; a point sits on its digits' line.
// - An old-style zero, round as the letter O, reads "O", "o", "Ｏ", "ｏ",
//   the zero fifth ("2024-11-04" read "2024-11-4"). Taken where every
//   candidate tried is an O (or the ring "○"), the zero follows among the candidates, a digit
//   stands beside it on its line (it as tall, within a quarter) and nothing
//   but digits, hyphens, commas, points, other such O's or the keyword's
//   separators stand beside it on either side; an O of a word has letters
//   beside it. The date marks 年, 月 and 日 may stand beside it too: the
//   day's zero before 日 in a light gothic ("O", "Ｏ", "ｏ", "o", the zero
//   fifth) was lost from its date ("2021年12月10日" read "2021年12月1日").
// The rank of the candidate it qualifies through, or -1.
int32_t ReadBeyondTheTriedCandidates(const DocumentStructure* doc, uint32_t i, int32_t resolution, int depth,
                                     const KeywordSpec* keyword, bool hyphens, bool digits) {
    const DocChar* c = doc->chars[i];
    const OcrBox& a = c->box;
    const int32_t w = a.x2 - a.x1 + 1, h = a.y2 - a.y1 + 1;
    const int32_t reach = resolution * 100 / 400;
    auto digit = [&](const DocChar* d) {
        for (int k = 0; k < depth; ++k)
            if (is_digit_code(to_fullwidth_char(d->result[2 * k]))) return true;
        return false;
    };
    // A round reading is an O, or the ring "○": a proportional gothic's
    // zero at 11 points reads "O", "o", "○", "ｏ", the zero fifth, and the
    // leading zero of every such phone number was lost with its number.
    auto round_o = [&](const DocChar* d) {
        for (int k = 0; k < depth; ++k)
            if (!d->result[2 * k] || !OneOf(to_fullwidth_char(d->result[2 * k]), {'O', 'o', 0x819B})) return false;
        return true;
    };
    // The nearest character on the line to the left or right within a
    // number's spacing, or null.
    auto beside_of = [&](const DocChar* from, bool right) -> const DocChar* {
        const OcrBox& f = from->box;
        const DocChar* best = nullptr;
        int32_t best_d = 0;
        for (uint32_t j = 0; j < doc->char_count; ++j) {
            const DocChar* d = doc->chars[j];
            if (d == from || !d || !NumOverlapY(f, d->box)) continue;
            const int32_t gap = right ? d->box.x1 - f.x2 : f.x1 - d->box.x2;
            if (gap < 0 || gap > reach) continue;
            if (!best || gap < best_d) best = d, best_d = gap;
        }
        return best;
    };
    auto beside = [&](bool right) { return beside_of(c, right); };
    const uint16_t first = to_fullwidth_char(c->result[0]);
    if (hyphens && OneOf(first, {0x8144, '.'}) && w > h) {
        const int32_t rank = CandidateFrom(c, 1, {0x817C, '-'});
        const DocChar* l = beside(false);
        const DocChar* r = beside(true);
        auto placed = [&](const DocChar* d) {
            return d && digit(d) && d->box.y2 >= a.y2 + h && d->box.y1 <= a.y1;
        };
        if (rank >= 0 && placed(l) && placed(r)) return rank;
    }
    if (digits && round_o(c)) {
        const int32_t rank = CandidateFrom(c, depth, {'0'});
        if (rank < 0) return -1;
        bool next_to_digit = false;
        for (const bool right : {false, true}) {
            const DocChar* d = beside(right);
            if (!d) continue;
            const uint16_t v = to_fullwidth_char(d->result[0]);
            bool separator = false;
            for (int32_t k = 0; keyword->separators && k < keyword->separator_count; ++k)
                separator = separator || v == to_fullwidth_char(keyword->separators[k]);
            if (digit(d)) {
                const int32_t dh = d->box.y2 - d->box.y1 + 1;
                if (4 * h < 3 * dh || 4 * dh < 3 * h) return -1;
                next_to_digit = true;
            } else if (!separator && !round_o(d) &&
                       !OneOf(v, {0x817C, '-', 0x8143, ',', 0x8144, '.', 0x944E, 0x8C8E, 0x93FA})) {
                return -1;
            }
        }
        if (next_to_digit) return rank;
    }
    // An old-style 1, a stroke of the x-height, reads "I", "Ｉ", "l" or "ｌ",
    // the 1 later: in EB Garamond Bold at 10 points the order number
    // "1707681" read "I707681" (the 1 sixth), and the value was lost. Its
    // line, apart from its label, has too few letters for the recogniser to
    // tell its heights. Taken where it is read first as such a stroke, the
    // 1 follows among its candidates, and along its line on either side, over
    // such strokes, rings read O, hyphens, commas and points, the first other
    // character within a number's spacing is a digit at least as tall as it
    // or nothing, with a digit on one side at least; a stroke of a word has
    // a letter there ("INV-2026", "Ltd."), and a capital I beside digits is
    // no taller than they are.
    auto stroke = [&](const DocChar* d) {
        return OneOf(to_fullwidth_char(d->result[0]), {'I', 'l', '|'}) && CandidateFrom(d, 1, {'1'}) >= 0;
    };
    if (digits && stroke(c)) {
        const int32_t rank = CandidateFrom(c, depth, {'1'});
        if (rank < 0) return -1;
        bool next_to_digit = false;
        for (const bool right : {false, true}) {
            const DocChar* d = beside(right);
            for (int guard = 0; d && guard < 64 && !digit(d); ++guard) {
                const uint16_t v = to_fullwidth_char(d->result[0]);
                if (!stroke(d) && !round_o(d) && !OneOf(v, {0x817C, '-', 0x8143, ',', 0x8144, '.'})) return -1;
                d = beside_of(d, right);
            }
            if (!d) continue;
            if (!digit(d) || d->box.y2 - d->box.y1 + 1 < h) return -1;
            next_to_digit = true;
        }
        if (next_to_digit) return rank;
    }
    return -1;
}

}  // namespace

bool is_digit_code(uint16_t w) { return (w >= 0x824F && w <= 0x8258) || (w >= '0' && w <= '9'); }
bool is_latin_code(uint16_t w) {
    return (w >= 0x8260 && w <= 0x8279) || (w >= 0x8281 && w <= 0x829A) || (w >= 'A' && w <= 'Z') ||
           (w >= 'a' && w <= 'z');
}
bool is_hiragana_code(uint16_t w) { return w >= 0x829F && w <= 0x82F1; }
bool is_katakana_code(uint16_t w) { return w >= 0x8340 && w <= 0x8396; }
bool is_kanji_code(uint16_t w) { return w >= 0x889F && w <= 0xEAA4 && (w & 0xFF) >= 0x40 && (w & 0xFF) != 0x7F; }

uint16_t number_char_code(const DocumentStructure* doc, const NumberTbl* table, int32_t k) {
    const DocChar* c = doc->chars[table->chars[k]];
    const int r = table->ranks[k] < 10 ? table->ranks[k] : 0;
    return to_fullwidth_char(c->result[2 * r]);
}

int extract_number_chars(int32_t resolution, const DocumentStructure* doc, const KeywordSpec* keyword,
                         NumberTbl* table, int32_t flag_set, const ExtractWordEntry* entries,
                         const KeywordPattern* patterns, int32_t pattern_count) {
    OCR_FREE(table->chars);
    OCR_FREE(table->ranks);
    table->chars = nullptr;
    table->ranks = nullptr;
    table->count = 0;
    const int f = flag_set ? 1 : 0;
    auto flag = [&](int cls) { return keyword->classes[cls][f] != 0; };
    const int depth = NumberRankDepth(keyword, f);
    auto excluded = [&](int32_t i) {
        if (flag_set == 0) {
            for (int32_t k = 0; k < keyword->item_count; ++k) {
                const KeywordPattern& p = keyword->items[k];
                for (int32_t o = 0; o < p.occurrence_count; ++o) {
                    if (p.scores[o] <= 0) continue;
                    for (int32_t c = 0; c < p.char_count; ++c)
                        if (p.chars[c].matched_index && p.chars[c].matched_index[o] == i) return true;
                }
            }
        }
        for (int32_t k = 0; patterns && entries && k < pattern_count; ++k) {
            const KeywordPattern& p = patterns[k];
            for (int32_t o = 0; o < p.occurrence_count; ++o) {
                if (p.scores[o] <= 0) continue;
                for (int32_t c = 0; c < p.char_count; ++c) {
                    const int32_t e = p.chars[c].matched_index ? p.chars[c].matched_index[o] : -1;
                    if (e >= 0 && entries[e].kind == 0 && entries[e].index == i) return true;
                }
            }
        }
        return false;
    };
    kwtext::TrackedList<uint16_t> chars, ranks;
    for (uint32_t i = 0; doc->chars && i < doc->char_count; ++i) {
        const DocChar* c = doc->chars[i];
        if (!c || excluded(static_cast<int32_t>(i))) continue;
        const bool large = Large(c, resolution);
        // The item-word flow links a character read beyond its second
        // candidate into its number (a zero read "O", "o", then "0"). One
        // read first as a separator of the keyword is that separator, not a
        // digit of the value (a colon read ":", ":", then "8" in front of a
        // sum): it qualifies through its first two candidates only.
        int char_depth = depth;
        if (flag_set == 0 && depth > 2) {
            const uint16_t first = to_fullwidth_char(c->result[0]);
            for (int32_t s = 0; s < keyword->separator_count; ++s)
                if (keyword->separators && first == to_fullwidth_char(keyword->separators[s])) char_depth = 2;
        }
        bool qualified = false;
        for (int j = 0; j < char_depth; ++j) {
            const uint16_t w = to_fullwidth_char(c->result[2 * j]);
            if (w == 0) continue;
            bool ok = flag(kClassAny);
            for (int32_t e = 0; !ok && e < keyword->extra_count; ++e) ok = w == to_fullwidth_char(keyword->extra_chars[e]);
            ok = ok || (flag(kClassPer) && OneOf(w, {0x8143, ',', 0x8144, '.'}));
            ok = ok || (flag(kClassHyp) && OneOf(w, {0x817C, '-'}));
            if (!ok && large) {
                ok = (flag(kClassDat) && OneOf(w, {0x944E, 0x8C8E, 0x93FA, 0x95BD, 0x90AC})) ||
                     (flag(kClassYen) && OneOf(w, {0x897E, 0x818F, '\\'})) || (flag(kClassNum) && is_digit_code(w)) ||
                     (flag(kClassAlp) && is_latin_code(w)) || (flag(kClassHrg) && is_hiragana_code(w)) ||
                     (flag(kClassKtk) && is_katakana_code(w)) || (flag(kClassKji) && is_kanji_code(w));
            }
            // A departure from the qualification: a number's comma or point
            // does not qualify through a digit among its later candidates. A
            // comma read ",", "'", "，", then "9" joined "4,524" into the
            // digits "49524", and a left-out order number (digits only, five
            // or more) was filled with the total beside the title holding
            // "ORDER". A digit read first as a mark stands as tall as the
            // digits beside it and still qualifies.
            if (ok && j > 0 && is_digit_code(w) && ShortMarkBesideDigits(doc, i, resolution)) ok = false;
            if (!ok) continue;
            if (!chars.Push(static_cast<uint16_t>(i)) || !ranks.Push(static_cast<uint16_t>(j))) return 0x10001;
            qualified = true;
            break;
        }
        // A departure from the qualification, which tries the first `depth`
        // candidates: a hyphen read as a point, or a zero read as O, that
        // stands as one in its number qualifies through that candidate,
        // wherever it stands (see ReadBeyondTheTriedCandidates).
        if (!qualified && (flag(kClassHyp) || flag(kClassNum))) {
            const int32_t rank = ReadBeyondTheTriedCandidates(doc, i, resolution, depth, keyword, flag(kClassHyp),
                                                              flag(kClassNum) && large);
            if (rank >= 0 && (!chars.Push(static_cast<uint16_t>(i)) || !ranks.Push(static_cast<uint16_t>(rank))))
                return 0x10001;
        }
    }
    if (chars.size() == 0) return 0;
    table->chars = static_cast<uint16_t*>(OCR_MALLOC(chars.size() * sizeof(uint16_t)));
    table->ranks = static_cast<uint16_t*>(OCR_MALLOC(chars.size() * sizeof(uint16_t)));
    if (!table->chars || !table->ranks) {
        OCR_FREE(table->chars);
        OCR_FREE(table->ranks);
        table->chars = table->ranks = nullptr;
        return 0x10001;
    }
    std::memcpy(table->chars, chars.data(), chars.size() * sizeof(uint16_t));
    std::memcpy(table->ranks, ranks.data(), ranks.size() * sizeof(uint16_t));
    table->count = static_cast<int32_t>(chars.size());
    return 0;
}

namespace {

bool AllocLinks(NumberTbl* t) {
    FreeLinks(t);
    const int32_t n = t->count;
    t->next = Ints(n, -1);
    t->prev = Ints(n, -1);
    t->group = Ints(n, -1);
    t->heads = Ints(n, -1);
    if (!t->next || !t->prev || !t->group || !t->heads) {
        FreeLinks(t);
        return false;
    }
    return true;
}

void Union(uint16_t* box, const OcrBox& b) {
    box[0] = std::min(box[0], b.x1), box[1] = std::min(box[1], b.y1);
    box[2] = std::max(box[2], b.x2), box[3] = std::max(box[3], b.y2);
}

}  // namespace

int make_link(int32_t resolution, const DocumentStructure* doc, NumberTbl* t, const int32_t* blocks) {
    if (!AllocLinks(t)) return 0x10001;
    const int32_t n = t->count, reach = resolution * 100 / 400, far = resolution * 200 / 400;
    for (int32_t i = 0; i < n; ++i) {
        if (t->ranks[i] != 0) continue;
        const OcrBox& a = NumBox(doc, t->chars[i]);
        int32_t best = -1, best_d = 0;
        for (int32_t j = 0; j < n; ++j) {
            if (j == i || t->ranks[j] != 0 || Block(blocks, t->chars[j]) != Block(blocks, t->chars[i])) continue;
            const OcrBox& b = NumBox(doc, t->chars[j]);
            if (b.x1 <= a.x1 || b.x1 > a.x2 + reach || !NumOverlapY(a, b)) continue;
            const int32_t d = b.x1 - a.x1;
            if (best < 0 || d < best_d) best = j, best_d = d;
        }
        if (best >= 0 && best_d < far) t->next[i] = best;
    }
    // A character chosen by two is taken from both.
    int32_t* chosen = Ints(n, 0);
    if (!chosen) {
        FreeLinks(t);
        return 0x10001;
    }
    for (int32_t i = 0; i < n; ++i)
        if (t->next[i] >= 0) ++chosen[t->next[i]];
    for (int32_t i = 0; i < n; ++i)
        if (t->next[i] >= 0 && chosen[t->next[i]] > 1) t->next[i] = -1;
    OCR_FREE(chosen);
    for (int32_t i = 0; i < n; ++i)
        if (t->next[i] >= 0) t->prev[t->next[i]] = i;
    MakeGroups(t);
    // Join groups whose boxes overlap.
    auto* boxes = static_cast<uint16_t(*)[4]>(OCR_MALLOC(static_cast<size_t>(t->group_count > 0 ? t->group_count : 1) * 8));
    if (!boxes) {
        FreeLinks(t);
        return 0x10001;
    }
    kwtext::Held hold(boxes);
    for (int32_t g = 0; g < t->group_count; ++g) {
        const OcrBox& h = NumBox(doc, t->chars[t->heads[g]]);
        boxes[g][0] = h.x1, boxes[g][1] = h.y1, boxes[g][2] = h.x2, boxes[g][3] = h.y2;
        for (int32_t k = t->next[t->heads[g]]; k >= 0; k = t->next[k]) Union(boxes[g], NumBox(doc, t->chars[k]));
    }
    for (bool changed = true; changed && t->group_count >= 2;) {
        changed = false;
        for (int32_t g = 0; g < t->group_count && !changed; ++g) {
            const int32_t hg = t->heads[g];
            if (t->prev[hg] >= 0) continue;
            for (int32_t h = g + 1; h < t->group_count && !changed; ++h) {
                const int32_t hh = t->heads[h];
                if (t->prev[hh] >= 0 || Block(blocks, t->chars[hg]) != Block(blocks, t->chars[hh])) continue;
                const uint16_t* A = boxes[g];
                const uint16_t* B = boxes[h];
                if (!(A[0] <= B[2] && B[0] <= A[2] && A[1] <= B[3] && B[1] <= A[3])) continue;
                int32_t last = hg;
                while (t->next[last] >= 0) last = t->next[last];
                t->next[last] = hh;
                t->prev[hh] = last;
                for (int32_t k = hh; k >= 0; k = t->next[k]) t->group[k] = g;
                Union(boxes[g], OcrBox{B[0], B[1], B[2], B[3]});
                changed = true;
            }
        }
    }
    return 0;
}

int link_second_candidates(int32_t resolution, const DocumentStructure* doc, NumberTbl* t, int32_t max_rank,
                           const int32_t* blocks) {
    if (!t->next) return 0;
    const int32_t n = t->count, reach = resolution * 100 / 400, far = resolution * 200 / 400;
    auto reaches = [&](int32_t from, int32_t to) {
        for (int32_t k = from, guard = 0; k >= 0 && guard <= n; k = t->next[k], ++guard)
            if (k == to) return true;
        return false;
    };
    auto nearest = [&](int32_t i, bool right) {
        const OcrBox& a = NumBox(doc, t->chars[i]);
        int32_t best = -1, best_d = 0;
        for (int32_t j = 0; j < n; ++j) {
            if (j == i || t->ranks[j] > max_rank || Block(blocks, t->chars[j]) != Block(blocks, t->chars[i])) continue;
            const OcrBox& b = NumBox(doc, t->chars[j]);
            if (!NumOverlapY(a, b)) continue;
            const int32_t d = right ? b.x1 - a.x2 : a.x1 - b.x2;
            if (d < 0 || d > reach) continue;
            if (best < 0 || d < best_d) best = j, best_d = d;
        }
        return best >= 0 && best_d < far ? best : -1;
    };
    for (int32_t i = 0; i < n; ++i) {
        if (t->ranks[i] > max_rank || t->next[i] >= 0) continue;
        const int32_t j = nearest(i, true);
        if (j < 0 || reaches(j, i)) continue;
        const int32_t e = t->prev[j];
        if (e >= 0 && e != i) {
            int32_t h = i;
            for (int32_t guard = 0; t->prev[h] >= 0 && t->prev[h] != i && guard <= n; ++guard) h = t->prev[h];
            if (reaches(h, e) || reaches(j, h)) continue;
            t->next[e] = h;
            t->prev[h] = e;
        }
        // The link is made both ways at once, so that a later character's
        // chain inserted before j carries i along as part of it (with the
        // back link left to the pass to the left, i fell out of its number
        // when that happened).
        t->next[i] = j;
        t->prev[j] = i;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (t->ranks[i] > max_rank || t->prev[i] >= 0) continue;
        const int32_t j = nearest(i, false);
        if (j < 0 || reaches(i, j)) continue;
        t->prev[i] = j;
    }
    for (int32_t i = 0; i < n; ++i)
        if (t->next[i] >= 0 && t->prev[t->next[i]] != i) t->next[i] = -1;
    for (int32_t i = 0; i < n; ++i)
        if (t->prev[i] >= 0 && t->next[t->prev[i]] != i) t->prev[i] = -1;
    for (int32_t g = 0; g < t->group_count; ++g) {
        // Characters linked in before the head (a leading digit read as a
        // later candidate) start the group: left out, they would stand in
        // no group in front of their number and block its path to the label.
        int32_t& head = t->heads[g];
        for (int32_t guard = 0; t->prev[head] >= 0 && t->group[t->prev[head]] < 0 && guard <= n; ++guard)
            head = t->prev[head];
        for (int32_t k = head, guard = 0; k >= 0 && guard <= n; k = t->next[k], ++guard)
            if (t->group[k] < 0) t->group[k] = g;
    }
    // A chain of characters all read through a later candidate holds no
    // first-rank character, so no group started from it and its value was
    // lost whole (a tax "101" of a mincho face read "I", "O", "I", each digit
    // second, so the tax was not found). Such a chain of two characters or
    // more starts a group of its own. This departs from the grouping, which
    // starts groups at first-rank characters only; the heads array has room
    // for one group per character.
    for (int32_t i = 0; i < n; ++i) {
        if (t->group[i] >= 0 || t->prev[i] >= 0 || t->next[i] < 0) continue;
        const int32_t g = t->group_count++;
        t->heads[g] = i;
        for (int32_t k = i, guard = 0; k >= 0 && guard <= n; k = t->next[k], ++guard) t->group[k] = g;
    }
    return 0;
}

int split_at_pattern_ends(const DocumentStructure* doc, const KeywordPattern* patterns, int32_t count,
                          NumberTbl* t) {
    if (!patterns || count <= 0 || !t->next) return 0;
    auto is_end = [&](uint16_t w, bool last) {
        for (int32_t k = 0; k < count; ++k) {
            const KeywordPattern& p = patterns[k];
            if (p.char_count <= 0) continue;
            const uint16_t code = p.chars[last ? p.char_count - 1 : 0].code;
            if (code && to_fullwidth_char(code) == w) return true;
        }
        return false;
    };
    for (int32_t g = 0; g < t->group_count; ++g) {
        for (int32_t k = t->heads[g]; k >= 0; k = t->next[k]) {
            const uint16_t w = number_char_code(doc, t, k);
            int32_t cut_head = -1;
            if (is_end(w, true) && t->next[k] >= 0) cut_head = t->next[k];
            else if (is_end(w, false) && t->prev[k] >= 0) cut_head = k;
            if (cut_head < 0) continue;
            // The heads array has room for one group per character.
            const int32_t ng = t->group_count++;
            t->next[t->prev[cut_head]] = -1;
            t->prev[cut_head] = -1;
            t->heads[ng] = cut_head;
            for (int32_t m = cut_head; m >= 0; m = t->next[m]) t->group[m] = ng;
            break;
        }
    }
    return 0;
}

int set_number_tbl_area(const DocumentStructure* doc, NumberTbl* t) {
    if (t->count <= 0 || t->group_count <= 0) return 0;
    for (int32_t g = 0; t->group_boxes && g < t->group_count; ++g) OCR_FREE(t->group_boxes[g]);
    OCR_FREE(t->group_boxes);
    OCR_FREE(t->group_box_counts);
    OCR_FREE(t->group_patterns);
    t->group_boxes = static_cast<uint16_t(**)[4]>(OCR_CALLOC(static_cast<size_t>(t->group_count), sizeof(void*)));
    t->group_box_counts = Ints(t->group_count, 0);
    t->group_patterns = Ints(t->group_count, -1);
    if (!t->group_boxes || !t->group_box_counts || !t->group_patterns) return 0x10001;
    for (int32_t g = 0; g < t->group_count; ++g) {
        int32_t length = 0;
        for (int32_t k = t->heads[g]; k >= 0; k = t->next[k]) ++length;
        auto* list = static_cast<uint16_t(*)[4]>(OCR_MALLOC(static_cast<size_t>(length + 1) * 8));
        if (!list) return 0x10001;
        t->group_boxes[g] = list;
        int32_t n = 0, pos = 0;
        uint16_t box[4] = {0, 0, 0, 0};
        for (int32_t k = t->heads[g]; k >= 0; k = t->next[k], ++pos) {
            if (pos > 0 && pos != 1 && t->ranks[k] != 0) std::memcpy(list[n++], box, 8);
            const OcrBox& b = NumBox(doc, t->chars[k]);
            if (pos == 0) box[0] = b.x1, box[1] = b.y1, box[2] = b.x2, box[3] = b.y2;
            else Union(box, b);
        }
        std::memcpy(list[n++], box, 8);
        std::reverse(list, list + n);
        t->group_box_counts[g] = n;
    }
    return 0;
}

int number_segmentation(int32_t resolution, const DocumentStructure* doc, const KeywordSpec* keyword,
                        const KeywordDataSpec* data, NumberTbl* t, const int32_t* blocks) {
    free_number_tbl(t);
    if (const int rc = extract_number_chars(resolution, doc, keyword, t, 0, nullptr, nullptr, 0)) return rc;
    if (t->count == 0) return 0;
    if (make_link(resolution, doc, t, blocks)) {
        free_number_tbl(t);
        return 0x10001;
    }
    // Every rank through which a character qualified is linked: a digit read
    // only as third or fourth candidate (a zero read as the letter O) would
    // otherwise be jumped over by the links of its neighbours and drop out
    // of the middle of its number. It starts a box of its own, so the value
    // can still be cut back before it.
    // A hyphen read as a point or a zero read as O qualified through a
    // candidate beyond those (extract_number_chars) and is linked as well.
    int32_t max_rank = NumberRankDepth(keyword) - 1;
    for (int32_t i = 0; i < t->count; ++i) max_rank = std::max<int32_t>(max_rank, t->ranks[i]);
    link_second_candidates(resolution, doc, t, max_rank, blocks);
    if (data) split_at_pattern_ends(doc, data->patterns, data->pattern_count, t);
    int32_t kept = 0;
    for (int32_t g = 0; g < t->group_count; ++g) {
        const int32_t h = t->heads[g];
        if (t->next[h] < 0) {
            t->group[h] = -1;
            continue;
        }
        for (int32_t k = h; k >= 0; k = t->next[k]) t->group[k] = kept;
        t->heads[kept++] = h;
    }
    for (int32_t i = 0; i < t->count; ++i)
        if (t->group[i] >= 0) {
            // A character left in a removed group's place keeps no group.
            bool reached = false;
            for (int32_t k = t->heads[t->group[i]]; k >= 0 && !reached; k = t->next[k]) reached = k == i;
            if (!reached) t->group[i] = -1;
        }
    t->group_count = kept;
    read_number_marks_by_their_place(doc, keyword, t);
    return set_number_tbl_area(doc, t);
}

void read_number_marks_by_their_place(const DocumentStructure* doc, const KeywordSpec* keyword, NumberTbl* t) {
    // A comma or point of a number is a small mark at the foot of its digits;
    // a comma's tail reaches below them, a point sits on their line. On the
    // page reduced to half resolution the recogniser misreads both ways, and
    // a value read with the mark it was taken for is a wrong number:
    // - A character read first as a comma or point but standing as tall as
    //   the number's digits (3/4 of the tallest, a mark is at most half) is a
    //   digit taken for a mark (a serif 9 read ",", "9", "9"; "98,741" read
    //   ",8741"). Where one of the candidates the segmentation tries is a
    //   digit, it joins its number as that digit.
    // - A character read first as a point whose box is taller than wide and
    //   reaches below every digit of its number is a comma whose thin tail
    //   the reduction cut short ("4,852" read "4.852"). Where one of its
    //   recognition candidates is a comma, it joins its number as the comma,
    //   which may stand beyond the candidates the segmentation tries (the
    //   character qualified as the point, its first).
    // Only the rank changes (the value reads the candidate of that rank, the
    // page's character stays as read): the groups and their links are those
    // of the segmentation, and the character becomes a split character like
    // any taken through a later candidate, so its value can still be cut
    // back before it.
    if (t->count <= 0 || t->group_count <= 0 || !t->heads || !t->next) return;
    const int depth = NumberRankDepth(keyword);
    auto point = [](uint16_t w) { return OneOf(w, {0x8144, '.'}); };
    auto mark = [&](uint16_t w) { return point(w) || OneOf(w, {0x8143, ','}); };
    for (int32_t g = 0; g < t->group_count; ++g) {
        int32_t tallest = 0, lowest = -1;
        for (int32_t k = t->heads[g], guard = 0; k >= 0 && guard <= t->count; k = t->next[k], ++guard)
            if (is_digit_code(number_char_code(doc, t, k))) {
                const OcrBox& b = NumBox(doc, t->chars[k]);
                tallest = std::max(tallest, b.y2 - b.y1 + 1);
                lowest = std::max<int32_t>(lowest, b.y2);
            }
        if (tallest == 0) continue;
        for (int32_t k = t->heads[g], guard = 0; k >= 0 && guard <= t->count; k = t->next[k], ++guard) {
            const uint16_t w = number_char_code(doc, t, k);
            if (!mark(w)) continue;
            const OcrBox& b = NumBox(doc, t->chars[k]);
            const DocChar* c = doc->chars[t->chars[k]];
            auto take = [&](int from, int to, auto wanted) {
                for (int j = from; j < to; ++j)
                    if (c->result[2 * j] && wanted(to_fullwidth_char(c->result[2 * j]))) {
                        t->ranks[k] = static_cast<uint16_t>(j);
                        return;
                    }
            };
            if (4 * (b.y2 - b.y1 + 1) >= 3 * tallest) {
                take(t->ranks[k] + 1, depth, is_digit_code);
            } else if (point(w) && b.y2 > lowest && b.y2 - b.y1 > b.x2 - b.x1) {
                take(t->ranks[k] + 1, 10, [](uint16_t v) { return OneOf(v, {0x8143, ','}); });
            }
        }
    }
}

int make_true_link(int32_t resolution, const DocumentStructure* doc, NumberTbl* t, const int32_t* blocks) {
    if (!AllocLinks(t)) return 0x10001;
    const int32_t n = t->count, reach = resolution * 100 / 400, far = resolution * 200 / 400;
    int32_t* number_of = Ints(static_cast<int32_t>(doc->char_count), -1);
    if (!number_of) {
        FreeLinks(t);
        return 0x10001;
    }
    kwtext::Held hold(number_of);
    for (int32_t k = 0; k < n; ++k) number_of[t->chars[k]] = k;
    auto nearest = [&](int32_t i, bool right) {
        const int32_t ci = t->chars[i];
        const OcrBox& a = NumBox(doc, ci);
        int32_t best = -1, best_d = 0;
        for (uint32_t j = 0; j < doc->char_count; ++j) {
            if (static_cast<int32_t>(j) == ci || !doc->chars[j] || Block(blocks, j) != Block(blocks, ci)) continue;
            const OcrBox& b = NumBox(doc, j);
            if (!NumOverlapY(a, b)) continue;
            const int32_t d = right ? b.x1 - a.x2 : a.x1 - b.x2;
            if (d < 0 || d > reach) continue;
            if (best < 0 || d < best_d) best = static_cast<int32_t>(j), best_d = d;
        }
        return best >= 0 && best_d < far ? number_of[best] : -1;
    };
    // Only characters read through their first candidate look for
    // neighbours; the nearest neighbour may be of any rank. A character of a
    // later rank looks for none, so it takes the link back from the
    // neighbour that found it: else no link to it would ever be mutual and
    // a digit read through a later candidate (a 3 read first as a katakana)
    // would fall out of its date. Those that no first-rank neighbour finds
    // are grouped below.
    for (int32_t i = 0; i < n; ++i) {
        if (t->ranks[i] != 0) continue;
        t->next[i] = nearest(i, true);
        t->prev[i] = nearest(i, false);
    }
    for (int32_t i = 0; i < n; ++i) {
        if (t->ranks[i] != 0) continue;
        const int32_t r = t->next[i], l = t->prev[i];
        if (r >= 0 && t->ranks[r] != 0 && t->prev[r] < 0) t->prev[r] = i;
        if (l >= 0 && t->ranks[l] != 0 && t->next[l] < 0) t->next[l] = i;
    }
    for (int32_t i = 0; i < n; ++i)
        if (t->next[i] >= 0 && t->prev[t->next[i]] != i) t->next[i] = -1;
    for (int32_t i = 0; i < n; ++i)
        if (t->prev[i] >= 0 && t->next[t->prev[i]] != i) t->prev[i] = -1;
    MakeGroups(t);
    // A number read through later candidates only (a 1 before 月 read "]",
    // then "1") has no first-rank character to start its group (groups start
    // from first-rank characters alone), and the date lost its month. Its
    // characters that no group reached link among themselves as first-rank
    // ones do and form groups of their own; a lone one is a group as a lone
    // first-rank character is.
    kwtext::TrackedList<int32_t> loose;
    for (int32_t i = 0; i < n; ++i)
        if (t->group[i] < 0 && !loose.Push(i)) {
            FreeLinks(t);
            return 0x10001;
        }
    if (loose.size() == 0) return 0;
    for (size_t k = 0; k < loose.size(); ++k) {
        const int32_t i = loose[k];
        const int32_t r = nearest(i, true), l = nearest(i, false);
        t->next[i] = r >= 0 && t->group[r] < 0 ? r : -1;
        t->prev[i] = l >= 0 && t->group[l] < 0 ? l : -1;
    }
    for (size_t k = 0; k < loose.size(); ++k) {
        const int32_t i = loose[k];
        if (t->next[i] >= 0 && t->prev[t->next[i]] != i) t->next[i] = -1;
    }
    for (size_t k = 0; k < loose.size(); ++k) {
        const int32_t i = loose[k];
        if (t->prev[i] >= 0 && t->next[t->prev[i]] != i) t->prev[i] = -1;
    }
    for (size_t k = 0; k < loose.size(); ++k) {
        const int32_t i = loose[k];
        if (t->group[i] >= 0 || t->prev[i] >= 0) continue;
        const int32_t g = t->group_count++;
        t->heads[g] = i;
        for (int32_t c = i, guard = 0; c >= 0 && guard <= n; c = t->next[c], ++guard) t->group[c] = g;
    }
    return 0;
}
