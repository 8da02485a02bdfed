/*
 * Links records that run in the same direction into chains: each record picks its nearest
 * candidate ahead and behind, and the forward choice survives if the chosen record picked it back.
 * A Variant holds the settings of one pass, and LineLinkingRun runs them all through the same
 * phases: fill link and link2 for the whole list, drop the one-sided links, then clear link2. The
 * phases cannot be merged, because the mutual check reads what other records chose. Pairs are
 * tested with integer cross-multiplication instead of fractions. The finished links are what
 * lines_mark_chain_heads counts chains from.
 */
#include "ocr/Ryouiki/LineLinking.h"

#include "ocr/Ryouiki/BucketGrid.h"
#include "ocr/Ryouiki/LineGroup.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The two waived rules let a small single-member line join a bigger one; Ratio13 has no such
// exception. The bounds differ at the edge: 20 against 30 passes Ratio15Waived, while 20 against
// 32 fails Below16Waived, which is strict.
enum class SizeRule { Ratio15Waived, Below16Waived, Ratio13 };
enum class Shape { None, Collinear, Collinear2, CollinearClear, Compatible };
enum class LineLinkingReach { HalfGapSize, ListEnd, GapSize, Wide, Near };

struct Variant {
    bool grid;
    LineLinkingReach reach;
    SizeRule size_rule;
    Shape shape;
    bool size_kept;  // the keep rule asks the size test as well as mutuality
};

constexpr Variant kNeighbours{true, LineLinkingReach::HalfGapSize, SizeRule::Ratio15Waived, Shape::None, false};
constexpr Variant kNeighboursA{true, LineLinkingReach::HalfGapSize, SizeRule::Ratio15Waived, Shape::Collinear, false};
constexpr Variant kNeighboursB{true, LineLinkingReach::HalfGapSize, SizeRule::Below16Waived, Shape::Collinear2, false};
constexpr Variant kNeighboursC{true, LineLinkingReach::ListEnd, SizeRule::Ratio15Waived, Shape::CollinearClear, false};
constexpr Variant kClose{false, LineLinkingReach::GapSize, SizeRule::Ratio13, Shape::None, true};
constexpr Variant kCloseStrict{false, LineLinkingReach::GapSize, SizeRule::Ratio13, Shape::Compatible, true};
constexpr Variant kWide{false, LineLinkingReach::Wide, SizeRule::Ratio13, Shape::None, true};
constexpr Variant kWideStrict{false, LineLinkingReach::Wide, SizeRule::Ratio13, Shape::Compatible, true};
// With size_kept false, LineLinkingKept asks for mutuality alone, so the size and shape tests of
// the two near passes are those made in Consider.
constexpr Variant kNear{false, LineLinkingReach::Near, SizeRule::Ratio13, Shape::None, false};
constexpr Variant kNearStrict{false, LineLinkingReach::Near, SizeRule::Ratio13, Shape::Compatible, false};

// Keeps band edges in the 16-bit coordinate range. A line starting at 10 with a reach of 30 gets a
// band from 0, not -20, so the grid search is not handed negative positions.
inline int Clamp16(int v) { return v < 0 ? 0 : (v > 0xFFFF ? 0xFFFF : v); }
inline bool Vertical(const LineGroup* g) { return g->dir == 2; }
// Any dir other than 2, including 0 for not set, is measured along x.
inline int LineLinkingStart(const LineGroup* g) { return Vertical(g) ? g->y1 : g->x1; }
inline int LineLinkingEnd(const LineGroup* g) { return Vertical(g) ? g->y2 : g->x2; }

// larger <= 1.5 x smaller, waived for a single-member smaller line beside one
// of at least two members.
bool SizesFit(const LineGroup* l, const LineGroup* m, SizeRule rule) {
    const int a = l->size, b = m->size;
    const int larger = std::max(a, b), smaller = std::min(a, b);
    // The bound is inclusive: size 20 accepts 26 (260 <= 260) but not 27.
    if (rule == SizeRule::Ratio13) return 10 * larger <= 13 * smaller;
    const bool fits = rule == SizeRule::Ratio15Waived ? 2 * larger <= 3 * smaller : 10 * larger < 16 * smaller;
    // Equal sizes leave here because there is no smaller line to waive. Two zero sizes therefore
    // fail Below16Waived (0 < 0) yet pass Ratio15Waived (0 <= 0).
    if (fits || a == b) return fits;
    const LineGroup* small = a < b ? l : m;
    const LineGroup* big = a < b ? m : l;
    return small->members.count == 1 && big->members.count >= 2;
}

// Checks m against l's limits and not the reverse. A kept link still respects both, since the
// mutual choice needs this test to pass from each side.
bool LineLinkingInsideLimits(const LineGroup* l, const LineGroup* m) {
    return m->x1 >= l->lim_x1 && m->y1 >= l->lim_y1 && m->x2 <= l->lim_x2 && m->y2 <= l->lim_y2;
}

struct LineLinkingBand {
    int x1, y1, x2, y2;
    // Edges are inclusive, so a record starting on the band's last pixel counts as reached.
    bool Overlaps(const LineGroup* m) const { return m->x2 >= x1 && m->y2 >= y1 && m->x1 <= x2 && m->y1 <= y2; }
};

// Builds the forward and backward bands of l from its along reach and across margin.
void MakeBands(const LineGroup* l, int reach, int margin, LineLinkingBand* forward, LineLinkingBand* backward) {
    const bool v = Vertical(l);
    const int s = LineLinkingStart(l), e = LineLinkingEnd(l);
    const int as = v ? l->x1 : l->y1, ae = v ? l->x2 : l->y2;
    // Both bands include l's own extent, so a record overlapping l along its direction is also a
    // candidate. The margin widens the forward band on the high side and the backward band on the
    // low side. For a horizontal l at x 100..200, y 50..70 with reach 30 and margin 6, forward is
    // x 100..230, y 50..76 and backward is x 70..200, y 44..70.
    const int f_s = s, f_e = Clamp16(e + reach), f_as = as, f_ae = Clamp16(ae + margin);
    const int b_s = Clamp16(s - reach), b_e = e, b_as = Clamp16(as - margin), b_ae = ae;
    if (v) {
        *forward = {f_as, f_s, f_ae, f_e};
        *backward = {b_as, b_s, b_ae, b_e};
    } else {
        *forward = {f_s, f_as, f_e, f_ae};
        *backward = {b_s, b_as, b_e, b_ae};
    }
}

// For gap 10 and size 20 the sum is 30, giving 15 for HalfGapSize, 30 for GapSize, 9 for Near, and
// for Wide 45 between two single-member lines, otherwise 30. The values come from l, so the two
// directions of a pair can have different reaches.
int PairReach(const Variant& v, const LineGroup* l, const LineGroup* m, int list_end) {
    const int gs = l->gap + l->size;
    switch (v.reach) {
        case LineLinkingReach::HalfGapSize: return gs / 2;
        case LineLinkingReach::ListEnd: return list_end;
        case LineLinkingReach::GapSize: return gs;
        case LineLinkingReach::Wide: return l->members.count == 1 && m->members.count == 1 ? 3 * gs / 2 : gs;
        case LineLinkingReach::Near: return 3 * gs / 10;
    }
    return 0;
}

bool ShapeHolds(Shape shape, const LineGroup* l, const LineGroup* m, const PtrList* list) {
    switch (shape) {
        case Shape::None: return true;
        case Shape::Collinear: return lines_collinear(l, m) != 0;
        case Shape::Collinear2: return lines_collinear2(l, m) != 0;
        case Shape::CollinearClear: return lines_collinear_clear(l, m, list) != 0;
        case Shape::Compatible: return lines_compatible(l, m) != 0;
    }
    return false;
}

// Steps 3 and 4 of a pass for one candidate m of l.
void Consider(const Variant& v, LineGroup* l, LineGroup* m, const LineLinkingBand& forward, const LineLinkingBand& backward,
              const PtrList* list) {
    // The l test matters in grid passes, where the searched area covers l itself.
    if (m == l || m->dir != l->dir || !LineLinkingInsideLimits(l, m) || !SizesFit(l, m, v.size_rule)) return;
    // Nearest ahead means the smallest start, and nearest behind the largest end. The comparison
    // is strict, so the first visited of equals stays: with candidates starting at 210 and 230,
    // 210 replaces 230 but not the other way round.
    if (forward.Overlaps(m) && (!l->link || LineLinkingStart(m) < LineLinkingStart(l->link)) && ShapeHolds(v.shape, l, m, list))
        l->link = m;
    if (backward.Overlaps(m) && (!l->link2 || LineLinkingEnd(m) > LineLinkingEnd(l->link2)) && ShapeHolds(v.shape, l, m, list))
        l->link2 = m;
}

// One member whose own member count is at most two.
bool SlimSingle(const LineGroup* g) {
    // The count is tested first because element 0 exists only then.
    return g->members.count == 1 && group_at(g->members, 0)->members.count <= 2;
}

bool LineLinkingKept(const Variant& v, const LineGroup* l, const LineGroup* n) {
    // If A and B both chose C ahead and C chose B behind, A loses its link. As link2 holds one
    // record, no two records keep a link to the same target, so chains do not merge.
    if (n->link2 != l) return false;
    if (v.size_kept) {
        const int a = l->size, b = n->size;
        const bool sizes = 10 * std::max(a, b) <= 13 * std::min(a, b) || (a < b && SlimSingle(l)) ||
                           (b < a && SlimSingle(n));
        if (!sizes) return false;
        if (v.shape == Shape::Compatible && !lines_compatible(l, n)) return false;
    }
    return true;
}

int LineLinkingRun(PtrList* list, const Variant& v) {
    const int n = list->count;
    if (n == 0) return 0;
    int list_end_x = 0, list_end_y = 0;
    for (int i = 0; i < n; ++i) {
        list_end_x = std::max<int>(list_end_x, group_at(*list, i)->x2);
        list_end_y = std::max<int>(list_end_y, group_at(*list, i)->y2);
    }
    if (v.grid) {
        const BucketGrid grid(*list);
        // Tested before any link is reset; a failure found later would leave the list half
        // changed.
        if (!grid.ok) return 1;
        for (int i = 0; i < n; ++i) {
            LineGroup* l = group_at(*list, i);
            l->link = l->link2 = nullptr;
            // One pair of bands serves all candidates here, as no grid variant has a reach that
            // depends on m. For ListEnd the list's far edge is used as a distance: with an edge of
            // 1500, a line at 400..600 reaches to 2100 ahead and, clamped, to 0 behind.
            const int reach = v.reach == LineLinkingReach::ListEnd ? (Vertical(l) ? list_end_y : list_end_x)
                                                        : PairReach(v, l, l, 0);
            LineLinkingBand f, b;
            MakeBands(l, reach, 0, &f, &b);
            const int x1 = std::min(f.x1, b.x1), y1 = std::min(f.y1, b.y1);
            const int x2 = std::max(f.x2, b.x2), y2 = std::max(f.y2, b.y2);
            // The search takes 256-pixel steps, so x 300..700 becomes 1..2. It covers the union of
            // both bands, and Consider then applies the exact bands to what it returns.
            grid.Visit(y1 >> 8, y2 >> 8, x1 >> 8, x2 >> 8,
                       [&](int index) { Consider(v, l, group_at(*list, index), f, b, list); });
        }
    } else {
        for (int i = 0; i < n; ++i) {
            LineGroup* l = group_at(*list, i);
            l->link = l->link2 = nullptr;
            const int margin = v.reach == LineLinkingReach::Near ? 3 * l->size / 10 : 0;
            for (int j = 0; j < n; ++j) {
                LineGroup* m = group_at(*list, j);
                if (m == l) continue;
                LineLinkingBand f, b;
                // Rebuilt for each pair because the Wide reach depends on the member counts of
                // both lines.
                MakeBands(l, PairReach(v, l, m, 0), margin, &f, &b);
                Consider(v, l, m, f, b, list);
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        LineGroup* l = group_at(*list, i);
        // Clearing a link here cannot affect later records, since the mutual test reads link2 and
        // not link.
        if (l->link && !LineLinkingKept(v, l, l->link)) l->link = nullptr;
    }
    // Needs its own loop: clearing link2 during the previous one would make later mutual tests
    // fail.
    for (int i = 0; i < n; ++i) group_at(*list, i)->link2 = nullptr;
    return 0;
}

inline int Centre(int a, int b) { return (a + b) >> 1; }

// The four clauses of lines_collinear on the across axis; `extra` adds the
// clause of lines_collinear2.
int Collinear(const LineGroup* a, const LineGroup* b, bool extra) {
    if (a->dir != b->dir) return 0;
    const bool v = a->dir == 2;
    // Across-axis edges (lo, hi) and along-axis edges (s, e) of both.
    const int alo = v ? a->x1 : a->y1, ahi = v ? a->x2 : a->y2, blo = v ? b->x1 : b->y1, bhi = v ? b->x2 : b->y2;
    const int as = v ? a->y1 : a->x1, ae = v ? a->y2 : a->x2, bs = v ? b->y1 : b->x1, be = v ? b->y2 : b->x2;
    const int wa = ahi - alo, wb = bhi - blo, w = std::max(wa, wb);
    // |d| <= r and |d| < r with r = 0.2 x W, in integers.
    const auto within = [w](int d) { return 5 * std::abs(d) <= w; };
    const bool widths_similar = 5 * std::abs(wa - wb) < w;
    const int centres = std::abs(Centre(alo, ahi) - Centre(blo, bhi));
    if (within(centres) && widths_similar) return 1;
    // Accepts a piece under a quarter of the other's thickness when it shares the centre or the
    // high edge (bottom, or right for vertical lines). With 4 against 20, the offset may be up to
    // 4.
    if ((4 * std::min(wa, wb) < std::max(wa, wb)) && (within(ahi - bhi) || within(centres))) return 1;
    const int gap = ae < bs ? bs - ae : std::abs(as - be);
    // Accepts close neighbours whose thickness differs too much for the first clause: 100..120 and
    // 104..116 differ by 8, but both edges are within 4 of each other.
    if (gap < w && within(ahi - bhi) && within(alo - blo)) return 1;
    if (((alo < blo && bhi < ahi) || (blo < alo && ahi < bhi)) && widths_similar) return 1;
    // Needs no similar thickness: for horizontal lines at y 100..120 and 100..112, the centres
    // differ by 4 and the tops agree, so this passes where lines_collinear returns 0.
    if (extra && !v && within(centres) && (within(a->y2 - b->y2) || within(a->y1 - b->y1))) return 1;
    return 0;
}

}  // namespace

int lines_link_neighbours(PtrList* list) { return LineLinkingRun(list, kNeighbours); }
int lines_link_neighbours_a(PtrList* list) { return LineLinkingRun(list, kNeighboursA); }
int lines_link_neighbours_b(PtrList* list) { return LineLinkingRun(list, kNeighboursB); }
int lines_link_neighbours_c(PtrList* list) { return LineLinkingRun(list, kNeighboursC); }
int lines_link_close(PtrList* list) { return LineLinkingRun(list, kClose); }
int lines_link_close_strict(PtrList* list) { return LineLinkingRun(list, kCloseStrict); }
int lines_link_near(PtrList* list) { return LineLinkingRun(list, kNear); }
int lines_link_near_strict(PtrList* list) { return LineLinkingRun(list, kNearStrict); }
// The run's result can be dropped because a pass without the grid allocates nothing and returns 0.
int lines_link_wide(PtrList* list) { return LineLinkingRun(list, kWide), list->count; }
int lines_link_wide_strict(PtrList* list) { return LineLinkingRun(list, kWideStrict), list->count; }

int lines_mark_chain_heads(PtrList* list, int* out) {
    // All marks are set before any is cleared, so list order does not matter. Links A to B to C
    // plus a lone D give marks 1, 0, 0, 1 and a result of 2. Earlier mark values are lost.
    for (int i = 0; i < list->count; ++i) group_at(*list, i)->mark = 1;
    for (int i = 0; i < list->count; ++i)
        if (LineGroup* next = group_at(*list, i)->link) next->mark = 0;
    int heads = 0;
    for (int i = 0; i < list->count; ++i) heads += group_at(*list, i)->mark == 1 ? 1 : 0;
    if (out) *out = 0;
    return heads;
}

int lines_collinear(const LineGroup* a, const LineGroup* b) { return Collinear(a, b, false); }
int lines_collinear2(const LineGroup* a, const LineGroup* b) { return Collinear(a, b, true); }

int lines_collinear_clear(const LineGroup* a, const LineGroup* b, const PtrList* list) {
    const int s = std::max(a->size, b->size);
    const bool sizes_differ = 4 * std::abs(a->size - b->size) >= s;
    const bool v = a->dir == 2;
    const int alo = v ? a->x1 : a->y1, ahi = v ? a->x2 : a->y2, blo = v ? b->x1 : b->y1, bhi = v ? b->x2 : b->y2;
    const bool edges = 4 * std::abs(alo - blo) < s && 4 * std::abs(ahi - bhi) < s;
    // Matching edges are enough even when sizes differ; matching centres count only if the sizes
    // differ by less than a quarter of the larger. For size 20, offsets must stay below 5.
    if (!edges && !(4 * std::abs(Centre(alo, ahi) - Centre(blo, bhi)) < s && !sizes_differ)) return 0;
    LineGroup joint{};
    group_box_union(&joint, a, b);
    for (int i = 0; i < list->count; ++i) {
        const LineGroup* r = group_at(*list, i);
        if (r == a || r == b || !group_boxes_overlap(&joint, r)) continue;
        const int h = r->y2 - r->y1, w = r->x2 - r->x1;
        if (h == 0) return 0;
        const bool square = 4 * std::abs(w - h) < h;
        // r.lo > joint.lo - m and r.hi < joint.hi + m, m = 0.1 x S.
        const int jlo = v ? joint.x1 : joint.y1, jhi = v ? joint.x2 : joint.y2;
        const int rlo = v ? r->x1 : r->y1, rhi = v ? r->x2 : r->y2;
        // The piece may stick out across the line by less than a tenth of the larger size: 1 pixel
        // for size 20. The loop returns on this first overlapping record, so list order can decide
        // the result.
        const bool inside = 10 * (rlo - jlo) > -s && 10 * (rhi - jhi) < s;
        return square && inside ? 1 : 0;
    }
    return 1;
}

int lines_compatible(const LineGroup* a, const LineGroup* b) {
    if (a->dir != b->dir) return 0;
    const int s = std::max(a->size, b->size), g = std::max(a->gap, b->gap);
    // |d| < e with e = 0.2 x the larger size.
    const auto near = [s](int d) { return 5 * std::abs(d) < s; };
    // Both tests are strict, so two lines with gap 0 are not compatible. Gaps 10 and 12 pass (10 <
    // 12); 10 and 13 fail (15 < 13).
    if (!near(a->size - b->size) || !(5 * std::abs(a->gap - b->gap) < g)) return 0;
    const bool single = a->members.count == 1 || b->members.count == 1;
    const bool no_single = a->members.count != 1 && b->members.count != 1;
    if (a->dir == 2) {
        if (near(a->y2 - b->y2) && near(Centre(a->y1, a->y2) - Centre(b->y1, b->y2))) return 1;
        if (near(a->x1 - b->x1) && near(a->x2 - b->x2)) return 1;
        const int wa = a->x2 - a->x1, wb = b->x2 - b->x1;
        // Centre alignment with similar widths is accepted only when neither line has a single
        // member.
        return near(Centre(a->x1, a->x2) - Centre(b->x1, b->x2)) && 5 * std::abs(wa - wb) < std::max(wa, wb) &&
                       no_single
                   ? 1
                   : 0;
    }
    if (near(a->x2 - b->x2) && near(Centre(a->x1, a->x2) - Centre(b->x1, b->x2))) return 1;
    if (near(a->y1 - b->y1) && near(a->y2 - b->y2)) return 1;
    // Has no vertical counterpart: beside a single-member line, matching tops suffice. For size
    // 30, tops at 100 and 105 pass whatever the bottoms are.
    if (single && near(a->y1 - b->y1)) return 1;
    const int ha = a->y2 - a->y1, hb = b->y2 - b->y1;
    return near(Centre(a->y1, a->y2) - Centre(b->y1, b->y2)) && 5 * std::abs(ha - hb) < std::max(ha, hb) &&
                   no_single
               ? 1
               : 0;
}
