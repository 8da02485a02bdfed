/*
 * Cuts overlapping boxes apart by moving their edges, and separately trims a box to a region and
 * its obstacles. For a list, the records are sorted by left edge and take turns as the subject:
 * later records that overlap it are marked through their order field, then split from it pair by
 * pair, smallest shared area first. Marking and splitting are tied together by that field and by a
 * count that must agree with it. Coordinates are inclusive, so boxes sharing a single column
 * overlap.
 */
#include "ocr/Ryouiki/BoxOverlap.h"

#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstdlib>

namespace {

// One x edge of a box in the sweep; index is the record's position in the array handed to the
// sweep.
struct SweepEvent {
    int32_t coord;
    int32_t end;    // 0 start, 1 end
    int32_t index;  // -1 the subject
};

struct Rect {
    int x1, y1, x2, y2;
};

bool BoxOverlapOverlap(const Rect& a, const Rect& b) { return a.x1 <= b.x2 && a.y1 <= b.y2 && b.x1 <= a.x2 && b.y1 <= a.y2; }
Rect RectOf(const LineGroup* g) { return {g->x1, g->y1, g->x2, g->y2}; }
// Extents are taken without + 1, so a box one row or one column thick scores 0. The score only
// ranks the possible cuts of one pair.
int64_t Score(const Rect& a, const Rect& b) {
    return int64_t{a.x2 - a.x1} * (a.y2 - a.y1) + int64_t{b.x2 - b.x1} * (b.y2 - b.y1);
}
// The results are stored as 16-bit unsigned values, where -1 would turn into 65535.
bool InRange(const Rect& r) { return r.x1 >= 0 && r.y1 >= 0 && r.x2 >= 0 && r.y2 >= 0; }

// Cuts one obstacle out of the box b (the numbered rules of the clip).
void CutObstacle(Rect& b, const ObstacleRect& o) {
    // The tests include equality, so an obstacle flush with an edge can satisfy several of them.
    // The order of the branches below therefore matters: full cover first, then a full span of one
    // axis, then corners, then single sides. An obstacle touching none of the box's sides matches
    // no branch and leaves the box whole.
    const bool spans_x = o.x1 <= b.x1 && b.x2 <= o.x2, spans_y = o.y1 <= b.y1 && b.y2 <= o.y2;
    const bool covers_left = o.x1 <= b.x1 && o.x2 <= b.x2, covers_right = b.x1 <= o.x1 && b.x2 <= o.x2;
    const bool covers_top = o.y1 <= b.y1 && o.y2 <= b.y2, covers_bottom = b.y1 <= o.y1 && b.y2 <= o.y2;
    const bool within_x = b.x1 <= o.x1 && o.x2 <= b.x2, within_y = b.y1 <= o.y1 && o.y2 <= b.y2;
    const int32_t w = b.x2 - b.x1, h = b.y2 - b.y1;
    // L, R, T and B are the areas of the strips that would remain on each side of the obstacle.
    // One is negative when the obstacle starts at or beyond that edge, so that side loses against
    // a strip that has some area.
    const double L = static_cast<double>((o.x1 - b.x1 - 1) * h), R = static_cast<double>((b.x2 - o.x2 - 1) * h);
    const double T = static_cast<double>((o.y1 - b.y1 - 1) * w), B = static_cast<double>((b.y2 - o.y2 - 1) * w);
    // The four helpers are named after the part that is kept, not the part cut off.
    const auto left = [&] { b.x2 = o.x1 - 1; };
    const auto right = [&] { b.x1 = o.x2 + 1; };
    const auto top = [&] { b.y2 = o.y1 - 1; };
    const auto bottom = [&] { b.y1 = o.y2 + 1; };
    // A box covered entirely shrinks to its first column, as the output has no way to express an
    // empty box.
    if (spans_x && spans_y) {
        b.x2 = b.x1;
    } else if (spans_x && covers_top) {
        bottom();
    } else if (covers_right && spans_y) {
        left();
    } else if (spans_x && covers_bottom) {
        top();
    } else if (covers_left && spans_y) {
        right();
    } else if (spans_x && within_y) {
        (o.y1 - b.y1) <= (b.y2 - o.y2) ? bottom() : top();
    } else if (spans_y && within_x) {
        (b.x2 - o.x2) < (o.x1 - b.x1) ? left() : right();
    } else if (covers_right && covers_top) {
        // For a box from 100 to 199 in x and 100 to 149 in y, and an obstacle from 180 to 220 and
        // 90 to 110, L is 79 * 49 = 3871 and B is 38 * 99 = 3762, so the left part stays and x2
        // becomes 179.
        L <= B ? bottom() : left();
    } else if (covers_right && covers_bottom) {
        L <= T ? top() : left();
    } else if (covers_right && within_y) {
        if (L > T && L > B) left();
        else if (T > L && T > B) top();
        else bottom();
    } else if (covers_bottom && covers_left) {
        R <= T ? top() : right();
    } else if (covers_top && covers_left) {
        R > B ? right() : bottom();
    } else if (covers_top && within_x) {
        if (L > B && L > R) left();
        else if (B > L && B > R) bottom();
        else right();
    } else if (covers_bottom && within_x) {
        if (L > T && L > R) left();
        else if (T > L && T > R) top();
        else right();
    } else if (covers_left && within_y) {
        if (R > T && R > B) right();
        else if (T > R && T > B) top();
        else bottom();
    }
    // Keeping a strip of no width sets x2 to x1 - 1; such a box is brought back to one column or
    // row.
    if (b.x2 < b.x1) b.x2 = b.x1;
    if (b.y2 < b.y1) b.y2 = b.y1;
}

}  // namespace

void group_intersection(OverlapRecord* out, const LineGroup* a, LineGroup* b) {
    *out = OverlapRecord{};
    // Set before the overlap test, so the record names its partner even when the area stays 0.
    out->other = b;
    if (!BoxOverlapOverlap(RectOf(a), RectOf(b))) return;
    out->ix1 = std::max(a->x1, b->x1), out->iy1 = std::max(a->y1, b->y1);
    out->ix2 = std::min(a->x2, b->x2), out->iy2 = std::min(a->y2, b->y2);
    // A centre above 32767 turns negative in 16 signed bits. groups_split_overlap casts it back to
    // unsigned, so 40000, held as -25536, is read as 40000 again.
    out->cx = static_cast<int16_t>(out->ix1 + (out->ix2 - out->ix1) / 2);
    out->cy = static_cast<int16_t>(out->iy1 + (out->iy2 - out->iy1) / 2);
    out->area = static_cast<double>(out->iy2 - out->iy1) * (out->ix2 - out->ix1);
}

void groups_split_overlap(LineGroup* a, LineGroup* b) {
    const Rect ra = RectOf(a), rb = RectOf(b);
    // Two single-pixel boxes, or one against a larger box, are left overlapping, since a single
    // pixel cannot be divided.
    if (!BoxOverlapOverlap(ra, rb) || (ra.x1 == ra.x2 && ra.y1 == ra.y2) || (rb.x1 == rb.x2 && rb.y1 == rb.y2)) return;
    OverlapRecord o;
    group_intersection(&o, a, b);
    const int cx = static_cast<uint16_t>(o.cx), cy = static_cast<uint16_t>(o.cy);
    Rect best_a{0, 0, 0, 0}, best_b{0, 0, 0, 0};
    int64_t best = 0;
    bool taken = false;
    const auto offer = [&](const Rect& na, const Rect& nb, bool valid) {
        // A cut that would need a coordinate below 0 (a centre on row or
        // column 0) is not made.
        if (!valid || !InRange(na) || !InRange(nb)) return;
        // The cut with the largest remaining total wins, and a tie keeps the earlier one. Take a
        // at x 100 to 199 and b at 190 to 289, both y 100 to 149: the centre column is 194,
        // cutting a left of b scores 9212 and a above b 4752, so a ends at 194 and b starts at
        // 195.
        const int64_t s = Score(na, nb);
        if (!taken || s > best) best_a = na, best_b = nb, best = s, taken = true;
    };
    {  // a above b
        Rect na = ra, nb = rb;
        na.y2 = cy, nb.y1 = cy + 1;
        // If b ends on the centre row, starting it one row lower would invert it. It then keeps
        // the centre row and a ends just above.
        if (rb.y2 < cy + 1) na.y2 = cy - 1, nb.y1 = cy;
        offer(na, nb, ra.y1 <= na.y2);
    }
    {  // a left of b
        Rect na = ra, nb = rb;
        na.x2 = cx, nb.x1 = cx + 1;
        if (rb.x2 < cx + 1) na.x2 = cx - 1, nb.x1 = cx;
        offer(na, nb, ra.x1 <= na.x2);
    }
    // When b would vanish, b keeps the centre row (column) and a starts
    // after it, as in the two cuts above; a start at cy - 1 (cx - 1) would
    // leave the two overlapping and grow a.
    {  // b above a
        Rect na = ra, nb = rb;
        nb.y2 = cy - 1, na.y1 = cy;
        if (cy - 1 < rb.y1) nb.y2 = cy, na.y1 = cy + 1;
        offer(na, nb, na.y1 <= ra.y2);
    }
    {  // b left of a
        Rect na = ra, nb = rb;
        nb.x2 = cx - 1, na.x1 = cx;
        if (cx - 1 < rb.x1) nb.x2 = cx, na.x1 = cx + 1;
        offer(na, nb, na.x1 <= ra.x2);
    }
    const auto store = [](LineGroup* g, const Rect& r) {
        g->x1 = static_cast<uint16_t>(r.x1), g->y1 = static_cast<uint16_t>(r.y1);
        g->x2 = static_cast<uint16_t>(r.x2), g->y2 = static_cast<uint16_t>(r.y2);
    };
    store(a, best_a);
    store(b, best_b);
}

int box_clip_to_region(const ClipRegion* region, const uint16_t box[4], uint16_t out[4]) {
    Rect b{std::max<int>(box[0], region->x1), std::max<int>(box[1], region->y1), std::min<int>(box[2], region->x2),
           std::min<int>(box[3], region->y2)};
    // A box outside the region collapses onto one column or row: x 10 to 20 against a region
    // starting at 30 gives 30 to 30.
    if (b.x2 < b.x1) b.x2 = b.x1;
    if (b.y2 < b.y1) b.y2 = b.y1;
    for (int i = 0; i < region->obstacle_count; ++i) {
        const ObstacleRect& o = region->obstacles[i];
        // Tested against the box as already cut, so an obstacle that met only a removed part no
        // longer counts. The result can depend on the order of the obstacles.
        if (BoxOverlapOverlap(b, Rect{o.x1, o.y1, o.x2, o.y2})) CutObstacle(b, o);
    }
    out[0] = static_cast<uint16_t>(b.x1), out[1] = static_cast<uint16_t>(b.y1);
    out[2] = static_cast<uint16_t>(b.x2), out[3] = static_cast<uint16_t>(b.y2);
    return out[0] != box[0] || out[1] != box[1] || out[2] != box[2] || out[3] != box[3] ? 1 : 0;
}

int group_cmp_x1_y1(const void* a, const void* b) {
    // The sorted array holds pointers, so the arguments are pointers to pointers.
    const LineGroup* p = *static_cast<const LineGroup* const*>(a);
    const LineGroup* q = *static_cast<const LineGroup* const*>(b);
    if (p->x1 != q->x1) return static_cast<int>(p->x1) - q->x1;
    return static_cast<int>(p->y1) - q->y1;
}

int sweep_event_cmp(const void* a, const void* b) {
    const SweepEvent* p = static_cast<const SweepEvent*>(a);
    const SweepEvent* q = static_cast<const SweepEvent*>(b);
    if (p->coord != q->coord) return p->coord - q->coord;
    // At equal coordinates starts come before ends, so a box beginning in the column where another
    // ends still meets it.
    if (p->end != q->end) return p->end - q->end;
    return p->index - q->index;  // a fixed order for equal events
}

int overlap_cmp_area(const void* a, const void* b) {
    const OverlapRecord* p = static_cast<const OverlapRecord*>(a);
    const OverlapRecord* q = static_cast<const OverlapRecord*>(b);
    // The areas are doubles and are compared rather than subtracted, because a difference below 1
    // would be cut to 0 in the int result.
    if (p->area != q->area) return p->area < q->area ? -1 : 1;
    if (p->ix1 != q->ix1) return static_cast<int>(p->ix1) - q->ix1;
    return static_cast<int>(p->iy1) - q->iy1;
}

int group_find_overlapping(const LineGroup* subject, LineGroup* const* records, int n, int* count) {
    *count = 0;
    for (int i = 0; i < n; ++i) records[i]->order = 0;
    const int events = 2 * (n + 1);
    // Events, then the active set's links (prev, next, in-set flag) per record.
    SweepEvent* ev = static_cast<SweepEvent*>(OCR_CALLOC(events, sizeof(SweepEvent)));
    // At least one record's worth is requested, so that n of 0 does not ask for zero bytes.
    int32_t* links = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(3) * std::max(n, 1), sizeof(int32_t)));
    if (!ev || !links) {
        OCR_FREE(ev);
        OCR_FREE(links);
        return 1;
    }
    for (int i = 0; i < n; ++i) {
        ev[2 * i] = {records[i]->x1, 0, i};
        ev[2 * i + 1] = {records[i]->x2, 1, i};
    }
    ev[2 * n] = {subject->x1, 0, -1};
    ev[2 * n + 1] = {subject->x2, 1, -1};
    std::qsort(ev, static_cast<size_t>(events), sizeof(SweepEvent), sweep_event_cmp);
    int32_t* prev = links;
    int32_t* next = links + n;
    int32_t* in_set = links + 2 * n;
    int head = -1, found = 0, rc = 0;
    bool subject_active = false;
    // The sweep settles the overlap in x, leaving only y to test here. The mark in order also
    // keeps a record from being counted twice.
    const auto take = [&](int i) {
        LineGroup* r = records[i];
        if (r->order != 1 && subject->y1 <= r->y2 && r->y1 <= subject->y2) r->order = 1, ++found;
    };
    for (int e = 0; e < events; ++e) {
        const SweepEvent& v = ev[e];
        if (!v.end) {
            if (v.index < 0) {
                subject_active = true;
                // Records open when the subject starts are taken here; those that start while it
                // is open are taken as they enter the set.
                for (int i = head; i >= 0; i = next[i]) take(i);
            } else {
                const int i = v.index;
                prev[i] = -1, next[i] = head, in_set[i] = 1;
                if (head >= 0) prev[head] = i;
                head = i;
                if (subject_active) take(i);
            }
        } else if (v.index < 0) {
            if (subject_active) break;
        } else {
            const int i = v.index;
            // An end without a start before it means the record's x2 lies left of its x1. The
            // sweep stops with 14 and the count stays 0.
            if (!in_set[i]) {
                rc = 14;
                break;
            }
            // The double links let a record leave the set without a search.
            if (prev[i] >= 0) next[prev[i]] = next[i];
            else head = next[i];
            if (next[i] >= 0) prev[next[i]] = prev[i];
            in_set[i] = 0;
        }
    }
    OCR_FREE(ev);
    OCR_FREE(links);
    if (rc == 0) *count = found;
    return rc;
}

int group_split_overlaps(LineGroup* subject, LineGroup* const* records, int n, int k) {
    int marked = 0;
    for (int i = 0; i < n; ++i) marked += records[i]->order == 1 ? 1 : 0;
    // k sizes the array filled below, so a count that disagrees with the marks would overrun it or
    // leave empty records.
    if (marked != k) return 14;
    if (k == 0) return 0;
    OverlapRecord* overlaps = static_cast<OverlapRecord*>(OCR_CALLOC(k, sizeof(OverlapRecord)));
    if (!overlaps) return 1;
    int m = 0;
    for (int i = 0; i < n; ++i)
        if (records[i]->order == 1) group_intersection(&overlaps[m++], subject, records[i]);
    std::qsort(overlaps, static_cast<size_t>(k), sizeof(OverlapRecord), overlap_cmp_area);
    // The stored records only fix the order. Each split works from the current boxes, so a pair
    // that an earlier cut has already separated is passed over.
    for (int i = 0; i < k; ++i) groups_split_overlap(subject, overlaps[i].other);
    OCR_FREE(overlaps);
    return 0;
}

int groups_resolve_overlaps(PtrList* list) {
    const int n = list->count;
    if (n < 2) return 0;
    // The caller's list stays in this order. Sorting happens once, although later cuts may move
    // left edges.
    std::qsort(list->items, static_cast<size_t>(n), sizeof(void*), group_cmp_x1_y1);
    LineGroup* const* records = reinterpret_cast<LineGroup* const*>(list->items);
    // For boxes that are not inverted the sweep marks exactly the following
    // records that overlap the subject in x and y, and the cuts never invert
    // a box; such lists are marked by a direct test, without the sort of
    // events at every position. A list with an inverted box takes the sweep.
    bool inverted = false;
    for (int i = 0; i < n && !inverted; ++i) inverted = records[i]->x2 < records[i]->x1;
    // Comparing a subject only with the records after it visits each pair once. An error ends the
    // loop with the cuts made so far in place, and the order fields are overwritten along the way.
    for (int i = 0; i + 1 < n; ++i) {
        int count = 0;
        if (inverted) {
            if (int rc = group_find_overlapping(records[i], records + i + 1, n - i - 1, &count)) return rc;
        } else {
            const LineGroup* s = records[i];
            for (int j = i + 1; j < n; ++j) {
                LineGroup* r = records[j];
                const bool hit = r->x1 <= s->x2 && s->x1 <= r->x2 && r->y1 <= s->y2 && s->y1 <= r->y2;
                r->order = hit ? 1 : 0;
                count += hit ? 1 : 0;
            }
        }
        if (count == 0) continue;
        if (int rc = group_split_overlaps(records[i], records + i + 1, n - i - 1, count)) return rc;
    }
    return 0;
}
