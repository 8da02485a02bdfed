#include "plugins/OnxipDeskewCropping/corners/CornerPoints.h"

#include <cmath>
#include <limits>
#include <utility>

namespace onxdc {

int32_t TruncateToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

CornerPoint CrossPoint(const EdgeLine& l1, const EdgeLine& l2) {
    double x, y;
    if (l1.vertical) {
        x = l1.c;
        y = l2.a * l1.c + l2.b;
    } else if (l1.a == 0.0) {
        x = l2.vertical ? l2.c : (l1.b - l2.b) / l2.a;
        y = l1.b;
    } else if (l2.vertical) {
        x = l2.c;
        y = l1.a * l2.c + l1.b;
    } else {
        x = (l2.b - l1.b) / (l1.a - l2.a);
        y = l2.a * x + l2.b;
    }
    return {TruncateToInt(x), TruncateToInt(y)};
}

bool IsSteepLine(const EdgeLine& line) { return line.vertical != 0 || std::fabs(line.a) > 1.0; }

void CalcCornerPoints(const EdgeLine lines[4], CornerPoint corners[4]) {
    const bool steep = IsSteepLine(lines[0]);
    int32_t partner = -1;
    for (int32_t k = 1; k < 4 && partner < 0; ++k)
        if (IsSteepLine(lines[k]) == steep) partner = k;
    if (partner < 0) return;
    int32_t others[2];
    int32_t n = 0;
    for (int32_t k = 1; k < 4; ++k)
        if (k != partner) others[n++] = k;
    corners[0] = CrossPoint(lines[0], lines[others[0]]);
    corners[1] = CrossPoint(lines[0], lines[others[1]]);
    corners[2] = CrossPoint(lines[partner], lines[others[0]]);
    corners[3] = CrossPoint(lines[partner], lines[others[1]]);
}

void SortCornerPoints(CornerPoint p[4]) {
    // Exchange sort by x that starts over after every exchange; only a
    // strictly larger x moves, so equal x keep their order.
    for (int32_t i = 0; i < 3;) {
        if (p[i].x > p[i + 1].x) {
            std::swap(p[i], p[i + 1]);
            i = 0;
        } else {
            ++i;
        }
    }
    if (p[0].y > p[1].y) std::swap(p[0], p[1]);
    if (p[2].y < p[3].y) std::swap(p[2], p[3]);
}

}  // namespace onxdc
