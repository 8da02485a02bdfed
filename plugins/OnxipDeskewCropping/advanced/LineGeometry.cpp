#include "plugins/OnxipDeskewCropping/advanced/LineGeometry.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

namespace advanced {

namespace {

constexpr double kLineGeometryPi = std::numbers::pi;
constexpr double kDegree = 180.0 / kLineGeometryPi;

// The line with the slope through a point.
DocLine ThroughPoint(double slope, const LinePoint& p) {
    return DocLine{0, 0.0, slope, p.Y - slope * p.X};
}
DocLine VerticalAt(double x) { return DocLine{1, x, 0.0, 0.0}; }
DocLine FlatAt(double y) { return DocLine{0, 0.0, 0.0, y}; }

// The crossing of a steep line with Y = 0.
double CrossingOfRowZero(const DocLine& l) { return l.vertical ? l.x : -l.intercept / l.slope; }

}  // namespace

double LineAngle(const DocLine& line) {
    if (line.vertical) return kLineGeometryPi / 2;
    if (IsFlat(line)) return 0.0;
    return std::atan(line.slope);
}

int32_t RoundAway(double v) { return static_cast<int32_t>(std::lround(v)); }

LinePoint IntersectLines(const DocLine& a, const DocLine& b) {
    double x, y;
    if (a.vertical) {
        x = a.x;
        y = b.intercept + a.x * b.slope;
    } else if (IsFlat(a)) {
        y = a.intercept;
        x = b.vertical ? b.x : (a.intercept - b.intercept) / b.slope;
    } else if (b.vertical) {
        x = b.x;
        y = a.intercept + a.slope * b.x;
    } else {
        x = (b.intercept - a.intercept) / (a.slope - b.slope);
        y = b.intercept + b.slope * x;
    }
    return LinePoint{RoundAway(x), RoundAway(y)};
}

DocLine LineFromPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (x1 == x2) return VerticalAt(x1);
    const double slope = static_cast<double>(y2 - y1) / static_cast<double>(x1 - x2);
    return DocLine{0, 0.0, slope, -y1 - x1 * slope};
}

double DistanceToDocLine(const DocLine& line, int32_t column, int32_t row) {
    if (line.vertical) return std::fabs(column - line.x);
    if (IsFlat(line)) return std::fabs(-row - line.intercept);
    const double p = -1.0 / line.slope;
    const DocLine perpendicular{0, 0.0, p, -row - p * column};
    const LinePoint f = IntersectLines(line, perpendicular);
    const int64_t dx = static_cast<int64_t>(column) - f.X;
    const int64_t dy = static_cast<int64_t>(row) + f.Y;
    return std::sqrt(static_cast<double>(dx * dx + dy * dy));
}

void OrderSides(DocLine lines[4]) {
    int32_t steep[4], other[4];
    int32_t ns = 0, no = 0;
    for (int32_t i = 0; i < 4; ++i) {
        if (ns < 2 && IsSteep(lines[i]))
            steep[ns++] = i;
        else
            other[no++] = i;
    }
    // Fewer than two steep lines: the first others make up the pair.
    while (ns < 2) {
        steep[ns++] = other[0];
        for (int32_t k = 1; k < no; ++k) other[k - 1] = other[k];
        --no;
    }
    const DocLine& s0 = lines[steep[0]];
    const DocLine& s1 = lines[steep[1]];
    const bool firstIsLeft = CrossingOfRowZero(s0) <= CrossingOfRowZero(s1);
    const DocLine& h0 = lines[other[0]];
    const DocLine& h1 = lines[other[1]];
    const bool firstIsTop = h0.intercept >= h1.intercept;
    const DocLine ordered[4] = {firstIsLeft ? s0 : s1, firstIsTop ? h1 : h0, firstIsLeft ? s1 : s0,
                                firstIsTop ? h0 : h1};
    for (int32_t i = 0; i < 4; ++i) lines[i] = ordered[i];
}

void MakeRectangle(DocLine lines[4], bool inner) {
    // 1. Line 0, its partner (the closest angle) and the two perpendiculars.
    const auto degrees = [](const DocLine& l) { return l.vertical ? 90.0 : std::atan(l.slope) * kDegree; };
    const double a0 = degrees(lines[0]);
    const bool signedAngles = std::fabs(a0) >= 15 && std::fabs(a0) <= 75;
    const auto compared = [&](const DocLine& l) { return signedAngles ? degrees(l) : std::fabs(degrees(l)); };
    const double c0 = compared(lines[0]);
    int32_t partner = 1;
    for (int32_t i = 2; i < 4; ++i)
        if (std::fabs(compared(lines[i]) - c0) < std::fabs(compared(lines[partner]) - c0)) partner = i;
    int32_t perp[2], np = 0;
    for (int32_t i = 1; i < 4; ++i)
        if (i != partner) perp[np++] = i;

    // 2. The four corners: on line 0 and on the partner, with each
    // perpendicular.
    const DocLine& l0 = lines[0];
    const LinePoint corner[2][2] = {
        {IntersectLines(l0, lines[perp[0]]), IntersectLines(l0, lines[perp[1]])},
        {IntersectLines(lines[partner], lines[perp[0]]), IntersectLines(lines[partner], lines[perp[1]])}};

    // 3-5. Each new side passes through the one of its two corners that
    // gives the smaller (inner) or the larger (outer) rectangle: positions
    // across line 0 for the partner, along line 0 for the perpendiculars.
    double ux = 0, uy = 1;  // direction of line 0
    if (!l0.vertical) {
        const double norm = std::sqrt(1 + l0.slope * l0.slope);
        ux = 1 / norm;
        uy = l0.slope / norm;
    }
    const auto along = [&](const LinePoint& p) { return ux * p.X + uy * p.Y; };
    const auto across = [&](const LinePoint& p) { return -uy * p.X + ux * p.Y; };

    const double base = across(corner[0][0]);
    const double da = std::fabs(across(corner[1][0]) - base), db = std::fabs(across(corner[1][1]) - base);
    const LinePoint& partnerCorner = (da <= db) == inner ? corner[1][0] : corner[1][1];

    const double mean0 = along(corner[0][0]) + along(corner[1][0]);
    const double mean1 = along(corner[0][1]) + along(corner[1][1]);
    LinePoint perpCorner[2];
    for (int32_t k = 0; k < 2; ++k) {
        const LinePoint& p = corner[0][k];
        const LinePoint& q = corner[1][k];
        // The side at the lower end of line 0 moves up for inner, down for
        // outer; the one at the upper end the other way.
        const bool lowerSide = k == 0 ? mean0 <= mean1 : mean1 < mean0;
        const bool takeHigher = lowerSide == inner;
        perpCorner[k] = (along(p) >= along(q)) == takeHigher ? p : q;
    }

    DocLine out[4];
    out[0] = l0;
    if (l0.vertical) {
        out[1] = VerticalAt(partnerCorner.X);
        out[2] = FlatAt(perpCorner[0].Y);
        out[3] = FlatAt(perpCorner[1].Y);
    } else if (IsFlat(l0)) {
        out[1] = FlatAt(partnerCorner.Y);
        out[2] = VerticalAt(perpCorner[0].X);
        out[3] = VerticalAt(perpCorner[1].X);
    } else {
        out[1] = ThroughPoint(l0.slope, partnerCorner);
        out[2] = ThroughPoint(-1 / l0.slope, perpCorner[0]);
        out[3] = ThroughPoint(-1 / l0.slope, perpCorner[1]);
    }
    for (int32_t i = 0; i < 4; ++i) lines[i] = out[i];
    // 6.
    OrderSides(lines);
}

void MatchSides(int32_t index[4], const DocLine rectangle[4], const DocLine found[4]) {
    // 1. Angles and distances of both sets.
    double rAngle[4], fAngle[4], rDist[4], fDist[4];
    const auto distance = [](const DocLine& l) {
        if (l.vertical) return std::fabs(l.x);
        if (IsFlat(l)) return std::fabs(l.intercept);
        return DistanceToDocLine(l, 0, 0);
    };
    for (int32_t i = 0; i < 4; ++i) {
        rAngle[i] = LineAngle(rectangle[i]);
        fAngle[i] = LineAngle(found[i]);
        rDist[i] = distance(rectangle[i]);
        fDist[i] = distance(found[i]);
    }
    // 2. Parallels of R0: near an axis the angles compare without sign.
    const double c = std::fabs(rAngle[0]);
    const bool nearAxis = c > 1.3744467859455345 || c < 0.19634954084936207;
    const auto value = [&](double angle) {
        return nearAxis ? std::fabs(c - std::fabs(angle)) : std::fabs(rAngle[0] - angle);
    };
    int32_t rPartner = 1;
    for (int32_t i = 2; i < 4; ++i)
        if (value(rAngle[i]) < value(rAngle[rPartner])) rPartner = i;
    int32_t fPar[2], nPar = 0;
    bool taken[4] = {};
    for (int32_t i = 0; i < 4 && nPar < 2; ++i)
        if (value(fAngle[i]) < kLineGeometryPi / 4) {
            fPar[nPar++] = i;
            taken[i] = true;
        }
    // Fewer than two parallels found: the closest of the others make up the
    // pair.
    while (nPar < 2) {
        int32_t best = -1;
        for (int32_t i = 0; i < 4; ++i)
            if (!taken[i] && (best < 0 || value(fAngle[i]) < value(fAngle[best]))) best = i;
        fPar[nPar++] = best;
        taken[best] = true;
    }
    // 3. The perpendicular pairs.
    int32_t rPerp[2], fPerp[2], nr = 0, nf = 0;
    for (int32_t i = 1; i < 4; ++i)
        if (i != rPartner) rPerp[nr++] = i;
    for (int32_t i = 0; i < 4; ++i)
        if (!taken[i]) fPerp[nf++] = i;
    // 4. Near 45 degrees, lines below the origin count with a negative
    // distance, so that the two sides of a pair tell apart.
    if (c > 0.5890486225480862 && c < 0.9817477042468103) {
        for (int32_t i = 0; i < 4; ++i) {
            if (!rectangle[i].vertical && !IsFlat(rectangle[i]) && rectangle[i].intercept < 0) rDist[i] = -rDist[i];
            if (!found[i].vertical && !IsFlat(found[i]) && found[i].intercept < 0) fDist[i] = -fDist[i];
        }
    }
    // 5. Pairs by distance.
    const bool parSwap = std::fabs(fDist[fPar[1]] - rDist[0]) < std::fabs(fDist[fPar[0]] - rDist[0]);
    index[0] = fPar[parSwap ? 1 : 0];
    index[rPartner] = fPar[parSwap ? 0 : 1];
    const bool perpSwap = std::fabs(fDist[fPerp[1]] - rDist[rPerp[0]]) < std::fabs(fDist[fPerp[0]] - rDist[rPerp[0]]);
    index[rPerp[0]] = fPerp[perpSwap ? 1 : 0];
    index[rPerp[1]] = fPerp[perpSwap ? 0 : 1];
}

void MoveSidesByMargins(DocLine lines[4], const int32_t margins[4], int32_t dpi) {
    enum { kLeft, kBottom, kRight, kTop };
    // Margins come left, right, top, bottom; sides go left, bottom, right, top.
    const int32_t bySide[4] = {margins[0], margins[3], margins[1], margins[2]};
    for (int32_t side = 0; side < 4; ++side) {
        DocLine& l = lines[side];
        double m = static_cast<double>(bySide[side]) * dpi / 2540.0;
        if (l.vertical) {
            l.x += side == kLeft ? -m : m;
        } else if (IsFlat(l)) {
            l.intercept += side == kBottom ? -m : m;
        } else {
            m /= std::sin(kLineGeometryPi / 2 - std::fabs(std::atan(l.slope)));
            switch (side) {
            case kLeft: l.intercept += l.slope > 0 ? m : -m; break;
            case kBottom: l.intercept -= m; break;
            case kRight: l.intercept += l.slope > 0 ? -m : m; break;
            default: l.intercept += m; break;
            }
        }
    }
}

}  // namespace advanced
