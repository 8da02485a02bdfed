/*
 * Cleans up the point lists of the four document sides and joins them at the corners.
 * InterpolateEdges pairs each side with a detected line, RefineSide then reworks one list at a
 * time, and the corners come last because CloseCorner takes the head and tail flags that
 * RefineSide returns. Within RefineSide the first point on the line is the anchor: the walk runs
 * forward from it to the tail, then the head is handled backward from it. Lines use a Y axis that
 * points up, so a row is -Y, while list points hold plain columns and rows.
 */
#include "plugins/OnxipDeskewCropping/advanced/EdgeInterpolation.h"

#include "plugins/OnxipDeskewCropping/advanced/ContourTracer.h"
#include "plugins/OnxipDeskewCropping/advanced/CornerCompletion.h"
#include "plugins/OnxipDeskewCropping/advanced/LineGeometry.h"

#include <algorithm>
#include <iterator>

namespace advanced {

namespace {

// A point is on its side's line when nearer than this.
constexpr double kOnLine = 4.0;

EdgePoint FromLinePoint(const LinePoint& p) { return EdgePoint{p.X, -p.Y, -1}; }

bool IsVerticalSide(int32_t side) { return side == kSideLeft || side == kSideRight; }

// The side's first and second corner, in list order.
void SideEnds(const SideCorners& c, int32_t side, EdgePoint* first, EdgePoint* second) {
    // Vertical sides run top to bottom and horizontal ones left to right. The trimming and filling
    // loops count upward from first to second, so they depend on this order. A value other than
    // the three named cases is taken as the top.
    switch (side) {
    case kSideLeft: *first = c.topLeft, *second = c.bottomLeft; break;
    case kSideBottom: *first = c.bottomLeft, *second = c.bottomRight; break;
    case kSideRight: *first = c.topRight, *second = c.bottomRight; break;
    default: *first = c.topLeft, *second = c.topRight; break;
    }
}

// A straight run of the side between two points (both excluded) along the
// line through them.
void FillAlongSide(int32_t side, const OnxipImageInfo& image, EdgeList* list, EdgeList::iterator before,
                   int32_t state, const EdgePoint& from, const EdgePoint& to) {
    const DocLine line = LineFromPoints(from.x, from.y, to.x, to.y);
    const auto w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
    // The line is fitted to the two points themselves, not to the side. If they share a row on a
    // vertical side the slope is 0, but then no row lies between them and the division by the
    // slope is never reached.
    if (IsVerticalSide(side))
        FillRowsAlongLine(before, list, state, from, to, line, w, h);
    else
        FillColumnsAlongLine(before, list, state, from, to, line, w, h);
}

}  // namespace

SideCorners CornersOf(const DocLine lines[4]) {
    SideCorners c;
    c.topLeft = FromLinePoint(IntersectLines(lines[kSideLeft], lines[kSideTop]));
    c.bottomLeft = FromLinePoint(IntersectLines(lines[kSideLeft], lines[kSideBottom]));
    c.bottomRight = FromLinePoint(IntersectLines(lines[kSideRight], lines[kSideBottom]));
    c.topRight = FromLinePoint(IntersectLines(lines[kSideRight], lines[kSideTop]));
    return c;
}

void FillRowsAlongLine(EdgeList::iterator before, EdgeList* list, int32_t state, const EdgePoint& start,
                       const EdgePoint& end, const DocLine& line, int32_t w, int32_t h) {
    for (int32_t y = start.y + 1; y < end.y && y != h; ++y) {
        // Solves Y = slope * x + intercept for x with Y = -y: slope -2, intercept 10 and row 20
        // give (-20 - 10) / -2 = column 15.
        const double fx = line.vertical ? line.x : (-y - line.intercept) / line.slope;
        int32_t x;
        if (fx < 0)
            x = 0;
        else if (fx >= w)
            x = w - 1;
        else
            x = std::min(static_cast<int32_t>(fx + 0.5), w - 1);
        // Inserting in front of a fixed position keeps the new points in ascending order and
        // leaves the caller's list iterators valid.
        list->insert(before, EdgePoint{x, y, state});
    }
}

void FillColumnsAlongLine(EdgeList::iterator before, EdgeList* list, int32_t state, const EdgePoint& start,
                          const EdgePoint& end, const DocLine& line, int32_t w, int32_t h) {
    for (int32_t x = start.x + 1; x < end.x && x != w; ++x) {
        const double Y = line.slope * x + line.intercept;
        int32_t y;
        // Y above 0 lies over the image and is held on row 0; Y = -12.6 becomes 13.1 after the
        // rounding term and so row 13.
        if (Y > 0)
            y = 0;
        else if (Y <= -h)
            y = h - 1;
        else
            y = std::min(static_cast<int32_t>(-Y + 0.5), h - 1);
        list->insert(before, EdgePoint{x, y, state});
    }
}

void TrimToSpan(const DocLine lines[4], EdgeList* list, int32_t side) {
    const SideCorners c = CornersOf(lines);
    EdgePoint first, second;
    SideEnds(c, side, &first, &second);
    const bool byRow = IsVerticalSide(side);
    const int32_t lo = byRow ? first.y : first.x, hi = byRow ? second.y : second.x;
    // Both corners belong to the span, so a point exactly on a corner's row or column stays.
    list->remove_if([&](const EdgePoint& p) {
        const int32_t v = byRow ? p.y : p.x;
        return v < lo || v > hi;
    });
}

SideStatus RefineSide(const OnxipImageInfo& image, EdgeList* list, const DocLine lines[4], int32_t side) {
    SideStatus status;
    const DocLine& line = lines[side];
    const bool vertical = IsVerticalSide(side);
    // The test is strict: a point exactly 4 pixels away is off the line. For a sloping line the
    // foot of the perpendicular is rounded to whole pixels, so the distance is approximate.
    const auto near = [&](const EdgePoint& p) { return DistanceToDocLine(line, p.x, p.y) < kOnLine; };
    EdgePoint firstCorner, secondCorner;
    SideEnds(CornersOf(lines), side, &firstCorner, &secondCorner);

    // 1-2. The span, and the first point on the line.
    TrimToSpan(lines, list, side);
    auto P = std::find_if(list->begin(), list->end(), near);
    // 3. Nothing on the line: the straight run between the corners.
    if (P == list->end()) {
        // The rebuilt list starts with the first corner but does not contain the second, since the
        // fill excludes both ends. Both status flags stay 0.
        list->clear();
        firstCorner.state = -1;
        list->push_back(firstCorner);
        FillAlongSide(side, image, list, list->end(), -1, firstCorner, secondCorner);
        return status;
    }
    // In this method state 0 marks points on the line and the fill between them, 1 the points
    // handed to the tracer, and -1 straight runs that replace a stretch that could not be traced.
    P->state = 0;

    // 4. The main walk.
    auto prev = P;
    auto cur = std::next(P);
    while (cur != list->end()) {
        if (near(*cur)) {
            cur->state = 0;
            status.tail = 1;
            FillAlongSide(side, image, list, cur, 0, *prev, *cur);
            prev = cur;
            ++cur;
            continue;
        }
        // A deviation from cur up to the next point on the line (J).
        prev->state = 1;
        cur->state = 1;
        // The work list holds the deviation with its good neighbours at both ends: with A and D on
        // the line and b, c off it, it is A b c D. If the side ends before another good point,
        // there is no closing D.
        EdgeList work{*prev, *cur};
        auto J = std::next(cur);
        int32_t deviating = 1;
        while (J != list->end() && !near(*J)) {
            work.push_back(*J);
            ++J, ++deviating;
        }
        const bool hasJ = J != list->end();
        if (hasJ) {
            J->state = 0;
            work.push_back(*J);
        }
        EdgePoint previous;
        // The tracer also gets the point before the start; at the head of the list one is made up
        // a single step back along the side.
        if (prev != list->begin())
            previous = *std::prev(prev);
        else
            previous = vertical ? EdgePoint{prev->x, prev->y - 1, 0} : EdgePoint{prev->x - 1, prev->y, 0};
        const bool traced = TraceContour(lines, image, side, &work, previous, 1, true);
        status.tail = traced ? 1 : 0;
        // Only the deviating points go. prev and J stay in the list, and J remains valid as the
        // place to insert, even when it is the end.
        list->erase(cur, J);
        if (!traced) {
            FillAlongSide(side, image, list, J, -1, *prev, hasJ ? *J : secondCorner);
        } else {
            // Copies of prev and J are still in the list, so both are dropped from the work list
            // before the splice; otherwise they would appear twice. Without J the last traced
            // point is kept.
            work.pop_front();
            if (hasJ) work.pop_back();
            list->splice(J, work);
        }
        // Without J the iterator is at the end, and dereferencing or advancing it below would be
        // undefined.
        if (!hasJ) break;
        prev = J;
        cur = std::next(J);
    }

    // 5. The head.
    if (P == list->begin()) {
        status.head = 1;
        return status;
    }
    EdgeList work;
    P->state = 1;
    // Collects from P back to the first point, so the stretch is traced away from the good part.
    // The break comes before the decrement, which must not step past the beginning.
    for (auto it = P;; --it) {
        it->state = 1;
        work.push_back(*it);
        if (it == list->begin()) break;
    }
    EdgePoint previous;
    // Since the direction is reversed, the point before the start is the one after P, as the main
    // walk left it.
    if (std::next(P) != list->end())
        previous = *std::next(P);
    else
        previous = vertical ? EdgePoint{P->x, P->y + 1, 0} : EdgePoint{P->x + 1, P->y, 0};
    const bool traced = TraceContour(lines, image, side, &work, previous, 0, true);
    list->erase(list->begin(), P);
    if (!traced) {
        status.head = 0;
        FillAlongSide(side, image, list, P, -1, firstCorner, *P);
    } else {
        status.head = 1;
        work.pop_front();
        // The traced points run from P outward; reversing them restores list order before they go
        // in front of P, whose own copy was just dropped.
        work.reverse();
        list->splice(P, work);
    }
    return status;
}

int32_t InterpolateEdges(EdgeLists* lists, int32_t* profile, const OnxipImageInfo& image, const DocLine lines[4],
                         int32_t count, int32_t* gradient) {
    // 1. The sides of the outer rectangle, matched to the detected lines.
    DocLine rectangle[4];
    // MakeRectangle overwrites its argument and reorders it to left, bottom, right, top, so it
    // works on a copy. Afterwards m[s] is the index of the detected line for side s.
    std::copy(lines, lines + 4, rectangle);
    MakeRectangle(rectangle, false);
    int32_t m[4];
    MatchSides(m, rectangle, lines);
    DocLine sideLines[4];
    for (int32_t s = 0; s < 4; ++s) sideLines[s] = lines[std::clamp(m[s], 0, 3)];

    // 2. Each side on its own.
    SideStatus status[4];
    bool refined[4] = {};
    for (int32_t s = 0; s < 4; ++s)
        if (m[s] < count) {
            // Sides matched to an index at or above count keep their list untouched. With count 3
            // and m = {0, 3, 1, 2} the bottom is skipped, and with it both bottom corners.
            status[s] = RefineSide(image, &(*lists)[s], sideLines, s);
            refined[s] = true;
        }

    // 3. The corners, gap closed, then overlap trimmed.
    EdgeLists& l = *lists;
    CornerBuffers buffers{profile, gradient};
    // The head is the top end of a vertical side and the left end of a horizontal one, which
    // decides the flag passed at each corner. CloseCorner takes the sides in the order they follow
    // around the page, while TrimCorner takes the horizontal side first.
    if (refined[kSideTop] && refined[kSideLeft]) {
        CloseCorner(image, sideLines, kCornerTopLeft, &l[kSideTop], status[kSideTop].head, &l[kSideLeft],
                    status[kSideLeft].head, buffers);
        TrimCorner(kCornerTopLeft, &l[kSideTop], &l[kSideLeft]);
    }
    if (refined[kSideLeft] && refined[kSideBottom]) {
        CloseCorner(image, sideLines, kCornerBottomLeft, &l[kSideLeft], status[kSideLeft].tail, &l[kSideBottom],
                    status[kSideBottom].head, buffers);
        TrimCorner(kCornerBottomLeft, &l[kSideBottom], &l[kSideLeft]);
    }
    if (refined[kSideBottom] && refined[kSideRight]) {
        CloseCorner(image, sideLines, kCornerBottomRight, &l[kSideBottom], status[kSideBottom].tail,
                    &l[kSideRight], status[kSideRight].tail, buffers);
        TrimCorner(kCornerBottomRight, &l[kSideBottom], &l[kSideRight]);
    }
    if (refined[kSideRight] && refined[kSideTop]) {
        CloseCorner(image, sideLines, kCornerTopRight, &l[kSideRight], status[kSideRight].head, &l[kSideTop],
                    status[kSideTop].tail, buffers);
        TrimCorner(kCornerTopRight, &l[kSideTop], &l[kSideRight]);
    }
    return kAdvancedOk;
}

}  // namespace advanced
