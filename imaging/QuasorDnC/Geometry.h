// Small helpers of the corner completions: named points of the image and of
// sloped lines, and lines through points.
#pragma once

#include "imaging/QuasorDnC/DnC.h"

namespace dnc::geo {

struct Pt {
    double x;
    double Y;
};

inline DnCLine Vertical(double c) {
    DnCLine l{};
    l.vertical = 1;
    l.c = c;
    return l;
}
inline DnCLine Sloped(double a, double b) {
    DnCLine l{};
    l.a = a;
    l.b = b;
    return l;
}
inline DnCLine Parallel(double a, Pt p) { return Sloped(a, p.Y - a * p.x); }
// Perpendicular to lines of slope a.
inline DnCLine Perpendicular(double a, Pt p) { return Sloped(-1.0 / a, p.Y + p.x / a); }

inline int32_t Trunc(double v) { return onxdc::TruncateToInt(v); }
inline DnCPoint Corner(double x, double Y) { return DnCPoint{Trunc(x), Trunc(Y)}; }

// The image of w x h pixels and its named points.
struct Frame {
    int32_t w, h;
    Pt O() const { return {0, 0}; }
    Pt TR() const { return {static_cast<double>(w - 1), 0}; }
    Pt BL() const { return {0, static_cast<double>(1 - h)}; }
    Pt BR() const { return {static_cast<double>(w - 1), static_cast<double>(1 - h)}; }
    // Crossings of a sloped line with the left column, top row, right
    // column and bottom row.
    Pt L(const DnCLine& k) const { return {0, k.b}; }
    Pt T(const DnCLine& k) const { return {-k.b / k.a, 0}; }
    Pt R(const DnCLine& k) const { return {static_cast<double>(w - 1), k.a * (w - 1) + k.b}; }
    Pt B(const DnCLine& k) const { return {(1 - h - k.b) / k.a, static_cast<double>(1 - h)}; }
};

inline Frame FrameOf(const DnCImageInfo& info) {
    return Frame{static_cast<int32_t>(info.width), static_cast<int32_t>(info.height)};
}

}  // namespace dnc::geo
