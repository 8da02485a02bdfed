/*
 * Works on lines stored either as a vertical at X or as slope and intercept, with Y equal to minus
 * the row. Parallel and perpendicular constructions, crossing points and distances form the base;
 * ordering, corner finding, rectangle alignment and matching of side sets build on them. Vertical
 * and flat lines are tested before the general formulas, which would otherwise divide by a zero
 * slope. Routines that return four sides by role finish with the order left, bottom, right, top.
 */
#include "plugins/OnxipDeskewCropping/gorbcrop/LineGeometry.h"

#include "plugins/OnxipDeskewCropping/gorbcrop/Conversions.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"

#include <cmath>
#include <utility>

namespace gorbcrop {

namespace {

constexpr double kLineGeometryDegree = kGorbPi / 180.0;

// Distance of a point given in line coordinates.
double DistanceOfLinePoint(const Point& p, const LineRecord& line) { return PointLineDistance(p.x, -p.y, line); }

// The distance MatchLines compares: |X|, |intercept| or the origin's
// perpendicular distance.
double OriginDistance(const LineRecord& line) {
    if (line.vertical) return std::fabs(line.x);
    if (line.slope == 0) return std::fabs(line.intercept);
    return PointLineDistance(0, 0, line);
}

// Angle MatchLines compares: pi/2 vertical, 0 flat, else atan of the slope.
double MatchAngle(const LineRecord& line) {
    if (line.vertical) return kGorbPi / 2;
    if (line.slope == 0) return 0;
    return std::atan(line.slope);
}

}  // namespace

bool IsSteep(const LineRecord& line) { return line.vertical || std::fabs(line.slope) > 1.0; }

bool IsFlat(const LineRecord& line) { return !line.vertical && line.slope == 0; }

// The sign flips as a line passes through vertical: tilts of one degree either way give about 89
// and -89 degrees. Callers comparing nearly vertical lines therefore use the absolute value.
double LineAngle(const LineRecord& line) { return line.vertical ? kGorbPi / 2 : std::atan(line.slope); }

LineRecord VerticalLine(double x) {
    LineRecord l{};
    l.vertical = 1;
    l.x = x;
    return l;
}

LineRecord SlopedLine(double slope, double intercept) {
    LineRecord l{};
    l.slope = slope;
    l.intercept = intercept;
    return l;
}

LineRecord ParallelThrough(const LineRecord& reference, double x, double y) {
    if (reference.vertical) return VerticalLine(x);
    if (reference.slope == 0) return SlopedLine(0, y);
    return SlopedLine(reference.slope, y - reference.slope * x);
}

LineRecord PerpendicularThrough(const LineRecord& reference, double x, double y) {
    if (reference.vertical) return SlopedLine(0, y);
    if (reference.slope == 0) return VerticalLine(x);
    // Perpendicular slopes multiply to -1. A reference slope of 0.5 through (10, -20) gives slope
    // -2 and intercept -20 + 20 = 0.
    const double p = -1.0 / reference.slope;
    return SlopedLine(p, y - p * x);
}

void Intersect(Point* out, const LineRecord& a, const LineRecord& b) {
    double x, y;
    if (a.vertical) {
        x = a.x;
        y = b.slope * x + b.intercept;
    } else if (a.slope == 0) {
        y = a.intercept;
        x = b.vertical ? b.x : (a.intercept - b.intercept) / b.slope;
    } else if (b.vertical) {
        x = b.x;
        y = a.slope * x + a.intercept;
    } else {
        // Equates the two line equations. Slope 0.5 with intercept -100 and slope -2 with
        // intercept 0 meet at x = 100 / 2.5 = 40 and y = -80.
        x = (b.intercept - a.intercept) / (a.slope - b.slope);
        y = b.intercept + b.slope * x;
    }
    out->x = RoundHalfAway(x);
    out->y = RoundHalfAway(y);
}

// The point comes as an image row, so it is negated to match the line: row 80 against a flat line
// with intercept -50 is 30 away. For sloped lines the foot is a rounded crossing point, so the
// result can differ from the exact distance by a fraction of a unit.
double PointLineDistance(double x, double row, const LineRecord& line) {
    if (line.vertical) return std::fabs(x - line.x);
    if (line.slope == 0) return std::fabs(-row - line.intercept);
    const LineRecord normal = PerpendicularThrough(line, x, -row);
    Point foot;
    Intersect(&foot, normal, line);
    const double dx = foot.x - x, dy = foot.y + row;
    return std::sqrt(dx * dx + dy * dy);
}

void LineNormalForm(const LineRecord& line, double* distance, double* angleDegrees) {
    if (line.vertical) {
        *distance = line.x;
        *angleDegrees = 0;
    } else if (line.slope == 0) {
        *distance = std::fabs(line.intercept);
        *angleDegrees = line.intercept >= 0 ? 90 : -90;
    } else {
        *distance = PointLineDistance(0, 0, line);
        *angleDegrees = std::atan(-1.0 / line.slope) / kLineGeometryDegree;
        // The arctangent yields only angles between -90 and 90. A falling line with a negative
        // intercept has its normal in the third quadrant: slope -1 and intercept -100 give 45,
        // corrected to -135.
        if (line.slope < 0 && line.intercept < 0) *angleDegrees -= 180;
    }
}

void OrderLines(LineRecord lines[4]) {
    int32_t vertical[2], horizontal[2];
    int32_t nv = 0, nh = 0;
    for (int32_t i = 0; i < 4; ++i)
        if (nv < 2 && IsSteep(lines[i])) vertical[nv++] = i;
    // Takes whatever was not chosen as steep, so a third steep side lands here. With one steep
    // side and three others, the last of the three is dropped.
    for (int32_t i = 0; i < 4 && nh < 2; ++i)
        if (!(nv > 0 && vertical[0] == i) && !(nv > 1 && vertical[1] == i)) horizontal[nh++] = i;
    LineRecord out[4] = {};
    if (nh == 2) {
        // Y is minus the row, so the smaller intercept lies lower in the image: -900 is below
        // -100.
        const bool firstIsBottom = lines[horizontal[0]].intercept <= lines[horizontal[1]].intercept;
        // On equal intercepts the earlier one is the bottom.
        const bool swap = !firstIsBottom;
        out[kSideBottom] = lines[horizontal[swap ? 1 : 0]];
        out[kSideTop] = lines[horizontal[swap ? 0 : 1]];
    } else if (nh == 1) {
        out[kSideBottom] = lines[horizontal[0]];
    }
    // Column where a side crosses row 0, used to tell left from right. Steep lines have a nonzero
    // slope, so the division holds: slope -4 and intercept 400 cross at 100.
    const auto crossAtZero = [](const LineRecord& l) { return l.vertical ? l.x : -l.intercept / l.slope; };
    if (nv == 2) {
        const bool swap = crossAtZero(lines[vertical[1]]) < crossAtZero(lines[vertical[0]]);
        out[kSideLeft] = lines[vertical[swap ? 1 : 0]];
        out[kSideRight] = lines[vertical[swap ? 0 : 1]];
    } else if (nv == 1) {
        // A single steep side is filed as left, just as a single other side is filed as bottom
        // above, wherever it lies in the image.
        out[kSideLeft] = lines[vertical[0]];
    }
    for (int32_t i = 0; i < 4; ++i) lines[i] = out[i];
}

// The partner is the first later side on the same side of the steepness limit. For sides in role
// order the points come out as bottom-left, top-left, bottom-right, top-right. That is not a walk
// around the outline, so a caller needing one must sort them.
bool CalcCornerPoints(const LineRecord lines[4], Point points[4]) {
    const bool steep = IsSteep(lines[0]);
    int32_t partner = -1;
    for (int32_t k = 1; k < 4 && partner < 0; ++k)
        if (IsSteep(lines[k]) == steep) partner = k;
    if (partner < 0) return false;
    int32_t others[2], n = 0;
    for (int32_t k = 1; k < 4; ++k)
        if (k != partner) others[n++] = k;
    Intersect(&points[0], lines[0], lines[others[0]]);
    Intersect(&points[1], lines[0], lines[others[1]]);
    Intersect(&points[2], lines[partner], lines[others[0]]);
    Intersect(&points[3], lines[partner], lines[others[1]]);
    return true;
}

void AlignRectangle(LineRecord lines[4]) {
    const LineRecord& side0 = lines[0];
    const double a0 = std::fabs(LineAngle(side0));
    // Near the axes, parallel sides may read 89 and -89 degrees, so absolute angles are compared.
    // At a clear tilt this would confuse perpendicular sides: 40 and -50 degrees look only 10
    // apart, so between 15 and 75 degrees the sign is kept.
    const bool signedAngles = !side0.vertical && a0 > 15 * kLineGeometryDegree && a0 < 75 * kLineGeometryDegree;
    const auto angle = [&](const LineRecord& l) {
        const double a = LineAngle(l);
        return signedAngles ? a : std::fabs(a);
    };
    int32_t partner = 1;
    double best = std::fabs(angle(lines[1]) - angle(side0));
    for (int32_t k = 2; k < 4; ++k) {
        const double d = std::fabs(angle(lines[k]) - angle(side0));
        if (d < best) {
            best = d;
            partner = k;
        }
    }
    int32_t o[2], n = 0;
    for (int32_t k = 1; k < 4; ++k)
        if (k != partner) o[n++] = k;
    Point c0a, c0b, cpa, cpb;
    Intersect(&c0a, side0, lines[o[0]]);
    Intersect(&c0b, side0, lines[o[1]]);
    Intersect(&cpa, lines[partner], lines[o[0]]);
    Intersect(&cpb, lines[partner], lines[o[1]]);

    const auto fartherFrom = [](const LineRecord& from, const Point& p, const Point& q) {
        return DistanceOfLinePoint(q, from) > DistanceOfLinePoint(p, from) ? q : p;
    };
    // Each new side passes through the outer of two corners, so the rectangle encloses the old
    // shape: the partner's corner farther from side 0, then for each cross side its corner farther
    // from the opposite cross side.
    const Point pFar = fartherFrom(side0, cpa, cpb);
    const Point aFar = fartherFrom(lines[o[1]], c0a, cpa);
    const Point bFar = fartherFrom(lines[o[0]], c0b, cpb);
    LineRecord out[4];
    out[0] = side0;
    out[1] = ParallelThrough(side0, pFar.x, pFar.y);
    out[2] = PerpendicularThrough(side0, aFar.x, aFar.y);
    out[3] = PerpendicularThrough(side0, bFar.x, bFar.y);
    for (int32_t k = 0; k < 4; ++k) lines[k] = out[k];
    // Reordering may move the reference side away from index 0, so callers should look sides up by
    // role afterwards.
    OrderLines(lines);
}

// Splits both sets into two pairs, the sides along b's side 0 and the rest, then assigns within
// each pair by distance from the origin. Each side of a is used exactly once, so index is a
// permutation of 0 to 3.
void MatchLines(const LineRecord a[4], const LineRecord b[4], int32_t index[4]) {
    double angA[4], angB[4], distA[4], distB[4];
    for (int32_t k = 0; k < 4; ++k) {
        angA[k] = MatchAngle(a[k]);
        angB[k] = MatchAngle(b[k]);
        distA[k] = OriginDistance(a[k]);
        distB[k] = OriginDistance(b[k]);
    }
    const double b0 = std::fabs(angB[0]);
    const bool nearAxis = b0 > 78.75 * kLineGeometryDegree || b0 < 11.25 * kLineGeometryDegree;
    const auto diff = [&](double other) { return nearAxis ? b0 - std::fabs(other) : std::fabs(angB[0] - other); };

    int32_t partner = 1;
    for (int32_t k = 2; k < 4; ++k)
        if (diff(angB[k]) < diff(angB[partner])) partner = k;
    int32_t cand[4], nc = 0;
    bool used[4] = {};
    for (int32_t k = 0; k < 4 && nc < 2; ++k)
        if (diff(angA[k]) < 45 * kLineGeometryDegree) {
            cand[nc++] = k;
            used[k] = true;
        }
    // A set without two sides of the same direction still maps one to one.
    for (int32_t k = 0; k < 4 && nc < 2; ++k)
        if (!used[k]) {
            cand[nc++] = k;
            used[k] = true;
        }
    int32_t otherA[2], na = 0, otherB[2], nb = 0;
    for (int32_t k = 0; k < 4; ++k)
        if (!used[k]) otherA[na++] = k;
    for (int32_t k = 1; k < 4; ++k)
        if (k != partner) otherB[nb++] = k;

    // Around 45 degrees, two parallel sides can lie on opposite sides of the origin at equal
    // distance: slope 1 with intercepts 100 and -100 gives about 71 for both. Carrying the
    // intercept's sign into the distance separates them as 71 and -71.
    if (b0 > 33.75 * kLineGeometryDegree && b0 < 56.25 * kLineGeometryDegree) {
        for (int32_t k = 0; k < 4; ++k) {
            if (!a[k].vertical && a[k].slope != 0 && a[k].intercept < 0) distA[k] = -distA[k];
            if (!b[k].vertical && b[k].slope != 0 && b[k].intercept < 0) distB[k] = -distB[k];
        }
    }
    // The closer of two, the second on ties.
    const auto closer = [&](int32_t first, int32_t second, double target) {
        return std::fabs(distA[first] - target) < std::fabs(distA[second] - target) ? first : second;
    };
    const int32_t pick0 = closer(cand[0], cand[1], distB[0]);
    index[0] = pick0;
    // The choice for side 0 decides the pair; the partner takes the remaining side without a
    // distance test of its own.
    index[partner] = pick0 == cand[0] ? cand[1] : cand[0];
    const int32_t pickOther = closer(otherA[0], otherA[1], distB[otherB[0]]);
    index[otherB[0]] = pickOther;
    index[otherB[1]] = pickOther == otherA[0] ? otherA[1] : otherA[0];
}

void TranslateLines(LineRecord lines[4], int32_t dx, int32_t dy) {
    for (int32_t k = 0; k < 4; ++k) {
        LineRecord& l = lines[k];
        if (l.vertical)
            l.x -= dx;
        else if (l.slope == 0)
            l.intercept -= dy;
        else
            l.intercept = std::trunc(l.intercept - 0.5) - dy + dx * l.slope;
    }
}

}  // namespace gorbcrop
