/*
 * Finds neighbours to the right and below for free boxes and keeps a pair only when both boxes
 * choose each other. The horizontal and the vertical pass work alike: a box picks its nearest
 * candidate ahead as its link and the nearest one behind as back, and links without a matching
 * back are dropped. Both passes share one bucket grid, which stays valid because they change only
 * pointers. They also share back as scratch, so one must finish before the other starts.
 */
#include "ocr/Ryouiki/BoxLinking.h"

#include "ocr/Ryouiki/BucketGrid.h"
#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The search distance is half the longer side, rounded down: 15 for a box 31 wide and 20 high.
int Reach(const LineGroup* p) {
    const int w = p->x2 - p->x1 + 1, h = p->y2 - p->y1 + 1;
    return static_cast<int>(std::max(w, h) * 0.5);
}

bool InsideLimits(const LineGroup* p, const LineGroup* q) {
    return q->x1 >= p->lim_x1 && q->y1 >= p->lim_y1 && q->x2 <= p->lim_x2 && q->y2 <= p->lim_y2;
}

// The larger size may be at most one and a half times the smaller: 30 and 20 pass, 31 and 20 do
// not.
bool ComparableSizes(const LineGroup* p, const LineGroup* q) {
    const int larger = std::max(p->size, q->size), smaller = std::min(p->size, q->size);
    return 4 * larger <= 6 * smaller;
}

// Drops every link whose target did not pick its source back; clears back.
void KeepMutual(PtrList* list, LineGroup* LineGroup::*field) {
    for (int i = 0; i < list->count; ++i) {
        LineGroup* g = group_at(*list, i);
        // Boxes search with their own reach, so a choice can be one-sided: a box from x 0 to 39
        // may reach 59 and pick a 10 by 10 box at 50, which looks back only to 45. Clearing back
        // waits for a second loop, since later records may still need it.
        if (g->*field && (g->*field)->back != g) g->*field = nullptr;
    }
    for (int i = 0; i < list->count; ++i) group_at(*list, i)->back = nullptr;
}

void HorizontalPass(PtrList* list, const BucketGrid& grid, bool aligned) {
    for (int i = 0; i < list->count; ++i) {
        group_at(*list, i)->link = nullptr;
        group_at(*list, i)->back = nullptr;
    }
    for (int i = 0; i < list->count; ++i) {
        LineGroup* p = group_at(*list, i);
        if (p->state != kGroupFree) continue;
        p->back = nullptr;
        const int r = Reach(p);
        const int e = p->x2 + r, s = r >= p->x1 ? 0 : p->x1 - r;
        grid.Visit(p->y1 >> 8, p->y2 >> 8, s >> 8, e >> 8, [&](int index) {
            LineGroup* q = group_at(*list, index);
            if (q == p || q->state != kGroupFree || !InsideLimits(p, q) || !ComparableSizes(p, q)) return;
            if (q->x2 >= p->x1 && q->y2 >= p->y1 && q->x1 <= e && q->y1 <= p->y2 &&
                (!p->link || q->x1 < p->link->x1) && (!aligned || boxes_aligned(p, q, 1)))
                p->link = q;
            if (q->x2 >= s && q->y2 >= p->y1 && q->x1 <= p->x2 && q->y1 <= p->y2 &&
                (!p->back || q->x2 > p->back->x2) && (!aligned || boxes_aligned(p, q, 1)))
                p->back = q;
        });
    }
    KeepMutual(list, &LineGroup::link);
}

void VerticalPass(PtrList* list, const BucketGrid& grid, bool aligned) {
    for (int i = 0; i < list->count; ++i) {
        group_at(*list, i)->link2 = nullptr;
        group_at(*list, i)->back = nullptr;
    }
    for (int i = 0; i < list->count; ++i) {
        LineGroup* p = group_at(*list, i);
        if (p->state != kGroupFree) continue;
        p->back = nullptr;
        const int r = Reach(p);
        const int e = p->y2 + r, s = r >= p->y1 ? 0 : p->y1 - r;
        grid.Visit(s >> 8, e >> 8, p->x1 >> 8, p->x2 >> 8, [&](int index) {
            LineGroup* q = group_at(*list, index);
            // Unlike the horizontal pass, this one does not compare sizes.
            if (q == p || q->state != kGroupFree || !InsideLimits(p, q) || q->x2 < p->x1) return;
            if (q->y2 >= p->y1 && q->x1 <= p->x2 && q->y1 <= e && (!p->link2 || q->y1 < p->link2->y1) &&
                (!aligned || boxes_aligned(p, q, 2)))
                p->link2 = q;
            if (q->y2 >= s && q->x1 <= p->x2 && q->y1 <= p->y2 && (!p->back || q->y2 > p->back->y2) &&
                (!aligned || boxes_aligned(p, q, 2)))
                p->back = q;
        });
    }
    KeepMutual(list, &LineGroup::link2);
}

int BoxLinkingLink(PtrList* list, bool aligned) {
    if (list->count == 0) return 0;
    const BucketGrid grid(*list);
    // Checked before either pass clears the old links, so a failure leaves them alone.
    if (!grid.ok) return 1;
    HorizontalPass(list, grid, aligned);
    VerticalPass(list, grid, aligned);
    return 0;
}

}  // namespace

int boxes_link_neighbours(PtrList* list) { return BoxLinkingLink(list, false); }
int boxes_link_neighbours_aligned(PtrList* list) { return BoxLinkingLink(list, true); }

int boxes_aligned(const LineGroup* p, const LineGroup* q, int direction) {
    const int ep = std::max(p->x2 - p->x1, p->y2 - p->y1), eq = std::max(q->x2 - q->x1, q->y2 - q->y1);
    const double big = std::max(ep, eq), small = std::min(ep, eq);
    const bool across_y = direction == 1;
    const int cp = across_y ? (p->y1 + p->y2) >> 1 : (p->x1 + p->x2) >> 1;
    const int cq = across_y ? (q->y1 + q->y2) >> 1 : (q->x1 + q->x2) >> 1;
    if (std::abs(cq - cp) < 0.2 * big) return 1;
    // Boxes of similar extent had to agree by their centres. A much smaller one may instead share
    // the bottom (or right) edge: beside a box from y 0 to 40, a 10 pixel box from 32 to 42 is 17
    // off centre, but its edge is only 2 off, below the limit of 8.
    if (small >= 0.4 * big) return 0;
    const int edge = across_y ? std::abs(p->y2 - q->y2) : std::abs(p->x2 - q->x2);
    return edge < 0.2 * big ? 1 : 0;
}
