/*
 * Continues one side's outline from its good end towards the outline of the neighbouring side.
 * FollowEdge tries three ways in turn: following the image edge pixel by pixel, extending the
 * fitted line, and a straight bridge to the nearest point of the other list. StepVertical and
 * StepHorizontal propose up to three candidates for the next pixel, and ChooseCandidate picks one.
 * New points gather in a work list seeded with the last two points of the good list; TouchesList
 * ends the search and cuts the other list back where the two meet. Both steps share the caller's
 * two buffers and zero the stretch they used.
 */
#include "plugins/OnxipDeskewCropping/advanced/CornerFollowing.h"

#include "plugins/OnxipDeskewCropping/advanced/EdgeInterpolation.h"
#include "plugins/OnxipDeskewCropping/advanced/LineGeometry.h"
#include "plugins/OnxipDeskewCropping/advanced/ScanLineEdges.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace advanced {

namespace {

// The count is tested before a point is added, so 256 points can be held; one more candidate
// discards them all.
constexpr int32_t kMaxFollowed = 255;
// Lead in strength that the opposite side candidate needs before the walk changes from one side to
// the other.
constexpr int32_t kSideCandidateMargin = 8192;

// Neighbours in any of the eight directions touch; the same pixel does not.
bool CornerFollowingTouching(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    const int32_t dx = std::abs(ax - bx), dy = std::abs(ay - by);
    return dx <= 1 && dy <= 1 && (dx | dy) != 0;
}

bool IsVertical(int32_t variant) { return variant == kFollowVerticalHead || variant == kFollowVerticalTail; }
bool IsHead(int32_t variant) { return variant == kFollowVerticalHead || variant == kFollowHorizontalHead; }

// The strongest difference above kStrongEdge among positions c - 1..c + 1
// of a profile (the first of equal maxima): its position, or -1.
int32_t BestDifference(const int32_t* m, int32_t c, int32_t* strength) {
    int32_t best = -1, bestAbs = kStrongEdge;
    // Reads positions c - 2 to c + 2, so the profile has to be built over that whole range
    // beforehand.
    for (int32_t i = c - 1; i <= c + 1; ++i) {
        const int32_t d = std::abs(m[i + 1] - m[i - 1]);
        if (d > bestAbs) {
            bestAbs = d;
            best = i;
        }
    }
    *strength = best < 0 ? 0 : bestAbs;
    return best;
}

// Covers one position more at each end than the steps build. Their border tests keep c - 3 and c +
// 3 inside the image, and so inside buffers that must be as long as the larger of width and
// height.
void Clear(int32_t* buffer, int32_t c) {
    for (int32_t i = c - 3; i <= c + 3; ++i) buffer[i] = 0;
}

// A coordinate of -1 means that no edge was found there. Candidates 0 and 2 found without 1 give
// mask 5.
uint32_t MaskOf(const Candidates& c) {
    uint32_t mask = 0;
    for (int32_t i = 0; i < 3; ++i)
        if (c.point[i].x >= 0 && c.point[i].y >= 0) mask |= 1u << i;
    return mask;
}

bool InList(const EdgeList& list, const EdgePoint& p) {
    for (const EdgePoint& e : list)
        if (e.x == p.x && e.y == p.y) return true;
    return false;
}

// Whether (x, y) lies at or beyond E towards the corner, for the
// extrapolation's start.
bool BeyondEnd(int32_t variant, int32_t flag, int32_t x, int32_t y, const EdgePoint& e) {
    // For the vertical variants flag 1 stands for a left corner, for the horizontal ones for a top
    // corner. With the vertical head variant, flag 1 and E at (100, 50), a start at (98, 48) is
    // beyond E.
    switch (variant) {
    case kFollowVerticalHead: return e.y >= y && (flag ? e.x >= x : x >= e.x);
    case kFollowVerticalTail: return y >= e.y && (flag ? e.x >= x : x >= e.x);
    case kFollowHorizontalHead: return (flag ? e.y >= y : y >= e.y) && e.x >= x;
    default: return (flag ? e.y >= y : y >= e.y) && x >= e.x;
    }
}

// Points along E's row (vertical variants) or column from the pixel next to
// (x, y) towards E, E excluded.
void FillToEnd(int32_t variant, int32_t x, int32_t y, const EdgePoint& e, int32_t state, EdgeList* work) {
    if (IsVertical(variant)) {
        // From x = 10 to E at 14 this adds 11, 12 and 13. The test x != e.x is needed because with
        // equal columns the step is -1 and c would move away from E without ever meeting it.
        const int32_t step = x < e.x ? 1 : -1;
        for (int32_t c = x + step; c != e.x && x != e.x; c += step) work->push_back(EdgePoint{c, e.y, state});
    } else {
        const int32_t step = y < e.y ? 1 : -1;
        for (int32_t r = y + step; r != e.y && y != e.y; r += step) work->push_back(EdgePoint{e.x, r, state});
    }
}

// Extends the side's line beyond the start until it touches the other list
// or reaches E's row or column. False when it leaves the image first.
bool Extrapolate(const OnxipImageInfo& image, int32_t variant, const EdgePoint& start, EdgeList* other,
                 int32_t flag, EdgeList* work) {
    const auto w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
    // Taken as a copy, since TouchesList may remove this element from the list.
    const EdgePoint e = flag ? other->front() : other->back();
    DocLine line = FitLineLeastSquares(*work);
    // Keeps the fitted direction but moves the line through the start (to within the truncation),
    // so the extension joins on to what is there.
    if (!line.vertical) line.intercept = static_cast<int32_t>(-start.y - start.x * line.slope);
    // A steep line is walked by rows and a flat one by columns, so that the line's other
    // coordinate changes by at most one pixel per step.
    const bool steep = line.vertical || std::fabs(line.slope) >= 1;
    int32_t x = start.x, y = start.y;
    const int32_t state = start.state;
    if (BeyondEnd(variant, flag, x, y, e)) {
        if (IsVertical(variant))
            y = e.y;
        else
            x = e.x;
        FillToEnd(variant, x, y, e, state, work);
        return true;
    }
    // Only called for steep lines, where a line that is not vertical has a slope of at least 1 in
    // size, so the division cannot be by 0.
    const auto columnAt = [&](int32_t row) {
        return line.vertical ? x : static_cast<int32_t>((-row - line.intercept) / line.slope);
    };
    const auto rowAt = [&](int32_t column) { return -static_cast<int32_t>(line.slope * column + line.intercept); };
    // Each turn moves one pixel in a fixed direction along one axis, so the loop ends at the image
    // border at the latest.
    for (;;) {
        if (steep) {
            switch (variant) {
            case kFollowVerticalHead: --y; break;
            case kFollowVerticalTail: ++y; break;
            default: y += flag ? 1 : -1; break;
            }
            x = columnAt(y);
        } else {
            switch (variant) {
            // With y counted upward, a line of positive slope rises to the right; going right
            // therefore leads the head variant up, and the tail variant goes the opposite way.
            case kFollowVerticalHead: x += line.slope >= 0 ? 1 : -1; break;
            case kFollowVerticalTail: x += line.slope >= 0 ? -1 : 1; break;
            case kFollowHorizontalHead: --x; break;
            default: ++x; break;
            }
            y = rowAt(x);
        }
        // Tested before the point is added, so no point outside the image enters the list. Points
        // added earlier stay in work, and FollowEdge clears them before bridging.
        if (x < 0 || y < 0 || x >= w || y >= h) return false;
        work->push_back(EdgePoint{x, y, state});
        if (TouchesList(other, x, y, flag)) return true;
        // On E's row or column but on its corner side, without touching the list: the remaining
        // stretch to E is filled in.
        const bool reached = IsVertical(variant) ? y == e.y && (flag ? x < e.x : x > e.x)
                                                 : x == e.x && (flag ? y < e.y : y > e.y);
        if (reached) {
            FillToEnd(variant, x, y, e, state, work);
            return true;
        }
    }
}

// A straight run from the start to the nearest point of the other list
// (head variants from that point to the start), ends excluded.
void BridgeToNearest(const EdgeList& other, const EdgePoint& start, int32_t flag, bool head, int32_t w, int32_t h,
                     EdgeList* work) {
    EdgePoint nearest{-1, -1, -1};
    int64_t best = -1;
    const auto consider = [&](const EdgePoint& p) {
        const int64_t dx = p.x - start.x, dy = p.y - start.y, d = dx * dx + dy * dy;
        // The strict comparison keeps the first of equally near points. The list is read from its
        // corner end, so that is the one closest to the corner.
        if (best < 0 || d < best) {
            best = d;
            nearest = p;
        }
    };
    if (flag)
        for (const EdgePoint& p : other) consider(p);
    else
        for (auto it = other.rbegin(); it != other.rend(); ++it) consider(*it);
    const DocLine line = LineFromPoints(start.x, start.y, nearest.x, nearest.y);
    const bool columns = !line.vertical && std::fabs(line.slope) <= 1;
    // For head variants the bridge runs from the other list to the start, which is already the
    // order of the good list; FollowEdge must not reverse it.
    const EdgePoint& from = head ? nearest : start;
    const EdgePoint& to = head ? start : nearest;
    if (columns) {
        // When the nearest point does not lie ahead in this order, nothing is added and the gap
        // stays.
        if (from.x < to.x) FillColumnsAlongLine(work->end(), work, 1, from, to, line, w, h);
    } else if (from.y < to.y) {
        FillRowsAlongLine(work->end(), work, 1, from, to, line, w, h);
    }
}

}  // namespace

// Looks for the edge in the next row near the current column (candidate 0) and in the two
// neighbouring columns near that row (candidates 1 and 2). Going down from row 10, the side
// columns are searched at rows 10 to 12; a hit at row 12 is no neighbour of the current point and
// is dropped later by ChooseCandidate. Close to the image border the mask stays 0, which ends the
// following.
Candidates StepVertical(const OnxipImageInfo& image, const EdgePoint& current, bool down, const CornerBuffers& b) {
    const auto w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
    const int32_t x = current.x, y = current.y, yn = down ? y + 1 : y - 1;
    Candidates c{{{-1, yn, 0}, {x - 1, -1, 0}, {x + 1, -1, 0}}, {0, 0, 0}, 0};
    // The image border is tested before any pixel is read.
    if (x - 3 < 0 || x + 3 >= w || yn - 3 < 0 || yn + 3 >= h) return c;
    BuildRowProfileRange(x - 2, image, yn, x + 2, b.profile);
    c.point[0].x = BestDifference(b.profile, x, &c.strength[0]);
    Clear(b.profile, x);
    for (int32_t k = 1; k <= 2; ++k) {
        const int32_t column = c.point[k].x;
        BuildColumnProfileRange(yn - 2, image, column, yn + 2, b.gradient);
        c.point[k].y = BestDifference(b.gradient, yn, &c.strength[k]);
        // The same buffer serves the second side column, so it is zeroed between the two.
        Clear(b.gradient, yn);
    }
    c.mask = MaskOf(c);
    return c;
}

// Mirrors StepVertical with rows and columns exchanged: here profile is indexed by row and
// gradient by column.
Candidates StepHorizontal(const OnxipImageInfo& image, const EdgePoint& current, bool right,
                          const CornerBuffers& b) {
    const auto w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
    const int32_t x = current.x, y = current.y, xn = right ? x + 1 : x - 1;
    Candidates c{{{xn, -1, 0}, {-1, y - 1, 0}, {-1, y + 1, 0}}, {0, 0, 0}, 0};
    if (y - 3 < 0 || y + 3 >= h || xn - 3 < 0 || xn + 3 >= w) return c;
    BuildColumnProfileRange(y - 2, image, xn, y + 2, b.profile);
    c.point[0].y = BestDifference(b.profile, y, &c.strength[0]);
    Clear(b.profile, y);
    for (int32_t k = 1; k <= 2; ++k) {
        const int32_t row = c.point[k].y;
        BuildRowProfileRange(xn - 2, image, row, xn + 2, b.gradient);
        c.point[k].x = BestDifference(b.gradient, xn, &c.strength[k]);
        Clear(b.gradient, xn);
    }
    c.mask = MaskOf(c);
    return c;
}

bool ChooseCandidate(const Candidates& c, const EdgeList& work, int32_t* mode, EdgePoint* chosen) {
    const EdgePoint& cur = work.back();
    bool valid[3];
    for (int32_t i = 0; i < 3; ++i) {
        const EdgePoint& p = c.point[i];
        // A candidate must touch the current point and be new to the walk, which prevents gaps and
        // loops.
        valid[i] = (c.mask >> i & 1) && CornerFollowingTouching(p.x, p.y, cur.x, cur.y) && !InList(work, p);
    }
    const auto take = [&](int32_t i, int32_t m) {
        *chosen = c.point[i];
        *mode = m;
    };
    if (valid[0]) {
        // A step straight ahead keeps the side taken last, so a later choice between two side
        // candidates still leans that way.
        take(0, *mode == -1 ? 0 : *mode);
        // A side candidate has to be more than 1.2 times as strong as the one ahead: against 20000
        // it needs more than 24000.
        const auto bar = static_cast<int32_t>(1.2 * c.strength[0]);
        if (valid[1] && c.strength[1] > bar) take(1, 1);
        if (valid[2] && c.strength[2] > bar) take(2, 2);
        return true;
    }
    if (valid[1] && valid[2]) {
        // With mode 1 and strength 10000 on side 1, side 2 is taken only above 18192; this keeps
        // the walk from switching back and forth between edges of similar strength.
        if (*mode == 1)
            c.strength[2] > c.strength[1] + kSideCandidateMargin ? take(2, 2) : take(1, 1);
        else if (*mode == 2)
            c.strength[1] > c.strength[2] + kSideCandidateMargin ? take(1, 1) : take(2, 2);
        else
            c.strength[1] >= c.strength[2] ? take(1, 1) : take(2, 2);
        return true;
    }
    if (valid[1]) {
        take(1, 1);
        return true;
    }
    if (valid[2]) {
        take(2, 2);
        return true;
    }
    return false;
}

bool TouchesList(EdgeList* other, int32_t x, int32_t y, int32_t flag) {
    size_t n = 0;
    const auto found = [&](auto begin, auto end) {
        for (auto it = begin; it != end; ++it, ++n)
            if (CornerFollowingTouching(it->x, it->y, x, y)) return true;
        return false;
    };
    if (!(flag ? found(other->begin(), other->end()) : found(other->rbegin(), other->rend()))) return false;
    // n counts the points passed before the touching one. If the first point touches, the list
    // stays whole; if the third does, n is 2 and three points go, the touching one included.
    if (n >= 1)
        for (size_t r = 0; r <= n; ++r) flag ? other->pop_front() : other->pop_back();
    return true;
}

// Least squares over y counted upward, with integer sums. The points (0, 0), (1, 1), (2, 2) give d
// = 6, slope -1 and intercept 0. If all points share one column, d is 0 and the result is a
// vertical line through it; an empty list gives a vertical line at 0.
DocLine FitLineLeastSquares(const EdgeList& list) {
    int64_t n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const EdgePoint& p : list) {
        const int64_t X = p.x, Y = -static_cast<int64_t>(p.y);
        ++n, sx += X, sy += Y, sxx += X * X, sxy += X * Y;
    }
    const int64_t d = n * sxx - sx * sx;
    if (d == 0) return DocLine{1, list.empty() ? 0.0 : static_cast<double>(list.front().x), 0.0, 0.0};
    const double dd = static_cast<double>(d);
    return DocLine{0, 0.0, static_cast<double>(n * sxy - sx * sy) / dd, static_cast<double>(sxx * sy - sxy * sx) / dd};
}

// Adds the joining points to good only; other can merely lose points, through TouchesList. With
// either list empty nothing happens.
void FollowEdge(const CornerFollow& follow, int32_t variant, EdgeList* other, EdgeList* good, const DocLine& line,
                int32_t flag) {
    if (other->empty() || good->empty()) return;
    const OnxipImageInfo& image = follow.image;
    const bool head = IsHead(variant), vertical = IsVertical(variant);
    const EdgePoint end = head ? good->front() : good->back();
    const EdgePoint nextToEnd =
        good->size() > 1 ? (head ? *std::next(good->begin()) : *std::prev(good->end(), 2)) : end;
    // The two seed points supply the heading for the first step and give the line fit at least two
    // entries. They already belong to good and are removed again before the splice.
    EdgeList work{nextToEnd, end};
    // 40 mm in pixels, about 472 at 300 dpi.
    const double limit = 40 * image.dpi / 25.4;
    const auto w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);

    bool bridged = false;
    // 1. The good end may touch the other list already.
    if (!TouchesList(other, end.x, end.y, flag)) {
        // 2. Following.
        int32_t mode = -1, counter = 0;
        bool touched = false;
        while (!touched) {
            const EdgePoint cur = work.back();
            const EdgePoint before = *std::prev(work.end(), 2);
            Candidates c;
            // The last move decides the scan: after a change of row the next row is searched,
            // after a purely sideways move the next column, so the walk can turn a bend.
            if (vertical)
                c = cur.y != before.y ? StepVertical(image, cur, !head, follow.buffers)
                                      : StepHorizontal(image, cur, before.x < cur.x, follow.buffers);
            else
                c = cur.x != before.x ? StepHorizontal(image, cur, !head, follow.buffers)
                                      : StepVertical(image, cur, before.y < cur.y, follow.buffers);
            EdgePoint chosen;
            if (c.mask == 0 || !ChooseCandidate(c, work, &mode, &chosen)) break;
            // Too long or too far from the side: what was followed is
            // dropped and the extrapolation starts at the good end.
            if (counter > kMaxFollowed || DistanceToDocLine(line, chosen.x, chosen.y) > limit) {
                // Exactly the followed points are removed, leaving the two seeds, so work.back()
                // is the good end again.
                for (int32_t k = 0; k < counter; ++k) work.pop_back();
                break;
            }
            const EdgePoint e = flag ? other->front() : other->back();
            // Reached or passed E towards the corner in both coordinates.
            const bool leftCorner = vertical ? flag == 1 : variant == kFollowHorizontalHead;
            const bool topCorner = vertical ? variant == kFollowVerticalHead : flag == 1;
            const bool beyondX = leftCorner ? chosen.x <= e.x : chosen.x >= e.x;
            const bool beyondY = topCorner ? chosen.y <= e.y : chosen.y >= e.y;
            // The chosen point is not added in this case; the extrapolation goes on from the last
            // point followed.
            if (beyondX && beyondY) break;
            chosen.state = 1;
            work.push_back(chosen);
            ++counter;
            touched = TouchesList(other, chosen.x, chosen.y, flag);
        }
        // 3. Extrapolation, else the bridge from the good end (none to an
        // emptied list).
        if (!touched && !other->empty() && !Extrapolate(image, variant, work.back(), other, flag, &work)) {
            // Discards the failed extrapolation along with the seeds. Two placeholders take the
            // seeds' place, so the two removals at the end are right for both cases.
            work.clear();
            work.push_back(EdgePoint{-1, -1, -1});
            work.push_back(EdgePoint{-1, -1, -1});
            BridgeToNearest(*other, end, flag, head, w, h, &work);
            bridged = true;
        }
    }
    // 4. The new points join the good list at its end.
    work.pop_front();
    work.pop_front();
    if (head) {
        // Followed and extrapolated points were gathered outward from the good end, so they are
        // reversed before going in front of the head.
        if (!bridged) work.reverse();
        good->splice(good->begin(), work);
    } else {
        good->splice(good->end(), work);
    }
}

}  // namespace advanced
