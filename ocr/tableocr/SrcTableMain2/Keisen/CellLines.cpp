/*
 * Turns labelled candidate boxes into horizontal (direction 1) and vertical (direction 2) cell
 * lines. makeCellLines cuts each candidate at the long boxes crossing it, has the pieces measured,
 * then tidies each list by joining pieces, fusing edge lines with their neighbours and merging
 * overlapping lines. The passes share the CellLineList arrays: a merge folds one entry into
 * another and marks the absorbed one with candidate -1, and tidyCellLines squeezes those entries
 * out at the end. Cutting must finish before measuring, and measuring before tidying, since merges
 * read type and thickness, which cutting leaves at zero.
 */
#include "ocr/tableocr/SrcTableMain2/Keisen/CellLines.h"

#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kCellLineUnit = "SrcTableMain2/Keisen/EkCellLine";

// A candidate box in the frame of the line being cut: along and across.
struct Frame {
    // Both ranges are inclusive. A box with x 10..90 and y 5..7 becomes {10, 90, 5, 7} for
    // direction 1 and {5, 7, 10, 90} for direction 2, so one set of cutting rules serves both.
    int a0, a1, c0, c1;
};
Frame FrameOf(const EkLabelRec& e, int d) { return d == 1 ? Frame{e.x0, e.x1, e.y0, e.y1} : Frame{e.y0, e.y1, e.x0, e.x1}; }

// Types 0, 4 and 5 match anything; other types match only themselves. So 0 with 3 is compatible, 1
// with 3 is not.
bool Compatible(int a, int b) { return a == b || a == 0 || a == 4 || a == 5 || b == 0 || b == 4 || b == 5; }

// A candidate of -1 marks an entry absorbed by a merge. It keeps its slot until tidyCellLines
// compacts the list, so indexes stay valid during the passes.
bool Live(const CellLine& l) { return l.candidate != -1; }

int Len(const CellLine& l, int d) { return d == 1 ? l.x1 - l.x0 + 1 : l.y1 - l.y0 + 1; }

}  // namespace

// Accepts a null list. Only the items array is released; the candidate map that the list points to
// is left alone.
void freeCellLineList(CellLineList* list) {
    if (!list) return;
    tracked_free(list->items, kCellLineUnit, __LINE__);
    list->items = nullptr;
    list->capacity = 0;
}

// Returns 1 when the array cannot grow, leaving count, capacity and items as they were. Growth may
// move the array, so pointers into items must not be held across a call.
int appendCellLine(CellLineList* list, const CellLine* line) {
    if (list->count >= list->capacity) {
        const int cap = list->capacity + 20;
        auto* p = static_cast<CellLine*>(
            tracked_realloc(list->items, sizeof(CellLine) * static_cast<size_t>(cap), kCellLineUnit, __LINE__));
        if (!p) return 1;
        list->items = p;
        list->capacity = cap;
    }
    list->items[list->count++] = *line;
    return 0;
}

// Walks the crossing boxes in table order and appends one piece per accepted cut, then the
// remainder up to the candidate's end. cur is the start of the piece being built and only moves
// forward, so a box centred behind it causes no further cut. Returns 1 if an append fails, with
// earlier pieces still in the list.
int cutCandidateAtCrossings(const EkLabelRec* cand, const EkLabelMap* crossing, int n, CellLineList* list,
                            const KeisenParam* p, int d) {
    const EkLabelMap* map = list->candidates;
    const Frame c = FrameOf(*cand, d);
    const int number = cand->link;
    const int half = p->longLineLen / 2, lenC = c.a1 - c.a0 + 1, g = p->gapTol, thick = p->maxLineThick;
    int cur = c.a0, nLong = 0, startCross = -1, endCross = -1;
    int sideSA = 0, sideSB = 0, sideEA = 0, sideEB = 0, startNear = -1, endNear = -1;
    bool haveNearEnd = false;
    Frame nearEnd{};
    // Appends the piece cur..cut, then makes cut the next start, so neighbouring pieces share that
    // one coordinate.
    const auto emit = [&](int cut) -> int {
        int top = c.c0, bottom = c.c1;
        const int acrossLimit = d == 1 ? map->height : map->width;
        // Looks for the candidate's own label up to 5 pixels beyond its box, clamped to the map.
        // The extent starts from the box, so it can widen but never shrink.
        for (int k = std::max(0, c.c0 - 5); k <= std::min(acrossLimit - 1, c.c1 + 5); ++k)
            for (int a = cur; a <= cut; ++a) {
                const int32_t v = d == 1 ? *EkCell(map, a, k) : *EkCell(map, k, a);
                if (v != number) continue;
                top = std::min(top, k);
                bottom = std::max(bottom, k);
            }
        CellLine l{};
        l.candidate = number;
        const int mid = (top + bottom) / 2;
        if (d == 1) {
            l.x0 = cur, l.y0 = top, l.x1 = cut, l.y1 = bottom;
            l.startX = cur, l.startY = mid, l.endX = cut, l.endY = mid;
        } else {
            l.x0 = top, l.y0 = cur, l.x1 = bottom, l.y1 = cut;
            l.startX = mid, l.startY = cur, l.endX = mid, l.endY = cut;
        }
        l.direction = d;
        l.fewCrossings = nLong <= 1;
        l.wholeCandidate = cur == c.a0 && cut == c.a1;
        // A piece that starts at a cut is linked there by construction. Only the candidate's true
        // start needs the gathered evidence; the end is handled the same way below.
        if (cur > c.a0) {
            l.startCross = cur;
            l.startLinked = 1;
        } else {
            l.startCross = startCross;
            if (!sideSA && !sideSB) {
                // A crossing that stops short of the start is still recorded in startCross, but
                // does not count as a link unless a side box was found as well.
                l.startLinked = startCross >= 0 && startCross >= cur;
            } else {
                l.startSideA = sideSA;
                l.startSideB = sideSB;
                l.startLinked = 1;
                if (startNear >= 0 && l.startCross < 0) l.startCross = startNear;
            }
        }
        if (cut < c.a1) {
            l.endCross = cut;
            l.endLinked = 1;
        } else {
            l.endCross = endCross;
            if (!sideEA && !sideEB) {
                l.endLinked = endCross >= 0 && endCross <= cut;
            } else {
                l.endSideA = sideEA;
                l.endSideB = sideEB;
                l.endLinked = 1;
                if (endNear >= 0 && l.endCross < 0) l.endCross = endNear;
            }
        }
        if (appendCellLine(list, &l)) return 1;
        cur = cut;
        sideSA = sideSB = sideEA = sideEB = 0;
        startNear = endNear = -1;
        haveNearEnd = false;
        return 0;
    };
    for (int i = 0; i < n; ++i) {
        const EkLabelRec& e = crossing->table[i];
        if (e.link < 1) continue;
        const Frame v = d == 1 ? Frame{e.x0, e.x1, e.y0, e.y1} : Frame{e.y0, e.y1, e.x0, e.x1};
        // v.a0..a1: its position along the line; v.c0..c1: its extent across.
        const bool big = !(lenC < half && v.c1 - v.c0 + 1 < half);
        if (cur == c.a0 && big && v.a1 < c.a0 && c.a0 - v.a1 <= g) {
            if (v.c1 < c.c0 && c.c0 - v.c1 <= g) sideSA = 1;
            if (v.c0 > c.c1 && v.c0 - c.c1 <= g) sideSB = 1;
            startNear = v.a1;
        }
        if (big && v.a0 > c.a1 && v.a0 - c.a1 <= g &&
            ((v.c0 > c.c1 && v.c0 - c.c1 <= g) || (v.c1 < c.c0 && c.c0 - v.c1 <= g))) {
            nearEnd = v;
            haveNearEnd = true;
        }
        const int vlen = v.c1 - v.c0;
        if (vlen > thick && v.c1 >= c.c0 - p->crossTol && v.c0 <= c.c1 + p->crossTol) {
            const int pp = v.a1;
            // Behind the start, the nearest crossing wins. Past it, a crossing counts only within
            // endZone and before the candidate's middle: for 100..500 with endZone 20 the limit is
            // min(300, 120), so 115 qualifies and 130 does not.
            if (pp < cur) startCross = std::max(startCross, pp);
            else if (pp < std::min((c.a0 + c.a1) / 2, cur + p->endZone)) startCross = pp;
            // Mirror of the start rule: inside the candidate, a crossing counts only in the last
            // endZone pixels and past the middle; beyond the end, the nearest one is kept.
            const int q = v.a0;
            if (q < c.a1) {
                if (q > std::max((c.a0 + c.a1) / 2, c.a1 - p->endZone)) endCross = q;
            } else if (endCross < 0 || q <= endCross) {
                endCross = q;
            }
            if (vlen > 2 * thick) {
                ++nLong;
                const int cut = (v.a0 + v.a1) / 2;
                // Both remaining parts must be longer than maxLineThick, which prevents slivers.
                // With thickness 10 and a candidate 100..500, a crossing at 248..252 cuts at 250,
                // giving 100..250 and 250..500; one centred at 105 gives no cut. It still counts
                // in nLong.
                if (cut - cur > thick && c.a1 - cut > thick)
                    if (emit(cut)) return 1;
            }
        }
    }
    if (haveNearEnd) {
        sideEA = nearEnd.c0 > c.c1 && nearEnd.c0 - c.c1 <= g;
        sideEB = nearEnd.c1 < c.c0 && c.c0 - nearEnd.c1 <= g;
        endNear = nearEnd.a0;
    }
    // Drops a candidate shorter than a line is thick when no long crossing or side box supports it
    // as a line.
    if (nLong == 0 && !sideSA && !sideSB && !sideEA && !sideEB && c.a1 - c.a0 < thick) return 0;
    return emit(c.a1);
}

// Each direction is cut by the other's boxes. Cutting reads the candidate maps, not the new
// pieces, so the order of the two loops does not affect the result. Skipping negative links also
// keeps -1, the mark of an absorbed line, out of new entries.
int splitAllCandidates(CellLineList* h, CellLineList* v, const KeisenParam* p) {
    const EkLabelMap* hc = h->candidates;
    const EkLabelMap* vc = v->candidates;
    for (int i = 0; i < hc->count; ++i)
        if (hc->table[i].link >= 0)
            if (cutCandidateAtCrossings(&hc->table[i], vc, vc->count, h, p, 1)) return 1;
    for (int i = 0; i < vc->count; ++i)
        if (vc->table[i].link >= 0)
            if (cutCandidateAtCrossings(&vc->table[i], hc, hc->count, v, p, 2)) return 1;
    return 0;
}

// Folds b into a and marks b absorbed. With along set, the two are parts of one line end to end;
// otherwise they lie side by side across it. typeNow selects whether a new type goes to type or to
// pendingType.
void mergeCellLine(CellLine* a, CellLine* b, int along, int typeNow) {
    const int d = b->direction;
    const int e = Len(*b, d), dd = Len(*a, d), g = std::max(1, dd + e), h = g / 2;
    // Average weighted by length and rounded, so a short piece barely shifts a long one. Lengths
    // 30 and 10 with edges at 100 and 106 give (3000 + 1060 + 20) / 40 = 102.
    const auto wt = [&](int u, int v) { return (dd * u + e * v + h) / g; };
    if (along) {
        if (d == 1) {
            a->x0 = std::min(a->x0, b->x0);
            a->x1 = std::max(a->x1, b->x1);
            a->y0 = wt(a->y0, b->y0);
            a->y1 = wt(a->y1, b->y1);
        } else {
            a->x0 = wt(a->x0, b->x0);
            a->x1 = wt(a->x1, b->x1);
            a->y0 = std::min(a->y0, b->y0);
            a->y1 = std::max(a->y1, b->y1);
        }
        a->thickness = (e * b->thickness + dd * a->thickness) / g;
        const bool earlier = d == 1 ? b->startX < a->startX : b->startY < a->startY;
        const bool later = d == 1 ? b->endX > a->endX : b->endY > a->endY;
        if (earlier) a->startX = b->startX, a->startY = b->startY;
        if (later) a->endX = b->endX, a->endY = b->endY;
    } else {
        // Lines within a factor of two in length are taken as two sides of one stroke, so their
        // extents are united. Otherwise the longer one dominates through the weighted average: 100
        // and 60 are comparable, 100 and 50 are not.
        const bool comparable = e < 2 * dd && dd < 2 * e;
        if (d == 1) {
            a->x0 = std::min(a->x0, b->x0);
            a->x1 = std::max(a->x1, b->x1);
            if (comparable) {
                a->y0 = std::min(a->y0, b->y0);
                a->y1 = std::max(a->y1, b->y1);
            } else {
                a->y0 = wt(a->y0, b->y0);
                a->y1 = wt(a->y1, b->y1);
            }
            a->thickness = a->y1 - a->y0 + 1;
            a->startX = std::min(a->startX, b->startX);
            a->endX = std::max(a->endX, b->endX);
            a->startY = comparable ? (a->startY + b->startY + 1) / 2 : wt(a->startY, b->startY);
            a->endY = comparable ? (a->endY + b->endY + 1) / 2 : wt(a->endY, b->endY);
        } else {
            if (comparable) {
                a->x0 = std::min(a->x0, b->x0);
                a->x1 = std::max(a->x1, b->x1);
            } else {
                a->x0 = wt(a->x0, b->x0);
                a->x1 = wt(a->x1, b->x1);
            }
            a->y0 = std::min(a->y0, b->y0);
            a->y1 = std::max(a->y1, b->y1);
            a->thickness = a->x1 - a->x0 + 1;
            a->startY = std::min(a->startY, b->startY);
            a->endY = std::max(a->endY, b->endY);
            a->startX = comparable ? (a->startX + b->startX + 1) / 2 : wt(a->startX, b->startX);
            a->endX = comparable ? (a->endX + b->endX + 1) / 2 : wt(a->endX, b->endX);
        }
    }
    a->fewCrossings = a->fewCrossings && b->fewCrossings;
    a->wholeCandidate = along ? 0 : 1;
    // a keeps its own start record and takes b's end record, which matches b following a along the
    // line.
    a->endCross = b->endCross;
    a->endLinked = b->endLinked;
    a->endSideA = b->endSideA;
    a->endSideB = b->endSideB;
    int32_t& written = typeNow ? a->type : a->pendingType;
    // Only a weak type gives way: 0, 4 and 5 to any other, and 3 to 1. The test reads a->type even
    // when the result goes to pendingType.
    if (a->type != b->type && (a->type == 0 || a->type == 4 || a->type == 5 || (a->type == 3 && b->type == 1))) {
        written = b->type;
        if (a->thickness == 0) a->thickness = 1.0;
    }
    // An edge merged across with another line becomes a solid line, even if both were edges.
    if (!along && written == kCellEdge) written = kCellSolid;
    b->candidate = -1;
}

// Order matters: the end of a is compared with the start of b. An endTol below 1 turns that test
// off, and a negative gapTol turns the box test off. With allowFar set and gapTol at least 0,
// distant end points are accepted if the boxes pass.
int isJoinablePair(const CellLine* a, const CellLine* b, int sameCandidate, int allowFar, int endTol, int gapTol) {
    if (a->direction != b->direction || !Compatible(a->type, b->type)) return 0;
    if (sameCandidate && a->candidate != b->candidate) return 0;
    const bool close = endTol < 1 || (std::abs(a->endX - b->startX) <= endTol && std::abs(a->endY - b->startY) <= endTol);
    if (close && gapTol < 0) return 1;
    if (!close && !(allowFar && gapTol >= 0)) return 0;
    const int t = std::max(gapTol, 0);
    // The gap must be strictly below t: with gapTol 3, a difference of 2 passes and 3 fails. The
    // boxes must also overlap across the line.
    if (a->direction == 1)
        return b->x0 - a->x1 < t && a->x0 - b->x1 < t && a->y0 <= b->y1 && b->y0 <= a->y1;
    return b->y0 - a->y1 < t && a->y0 - b->y1 < t && a->x0 <= b->x1 && b->x0 <= a->x1;
}

// Rejoins cuts whose two sides turned out compatible. It compares each piece only with the current
// anchor, so it relies on the pieces of a candidate being adjacent and in order, as cutting
// appends them. The anchor grows with each merge and moves on at the first mismatch.
void joinSegments(CellLineList* list, const KeisenParam* p) {
    if (list->count == 0) return;
    int anchor = 0;
    for (int i = 1; i < list->count; ++i) {
        CellLine& q = list->items[i];
        if (q.candidate < 0) continue;
        CellLine& a = list->items[anchor];
        const int t = p->crossTol;
        const bool touch = q.direction == 1
                               ? (q.x0 - a.x1 < t && a.x0 - q.x1 < t && a.y0 <= q.y1 && q.y0 <= a.y1)
                               : (q.y0 - a.y1 < t && a.y0 - q.y1 < t && a.x0 <= q.x1 && q.x0 <= a.x1);
        if (q.candidate == a.candidate && q.direction == a.direction && Compatible(a.type, q.type) && touch)
            mergeCellLine(&a, &q, 1, 1);
        else
            anchor = i;
    }
}

// True when both ends line up within endAlignTol and the facing sides lie within crossTol, in
// either stacking order.
int isStackedPair(const KeisenParam* p, const CellLine* q, const CellLine* pl, int d) {
    const int t = p->endAlignTol, c = p->crossTol;
    if (d == 1)
        return std::abs(pl->startX - q->startX) <= t && std::abs(pl->endX - q->endX) <= t &&
               (std::abs(pl->y0 - q->y1) <= c || std::abs(pl->y1 - q->y0) <= c);
    return (std::abs(pl->x0 - q->x1) <= c || std::abs(pl->x1 - q->x0) <= c) && std::abs(pl->startY - q->startY) <= t &&
           std::abs(pl->endY - q->endY) <= t;
}

int isParallelPair(const CellLine* q, const CellLine* pl, const KeisenParam* k, int d) {
    // Along (a) and across (c) bounds of both.
    const int qa0 = d == 1 ? q->x0 : q->y0, qa1 = d == 1 ? q->x1 : q->y1;
    const int pa0 = d == 1 ? pl->x0 : pl->y0, pa1 = d == 1 ? pl->x1 : pl->y1;
    const int qc0 = d == 1 ? q->y0 : q->x0, qc1 = d == 1 ? q->y1 : q->x1;
    const int pc0 = d == 1 ? pl->y0 : pl->x0, pc1 = d == 1 ? pl->y1 : pl->x1;
    const int t = k->crossTol;
    // Applies only to staggered lines, each reaching past the other by at least t; a line
    // contained in the other skips it. They must share more than half of at least one length:
    // 0..99 with 60..159 shares 40 and fails, with 40..139 it shares 60 and passes.
    if ((pa0 <= qa0 - t || qa1 + t <= pa1) && (qa0 <= pa0 - t || pa1 + t <= qa1)) {
        int g = 0;
        if (qa0 < pa0 && pa0 < qa1) g = qa1 - pa0 + 1;
        else if (pa0 < qa0 && qa0 < pa1) g = pa1 - qa0 + 1;
        if (2 * g <= qa1 - qa0 + 1 && 2 * g <= pa1 - pa0 + 1) return 0;
    }
    int accept = 1;
    if (q->type != kCellEdge && pl->type != kCellEdge && (qc1 < pc0 - 1 || pc1 < qc0 - 1)) accept = 0;
    // The permitted band depends on q's length alone, so swapping the arguments can change the
    // answer.
    const int qlen = qa1 - qa0;
    int tol;
    if (qlen > 2 * k->longLineLen) tol = k->edgeBand + 5;
    else if ((q->type == kCellEdge && pl->type == kCellEdge) || qlen > k->longLineLen) tol = k->edgeBand + 3;
    else tol = k->edgeBand + 1;
    // Limits the whole span over both lines, not the gap. With a tolerance of 9, rows 10..12 and
    // 16..18 span exactly 9 and pass.
    return (qc1 - pc0 + 1 <= tol && pc1 - qc0 + 1 <= tol) ? accept : 0;
}

// Merges pairs in which at least one line is an edge. New types wait in pendingType until the pass
// ends, so an edge that has already absorbed a neighbour still acts as an edge and can absorb
// more.
void mergeEdgeLines(CellLineList* list, const KeisenParam* k, int d) {
    CellLine* it = list->items;
    for (int i = 0; i < list->count; ++i)
        if (Live(it[i])) it[i].pendingType = it[i].type;
    for (int i = 0; i < list->count; ++i) {
        if (!Live(it[i]) || it[i].type == kCellNoLine) continue;
        for (int j = 0; j < list->count; ++j) {
            if (j == i || !Live(it[j]) || it[j].type == kCellNoLine) continue;
            if (it[i].type != kCellEdge && it[j].type != kCellEdge) continue;
            if (isStackedPair(k, &it[j], &it[i], d) || isParallelPair(&it[j], &it[i], k, d)) mergeCellLine(&it[i], &it[j], 0, 0);
            if (!Live(it[i])) break;
        }
    }
    for (int i = 0; i < list->count; ++i)
        if (Live(it[i])) it[i].type = it[i].pendingType;
}

void mergeDuplicateLines(CellLineList* list, const KeisenParam* k) {
    CellLine* it = list->items;
    for (int i = 0; i < list->count; ++i) {
        if (!Live(it[i])) continue;
        for (int j = 0; j < list->count; ++j) {
            if (j == i || !Live(it[j])) continue;
            CellLine& q = it[i];
            CellLine& p = it[j];
            // The difference is truncated before the test, so with thickTol 2 a difference of 2.9
            // still passes.
            if (std::abs(static_cast<int>(q.thickness - p.thickness)) > k->thickTol) continue;
            if (q.direction != p.direction || !Compatible(q.type, p.type)) continue;
            // A crossTol of 0 or less skips this check; otherwise the end of q must lie near the
            // start of p.
            if (k->crossTol > 0 && (std::abs(q.endX - p.startX) > k->crossTol || std::abs(q.endY - p.startY) > k->crossTol))
                continue;
            const bool overlap = q.direction == 1 ? (p.x0 < q.x1 && q.x0 < p.x1 && q.y0 <= p.y1 && p.y0 <= q.y1)
                                                  : (p.y0 < q.y1 && q.y0 < p.y1 && q.x0 <= p.x1 && p.x0 <= q.x1);
            if (!overlap) continue;
            mergeCellLine(&q, &p, 1, 1);
            // The merged line has grown and may now reach entries already passed over, so the scan
            // restarts at 0. Each merge retires one entry, so the restarts are bounded.
            j = -1;
        }
    }
}

// The duplicate pass compares types, so it runs after the edge pass has committed its own.
// Compaction comes last and keeps the order of the surviving lines.
void tidyCellLines(const KeisenParam* p, CellLineList* list, int direction) {
    joinSegments(list, p);
    mergeEdgeLines(list, p, direction);
    mergeDuplicateLines(list, p);
    int k = 0;
    for (int i = 0; i < list->count; ++i) {
        if (!Live(list->items[i])) continue;
        CellLine l = list->items[i];
        // Zero stays zero, but a nonzero thickness never rounds down to it: 2.5 becomes 3, and 0.3
        // becomes 1.
        if (l.thickness != 0) {
            l.thickness = std::trunc(l.thickness + 0.5);
            if (l.thickness == 0) l.thickness = 1;
        }
        list->items[k++] = l;
    }
    list->count = k;
}

// Both lists must already have their candidates map set. Returns 1 if the scratch buffer or a list
// cannot be allocated; after a failed split the lists may hold unmeasured pieces.
int makeCellLines(const HrImageInfo* info, CellLineList* h, CellLineList* v, const KeisenArea* area,
                  const KeisenParam* p) {
    auto* band = static_cast<uint8_t*>(
        tracked_calloc(static_cast<size_t>(info->bitStride) * info->height, 1, kCellLineUnit, __LINE__));
    if (!band) return 1;
    int rc = splitAllCandidates(h, v, p);
    if (!rc) {
        measureCellLines(band, area, h, info, p, 1);
        measureCellLines(band, area, v, info, p, 2);
        tidyCellLines(p, h, 1);
        tidyCellLines(p, v, 2);
    }
    // Reached on success and on a failed split alike, so the scratch buffer is released on both
    // paths.
    tracked_free(band, kCellLineUnit, __LINE__);
    return rc;
}
