// Corners from four edges, the brightness probe of the completions, and the
// box from one found edge and the image borders on the paper's side.
#include "imaging/QuasorDnC/DnC.h"
#include "imaging/QuasorDnC/Geometry.h"

#include <algorithm>

namespace dnc {

using namespace geo;

DnCPoint IntersectLines(const DnCLine& p, const DnCLine& q) {
    if (p.vertical) return DnCPoint{Trunc(p.c), Trunc(q.b)};
    if (p.a == 0.0) return DnCPoint{Trunc(q.c), Trunc(p.b)};
    const double x = (q.b - p.b) / (p.a - q.a);
    return DnCPoint{Trunc(x), Trunc(q.a * x + q.b)};
}

void CornersFromLines(const DnCLine lines[4], DnCPoint corners[4]) {
    const DnCLine& l0 = lines[0];
    int32_t partner = -1;
    for (int32_t k = 1; k <= 3 && partner < 0; ++k) {
        const DnCLine& l = lines[k];
        if (l0.vertical ? l.vertical != 0 : l0.a == 0.0 ? (!l.vertical && l.a == 0.0) : (l0.a * l.a > 0))
            partner = k;
    }
    if (partner < 0) return;
    int32_t other[2], n = 0;
    for (int32_t k = 1; k <= 3; ++k)
        if (k != partner) other[n++] = k;
    corners[0] = IntersectLines(l0, lines[other[0]]);
    corners[1] = IntersectLines(l0, lines[other[1]]);
    corners[2] = IntersectLines(lines[partner], lines[other[0]]);
    corners[3] = IntersectLines(lines[partner], lines[other[1]]);
}

uint8_t BlockMean(const uint8_t* detection, const DnCImageInfo& info, const Block& b) {
    const int64_t w = info.width, h = info.height;
    if (b.x < 0 || b.y < 0 || static_cast<int64_t>(b.x) + b.width >= w || static_cast<int64_t>(b.y) + b.height >= h)
        return 0;
    if (b.width <= 0 || b.height <= 0) return 0;
    uint64_t sum = 0;
    for (int32_t y = b.y; y < b.y + b.height; ++y) {
        const uint8_t* row = detection + static_cast<size_t>(y) * w + b.x;
        for (int32_t x = 0; x < b.width; ++x) sum += row[x];
    }
    return static_cast<uint8_t>(sum / (static_cast<uint64_t>(b.width) * b.height));
}

void CompleteFromOneLine(const uint8_t* detection, const DnCImageInfo& info, DnCLine lines[4], DnCPoint corners[4]) {
    const Frame f = FrameOf(info);
    const int32_t w = f.w, h = f.h;
    const DnCLine l0 = lines[0];
    if (l0.vertical) {
        const double c = l0.c;
        const int32_t ci = Trunc(c);
        const uint32_t q = std::min(static_cast<uint32_t>(Trunc(c / 3.0)), static_cast<uint32_t>(w - ci) / 3);
        const Block left{Trunc(c / 3.0), h >> 2, static_cast<int32_t>(q), h >> 1};
        const Block right{ci + static_cast<int32_t>(static_cast<uint32_t>(w - ci) / 3), h >> 2, static_cast<int32_t>(q),
                          h >> 1};
        if (BlockMean(detection, info, left) > BlockMean(detection, info, right)) {
            corners[0] = Corner(0, 0);
            corners[1] = Corner(0, 1 - h);
            corners[2] = Corner(c, 1 - h);
            corners[3] = Corner(c, 0);
            lines[1] = Vertical(0);
        } else {
            corners[0] = Corner(c, 0);
            corners[1] = Corner(c, 1 - h);
            corners[2] = Corner(w - 1, 1 - h);
            corners[3] = Corner(w - 1, 0);
            lines[1] = Vertical(w - 1);
        }
        lines[2] = Sloped(0, 0);
        lines[3] = Sloped(0, 1 - h);
        return;
    }
    if (l0.a == 0.0) {
        const double b = l0.b;
        const int32_t r = Trunc(-b);
        const uint32_t q = std::min(static_cast<uint32_t>(r) / 3, static_cast<uint32_t>(h - r) / 3);
        const Block upper{w >> 2, static_cast<int32_t>(static_cast<uint32_t>(r) / 3), w >> 1, static_cast<int32_t>(q)};
        const Block lower{w >> 2, r + static_cast<int32_t>(static_cast<uint32_t>(h - r) / 3), w >> 1,
                          static_cast<int32_t>(q)};
        if (BlockMean(detection, info, upper) > BlockMean(detection, info, lower)) {
            corners[0] = Corner(0, 0);
            corners[1] = Corner(0, b);
            corners[2] = Corner(w - 1, b);
            corners[3] = Corner(w - 1, 0);
            lines[1] = Sloped(0, 0);
        } else {
            corners[0] = Corner(0, b);
            corners[1] = Corner(0, 1 - h);
            corners[2] = Corner(w - 1, 1 - h);
            corners[3] = Corner(w - 1, b);
            lines[1] = Sloped(0, 1 - h);
        }
        lines[2] = Vertical(0);
        lines[3] = Vertical(w - 1);
        return;
    }
    // A sloped edge: the paper lies towards the brighter of two corner blocks.
    const double a = l0.a, b = l0.b;
    const Block blockA = a > 0 ? Block{8, 8, 16, 16} : Block{w - 24, 8, 16, 16};
    const Block blockB = a > 0 ? Block{w - 24, h - 24, 16, 16} : Block{8, h - 24, 16, 16};
    const bool sideA = BlockMean(detection, info, blockA) > BlockMean(detection, info, blockB);
    const double x0 = -b / a, xb = (1 - h - b) / a;
    const double dw = w;
    Pt Q, P1, P3;
    if (a > 0) {
        const bool high = b >= -dw, inside = x0 < dw;
        if (sideA) {
            Q = f.O();
            if (high && inside) P1 = f.T(l0), P3 = f.L(l0);
            else if (high) P1 = f.R(l0), P3 = f.L(l0);
            else if (inside) P1 = f.T(l0), P3 = f.B(l0);
            else P1 = f.TR(), P3 = f.BL();
        } else {
            Q = f.BR();
            if (high && !inside) P1 = f.R(l0), P3 = f.BL();
            else if (high) P1 = f.TR(), P3 = f.BL();
            else if (!inside) P1 = f.R(l0), P3 = f.B(l0);
            else P1 = f.TR(), P3 = f.B(l0);
        }
    } else if (sideA) {
        Q = f.TR();
        P1 = b > 0 ? f.T(l0) : f.O();
        P3 = xb >= dw ? f.R(l0) : f.BR();
    } else {
        Q = f.BL();
        P1 = b > 0 ? f.O() : f.L(l0);
        P3 = xb >= dw ? f.BR() : f.B(l0);
    }
    lines[1] = Perpendicular(a, P1);
    lines[2] = Parallel(a, Q);
    lines[3] = Perpendicular(a, P3);
    CornersFromLines(lines, corners);
}

}  // namespace dnc
