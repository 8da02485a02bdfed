#include "plugins/OnxipDeskewCropping/advanced/MatchingFill.h"

#include "plugins/OnxipDeskewCropping/advanced/ContourTracer.h"
#include "plugins/OnxipDeskewCropping/advanced/CornerCompletion.h"
#include "plugins/OnxipDeskewCropping/advanced/TornEdgeFill.h"

#include <algorithm>
#include <iterator>

namespace advanced {

namespace {

constexpr int32_t kTracedEnds = 4;

int32_t BytesPerPixel(const OnxipImageInfo& image) { return image.bitsPerPixel == 24 ? 3 : 1; }

inline const uint8_t* PixelAt(const OnxipImageInfo& image, int32_t x, int32_t y, int32_t bytes) {
    return static_cast<const uint8_t*>(image.data) + static_cast<size_t>(y) * image.bytesPerLine +
           static_cast<size_t>(x) * bytes;
}

bool Inside(const OnxipImageInfo& image, int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < static_cast<int32_t>(image.width) && y < static_cast<int32_t>(image.height);
}

// Where an outline index belongs, with the side limits c0, c1, c2.
struct Outline {
    std::vector<EdgePoint> points;
    int32_t c0 = 0, c1 = 0, c2 = 0;
    int32_t SideOf(int32_t i) const {
        if (i <= c0) return kSideLeft;
        if (i <= c1) return kSideBottom;
        if (i <= c2) return kSideRight;
        return kSideTop;
    }
    int32_t size() const { return static_cast<int32_t>(points.size()); }
    bool Torn(int32_t i) const { return points[static_cast<size_t>(i)].state == 1; }
};

// Mean colour of the outline points first..last - 1; a point outside the
// image repeats the value read last.
FillColour MeanColourOfRun(const OnxipImageInfo& image, const std::vector<EdgePoint>& points, int32_t first,
                           int32_t last) {
    const int32_t bytes = BytesPerPixel(image);
    uint64_t sum[3] = {};
    uint8_t value[3] = {};
    for (int32_t i = first; i < last; ++i) {
        const EdgePoint& p = points[static_cast<size_t>(i)];
        if (Inside(image, p.x, p.y)) {
            const uint8_t* px = PixelAt(image, p.x, p.y, bytes);
            for (int32_t k = 0; k < bytes; ++k) value[k] = px[k];
        }
        for (int32_t k = 0; k < 3; ++k) sum[k] += value[k];
    }
    FillColour c{};
    const auto n = static_cast<uint64_t>(std::max(last - first, 1));
    for (int32_t k = 0; k < 3; ++k) c.c[k] = static_cast<uint8_t>(sum[k] / n);
    return c;
}

// From the point outward to the image border on its side, the point itself
// excluded.
void PaintToBorder(const OnxipImageInfo& image, int32_t side, const FillColour& colour, int32_t x, int32_t y) {
    const auto w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
    switch (side) {
    case kSideLeft:
        if (y >= 0 && y < h && x >= 1) PaintBlock(image, colour, 0, std::min(x - 1, w - 1), y, y);
        break;
    case kSideBottom:
        if (x >= 0 && x < w)
            for (int32_t r = std::max(y + 1, 0); r < h; ++r) SetPixel(image, colour, x, r);
        break;
    case kSideRight:
        if (y >= 0 && y < h && x + 1 < w) PaintBlock(image, colour, std::max(x + 1, 0), w - 1, y, y);
        break;
    default:
        if (x >= 0 && x < w)
            for (int32_t r = std::min(y - 1, h - 1); r >= 0; --r) SetPixel(image, colour, x, r);
        break;
    }
}

// Paints outward from outline points first..last - 1, their indexes
// counting from index.
void PaintRunToBorder(const OnxipImageInfo& image, const Outline& o, int32_t first, int32_t last, int32_t index,
                      const FillColour& colour) {
    for (int32_t i = first; i < last; ++i, ++index) {
        const EdgePoint& p = o.points[static_cast<size_t>(i)];
        PaintToBorder(image, o.SideOf(index), colour, p.x, p.y);
    }
}

// Rows from y up to row 0 (row 0 alone when y is above the image) of
// columns x0..x1.
void PaintUpTo0(const OnxipImageInfo& image, const FillColour& colour, int32_t x0, int32_t x1, int32_t y) {
    PaintBlock(image, colour, x0, x1, std::min(y, 0), std::max(y, 0));
}

// The block at the top-left corner: columns from x and rows from y, each
// from the larger value down to 0.
void PaintTopLeftBlock(const OnxipImageInfo& image, const FillColour& colour, int32_t x, int32_t y) {
    PaintBlock(image, colour, std::min(x, 0), std::max(x, 0), std::min(y, 0), std::max(y, 0));
}

// Sets one pixel to the mean of seven nearer the paper.
inline void Extend(const OnxipImageInfo& image, int32_t x, int32_t y, int32_t direction, int32_t low, int32_t high) {
    if (!Inside(image, x, y)) return;
    uint8_t mean[3];
    MeanOfSeven(image, x, y, direction, low, high, mean);
    SetPixel(image, FillColour{{mean[0], mean[1], mean[2]}}, x, y);
}

// A straight run of the outline, points F..L, N the traced point after it;
// the side's geometry is expressed through (a, b): a is the coordinate
// across the side (x for left and right, y for bottom and top), b along it.
struct RunView {
    const Outline& o;
    int32_t first, last;  // indexes of F and L
    bool across_x;        // left and right: a = x
    int32_t A(int32_t i) const {
        const EdgePoint& p = o.points[static_cast<size_t>(i)];
        return across_x ? p.x : p.y;
    }
    int32_t B(int32_t i) const {
        const EdgePoint& p = o.points[static_cast<size_t>(i)];
        return across_x ? p.y : p.x;
    }
};

// Extends one straight run outward. inward is +1 when the paper lies at
// larger values of the across coordinate (left: paper to the right; top:
// paper below), -1 otherwise; direction is MeanOfSeven's.
void ExtendSideRun(const OnxipImageInfo& image, const RunView& r, int32_t next, int32_t inward, int32_t direction,
                   int32_t outerLimit) {
    int32_t amin = r.A(r.first), amax = amin;
    for (int32_t i = r.first; i <= r.last; ++i) amin = std::min(amin, r.A(i)), amax = std::max(amax, r.A(i));
    const int32_t low = std::min(r.B(r.first), r.B(r.last)), high = std::max(r.B(r.first), r.B(r.last));
    const auto set = [&](int32_t a, int32_t b) {
        if (r.across_x)
            Extend(image, a, b, direction, low, high);
        else
            Extend(image, b, a, direction, low, high);
    };
    const auto fill = [&](int32_t a, int32_t b0, int32_t b1) {
        const int32_t step = b0 <= b1 ? 1 : -1;
        for (int32_t b = b0;; b += step) {
            set(a, b);
            if (b == b1) break;
        }
    };
    // The inner extreme of the run and the outward walk over its staircase.
    const int32_t innerMost = inward > 0 ? amax : amin, outerMost = inward > 0 ? amin : amax;
    const auto outside = [&](int32_t a, int32_t bar) { return inward > 0 ? a < bar : a > bar; };
    for (int32_t bar = innerMost; bar != outerMost; bar -= inward) {
        int32_t i = r.first;
        while (i <= r.last) {
            if (r.A(i) != bar) {
                ++i;
                continue;
            }
            const int32_t start = (i == r.first || outside(r.A(i - 1), bar)) ? i : r.first;
            int32_t end = i;
            while (end + 1 <= r.last && !outside(r.A(end + 1), bar)) ++end;
            fill(bar - inward, r.B(start), r.B(end));
            i = end + 1;
        }
    }
    // The final sweep from beyond the outermost point to the image border.
    for (int32_t a = outerMost - inward; inward > 0 ? a >= outerLimit : a <= outerLimit; a -= inward)
        fill(a, r.B(r.first), r.B(next));
}

}  // namespace

void MeanOfSeven(const OnxipImageInfo& image, int32_t x, int32_t y, int32_t direction, int32_t low, int32_t high,
                 uint8_t out[3]) {
    const int32_t bytes = BytesPerPixel(image);
    uint32_t sum[3] = {};
    uint32_t n = 0;
    const bool alongRows = direction == 0 || direction == 2;  // the varying coordinate is the row
    const int32_t sx = direction == 0 ? x + 1 : direction == 2 ? x - 1 : x;
    const int32_t sy = direction == 1 ? y - 1 : direction == 3 ? y + 1 : y;
    for (int32_t k = -3; k <= 3; ++k) {
        const int32_t px = alongRows ? sx : sx + k, py = alongRows ? sy + k : sy;
        const int32_t v = alongRows ? py : px;
        if (v < low || v > high || !Inside(image, px, py)) continue;
        const uint8_t* p = PixelAt(image, px, py, bytes);
        for (int32_t b = 0; b < bytes; ++b) sum[b] += p[b];
        ++n;
    }
    for (int32_t b = 0; b < 3; ++b) out[b] = n ? static_cast<uint8_t>(sum[b] / n) : 0;
}

void ShiftInward(EdgeLists* lists, int32_t d) {
    EdgeLists& l = *lists;
    for (EdgePoint& p : l[kSideLeft]) p.x += d;
    for (EdgePoint& p : l[kSideBottom]) p.y -= d;
    TrimCorner(kCornerBottomLeft, &l[kSideBottom], &l[kSideLeft]);
    for (EdgePoint& p : l[kSideRight]) p.x -= d;
    TrimCorner(kCornerBottomRight, &l[kSideBottom], &l[kSideRight]);
    for (EdgePoint& p : l[kSideTop]) p.y += d;
    TrimCorner(kCornerTopRight, &l[kSideTop], &l[kSideRight]);
    TrimCorner(kCornerTopLeft, &l[kSideTop], &l[kSideLeft]);
    for (EdgeList& list : l) {
        int32_t k = 0;
        for (auto it = list.begin(); it != list.end() && k < kTracedEnds; ++it, ++k) it->state = 1;
        k = 0;
        for (auto it = list.rbegin(); it != list.rend() && k < kTracedEnds; ++it, ++k) it->state = 1;
    }
}

void BuildOutline(std::vector<EdgePoint>* outline, const EdgeLists& l) {
    outline->clear();
    outline->reserve(l[0].size() + l[1].size() + l[2].size() + l[3].size());
    outline->insert(outline->end(), l[kSideLeft].begin(), l[kSideLeft].end());
    outline->insert(outline->end(), l[kSideBottom].begin(), l[kSideBottom].end());
    outline->insert(outline->end(), l[kSideRight].rbegin(), l[kSideRight].rend());
    outline->insert(outline->end(), l[kSideTop].rbegin(), l[kSideTop].rend());
}

void FillTornEdgesMatching(const OnxipImageInfo& image, EdgeLists* lists, int32_t d) {
    const auto w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
    EdgeLists& l = *lists;
    // 1-2. The outline, moved inside the paper.
    ShiftInward(lists, d);
    Outline o;
    BuildOutline(&o.points, l);
    o.c0 = static_cast<int32_t>(l[kSideLeft].size());
    o.c1 = o.c0 + static_cast<int32_t>(l[kSideBottom].size());
    o.c2 = o.c1 + static_cast<int32_t>(l[kSideRight].size());
    const int32_t n = o.size();
    if (n == 0) return;

    // 3.1 The torn runs at both ends of the outline, around the top-left
    // corner.
    int32_t lead = 0;
    while (lead < n && o.Torn(lead)) ++lead;
    int32_t trailStart = n;
    while (trailStart > lead && o.Torn(trailStart - 1)) --trailStart;
    const auto cornerBlocks = [&](int32_t before, int32_t after, const FillColour& colour) {
        const int32_t c3 = o.c2 + static_cast<int32_t>(l[kSideTop].size());
        if (before < o.c0 && o.c0 < after && after < o.c1 && !l[kSideBottom].empty() && !l[kSideLeft].empty())
            PaintBlock(image, colour, 0, l[kSideBottom].front().x, l[kSideLeft].back().y, h - 1);
        if (o.c0 < before && before < o.c1 && o.c1 < after && after < o.c2 && !l[kSideRight].empty())
            PaintBlock(image, colour, l[kSideBottom].back().x, w - 1, l[kSideRight].back().y, h - 1);
        if (o.c1 < before && before < o.c2 && o.c2 < after && after < c3 && !l[kSideTop].empty())
            PaintUpTo0(image, colour, l[kSideTop].back().x, w - 1, l[kSideRight].front().y);
    };
    if (lead == n) {
        // Torn all round: one run with one mean colour, every corner
        // covered.
        const FillColour colour = MeanColourOfRun(image, o.points, 0, n);
        PaintRunToBorder(image, o, 0, n, 0, colour);
        PaintTopLeftBlock(image, colour, o.points.back().x, o.points.front().y);
        if (!l[kSideBottom].empty() && !l[kSideLeft].empty())
            PaintBlock(image, colour, 0, l[kSideBottom].front().x, l[kSideLeft].back().y, h - 1);
        if (!l[kSideBottom].empty() && !l[kSideRight].empty())
            PaintBlock(image, colour, l[kSideBottom].back().x, w - 1, l[kSideRight].back().y, h - 1);
        if (!l[kSideTop].empty() && !l[kSideRight].empty())
            PaintUpTo0(image, colour, l[kSideTop].back().x, w - 1, l[kSideRight].front().y);
        return;
    }
    if (lead > 0) {
        // One colour over both ends together.
        std::vector<EdgePoint> joined(o.points.begin(), o.points.begin() + lead);
        joined.insert(joined.end(), o.points.begin() + trailStart, o.points.end());
        const FillColour colour = MeanColourOfRun(image, joined, 0, static_cast<int32_t>(joined.size()));
        PaintRunToBorder(image, o, 0, lead, 0, colour);
        PaintRunToBorder(image, o, trailStart, n, trailStart, colour);
        PaintTopLeftBlock(image, colour, o.points.back().x, o.points.front().y);
    }

    // 3.2 The torn runs between.
    for (int32_t i = lead; i < trailStart;) {
        if (!o.Torn(i)) {
            ++i;
            continue;
        }
        int32_t end = i;
        while (end < trailStart && o.Torn(end)) ++end;
        const FillColour colour = MeanColourOfRun(image, o.points, i, end);
        PaintRunToBorder(image, o, i, end, i, colour);
        cornerBlocks(i, end, colour);
        i = end;
    }

    // 4. The straight runs, extended from the paper.
    for (int32_t i = lead; i < trailStart;) {
        if (o.Torn(i)) {
            ++i;
            continue;
        }
        int32_t end = i;
        while (end < trailStart && !o.Torn(end)) ++end;
        // end is the traced point after the run (the trailing run starts
        // with one).
        const int32_t side = o.SideOf(i);
        const bool acrossX = side == kSideLeft || side == kSideRight;
        const RunView r{o, i, end - 1, acrossX};
        switch (side) {
        case kSideLeft: ExtendSideRun(image, r, end, 1, 0, 0); break;
        case kSideBottom: ExtendSideRun(image, r, end, -1, 1, h - 1); break;
        case kSideRight: ExtendSideRun(image, r, end, -1, 2, w - 1); break;
        default: ExtendSideRun(image, r, end, 1, 3, 0); break;
        }
        i = end;
    }
}

}  // namespace advanced
