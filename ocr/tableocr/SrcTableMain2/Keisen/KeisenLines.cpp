/*
 * Turns cell lines into ruled-line records and joins the records of one direction that touch or
 * overlap. makeKeisenLines appends the converted lines to what the lists already hold, merges each
 * list, and only then clears the edge kind, which the merge still needs, and clips. The merge
 * sorts entries that point into the list; the code from judgeKeisenMerge says whether one line
 * absorbs another, is trimmed or is left alone. Absorbed lines get number -1 and are dropped in a
 * last pass that renumbers the rest from 0. Direction 1 is horizontal, and vertical lists are
 * passed with 2.
 */
#include "ocr/tableocr/SrcTableMain2/Keisen/KeisenLines.h"

#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kKeisenLinesUnit = "SrcTableMain2/Keisen/KeisenLines";

// The work entry of one line. It points into the caller's list, so that list must not move while
// entries are in use. initialThickness keeps the value from before the merge, and group is the
// entry's own index until another line absorbs it.
struct MergeEntry {
    KeisenLine* line;
    int32_t initialThickness;
    int32_t group;
    int32_t weight;
};

// The first differing key decides, so the order of the keys is the order of their importance.
int CompareKeys(const int* a, const int* b, int n) {
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

// Both ends count: columns 10 to 19 give a length of 10.
int Length(const KeisenLine& l, int d) { return d == 1 ? l.x1 - l.x0 + 1 : l.y1 - l.y0 + 1; }

int GrowList(KeisenLine** lines, int count, int extra) {
    auto* p = static_cast<KeisenLine*>(
        tracked_realloc(*lines, sizeof(KeisenLine) * static_cast<size_t>(count + extra), kKeisenLinesUnit, __LINE__));
    // On failure the caller's pointer is left as it was, so the old list can still be used and
    // freed.
    if (!p) return 1;
    *lines = p;
    return 0;
}

}  // namespace

int compareHKeisen(const void* pa, const void* pb) {
    const KeisenLine& a = *static_cast<const MergeEntry*>(pa)->line;
    const KeisenLine& b = *static_cast<const MergeEntry*>(pb)->line;
    // The position along the line comes first, so the entries run from left to right. The number
    // is the last key and separates records that are otherwise equal, since qsort promises no
    // order for equal elements.
    const int ka[7] = {std::min(a.x0, a.x1), std::max(a.x0, a.x1), std::min(a.y0, a.y1), std::max(a.y0, a.y1),
                       a.thickness, a.kind, a.number};
    const int kb[7] = {std::min(b.x0, b.x1), std::max(b.x0, b.x1), std::min(b.y0, b.y1), std::max(b.y0, b.y1),
                       b.thickness, b.kind, b.number};
    return CompareKeys(ka, kb, 7);
}

int compareVKeisen(const void* pa, const void* pb) {
    const KeisenLine& a = *static_cast<const MergeEntry*>(pa)->line;
    const KeisenLine& b = *static_cast<const MergeEntry*>(pb)->line;
    const int ka[7] = {std::min(a.y0, a.y1), std::max(a.y0, a.y1), std::min(a.x0, a.x1), std::max(a.x0, a.x1),
                       a.thickness, a.kind, a.number};
    const int kb[7] = {std::min(b.y0, b.y1), std::max(b.y0, b.y1), std::min(b.x0, b.x1), std::max(b.x0, b.x1),
                       b.thickness, b.kind, b.number};
    return CompareKeys(ka, kb, 7);
}

int kindsCompatible(int a, int b) {
    // An edge line and a solid one count as the same rule; any other two kinds must be equal.
    return a == b || (a == kKeisenEdge && b == kKeisenSolid) || (a == kKeisenSolid && b == kKeisenEdge);
}

int judgeKeisenMerge(const KeisenLine* J, const KeisenLine* I, const KeisenParam* p, int d) {
    // Along (a) and across (c) coordinates of the direction.
    const int Ia0 = d == 1 ? I->x0 : I->y0, Ia1 = d == 1 ? I->x1 : I->y1;
    const int Ja0 = d == 1 ? J->x0 : J->y0, Ja1 = d == 1 ? J->x1 : J->y1;
    const int Ic0 = d == 1 ? I->y0 : I->x0, Ic1 = d == 1 ? I->y1 : I->x1;
    const int Jc0 = d == 1 ? J->y0 : J->x0, Jc1 = d == 1 ? J->y1 : J->x1;
    const int li = Ia1 - Ia0 + 1, lj = Ja1 - Ja0 + 1;
    // The allowed gap shrinks with the shorter line, so that short pieces do not bridge wide gaps.
    // Lengths 40 and 200 with a mergeGap of 9 give 5: a line ending at 100 can join one starting
    // at 105, but not one starting at 106.
    const int m = std::min(std::min(li, lj) / 8, p->mergeGap);
    if (Ja0 - Ia1 > m || Ia0 - Ja1 > m) return 0;
    // Two edge lines may lie further apart across their direction than other pairs, as long as
    // mergeGap is larger than thickTol.
    const int t = (I->kind == kKeisenEdge && J->kind == kKeisenEdge) ? p->mergeGap : p->thickTol;
    // This is one less than the number of shared positions, and negative across a gap: 0..99 and
    // 95..200 give 4.
    const int o = std::min(Ia1, Ja1) - std::max(Ia0, Ja0);
    // A record's two across values are its ends' rows (columns), which differ
    // on a turned page. Two pieces of one turned rule meeting end to end are
    // compared where they meet, overlapping lines at the middle of their
    // overlap. On level records both are the test across the lines' rows.
    if (o <= m) {
        // The sums of the ends compare the two centres without halving them.
        const bool jAfter = Ja0 + Ja1 >= Ia0 + Ia1;
        if (std::abs(jAfter ? Jc0 - Ic1 : Ic0 - Jc1) > t) return 0;
    } else {
        const double mid = (std::max(Ia0, Ja0) + std::min(Ia1, Ja1)) / 2.0;
        const auto at = [mid](int a0, int a1, int c0, int c1) {
            // Straight interpolation between the ends: a line from row 10 at column 0 to row 20 at
            // column 100 is at row 15 for mid 50. The test on the ends avoids a division by zero
            // for a line of one position.
            return a1 > a0 ? c0 + static_cast<double>(c1 - c0) * (mid - a0) / (a1 - a0) : c0;
        };
        if (std::fabs(at(Ia0, Ia1, Ic0, Ic1) - at(Ja0, Ja1, Jc0, Jc1)) > t) return 0;
    }
    int cls;
    if (o <= m) {
        cls = 0;
    } else if (std::abs(Ja0 - Ia0) < m && std::abs(Ja1 - Ia1) < m) {
        cls = li < lj ? 2 : 1;
    } else if (d == 1 ? (Ia0 < Ja0 && Ja1 < Ia1) : (Ia0 - m < Ja0 && Ja1 < Ia1 + m)) {
        // Vertical lines get some slack here: J still counts as inside when it sticks out by less
        // than m at either end.
        cls = 3;
    } else if (d == 1 ? (Ja0 < Ia0 && Ia1 < Ja1) : (Ja0 < Ia0 - m && Ia1 + m < Ja1)) {
        cls = 4;
    } else {
        cls = li < lj ? 6 : 5;
    }
    if (kindsCompatible(I->kind, J->kind)) return (cls == 2 || cls == 4 || cls == 6) ? 2 : 1;
    // Pieces that meet end to end may also join through the second kind that an earlier merge has
    // left in either of them.
    if (cls == 0)
        return (kindsCompatible(I->kind, J->secondKind) || kindsCompatible(I->secondKind, J->kind) ||
                kindsCompatible(I->secondKind, J->secondKind))
                   ? 1
                   : 0;
    if (I->kind != kKeisenDotted && J->kind != kKeisenDotted) return 0;
    // Exactly one line is dotted here, since two dotted ones are compatible. With nearly equal
    // extents a dotted longer line stands and the other is trimmed, while a longer line of another
    // kind absorbs the dotted one. In a partial overlap the dotted line gives way: dotted 0..100
    // against solid 60..200 is cut to 0..59.
    switch (cls) {
        case 1: return I->kind == kKeisenDotted ? -1 : 1;
        case 2: return J->kind == kKeisenDotted ? -2 : 2;
        case 3: return 1;
        case 4: return 2;
        default: return I->kind == kKeisenDotted ? -2 : -1;
    }
}

void absorbKeisenLine(KeisenLine* keep, KeisenLine* drop, int d) {
    // The lengths must be taken before the ends move, because they weight the confidence below.
    const int a = Length(*keep, d), b = Length(*drop, d);
    const bool earlier = d == 1 ? drop->x0 < keep->x0 : drop->y0 < keep->y0;
    const bool later = d == 1 ? drop->x1 > keep->x1 : drop->y1 > keep->y1;
    // An end is taken over whole, with both coordinates and its reaches, so a sloping rule keeps a
    // true end point.
    if (earlier) {
        keep->x0 = drop->x0;
        keep->y0 = drop->y0;
        keep->startReachA = drop->startReachA;
        keep->startReachB = drop->startReachB;
    }
    if (later) {
        keep->x1 = drop->x1;
        keep->y1 = drop->y1;
        keep->endReachA = drop->endReachA;
        keep->endReachB = drop->endReachB;
    }
    keep->thickness = (keep->thickness + drop->thickness + 1) / 2;
    // Lengths 30 and 10 with confidences 100 and 60 give 90.
    if (a + b > 0) keep->confidence = (a * keep->confidence + b * drop->confidence) / (a + b);
    // The mark by which mergeKeisenLines later drops the record from the list.
    drop->number = -1;
}

void trimKeisenLine(KeisenLine* a, const KeisenLine* b, int d) {
    if (d == 1) {
        // An end of a strictly inside b moves just past b's end. The clamp to a's other end leaves
        // at least one position, so a never turns round. The coordinate across the line is not
        // adjusted.
        if (b->x0 < a->x0 && a->x0 < b->x1) a->x0 = static_cast<uint16_t>(std::min<int>(b->x1 + 1, a->x1));
        if (b->x0 < a->x1 && a->x1 < b->x1) a->x1 = static_cast<uint16_t>(std::max<int>(b->x0 - 1, a->x0));
    } else {
        if (b->y0 < a->y0 && a->y0 < b->y1) a->y0 = static_cast<uint16_t>(std::min<int>(b->y1 + 1, a->y1));
        if (b->y0 < a->y1 && a->y1 < b->y1) a->y1 = static_cast<uint16_t>(std::max<int>(b->y0 - 1, a->y0));
    }
}

void splitKeisenOverlap(KeisenLine* a, KeisenLine* b, int d) {
    uint16_t& a0 = d == 1 ? a->x0 : a->y0;
    uint16_t& a1 = d == 1 ? a->x1 : a->y1;
    uint16_t& b0 = d == 1 ? b->x0 : b->y0;
    uint16_t& b1 = d == 1 ? b->x1 : b->y1;
    if (b0 < a0 && a0 < b1 && b1 < a1) {
        a0 = b1 = static_cast<uint16_t>((a0 + b1) / 2);
    } else if (a0 < b0 && b0 < a1 && a1 < b1) {
        b0 = a1 = static_cast<uint16_t>((b0 + a1) / 2);
    }
}

int mergeKeisenLines(KeisenLine* lines, int* count, const KeisenParam* p, int d) {
    const int n = *count;
    if (n <= 0) return 0;
    auto* e = static_cast<MergeEntry*>(tracked_calloc(static_cast<size_t>(n), sizeof(MergeEntry), kKeisenLinesUnit, __LINE__));
    if (!e) return 1;
    for (int i = 0; i < n; ++i) e[i] = MergeEntry{&lines[i], lines[i].thickness, 0, 1};
    std::qsort(e, static_cast<size_t>(n), sizeof(MergeEntry), d == 1 ? compareHKeisen : compareVKeisen);
    for (int i = 0; i < n; ++i) {
        e[i].group = i;
        // Thickness is kept in tenths during the merge, so that the repeated halving in
        // absorbKeisenLine loses less to rounding.
        e[i].line->thickness *= 10;
    }
    for (int i = 0; i < n; ++i) {
        if (e[i].group != i) continue;
        KeisenLine* I = e[i].line;
        for (int j = 0; j < n; ++j) {
            if (j == i || e[j].group != j) continue;
            KeisenLine* J = e[j].line;
            const int rc = judgeKeisenMerge(J, I, p, d);
            if (rc > 0) {
                e[j].group = i;
                e[i].weight += e[j].weight;
                e[j].weight = 0;
                absorbKeisenLine(I, J, d);
                if (rc == 2) {
                    if (I->kind == J->kind) {
                        I->secondKind = J->secondKind;
                    } else {
                        I->secondKind = I->kind;
                        I->kind = J->kind;
                    }
                } else if (I->kind != J->kind) {
                    I->secondKind = J->kind;
                }
            } else if (rc == -1) {
                trimKeisenLine(J, I, d);
            } else if (rc == -2) {
                trimKeisenLine(I, J, d);
            } else if (rc == -3) {
                splitKeisenOverlap(J, I, d);
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        KeisenLine* I = e[i].line;
        if (e[i].group != i) {
            I->thickness /= 10;
            continue;
        }
        const int own = I->thickness / 10;
        int cnt = 0;
        int64_t sum = 0;
        for (int j = i; j < n; ++j) {
            if (e[j].group != i) continue;
            // The final thickness is the rounded mean of the initial values close to the merged
            // one. Initial values 4 and 20 merge to 12; with a thickTol of 5 neither is close, so
            // 12 itself is kept.
            if (std::abs(e[j].initialThickness - own) <= p->thickTol) {
                ++cnt;
                sum += e[j].initialThickness;
            }
        }
        I->thickness = cnt ? static_cast<int32_t>(static_cast<double>(sum) / cnt + 0.5) : own;
    }
    tracked_free(e, kKeisenLinesUnit, __LINE__);
    int k = 0;
    // This pass walks the list and not the sorted entries, so the remaining lines keep their
    // original order.
    for (int i = 0; i < n; ++i) {
        if (lines[i].number == -1) continue;
        lines[k] = lines[i];
        lines[k].number = k;
        ++k;
    }
    *count = k;
    return 0;
}

int mergeKeisenLineList(int* count, KeisenLine** lines, const KeisenParam* p, int d) {
    return mergeKeisenLines(*lines, count, p, d);
}

void lineEndReaches(const CellLine* c, int gapTol, int16_t r[4]) {
    r[0] = r[1] = r[2] = r[3] = 0;
    const bool horizontal = c->direction == 1;
    if (c->startSideA || c->startSideB) {
        // The reach is the distance from the end to its crossing, at most gapTol, and half of
        // gapTol when the crossing is negative. With a gapTol of 38, a start at 100 and a crossing
        // at 120 give 20; a negative crossing gives 19.
        const int d = c->startCross >= 0 ? std::abs(c->startCross - (horizontal ? c->startX : c->startY)) : gapTol / 2;
        const int16_t reach = static_cast<int16_t>(std::min(d, gapTol));
        if (c->startSideA) r[0] = reach;
        if (c->startSideB) r[1] = reach;
    }
    if (c->endSideA || c->endSideB) {
        const int d = c->endCross >= 0 ? std::abs(c->endCross - (horizontal ? c->endX : c->endY)) : gapTol / 2;
        const int16_t reach = static_cast<int16_t>(std::min(d, gapTol));
        if (c->endSideA) r[2] = reach;
        if (c->endSideB) r[3] = reach;
    }
}

int cellLineToKeisenLine(KeisenLine* l, const CellLine* c, const KeisenParam* p) {
    if (c->type == kCellNoLine) return 0;
    const auto kindOf = [](int type) { return type == kCellBanded ? kKeisenBanded : type == kCellEdge ? kKeisenEdge : 0; };
    *l = KeisenLine{};
    // Negative coordinates are raised to 0 first, as they would wrap to large values in the
    // unsigned 16-bit fields.
    l->x0 = static_cast<uint16_t>(std::max(0, c->startX));
    l->y0 = static_cast<uint16_t>(std::max(0, c->startY));
    l->x1 = static_cast<uint16_t>(std::max(0, c->endX));
    l->y1 = static_cast<uint16_t>(std::max(0, c->endY));
    l->thickness = std::max(1, static_cast<int32_t>(c->thickness));
    l->kind = kindOf(c->type);
    if (c->secondType == c->type) l->secondKind = l->kind;
    else if (c->secondType == kCellSolid) l->secondKind = 0;
    else if (c->secondType == kCellBanded) l->secondKind = kKeisenBanded;
    else if (c->secondType == kCellEdge) l->secondKind = kKeisenEdge;
    else l->secondKind = l->kind;
    int16_t r[4];
    lineEndReaches(c, p->gapTol, r);
    l->startReachA = r[0];
    l->startReachB = r[1];
    l->endReachA = r[2];
    l->endReachB = r[3];
    l->confidence = 100;
    return 1;
}

int countShortCrossers(const CellLineList* list, int index, int type, int limit) {
    const CellLine& i = list->items[index];
    int n = 0;
    for (int k = 0; k < list->count; ++k) {
        if (k == index) continue;
        const CellLine& j = list->items[k];
        if (j.type != type) continue;
        if (i.direction == 1) {
            // A line counts when it is shorter than limit, spans the middle of line i and lies
            // less than limit / 2 away across the direction. The distance is negative when the two
            // overlap, which also counts.
            const int mid = (i.x0 + i.x1) / 2;
            if (mid < j.x0 || mid > j.x1 || j.x1 - j.x0 + 1 >= limit) continue;
            if (std::max(j.y0 - i.y1, i.y0 - j.y1) >= limit / 2) continue;
        } else {
            const int mid = (i.y0 + i.y1) / 2;
            if (mid < j.y0 || mid > j.y1 || j.y1 - j.y0 + 1 >= limit) continue;
            if (std::max(j.x0 - i.x1, i.x0 - j.x1) >= limit / 2) continue;
        }
        ++n;
    }
    return n;
}

int convertCellLines(const CellLineList* list, int* count, KeisenLine** lines, const KeisenParam* p) {
    for (int i = 0; i < list->count; ++i) {
        const CellLine& c = list->items[i];
        // The larger extent is the length in either direction.
        const int len = std::max(c.endX - c.startX, c.endY - c.startY) + 1;
        // A line made of a whole candidate with neither end linked must reach twice the minimum
        // length.
        if (c.wholeCandidate && !c.startLinked && !c.endLinked && len < 2 * p->minKeisenLen) continue;
        // A short edge line is dropped for a single short edge neighbour, any other short line
        // only for two solid ones.
        if (c.type == kCellEdge) {
            if (len < 2 * p->minKeisenLen && countShortCrossers(list, i, kCellEdge, p->minKeisenLen) > 0) continue;
        } else if (len < p->minKeisenLen && countShortCrossers(list, i, kCellSolid, p->minKeisenLen) >= 2) {
            continue;
        }
        KeisenLine l;
        if (!cellLineToKeisenLine(&l, &c, p)) continue;
        if (GrowList(lines, *count, 1)) return 1;
        l.number = *count;
        (*lines)[(*count)++] = l;
    }
    return 0;
}

void clearEdgeKind(KeisenLine* lines, int count) {
    for (int i = 0; i < count; ++i)
        if (lines[i].kind == kKeisenEdge) lines[i].kind = 0;
}

void clipKeisenLines(KeisenLine* lines, int count, const HrRect* r) {
    for (int i = 0; i < count; ++i) {
        KeisenLine& l = lines[i];
        l.x0 = std::max(l.x0, r->left);
        l.y0 = std::max(l.y0, r->top);
        l.x1 = std::min(l.x1, r->right);
        l.y1 = std::min(l.y1, r->bottom);
    }
}

int makeKeisenLines(const CellLineList* hc, const CellLineList* vc, int* hCount, KeisenLine** hLines, int* vCount,
                    KeisenLine** vLines, const HrRect* clip, const KeisenParam* p) {
    if (convertCellLines(hc, hCount, hLines, p)) return 1;
    if (convertCellLines(vc, vCount, vLines, p)) return 1;
    if (mergeKeisenLines(*hLines, hCount, p, 1)) return 1;
    if (mergeKeisenLines(*vLines, vCount, p, 2)) return 1;
    // This must wait for the merge, where the edge kind selects the wider tolerance and the match
    // with solid lines.
    clearEdgeKind(*hLines, *hCount);
    clearEdgeKind(*vLines, *vCount);
    if (clip) {
        clipKeisenLines(*hLines, *hCount, clip);
        clipKeisenLines(*vLines, *vCount, clip);
    }
    return 0;
}
