/*
 * Pairs label occurrences on a page with nearby number groups or dates and turns the surviving
 * pairs into result regions. The passes share values[d][o], the index of the group or date paired
 * with occurrence o in direction d, negative for none. The assign functions fill it with the
 * nearest candidate per direction, the check functions clear pairs that have a foreign character
 * in between, and the direction functions then settle on one side. choose_best_pattern compares
 * labels by the pairs still standing, so it belongs after them. Dates and companies are dropped by
 * a score of 0, and the set functions emit what remains.
 */
#include "ocr/KeyWord/KeywordAssign.h"

#include "ocr/KeyWord/ExtractWordFile.h"
#include "ocr/KeyWord/KeywordText.h"
#include "ocr/KeyWord/ResultRegions.h"
#include "ocr/KeyWord/TrackedList.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>

namespace {

// Boxes are x1, y1, x2, y2. The comparisons are inclusive, so boxes that share just an edge count
// as touching: columns 10 to 20 and 20 to 30 touch here but do not overlap for StrictIn.
bool Touch(const uint16_t* a, const uint16_t* b) { return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3]; }
// True when the two boxes overlap by more than an edge. Despite the name, c need not lie within u;
// Inside is the test for full containment.
bool StrictIn(const uint16_t* c, const uint16_t* u) { return c[0] < u[2] && c[2] > u[0] && c[1] < u[3] && c[3] > u[1]; }
bool Inside(const uint16_t* c, const uint16_t* u) { return c[0] >= u[0] && c[2] <= u[2] && c[1] >= u[1] && c[3] <= u[3]; }
void Unite(uint16_t* u, const uint16_t* a, const uint16_t* b) {
    u[0] = std::min(a[0], b[0]), u[1] = std::min(a[1], b[1]), u[2] = std::max(a[2], b[2]), u[3] = std::max(a[3], b[3]);
}
// Views the character's box as four consecutive uint16_t, so x1, y1, x2 and y2 have to stay
// adjacent and in this order in the box type.
const uint16_t* CharBox(const DocChar* c) { return &c->box.x1; }

// Distance between the facing edges of occurrence o and candidate g, where g lies to the left for
// 0, to the right for 1, above for 2 and below for 3. It turns negative when g reaches past the
// facing edge of o.
int32_t FacingGap(const uint16_t* o, const uint16_t* g, int d) {
    switch (d) {
    case 0: return o[0] - g[2];
    case 1: return g[0] - o[2];
    case 2: return o[1] - g[3];
    default: return g[1] - o[3];
    }
}

// The direction kept of an occurrence's assignments: the smallest facing
// gap of at least 0, left when none is.
template <class BoxOf>
void KeepNearest(KeywordPattern& p, int32_t o, BoxOf box_of) {
    // With fewer than two directions assigned there is nothing to choose, so a single assignment
    // stays even if its gap is negative.
    int assigned = 0;
    for (int d = 0; d < 4; ++d) assigned += p.values[d][o] >= 0;
    if (assigned < 2) return;
    int keep = -1;
    int32_t best = 0;
    for (int d = 0; d < 4; ++d) {
        if (p.values[d][o] < 0) continue;
        const int32_t gap = FacingGap(p.boxes[o], box_of(p.values[d][o]), d);
        // The strict comparison lets the lower direction number win a tie. With gaps of 40 to the
        // right and 12 below, direction 3 is kept and values[1][o] becomes -1.
        if (gap >= 0 && (keep < 0 || gap < best)) keep = d, best = gap;
    }
    if (keep < 0) keep = 0;
    for (int d = 0; d < 4; ++d)
        if (d != keep) p.values[d][o] = -1;
}

// Number of leading chain members that box box_index of group g covers, or -1 when the split list
// cannot grow. Box 0 covers the whole chain, and each further box ends at the next split counted
// from the back. With 7 members and splits at positions 3 and 5, box 1 gives 5, box 2 gives 3, and
// an index beyond the splits gives 7 again.
int32_t CharsOfBox(const NumberTbl* t, int32_t g, int32_t box_index) {
    int32_t length = 0;
    kwtext::TrackedList<int32_t> splits;
    int32_t pos = 0;
    for (int32_t k = t->heads[g]; k >= 0; k = t->next[k], ++pos) {
        // A split is a member that joined through a later candidate (rank not 0). The first two
        // positions are never splits, so a shortened number keeps at least two characters.
        if (pos > 1 && t->ranks[k] != 0 && !splits.Push(pos)) return -1;
        ++length;
    }
    if (box_index <= 0 || static_cast<size_t>(box_index) > splits.size()) return length;
    return splits[splits.size() - box_index];
}

// The date occurrence with the running number n over all data patterns.
bool DateOccurrence(const KeywordDataSpec* data, int32_t n, const KeywordPattern** pattern, int32_t* o) {
    // Walks the patterns and subtracts their occurrence counts. With counts 2, 0 and 3, number 3
    // becomes 1 after the first pattern, stays 1 after the empty one and lands on occurrence 1 of
    // the third. The numbering matches the counter in assign_nearest_dates, so patterns must not
    // be added, removed or reordered between the passes. Callers pass non-negative numbers.
    for (int32_t k = 0; k < data->pattern_count; ++k) {
        const KeywordPattern& p = data->patterns[k];
        if (n < p.occurrence_count) {
            *pattern = &p;
            *o = n;
            return true;
        }
        n -= p.occurrence_count;
    }
    return false;
}

// The bottom of a group's figures that stand on the baseline in either
// figure style (0, 1, 2, 6 and 8), or the box's own bottom without one. In
// old-style figures the 3, 4, 5, 7 and 9 descend under the baseline, so a
// number of them below its label reaches lower than a lining number would.
uint16_t GroupBaseline(const DocumentStructure* doc, const NumberTbl* t, int32_t g, const uint16_t* box) {
    uint16_t baseline = box[3];
    if (!doc) return baseline;
    for (int32_t m = t->heads[g]; m >= 0; m = t->next[m]) {
        const DocChar* c = doc->chars[t->chars[m]];
        // Candidates lie two slots apart in result, so rank r is read at 2 * r. A rank of 10 or
        // more falls back to the first candidate.
        const int32_t rank = t->ranks[m] < 10 ? t->ranks[m] : 0;
        const uint16_t w = to_fullwidth_char(c->result[2 * rank]);
        const bool on_baseline = w == to_fullwidth_char('0') || w == to_fullwidth_char('1') ||
                                 w == to_fullwidth_char('2') || w == to_fullwidth_char('6') ||
                                 w == to_fullwidth_char('8');
        // A figure of at least half the group's height: no point or comma
        // read as a figure sets it.
        if (on_baseline && 2 * (c->box.y2 - c->box.y1) >= box[3] - box[1]) baseline = std::min(baseline, c->box.y2);
    }
    return baseline;
}

}  // namespace

// Fills the four directions independently, so one occurrence may hold up to four groups and one
// group may serve several labels. Later passes do the narrowing.
void assign_nearest_values(const DocumentStructure* doc, int32_t resolution, KeywordSpec* keyword, const NumberTbl* t) {
    for (int32_t k = 0; k < keyword->item_count; ++k) {
        KeywordPattern& p = keyword->items[k];
        if (!p.boxes) continue;
        for (int32_t o = 0; o < p.occurrence_count; ++o) {
            // Skipped occurrences get no write at all. The later passes look at values and not at
            // scores, so these entries must already be negative when this runs.
            if (p.scores[o] < 1) continue;
            for (int d = 0; d < 4; ++d) {
                int32_t best = -1, best_gap = 0;
                // Without group boxes the loop body never runs and best stays -1, which clears the
                // direction below.
                for (int32_t g = 0; t->group_boxes && g < t->group_count; ++g) {
                    if (!t->group_boxes[g] || t->group_box_counts[g] <= 0) continue;
                    // Below, the limit is held from the group's baseline: the
                    // gap test raises a shorter box's top from its bottom.
                    uint16_t b[4];
                    // Works on a copy, because the bottom edge may be replaced and the table's own
                    // box has to stay as it is for the other directions and labels.
                    std::memcpy(b, t->group_boxes[g][0], sizeof b);
                    if (d == kGapDown) b[3] = GroupBaseline(doc, t, g, b);
                    const int32_t gap = box_gap_in_direction(p.boxes[o], b, keyword, resolution, d);
                    // A negative gap means the group does not qualify in this direction. On equal
                    // gaps the group with the lower index stays.
                    if (gap >= 0 && (best < 0 || gap < best_gap)) best = g, best_gap = gap;
                }
                p.values[d][o] = best;
                // Restarts at the group's first box; check_value_path may move on to a later one.
                p.value_boxes[d][o] = 0;
            }
        }
    }
}

// Walks the page's characters against the rectangle spanning label and value. When one blocks, the
// group's next box is tried, and the pair is cleared once the boxes run out. A label at x 10 to 50
// and a value at 90 to 130 span 10 to 130, so a letter at 60 to 70 on that line blocks, while a
// separator there does not.
void check_value_path(const DocumentStructure* doc, KeywordSpec* keyword, const NumberTbl* t) {
    auto separator = [&](uint16_t code) {
        // Both sides are widened first, so a half-width separator in the settings also matches its
        // full-width form on the page and the other way round.
        const uint16_t w = to_fullwidth_char(code);
        for (int32_t s = 0; s < keyword->separator_count; ++s)
            if (to_fullwidth_char(keyword->separators[s]) == w) return true;
        return false;
    };
    for (int32_t k = 0; k < keyword->item_count; ++k) {
        KeywordPattern& p = keyword->items[k];
        for (int32_t o = 0; o < p.occurrence_count; ++o) {
            for (int d = 0; d < 4; ++d) {
                const int32_t g = p.values[d][o];
                if (g < 0) continue;
                int32_t a = 0;
                uint16_t u[4];
                Unite(u, p.boxes[o], t->group_boxes[g][a]);
                for (uint32_t i = 0; i < doc->char_count && g >= 0;) {
                    const DocChar* c = doc->chars[i];
                    if (!c) {
                        ++i;
                        continue;
                    }
                    const uint16_t* cb = CharBox(c);
                    // The label's own characters lie inside its box. A character that
                    // meets the box only along its edge is the next letter of a longer
                    // word (the "L" after the "TA" of "TOTAL": the page-scale rounding
                    // of the character boxes lets neighbouring letters share a column)
                    // and blocks like any other; counting the shared edge as overlap
                    // let a partial label take the value of the word it is part of.
                    const bool blocks = StrictIn(cb, u) && !StrictIn(cb, p.boxes[o]) &&
                                        !Touch(cb, t->group_boxes[g][a]) && !separator(c->result[0]);
                    if (!blocks) {
                        ++i;
                        continue;
                    }
                    // The index i is not advanced here, so the same character is tested again
                    // against the rectangle of the next box.
                    if (++a >= t->group_box_counts[g]) {
                        p.values[d][o] = -1;
                        break;
                    }
                    Unite(u, p.boxes[o], t->group_boxes[g][a]);
                }
                // Records which box had a clear path; set_area_result takes both the region's box
                // and its character count from this index.
                if (p.values[d][o] >= 0) p.value_boxes[d][o] = a;
            }
        }
    }
}

void keep_nearest_direction(KeywordSpec* keyword, const NumberTbl* t) {
    for (int32_t k = 0; k < keyword->item_count; ++k) {
        KeywordPattern& p = keyword->items[k];
        for (int32_t o = 0; o < p.occurrence_count; ++o) {
            // A number on the label's own line, its path clear, is the label's
            // value; one on the line above or below belongs to that line (the
            // next label's sum, a date). The gap between two lines is smaller
            // than the gap between a label and its value along the line, so the
            // two gaps are not weighed against each other: with a value left or
            // right the directions up and down are dropped, and the nearest of
            // what remains is kept as before. A label whose value stands only
            // above or below (a delivery note) keeps it.
            if (p.values[0][o] >= 0 || p.values[1][o] >= 0) p.values[2][o] = p.values[3][o] = -1;
            // The gap is measured to the group's first box, whichever box check_value_path settled
            // on.
            KeepNearest(p, o, [&](int32_t g) { return t->group_boxes[g][0]; });
        }
    }
}

// Keeps the assignments of the labels matched most completely, rated by longest / char_count, and
// among equal ratios those with the most characters. Labels that tie on both are all kept.
void choose_best_pattern(KeywordSpec* keyword, NumberTbl* t) {
    auto assigned = [](const KeywordPattern& p) {
        for (int32_t o = 0; o < p.occurrence_count; ++o)
            for (int d = 0; d < 4; ++d)
                if (p.values[d][o] >= 0) return true;
        return false;
    };
    int64_t best_a = 0, best_c = 1;
    int32_t best_len = 0;
    for (int32_t k = 0; k < keyword->item_count; ++k) {
        const KeywordPattern& p = keyword->items[k];
        if (!assigned(p) || p.char_count <= 0) continue;
        // Ratios are compared by cross-multiplying in 64 bits, which avoids division and rounding.
        // For 4 of 5, then 5 of 5, then 3 of 3: 5 * 5 > 4 * 5 makes 5 of 5 the best, and 3 of 3
        // ties with it but leaves best_len at 5. The second loop then clears the first on its
        // ratio and the third on its length.
        if (p.longest * best_c > best_a * p.char_count) best_a = p.longest, best_c = p.char_count, best_len = 0;
        // Has to follow the line above: a new best ratio resets best_len to 0, and this equality
        // then holds for the same pattern and sets its length.
        if (p.longest * best_c == best_a * p.char_count) best_len = std::max(best_len, p.char_count);
    }
    for (int32_t k = 0; k < keyword->item_count; ++k) {
        KeywordPattern& p = keyword->items[k];
        const bool lower = p.longest * best_c < best_a * p.char_count || p.char_count < best_len;
        for (int32_t o = 0; o < p.occurrence_count; ++o)
            for (int d = 0; d < 4; ++d) {
                if (p.values[d][o] < 0) continue;
                // A surviving label writes its index to the group it points at. If two survivors
                // share a group, the later one overwrites the earlier.
                if (lower) p.values[d][o] = -1;
                else if (t->group_patterns) t->group_patterns[p.values[d][o]] = k;
            }
    }
}

// Date counterpart of assign_nearest_values, run over the exclusion labels. What it stores is a
// running number across all data patterns, which DateOccurrence resolves again.
void assign_nearest_dates(int32_t resolution, KeywordSpec* keyword, const KeywordDataSpec* data) {
    for (int32_t k = 0; k < keyword->exclusion_count; ++k) {
        KeywordPattern& p = keyword->exclusions[k];
        if (!p.boxes) continue;
        for (int32_t o = 0; o < p.occurrence_count; ++o) {
            if (p.scores[o] < 1) continue;
            for (int d = 0; d < 4; ++d) {
                int32_t best = -1, best_gap = 0, n = 0;
                for (int32_t q = 0; q < data->pattern_count; ++q) {
                    const KeywordPattern& dp = data->patterns[q];
                    // The increment of n sits in the loop header so that occurrences skipped by
                    // the continue are still counted. Moving it behind the test would make the
                    // stored numbers point at other dates.
                    for (int32_t e = 0; e < dp.occurrence_count; ++e, ++n) {
                        if (dp.scores[e] <= 0 || !dp.boxes) continue;
                        const int32_t gap = box_gap_in_direction(p.boxes[o], dp.boxes[e], keyword, resolution, d);
                        if (gap >= 0 && (best < 0 || gap < best_gap)) best = n, best_gap = gap;
                    }
                }
                p.values[d][o] = best;
            }
        }
    }
}

void check_date_separators(const DocumentStructure* doc, KeywordSpec* keyword, const KeywordDataSpec* data) {
    // These are compared with the first candidate exactly as stored, without the widening that
    // check_value_path applies, so each accepted form has to be listed on its own.
    static const uint16_t kSeparators[] = {0x8146, 0x3A, 0x8175, 0xA2, 0x8176, 0xA3};
    for (int32_t k = 0; k < keyword->exclusion_count; ++k) {
        KeywordPattern& p = keyword->exclusions[k];
        for (int32_t o = 0; o < p.occurrence_count; ++o) {
            for (int d = 0; d < 4; ++d) {
                const KeywordPattern* dp = nullptr;
                int32_t e = 0;
                if (p.values[d][o] < 0 || !DateOccurrence(data, p.values[d][o], &dp, &e)) continue;
                uint16_t u[4];
                Unite(u, p.boxes[o], dp->boxes[e]);
                for (uint32_t i = 0; i < doc->char_count; ++i) {
                    const DocChar* c = doc->chars[i];
                    if (!c) continue;
                    const uint16_t* cb = CharBox(c);
                    // A character lying fully in the label's or the date's box belongs to it. One
                    // that merely overlaps such a box is tested like any character in between.
                    if (!StrictIn(cb, u) || Inside(cb, p.boxes[o]) || Inside(cb, dp->boxes[e])) continue;
                    bool sep = false;
                    for (uint16_t s : kSeparators) sep |= c->result[0] == s;
                    if (!sep) {
                        // One foreign character is enough to clear the pair, since a date has a
                        // single box and no shorter one to fall back on.
                        p.values[d][o] = -1;
                        break;
                    }
                }
            }
        }
    }
}

void keep_nearest_date_direction(KeywordSpec* keyword, const KeywordDataSpec* data) {
    for (int32_t k = 0; k < keyword->exclusion_count; ++k) {
        KeywordPattern& p = keyword->exclusions[k];
        for (int32_t o = 0; o < p.occurrence_count; ++o)
            KeepNearest(p, o, [&](int32_t n) {
                // The lookup result needs no test here: KeepNearest asks for boxes of non-negative
                // values, and those numbers came from the same pattern list.
                const KeywordPattern* dp = nullptr;
                int32_t e = 0;
                DateOccurrence(data, n, &dp, &e);
                return dp->boxes[e];
            });
    }
}

// First removes the dates claimed by an exclusion label, then leaves at most one of the rest: the
// topmost, and the one reaching furthest right when tops are equal. For dates with right edge and
// top of (300, 50), (500, 50) and (400, 80), the second is kept.
void select_remaining_date(KeywordSpec* keyword, KeywordDataSpec* data) {
    for (int32_t k = 0; k < keyword->exclusion_count; ++k) {
        const KeywordPattern& p = keyword->exclusions[k];
        for (int32_t o = 0; o < p.occurrence_count; ++o)
            for (int d = 0; d < 4; ++d) {
                const KeywordPattern* dp = nullptr;
                int32_t e = 0;
                // The cast undoes the const that DateOccurrence adds; data itself is writable
                // here. Several labels may name the same date, and setting its score to 0 twice
                // does no harm.
                if (p.values[d][o] >= 0 && DateOccurrence(data, p.values[d][o], &dp, &e))
                    const_cast<KeywordPattern*>(dp)->scores[e] = 0;
            }
    }
    KeywordPattern* best_p = nullptr;
    int32_t best_o = -1;
    for (int32_t q = 0; q < data->pattern_count; ++q) {
        KeywordPattern& dp = data->patterns[q];
        for (int32_t e = 0; e < dp.occurrence_count; ++e) {
            if (dp.scores[e] <= 0) continue;
            if (!best_p || dp.boxes[e][1] < best_p->boxes[best_o][1] ||
                (dp.boxes[e][1] == best_p->boxes[best_o][1] && dp.boxes[e][2] > best_p->boxes[best_o][2])) {
                // The previous best loses its score as soon as it is beaten, so one pass suffices
                // and no second loop has to clear the losers.
                if (best_p) best_p->scores[best_o] = 0;
                best_p = &dp;
                best_o = e;
            } else {
                dp.scores[e] = 0;
            }
        }
    }
}

// Same single-pass scheme as select_remaining_date with the criteria swapped: the largest right
// edge wins, and the higher position breaks a tie.
void keep_rightmost_company(KeywordDataSpec* data) {
    KeywordPattern* best_p = nullptr;
    int32_t best_o = -1;
    for (int32_t q = 0; q < data->pattern_count; ++q) {
        KeywordPattern& dp = data->patterns[q];
        for (int32_t e = 0; e < dp.occurrence_count; ++e) {
            // Occurrences of a pattern without boxes are passed over with their score unchanged.
            if (dp.scores[e] <= 0 || !dp.boxes) continue;
            if (!best_p || dp.boxes[e][2] > best_p->boxes[best_o][2] ||
                (dp.boxes[e][2] == best_p->boxes[best_o][2] && dp.boxes[e][1] < best_p->boxes[best_o][1])) {
                if (best_p) best_p->scores[best_o] = 0;
                best_p = &dp;
                best_o = e;
            } else {
                dp.scores[e] = 0;
            }
        }
    }
}

namespace {

// The value's own copy of a character that joined its number through a
// later candidate (a zero read first as the letter O) gives that candidate
// first, so the value reads as the number it was taken for; the page's
// character stays as it was read.
void ReadAsNumber(DocChar* copy, int32_t rank) {
    // Rank 0 is already in first place, and ranks of 10 or more are left alone, in line with the
    // fallback in GroupBaseline.
    if (rank <= 0 || rank >= 10 || !copy) return;
    // A candidate takes up two slots, and both must move together. For rank 2, slots 0 and 4
    // change places, then slots 1 and 5.
    std::swap(copy->result[0], copy->result[2 * rank]);
    std::swap(copy->result[1], copy->result[2 * rank + 1]);
}

void AssignSetBox(DocBlock* r, const uint16_t* b, int32_t scale) {
    // Brings coordinates from the scaled page back down, rounding toward zero: at scale 4, an edge
    // at 403 becomes 100. A scale of 0 or less is treated as 1, which also rules out a division by
    // zero.
    const int32_t s = scale > 1 ? scale : 1;
    r->box = OcrBox{static_cast<uint16_t>(b[0] / s), static_cast<uint16_t>(b[1] / s), static_cast<uint16_t>(b[2] / s),
                    static_cast<uint16_t>(b[3] / s)};
}

}  // namespace

// Adds one label region per occurrence that still has a value in some direction, however many
// directions that is. The function counts first and fills afterwards, and both loops must use the
// same test, because made is indexed by r up to that count. added is set at the very end, so error
// returns leave it at 0.
int set_word_matching_result(const KeywordSpec* keyword, int32_t scale, DocumentStructure* doc, int32_t* added) {
    *added = 0;
    int32_t n = 0;
    auto assigned = [](const KeywordPattern& p, int32_t o) {
        for (int d = 0; d < 4; ++d)
            if (p.values[d][o] >= 0) return true;
        return false;
    };
    for (int32_t k = 0; k < keyword->item_count; ++k)
        for (int32_t o = 0; o < keyword->items[k].occurrence_count; ++o) n += assigned(keyword->items[k], o);
    if (n == 0) return 0;
    DocBlock** made = nullptr;
    if (const int rc = grow_result_regions(doc, n, kRegionKeywordLabel, true, &made)) return rc;
    int32_t r = 0;
    kwtext::TrackedList<DocChar*> sources;
    for (int32_t k = 0; k < keyword->item_count; ++k) {
        const KeywordPattern& p = keyword->items[k];
        for (int32_t o = 0; o < p.occurrence_count; ++o) {
            if (!assigned(p, o)) continue;
            AssignSetBox(made[r], p.boxes[o], scale);
            sources.Clear();
            for (int32_t c = 0; c < p.char_count; ++c) {
                // A pattern character without a match is passed on as a null entry, which keeps
                // the list at char_count entries and in step with the pattern.
                const int32_t m = p.chars[c].matched_index[o];
                if (!sources.Push(m >= 0 ? doc->chars[m] : nullptr)) return 0x10001;
            }
            if (!fill_region_chars(made[r], sources.data(), p.char_count)) return 0x10001;
            ++r;
        }
    }
    *added = n;
    return 0;
}

int set_area_result(const KeywordSpec* keyword, const NumberTbl* t, int32_t scale, DocumentStructure* doc,
                    int32_t* added) {
    *added = 0;
    int32_t n = 0;
    // Counts directions and not occurrences, unlike set_word_matching_result: an occurrence that
    // still holds two values yields two regions.
    for (int32_t k = 0; k < keyword->item_count; ++k)
        for (int32_t o = 0; o < keyword->items[k].occurrence_count; ++o)
            for (int d = 0; d < 4; ++d) n += keyword->items[k].values[d][o] >= 0;
    if (n == 0) return 0;
    DocBlock** made = nullptr;
    if (const int rc = grow_result_regions(doc, n, kRegionKeywordValue, true, &made)) return rc;
    int32_t r = 0;
    kwtext::TrackedList<DocChar*> sources;
    for (int32_t k = 0; k < keyword->item_count; ++k) {
        const KeywordPattern& p = keyword->items[k];
        for (int32_t o = 0; o < p.occurrence_count; ++o)
            for (int d = 0; d < 4; ++d) {
                const int32_t g = p.values[d][o];
                if (g < 0) continue;
                // Limits the stored index to the group's last box.
                const int32_t a = std::min(p.value_boxes[d][o], t->group_box_counts[g] - 1);
                AssignSetBox(made[r], t->group_boxes[g][a], scale);
                const int32_t length = CharsOfBox(t, g, a);
                if (length < 0) return 0x10001;
                sources.Clear();
                int32_t taken = 0;
                // Takes the leading part of the chain that the chosen box covers. A shorter box
                // therefore gives a shorter text, matching the region's outline.
                for (int32_t m = t->heads[g]; m >= 0 && taken < length; m = t->next[m], ++taken)
                    if (!sources.Push(doc->chars[t->chars[m]])) return 0x10001;
                if (!fill_region_chars(made[r], sources.data(), taken)) return 0x10001;
                int32_t at = 0;
                // Walks the chain a second time from its head, so that position at in the region
                // lines up with the member whose rank applies.
                for (int32_t m = t->heads[g]; m >= 0 && at < taken; m = t->next[m], ++at)
                    ReadAsNumber(made[r]->chars[at], t->ranks[m]);
                ++r;
            }
    }
    *added = n;
    return 0;
}

int set_date_segmentation_result(const KeywordDataSpec* data, int32_t scale, DocumentStructure* doc, int32_t* added) {
    *added = 0;
    int32_t n = 0;
    for (int32_t q = 0; q < data->pattern_count; ++q)
        for (int32_t e = 0; e < data->patterns[q].occurrence_count; ++e) n += data->patterns[q].scores[e] > 0;
    if (n == 0) return 0;
    DocBlock** made = nullptr;
    if (const int rc = grow_result_regions(doc, n, kRegionKeywordValue, true, &made)) return rc;
    int32_t r = 0;
    kwtext::TrackedList<DocChar*> sources;
    // Grows in step with sources: entry i is the rank of source i and is applied once the region
    // has its characters.
    kwtext::TrackedList<int32_t> ranks;
    const NumberTbl& t = data->numbers;
    for (int32_t q = 0; q < data->pattern_count; ++q) {
        const KeywordPattern& p = data->patterns[q];
        for (int32_t e = 0; e < p.occurrence_count; ++e) {
            if (p.scores[e] <= 0) continue;
            AssignSetBox(made[r], p.boxes[e], scale);
            sources.Clear();
            ranks.Clear();
            for (int32_t c = 0; c < p.char_count; ++c) {
                const int32_t m = p.chars[c].matched_index[e];
                // Unmatched positions are left out here, whereas set_word_matching_result keeps
                // them as null entries.
                if (m < 0 || m >= data->entry_count) continue;
                const ExtractWordEntry& entry = data->entries[m];
                if (entry.kind == 1) {
                    // An entry of kind 1 stands for a whole number, and its index is where the
                    // chain starts in the number table. Three pattern positions, one of them a
                    // number of four characters, thus give a region of six.
                    for (int32_t k = entry.index; k >= 0 && k < t.count; k = t.next[k])
                        if (!sources.Push(doc->chars[t.chars[k]]) || !ranks.Push(t.ranks[k])) return 0x10001;
                } else if (!sources.Push(entry.index >= 0 ? doc->chars[entry.index] : nullptr) ||
                           !ranks.Push(entry.rank)) {
                    return 0x10001;
                }
            }
            // The length comes from the collected list and not from char_count, because expanded
            // numbers and skipped positions make the two differ.
            if (!fill_region_chars(made[r], sources.data(), static_cast<int32_t>(sources.size()))) return 0x10001;
            for (size_t i = 0; i < sources.size(); ++i) ReadAsNumber(made[r]->chars[i], ranks[i]);
            ++r;
        }
    }
    *added = n;
    return 0;
}

// Adds n regions of the given kind without setting a box or characters, and hands back the result
// code of the growth unchanged.
int set_dummy_result(DocumentStructure* doc, uint32_t kind, int32_t n) {
    DocBlock** made = nullptr;
    return grow_result_regions(doc, n, kind, false, &made);
}
