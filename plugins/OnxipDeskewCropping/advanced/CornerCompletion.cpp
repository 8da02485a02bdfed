#include "plugins/OnxipDeskewCropping/advanced/CornerCompletion.h"

#include "plugins/OnxipDeskewCropping/advanced/ContourTracer.h"
#include "plugins/OnxipDeskewCropping/advanced/CornerFollowing.h"
#include "plugins/OnxipDeskewCropping/advanced/EdgeInterpolation.h"
#include "plugins/OnxipDeskewCropping/advanced/LineGeometry.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

namespace advanced {

namespace {

bool Touching(const EdgePoint& a, const EdgePoint& b) {
    const int32_t dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
    return dx <= 1 && dy <= 1 && (dx | dy) != 0;
}

// The point after the list's first point, or before its last (the end
// itself when the list holds one point).
EdgePoint AfterHead(const EdgeList& l) { return l.size() > 1 ? *std::next(l.begin()) : l.front(); }
EdgePoint BeforeTail(const EdgeList& l) { return l.size() > 1 ? *std::prev(l.end(), 2) : l.back(); }

// The corner's end of a list: its head or its tail.
const EdgePoint& EndOf(const EdgeList& l, bool head) { return head ? l.front() : l.back(); }

// Trace of a corner between two good ends: the side traced, the work list
// and where the path goes.
bool TraceCorner(const OnxipImageInfo& image, const DocLine lines[4], int32_t side, EdgeList* target,
                 bool beforeHead, const EdgePoint& from, const EdgePoint& to, const EdgePoint& previous,
                 int32_t forward) {
    EdgeList work{from, to};
    if (!TraceContour(lines, image, side, &work, previous, forward, false)) return false;
    work.pop_front();
    work.pop_back();
    if (beforeHead) {
        work.reverse();
        target->splice(target->begin(), work);
    } else {
        target->splice(target->end(), work);
    }
    return true;
}

}  // namespace

bool HasCornerGap(int32_t corner, const EdgePoint& a, const EdgePoint& b) {
    switch (corner) {
    case kCornerTopLeft: return a.y < b.y || b.x < a.x;
    case kCornerBottomLeft: return a.y < b.y || a.x < b.x;
    case kCornerBottomRight: return b.y < a.y || a.x < b.x;
    default: return b.y < a.y || b.x < a.x;
    }
}

void CloseCorner(const OnxipImageInfo& image, const DocLine lines[4], int32_t corner, EdgeList* first,
                 uint8_t firstGood, EdgeList* second, uint8_t secondGood, const CornerBuffers& buffers) {
    if (first->empty() || second->empty()) return;
    // The two ends: top-left top head / left head, bottom-left left tail /
    // bottom head, bottom-right bottom tail / right tail, top-right right
    // head / top tail.
    const bool firstHead = corner == kCornerTopLeft || corner == kCornerTopRight;
    const bool secondHead = corner == kCornerTopLeft || corner == kCornerBottomLeft;
    const EdgePoint a = EndOf(*first, firstHead), b = EndOf(*second, secondHead);
    // 1-2. Touching ends, or no gap.
    if (Touching(a, b) || !HasCornerGap(corner, a, b)) return;

    // 3. Both ends good: the corner traced.
    if (firstGood && secondGood) {
        bool traced = false;
        switch (corner) {
        case kCornerTopLeft:  // first top, second left
            traced = a.y < b.y ? TraceCorner(image, lines, kSideLeft, second, true, b, a, AfterHead(*second), 0)
                               : TraceCorner(image, lines, kSideTop, first, true, a, b, AfterHead(*first), 0);
            break;
        case kCornerBottomLeft:  // first left, second bottom
            traced = a.y < b.y ? TraceCorner(image, lines, kSideLeft, first, false, a, b, BeforeTail(*first), 1)
                               : TraceCorner(image, lines, kSideBottom, second, true, b, a, AfterHead(*second), 0);
            break;
        case kCornerBottomRight:  // first bottom, second right
            traced = a.x < b.x ? TraceCorner(image, lines, kSideBottom, first, false, a, b, BeforeTail(*first), 1)
                               : TraceCorner(image, lines, kSideRight, second, false, b, a, BeforeTail(*second), 1);
            break;
        default:  // first right, second top
            traced = b.y < a.y ? TraceCorner(image, lines, kSideRight, first, true, a, b, AfterHead(*first), 0)
                               : TraceCorner(image, lines, kSideTop, second, false, b, a, BeforeTail(*second), 1);
            break;
        }
        if (traced) return;
    } else if (firstGood || secondGood) {
        // 4. One good end: the image edge followed from it.
        const CornerFollow follow{image, buffers};
        switch (corner) {
        case kCornerTopLeft:
            if (secondGood)
                FollowEdge(follow, kFollowVerticalHead, first, second, lines[kSideLeft], 1);
            else
                FollowEdge(follow, kFollowHorizontalHead, second, first, lines[kSideTop], 1);
            break;
        case kCornerBottomLeft:
            if (secondGood)
                FollowEdge(follow, kFollowHorizontalHead, first, second, lines[kSideBottom], 0);
            else
                FollowEdge(follow, kFollowVerticalTail, second, first, lines[kSideLeft], 1);
            break;
        case kCornerBottomRight:
            if (secondGood)
                FollowEdge(follow, kFollowVerticalTail, first, second, lines[kSideRight], 0);
            else
                FollowEdge(follow, kFollowHorizontalTail, second, first, lines[kSideBottom], 0);
            break;
        default:
            if (secondGood)
                FollowEdge(follow, kFollowHorizontalTail, first, second, lines[kSideTop], 1);
            else
                FollowEdge(follow, kFollowVerticalHead, second, first, lines[kSideRight], 0);
            break;
        }
        return;
    }

    // 5. The straight bridge: steep ones into the vertical side's list,
    // flat ones into the horizontal side's.
    const DocLine line = LineFromPoints(a.x, a.y, b.x, b.y);
    const auto w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
    const bool steep = line.vertical || std::fabs(line.slope) > 1;
    const EdgePoint& upper = a.y <= b.y ? a : b;
    const EdgePoint& lower = a.y <= b.y ? b : a;
    const EdgePoint& leftOne = a.x <= b.x ? a : b;
    const EdgePoint& rightOne = a.x <= b.x ? b : a;
    switch (corner) {
    case kCornerTopLeft:  // first top, second left
        if (steep)
            FillRowsAlongLine(second->begin(), second, -1, upper, lower, line, w, h);
        else
            FillColumnsAlongLine(first->begin(), first, -1, leftOne, rightOne, line, w, h);
        break;
    case kCornerBottomLeft:  // first left, second bottom
        if (steep)
            FillRowsAlongLine(first->end(), first, -1, upper, lower, line, w, h);
        else
            FillColumnsAlongLine(second->begin(), second, -1, leftOne, rightOne, line, w, h);
        break;
    case kCornerBottomRight:  // first bottom, second right
        if (steep)
            FillRowsAlongLine(second->end(), second, -1, upper, lower, line, w, h);
        else
            FillColumnsAlongLine(first->end(), first, -1, leftOne, rightOne, line, w, h);
        break;
    default:  // first right, second top
        if (steep)
            FillRowsAlongLine(first->begin(), first, -1, upper, lower, line, w, h);
        else
            FillColumnsAlongLine(second->end(), second, -1, leftOne, rightOne, line, w, h);
        break;
    }
}

void TrimCorner(int32_t corner, EdgeList* a, EdgeList* b) {
    if (a->empty() || b->empty()) return;
    // Corner ends: a (top or bottom) and b (left or right).
    const bool aHead = corner == kCornerTopLeft || corner == kCornerBottomLeft;
    const bool bHead = corner == kCornerTopLeft || corner == kCornerTopRight;
    const EdgePoint& ae = EndOf(*a, aHead);
    const EdgePoint& be = EndOf(*b, bHead);
    // The gap test takes the ends in the corner's own order.
    const bool gap = corner == kCornerTopLeft      ? HasCornerGap(corner, ae, be)
                     : corner == kCornerBottomLeft ? HasCornerGap(corner, be, ae)
                     : corner == kCornerBottomRight ? HasCornerGap(corner, ae, be)
                                                    : HasCornerGap(corner, be, ae);
    if (gap) return;
    // The first touching pair, walking both lists inward from the corner.
    const auto search = [&](auto aBegin, auto aEnd, auto bBegin, auto bEnd) {
        size_t k = 0;
        for (auto i = aBegin; i != aEnd; ++i, ++k) {
            size_t n = 0;
            for (auto j = bBegin; j != bEnd; ++j, ++n)
                if (Touching(*i, *j)) {
                    for (size_t r = 0; r < k; ++r) aHead ? a->pop_front() : a->pop_back();
                    for (size_t r = 0; r < n; ++r) bHead ? b->pop_front() : b->pop_back();
                    return;
                }
        }
    };
    if (aHead && bHead)
        search(a->begin(), a->end(), b->begin(), b->end());
    else if (aHead)
        search(a->begin(), a->end(), b->rbegin(), b->rend());
    else if (bHead)
        search(a->rbegin(), a->rend(), b->begin(), b->end());
    else
        search(a->rbegin(), a->rend(), b->rbegin(), b->rend());
}

}  // namespace advanced
