/*
 * Moves free boxes into line groups in two ways, by overlap and by nearness to a line's ends. For
 * overlap, a collect function records the pairs on both sides, in touching and owners, and
 * lines_absorb_boxes turns the unambiguous ones into members and empties both lists. For the ends,
 * a find function sets each line's link and link2, then lines_attach_end_boxes settles competing
 * claims and appends the winners, so the find must come first. A box put in state kGroupTaken is
 * passed over by later collects and finds.
 */
#include "ocr/Ryouiki/LineAttach.h"

#include "ocr/Ryouiki/BucketGrid.h"
#include "ocr/Ryouiki/LineGroup.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint16_t kClaimedStart = 255;
constexpr uint16_t kClaimedEnd = 1;

bool Holds(const PtrList& list, const void* e) {
    for (int i = 0; i < list.count; ++i)
        if (list.items[i] == e) return true;
    return false;
}

bool Inside(const LineGroup* q, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    return q->x1 >= x1 && q->y1 >= y1 && q->x2 <= x2 && q->y2 <= y2;
}

int Collect(PtrList* boxes, PtrList* groups, bool within) {
    if (groups->count == 0) return 0;
    const BucketGrid grid(*groups);
    if (!grid.ok) return 1;
    for (int i = 0; i < boxes->count; ++i) {
        LineGroup* box = group_at(*boxes, i);
        if (box->state != kGroupFree) continue;
        int failed = 0;
        grid.Visit(box->y1 >> 8, box->y2 >> 8, box->x1 >> 8, box->x2 >> 8, [&](int index) {
            LineGroup* g = group_at(*groups, index);
            if (failed || !group_boxes_overlap(g, box)) return;
            if (within && !Inside(box, g->lim_x1, g->lim_y1, g->lim_x2, g->lim_y2)) return;
            // Each list is checked before its push, so a pair met again, also in a repeated
            // collect, is stored once. After a failed push the remaining visits do nothing.
            if (!Holds(g->touching, box) && ptrlist_push(&g->touching, box)) failed = 1;
            if (!failed && !Holds(box->owners, g) && ptrlist_push(&box->owners, g)) failed = 1;
        });
        if (failed) return 1;
    }
    return 0;
}

// A box smaller than the line passes once the line has more than one member. Otherwise the sizes
// may differ by a factor of 1.5 at most: 20 and 30 pass (120 <= 120), 20 and 31 do not (124 >
// 120).
bool SizesPass(const LineGroup* g, const LineGroup* q) {
    if (q->size < g->size && g->members.count > 1) return true;
    const int larger = std::max(g->size, q->size), smaller = std::min(g->size, q->size);
    return 4 * larger <= 6 * smaller;
}

int FindEnds(PtrList* boxes, PtrList* lines, bool fit) {
    const BucketGrid grid(*boxes);
    if (!grid.ok) return 1;
    for (int i = 0; i < lines->count; ++i) {
        LineGroup* g = group_at(*lines, i);
        g->link = nullptr;
        g->link2 = nullptr;
        // The reach beyond each end is half of gap plus size: gap 10 and size 31 give 20. The band
        // grows only along the writing direction and is clamped to 0..65535, the range of its
        // 16-bit fields.
        const int r = static_cast<int>((g->gap + g->size) * 0.5);
        const bool horizontal = g->dir == 1;
        LineGroup band{};
        if (horizontal) {
            band.x1 = static_cast<uint16_t>(r > g->x1 ? 0 : g->x1 - r);
            band.x2 = static_cast<uint16_t>(std::min(g->x2 + r, 0xFFFF));
            band.y1 = g->y1, band.y2 = g->y2;
        } else {
            band.y1 = static_cast<uint16_t>(r > g->y1 ? 0 : g->y1 - r);
            band.y2 = static_cast<uint16_t>(std::min(g->y2 + r, 0xFFFF));
            band.x1 = g->x1, band.x2 = g->x2;
        }
        grid.Visit(band.y1 >> 8, band.y2 >> 8, band.x1 >> 8, band.x2 >> 8, [&](int index) {
            LineGroup* q = group_at(*boxes, index);
            if (q->state != kGroupFree || !Inside(q, g->free_x1, g->free_y1, g->free_x2, g->free_y2) ||
                !group_boxes_overlap(&band, q) || !SizesPass(g, q))
                return;
            const int q_lo = horizontal ? q->x1 : q->y1, q_hi = horizontal ? q->x2 : q->y2;
            const int g_lo = horizontal ? g->x1 : g->y1, g_hi = horizontal ? g->x2 : g->y2;
            // A box that meets the line's own extent along the writing direction matches neither
            // branch and is left out. Among the others the nearest edge wins, and on a tie the
            // first one visited stays.
            if (q_hi < g_lo) {
                const int current = !g->link ? -1 : horizontal ? g->link->x2 : g->link->y2;
                if ((!g->link || q_hi > current) && (!fit || line_end_box_fits(g, q))) g->link = q;
            } else if (q_lo > g_hi) {
                const int current = !g->link2 ? 0 : horizontal ? g->link2->x1 : g->link2->y1;
                if ((!g->link2 || q_lo < current) && (!fit || line_end_box_fits(g, q))) g->link2 = q;
            }
        });
    }
    return 0;
}

}  // namespace

int lines_collect_boxes(PtrList* boxes, PtrList* groups) { return Collect(boxes, groups, false); }
int lines_collect_boxes_within(PtrList* boxes, PtrList* groups) { return Collect(boxes, groups, true); }

int lines_absorb_boxes(PtrList* boxes, PtrList* groups) {
    for (int i = 0; i < boxes->count; ++i) {
        LineGroup* box = group_at(*boxes, i);
        // Boxes wanted by several groups leave every touching list first, so the lists read below
        // hold only boxes with a single owner. This needs the owners, which is why they are freed
        // only afterwards.
        if (box->owners.count > 1)
            for (int k = 0; k < box->owners.count; ++k)
                if (ptrlist_remove(&group_at(box->owners, k)->touching, box)) return 1;
    }
    for (int i = 0; i < boxes->count; ++i) ptrlist_free(&group_at(*boxes, i)->owners);
    for (int i = 0; i < groups->count; ++i) {
        LineGroup* g = group_at(*groups, i);
        for (int k = 0; k < g->touching.count; ++k) {
            LineGroup* box = group_at(g->touching, k);
            // A box is taken only once it is a member: on a failed append it stays free.
            if (ptrlist_push(&g->members, box)) return 1;
            box->dir = g->dir;
            box->state = kGroupTaken;
        }
        ptrlist_free(&g->touching);
    }
    return 0;
}

int lines_find_end_boxes(PtrList* boxes, PtrList* lines) { return FindEnds(boxes, lines, false); }
int lines_find_end_boxes_fit(PtrList* boxes, PtrList* lines) { return FindEnds(boxes, lines, true); }

int line_end_box_fits(const LineGroup* g, const LineGroup* q) {
    const bool horizontal = g->dir != 2;
    const int q1 = horizontal ? q->y1 : q->x1, q2 = horizontal ? q->y2 : q->x2;
    const int g1 = horizontal ? g->y1 : g->x1, g2 = horizontal ? g->y2 : g->x2;
    // Equal centres or a box within the line's extent fit at once. Otherwise the box must be under
    // half that extent and end near its high edge: for a line at 100..140, a box at 130..145 fits
    // (30 < 40 and 5 < 8), one at 90..105 does not (35 >= 8).
    if (((q1 + q2) >> 1) == ((g1 + g2) >> 1) || (q1 >= g1 && q2 <= g2)) return 1;
    const int h = g2 - g1;
    if ((q2 - q1) * 2 >= h) return 0;
    return std::abs(g2 - q2) < 0.2 * h ? 1 : 0;
}

int lines_attach_end_boxes(PtrList* boxes, PtrList* lines, int* no_memory) {
    *no_memory = 0;
    // Marks are cleared first because old values would read as claims. While claims are settled, a
    // box's own link or link2 points back to the claiming line and its gap holds the distance to
    // it.
    for (int i = 0; i < boxes->count; ++i)
        if (group_at(*boxes, i)->state == kGroupFree) group_at(*boxes, i)->mark = 0;
    for (int i = 0; i < lines->count; ++i) {
        LineGroup* g = group_at(*lines, i);
        const bool horizontal = g->dir == 1;
        if (LineGroup* p = g->link) {
            const int a = horizontal ? g->x1 - p->x2 : g->y1 - p->y2;
            if (p->mark == 0) {
                p->mark = kClaimedStart, p->link = g, p->gap = static_cast<uint16_t>(a);
            } else if (p->mark == kClaimedStart) {
                // The smaller gap wins, and on a tie the earlier line keeps the box. With gaps 12
                // and then 7, the second line takes it and the first line's link is cleared; the
                // loser gets no second choice.
                if (a < p->gap) {
                    p->link->link = nullptr;
                    p->link = g, p->gap = static_cast<uint16_t>(a);
                } else {
                    g->link = nullptr;
                }
            } else if (p->mark == kClaimedEnd) {
                if (a < p->gap) {
                    p->link2->link2 = nullptr;
                    p->link2 = nullptr;
                    p->mark = kClaimedStart, p->link = g, p->gap = static_cast<uint16_t>(a);
                } else {
                    g->link = nullptr;
                }
            }
        }
        if (LineGroup* p = g->link2) {
            const int a = horizontal ? p->x1 - g->x2 : p->y1 - g->y2;
            if (p->mark == 0) {
                p->mark = kClaimedEnd, p->link2 = g, p->gap = static_cast<uint16_t>(a);
            } else if (p->mark == kClaimedStart) {
                if (a < p->gap) {
                    p->link->link = nullptr;
                    p->link = nullptr;
                    p->mark = kClaimedEnd, p->gap = static_cast<uint16_t>(a), p->link2 = g;
                } else {
                    g->link2 = nullptr;
                }
            } else if (p->mark == kClaimedEnd) {
                if (a < p->gap) {
                    p->link2->link2 = nullptr;
                    p->link2 = g, p->gap = static_cast<uint16_t>(a);
                } else {
                    g->link2 = nullptr;
                }
            }
        }
    }
    int appended = 0;
    for (int i = 0; i < lines->count; ++i) {
        LineGroup* g = group_at(*lines, i);
        for (LineGroup* LineGroup::*end : {&LineGroup::link, &LineGroup::link2}) {
            // Only winning claims still have a pointer here. The box stored its claimant in the
            // field of the same name, so one member pointer clears both directions.
            LineGroup* p = g->*end;
            if (!p) continue;
            if (ptrlist_push(&g->members, p)) {
                *no_memory = 1;
                return 0;
            }
            p->state = kGroupTaken;
            p->dir = g->dir;
            p->*end = nullptr;
            g->*end = nullptr;
            ++appended;
        }
    }
    return appended;
}
