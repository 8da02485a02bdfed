/*
 * Adds vertical lines where the horizontal lines of a table stop in a column but no vertical is
 * drawn. addPseudoLines takes the outermost ends of the long horizontals, gathers for either side
 * the ends near that x into a candidate, cuts away what drawn verticals cover, recounts the
 * horizontals that still end there and appends the survivor to the vertical list. In the helpers a
 * nonzero leftSide means the left edge, zero the right one.
 */
#include "ocr/tableocr/SrcTableMain2/Keisen/PseudoLines.h"

#include "ocr/base/TrackedAlloc.h"

#include <algorithm>

namespace {
constexpr const char* kPseudoUnit = "SrcTableMain2/Keisen/PseudoLines";
}

// The edges come from lines of at least minLen, but shorter lines can veto them: a side becomes -1
// when some line sticks out past it by more than pseudoSpreadTol. Returns the number of long
// lines, or 0 when neither side is left.
int findLongLineEnds(const KeisenLine* h, int n, int minLen, int* left, int* right, const KeisenParam* p) {
    *left = *right = -1;
    if (n <= 0) return 0;
    int minStart = h[0].x0, maxEnd = h[0].x1, count = 0;
    for (int i = 0; i < n; ++i) {
        minStart = std::min<int>(minStart, h[i].x0);
        maxEnd = std::max<int>(maxEnd, h[i].x1);
        if (h[i].x1 - h[i].x0 + 1 < minLen) continue;
        *left = count ? std::min<int>(*left, h[i].x0) : h[i].x0;
        *right = count ? std::max<int>(*right, h[i].x1) : h[i].x1;
        ++count;
    }
    if (!count) return 0;
    if (*left - minStart > p->pseudoSpreadTol) *left = -1;
    if (maxEnd - *right > p->pseudoSpreadTol) *right = -1;
    return *left < 0 && *right < 0 ? 0 : count;
}

// Short lines count here too. top and bottom are written only when an end lies strictly within
// pseudoAlignTol of x, so the caller presets them or checks the count.
int collectLineEnds(int x, int* sum, int leftSide, const KeisenParam* p, const KeisenLine* h, int n, int* top,
                    int* bottom) {
    int count = 0;
    *sum = 0;
    for (int i = 0; i < n; ++i) {
        const int e = leftSide ? h[i].x0 : h[i].x1;
        if (!(x - p->pseudoAlignTol < e && e < x + p->pseudoAlignTol)) continue;
        *top = count ? std::min<int>(*top, h[i].y0) : h[i].y0;
        *bottom = count ? std::max<int>(*bottom, h[i].y1) : h[i].y1;
        *sum += e;
        ++count;
    }
    return count;
}

int makePseudoLine(KeisenLine* line, int leftSide, const KeisenLine* h, int n, int x, const KeisenParam* p) {
    int sum = 0, top = 0, bottom = 0;
    const int count = collectLineEnds(x, &sum, leftSide, p, h, n, &top, &bottom);
    if (count < 3) return 0;
    *line = KeisenLine{};
    line->x0 = line->x1 = static_cast<uint16_t>(sum / count);
    line->y0 = static_cast<uint16_t>(top);
    line->y1 = static_cast<uint16_t>(bottom);
    line->thickness = 2;
    return 1;
}

// Keeps the longer free piece beside a vertical that overlaps by at least pseudoCoverTol. A
// candidate at y 100..500 with a vertical at 150..300 has 50 rows free above and 200 below, so it
// shrinks to 300..500. Full cover returns 0.
int trimPseudoLine(KeisenLine* P, const KeisenLine* v, int n, int* changed, int leftSide, const KeisenParam* p) {
    const int cov = p->pseudoCoverTol;
    for (int i = 0; i < n; ++i) {
        const KeisenLine& V = v[i];
        const bool looked = leftSide ? V.x1 < P->x1 + cov : P->x0 - cov < V.x0;
        if (looked && P->y0 + cov <= V.y1 && V.y0 + cov <= P->y1) {
            if (V.y0 <= P->y0 && P->y1 <= V.y1) return 0;
            if (V.y0 - P->y0 < P->y1 - V.y1) P->y0 = V.y1;
            else P->y1 = V.y0;
            if (changed) *changed = 1;
        }
        if (P->y1 <= P->y0) return 0;
    }
    return P->y0 < P->y1 ? 1 : 0;
}

// Needed after trimming: horizontals whose centre lies in the part cut away no longer support the
// line.
int countLinesAtPseudoLine(const KeisenLine* P, const KeisenParam* p, const KeisenLine* h, int n, int leftSide) {
    const int t = p->pseudoAlignTol;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const int e = leftSide ? h[i].x0 : h[i].x1, centre = (h[i].y0 + h[i].y1) / 2;
        if (std::max(P->x0 - t, 0) < e && e < P->x1 + t && std::max(P->y0 - t, 0) < centre && centre < P->y1 + t) ++count;
    }
    return count;
}

int appendPseudoLine(KeisenLine** v, const KeisenLine* line, int* n) {
    auto* grown = static_cast<KeisenLine*>(
        tracked_realloc(*v, sizeof(KeisenLine) * static_cast<size_t>(*n + 1), kPseudoUnit, __LINE__));
    if (!grown) return 1;
    *v = grown;
    KeisenLine l = *line;
    l.number = *n;
    l.kind = kPseudoLineKind;
    l.startReachA = l.startReachB = l.endReachA = l.endReachB = 0;
    grown[(*n)++] = l;
    return 0;
}

int addPseudoLines(int hCount, const KeisenLine* h, int* vCount, KeisenLine** v, const KeisenArea* area,
                   const KeisenParam* p) {
    const int W = area->x1 - area->x0;
    int minLen = p->pseudoMinLen;
    // With pseudoMinLen 300, a width of 320 lowers the limit to 288, while a width of 1000 leaves
    // it at 300.
    if (W >= p->pseudoMinLen) minLen = std::min(p->pseudoMinLen, 9 * W / 10);
    int left = -1, right = -1;
    if (findLongLineEnds(h, hCount, minLen, &left, &right, p) < 3) return 0;
    for (int side = 0; side < 2; ++side) {
        const int x = side == 0 ? left : right;
        if (x < 0) continue;
        KeisenLine P;
        int changed = 0;
        if (!makePseudoLine(&P, side == 0, h, hCount, x, p)) continue;
        if (!trimPseudoLine(&P, *v, *vCount, &changed, side == 0, p)) continue;
        if (countLinesAtPseudoLine(&P, p, h, hCount, side == 0) < 3) continue;
        if (appendPseudoLine(v, &P, vCount)) return 1;
    }
    return 0;
}
