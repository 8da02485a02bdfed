/*
 * Walks along a dark-to-bright contour one pixel at a time, joining the points of a work list.
 * TraceContour takes the list's points in turn as targets; for each step PickNeighbour scores the
 * eight neighbours by LocalContrast times DirectionWeight and refuses recently walked pixels. Each
 * accepted step is inserted just before the target, which keeps the list in walking order and is
 * also what the check for walked pixels reads. IsDeviationPlausible can reject a list before the
 * walk starts.
 */
#include "plugins/OnxipDeskewCropping/advanced/ContourTracer.h"

#include "plugins/OnxipDeskewCropping/advanced/LineGeometry.h"

#include <cmath>
#include <cstdlib>

namespace advanced {

namespace {

// Neighbour offsets in tie-break order.
constexpr int32_t kNeighbourX[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
// The index order is shared with kFavouredSteps, so both must change together; index 3, for
// example, is (0, 1), straight down.
constexpr int32_t kNeighbourY[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
// Octant of a unit step, counted clockwise on the page from "right".
int32_t Octant(int32_t dx, int32_t dy) {
    // The centre entry stands for no move. Both arguments must be within -1..1, as they index the
    // table directly.
    static constexpr int32_t kTable[3][3] = {{5, 6, 7}, {4, -1, 0}, {3, 2, 1}};  // [dy + 1][dx + 1]
    return kTable[dy + 1][dx + 1];
}
// The move codes as steps.
constexpr int32_t kMoveX[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
// Entry 0 is only a filler, since MoveCode returns 1 to 8.
constexpr int32_t kMoveY[9] = {0, 1, 0, -1, -1, -1, 0, 1, 1};

// Indexed by the turn in steps of 45 degrees; the 0 at the end of both tables rules out a full
// reversal.
constexpr double kBase[5] = {1, 1, 0.75, 0.5, 0};
constexpr double kFavoured[5] = {1.5, 1.5, 1.13, 0.75, 0};

// Favoured neighbour indexes by side and direction flag.
constexpr int32_t kFavouredSteps[4][2][4] = {
    {{0, 7, 6, 5}, {2, 3, 4, 5}},  // left: backward up-left, up, up-right, right; forward down-left, down, down-right, right
    {{0, 1, 2, 7}, {6, 5, 4, 7}},  // bottom: up-left, left, down-left, up / up-right, right, down-right, up
    {{0, 7, 6, 1}, {2, 3, 4, 1}},  // right: ... left
    {{0, 1, 2, 3}, {6, 5, 4, 3}},  // top: ... down
};

inline uint8_t At(const OnxipImageInfo& image, int32_t x, int32_t y) {
    return static_cast<const uint8_t*>(image.data)[static_cast<size_t>(y) * image.bytesPerLine + x];
}

// The line's column at a row (a vertical line's x); false for a flat line.
bool ColumnAt(const DocLine& line, int32_t y, double* x) {
    if (line.vertical) {
        *x = line.x;
        return true;
    }
    if (line.slope == 0) return false;
    *x = (-y - line.intercept) / line.slope;
    // A slope very close to 0 can overflow the division, and such a line has no usable column
    // either.
    return std::isfinite(*x);
}

}  // namespace

// Two equal points give 8, so a walk without a known heading starts as if it had been moving down.
int32_t MoveCode(const EdgePoint& a, const EdgePoint& b) {
    const int32_t dx = b.x - a.x, dy = b.y - a.y;
    if (dx > 0) return dy > 0 ? 1 : dy == 0 ? 2 : 3;
    if (dx == 0) return dy < 0 ? 4 : 8;
    return dy < 0 ? 5 : dy == 0 ? 6 : 7;
}

int32_t LocalContrast(const OnxipImageInfo& image, int32_t x, int32_t y) {
    const auto w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
    // The bounds are tested before At reads the pixel, which does no check of its own.
    if (x < 0 || y < 0 || x >= w || y >= h || At(image, x, y) < 16) return -1;
    const bool rows = y > 0 && y < h - 1, columns = x > 0 && x < w - 1;
    int32_t best = -1;
    const auto pair = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        const int32_t a = At(image, x1, y1), b = At(image, x2, y2);
        // One of the two values must be dark for the pair to count: 30 against 200 gives 170,
        // while 60 against 200 is skipped.
        if (a > 40 && b > 40) return;
        const int32_t d = std::abs(a - b);
        if (d > best) best = d;
    };
    if (rows) pair(x, y - 1, x, y + 1);
    if (rows && columns) pair(x - 1, y - 1, x + 1, y + 1);
    if (columns) pair(x - 1, y, x + 1, y);
    if (rows && columns) pair(x + 1, y - 1, x - 1, y + 1);
    return best;
}

double DirectionWeight(int32_t side, int32_t forward, int32_t moveCode, int32_t neighbour) {
    const int32_t a = Octant(kNeighbourX[neighbour], kNeighbourY[neighbour]);
    const int32_t b = Octant(kMoveX[moveCode], kMoveY[moveCode]);
    int32_t d = std::abs(a - b);
    // Octants wrap around: from 0 (right) to 7 (up-right) the difference is 7, but the turn is one
    // step of 45 degrees.
    if (d > 4) d = 8 - d;
    const int32_t* favoured = kFavouredSteps[side & 3][forward ? 1 : 0];
    for (int32_t k = 0; k < 4; ++k)
        if (favoured[k] == neighbour) return kFavoured[d];
    return kBase[d];
}

bool PickNeighbour(const OnxipImageInfo& image, const EdgePoint& current, int32_t side, int32_t moveCode,
                   int32_t forward, const EdgeList& work, EdgeList::const_iterator target, EdgePoint* best) {
    int32_t bestScore = -1;
    for (int32_t n = 0; n < 8; ++n) {
        const int32_t x = current.x + kNeighbourX[n], y = current.y + kNeighbourY[n];
        // Points just walked are not walked again.
        bool visited = false;
        // Steps already taken sit right before target, so the search runs backward from there.
        auto it = target;
        for (int32_t k = 0; k < 32 && it != work.begin(); ++k) {
            --it;
            if (it == work.begin()) break;
            if (it->x == x && it->y == y) {
                visited = true;
                break;
            }
        }
        if (visited) continue;
        const int32_t contrast = LocalContrast(image, x, y);
        // The product is truncated, and a contrast of -1 gives 0 or -1; the final test for a score
        // above 0 therefore rejects both missing and negligible contrast.
        const auto score = static_cast<int32_t>(DirectionWeight(side, forward, moveCode, n) * contrast);
        if (score > bestScore) {
            bestScore = score;
            *best = EdgePoint{x, y, current.state};
        }
    }
    return bestScore > 0;
}

bool IsDeviationPlausible(const DocLine lines[4], int32_t side, const EdgeList& work, int32_t dpi) {
    const DocLine& line = lines[side];
    const double p = dpi / 25.4;
    // At 300 dpi this is 472 pixels.
    const auto limit = static_cast<int32_t>(p * 40 + 0.5);
    for (const EdgePoint& e : work) {
        if (DistanceToDocLine(line, e.x, e.y) > limit) return false;
        double lx;
        switch (side) {
        case kSideLeft:
            if (ColumnAt(line, e.y, &lx) && e.x < static_cast<int32_t>(lx) - 1) return false;
            break;
        case kSideRight:
            if (ColumnAt(line, e.y, &lx) && e.x > static_cast<int32_t>(lx) + 1) return false;
            break;
        case kSideBottom:
            // A line's row is -(slope * x + intercept). A level bottom side at row 500 has
            // intercept -500, so row 501 still passes and 502 fails.
            if (!line.vertical && e.y > 1 - static_cast<int32_t>(line.slope * e.x + line.intercept)) return false;
            break;
        default:
            if (!line.vertical && e.y < -1 - static_cast<int32_t>(line.slope * e.x + line.intercept)) return false;
            break;
        }
    }
    return true;
}

bool TraceContour(const DocLine lines[4], const OnxipImageInfo& image, int32_t side, EdgeList* work,
                  const EdgePoint& previous, int32_t forward, bool plausibility) {
    if (work->empty()) return true;
    if (plausibility && !IsDeviationPlausible(lines, side, *work, image.dpi)) return false;
    EdgePoint cur = work->front();
    EdgePoint prev = previous;
    for (auto target = std::next(work->begin()); target != work->end(); ++target) {
        const double dx = target->x - cur.x, dy = target->y - cur.y;
        // The walk may take eight times the straight distance: a target 3 columns and 4 rows away
        // allows 40 steps. This bounds a walk that circles without arriving, and coinciding points
        // give 0 and fail.
        const int32_t limit = 8 * static_cast<int32_t>(std::sqrt(dx * dx + dy * dy) + 0.5);
        if (limit == 0) return false;
        bool arrived = false;
        for (int32_t steps = 0; steps < limit && !arrived;) {
            EdgePoint next;
            if (!PickNeighbour(image, cur, side, MoveCode(prev, cur), forward, *work, target, &next)) return false;
            next.state = 1;
            work->insert(target, next);
            ++steps;
            const int32_t ax = std::abs(next.x - target->x), ay = std::abs(next.y - target->y);
            // Arrival means standing next to the target, not on it, because the target is already
            // in the list.
            if (ax <= 1 && ay <= 1 && (ax | ay) != 0) {
                arrived = true;
                // The last step becomes the previous point and the target the current one, so the
                // heading carries over into the next stretch.
                prev = next;
            } else {
                prev = cur;
                cur = next;
            }
        }
        if (!arrived) return false;
        target->state = 1;
        cur = *target;
    }
    return true;
}

}  // namespace advanced
