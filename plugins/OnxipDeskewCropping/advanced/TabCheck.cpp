/*
 * Pushes four side lines outward until a probe parallel to the side meets only background, then
 * reports which of them moved far. CheckTabs sorts the lines into side order in a work array and
 * runs the four pushes on it. Each push bisects between the side and a limit at the image border
 * and asks ProbeSide at every middle position. Pushes read their neighbours from the same work
 * array, so their order affects the result, and each probe reuses the caller's profile and
 * gradient buffers.
 */
#include "plugins/OnxipDeskewCropping/advanced/TabCheck.h"

#include "plugins/OnxipDeskewCropping/advanced/LineGeometry.h"
#include "plugins/OnxipDeskewCropping/advanced/PageSides.h"
#include "plugins/OnxipDeskewCropping/advanced/ScanLineEdges.h"
#include "plugins/OnxipDeskewCropping/advanced/SideCompletion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace advanced {

namespace {

constexpr int32_t kTabCheckWiden = 16;
constexpr int32_t kInset = 2;  // positions dropped at an end cut by the image

// The position a push moves: x of a vertical side, else the intercept.
double& PositionOf(DocLine& l) { return l.vertical ? l.x : l.intercept; }

// The outer limit of a side at the image border (background side).
double OuterLimit(Side side, const DocLine& l, double w, double h) {
    // Line ordinates grow upward while rows grow downward, so row r lies at -r. Each slanted limit
    // touches the image at one corner only: with w = 101, h = 201 and slope 2 the right limit is
    // -200 - 2 * 100 = -400, which at column 100 gives -200, the last row.
    const double s = l.slope;
    switch (side) {
    case kLeft:
        if (l.vertical) return 0;
        return s > 0 ? 0 : -(h - 1);
    case kRight:
        if (l.vertical) return w - 1;
        return s > 0 ? -(h - 1) - s * (w - 1) : -s * (w - 1);
    case kTop: return s >= 0 ? 0 : -s * (w - 1);
    default: return s >= 0 ? -(h - 1) - s * (w - 1) : -(h - 1);
    }
}

void Push(Side side, const OnxipImageInfo& image, DocLine work[4], int32_t* profile, int32_t* gradient, int32_t t) {
    DocLine& l = work[side];
    // Top and bottom sides are never vertical in a found rectangle.
    if (l.vertical && (side == kTop || side == kBottom)) return;
    const bool leftOrRight = side == kLeft || side == kRight;
    const DocLine& first = leftOrRight ? work[kBottom] : work[kLeft];
    const DocLine& second = leftOrRight ? work[kTop] : work[kRight];
    // inner is the start or the last position with content, outer the limit or the last background
    // position. From 100 toward 0 the probe at 50 shows background, so outer becomes 50; the one
    // at 75 shows content, so inner becomes 75. The start itself is not probed, and a side without
    // content further out ends where it began.
    double inner = PositionOf(l);
    double outer = OuterLimit(side, l, image.width, image.height);
    DocLine probe = l;
    while (std::fabs(outer - inner) >= 1) {
        const double middle = (inner + outer) / 2;
        PositionOf(probe) = middle;
        if (ProbeSide(probe, first, image, profile, gradient, t, second))
            outer = middle;
        else
            inner = middle;
    }
    PositionOf(l) = inner;
}

// Distance of a line from the image origin, negative for a falling line
// above it.
double SignedDistance(const DocLine& l) {
    const double d = DistanceToDocLine(l, 0, 0);
    return !l.vertical && l.slope < 0 && l.intercept > 0 ? -d : d;
}

}  // namespace

bool ProbeSide(const DocLine& probe, const DocLine& firstNeighbour, const OnxipImageInfo& image, int32_t* profile,
               int32_t* gradient, int32_t, const DocLine& secondNeighbour) {
    const bool steep = IsSteep(probe);
    const LinePoint a = IntersectLines(probe, firstNeighbour);
    const LinePoint b = IntersectLines(probe, secondNeighbour);
    const int32_t pa = steep ? -a.Y : a.X, pb = steep ? -b.Y : b.X;
    const int32_t from = std::min(pa, pb) - kTabCheckWiden, to = std::max(pa, pb) + kTabCheckWiden;
    // SampleLineProfile overwrites both values with the ends it really sampled; from and to keep
    // the request, so that a cut end can be recognised below.
    int32_t start = from, end = to;
    SampleLineProfile(probe, image, &end, &start, profile);
    // A probe that samples nothing counts as background, which makes Push move its outer bound
    // inward.
    if (start < 0) return true;
    BuildGradient(profile, start, end, gradient);
    // A request from -10 that comes back as 1 is judged from 3; an end returned unchanged is
    // judged in full.
    const int32_t first = start == from ? start : start + kInset;
    const int32_t last = end == to ? end : end - kInset;
    if (first > last) return true;
    return IsBackgroundProfile(gradient, profile, first, last);
}

void PushSideLeft(const OnxipImageInfo& image, DocLine work[4], int32_t* profile, int32_t* gradient, int32_t t) {
    Push(kLeft, image, work, profile, gradient, t);
}
void PushSideRight(const OnxipImageInfo& image, DocLine work[4], int32_t* profile, int32_t* gradient, int32_t t) {
    Push(kRight, image, work, profile, gradient, t);
}
void PushSideTop(const OnxipImageInfo& image, DocLine work[4], int32_t* profile, int32_t* gradient, int32_t t) {
    Push(kTop, image, work, profile, gradient, t);
}
void PushSideBottom(const OnxipImageInfo& image, DocLine work[4], int32_t* profile, int32_t* gradient, int32_t t) {
    Push(kBottom, image, work, profile, gradient, t);
}

bool CheckTabs(DocLine tabLines[4], int32_t* profile, const OnxipImageInfo& image, int32_t* gradient, int32_t t,
               const DocLine lines[4], int32_t count) {
    // 1-2. The sides in side order, matched against their outer rectangle.
    DocLine rectangle[4];
    std::copy(lines, lines + 4, rectangle);
    MakeRectangle(rectangle, false);
    int32_t match[4];
    // match[i] is the index in lines of the line that takes side i. The results go back through
    // it, so tabLines keeps the caller's order.
    MatchSides(match, rectangle, lines);
    DocLine work[4];
    for (int32_t i = 0; i < 4; ++i) work[i] = lines[match[i]];

    // 3. Two perpendicular sides found: their seeds need a second round.
    const bool twoPerpendicular =
        count == 2 && std::fabs(LineAngle(lines[0]) - LineAngle(lines[1])) > std::numbers::pi / 4;
    // In the first round left and right are probed between top and bottom sides not yet pushed;
    // the second round probes them again over the span between the moved ones.
    for (int32_t round = 0; round < (twoPerpendicular ? 2 : 1); ++round) {
        PushSideLeft(image, work, profile, gradient, t);
        PushSideRight(image, work, profile, gradient, t);
        PushSideTop(image, work, profile, gradient, t);
        PushSideBottom(image, work, profile, gradient, t);
    }

    // 4. Sides that moved more than 2 mm.
    const double limit = 2 * image.dpi / 25.4;
    bool tab = false;
    for (int32_t i = 0; i < 4; ++i) {
        const DocLine& before = lines[match[i]];
        // At 254 dpi the limit is 20 pixels; a smaller move is dropped and the line goes out at
        // its old position.
        if (std::fabs(SignedDistance(work[i]) - SignedDistance(before)) > limit) {
            tabLines[match[i]] = work[i];
            tab = true;
        } else {
            tabLines[match[i]] = before;
        }
    }
    return tab;
}

}  // namespace advanced
