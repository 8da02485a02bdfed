/*
 * Pushes the found document sides out to where content ends, shifts sides by the crop margins and
 * describes the resulting rectangle. Lines live in a system whose y grows upward, so an image row
 * is a negated y. In the push and margin code the array index is the side's role: left, bottom,
 * right, top. CheckDocumentTabs sorts the caller's lines into that order, runs the pushes on a
 * copy and writes the outcome back in the caller's order. The pushes edit one array in place, so a
 * later push samples between neighbours that earlier ones have moved.
 */
#include "plugins/OnxipDeskewCropping/gorbcrop/TabsAndMargins.h"

#include "plugins/OnxipDeskewCropping/gorbcrop/Conversions.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/LineGeometry.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/SideCompletion.h"

#include <algorithm>
#include <cmath>

namespace gorbcrop {

namespace {

// The line with the side's slope through the image corner beyond it.
LineRecord OuterBound(int32_t role, const LineRecord& side, const WorkImage& work) {
    // The corner is chosen so that the bound touches the image there and runs outside it
    // elsewhere. A left side of slope 2 goes through (0, 0): one row down, at y = -1, it is at x =
    // -0.5, already off the image.
    const double right = work.width - 1, bottom = -(work.height - 1.0);
    switch (role) {
    case kSideLeft:
        if (side.vertical) return VerticalLine(0);
        return ParallelThrough(side, 0, side.slope > 0 ? 0 : bottom);
    case kSideRight:
        if (side.vertical) return VerticalLine(right);
        return ParallelThrough(side, right, side.slope > 0 ? bottom : 0);
    case kSideTop:
        return ParallelThrough(side, side.slope >= 0 ? 0 : right, 0);
    default:
        return ParallelThrough(side, side.slope >= 0 ? right : 0, bottom);
    }
}

// The one number that moves a line parallel to itself, so the bisection can treat vertical and
// sloped sides alike.
double Position(const LineRecord& line) { return line.vertical ? line.x : line.intercept; }

LineRecord AtPosition(const LineRecord& line, double position) {
    LineRecord out = line;
    (line.vertical ? out.x : out.intercept) = position;
    return out;
}

// Bisection between the side and the image border: the outermost line that
// still crosses content between the two neighbouring sides.
void PushSideOut(int32_t role, uint32_t* profile, const WorkImage& work, LineRecord sides[4], int32_t* gradient,
                 int32_t n) {
    LineRecord& side = sides[role];
    const bool leftOrRight = role == kSideLeft || role == kSideRight;
    const LineRecord& endA = leftOrRight ? sides[kSideTop] : sides[kSideLeft];
    const LineRecord& endB = leftOrRight ? sides[kSideBottom] : sides[kSideRight];
    double outer = Position(OuterBound(role, side, work));
    double inner = Position(side);
    // The inner end is the last line that crossed content and the outer end the last that did not;
    // the loop stops when they are less than 1 apart. From 100 towards 0 that takes 7 halvings. If
    // no candidate crosses content, inner keeps its first value and the side stays where it was.
    while (std::fabs(outer - inner) >= 1) {
        const LineRecord candidate = AtPosition(side, (outer + inner) / 2);
        Point a, b;
        Intersect(&a, candidate, endA);
        Intersect(&b, candidate, endB);
        // A left or right side is sampled over rows, hence the negated y; the others over columns.
        // The neighbours may be met in either order, so min and max sort the range, and the 16
        // extra pixels catch content just past a corner.
        const int32_t u = leftOrRight ? -a.y : a.x, v = leftOrRight ? -b.y : b.x;
        if (LineCrossesContent(work, candidate, std::min(u, v) - 16, std::max(u, v) + 16, profile, gradient, n))
            inner = Position(candidate);
        else
            outer = Position(candidate);
    }
    side = AtPosition(side, inner);
}

// The distance of a side from the origin, negated for a falling side with a
// positive intercept.
double SignedOriginDistance(const LineRecord& line) {
    // The sign tells on which side of the origin a falling line passes, so a side pushed across
    // the origin counts with its whole move instead of the two distances cancelling out.
    const double d = PointLineDistance(0, 0, line);
    return !line.vertical && line.slope < 0 && line.intercept > 0 ? -d : d;
}

void PushAll(uint32_t* profile, const WorkImage& work, LineRecord sides[4], int32_t* gradient, int32_t n) {
    // Left and right go first, between the top and bottom as they stand; top and bottom are then
    // sampled between the moved left and right.
    PushLeftSideOut(profile, work, sides, gradient, n);
    PushRightSideOut(profile, work, sides, gradient, n);
    PushTopSideOut(profile, work, sides, gradient, n);
    PushBottomSideOut(profile, work, sides, gradient, n);
}

}  // namespace

void PushLeftSideOut(uint32_t* profile, const WorkImage& work, LineRecord sides[4], int32_t* gradient, int32_t n) {
    PushSideOut(kSideLeft, profile, work, sides, gradient, n);
}

void PushRightSideOut(uint32_t* profile, const WorkImage& work, LineRecord sides[4], int32_t* gradient, int32_t n) {
    PushSideOut(kSideRight, profile, work, sides, gradient, n);
}

void PushTopSideOut(uint32_t* profile, const WorkImage& work, LineRecord sides[4], int32_t* gradient, int32_t n) {
    PushSideOut(kSideTop, profile, work, sides, gradient, n);
}

void PushBottomSideOut(uint32_t* profile, const WorkImage& work, LineRecord sides[4], int32_t* gradient,
                       int32_t n) {
    PushSideOut(kSideBottom, profile, work, sides, gradient, n);
}

int32_t CheckDocumentTabs(TabCheckRequest* request, const WorkImage& work) {
    LineRecord roles[4];
    std::copy(request->current, request->current + 4, roles);
    // The aligned lines serve to find which current line plays which role. The loop after
    // MatchLines overwrites them with the unaltered current lines, so the alignment itself does
    // not reach the result.
    AlignRectangle(roles);
    int32_t index[4];
    MatchLines(request->current, roles, index);
    for (int32_t k = 0; k < 4; ++k) roles[k] = request->current[index[k]];
    LineRecord before[4];
    std::copy(roles, roles + 4, before);

    PushAll(request->profile, work, roles, request->gradient, request->n);
    // A provisional side may lie inside the document, so the first pass can sample left and right
    // over too short a range. The second pass repeats them between the pushed top and bottom.
    const bool* missing = Engine().sideMissing;
    if (missing[0] || missing[1] || missing[2] || missing[3])
        PushAll(request->profile, work, roles, request->gradient, request->n);

    std::copy(request->current, request->current + 4, request->out);
    // At 200 dpi, about 7.87 pixels per mm, a side has to move more than 15.7 pixels; smaller
    // moves are dropped and the side keeps its old place.
    const double limit = 2 * Engine().pixelsPerMm;
    int32_t moved = 0;
    for (int32_t k = 0; k < 4; ++k) {
        if (std::fabs(SignedOriginDistance(roles[k]) - SignedOriginDistance(before[k])) > limit) {
            request->out[index[k]] = roles[k];
            moved = 1;
        } else {
            request->out[index[k]] = before[k];
        }
    }
    return moved;
}

void ApplyMargins(LineRecord sides[4], int32_t resolution, uint32_t firstWord, uint32_t secondWord) {
    // The casts make the halves signed: 0xFFF6 becomes -10, a margin of 1 mm outward.
    const int16_t tenths[4] = {static_cast<int16_t>(firstWord & 0xFFFF), static_cast<int16_t>(firstWord >> 16),
                               static_cast<int16_t>(secondWord & 0xFFFF), static_cast<int16_t>(secondWord >> 16)};
    for (int32_t k = 0; k < 4; ++k) {
        LineRecord& l = sides[k];
        // A tenth of a millimetre is 1/254 inch, so 50 at 300 dpi gives 59.06 pixels.
        const double m = tenths[k] * static_cast<double>(resolution) / 254.0;
        if (l.vertical) {
            if (k == kSideLeft) l.x += m;
            if (k == kSideRight) l.x -= m;
        } else if (l.slope == 0) {
            l.intercept += k == kSideBottom ? m : -m;
        } else {
            // Moving a sloped line by m at right angles changes its intercept by m / cos(slope
            // angle). For slope 0.75 the cosine is 0.8, so m = 8 needs an intercept change of 10.
            const double e = m / std::sin(kGorbPi / 2 - std::fabs(std::atan(l.slope)));
            // Raising the intercept moves a falling line to the right but a rising one to the
            // left, so the inward sign for left and right depends on the slope.
            const bool falling = TruncToInt(l.slope) <= 0;
            switch (k) {
            case kSideLeft: l.intercept += falling ? e : -e; break;
            case kSideBottom: l.intercept += e; break;
            case kSideRight: l.intercept += falling ? -e : e; break;
            default: l.intercept -= e; break;
            }
        }
    }
}

void DescribeCropRectangle(const LineRecord sides[4], GorbCropRect* out, double angle) {
    Point corner[4], turned[4];
    Intersect(&corner[0], sides[kSideTop], sides[kSideLeft]);
    Intersect(&corner[1], sides[kSideLeft], sides[kSideBottom]);
    Intersect(&corner[2], sides[kSideBottom], sides[kSideRight]);
    Intersect(&corner[3], sides[kSideRight], sides[kSideTop]);
    const double c = std::cos(angle), s = std::sin(angle);
    for (int32_t k = 0; k < 4; ++k) {
        // The turn is done with y upward and the sign flipped afterwards, so the turned corners
        // are in rows for the sorting below.
        turned[k].x = RoundHalfAway(corner[k].x * c - corner[k].y * s);
        turned[k].y = -RoundHalfAway(corner[k].x * s + corner[k].y * c);
    }
    int32_t order[4];
    SortCornerOrder(turned, order);
    out->width = turned[order[2]].x - turned[order[0]].x;
    out->height = turned[order[2]].y - turned[order[0]].y;
    int32_t* slot[4] = {out->topLeft, out->bottomLeft, out->bottomRight, out->topRight};
    // The order comes from the turned corners, but the coordinates written are those of the
    // unturned page.
    for (int32_t k = 0; k < 4; ++k) {
        slot[k][0] = corner[order[k]].x;
        slot[k][1] = -corner[order[k]].y;
    }
    out->angleDegrees = angle * 180 / kGorbPi;
}

}  // namespace gorbcrop
