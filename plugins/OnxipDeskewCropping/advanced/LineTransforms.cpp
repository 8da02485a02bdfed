/*
 * Rewrites four lines and the four edge lists in place for a change of scale or origin. Lines move
 * without rounding here, but points land on whole pixels, so scaling also corrects their spacing:
 * repeats go when points close up, and midpoints come in when they spread. Shifting neither adds
 * nor drops points.
 */
#include "plugins/OnxipDeskewCropping/advanced/LineTransforms.h"

#include "plugins/OnxipDeskewCropping/advanced/PageSides.h"

#include <cmath>
#include <iterator>

namespace advanced {

namespace {

EdgePoint Midpoint(const EdgePoint& a, const EdgePoint& b, int32_t state) {
    return EdgePoint{(a.x + b.x) >> 1, (a.y + b.y) >> 1, state};
}

void InsertMidpoints(EdgeList* list) {
    if (list->empty()) return;
    // Inserting before it leaves it on the old point, so std::prev(it) is an old point again on
    // the next step and each gap gets one midpoint.
    for (auto it = std::next(list->begin()); it != list->end(); ++it) list->insert(it, Midpoint(*std::prev(it), *it, it->state));
}

}  // namespace

void ScaleLines(DocLine lines[4], double s) {
    for (int i = 0; i < 4; ++i) {
        if (lines[i].vertical)
            lines[i].x /= s;
        else
            lines[i].intercept /= s;
    }
}

void ShiftLines(DocLine lines[4], double dx, double dy) {
    for (int i = 0; i < 4; ++i) {
        DocLine& l = lines[i];
        if (l.vertical) {
            l.x -= dx;
            continue;
        }
        l.intercept -= dy;
        // Substituting X = X' + dx adds slope x dx: slope 0.5, intercept 10, dx 4 and dy 3 give 10
        // - 3 + 2 = 9.
        if (std::fabs(l.slope) >= 1e-10) l.intercept += dx * l.slope;
    }
}

void ShiftEdgePoints(EdgeLists* lists, double dx, double dy) {
    const auto mx = static_cast<int32_t>(dx + 0.5);
    const auto my = static_cast<int32_t>(dy + 0.5);
    for (EdgeList& list : *lists)
        for (EdgePoint& p : list) {
            p.x -= mx;
            p.y -= my;
        }
}

void ScaleEdgePoints(EdgeLists* lists, double s) {
    for (EdgeList& list : *lists)
        for (EdgePoint& p : list) {
            p.x = static_cast<int32_t>(p.x / s + 0.5);
            p.y = static_cast<int32_t>(p.y / s + 0.5);
        }
    EdgeLists& l = *lists;
    if (s > 1) {
        // Only neighbours are compared, and the first keeps its state: at s = 2, x = 3 and x = 4
        // both become 2.
        for (EdgeList& list : l) list.unique([](const EdgePoint& a, const EdgePoint& b) { return a.x == b.x && a.y == b.y; });
        return;
    }
    for (EdgeList& list : l) InsertMidpoints(&list);
    // The corner joins, each needing both of its lists.
    if (!l[kLeft].empty() && !l[kBottom].empty())
        l[kLeft].push_back(Midpoint(l[kLeft].back(), l[kBottom].front(), l[kLeft].back().state));
    // No join reads an end that an earlier join has replaced, so their order does not alter the
    // points.
    if (!l[kBottom].empty() && !l[kRight].empty())
        l[kBottom].push_back(Midpoint(l[kBottom].back(), l[kRight].back(), l[kBottom].back().state));
    if (!l[kTop].empty() && !l[kRight].empty())
        l[kRight].push_front(Midpoint(l[kTop].back(), l[kRight].front(), l[kRight].front().state));
    if (!l[kLeft].empty() && !l[kTop].empty())
        l[kTop].push_front(Midpoint(l[kLeft].front(), l[kTop].front(), l[kTop].front().state));
}

}  // namespace advanced
