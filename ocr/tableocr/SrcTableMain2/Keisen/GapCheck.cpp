// Vertical candidates in the gaps between horizontal lines: the long
// horizontal candidates, the dotted lines and the page edges bound gaps
// (usually rows of text); short vertical candidates inside a gap that do not
// reach the lines above and below are strokes of characters and are rejected.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/Candidates.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr const char* kGapUnit = "SrcTableMain2/Keisen/GapCheck";

// Items of every origin share one array so that they can be sorted by row together; kind survives
// the sort and leads rejectInGaps back to the entry in the horizontal table.
struct HLineItem {
    int32_t kind;  // candidate index; -1 top page edge, -2 bottom page edge, -3 dotted line
    int32_t x0, y0, x1, y1;
    int32_t own;
    int32_t isLong;
    int32_t reserved0, reserved1;
};

// top is the upper line's y1 and bottom the lower line's y0, so the rectangle covers just the
// space between the two boxes. number equals the position in GapList, which is why VCandRef can
// refer to a gap by it.
struct GapRect {
    int32_t number;
    int32_t upperKind, lowerKind;
    int32_t upper, lower;  // indexes into the sorted items
    int32_t left, top, right, bottom;
    int32_t left2, upperY0, right2, lowerY1;
    int32_t overlapLimit, margin;
    // Non-zero where the bounding line itself ends within gapTol of the gap's side, rather than
    // running on past it.
    int32_t corner[4];  // upper left, upper right, lower right, lower left
};

struct VCandRef {
    int32_t index, x0, y0, x1, y1, own, reserved0, reserved1, gap;
};

struct GapList {
    GapRect* gaps = nullptr;
    int count = 0;
};

// On success the caller owns the array and must free it; on a failed allocation it returns 1 and
// leaves both outputs untouched.
int buildHLineItems(const EkLabelMap* hList, const KeisenLine* dotted, int dottedCount, int longLineLen, int edgeMargin,
                    int width, int height, HLineItem** items, int* count) {
    const int n = hList->count + 2 + dottedCount;
    auto* it = static_cast<HLineItem*>(tracked_calloc(static_cast<size_t>(n), sizeof(HLineItem), kGapUnit, __LINE__));
    if (!it) return 1;
    int k = 0;
    const auto isLong = [&](int x0, int y0, int x1, int y1) {
        return std::max(std::abs(x1 - x0), std::abs(y1 - y0)) >= longLineLen ? 1 : 0;
    };
    for (int i = 0; i < hList->count; ++i) {
        const EkLabelRec& e = hList->table[i];
        // A candidate whose link is not positive keeps its slot but is never long, so it cannot
        // bound a gap.
        it[k] = HLineItem{i, e.x0, e.y0, e.x1, e.y1, k, e.link > 0 ? isLong(e.x0, e.y0, e.x1, e.y1) : 0, 0, -1};
        ++k;
    }
    // The page edges are marked long whatever their width, so space above the first line and below
    // the last one can form gaps too.
    it[k] = HLineItem{-1, edgeMargin, 0, width - edgeMargin - 1, 0, k, 1, 0, -1};
    ++k;
    it[k] = HLineItem{-2, edgeMargin, height - 1, width - edgeMargin - 1, height - 1, k, 1, 0, -1};
    ++k;
    for (int i = 0; i < dottedCount; ++i) {
        const KeisenLine& l = dotted[i];
        it[k] = HLineItem{-3, l.x0, l.y0, l.x1, l.y1, k, isLong(l.x0, l.y0, l.x1, l.y1), 0, -1};
        ++k;
    }
    *items = it;
    *count = k;
    return 0;
}

int addGapRect(GapList* list, const HLineItem* items, int upper, int lower, int left, int right, const KeisenParam* p) {
    const HLineItem& u = items[upper];
    const HLineItem& l = items[lower];
    // The margin is a fifth of minGapLen, rounded to nearest: 48 gives 10, 47 gives 9. A gap no
    // taller than the margin is dropped without counting as an error.
    const int top = u.y1, bottom = l.y0, margin = (p->minGapLen + 2) / 5;
    if (bottom - top - margin <= 0) return 0;
    auto* g = static_cast<GapRect*>(
        tracked_realloc(list->gaps, sizeof(GapRect) * static_cast<size_t>(list->count + 1), kGapUnit, __LINE__));
    // The list still owns its old array here, and dropVerticalInGaps frees it.
    if (!g) return 1;
    list->gaps = g;
    const int t = p->gapTol;
    GapRect& r = g[list->count];
    r = GapRect{list->count, u.kind, l.kind, upper, lower, left, top, right, bottom, left, u.y0, right, l.y1,
                std::min(bottom - top - margin, p->maxGapDepth), margin,
                {std::abs(u.x0 - left) <= t, std::abs(u.x1 - right) <= t, std::abs(l.x1 - right) <= t,
                 std::abs(l.x0 - left) <= t}};
    ++list->count;
    return 0;
}

// Relies on items being sorted by y0: the first long item from start on that shares columns with
// from..to is the nearest one below. Columns it leaves uncovered are searched again further down.
// With an upper line over 0..1000 and a lower one over 300..600, the gap spans 300..600, then
// 0..300 and 600..1000 look for their own lower lines.
int findGapsBelow(const HLineItem* items, int upper, int count, int from, int to, int start, GapList* gaps,
                  const KeisenParam* p) {
    int lower = -1;
    for (int i = start; i < count; ++i) {
        const HLineItem& it = items[i];
        if (it.isLong && it.x0 < to && it.x1 > from) {
            lower = i;
            break;
        }
    }
    if (lower < 0) return 0;
    const HLineItem& l = items[lower];
    const int cov0 = std::max(from, l.x0), cov1 = std::min(to, l.x1);
    if (cov1 - cov0 >= p->minGapLen && items[upper].y1 < l.y0)
        if (addGapRect(gaps, items, upper, lower, cov0, cov1, p)) return 1;
    if (l.x0 > from && l.x0 - from >= p->minGapLen) findGapsBelow(items, upper, count, from, l.x0, lower + 1, gaps, p);
    if (l.x1 < to && to - l.x1 >= p->minGapLen) findGapsBelow(items, upper, count, l.x1, to, lower + 1, gaps, p);
    return 0;
}

// Tests for a candidate just outside the gap's columns that starts or ends near a line end, as the
// side of a frame does. With t = 8, left = 100 and top = 200, the box must lie within columns
// 92..100 and start in rows 196..208.
bool isAtGapCorner(const GapRect& g, const VCandRef& c, int t) {
    const int u = t / 2;
    const bool leftCols = c.x0 >= g.left - t && c.x1 <= g.left;
    const bool rightCols = c.x0 >= g.right && c.x1 <= g.right + t;
    const bool topRow = c.y0 >= g.top - u && c.y0 <= g.top + t;
    const bool bottomRow = c.y1 >= g.bottom - t && c.y1 <= g.bottom + u;
    return (g.corner[0] && leftCols && topRow) || (g.corner[1] && rightCols && topRow) ||
           (g.corner[2] && rightCols && bottomRow) || (g.corner[3] && leftCols && bottomRow);
}

// Returns the one gap a candidate belongs to, or -1, which makes rejectInGaps keep it. Two matches
// give -1, whether from two gaps or from one gap that the candidate both spans and lies inside.
int findContainingGap(const GapList& gaps, const HLineItem* items, const VCandRef& c, int gapTol) {
    int found = -1, matches = 0;
    for (int i = 0; i < gaps.count; ++i) {
        const GapRect& g = gaps.gaps[i];
        const int h = (g.bottom - g.top) / 2;
        // Allows half the gap height beyond the outer sides of both lines: for a gap of 100..140
        // with lines starting at 98 and ending at 142, the candidate must stay within rows
        // 79..161.
        if (!(c.y0 > items[g.upper].y0 - h && c.y1 < items[g.lower].y1 + h)) continue;
        int m = 0;
        if (c.y0 <= g.top && c.y1 >= g.bottom) ++m;
        const bool insideCols = g.left < c.x0 && c.x1 < g.right;
        const int centre = (c.y0 + c.y1) / 2;
        if (insideCols && centre > g.top && centre < g.bottom) ++m;
        if (!insideCols && isAtGapCorner(g, c, gapTol)) return -1;
        if (m == 0) continue;
        matches += m;
        if (matches >= 2) return -1;
        found = g.number;
    }
    return found;
}

// First and last rows of a candidate's box that hold a pixel of its colour
// in the binarised page among columns from..to.
void colourRowsOfEntry(const EkLabelMap* list, const HrImageInfo* info, int index, int from, int to, int rows[2]) {
    const EkLabelRec& e = list->table[index];
    if (!(e.value & kCandInk)) return;
    const int colour = inkRatio(info, list, &e, 0) ? 1 : 0;
    int first = -1, last = -1;
    for (int y = e.y0; y <= e.y1; ++y) {
        const uint8_t* row = info->binaryImage + static_cast<size_t>(info->bitStride) * y;
        for (int x = std::max(0, from); x <= std::min(info->width - 1, to); ++x)
            if (((row[x >> 3] >> (7 - (x & 7))) & 1) == colour) {
                if (first < 0) first = y;
                last = y;
                // One matching pixel settles the row.
                break;
            }
    }
    if (first >= 0) {
        rows[0] = first;
        rows[1] = last;
    }
}

void rejectInGaps(int vCount, const VCandRef* refs, const HrImageInfo* info, const EkLabelMap* hList,
                  EkLabelMap* vList, const GapList& gaps, const HLineItem* items, const KeisenParam* p) {
    for (int i = 0; i < vCount; ++i) {
        const VCandRef& c = refs[i];
        EkLabelRec& e = vList->table[c.index];
        // Candidates already rejected, without a gap, or taller than longLineLen are left as they
        // are.
        if (e.link < 0 || c.gap < 0 || c.y1 - c.y0 + 1 > p->longLineLen) continue;
        const GapRect& g = gaps.gaps[c.gap];
        // For a gap of 100..140 with margin 10 and a limit of 30, a candidate at 108..130 overlaps
        // 22 rows and is rejected, while 102..138 overlaps 36 and goes on to the end test.
        if (std::min(c.y1, g.bottom) - std::max(g.top, c.y0) < g.overlapLimit) {
            e.link = -1;
            continue;
        }
        const HLineItem& up = items[g.upper];
        const HLineItem& lo = items[g.lower];
        // A candidate that starts above the upper line and ends below the lower one crosses both,
        // so it is kept.
        if (!(c.y0 >= up.y0 || c.y1 <= lo.y1)) continue;
        int a = g.top, b = up.y0;
        // The box of a slanted line is deeper than the line is at any one place, so the line's row
        // is measured in the candidate's own columns. Page edges and dotted lines have no entry in
        // hList to measure.
        if (up.kind >= 0) {
            int rows[2] = {-1, -1};
            colourRowsOfEntry(hList, info, up.kind, c.x0, c.x1, rows);
            if (rows[1] >= 0) a = rows[1];
        }
        int s = c.y0, en = c.y1;
        if (lo.kind >= 0) {
            int rows[2] = {-1, -1};
            colourRowsOfEntry(hList, info, lo.kind, c.x0, c.x1, rows);
            if (rows[0] >= 0) b = rows[0];
            int own[2] = {-1, -1};
            colourRowsOfEntry(vList, info, c.index, c.x0, c.x1, own);
            if (own[0] >= 0) {
                s = own[0];
                en = own[1];
            }
        }
        if (s - a >= g.margin || b - en >= g.margin) e.link = -1;
    }
    // Must wait until the loop is over, because refs address the table by index.
    EkLabelResolveCompress(vList);
}

}  // namespace

int dropVerticalInGaps(EkLabelMap* vList, const HrImageInfo* info, EkLabelMap* hList, const KeisenLine* hDotted,
                       int hDottedCount, const KeisenParam* p) {
    HLineItem* items = nullptr;
    int count = 0;
    if (buildHLineItems(hList, hDotted, hDottedCount, p->longLineLen, p->minGapLen / 5, info->width, info->height,
                        &items, &count))
        return 1;
    // Gaps store positions in this array, so it must be sorted before the search and not reordered
    // afterwards.
    if (count >= 2)
        std::stable_sort(items, items + count, [](const HLineItem& a, const HLineItem& b) { return a.y0 < b.y0; });
    GapList gaps;
    int rc = 0;
    for (int i = 0; i < count && !rc; ++i)
        if (items[i].isLong) rc = findGapsBelow(items, i, count, items[i].x0, items[i].x1, i + 1, &gaps, p);
    if (!rc && gaps.count > 0) {
        const int vCount = vList->count;
        // Asks for at least one element, so that a null result means failure even when there are
        // no candidates.
        auto* refs = static_cast<VCandRef*>(tracked_calloc(static_cast<size_t>(std::max(vCount, 1)), sizeof(VCandRef), kGapUnit, __LINE__));
        if (!refs) {
            rc = 1;
        } else {
            for (int i = 0; i < vCount; ++i) {
                const EkLabelRec& e = vList->table[i];
                refs[i] = VCandRef{i, e.x0, e.y0, e.x1, e.y1, i, 0, 0, -1};
                refs[i].gap = findContainingGap(gaps, items, refs[i], p->gapTol);
            }
            rejectInGaps(vCount, refs, info, hList, vList, gaps, items, p);
            tracked_free(refs, kGapUnit, __LINE__);
        }
    }
    tracked_free(gaps.gaps, kGapUnit, __LINE__);
    tracked_free(items, kGapUnit, __LINE__);
    return rc;
}
