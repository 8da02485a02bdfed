/*
 * Recomputes the derived geometry of group records: sizes and gaps, bounding boxes, limit
 * rectangles and free extents. Each function goes one level deep and takes the members' values as
 * they stand, so nested groups have to be updated from the innermost level outwards. Free extents
 * start from the limits and are cut at the boxes of the other groups, so boxes must be fitted
 * first. Both corners of a rectangle belong to it.
 */
#include "ocr/Ryouiki/GroupGeometry.h"

#include "ocr/Ryouiki/LineGroup.h"

#include <algorithm>

namespace {

constexpr uint16_t kHorizontalSeparator = 64;
constexpr uint16_t kHorizontalSeparator2 = 96;
constexpr uint16_t kVerticalSeparator = 80;
constexpr uint16_t kMinBoxSize = 40;

// The size is the height for dir 1, the width for dir 2 and the larger of the two otherwise,
// raised to at least 40. A 30 by 50 box with dir 1 gets size 50 and gap 25; a 12 by 20 box without
// a direction gets 40 and 20.
void BoxSize(LineGroup* g) {
    const uint16_t w = static_cast<uint16_t>(g->x2 - g->x1 + 1), h = static_cast<uint16_t>(g->y2 - g->y1 + 1);
    uint16_t size = g->dir == 1 ? h : g->dir == 2 ? w : std::max(w, h);
    if (size == 0) size = 1;
    if (size < kMinBoxSize) size = kMinBoxSize;
    g->size = size;
    g->gap = static_cast<uint16_t>(size / 2);
}

// The size is the truncated mean of the members' sizes: 40, 50 and 61 give 151 / 3 = 50. The gap
// is a mean over neighbours in list order, so the members must be sorted along the text direction.
void GroupSize(LineGroup* g) {
    const int n = g->members.count;
    if (n == 0) return;  // groups reach here with members
    uint16_t sum = 0;
    for (int i = 0; i < n; ++i) sum = static_cast<uint16_t>(sum + group_at(g->members, i)->size);
    uint16_t size = static_cast<uint16_t>(sum / n);
    if (size == 0) size = 1;
    g->size = size;
    if (n >= 2 && (g->dir == 1 || g->dir == 2)) {
        uint16_t gaps = 0;
        for (int i = 1; i < n; ++i) {
            const LineGroup* prev = group_at(g->members, i - 1);
            const LineGroup* next = group_at(g->members, i);
            // Only pixels strictly between two boxes count: one ending at 39 and the next starting
            // at 50 are 10 apart.
            gaps = static_cast<uint16_t>(gaps + (g->dir == 1 ? next->x1 - prev->x2 - 1 : next->y1 - prev->y2 - 1));
        }
        g->gap = static_cast<uint16_t>(gaps / (n - 1));
    } else {
        g->gap = static_cast<uint16_t>(size / 2);
    }
}

// Equal coordinates still leave one pixel, so only crossed corners count as empty.
bool GroupGeometryEmpty(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) { return x2 < x1 || y2 < y1; }

}  // namespace

void groups_set_size_and_gap(PtrList* list) {
    for (int i = 0; i < list->count; ++i) {
        LineGroup* g = group_at(*list, i);
        if (g->kind == kGroupComponent || g->kind == kGroupCharacter)
            BoxSize(g);
        else if (g->kind == kGroupLine || g->kind == kGroupBlock)
            GroupSize(g);
    }
}

void groups_fit_boxes(PtrList* list) {
    for (int i = 0; i < list->count; ++i) {
        LineGroup* g = group_at(*list, i);
        if (g->members.count == 0) continue;
        const LineGroup* m0 = group_at(g->members, 0);
        uint16_t x1 = m0->x1, y1 = m0->y1, x2 = m0->x2, y2 = m0->y2;
        for (int k = 1; k < g->members.count; ++k) {
            const LineGroup* m = group_at(g->members, k);
            x1 = std::min(x1, m->x1), y1 = std::min(y1, m->y1);
            x2 = std::max(x2, m->x2), y2 = std::max(y2, m->y2);
        }
        g->x1 = x1, g->y1 = y1, g->x2 = x2, g->y2 = y2;
    }
}

void groups_set_limits(const PtrList*, PtrList* groups) {
    for (int i = 0; i < groups->count; ++i) {
        LineGroup* g = group_at(*groups, i);
        if (g->members.count == 0) {
            // Without members the group keeps its own limit rectangle.
            g->lim_ok = GroupGeometryEmpty(g->lim_x1, g->lim_y1, g->lim_x2, g->lim_y2) ? 0 : 1;
            continue;
        }
        const LineGroup* m0 = group_at(g->members, 0);
        // The group's limits are the intersection of its members' limits: x ranges 0..500 and
        // 100..600 give 100..500, while 0..90 and 100..600 cross over and clear lim_ok.
        uint16_t x1 = m0->lim_x1, y1 = m0->lim_y1, x2 = m0->lim_x2, y2 = m0->lim_y2;
        g->lim_ok = 1;
        for (int k = 1; k < g->members.count; ++k) {
            const LineGroup* m = group_at(g->members, k);
            x1 = std::max(x1, m->lim_x1), y1 = std::max(y1, m->lim_y1);
            x2 = std::min(x2, m->lim_x2), y2 = std::min(y2, m->lim_y2);
            if (GroupGeometryEmpty(x1, y1, x2, y2)) {
                g->lim_ok = 0;
                break;
            }
        }
        g->lim_x1 = x1, g->lim_y1 = y1, g->lim_x2 = x2, g->lim_y2 = y2;
    }
    for (int i = 0; i < groups->count; ++i) {
        LineGroup* g = group_at(*groups, i);
        g->free_ok = g->lim_ok;
        // A group with empty limits keeps its old free rectangle, so free_ok must be tested before
        // the rectangle is used.
        if (g->free_ok != 1) continue;
        uint16_t x1 = g->lim_x1, y1 = g->lim_y1, x2 = g->lim_x2, y2 = g->lim_y2;
        for (int k = 0; k < groups->count; ++k) {
            const LineGroup* o = group_at(*groups, k);
            if (o == g) continue;
            const bool in_x = group_x_overlap(g, o) != 0, in_y = group_y_overlap(g, o) != 0;
            // Only a group directly beside, above or below cuts the extent; one lying diagonally
            // or overlapping on both axes does not. With the group at x 100..200 and a neighbour
            // at 260..300, a right limit of 500 becomes 260.
            if (in_y && !in_x) {
                if (o->x1 > g->x2) x2 = std::min(x2, o->x1);
                if (o->x2 < g->x1) x1 = std::max(x1, o->x2);
            } else if (in_x && !in_y) {
                if (o->y1 > g->y2) y2 = std::min(y2, o->y1);
                if (o->y2 < g->y1) y1 = std::max(y1, o->y2);
            }
            if (GroupGeometryEmpty(x1, y1, x2, y2)) {
                g->free_ok = 0;
                break;
            }
        }
        g->free_x1 = x1, g->free_y1 = y1, g->free_x2 = x2, g->free_y2 = y2;
    }
}

LineGroup* group_clip_by_separator(LineGroup* g, const LineGroup* other) {
    // A scratch record carries the box of the other one, so a separator can be thinned to its
    // middle line without changing it: rows 100..111 become row 105.
    LineGroup e{};
    e.x1 = other->x1, e.y1 = other->y1, e.x2 = other->x2, e.y2 = other->y2;
    if (other->kind == kHorizontalSeparator || other->kind == kHorizontalSeparator2) {
        e.y1 = e.y2 = static_cast<uint16_t>((other->y1 + other->y2) / 2);
    } else if (other->kind == kVerticalSeparator) {
        e.x1 = e.x2 = static_cast<uint16_t>((other->x1 + other->x2) / 2);
    }
    // The edge lies strictly beyond the group's box when these helpers run, so edge - 1 and edge +
    // 1 cannot wrap. A value already short of the edge stays.
    const auto lower = [](uint16_t& v, uint16_t edge) {
        if (v >= edge) v = static_cast<uint16_t>(edge - 1);
    };
    const auto raise = [](uint16_t& v, uint16_t edge) {
        if (v <= edge) v = static_cast<uint16_t>(edge + 1);
    };
    // Overlap in x is tested first, and a record that also meets the group in y then changes
    // nothing. lim_ok and free_ok are not updated here.
    if (group_x_overlap(g, &e)) {
        if (e.y1 > g->y2) {
            lower(g->lim_y2, e.y1);
            lower(g->free_y2, e.y1);
        } else if (e.y2 < g->y1) {
            raise(g->lim_y1, e.y2);
            raise(g->free_y1, e.y2);
        }
    } else if (group_y_overlap(g, &e)) {
        if (e.x1 > g->x2) {
            lower(g->lim_x2, e.x1);
            lower(g->free_x2, e.x1);
        } else if (e.x2 < g->x1) {
            raise(g->lim_x1, e.x2);
            raise(g->free_x1, e.x2);
        }
    }
    return g;
}

int group_is_small_pair(const LineGroup* g) {
    if (g->members.count <= 1) return 1;
    if (g->members.count != 2) return 0;
    // Member counts of 60 and 40 pass, 60 and 41 do not.
    return group_at(g->members, 0)->members.count + group_at(g->members, 1)->members.count <= 100 ? 1 : 0;
}
