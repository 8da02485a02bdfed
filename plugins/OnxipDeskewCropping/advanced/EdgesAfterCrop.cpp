/*
 * Carries the edge lists through the crop's rotation and shift into output pixels. Each point is
 * rotated, rounded, shifted and clamped on its own, so neighbours can land on the same pixel or
 * move apart; RepairChain therefore runs once all points are mapped.
 */
#include "plugins/OnxipDeskewCropping/advanced/EdgesAfterCrop.h"

#include "plugins/OnxipDeskewCropping/advanced/ContourTracer.h"
#include "plugins/OnxipDeskewCropping/advanced/LineGeometry.h"

#include <cmath>
#include <iterator>

namespace advanced {

namespace {

// Drops repeated points and fills one-pixel holes of a list; vertical for
// the left and right sides.
void RepairChain(EdgeList* list, bool vertical) {
    if (list->empty()) return;
    auto prev = list->begin();
    for (auto cur = std::next(prev); cur != list->end();) {
        // prev stays where it is after an erase, so a whole run of equal points, such as one
        // clamped into an image corner, shrinks to a single point.
        if (cur->x == prev->x && cur->y == prev->y) {
            cur = list->erase(cur);
            continue;
        }
        // The filler inherits the state of prev. Both coordinates can move: on a vertical side
        // (10, 5) and (12, 7) get (11, 6) between them, while (10, 5) and (11, 7) get (10, 6).
        // Wider jumps are left open.
        EdgePoint m = *prev;
        bool hole = false;
        if (vertical) {
            if (cur->y == prev->y + 2) m.y = prev->y + 1, hole = true;
            if (prev->x == cur->x + 2) m.x = prev->x - 1, hole = true;
            if (prev->x == cur->x - 2) m.x = prev->x + 1, hole = true;
        } else {
            if (prev->x == cur->x - 2) m.x = prev->x + 1, hole = true;
            if (prev->y == cur->y + 2) m.y = prev->y - 1, hole = true;
            if (cur->y == prev->y + 2) m.y = prev->y + 1, hole = true;
        }
        if (hole) list->insert(cur, m);
        prev = cur;
        ++cur;
    }
}

}  // namespace

int32_t TransformEdgesAfterCrop(EdgeLists* lists, const OnxipImageInfo& output, double angle, double xShift,
                                double yShift) {
    const double c = std::cos(angle), s = std::sin(angle);
    const auto dx = static_cast<int32_t>(0.5 - xShift), dy = static_cast<int32_t>(0.5 - yShift);
    const auto w = static_cast<int32_t>(output.width), h = static_cast<int32_t>(output.height);
    for (EdgeList& list : *lists)
        for (EdgePoint& p : list) {
            const double x = p.x, y = p.y;
            // A quarter turn (c = 0, s = 1) takes (10, 4) to (4, -10) before the shift is applied.
            // Both results use the saved x and y, not the updated point.
            int32_t nx = RoundAway(x * c + y * s) - dx;
            int32_t ny = RoundAway(y * c - x * s) - dy;
            bool clamped = false;
            if (nx < 0) nx = 0, clamped = true;
            if (nx >= w) nx = w - 1, clamped = true;
            if (ny < 0) ny = 0, clamped = true;
            if (ny >= h) ny = h - 1, clamped = true;
            p.x = nx;
            p.y = ny;
            // A point moved by the clamp no longer sits on the real edge, so it loses its earlier
            // state.
            if (clamped) p.state = -1;
        }
    EdgeLists& l = *lists;
    RepairChain(&l[kSideLeft], true);
    RepairChain(&l[kSideRight], true);
    RepairChain(&l[kSideBottom], false);
    RepairChain(&l[kSideTop], false);
    return kAdvancedOk;
}

}  // namespace advanced
