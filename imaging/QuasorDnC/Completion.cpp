// The missing edges of the document box when two or three edges were
// found, from the image borders on the side where the detection image
// shows paper.
#include "imaging/QuasorDnC/DnC.h"
#include "imaging/QuasorDnC/Geometry.h"

#include <cmath>
#include <utility>

namespace dnc {

using namespace geo;

namespace {

// Index of the first block with the greatest mean.
int32_t Brightest(const uint8_t* detection, const DnCImageInfo& info, const Block blocks[4]) {
    int32_t best = 0;
    uint8_t top = BlockMean(detection, info, blocks[0]);
    for (int32_t k = 1; k < 4; ++k) {
        const uint8_t m = BlockMean(detection, info, blocks[k]);
        if (m > top) {
            top = m;
            best = k;
        }
    }
    return best;
}

// A vertical edge x = c and a horizontal edge Y = b: the box in the image
// quarter of corner block k.
void AxisCornerBox(const Frame& f, int32_t k, double c, double b, DnCLine lines[4], DnCPoint corners[4]) {
    const int32_t w = f.w, h = f.h;
    switch (k) {
    case 0:
        corners[0] = Corner(0, 0), corners[1] = Corner(0, b), corners[2] = Corner(c, b), corners[3] = Corner(c, 0);
        lines[2] = Vertical(0), lines[3] = Sloped(0, 0);
        break;
    case 1:
        corners[0] = Corner(0, b), corners[1] = Corner(0, 1 - h), corners[2] = Corner(c, 1 - h),
        corners[3] = Corner(c, b);
        lines[2] = Vertical(0), lines[3] = Sloped(0, 1 - h);
        break;
    case 2:
        corners[0] = Corner(c, b), corners[1] = Corner(c, 1 - h), corners[2] = Corner(w - 1, 1 - h),
        corners[3] = Corner(w - 1, b);
        lines[2] = Vertical(w - 1), lines[3] = Sloped(0, 1 - h);
        break;
    default:
        corners[0] = Corner(c, 0), corners[1] = Corner(c, b), corners[2] = Corner(w - 1, b),
        corners[3] = Corner(w - 1, 0);
        lines[2] = Vertical(w - 1), lines[3] = Sloped(0, 0);
        break;
    }
}

int32_t CornerBlock(const uint8_t* detection, const DnCImageInfo& info) {
    const int32_t w = static_cast<int32_t>(info.width), h = static_cast<int32_t>(info.height);
    const Block blocks[4] = {{8, 8, 16, 16}, {8, h - 24, 16, 16}, {w - 24, h - 24, 16, 16}, {w - 24, 8, 16, 16}};
    return Brightest(detection, info, blocks);
}

// Named points of the perpendicular-pair table.
enum P : uint8_t { O, TR, BL, BR, L0, T0, R0, B0, L1, T1, R1, B1 };

Pt Named(const Frame& f, const DnCLine& l0, const DnCLine& l1, P p) {
    switch (p) {
    case O: return f.O();
    case TR: return f.TR();
    case BL: return f.BL();
    case BR: return f.BR();
    case L0: return f.L(l0);
    case T0: return f.T(l0);
    case R0: return f.R(l0);
    case B0: return f.B(l0);
    case L1: return f.L(l1);
    case T1: return f.T(l1);
    case R1: return f.R(l1);
    default: return f.B(l1);
    }
}

struct PerpendicularRow {
    bool c1, c2, c3, c4;
    P points[4][2];  // (P2, P3) for k = 0..3
};

constexpr PerpendicularRow kPerpendicularRows[] = {
    {true, true, true, true, {{O, TR}, {L1, L0}, {BR, BL}, {R1, R0}}},
    {true, true, true, false, {{O, TR}, {L1, L0}, {B1, BL}, {BR, R0}}},
    {true, true, false, true, {{T1, TR}, {O, L0}, {BR, BL}, {R1, R0}}},
    {true, true, false, false, {{T1, TR}, {O, L0}, {B1, BL}, {BR, R0}}},
    {true, false, false, true, {{T1, T0}, {O, L0}, {BR, BL}, {R1, TR}}},
    {true, false, false, false, {{T1, T0}, {O, L0}, {B1, BL}, {BR, TR}}},
    {true, false, true, true, {{O, T0}, {L1, L0}, {BR, BL}, {R1, TR}}},
    {true, false, true, false, {{O, T0}, {L1, L0}, {B1, BL}, {BR, TR}}},
    {false, false, true, true, {{O, TR}, {L1, BL}, {BR, B0}, {R1, TR}}},
    {false, false, true, false, {{O, T0}, {L1, BL}, {B1, B0}, {BR, TR}}},
    {false, false, false, true, {{T1, T0}, {O, BL}, {BR, B0}, {R1, TR}}},
    {false, true, false, true, {{T1, TR}, {O, BL}, {BR, B0}, {R1, R0}}},
    {false, true, false, false, {{T1, TR}, {O, BL}, {B1, B0}, {BR, R0}}},
    {false, true, true, true, {{O, TR}, {L1, BL}, {BR, B0}, {R1, R0}}},
    {false, true, true, false, {{O, TR}, {L1, BL}, {B1, B0}, {BR, R0}}},
};

void ParallelPair(const Frame& f, DnCLine lines[4], DnCPoint corners[4]) {
    if (lines[1].b > lines[0].b) std::swap(lines[0], lines[1]);
    const DnCLine& l0 = lines[0];
    const DnCLine& l1 = lines[1];
    const int32_t w = f.w, h = f.h;
    const double x0 = -l0.b / l0.a;
    Pt p2, p3;
    if (l0.a > 0) {
        const Pt leftOrBottom = Trunc(l1.b) > -h ? f.L(l1) : f.BL();
        if (Trunc(x0) < w) {
            if (Trunc(f.T(l1).x) < w) p2 = f.T(l1), p3 = f.B(l0);
            else p2 = leftOrBottom, p3 = f.TR();
        } else if (Trunc(l0.b) > -h) {
            p2 = leftOrBottom, p3 = f.R(l0);
        } else {
            p2 = f.R(l0), p3 = f.R(l0);
        }
    } else if (l0.b > 0) {
        if (l1.b > 0) p2 = f.T(l1), p3 = f.B(l0);
        else if (Trunc(f.B(l1).x) < w) p2 = f.O(), p3 = f.BR();
        else p2 = f.O(), p3 = f.R(l1);
    } else {
        p2 = f.L(l0);
        if (Trunc(f.B(l0).x) < w) p3 = f.B(l0);
        else if (Trunc(f.B(l1).x) < w) p3 = f.BR();
        else p3 = f.R(l1);
    }
    lines[2] = Perpendicular(l0.a, p2);
    lines[3] = Perpendicular(l0.a, p3);
    CornersFromLines(lines, corners);
}

void PerpendicularPair(const uint8_t* detection, const DnCImageInfo& info, const Frame& f, DnCLine lines[4],
                       DnCPoint corners[4]) {
    if (lines[0].a < 0) std::swap(lines[0], lines[1]);
    const DnCLine& l0 = lines[0];
    const DnCLine& l1 = lines[1];
    const int32_t w = f.w, h = f.h;
    const DnCPoint p = IntersectLines(l0, l1);
    corners[0] = p;
    const int32_t x = p.x, row = -p.y;
    int32_t k = 0;
    if (x < 0 || x >= w || row < 0 || row >= h) {
        if (x < 0) k = 3;
        if (x >= w) k = 1;
        if (row < 0) k = 2;
        if (row >= h) k = 0;
    } else {
        Block blocks[4];
        if (l0.a < 0.3) {
            blocks[0] = {x + 16, row - 32, 16, 16}, blocks[1] = {x - 32, row - 32, 16, 16};
            blocks[2] = {x - 32, row + 16, 16, 16}, blocks[3] = {x + 16, row + 16, 16, 16};
        } else if (l1.a > -0.3) {
            blocks[0] = {x - 32, row - 32, 16, 16}, blocks[1] = {x - 32, row + 16, 16, 16};
            blocks[2] = {x + 16, row + 16, 16, 16}, blocks[3] = {x + 16, row - 32, 16, 16};
        } else {
            blocks[0] = {x - 8, row - 32, 16, 16}, blocks[1] = {x - 32, row - 8, 16, 16};
            blocks[2] = {x - 8, row + 16, 16, 16}, blocks[3] = {x + 16, row - 8, 16, 16};
        }
        k = Brightest(detection, info, blocks);
    }
    const double x0 = -l0.b / l0.a, yR1 = l1.a * (w - 1) + l1.b;
    const bool c1 = Trunc(-l0.b) < h, c2 = x0 >= static_cast<double>(w), c3 = l1.b <= 0, c4 = Trunc(-yR1) < h;
    // Both edges cross the top and the bottom row: the new edges keep
    // intercept 0 and pass through O.
    Pt p2 = f.O(), p3 = f.O();
    for (const PerpendicularRow& r : kPerpendicularRows)
        if (r.c1 == c1 && r.c2 == c2 && r.c3 == c3 && r.c4 == c4) {
            p2 = Named(f, l0, l1, r.points[k][0]);
            p3 = Named(f, l0, l1, r.points[k][1]);
        }
    lines[2] = Parallel(l0.a, p2);
    lines[3] = Parallel(l1.a, p3);
    CornersFromLines(lines, corners);
}

}  // namespace

void CompleteFromTwoLines(const uint8_t* detection, const DnCImageInfo& info, DnCLine lines[4],
                          DnCPoint corners[4]) {
    const Frame f = FrameOf(info);
    const int32_t w = f.w, h = f.h;
    const DnCLine l0 = lines[0], l1 = lines[1];
    if (l0.vertical) {
        if (l1.vertical) {
            corners[0] = Corner(l0.c, 0), corners[1] = Corner(l0.c, 1 - h);
            corners[2] = Corner(l1.c, 1 - h), corners[3] = Corner(l1.c, 0);
            lines[2] = Sloped(0, 0);
            lines[3] = Sloped(0, 1 - h);
        } else if (l1.a == 0.0) {
            AxisCornerBox(f, CornerBlock(detection, info), l0.c, l1.b, lines, corners);
        }
        return;
    }
    if (l0.a == 0.0) {
        if (!l1.vertical) {
            if (l1.a == 0.0) {
                corners[0] = Corner(0, l0.b), corners[1] = Corner(0, l1.b);
                corners[2] = Corner(w - 1, l1.b), corners[3] = Corner(w - 1, l0.b);
                lines[2] = Vertical(0);
                lines[3] = Vertical(w - 1);
            }
        } else {
            AxisCornerBox(f, CornerBlock(detection, info), l1.c, l0.b, lines, corners);
        }
        return;
    }
    if (l1.vertical) return;  // no completion: not a pair of a rectangle
    if (std::fabs(l0.a - l1.a) < 1.0)
        ParallelPair(f, lines, corners);
    else
        PerpendicularPair(detection, info, f, lines, corners);
}

void CompleteFromThreeLines(const uint8_t* detection, const DnCImageInfo& info, DnCLine lines[4],
                            DnCPoint corners[4]) {
    const Frame f = FrameOf(info);
    const int32_t w = f.w, h = f.h;
    // The parallel pair first, the perpendicular edge as line 2.
    int32_t partner = -1;
    for (int32_t k = 1; k <= 2 && partner < 0; ++k) {
        const DnCLine& a = lines[0];
        const DnCLine& l = lines[k];
        const bool parallel = a.vertical ? l.vertical != 0
                              : a.a == 0.0 ? (!l.vertical && l.a == 0.0)
                                           : (l.a * a.a > 0 || (std::fabs(a.a) < 0.03 && std::fabs(l.a) < 0.03));
        if (parallel) partner = k;
    }
    if (partner == 2) {
        std::swap(lines[1], lines[2]);
    } else if (partner < 0) {
        const DnCLine first = lines[0];
        lines[0] = lines[1];
        lines[1] = lines[2];
        lines[2] = first;
    }
    if (lines[0].vertical ? lines[0].c > lines[1].c : lines[1].b > lines[0].b) std::swap(lines[0], lines[1]);
    const DnCLine l0 = lines[0], l1 = lines[1], l2 = lines[2];

    if (l0.vertical) {
        const int32_t r2 = -Trunc(l2.b);
        const int32_t x = (Trunc(l0.c + l1.c) >> 1) - 8;
        const Block above{x, r2 - 32, 16, 16}, below{x, r2 + 32, 16, 16};
        if (BlockMean(detection, info, above) > BlockMean(detection, info, below)) {
            corners[0] = Corner(l0.c, 0), corners[1] = Corner(l0.c, l2.b);
            corners[2] = Corner(l1.c, l2.b), corners[3] = Corner(l1.c, 0);
            lines[3] = Sloped(0, 0);
        } else {
            corners[0] = Corner(l0.c, l2.b), corners[1] = Corner(l0.c, 1 - h);
            corners[2] = Corner(l1.c, 1 - h), corners[3] = Corner(l1.c, l2.b);
            lines[3] = Sloped(0, 1 - h);
        }
        return;
    }
    if (l0.a == 0.0) {
        const int32_t y = (-Trunc(l0.b + l1.b) >> 1) - 8;
        const Block left{Trunc(l2.c) - 32, y, 16, 16}, right{Trunc(l2.c) + 16, y, 16, 16};
        if (BlockMean(detection, info, left) > BlockMean(detection, info, right)) {
            corners[0] = Corner(0, l0.b), corners[1] = Corner(0, l1.b);
            corners[2] = Corner(l2.c, l1.b), corners[3] = Corner(l2.c, l0.b);
            lines[3] = Vertical(0);
        } else {
            corners[0] = Corner(l2.c, l0.b), corners[1] = Corner(l2.c, l1.b);
            corners[2] = Corner(w - 1, l1.b), corners[3] = Corner(w - 1, l0.b);
            lines[3] = Vertical(w - 1);
        }
        return;
    }

    // A sloped pair: probe on both sides of the third edge about the pair's
    // middle line.
    const DnCLine mid = Sloped(l0.a, (l0.b + l1.b) * 0.5);
    const DnCPoint p = IntersectLines(l2, mid);
    const int32_t px = p.x, pr = -p.y;
    const double a2 = l2.a;
    const auto onMid = [&](int32_t x) { return -Trunc(x * l0.a + (l0.b + l1.b) / 2); };
    Block A, B;
    if (a2 > 4.0) {
        A = {px - 48, pr - 8, 16, 16}, B = {px + 32, pr - 8, 16, 16};
    } else if (a2 > 0.25) {
        A = {px - 48, onMid(px - 48), 16, 16}, B = {px + 32, onMid(px + 32), 16, 16};
    } else if (a2 > -0.25) {
        A = {px - 8, pr - 48, 16, 16}, B = {px - 8, pr + 32, 16, 16};
    } else if (a2 > -0.4) {
        A = {px + 32, onMid(px + 32), 16, 16}, B = {px - 48, onMid(px - 48), 16, 16};
    } else {
        A = {px + 32, pr - 8, 16, 16}, B = {px - 48, pr - 8, 16, 16};
    }
    const bool sideA = BlockMean(detection, info, A) > BlockMean(detection, info, B);
    const double x0 = -l0.b / l0.a, x1 = -l1.b / l1.a;
    const double xb0 = (1 - h - l0.b) / l0.a, xb1 = (1 - h - l1.b) / l1.a;
    Pt p3;
    if (a2 > 0) {
        if (sideA) p3 = x1 >= 0 ? f.T(l1) : x0 < 0 ? f.L(l0) : f.O();
        else p3 = xb1 >= w - 1 ? f.R(l1) : xb0 < w - 1 ? f.B(l0) : f.BR();
    } else {
        if (sideA) p3 = x1 < w ? f.T(l1) : x0 < w ? f.TR() : f.R(l0);
        else p3 = xb0 >= 0 ? f.B(l0) : xb1 < 0 ? f.L(l1) : f.BL();
    }
    lines[3] = Parallel(a2, p3);
    CornersFromLines(lines, corners);
}

}  // namespace dnc
