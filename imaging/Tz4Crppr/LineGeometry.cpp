/*
 * Works out skew, distances, perpendiculars and parallels for lines held as Y = a x + b or x = c,
 * and sorts four lines by side. Y is minus the row, so of two flat lines the one with the larger b
 * lies higher. Vertical lines and zero slopes branch off before any division by the slope.
 */
#include "imaging/Tz4Crppr/LineGeometry.h"

#include <cmath>
#include <utility>

namespace tz4 {

double SkewFromSlope(double a) {
    const double phi = std::atan(a);
    double skew;
    // Steep lines are measured from the vertical, so both edge directions of a document agree:
    // slopes -0.1 and 10 are perpendicular and both give about 5.7 degrees.
    if (phi > 0.7853981635)
        skew = 1.570796327 - phi;
    else if (phi > -0.7853981635)
        skew = -phi;
    else
        skew = -1.570796327 - phi;
    return skew * 180.0 / 3.141592654;
}

double PointLineDistance(int32_t x, int32_t row, const EdgeLine& line) {
    const double y = -static_cast<double>(row);
    if (line.vertical) return std::fabs(x - line.c);
    if (line.a == 0.0) return std::fabs(y - line.b);
    EdgeLine perpendicular{};
    perpendicular.a = -1.0 / line.a;
    perpendicular.b = y - x * perpendicular.a;
    const CornerPoint foot = CrossPoint(perpendicular, line);
    const double dx = x - static_cast<double>(foot.x);
    const double dy = y - static_cast<double>(foot.y);
    return std::sqrt(dx * dx + dy * dy);
}

EdgeLine PerpendicularThrough(const EdgeLine& line, CornerPoint p) {
    EdgeLine out{};
    if (line.vertical) {
        out.b = p.y;
    } else if (line.a == 0.0) {
        out.vertical = 1;
        out.c = p.x;
    } else {
        out.a = -1.0 / line.a;
        // Solves p.y = -p.x / a + b for b: a = 0.5 through (10, -20) gives slope -2 and b = 0.
        out.b = p.x / line.a + p.y;
    }
    return out;
}

EdgeLine ParallelThrough(const EdgeLine& line, CornerPoint p) {
    EdgeLine out{};
    if (line.vertical) {
        out.vertical = 1;
        out.c = p.x;
    } else {
        out.a = line.a;
        out.b = p.y - p.x * line.a;
    }
    return out;
}

bool IsLowerFlatLine(const EdgeLine& line, int32_t height) { return !IsSteepLine(line) && line.b < -(height / 2); }

void OrderEdgeLines(EdgeLine lines[4]) {
    int32_t steep[2], flat[2];
    int32_t ns = 0, nf = 0;
    for (int32_t i = 0; i < 4; ++i) {
        if (IsSteepLine(lines[i])) {
            if (ns < 2) steep[ns++] = i;
        } else if (nf < 2) {
            flat[nf++] = i;
        }
    }
    if (ns < 2 || nf < 2) return;
    EdgeLine s1 = lines[steep[0]], s2 = lines[steep[1]];
    EdgeLine f1 = lines[flat[0]], f2 = lines[flat[1]];
    if (f2.b > f1.b) std::swap(f1, f2);  // f1 the upper edge
    const EdgeLine topRow{};
    // Steep lines are compared where they cross row 0, because b says nothing about their
    // left-to-right order.
    if (CrossPoint(s1, topRow).x > CrossPoint(s2, topRow).x) std::swap(s1, s2);
    lines[kLeft] = s1;
    lines[kBottom] = f2;
    lines[kRight] = s2;
    lines[kTop] = f1;
}

}  // namespace tz4
