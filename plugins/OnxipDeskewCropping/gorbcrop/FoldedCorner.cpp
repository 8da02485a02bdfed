/*
 * Decides whether the page outline cuts a large enough area off inside its four sides. Each edge
 * point goes to its nearest side, the four lists are sorted into one walk around the page, and the
 * walk sums the area between outline and side while the points lie well inside. The largest single
 * region, converted to square millimetres, is compared with the limit. Lines use y upwards and
 * points use rows downwards, so a row is negated whenever it meets a line equation.
 */
#include "plugins/OnxipDeskewCropping/gorbcrop/FoldedCorner.h"

#include "plugins/OnxipDeskewCropping/gorbcrop/Conversions.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/LineGeometry.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace gorbcrop {

namespace {

// The foot of the perpendicular from the image point P (x, row) on the
// side, as an image point.
Point Foot(const LineRecord& side, const Point& p) {
    Point f;
    Intersect(&f, PerpendicularThrough(side, p.x, -p.y), side);
    return {f.x, -f.y};
}

double Length(const Point& a, const Point& b) {
    const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
    // Lengths are rounded to whole pixels, so the areas built from them are slightly coarse: a
    // distance of 5.83 counts as 6.
    return TruncToInt(std::sqrt(dx * dx + dy * dy) + 0.5);
}

// The corner K, the point P and its two feet form a quadrilateral, which the diagonal K-P splits
// into two right triangles. With K at (0, 0), vertical and horizontal sides and P at (30, 40),
// each triangle has 600 pixels and the sum is 1200.
double CornerArea(const LineRecord& a, const LineRecord& b, const Point& p) {
    Point k;
    Intersect(&k, a, b);
    k.y = -k.y;
    double area = 0;
    for (const LineRecord* side : {&a, &b}) {
        const Point f = Foot(*side, p);
        area += Length(k, f) * Length(p, f) / 2;
    }
    return area;
}

}  // namespace

bool IsWellInside(const LineRecord sides[4], const int32_t role[4], int32_t x, int32_t row, double pixelsPerMm) {
    for (int r = 0; r < 4; ++r) {
        const LineRecord& s = sides[role[r]];
        bool inside;
        switch (r) {
            case kSideLeft: {
                // A horizontal line has no single x at this row; x - 1 avoids the division by zero
                // and lets the side test pass, leaving the decision to the distance check below.
                const int32_t sx = s.vertical ? TruncToInt(s.x + 0.5)
                                              : s.slope == 0 ? x - 1 : RoundHalfAway((-row - s.intercept) / s.slope);
                inside = sx < x;
                break;
            }
            case kSideBottom:
                inside = s.vertical || TruncToInt(s.intercept + s.slope * x - 0.5) < -row;
                break;
            case kSideRight: {
                const double sx = s.vertical ? s.x : s.slope == 0 ? x + 1.0 : (-row - s.intercept) / s.slope;
                inside = x < TruncToInt(sx + 0.5);
                break;
            }
            default:
                inside = s.vertical || -row < RoundHalfAway(s.intercept + s.slope * x);
                break;
        }
        if (!inside || PointLineDistance(x, row, s) <= pixelsPerMm) return false;
    }
    return true;
}

double SegmentArea(const Point& p, const Point& q, const LineRecord& side) {
    // A trapezoid: the row difference times the mean distance to the side. Rows 10 and 30 at
    // distances 4 and 6 give 20 x 10 / 2 = 100.
    if (side.vertical)
        return std::abs(q.y - p.y) * (std::fabs(p.x - side.x) + std::fabs(q.x - side.x)) / 2;
    if (side.slope == 0)
        return std::abs(q.x - p.x) * (std::fabs(-p.y - side.intercept) + std::fabs(-q.y - side.intercept)) / 2;
    const Point fp = Foot(side, p), fq = Foot(side, q);
    return Length(fp, fq) * (Length(p, fp) + Length(q, fq)) / 2;
}

double CornerAreaSteepFlat(const LineRecord& a, const LineRecord& b, const Point& p) { return CornerArea(a, b, p); }

double CornerAreaFlatSteep(const LineRecord& a, const LineRecord& b, const Point& p) { return CornerArea(a, b, p); }

void SortPoints(bool ascending, PointList* list, bool byX) {
    PointList& l = *list;
    const auto key = [byX](const Point& p) { return byX ? p.x : p.y; };
    for (size_t i = 1; i < l.size(); ++i) {
        const Point v = l[i];
        size_t j = i;
        while (j > 0 && (ascending ? key(l[j - 1]) > key(v) : key(l[j - 1]) < key(v))) {
            l[j] = l[j - 1];
            --j;
        }
        l[j] = v;
    }
}

int32_t IsFoldedDoc(const PointList& points, const LineRecord sides[4], int32_t resolution) {
    return IsFoldedDocWithLimit(points, sides, resolution, ReadRqmxLimit());
}

int32_t IsFoldedDocWithLimit(const PointList& points, const LineRecord sides[4], int32_t resolution,
                             double limitMm2) {
    if (resolution <= 0) return 0;
    const double ppm = resolution / 25.4;
    // At 300 dpi this is 35 pixels (3 x 11.811, truncated).
    const int32_t close = TruncToInt(3 * ppm);
    LineRecord aligned[4];
    std::copy(sides, sides + 4, aligned);
    // The aligned copy serves to assign the roles; distances and areas are measured against the
    // original sides.
    AlignRectangle(aligned);
    int32_t role[4];
    MatchLines(sides, aligned, role);

    // Each edge point to the role of the nearest side, without repeats.
    PointList lists[4];
    for (const Point& p : points) {
        double best = 99999;
        int bestRole = 0;
        for (int r = 0; r < 4; ++r) {
            // The strict comparison below gives a point equally far from two sides to the earlier
            // role, in the order left, bottom, right, top.
            const double d = PointLineDistance(p.x, p.y, sides[role[r]]);
            if (d < best) {
                best = d;
                bestRole = r;
            }
        }
        PointList& l = lists[bestRole];
        if (std::none_of(l.begin(), l.end(), [&](const Point& q) { return q.x == p.x && q.y == p.y; }))
            l.push_back(p);
    }
    // Anticlockwise on the page from the top-left corner.
    SortPoints(true, &lists[kSideLeft], false);
    SortPoints(true, &lists[kSideBottom], true);
    SortPoints(false, &lists[kSideRight], false);
    SortPoints(false, &lists[kSideTop], true);

    // A small difference on one axis is enough: with a limit of 35, points whose rows differ by 20
    // are near whatever their x.
    const auto near = [close](const Point& a, const Point& b) {
        return std::abs(a.x - b.x) < close || std::abs(a.y - b.y) < close;
    };
    const auto inside = [&](const Point& p) { return IsWellInside(sides, role, p.x, p.y, ppm); };
    std::vector<double> regions;
    double run = 0;
    bool inRegion = false, borderSeen = false, havePrev = false;
    Point prev{};
    const auto store = [&] {
        regions.push_back(run);
        run = 0;
    };

    for (int li = 0; li < 4; ++li) {
        const PointList& l = lists[li];
        const LineRecord& side = sides[role[li]];
        for (size_t j = 0; j < l.size(); ++j) {
            const Point& p = l[j];
            if (!inRegion) {
                if (!inside(p)) {
                    // Inside points at the start of the left list may continue a region that began
                    // on the top side. They are passed over until a border point is seen, and the
                    // wrap-around after the loop picks them up if that region is still open.
                    if (li == kSideLeft) borderSeen = true;
                    prev = p;
                    havePrev = true;
                    continue;
                }
                // A region needs two successive inside points to open, so a lone stray point does
                // not start one; the last point of a list needs no successor.
                const bool nextInside = j + 1 == l.size() || inside(l[j + 1]);
                if ((li != kSideLeft || borderSeen) && nextInside) {
                    inRegion = true;
                } else {
                    prev = p;
                    havePrev = true;
                    continue;
                }
            }
            // When a region opens, prev is still the last point before it, so the first segment is
            // included. A gap stores the sum so far but leaves the region open, and a new sum
            // starts.
            if (havePrev && near(prev, p)) {
                run += SegmentArea(prev, p, side);
            } else if (run != 0) {
                store();
            }
            // The segment to this returning point has already been added. The stored area may be
            // 0, which does not raise the maximum.
            if (!inside(p)) {
                store();
                inRegion = false;
            }
            prev = p;
            havePrev = true;
        }
        // An open region crosses the corner if the next list starts near the last point. The
        // corner area covers the part up to that point's feet on both sides, and since prev is
        // kept, the next pass adds the segment from there along the new side.
        if (li < kSideTop && inRegion) {
            const PointList& next = lists[li + 1];
            if (next.empty() || !near(next.front(), prev)) {
                store();
                inRegion = false;
            } else if (li == kSideBottom) {
                run += CornerAreaFlatSteep(side, sides[role[kSideRight]], prev);
            } else {
                run += CornerAreaSteepFlat(side, sides[role[li + 1]], prev);
            }
        }
    }
    // The walk ended inside a region, so it is carried over the top-left corner onto the left
    // list, up to and including the first point that is no longer well inside.
    if (inRegion) {
        const PointList& left = lists[kSideLeft];
        if (!left.empty() && near(left.front(), prev)) {
            run += CornerAreaFlatSteep(sides[role[kSideTop]], sides[role[kSideLeft]], prev);
            for (const Point& p : left) {
                if (near(prev, p)) {
                    run += SegmentArea(prev, p, sides[role[kSideLeft]]);
                } else if (run != 0) {
                    store();
                }
                prev = p;
                if (!inside(p)) break;
            }
        }
        store();
    }
    if (regions.empty()) return 0;
    const double largest = *std::max_element(regions.begin(), regions.end());
    // At 300 dpi a region of 10000 pixels is about 71.7 square millimetres.
    const double mm2 = largest * (25.4 / resolution) * (25.4 / resolution);
    return mm2 > limitMm2 ? 1 : 0;
}

}  // namespace gorbcrop
