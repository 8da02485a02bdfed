// What becomes of the extracted lines: the stroke-profile verification,
// the candidate selection (by contrast, by blocks of like lines, then any
// clean line) and the layout vote over aligned paragraphs.
#include "plugins/OnxipDetectOrientation/lines/LineStages.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace orient::lines {

// ---- Verification ----

int32_t verify_text_lines(const uint8_t* page, int32_t width, int32_t height, const TextLineBox* lines,
                          int32_t count, TextLineBox* boxes, int32_t* boxCount, int32_t kind) {
    *boxCount = 0;
    // u runs along the line, v across it.
    const size_t su = kind == 0 ? 1 : static_cast<size_t>(width), sv = kind == 0 ? static_cast<size_t>(width) : 1;
    // P[i] is the number of separate ink stretches met when crossing the line at position i, so 0
    // means a blank position. Ink is a page byte of 0.
    std::vector<int32_t> P;
    std::vector<int32_t> runStart, runEnd;
    int32_t written = 0;
    try {
        for (int32_t li = 0; li < count; ++li) {
            const TextLineBox& line = lines[li];
            if (line.field[19] != 1) continue;
            // Clamped because these bounds index the page. The box written out at the end keeps
            // the line's own coordinates.
            const int32_t left = std::max(0, line.field[0]), top = std::max(0, line.field[1]);
            const int32_t right = std::min(width - 1, line.field[2]), bottom = std::min(height - 1, line.field[3]);
            if (right < left || bottom < top) continue;
            const int32_t u1 = kind == 0 ? left : top, u2 = kind == 0 ? right : bottom;
            const int32_t v1 = kind == 0 ? top : left, v2 = kind == 0 ? bottom : right;
            const int32_t n = u2 - u1 + 1, thick = v2 - v1 + 1;
            P.assign(static_cast<size_t>(n), 0);
            // Everything below works in (i, v) through the two strides, so one loop body serves
            // both kinds of line.
            const uint8_t* base = page + static_cast<size_t>(u1) * su;
            {
                const uint8_t* r = base + static_cast<size_t>(v1) * sv;
                // The first position across has nothing before it, so ink there opens a stretch by
                // itself. Handling it apart also keeps the look-back of the next loop inside the
                // line.
                for (int32_t i = 0; i < n; ++i) P[i] = r[i * su] == 0;
                for (int32_t v = v1 + 1; v <= v2; ++v) {
                    const uint8_t* c = base + static_cast<size_t>(v) * sv;
                    const uint8_t* a = c - sv;
                    // Counts changes from background to ink: crossing ink, ink, white, ink gives
                    // 2.
                    for (int32_t i = 0; i < n; ++i) P[i] += c[i * su] == 0 && a[i * su] != 0;
                }
            }
            float sum = 0;
            int32_t nonZero = 0;
            for (int32_t i = 0; i < n; ++i)
                if (P[i]) {
                    sum += static_cast<float>(P[i]);
                    ++nonZero;
                }
            // The mean is taken over inked positions alone. P = 0, 5, 5, 3 gives 13 / 3 = 4.33 and
            // the line is dropped, while counting the blank position would give 3.25 and let it
            // pass.
            if (nonZero && sum / static_cast<float>(nonZero) > 4.0f) continue;
            runStart.clear();
            runEnd.clear();
            for (int32_t i = 0; i < n; ++i) {
                // A run is an unbroken stretch of inked positions. Starts and ends are pushed in
                // step, so runStart[r] and runEnd[r] are the inclusive ends of the same run.
                if (P[i] && (i == 0 || !P[i - 1])) runStart.push_back(i);
                if (P[i] && (i == n - 1 || !P[i + 1])) runEnd.push_back(i);
            }
            const int32_t runs = static_cast<int32_t>(runStart.size());
            if (runs == 0) continue;
            int32_t widths = 0;
            for (int32_t r = 0; r < runs; ++r) widths += runEnd[r] - runStart[r] + 1;
            // Integer division: widths 3, 4 and 4 give 3. The check for no runs above keeps the
            // divisor from being 0.
            const int32_t meanWidth = widths / runs;
            int32_t narrow = 0, dense = 0;
            bool reject = false;
            for (int32_t r = 0; r < runs && !reject; ++r) {
                const int32_t w = runEnd[r] - runStart[r] + 1;
                // Narrow means less than half the line's thickness: at thickness 20 a run of 9
                // counts, one of 10 does not.
                narrow += 2 * w < thick;
                float s = 0;
                for (int32_t i = runStart[r]; i <= runEnd[r]; ++i) s += static_cast<float>(P[i]);
                const float density = s / static_cast<float>(w);
                dense += density >= 4.0f;
                // One crowded run is enough to drop the line, but only if it is wider than the
                // average run. A narrow crowded run is merely counted in dense.
                if (density > 5.0f && w > meanWidth) reject = true;
            }
            if (reject) continue;
            // Both shares must be exceeded. With 10 runs, 6 narrow and 4 dense, 6 > 5 and 4 > 3
            // drop the line; dense counts wide runs as well as narrow ones.
            if (narrow > runs * 0.5 && dense > 0.5 * narrow) continue;
            // Lines thinner than 10 pixels skip this test for solid blobs and are kept.
            if (thick >= 10) {
                int32_t solid = 0;
                for (int32_t r = 0; r < runs; ++r) {
                    const int32_t a = runStart[r], b = runEnd[r];
                    auto rowInk = [&](int32_t v) {
                        const uint8_t* c = base + static_cast<size_t>(v) * sv;
                        for (int32_t i = a; i <= b; ++i)
                            if (c[i * su] == 0) return true;
                        return false;
                    };
                    // Trims the run to its first and last inked position across, so that blank
                    // margins do not lower its fill.
                    int32_t f = v1, l = v2;
                    while (f <= v2 && !rowInk(f)) ++f;
                    while (l >= v1 && !rowInk(l)) --l;
                    if (f > l) continue;
                    int64_t ink = 0;
                    for (int32_t v = f; v <= l; ++v) {
                        const uint8_t* c = base + static_cast<size_t>(v) * sv;
                        for (int32_t i = a; i <= b; ++i) ink += 255 - c[i * su];
                    }
                    // Turns summed darkness into a number of full ink pixels. In a 10 by 10
                    // trimmed box 81 of them make the run solid, 80 do not.
                    ink /= 255;
                    solid += static_cast<double>(ink) > 0.8 * static_cast<double>((l - f + 1) * (b - a + 1));
                }
                // Whole-number form of "at least 60 percent": 3 solid runs of 5 drop the line, 2
                // of 5 do not.
                if (5 * solid >= 3 * runs) continue;
            }
            // Kept lines are packed to the front in input order, so boxes needs room for up to
            // count entries. Fields 0 to 9 and 11 are set here; the others keep what the caller's
            // array held.
            TextLineBox& out = boxes[written++];
            for (int f = 0; f < 8; ++f) out.field[f] = line.field[f];
            const int32_t w = line.field[2] - line.field[0] + 1, h = line.field[3] - line.field[1] + 1;
            out.field[8] = w;
            out.field[9] = h;
            // Length over thickness for either kind. select_candidate_lines compares it with 3.5,
            // which a line of 70 by 20 just reaches.
            out.SetFloat(11, kind == 0 ? static_cast<float>(w) / static_cast<float>(h)
                                       : static_cast<float>(h) / static_cast<float>(w));
        }
    } catch (const std::bad_alloc&) {
        // boxCount is still 0 here, so entries already written do not count as results.
        return kNoMemory;
    }
    *boxCount = written;
    return 0;
}

// ---- Boxes seen along the progress of a block ----

namespace {

// A box in block coordinates: p1..p2 in the order lines follow each other
// (top to bottom, or right to left as negated columns), a1..a2 across.
struct PB {
    int32_t p1, p2, a1, a2;
};

// Negating swaps the ends so that p1 <= p2 still holds. Columns 100..120 become -120..-100, and a
// line further right gets the smaller p1, that is, it comes earlier.
PB ToPB(const TextLineBox& t, bool vertical) {
    return vertical ? PB{-t.field[2], -t.field[0], t.field[1], t.field[3]}
                    : PB{t.field[1], t.field[3], t.field[0], t.field[2]};
}

// The inverse of ToPB for a group's box: p1 = -120 and p2 = -100 go back to left 100 and right
// 120.
void StoreBox(LineGroup* g, const PB& b, bool vertical) {
    if (vertical) {
        g->left = -b.p2;
        g->right = -b.p1;
        g->top = b.a1;
        g->bottom = b.a2;
    } else {
        g->left = b.a1;
        g->right = b.a2;
        g->top = b.p1;
        g->bottom = b.p2;
    }
}

// Ends are inclusive here and in ProgOverlap, so boxes sharing a single pixel position overlap.
bool AcrossOverlap(const PB& a, const PB& b) { return a.a1 <= b.a2 && b.a1 <= a.a2; }
bool ProgOverlap(const PB& a, const PB& b) { return a.p1 <= b.p2 && b.p1 <= a.p2; }
bool Same(const PB& a, const PB& b) { return a.p1 == b.p1 && a.p2 == b.p2 && a.a1 == b.a1 && a.a2 == b.a2; }
// p1 is left alone because the lists are sorted by it: a box met later cannot start earlier than
// the one being widened.
void Widen(PB* c, const PB& j) {
    c->a1 = std::min(c->a1, j.a1);
    c->a2 = std::max(c->a2, j.a2);
    c->p2 = std::max(c->p2, j.p2);
}

// Grows one chain from each free line, in the order of p1, which the caller must have sorted by. G
// is the extent the group has reached; C is G plus a line stepped over since, so C differing from
// G means a foreign line is pending. field[12] marks lines taken by a finished group and must be
// cleared beforehand.
int32_t GroupBlocks(TextLineBox* boxes, int32_t count, int32_t b, LineGroup* groups, int32_t* groupCount,
                    bool vertical) {
    *groupCount = 0;
    // With b = 4 this is 3, so a seed must be at least 4 pixels thick. The max keeps b = 0 from
    // dividing by zero.
    const int32_t minSeed = 12 / std::max(b, 1);
    int32_t gc = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (boxes[i].field[12]) continue;
        const PB seed = ToPB(boxes[i], vertical);
        if (seed.p2 - seed.p1 < minSeed) continue;
        // The slot becomes permanent only when gc advances below; a chain that stays too short is
        // overwritten by the next seed.
        LineGroup& g = groups[gc];
        g.count = 1;
        g.members[0] = i;
        PB G = seed, C = seed;
        for (int32_t j = i + 1; j < count; ++j) {
            if (boxes[j].field[12]) continue;
            const PB J = ToPB(boxes[j], vertical);
            // A line with no overlap across the chain stands in another column and neither joins
            // nor ends it.
            if (!AcrossOverlap(J, C)) continue;
            const bool over = ProgOverlap(J, C);
            // A foreign line reaches beyond the group and this line starts after it, so the chain
            // ends. With G ending at 20 and C at 60, a line starting at 50 is still considered,
            // one starting at 70 is not.
            if (G.p2 != C.p2 && !over) break;
            const PB M = ToPB(boxes[g.members[g.count - 1]], vertical);
            const int32_t hm = M.p2 - M.p1 + 1, hj = J.p2 - J.p1 + 1;
            // Compared with the last member, not the seed, so thickness may drift along a block.
            // The tolerance is cut to whole pixels: 20 and 24 match (4 <= 4), while below 5 pixels
            // the two must be equal. The distance may be up to twice the thicker line; overlapping
            // lines give a negative one and pass.
            const bool joins = std::abs(hm - hj) <= static_cast<int32_t>(0.2 * std::min(hm, hj)) &&
                               J.p1 - M.p2 <= 2 * std::max(hm, hj);
            if (joins) {
                g.members[g.count++] = j;
                // The member table is full. The unfinished group is not counted and its lines stay
                // unmarked; groupCount still covers the finished ones.
                if (g.count == kGroupTable) return kOverflow;
                Widen(&G, J);
                // Resetting C forgets a line stepped over before, so the chain may step over
                // another one later.
                C = G;
            } else if (!over) {
                // One separate line that does not fit may be stepped over; a second one before the
                // next member ends the chain.
                if (!Same(C, G)) break;
                Widen(&C, J);
            } else {
                Widen(&C, J);
                // A misfit overlapping the chain is absorbed into the group's extent without
                // becoming a member, so the stored box can be larger than its members.
                G = C;
            }
        }
        // Lines are marked only once the group is accepted, so members of a failed chain can still
        // seed or join another.
        if (g.count >= 3) {
            for (int32_t k = 0; k < g.count; ++k) boxes[g.members[k]].field[12] = 1;
            // Only the box, members and count of a block are set. Its thickness is left to the
            // caller, as select_candidate_lines does before sorting.
            StoreBox(&g, G, vertical);
            ++gc;
            *groupCount = gc;
            if (gc == kGroupTable) return kOverflow;
        }
    }
    *groupCount = gc;
    return 0;
}

// Stricter than GroupBlocks: members must match the seed's thickness, keep an even spacing and
// share an edge across. The list must be sorted by p1 with field[12] cleared. G holds the members
// alone, C also what was stepped over.
int32_t GroupParagraphs(TextLineBox* lines, int32_t count, LineGroup* groups, int32_t* groupCount, bool vertical) {
    *groupCount = 0;
    int32_t gc = 0;
    for (int32_t s = 0; s < count; ++s) {
        LineGroup& g = groups[gc];
        // A fresh group; its members are read only up to its count.
        g.left = g.top = g.right = g.bottom = 0;
        g.thickness = g.mean_gap = 0;
        g.align_left = g.align_right = g.align_top = g.align_bottom = 0;
        g.count = 1;
        g.members[0] = s;
        const PB seed = ToPB(lines[s], vertical);
        // All later lines are measured against the seed's thickness, so a paragraph cannot drift
        // in size line by line.
        const float T = static_cast<float>(seed.p2 - seed.p1 + 1);
        PB G = seed, C = seed;
        float gap = 0;
        // Whether the a1 edge (f1) and the a2 edge (f2) still line up. Lj and Rj include the flag
        // itself, so an edge once lost cannot come back within the group.
        int32_t f1 = 1, f2 = 1;
        for (int32_t j = s + 1; j < count; ++j) {
            if (lines[j].field[12]) continue;
            const PB J = ToPB(lines[j], vertical);
            if (!AcrossOverlap(J, C)) continue;
            const bool over = ProgOverlap(J, C);
            if (G.p2 != C.p2 && !over) break;
            const int32_t d = J.p1 - G.p2 + 1;
            bool fits = std::fabs(T - static_cast<float>(J.p2 - J.p1 + 1)) <= 0.2f * T;
            // A gap of 0 means none measured yet, so the first distance is taken without a test.
            // With T = 20 and a mean gap of 10 the next distance may differ by 4.
            if (fits && gap != 0) fits = std::fabs(gap - static_cast<float>(d)) <= 0.2f * std::max(T, gap);
            const bool Lj = f1 && static_cast<float>(std::abs(G.a1 - J.a1)) < T;
            const bool Rj = f2 && static_cast<float>(std::abs(G.a2 - J.a2)) < T;
            // One common edge is enough, so ragged right or ragged left text still forms a
            // paragraph.
            if (!Lj && !Rj) fits = false;
            bool decide = true;
            // The edge flags change only when a following line exists and does not lie beside this
            // one. Boxes sharing a row with the next, and the last line of the list, leave them as
            // they are.
            if (j != count - 1 && !ProgOverlap(J, ToPB(lines[j + 1], vertical))) {
                if (Lj || Rj) {
                    f1 = Lj;
                    f2 = Rj;
                } else {
                    decide = false;
                }
            }
            if (decide && fits) {
                const float members = static_cast<float>(g.count);
                // Running mean weighted by the members so far: two members with gap 10 and a new
                // distance of 13 give (20 + 13) / 3 = 11.
                gap = gap == 0 ? static_cast<float>(d) : (gap * members + static_cast<float>(d)) / (members + 1);
                g.members[g.count++] = j;
                if (g.count == kGroupTable) return kOverflow;
                Widen(&G, J);
                C = G;
            } else {
                if (!over && !Same(C, G)) break;
                // Only C grows, so later distances and edges are still measured from the members.
                Widen(&C, J);
            }
        }
        if (g.count >= 3) {
            for (int32_t k = 0; k < g.count; ++k) lines[g.members[k]].field[12] = 1;
            StoreBox(&g, G, vertical);
            g.thickness = T;
            g.mean_gap = gap;
            // a1 is the top of a vertical line and the left of a horizontal one, so the same two
            // flags land in different fields.
            if (vertical) {
                g.align_top = f1;
                g.align_bottom = f2;
            } else {
                g.align_left = f1;
                g.align_right = f2;
            }
            ++gc;
            *groupCount = gc;
            if (gc == kGroupTable) return kOverflow;
        }
    }
    *groupCount = gc;
    return 0;
}

// This order for horizontal lines and the next for vertical ones both mean ascending p1, which the
// grouping needs for its early exits and for Widen.
bool compare_top_ascending(const TextLineBox& a, const TextLineBox& b) { return a.field[1] < b.field[1]; }
bool compare_third_descending(const TextLineBox& a, const TextLineBox& b) { return a.field[2] > b.field[2]; }

// kind is 0 for horizontal and 1 for vertical; index is a position in that kind's sorted array, so
// the arrays must not be reordered while entries are in use.
struct CandidateEntry {
    int32_t kind, index, thickness;
};
bool compare_entry_third_descending(const CandidateEntry& a, const CandidateEntry& b) {
    return a.thickness > b.thickness;
}
// By mean thickness, thicker first. Means less than a pixel apart may come
// in either order, but the comparison is made on the means themselves: one
// that calls such means equal is no ordering a sort can use (two groups a
// pixel apart could each equal a third between them and so end up in any
// order).
bool compare_mean_thickness_descending(const LineGroup* a, const LineGroup* b) {
    return a->thickness > b->thickness;
}

// The group table of a grouping of at most `lines` lines: each finished
// group takes at least two lines no earlier group took (the block groups
// three), and a group is filled at the slot after the finished ones, so
// lines / 2 + 1 slots are enough; at most kGroupTable, where the grouping
// stops. The slots are not cleared (a grouping sets what it reads of a
// slot), so a page with few lines neither allocates nor clears the whole
// table.
struct LineChoiceGroupTable {
    // Ten lines give 6 slots, and an empty list still gets one. Make reports failure by returning
    // false instead of throwing.
    std::unique_ptr<LineGroup[]> groups;
    bool Make(int32_t lines) {
        const int32_t n = std::min(kGroupTable, std::max(lines, 0) / 2 + 1);
        groups.reset(new (std::nothrow) LineGroup[static_cast<size_t>(n)]);
        return groups != nullptr;
    }
};

}  // namespace

// The four wrappers fix the direction only. Horizontal lists must come sorted by field[1]
// ascending, vertical ones by field[2] descending.
int32_t group_horizontal_blocks(TextLineBox* boxes, int32_t count, int32_t b, LineGroup* groups,
                                int32_t* groupCount) {
    return GroupBlocks(boxes, count, b, groups, groupCount, false);
}
int32_t group_vertical_blocks(TextLineBox* boxes, int32_t count, int32_t b, LineGroup* groups, int32_t* groupCount) {
    return GroupBlocks(boxes, count, b, groups, groupCount, true);
}
int32_t group_horizontal_paragraphs(TextLineBox* lines, int32_t count, LineGroup* groups, int32_t* groupCount) {
    return GroupParagraphs(lines, count, groups, groupCount, false);
}
int32_t group_vertical_paragraphs(TextLineBox* lines, int32_t count, LineGroup* groups, int32_t* groupCount) {
    return GroupParagraphs(lines, count, groups, groupCount, true);
}

// ---- Selection ----

int32_t select_candidate_lines(TextLineBox* horizontal, int32_t hCount, TextLineBox* vertical, int32_t vCount,
                               const uint8_t* const* bwRows, const uint8_t* const* greyRows, int32_t width,
                               int32_t height, int32_t b, int32_t writingDirection, std::vector<int32_t>* hChosen,
                               std::vector<int32_t>* vChosen) {
    // The results are indices into horizontal and vertical as sorted below, so the caller must use
    // them with the reordered arrays.
    hChosen->clear();
    vChosen->clear();
    (void)width;
    (void)height;
    for (int32_t i = 0; i < hCount; ++i) horizontal[i].field[12] = 0;
    std::sort(horizontal, horizontal + hCount, compare_top_ascending);
    for (int32_t i = 0; i < vCount; ++i) vertical[i].field[12] = 0;
    std::sort(vertical, vertical + vCount, compare_third_descending);
    TextLineBox* arrays[2] = {horizontal, vertical};
    std::vector<int32_t>* chosen[2] = {hChosen, vChosen};
    auto total = [&] { return static_cast<int32_t>(hChosen->size() + vChosen->size()); };
    auto clean = [&](const TextLineBox& t) {
        return has_split_gap(bwRows, t.field[0], t.field[1], t.field[2], t.field[3]) == 0 &&
               check_stripe_pattern(bwRows, t.field[0], t.field[1], t.field[2], t.field[3]) == 0;
    };
    std::vector<CandidateEntry> entries;
    std::vector<int32_t> scores;
    LineChoiceGroupTable table;
    try {
        for (int32_t kind = 0; kind < 2; ++kind) {
            const int32_t n = kind == 0 ? hCount : vCount;
            for (int32_t i = 0; i < n; ++i) {
                TextLineBox& t = arrays[kind][i];
                // field[12] marks membership in a block, field[14] a line already chosen by
                // contrast. Both start at 0 for the passes below.
                t.field[12] = t.field[14] = 0;
                if (t.Float(11) >= 3.5f) entries.push_back({kind, i, t.field[kind == 0 ? 9 : 8]});
            }
        }
        // Thickest first, so the loop below can stop at the first line that is too thin. With b =
        // 4 it keeps thicknesses of 4 and more, as (4 + 1) * 4 = 20.
        std::sort(entries.begin(), entries.end(), compare_entry_third_descending);
        size_t examined = 0;
        while (examined < entries.size() && (entries[examined].thickness + 1) * b >= 20) ++examined;
        // A score of 0 stands for "not eligible": lines skipped by the checks below simply keep
        // it.
        scores.assign(examined, 0);
        for (size_t e = 0; e < examined; ++e) {
            const TextLineBox& t = arrays[entries[e].kind][entries[e].index];
            const int32_t l = t.field[0], tp = t.field[1], r = t.field[2], bt = t.field[3];
            if (tp > bt) continue;
            if (has_split_gap(bwRows, l, tp, r, bt) != 0 || check_stripe_pattern(bwRows, l, tp, r, bt) == -1) continue;
            // The two-level page decides which pixels are ink, the grey page supplies their
            // brightness. Box coordinates index the rows directly, so boxes must lie on the page.
            int64_t bgSum = 0, bgCount = 0, inkSum = 0, inkCount = 0;
            for (int32_t y = tp; y <= bt; ++y) {
                const uint8_t* bw = bwRows[y];
                const uint8_t* g = greyRows[y];
                for (int32_t x = l; x <= r; ++x) {
                    if (bw[x] != 0) {
                        bgSum += g[x];
                        ++bgCount;
                    } else {
                        inkSum += g[x];
                        ++inkCount;
                    }
                }
            }
            // Mean background minus mean ink in whole grey levels: 230 and 40 give 190. A box that
            // is all ink or all background has no contrast and stays at 0.
            if (bgCount && inkCount) scores[e] = static_cast<int32_t>(bgSum / bgCount - inkSum / inkCount);
        }
        // Sorts by falling score. Scores and entries are parallel arrays and have to be swapped
        // together.
        for (size_t i = 0; i < examined; ++i)
            for (size_t j = i + 1; j < examined; ++j)
                if (scores[i] < scores[j]) {
                    std::swap(scores[i], scores[j]);
                    std::swap(entries[i], entries[j]);
                }
        // Stops at the first 0, the score that rejected lines hold.
        for (size_t e = 0; e < examined && scores[e] != 0; ++e) {
            TextLineBox& t = arrays[entries[e].kind][entries[e].index];
            chosen[entries[e].kind]->push_back(entries[e].index);
            t.field[14] = 1;
            // Kept at 0 so the line can still help to form a block; field[14] prevents it from
            // being chosen again there.
            t.field[12] = 0;
            // 25 is the limit for both kinds together, and reaching it is a normal success.
            if (total() == 25) return 0;
        }
        // One table serves both kinds in turn, hence the larger count. The throw leads to the
        // common cleanup below.
        if (!table.Make(std::max(hCount, vCount))) throw std::bad_alloc();
        const int32_t first = writingDirection == 0 ? 0 : 1;
        // Block passes of both kinds, then leftovers, the writing
        // direction's kind first each time.
        const int32_t order[4][2] = {{first, 0}, {1 - first, 0}, {first, 1}, {1 - first, 1}};
        for (int32_t p = 0; p < 4; ++p) {
            // The first block pass always runs; each later one runs only while fewer than 6 lines
            // are chosen. The limit is checked between passes, so a single pass may go well beyond
            // 6.
            if (p > 0 && total() >= 6) break;
            const int32_t kind = order[p][0];
            TextLineBox* boxes = arrays[kind];
            const int32_t n = kind == 0 ? hCount : vCount;
            const int thickField = kind == 0 ? 9 : 8;
            if (order[p][1] == 0) {
                int32_t gc = 0;
                const int32_t rc = kind == 0 ? group_horizontal_blocks(boxes, n, b, table.groups.get(), &gc)
                                             : group_vertical_blocks(boxes, n, b, table.groups.get(), &gc);
                // Unlike the out-of-memory exit, this one leaves the lines chosen so far in the
                // result vectors.
                if (rc != 0) return rc;
                std::vector<LineGroup*> ordered;
                for (int32_t g = 0; g < gc; ++g) {
                    float s = 0;
                    LineGroup& group = table.groups[g];
                    for (int32_t m = 0; m < group.count; ++m)
                        s += static_cast<float>(boxes[group.members[m]].field[thickField]);
                    // Fills the thickness GroupBlocks leaves unset, as the mean of its members;
                    // the sort below reads it.
                    group.thickness = s / static_cast<float>(group.count);
                    ordered.push_back(&group);
                }
                std::sort(ordered.begin(), ordered.end(), compare_mean_thickness_descending);
                for (const LineGroup* g : ordered) {
                    if (g->thickness < 3.0f) continue;
                    for (int32_t m = 0; m < g->count; ++m) {
                        const int32_t i = g->members[m];
                        const TextLineBox& t = boxes[i];
                        // Members that are too short, already chosen or not clean are passed over,
                        // although they counted towards the block's size.
                        if (t.Float(11) >= 3.5f && t.field[14] == 0 && clean(t)) {
                            chosen[kind]->push_back(i);
                            if (total() == 25) return 0;
                        }
                    }
                }
            } else {
                for (int32_t i = 0; i < n; ++i) {
                    const TextLineBox& t = boxes[i];
                    // Lines with field[12] set belong to a block and were judged in the block
                    // pass, which comes before the leftovers of its kind.
                    if (t.field[12] || t.field[14] || t.Float(11) < 3.5f || t.field[thickField] < 3 || !clean(t))
                        continue;
                    chosen[kind]->push_back(i);
                    if (total() == 25) return 0;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        // Out of memory gives no partial result.
        hChosen->clear();
        vChosen->clear();
        return kNoMemory;
    }
    return 0;
}

// ---- Layout vote ----

int32_t vote_layout_direction(std::vector<TextLineBox>& h1, std::vector<TextLineBox>& v1,
                              std::vector<TextLineBox>& h2, std::vector<TextLineBox>& v2, int32_t* direction) {
    // Sized for the longest of the four lists, since each grouping overwrites the one before.
    LineChoiceGroupTable table;
    if (!table.Make(static_cast<int32_t>(std::max(std::max(h1.size(), v1.size()), std::max(h2.size(), v2.size())))))
        return kNoMemory;
    // The index is the direction voted for: left-aligned horizontal paragraphs 0, bottom-aligned
    // vertical 1, right-aligned horizontal 2, top-aligned vertical 3. Both horizontal lists add to
    // the same two entries, and so do both vertical ones.
    int64_t s[4] = {0, 0, 0, 0};
    std::vector<TextLineBox>* lists[4] = {&h1, &v1, &h2, &v2};
    for (int32_t l = 0; l < 4; ++l) {
        std::vector<TextLineBox>& v = *lists[l];
        const bool vertical = l % 2 == 1;
        // The caller's lists are changed: their marks are reset and their lines reordered.
        for (TextLineBox& t : v) t.field[12] = 0;
        std::sort(v.begin(), v.end(), vertical ? compare_third_descending : compare_top_ascending);
        int32_t gc = 0;
        const int32_t n = static_cast<int32_t>(v.size());
        const int32_t rc = vertical ? group_vertical_paragraphs(v.data(), n, table.groups.get(), &gc)
                                    : group_horizontal_paragraphs(v.data(), n, table.groups.get(), &gc);
        // direction is not written on this exit, so it may be read only after a return of 0.
        if (rc != 0) return rc;
        for (int32_t g = 0; g < gc; ++g) {
            const LineGroup& p = table.groups[g];
            if (vertical) {
                if (p.align_top) s[3] += p.count;
                if (p.align_bottom) s[1] += p.count;
            } else {
                // A paragraph votes with its number of lines. One of 5 lines flush on both sides
                // adds 5 to s[0] and to s[2], which leaves the balance between them unchanged.
                if (p.align_left) s[0] += p.count;
                if (p.align_right) s[2] += p.count;
            }
        }
    }
    // Without a vote the result stays -1. Because a later direction must be strictly greater, a
    // tie goes to the lower number: 5, 0, 5, 0 gives 0.
    int32_t best = -1;
    int64_t top = 0;
    for (int32_t d = 0; d < 4; ++d)
        if (s[d] > top) {
            top = s[d];
            best = d;
        }
    *direction = best;
    return 0;
}

}  // namespace orient::lines
