// Steps of the data-word search particular to word extraction.
#include "ocr/KeyWord/DataWordSteps.h"

#include "ocr/KeyWord/WordExtract.h"

#include "ocr/base/DocumentRecords.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {


// The product is formed before the division, which truncates: a length of 250 gives 125 at
// resolution 200 and 187 at resolution 300.
int32_t Scaled(int32_t resolution, int32_t length) { return resolution * length / 400; }

template <typename T>
T* NewArray(int64_t n) {
    // A count of zero or less still asks for one element, so callers can take a null result to
    // mean that memory ran out. The elements are not initialised; each caller fills them.
    return static_cast<T*>(OCR_MALLOC(static_cast<size_t>(n > 0 ? n : 1) * sizeof(T)));
}

// Boxes are x1, y1, x2, y2. The test includes the edges, so two boxes that share a single row
// overlap.
bool VerticalOverlap(const uint16_t* a, const uint16_t* b) { return a[1] <= b[3] && b[1] <= a[3]; }

}  // namespace

// Works by voting: every pair of candidates from two different positions that could stand in
// reading order on one line gives both a vote, and candidates without a vote are dropped. One
// partner at any other position is enough, so a candidate survives even where a position between
// the two found nothing.
int ext_ReduceLabelExtractWord(const ExtractWordEntry* entries, int32_t resolution, KeywordPattern* patterns,
                               int32_t pattern_count) {
    // The centre limit is doubled because the test below compares y1 + y2, twice the centre. At
    // resolution 400 the sums must differ by less than 40, so the centres lie less than 20 apart.
    const int32_t gap = Scaled(resolution, 250), centre = 2 * Scaled(resolution, 20);
    for (int32_t pi = 0; entries && patterns && pi < pattern_count; ++pi) {
        KeywordPattern& p = patterns[pi];
        int32_t coded = 0;
        for (int32_t c = 0; p.chars && c < p.char_count; ++c)
            if (p.chars[c].code != 0) ++coded;
        // Code 0 marks a wildcard. With fewer than two coded positions the pattern is left as it
        // is. A null p.chars also ends here, since nothing was counted, so the code below can use
        // the array.
        if (coded < 2) continue;
        // One vote counter per candidate, indexed like the candidate lists: support[c][i] belongs
        // to p.chars[c].candidates[i].
        std::vector<std::vector<int32_t>> support(static_cast<size_t>(p.char_count));
        for (int32_t c = 0; c < p.char_count; ++c) support[c].assign(p.chars[c].candidate_count, 0);
        for (int32_t a = 0; a < p.char_count; ++a) {
            const PatternChar& pa = p.chars[a];
            for (int32_t b = a + 1; b < p.char_count; ++b) {
                const PatternChar& pb = p.chars[b];
                for (uint16_t i = 0; pa.candidates && i < pa.candidate_count; ++i) {
                    const uint16_t* A = entries[pa.candidates[i]].box;
                    for (uint16_t j = 0; pb.candidates && j < pb.candidate_count; ++j) {
                        const uint16_t* B = entries[pb.candidates[j]].box;
                        // The later position has to begin at or after the right edge of the
                        // earlier one; touching edges pass.
                        if (B[0] < A[2]) continue;
                        if (std::abs((A[1] + A[3]) - (B[1] + B[3])) >= centre) continue;
                        // Only neighbouring positions are held to the gap. Positions 0 and 2 may
                        // lie any distance apart, as the width of what stands between them is not
                        // known here.
                        if (b == a + 1 && B[0] - A[2] > gap) continue;
                        ++support[a][i];
                        ++support[b][j];
                    }
                }
            }
        }
        bool changed = false;
        int32_t total = 0;
        for (int32_t c = 0; c < p.char_count; ++c) {
            PatternChar& pc = p.chars[c];
            // The lists are packed in place. kept never runs ahead of i, so no entry is
            // overwritten before it is read, and the ranks move with their candidates to stay
            // parallel.
            uint16_t kept = 0;
            for (uint16_t i = 0; i < pc.candidate_count; ++i) {
                if (support[c][i] == 0) continue;
                pc.candidates[kept] = pc.candidates[i];
                if (pc.ranks) pc.ranks[kept] = pc.ranks[i];
                ++kept;
            }
            if (kept != pc.candidate_count) changed = true;
            pc.candidate_count = kept;
            // A position left without candidates gives up its arrays, so an empty list is a null
            // pointer with count 0.
            if (kept == 0) {
                OCR_FREE(pc.candidates);
                OCR_FREE(pc.ranks);
                pc.candidates = nullptr;
                pc.ranks = nullptr;
            }
            total += kept;
        }
        // With nothing dropped the flattened list still matches the positions and is kept.
        if (!changed) continue;
        // The flattened list, position after position.
        OCR_FREE(p.candidates);
        OCR_FREE(p.ranks);
        p.candidates = nullptr;
        p.ranks = nullptr;
        p.candidate_total = total;
        // With no candidates left at all, both flattened arrays stay null and the total is 0.
        if (total == 0) continue;
        p.candidates = NewArray<uint16_t>(total);
        p.ranks = NewArray<int32_t>(total);
        if (!p.candidates || !p.ranks) return kWordNoMemory;
        // A candidate's place in the flattened list is the sum of the counts before its position
        // plus its own index: with counts 2, 0 and 3, candidate 1 of position 2 goes to place 3.
        // RoundCliques in DateCompany.cpp numbers candidates the same way.
        int32_t k = 0;
        for (int32_t c = 0; c < p.char_count; ++c)
            for (uint16_t i = 0; i < p.chars[c].candidate_count; ++i, ++k) {
                p.candidates[k] = p.chars[c].candidates[i];
                p.ranks[k] = p.chars[c].ranks ? p.chars[c].ranks[i] : 0;
            }
    }
    return 0;
}

// Works in three passes: each number character looks for its nearest neighbour left and right
// among all characters of the document, links not confirmed from the other end are dropped, and
// the remaining chains are walked to give group numbers and heads.
int ext_MakeTrueLink(int32_t resolution, const DocumentStructure* doc, const uint16_t* chars, int32_t count,
                     int32_t** next_out, int32_t** prev_out, int32_t** group_out, int32_t** heads_out,
                     int32_t* group_count, const int32_t* block_numbers, int32_t cell_flag, int32_t merge_gap) {
    *next_out = *prev_out = *group_out = *heads_out = nullptr;
    *group_count = 0;
    // Empty input is a success with null arrays and no groups, so callers have to look at the
    // group count before using the arrays.
    if (count <= 0 || !doc || !chars) return 0;
    // Each array has count elements. That is enough for the heads too, since every group holds at
    // least one character. On success the four arrays pass to the caller.
    int32_t* next = NewArray<int32_t>(count);
    int32_t* prev = NewArray<int32_t>(count);
    int32_t* group = NewArray<int32_t>(count);
    int32_t* heads = NewArray<int32_t>(count);
    const uint32_t total = doc->char_count;
    int32_t* number_of = NewArray<int32_t>(total);  // document index -> number-character index
    // The outputs were set to null at the start and are assigned at the very end, so after a
    // failure the caller has nothing to release.
    if (!next || !prev || !group || !heads || !number_of) {
        for (int32_t* p : {next, prev, group, heads, number_of}) OCR_FREE(p);
        return kWordNoMemory;
    }
    for (int32_t i = 0; i < count; ++i) next[i] = prev[i] = group[i] = heads[i] = -1;
    for (uint32_t m = 0; m < total; ++m) number_of[m] = -1;
    // If a document index occurs twice in chars, the later entry takes it. Links point to that
    // one, and the earlier entry loses its own links in the agreement pass.
    for (int32_t i = 0; i < count; ++i)
        if (chars[i] < total) number_of[chars[i]] = i;
    // A neighbour's near edge has to lie within reach, while start_best, about twice that, is the
    // distance it has to beat. At resolution 400 with a merge gap of 30 they are 30 and 60. The
    // larger value leaves room for characters that are not numbers, which are measured to their
    // far edge.
    const int32_t reach = Scaled(resolution, merge_gap), start_best = resolution * merge_gap / 200;
    // The characters by x1 and the widest one bound the ranges looked at.
    std::vector<uint32_t> by_x;
    // Null characters are left out here, so the searches below can use every index in by_x without
    // a test.
    by_x.reserve(total);
    int32_t widest = 0;
    for (uint32_t m = 0; m < total; ++m)
        if (doc->chars[m]) {
            by_x.push_back(m);
            widest = std::max<int32_t>(widest, doc->chars[m]->box.x2 - doc->chars[m]->box.x1);
        }
    std::sort(by_x.begin(), by_x.end(),
              [doc](uint32_t a, uint32_t b) { return doc->chars[a]->box.x1 < doc->chars[b]->box.x1; });
    // The first character in x order whose left edge is at or after x.
    auto first_at = [&](int32_t x) {
        return std::lower_bound(by_x.begin(), by_x.end(), x,
                                [doc](uint32_t m, int32_t v) { return doc->chars[m]->box.x1 < v; });
    };
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t ci = chars[i];
        if (ci >= total || !doc->chars[ci]) continue;
        const OcrBox* b = &doc->chars[ci]->box;
        // The nearest neighbour on each side wins; of equal ones the first in
        // page order, as a scan in page order with strict improvement finds.
        int32_t best_right = start_best, best_left = start_best;
        // The winners' document indexes, -1 while there is none. They are 64 bits wide so that -1
        // stays distinct from every unsigned index.
        int64_t right_at = -1, left_at = -1;
        // Tries character m as right and as left neighbour of character i. Every character takes
        // part, not just the numbers, so that something standing between two figures can break the
        // link.
        auto consider = [&](uint32_t m) {
            if (m == ci) return;
            const OcrBox* o = &doc->chars[m]->box;
            if (cell_flag && block_numbers && block_numbers[m] != block_numbers[ci]) return;
            if (!(o->y1 <= b->y2 && b->y1 <= o->y2)) return;
            const bool number = number_of[m] >= 0;
            if (o->x1 >= b->x2 && o->x1 <= b->x2 + reach) {
                // A number is measured to its near edge, another character to its far edge. With b
                // ending at 100 and a number starting at 115 (distance 15), a narrow mark at 105
                // to 112 measures 12 and wins, so the link stays -1. A character at 105 to 125
                // measures 25 and loses to the number.
                const int32_t d = number ? o->x1 - b->x2 : o->x2 - b->x2;
                // The tie rule needs an earlier winner: a distance equal to start_best alone is
                // not accepted.
                if (d < best_right || (d == best_right && right_at >= 0 && m < right_at)) {
                    next[i] = number ? number_of[m] : -1;
                    best_right = d;
                    right_at = m;
                }
            }
            if (o->x2 <= b->x1 && b->x1 <= o->x2 + reach) {
                const int32_t d = number ? b->x1 - o->x2 : b->x1 - o->x1;
                if (d < best_left || (d == best_left && left_at >= 0 && m < left_at)) {
                    prev[i] = number ? number_of[m] : -1;
                    best_left = d;
                    left_at = m;
                }
            }
        };
        // The list is ordered by x1, which is the edge the right side tests, so this range holds
        // just the characters that can pass.
        for (auto it = first_at(b->x2); it != by_x.end() && doc->chars[*it]->box.x1 <= b->x2 + reach; ++it)
            consider(*it);
        // A left neighbour is tested by its right edge, but the list is ordered by the left one,
        // so the search starts further back by the widest character. With b starting at 500, a
        // reach of 30 and a widest character of 40 it starts at 430.
        for (auto it = first_at(b->x1 - reach - widest); it != by_x.end() && doc->chars[*it]->box.x1 <= b->x1; ++it)
            if (doc->chars[*it]->box.x1 < b->x2) consider(*it);  // the right side's range was seen above
    }
    OCR_FREE(number_of);
    // Only links that both sides agree on stay.
    std::vector<int32_t> right(next, next + count), left(prev, prev + count);
    for (int32_t i = 0; i < count; ++i) {
        next[i] = right[i] >= 0 && left[right[i]] == i ? right[i] : -1;
        prev[i] = left[i] >= 0 && right[left[i]] == i ? left[i] : -1;
    }
    int32_t groups = 0;
    // A group is numbered when its lowest-indexed character is met. The walk goes left from there
    // to find the head, then right to mark the rest: in the chain 5, 3, 8 it starts at 3, finds
    // head 5, then marks 8.
    for (int32_t i = 0; i < count; ++i) {
        if (group[i] >= 0) continue;
        const int32_t g = groups++;
        group[i] = g;
        int32_t head = i;
        for (int32_t k = i; prev[k] >= 0;) {
            const int32_t l = prev[k];
            // Both ends of the closing link are cleared, which turns a ring into a plain chain
            // whose head is the last character reached.
            if (group[l] == g) {  // back into the group: cut
                next[l] = -1;
                prev[k] = -1;
                break;
            }
            group[l] = g;
            head = k = l;
        }
        for (int32_t k = i; next[k] >= 0;) {
            const int32_t r = next[k];
            if (group[r] == g) {
                prev[r] = -1;
                next[k] = -1;
                break;
            }
            group[r] = g;
            k = r;
        }
        heads[g] = head;
    }
    *next_out = next;
    *prev_out = prev;
    *group_out = group;
    *heads_out = heads;
    *group_count = groups;
    return 0;
}

// Walks each chain from its head and packs the surviving groups to the front. Removed characters
// keep their places in the arrays with next, prev and group at -1, so indexes into the number
// characters stay valid.
int filter_chain_length(int32_t* next, int32_t* prev, int32_t* group, int32_t* heads, int32_t* group_count,
                        int32_t minimum, int32_t maximum) {
    if (!group_count || !heads) return 0;
    int32_t kept = 0;
    for (int32_t g = 0; g < *group_count; ++g) {
        const int32_t head = heads[g];
        int32_t length = 0;
        for (int32_t k = head; k >= 0 && length < 1000000; k = next[k]) ++length;
        // Both limits are inclusive: with minimum 2 and maximum 4, chains of 2 to 4 characters
        // stay. A maximum of 0 sets no upper limit.
        if (length < minimum || (maximum > 0 && length > maximum)) {
            for (int32_t k = head; k >= 0;) {
                // The link is read before it is cleared; otherwise the walk would end at the first
                // character.
                const int32_t n = next[k];
                next[k] = prev[k] = group[k] = -1;
                k = n;
            }
            continue;
        }
        // Group numbers stay dense. With heads 0, 3, 5 and the middle group removed, group 2
        // becomes group 1 and the heads read 0, 5, -1. kept never passes g, so no head is
        // overwritten before it is read.
        if (kept != g)
            for (int32_t k = head; k >= 0; k = next[k]) group[k] = kept;
        heads[kept++] = head;
    }
    for (int32_t g = kept; g < *group_count; ++g) heads[g] = -1;
    *group_count = kept;
    return 0;
}

// Counts first, allocates once, then copies the alternatives in order, each behind the characters
// and groups of those before it. ext_ExtractWordStartEnd counts on this order of the groups.
int ext_HierToOne(KeywordDataSpec* work, const KeywordDataSpec* alts, int32_t alt_count) {
    if (!work) return 0;
    // The old table goes before anything is counted, so it is dropped even when the alternatives
    // hold no numbers.
    free_number_tbl(&work->numbers);
    NumberTbl& t = work->numbers;
    int32_t chars = 0, groups = 0;
    for (int32_t a = 0; alts && a < alt_count; ++a) {
        chars += alts[a].numbers.count;
        groups += alts[a].numbers.group_count;
    }
    if (chars == 0 && groups == 0) return 0;
    t.chars = NewArray<uint16_t>(chars);
    t.ranks = NewArray<uint16_t>(chars);
    t.next = NewArray<int32_t>(chars);
    t.prev = NewArray<int32_t>(chars);
    t.group = NewArray<int32_t>(chars);
    t.heads = NewArray<int32_t>(groups);
    // Zeroed, unlike the other arrays, so a group without boxes keeps a null list and a count of
    // 0.
    t.group_boxes = static_cast<uint16_t(**)[4]>(OCR_CALLOC(static_cast<size_t>(groups > 0 ? groups : 1),
                                                             sizeof(uint16_t(*)[4])));
    t.group_box_counts = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(groups > 0 ? groups : 1), sizeof(int32_t)));
    t.group_patterns = NewArray<int32_t>(groups);
    if (!t.chars || !t.ranks || !t.next || !t.prev || !t.group || !t.heads || !t.group_boxes || !t.group_box_counts ||
        !t.group_patterns) {
        free_number_tbl(&t);
        return kWordNoMemory;
    }
    int32_t c0 = 0, g0 = 0;
    // Moves an index into the merged table and leaves the unset value alone: with five characters
    // before it, link 2 becomes 7 and -1 stays -1. Links and heads move by the character offset
    // c0, group numbers by the group offset g0.
    auto shift = [](int32_t v, int32_t by) { return v >= 0 ? v + by : v; };
    for (int32_t a = 0; a < alt_count; ++a) {
        const NumberTbl& s = alts[a].numbers;
        for (int32_t i = 0; i < s.count; ++i) {
            t.chars[c0 + i] = s.chars ? s.chars[i] : 0;
            t.ranks[c0 + i] = s.ranks ? s.ranks[i] : 0;
            t.next[c0 + i] = s.next ? shift(s.next[i], c0) : -1;
            t.prev[c0 + i] = s.prev ? shift(s.prev[i], c0) : -1;
            t.group[c0 + i] = s.group ? shift(s.group[i], g0) : -1;
        }
        for (int32_t g = 0; g < s.group_count; ++g) {
            t.heads[g0 + g] = s.heads ? shift(s.heads[g], c0) : -1;
            // Copied without a shift, unlike the links, heads and group numbers.
            t.group_patterns[g0 + g] = s.group_patterns ? s.group_patterns[g] : -1;
            const int32_t n = s.group_box_counts ? s.group_box_counts[g] : 0;
            if (n > 0 && s.group_boxes && s.group_boxes[g]) {
                // The boxes are copied, not shared, so the merged table and the alternative each
                // own their lists.
                t.group_boxes[g0 + g] = static_cast<uint16_t(*)[4]>(OCR_MALLOC(static_cast<size_t>(n) * sizeof(uint16_t[4])));
                if (!t.group_boxes[g0 + g]) {
                    // The counts are set before the table is freed so that they cover the groups
                    // already filled; the group that failed is not among them.
                    t.count = c0 + s.count;
                    t.group_count = g0 + g;
                    free_number_tbl(&t);
                    return kWordNoMemory;
                }
                std::memcpy(t.group_boxes[g0 + g], s.group_boxes[g], static_cast<size_t>(n) * sizeof(uint16_t[4]));
                t.group_box_counts[g0 + g] = n;
            }
        }
        c0 += s.count;
        g0 += s.group_count;
    }
    t.count = c0;
    t.group_count = g0;
    return 0;
}

// Computes the ranges from counts alone, without looking at entries. They are right when the work
// record's number groups are appended after this call, in the order ext_HierToOne merged them, as
// add_extract_word_number does. Appending raises entry_count, so a later call would start the
// ranges past the groups.
int ext_ExtractWordStartEnd(int32_t** starts, int32_t** ends, const KeywordDataSpec* work,
                            const KeywordDataSpec* alts, int32_t alt_count) {
    *starts = *ends = nullptr;
    // Each alternative contributes the positions of its first pattern. Readers find a position by
    // adding up the char_count of the patterns before it, so they need those same patterns in the
    // same order.
    int32_t positions = 0;
    for (int32_t a = 0; alts && a < alt_count; ++a)
        if (alts[a].patterns && alts[a].pattern_count > 0) positions += alts[a].patterns[0].char_count;
    *starts = NewArray<int32_t>(positions);
    *ends = NewArray<int32_t>(positions);
    if (!*starts || !*ends) {
        OCR_FREE(*starts);
        OCR_FREE(*ends);
        *starts = *ends = nullptr;
        return kWordNoMemory;
    }
    // With 10 entries and alternatives of 3 and 2 groups, the ranges are 10 to 12 and 13 to 14. An
    // alternative without groups gets an end one below its start, which readers' loops treat as
    // empty.
    int32_t first = work ? work->entry_count : 0, k = 0;
    for (int32_t a = 0; alts && a < alt_count; ++a) {
        const int32_t g = alts[a].numbers.group_count;
        const int32_t n = alts[a].patterns && alts[a].pattern_count > 0 ? alts[a].patterns[0].char_count : 0;
        for (int32_t p = 0; p < n; ++p, ++k) {
            (*starts)[k] = first;
            (*ends)[k] = first + g - 1;
        }
        // Advances even for an alternative without a pattern, since its groups still take up
        // entries.
        first += g;
    }
    return 0;
}

namespace {

// The number group of [start, end] nearest to a reference box on one side:
// to its left (ending at or before ref x1, starting at or after bound when
// given) or to its right; -1 when none lies nearer than gap.
int32_t NearestGroup(const ExtractWordEntry* entries, int32_t start, int32_t end, const uint16_t* ref, bool left,
                     const uint16_t* bound, int32_t gap) {
    // Starting from the limit makes it exclusive: a group exactly gap away is not taken. At equal
    // distance the earlier entry stays.
    int32_t best = -1, best_gap = gap;
    for (int32_t k = start; k >= 0 && k <= end; ++k) {
        const ExtractWordEntry& e = entries[k];
        // Kind 1 marks the number groups, as AppendNumbers in DateCompany.cpp sets it; character
        // entries are passed over.
        if (e.kind != 1 || !VerticalOverlap(e.box, ref)) continue;
        int32_t d;
        if (left) {
            if (e.box[2] > ref[0] || (bound && e.box[0] < bound[2])) continue;
            d = ref[0] - e.box[2];
        } else {
            if (e.box[0] < ref[2]) continue;
            d = e.box[0] - ref[2];
        }
        if (d < best_gap) {
            best = k;
            best_gap = d;
        }
    }
    return best;
}

}  // namespace

// Scans each occurrence from left to right, gathers wildcards into a run and fills the run once a
// matched literal or the end of the pattern closes it. An occurrence with no matched literal has
// nothing to measure from and is rejected, so ext_AddKeyWordOnlyNumber has to run after this
// function, not before it.
int fill_wildcard_positions(KeywordPattern* patterns, int32_t pattern_count, const ExtractWordEntry* entries,
                            int32_t resolution, const int32_t* starts, const int32_t* ends) {
    const int32_t gap = Scaled(resolution, 250);
    int32_t offset = 0;  // the first position of the pattern in the work positions
    // The offset moves in the loop header, so patterns skipped with continue still advance it and
    // the ranges stay aligned.
    for (int32_t pi = 0; patterns && entries && starts && ends && pi < pattern_count; offset += patterns[pi].char_count, ++pi) {
        KeywordPattern& p = patterns[pi];
        if (!p.scores || !p.chars) continue;
        const int32_t* first = starts + offset;
        const int32_t* last_of = ends + offset;
        for (int32_t o = 0; o < p.occurrence_count; ++o) {
            if (p.scores[o] < 1) continue;
            bool failed = false;
            const uint16_t* last = nullptr;  // the matched entry before the current run
            int32_t run = -1;                // first wildcard position of the open run
            auto set = [&](int32_t pos, int32_t k) {
                p.chars[pos].matched_index[o] = k;
                if (p.chars[pos].matched_rank) p.chars[pos].matched_rank[o] = entries[k].rank;
            };
            // One step past the last position serves as the end mark that closes a run of trailing
            // wildcards.
            for (int32_t pos = 0; pos <= p.char_count; ++pos) {
                const bool at_end = pos == p.char_count;
                if (!at_end && p.chars[pos].code == 0) {
                    if (run < 0) run = pos;
                    continue;
                }
                const int32_t matched = at_end ? -1 : p.chars[pos].matched_index[o];
                // A literal the estimation left unmatched (a date's 年 read
                // first as another character) keeps the run open and is
                // passed over when the run is filled: only a wildcard that
                // finds no number group rejects the occurrence. Rejecting
                // at the unmatched literal lost every date the estimation
                // had accepted through two of its three marks.
                if (run >= 0 && !at_end && matched < 0) continue;
                if (run >= 0) {
                    if (matched >= 0) {
                        // Backwards from the matched position after the run.
                        const uint16_t* right = entries[matched].box;
                        // For a pattern A, wildcard, wildcard, B, the second wildcard takes the
                        // group nearest to the left of B and the first the group nearest to the
                        // left of that one. Neither may start before the right edge of A, the last
                        // matched entry.
                        for (int32_t w = pos - 1; w >= run; --w) {
                            if (p.chars[w].code != 0) continue;
                            const int32_t k = NearestGroup(entries, first[w], last_of[w], right, true, last, gap);
                            if (k < 0) {
                                failed = true;
                                break;
                            }
                            set(w, k);
                            right = entries[k].box;
                        }
                    } else {
                        // A run at the pattern's end: forwards from the last
                        // matched entry.
                        const uint16_t* left = last;
                        // No literal follows, so each group found becomes the reference for the
                        // next one to its right.
                        for (int32_t w = run; w < pos; ++w) {
                            if (p.chars[w].code != 0) continue;
                            const int32_t k =
                                left ? NearestGroup(entries, first[w], last_of[w], left, false, nullptr, gap) : -1;
                            if (k < 0) {
                                failed = true;
                                break;
                            }
                            set(w, k);
                            left = entries[k].box;
                        }
                        if (!failed && left) last = left;
                    }
                    run = -1;
                }
                if (failed) break;
                if (matched >= 0) last = entries[matched].box;
            }
            if (failed) p.scores[o] = -1;
        }
    }
    return 0;
}

// Each number group in the first position's range starts one occurrence, which then takes the
// nearest group to the right for every further position. Patterns that already have occurrences
// are left alone.
int ext_AddKeyWordOnlyNumber(KeywordPattern* patterns, int32_t pattern_count, const ExtractWordEntry* entries,
                             int32_t resolution, const int32_t* starts, const int32_t* ends) {
    const int32_t gap = Scaled(resolution, 250);
    int32_t offset = 0;  // the first position of the pattern in the work positions
    for (int32_t pi = 0; patterns && entries && starts && ends && pi < pattern_count; offset += patterns[pi].char_count, ++pi) {
        KeywordPattern& p = patterns[pi];
        if (p.occurrence_count > 0 || p.char_count <= 0 || !p.chars) continue;
        bool wild = true;
        for (int32_t c = 0; c < p.char_count && wild; ++c) wild = p.chars[c].code == 0;
        if (!wild) continue;
        std::vector<int32_t> firsts;
        // The groups are counted first because the number of occurrences sets the size of the
        // arrays below. A pattern without groups keeps its arrays untouched.
        for (int32_t k = starts[offset]; k >= 0 && k <= ends[offset]; ++k)
            if (entries[k].kind == 1) firsts.push_back(k);
        const int32_t n = static_cast<int32_t>(firsts.size());
        if (n == 0) continue;
        OCR_FREE(p.scores);
        p.scores = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(int32_t)));
        if (!p.scores) return kWordNoMemory;
        for (int32_t c = 0; c < p.char_count; ++c) {
            OCR_FREE(p.chars[c].matched_index);
            OCR_FREE(p.chars[c].matched_rank);
            p.chars[c].matched_index = NewArray<int32_t>(n);
            p.chars[c].matched_rank = NewArray<int32_t>(n);
            if (!p.chars[c].matched_index || !p.chars[c].matched_rank) return kWordNoMemory;
            for (int32_t o = 0; o < n; ++o) p.chars[c].matched_index[o] = p.chars[c].matched_rank[o] = -1;
        }
        // Set once every position has its arrays, so a return for lack of memory does not announce
        // occurrences that have no storage.
        p.occurrence_count = n;
        for (int32_t o = 0; o < n; ++o) {
            int32_t k = firsts[o];
            p.chars[0].matched_index[o] = k;
            p.chars[0].matched_rank[o] = entries[k].rank;
            p.scores[o] = 1;
            // With two wildcards at resolution 400 and groups at x 100 to 150, 170 to 210 and 900
            // to 950, the first links to the second at distance 20. The second finds its neighbour
            // 690 away, past the limit of 250, and the third has none.
            for (int32_t c = 1; c < p.char_count; ++c) {
                const int32_t w = offset + c;
                const int32_t nk = NearestGroup(entries, starts[w], ends[w], entries[k].box, false, nullptr, gap);
                if (nk < 0) {
                    // The failed occurrence stays in the arrays with its later positions at -1, so
                    // readers have to test the score, not just occurrence_count.
                    p.scores[o] = -1;
                    break;
                }
                p.chars[c].matched_index[o] = nk;
                p.chars[c].matched_rank[o] = entries[nk].rank;
                k = nk;
            }
        }
    }
    return 0;
}

// Measures from the right edge of one matched entry to the left edge of the next, and widens the
// limit for the unmatched positions between them.
int check_occurrence_gaps(int32_t resolution, KeywordPattern* patterns, int32_t pattern_count,
                          const ExtractWordEntry* entries, int32_t merge_gap) {
    const int32_t unit = Scaled(resolution, merge_gap);
    for (int32_t pi = 0; patterns && entries && pi < pattern_count; ++pi) {
        KeywordPattern& p = patterns[pi];
        if (!p.scores || !p.chars) continue;
        for (int32_t o = 0; o < p.occurrence_count; ++o) {
            if (p.scores[o] < 1) continue;
            const uint16_t* previous = nullptr;
            int32_t skipped = 0;
            for (int32_t c = 0; c < p.char_count; ++c) {
                const int32_t k = p.chars[c].matched_index ? p.chars[c].matched_index[o] : -1;
                if (k < 0) {
                    ++skipped;
                    continue;
                }
                // Each unmatched position adds two units, one for itself and one for the extra
                // space beside it. At resolution 400 with a merge gap of 30, neighbours may lie 30
                // apart, and 90 with one position missing between them. Equal distances and
                // overlapping boxes pass.
                if (previous && entries[k].box[0] - previous[2] > unit * (2 * skipped + 1)) {
                    p.scores[o] = -1;
                    break;
                }
                previous = entries[k].box;
                // Counting starts again at each match, so unmatched positions before the first
                // matched entry never widen a limit.
                skipped = 0;
            }
        }
    }
    return 0;
}
