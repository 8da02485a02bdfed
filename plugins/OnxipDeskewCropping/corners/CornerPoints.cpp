/*
 * Turns four edge lines into four corners and brings corners into a fixed order. Lines are paired
 * by steepness, each line of one pair is crossed with both of the other, and the crossings are cut
 * to ints. Sorting works on indices first, so callers can have either the order alone or the moved
 * points.
 */
#include "plugins/OnxipDeskewCropping/corners/CornerPoints.h"

#include <cmath>
#include <limits>
#include <utility>

namespace onxdc {

int32_t TruncateToInt(double value) {
    // NaN fails both comparisons below, and casting it or an out-of-range double to int is
    // undefined, so these cases are settled before the cast.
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
        // Two flat lines divide by zero here: b of -5 and -10 give an infinite x, which
        // TruncateToInt stops at the largest int.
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
    // Leaving here also protects others, which has room for two: without a partner, three indices
    // would be stored.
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

void SortCornerOrder(const CornerPoint p[4], int32_t order[4]) {
    for (int32_t k = 0; k < 4; ++k) order[k] = k;
    // Exchange sort by x that starts over after every exchange; only a
    // strictly larger x moves, so equal x keep their order.
    for (int32_t i = 0; i < 3;) {
        if (p[order[i]].x > p[order[i + 1]].x) {
            std::swap(order[i], order[i + 1]);
            // Each exchange removes one inversion, and four entries have at most six, so the
            // restarts come to an end.
            i = 0;
        } else {
            ++i;
        }
    }
    if (p[order[0]].y > p[order[1]].y) std::swap(order[0], order[1]);
    if (p[order[2]].y < p[order[3]].y) std::swap(order[2], order[3]);
}

void SortCornerPoints(CornerPoint p[4]) {
    int32_t order[4];
    SortCornerOrder(p, order);
    // The copy is needed because writing p in place would overwrite corners still to be read.
    const CornerPoint copy[4] = {p[0], p[1], p[2], p[3]};
    for (int32_t k = 0; k < 4; ++k) p[k] = copy[order[k]];
}

}  // namespace onxdc
