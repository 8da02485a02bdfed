// The advanced engine's edge steps on small drawn images with their truth
// known: the contour tracer, the refinement of a side, the corner following
// and completion, the lists carried into the cropped output, and the white,
// black and matching fills outside the outline.
#include "plugins/OnxipDeskewCropping/advanced/ContourTracer.h"
#include "plugins/OnxipDeskewCropping/advanced/CornerCompletion.h"
#include "plugins/OnxipDeskewCropping/advanced/CornerFollowing.h"
#include "plugins/OnxipDeskewCropping/advanced/EdgeInterpolation.h"
#include "plugins/OnxipDeskewCropping/advanced/EdgesAfterCrop.h"
#include "plugins/OnxipDeskewCropping/advanced/MatchingFill.h"
#include "plugins/OnxipDeskewCropping/advanced/TornEdgeFill.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace advanced_edge_tests {

namespace {

using namespace advanced;

constexpr uint8_t kDark = 12;
constexpr uint8_t kBright = 230;

// An image in plain memory, drawn by a function of (x, y).
struct Image {
    std::vector<uint8_t> pixels;
    OnxipImageInfo info{};
    Image(int32_t w, int32_t h, uint8_t bits, const std::function<uint8_t(int32_t, int32_t)>& draw, int32_t dpi = 100) {
        const int32_t bytes = bits / 8;
        info.bitsPerPixel = bits;
        info.width = static_cast<uint32_t>(w);
        info.height = static_cast<uint32_t>(h);
        info.bytesPerLine = static_cast<uint32_t>(w * bytes);
        info.dpi = static_cast<uint16_t>(dpi);
        pixels.resize(static_cast<size_t>(w) * h * bytes);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                for (int32_t k = 0; k < bytes; ++k) pixels[(static_cast<size_t>(y) * w + x) * bytes + k] = draw(x, y);
        info.data = pixels.data();
    }
    uint8_t at(int32_t x, int32_t y, int32_t k = 0) const {
        return pixels[static_cast<size_t>(y) * info.bytesPerLine + x * (info.bitsPerPixel / 8) + k];
    }
};

DocLine Vertical(double x) { return DocLine{1, x, 0, 0}; }
DocLine Flat(double row) { return DocLine{0, 0, 0, -row}; }
// A rectangle as side lines: left, bottom, right, top.
void Rectangle(DocLine lines[4], double left, double top, double right, double bottom) {
    lines[0] = Vertical(left);
    lines[1] = Flat(bottom);
    lines[2] = Vertical(right);
    lines[3] = Flat(top);
}

std::vector<int32_t> Flat3(const EdgeList& l) {
    std::vector<int32_t> v;
    for (const EdgePoint& p : l) v.insert(v.end(), {p.x, p.y, p.state});
    return v;
}

bool Connected(const EdgeList& l) {
    for (auto a = l.begin(), b = std::next(l.begin()); b != l.end(); ++a, ++b)
        if (std::abs(a->x - b->x) > 1 || std::abs(a->y - b->y) > 1) return false;
    return true;
}

// Paper right of column 20 on a dark backing, with a notch 15 pixels deep
// in rows 25..35.
uint8_t Notched(int32_t x, int32_t y) {
    if (x < 20) return kDark;
    if (y >= 25 && y <= 35 && x < 35) return kDark;
    return kBright;
}

TEST(ContourTracer, LocalContrastAndWeights) {
    const Image image(60, 60, 8, Notched);
    struct Contrast {
        int32_t x, y, expect;
    };
    const Contrast contrasts[] = {
        {19, 10, -1},                   // backing below 16
        {40, 10, -1},                   // paper with bright neighbours only
        {20, 10, kBright - kDark},      // the paper's first column
        {-1, 10, -1},                   // outside
        {35, 30, kBright - kDark},      // the notch's floor
    };
    for (const Contrast& c : contrasts) EXPECT_EQ(LocalContrast(image.info, c.x, c.y), c.expect) << c.x << "," << c.y;
    // A pixel of 15 is never walked on.
    const Image dim(5, 5, 8, [](int32_t x, int32_t) { return static_cast<uint8_t>(x < 2 ? 0 : 15); });
    EXPECT_EQ(LocalContrast(dim.info, 2, 2), -1);

    struct Weight {
        int32_t side, forward, move, neighbour;
        double expect;
    };
    const Weight weights[] = {
        {kSideLeft, 1, 8, 3, 1.5},    // straight on, favoured
        {kSideLeft, 1, 8, 7, 0},      // straight back
        {kSideLeft, 1, 8, 1, 0.75},   // a right angle outward
        {kSideLeft, 1, 8, 5, 1.13},   // a right angle into the document
        {kSideBottom, 0, 6, 0, 1.5},  // 45 degrees, favoured backward
        {kSideBottom, 0, 6, 6, 0.5},  // 135 degrees
        {kSideTop, 1, 2, 3, 1.13},    // down into the document
    };
    for (const Weight& w : weights)
        EXPECT_DOUBLE_EQ(DirectionWeight(w.side, w.forward, w.move, w.neighbour), w.expect)
            << w.side << " " << w.forward << " " << w.move << " " << w.neighbour;
    EXPECT_EQ(MoveCode(EdgePoint{5, 5, 0}, EdgePoint{5, 5, 0}), 8);
    EXPECT_EQ(MoveCode(EdgePoint{5, 5, 0}, EdgePoint{4, 6, 0}), 7);
}

// The walk follows the notch into the paper and back, pixel by pixel; an
// image without contrast, a target on the current point and an outward
// point fail.
TEST(ContourTracer, FollowsANotchOrFails) {
    const Image image(60, 60, 8, Notched);
    DocLine lines[4];
    Rectangle(lines, 20, 0, 59, 59);
    EdgeList work{{20, 18, 0}, {20, 42, 0}};
    ASSERT_TRUE(TraceContour(lines, image.info, kSideLeft, &work, EdgePoint{20, 17, 0}, 1, true));
    EXPECT_TRUE(Connected(work));
    EXPECT_EQ(work.back().state, 1);
    int32_t deepest = 0;
    for (const EdgePoint& p : work) {
        EXPECT_GE(image.at(p.x, p.y), 16) << p.x << "," << p.y;
        deepest = std::max(deepest, p.x);
    }
    EXPECT_EQ(deepest, 35);

    const Image dark(60, 60, 8, [](int32_t, int32_t) { return kDark; });
    EdgeList lost{{20, 18, 0}, {20, 42, 0}};
    EXPECT_FALSE(TraceContour(lines, dark.info, kSideLeft, &lost, EdgePoint{20, 17, 0}, 1, true));
    EdgeList same{{20, 18, 0}, {20, 18, 0}};
    EXPECT_FALSE(TraceContour(lines, image.info, kSideLeft, &same, EdgePoint{20, 17, 0}, 1, true));
    EdgeList outward{{20, 18, 0}, {17, 22, 0}, {20, 42, 0}};
    EXPECT_FALSE(TraceContour(lines, image.info, kSideLeft, &outward, EdgePoint{20, 17, 0}, 1, true));
    EXPECT_EQ(outward.size(), 3u);
}

// A side refined along its line: points off the line all along become the
// straight run between the corners; on-line points are joined; an outward
// bulge is straightened; an inward notch is traced and the closing point
// kept once with state 0.
TEST(EdgeRefinement, SideCases) {
    const Image image(60, 60, 8, Notched);
    DocLine lines[4];
    Rectangle(lines, 20, 10, 50, 50);

    EdgeList off{{26, 20, -1}, {27, 30, -1}};
    SideStatus s = RefineSide(image.info, &off, lines, kSideLeft);
    EXPECT_EQ(s.head + s.tail, 0);
    ASSERT_EQ(off.size(), 40u);  // the top-left corner, then rows 11..49
    EXPECT_EQ(Flat3(off).front(), 20);
    for (const EdgePoint& p : off) EXPECT_EQ(p.state, -1);
    EXPECT_EQ(off.back().y, 49);

    EdgeList joined{{20, 12, -1}, {20, 22, -1}};
    s = RefineSide(image.info, &joined, lines, kSideLeft);
    EXPECT_EQ(s.head, 1);
    EXPECT_EQ(s.tail, 1);
    ASSERT_EQ(joined.size(), 11u);
    int32_t row = 12;
    for (const EdgePoint& p : joined) EXPECT_EQ(p.y, row++);
    EXPECT_EQ(std::next(joined.begin())->state, 0);

    EdgeList bulge{{20, 12, -1}, {14, 16, -1}, {14, 18, -1}, {20, 22, -1}};
    s = RefineSide(image.info, &bulge, lines, kSideLeft);
    EXPECT_EQ(s.tail, 0);
    ASSERT_EQ(bulge.size(), 11u);
    EXPECT_EQ(bulge.front().state, 1);  // the last on-line point before it
    for (const EdgePoint& p : bulge) EXPECT_EQ(p.x, 20);
    EXPECT_EQ(std::next(bulge.begin())->state, -1);
    EXPECT_EQ(bulge.back().state, 0);

    EdgeList notch{{20, 12, -1}, {20, 20, -1}, {34, 28, -1}, {34, 32, -1}, {20, 40, -1}, {20, 48, -1}};
    s = RefineSide(image.info, &notch, lines, kSideLeft);
    EXPECT_EQ(s.head, 1);
    EXPECT_EQ(s.tail, 1);
    EXPECT_TRUE(Connected(notch));
    int32_t closing = 0, deepest = 0;
    for (const EdgePoint& p : notch) {
        closing += p.x == 20 && p.y == 40;
        deepest = std::max(deepest, p.x);
        if (p.x == 20 && p.y == 40) { EXPECT_EQ(p.state, 0); }
    }
    EXPECT_EQ(closing, 1);
    EXPECT_EQ(deepest, 35);
}

// The edge lists in the output: rotated, shifted, clamped (state -1) and
// repaired.
TEST(EdgesAfterCrop, MoveClampAndRepair) {
    OnxipImageInfo out{};
    out.width = 100;
    out.height = 80;
    EdgeLists lists;
    lists[kSideLeft] = {{10, 20, 0}, {10, 22, 0}, {12, 24, 1}, {12, 24, 1}, {12, 24, 1}, {15, 24, 0}, {-1, 30, 1}};
    lists[kSideTop] = {{10, 5, 0}, {12, 7, 0}, {200, 7, 1}};
    TransformEdgesAfterCrop(&lists, out, 0, 0, 0);
    EXPECT_EQ(Flat3(lists[kSideLeft]), (std::vector<int32_t>{10, 20, 0, 10, 21, 0, 10, 22, 0, 11, 23, 0, 12, 24, 1,
                                                             15, 24, 0, 0, 30, -1}));
    EXPECT_EQ(Flat3(lists[kSideTop]), (std::vector<int32_t>{10, 5, 0, 11, 6, 0, 12, 7, 0, 99, 7, -1}));

    // A quarter turn and a shift: (x, y) -> (y, -x), then less trunc(0.5 -
    // shift).
    EdgeLists turned;
    turned[kSideRight] = {{-30, 10, 0}};
    TransformEdgesAfterCrop(&turned, out, 3.14159265358979 / 2, -3.7, 2.2);
    // x' = 10 - trunc(4.2) = 6, y' = 30 - trunc(-1.7) = 31.
    EXPECT_EQ(Flat3(turned[kSideRight]), (std::vector<int32_t>{6, 31, 0}));
}

// Following a cut corner: touching the other list trims it from its corner
// end; the candidates compete by strength and turn mode; the line fit.
TEST(CornerFollowing, TouchCandidatesAndLineFit) {
    EdgeList other{{10, 10, 0}, {11, 10, 0}, {12, 10, 0}, {13, 10, 0}};
    EXPECT_TRUE(TouchesList(&other, 9, 11, 1));
    EXPECT_EQ(other.size(), 4u);
    EXPECT_TRUE(TouchesList(&other, 12, 11, 1));  // first touches (11, 10), its second point
    EXPECT_EQ(Flat3(other), (std::vector<int32_t>{12, 10, 0, 13, 10, 0}));
    EXPECT_FALSE(TouchesList(&other, 20, 20, 1));

    EdgeList work{{5, 7, 1}, {5, 6, 1}};
    Candidates c{{{5, 5, 0}, {4, 5, 0}, {6, 5, 0}}, {10000, 12000, 12001}, 7};
    int32_t mode = -1;
    EdgePoint chosen;
    ASSERT_TRUE(ChooseCandidate(c, work, &mode, &chosen));
    EXPECT_EQ(chosen.x, 6);
    EXPECT_EQ(mode, 2);
    c.strength[2] = 12000;
    mode = -1;
    ASSERT_TRUE(ChooseCandidate(c, work, &mode, &chosen));
    EXPECT_EQ(chosen.x, 5);
    EXPECT_EQ(mode, 0);
    // Side candidates only: the turn mode holds unless the other is
    // stronger by more than 8192.
    c.mask = 6;
    c.strength[1] = 10000;
    c.strength[2] = 18192;
    mode = 1;
    ASSERT_TRUE(ChooseCandidate(c, work, &mode, &chosen));
    EXPECT_EQ(chosen.x, 4);
    c.strength[2] = 18193;
    ASSERT_TRUE(ChooseCandidate(c, work, &mode, &chosen));
    EXPECT_EQ(chosen.x, 6);
    EXPECT_EQ(mode, 2);
    // A candidate already walked is never taken.
    work.push_back(EdgePoint{6, 5, 1});
    c.point[2] = {6, 5, 0};
    EXPECT_FALSE(ChooseCandidate(Candidates{{{-1, 5, 0}, {-1, -1, 0}, {6, 5, 0}}, {0, 0, 1}, 4}, work, &mode, &chosen));

    const DocLine fit = FitLineLeastSquares(EdgeList{{0, 10, 0}, {2, 8, 0}, {4, 6, 0}});
    EXPECT_FALSE(fit.vertical);
    EXPECT_DOUBLE_EQ(fit.slope, 1.0);
    EXPECT_DOUBLE_EQ(fit.intercept, -10.0);
    EXPECT_TRUE(FitLineLeastSquares(EdgeList{{3, 1, 0}, {3, 9, 0}}).vertical);
}

// Following a corner where the image shows no edge: from the left list's
// head the side's line is extrapolated up to the top list's row and on
// along it; when the extrapolation leaves the image, a straight bridge runs
// from the nearest point of the top list down to the good end.
TEST(CornerFollowing, ExtrapolatesOrBridges) {
    const Image image(60, 60, 8, [](int32_t, int32_t) { return kDark; });
    std::vector<int32_t> profile(200), gradient(200);
    const CornerFollow follow{image.info, CornerBuffers{profile.data(), gradient.data()}};
    const auto joined = [](const EdgeList& left, const EdgeList& top) {
        EdgeList loop(left.rbegin(), left.rend());
        loop.insert(loop.end(), top.begin(), top.end());
        return loop;
    };

    EdgeList left, top;
    for (int32_t y = 22; y <= 30; ++y) left.push_back(EdgePoint{10, y, 0});
    for (int32_t x = 22; x <= 30; ++x) top.push_back(EdgePoint{x, 10, 0});
    FollowEdge(follow, kFollowVerticalHead, &top, &left, DocLine{1, 10, 0, 0}, 1);
    // Up column 10 to row 10, then along row 10 up to the top list's end.
    ASSERT_EQ(left.size(), 9u + 12u + 11u);
    EXPECT_EQ(Flat3(EdgeList(left.begin(), std::next(left.begin(), 2))), (std::vector<int32_t>{21, 10, 0, 20, 10, 0}));
    EXPECT_EQ(top.size(), 9u);
    EXPECT_TRUE(Connected(joined(left, top)));
    for (const EdgePoint& p : left) EXPECT_TRUE(p.x == 10 || p.y == 10) << p.x << "," << p.y;

    // A good end at the image border whose line runs out of the image.
    EdgeList edge{{2, 22, 0}, {3, 23, 0}, {4, 24, 0}};
    EdgeList near;
    for (int32_t x = 4; x <= 8; ++x) near.push_back(EdgePoint{x, 10, 0});
    FollowEdge(follow, kFollowVerticalHead, &near, &edge, DocLine{0, 0, -1, -24}, 1);
    ASSERT_EQ(edge.size(), 11u + 3u);  // rows 11..21, then the list
    EXPECT_EQ(Flat3(EdgeList(edge.begin(), std::next(edge.begin()))), (std::vector<int32_t>{4, 11, 1}));
    EXPECT_EQ(near.size(), 5u);
    EXPECT_TRUE(Connected(joined(edge, near)));
    int32_t row = 11;
    for (auto it = edge.begin(); row <= 21; ++it, ++row) {
        EXPECT_EQ(it->y, row);
        EXPECT_EQ(it->state, 1);
    }
}

// Following along a paper edge that runs on for more than 256 pixels
// without touching the other list stops there: what was followed is
// dropped and the side is extrapolated from its good end instead (the new
// points take the good end's state, not that of followed points).
TEST(CornerFollowing, StopsAfter256Points) {
    const Image image(60, 400, 8, [](int32_t x, int32_t) { return x >= 10 ? kBright : kDark; });
    std::vector<int32_t> profile(500), gradient(500);
    const CornerFollow follow{image.info, CornerBuffers{profile.data(), gradient.data()}};
    EdgeList left, top;
    for (int32_t y = 300; y <= 310; ++y) left.push_back(EdgePoint{10, y, 0});
    for (int32_t x = 30; x <= 40; ++x) top.push_back(EdgePoint{x, 5, 0});
    FollowEdge(follow, kFollowVerticalHead, &top, &left, DocLine{1, 10, 0, 0}, 1);
    // Column 10 from row 299 up to row 5, then row 5 up to the top list.
    ASSERT_EQ(left.size(), 11u + 295u + 19u);
    EXPECT_EQ(Flat3(EdgeList(left.begin(), std::next(left.begin()))), (std::vector<int32_t>{29, 5, 0}));
    for (const EdgePoint& p : left) {
        EXPECT_TRUE(p.x == 10 || p.y == 5) << p.x << "," << p.y;
        EXPECT_EQ(p.state, 0) << p.x << "," << p.y;
    }
}

// A paper rectangle (columns 10..49, rows 10..49) with its top-left corner
// cut off along a diagonal 12 pixels long each way.
uint8_t CutCorner(int32_t x, int32_t y) {
    if (x < 10 || x > 49 || y < 10 || y > 49) return kDark;
    return (x - 10) + (y - 10) < 12 ? kDark : kBright;
}

// Corner completion at a cut corner: with both ends good the gap is traced
// along the cut; with one good end the edge is followed from it; with none
// the straight bridge goes into the steeper side's list. Lists that cross
// are cut back to their first touching pair.
TEST(CornerCompletion, CloseAndTrim) {
    const Image image(60, 60, 8, CutCorner);
    DocLine lines[4];
    Rectangle(lines, 10, 10, 49, 49);
    std::vector<int32_t> profile(200), gradient(200);
    const CornerBuffers buffers{profile.data(), gradient.data()};
    const auto lists = [] {
        EdgeList top, left;
        for (int32_t x = 22; x <= 30; ++x) top.push_back(EdgePoint{x, 10, 0});
        for (int32_t y = 22; y <= 30; ++y) left.push_back(EdgePoint{10, y, 0});
        return std::pair{top, left};
    };
    for (int good = 0; good < 4; ++good) {
        SCOPED_TRACE(good);
        auto [top, left] = lists();
        CloseCorner(image.info, lines, kCornerTopLeft, &top, good & 1, &left, (good >> 1) & 1, buffers);
        // The outline runs on from the left list's head through the top
        // list without a gap, near the cut.
        EdgeList loop(left.rbegin(), left.rend());
        loop.insert(loop.end(), top.begin(), top.end());
        EXPECT_TRUE(Connected(loop));
        int added = 0;
        for (const EdgePoint& p : loop)
            if (p.x < 22 && p.y < 22) {
                ++added;
                EXPECT_LE(std::abs((p.x - 10) + (p.y - 10) - 12), 3) << p.x << "," << p.y;
            }
        EXPECT_GE(added, 10);
    }
    // Both good and touching: nothing added.
    EdgeList top{{11, 10, 0}}, left{{10, 11, 0}};
    CloseCorner(image.info, lines, kCornerTopLeft, &top, 1, &left, 1, buffers);
    EXPECT_EQ(top.size() + left.size(), 2u);

    // Crossing lists at the bottom-right corner: the bottom list runs past
    // the right list's end and back.
    EdgeList bottom{{40, 49, 0}, {41, 49, 0}, {42, 49, 0}, {43, 49, 0}, {44, 49, 0}};
    EdgeList right{{42, 46, 0}, {42, 47, 0}, {42, 48, 0}, {42, 50, 0}};
    TrimCorner(kCornerBottomRight, &bottom, &right);
    // From the corner: bottom (44, 49) and (43, 49) touch (42, 50) and
    // (42, 48); the first pair is bottom's 2nd point with right's 1st.
    EXPECT_EQ(Flat3(bottom), (std::vector<int32_t>{40, 49, 0, 41, 49, 0, 42, 49, 0, 43, 49, 0}));
    EXPECT_EQ(Flat3(right), (std::vector<int32_t>{42, 46, 0, 42, 47, 0, 42, 48, 0, 42, 50, 0}));
}

// Lists of a rectangle's outline: columns 10..49, rows 10..49.
EdgeLists RectangleLists() {
    EdgeLists l;
    for (int32_t y = 10; y <= 49; ++y) l[kSideLeft].push_back({10, y, 0}), l[kSideRight].push_back({49, y, 0});
    for (int32_t x = 11; x <= 48; ++x) l[kSideTop].push_back({x, 10, 0}), l[kSideBottom].push_back({x, 49, 0});
    return l;
}

// White and black fills paint everything outside the outline and d pixels
// inside it; the margin; a single point's row; both depths.
TEST(TornEdgeFilling, WhiteAndBlack) {
    EXPECT_EQ(TornEdgeMargin(300), 12);
    EXPECT_EQ(TornEdgeMargin(20), 1);
    for (uint8_t bits : {uint8_t{8}, uint8_t{24}})
        for (int32_t mode : {1, 2, 0}) {
            SCOPED_TRACE(testing::Message() << int(bits) << " bits, mode " << mode);
            Image image(60, 60, bits, [](int32_t, int32_t) { return uint8_t{100}; }, 50);  // d = 2
            EdgeLists lists = RectangleLists();
            FillTornEdges(mode, &lists, &image.info);
            const uint8_t paint = mode == 2 ? 0 : 255;
            int wrong = 0;
            for (int32_t y = 0; y < 60; ++y)
                for (int32_t x = 0; x < 60; ++x) {
                    const bool inside = x > 12 && x < 47 && y > 12 && y < 47;
                    for (int32_t k = 0; k < bits / 8; ++k) wrong += image.at(x, y, k) != (inside ? 100 : paint);
                }
            EXPECT_EQ(wrong, 0);
        }
    Image wide(80, 3, 8, [](int32_t, int32_t) { return uint8_t{100}; }, 300);
    PaintOutsideSide(wide.info, kSideLeft, EdgeList{{40, 1, 0}}, FillColour{{255, 255, 255}}, 12);
    EXPECT_EQ(wide.at(52, 1), 255);
    EXPECT_EQ(wide.at(0, 1), 255);
    EXPECT_EQ(wide.at(53, 1), 100);
    EXPECT_EQ(wide.at(10, 0), 100);
}

// Corner blocks reach d beyond the corner point up to the image corner;
// a corner point so far outside the image that its block range is empty
// paints nothing.
TEST(TornEdgeFilling, CornerBlocks) {
    struct Block {
        int32_t corner, x, y;
        int32_t x0, x1, y0, y1;  // painted, inclusive; x0 > x1 for none
    };
    const Block blocks[] = {
        {kCornerTopLeft, 5, 6, 0, 7, 0, 8},
        {kCornerBottomLeft, 5, 30, 0, 7, 28, 39},
        {kCornerBottomRight, 20, 30, 18, 29, 28, 39},
        {kCornerTopRight, 20, 6, 18, 29, 0, 8},
        {kCornerTopLeft, -3, 6, 1, 0, 0, 0},
        {kCornerTopLeft, 5, -3, 1, 0, 0, 0},
        {kCornerBottomLeft, 5, 42, 1, 0, 0, 0},
        {kCornerBottomRight, 32, 30, 1, 0, 0, 0},
        {kCornerTopRight, 20, -3, 1, 0, 0, 0},
    };
    for (const Block& b : blocks) {
        SCOPED_TRACE(testing::Message() << b.corner << " at " << b.x << "," << b.y);
        Image image(30, 40, 8, [](int32_t, int32_t) { return uint8_t{100}; });
        PaintCornerBlock(image.info, b.corner, EdgePoint{b.x, b.y, 0}, FillColour{{255, 255, 255}}, 2);
        int wrong = 0;
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 30; ++x) {
                const bool painted = x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1;
                wrong += image.at(x, y) != (painted ? 255 : 100);
            }
        EXPECT_EQ(wrong, 0);
    }
}

// The matching fill: a straight side extends the paper's border pixels
// outward; a traced stretch paints its mean colour to the border; an empty
// outline paints nothing.
TEST(TornEdgeFilling, MatchingColours) {
    // Paper whose level grows with the row, dark outside the rectangle.
    const auto draw = [](int32_t x, int32_t y) {
        return static_cast<uint8_t>(x >= 10 && x <= 49 && y >= 10 && y <= 49 ? 150 + y : kDark);
    };
    Image image(60, 60, 8, draw, 50);  // d = 2
    EdgeLists lists = RectangleLists();
    FillTornEdges(3, &lists, &image.info);
    // Left of the left side, away from the corners: next to the paper its
    // row's own level; farther out levels of the paper's range, still
    // growing down the column.
    for (int32_t y = 20; y <= 40; y += 5) EXPECT_NEAR(image.at(11, y), 150 + y, 1) << y;
    for (int32_t x : {0, 5})
        for (int32_t y = 20; y < 40; ++y) {
            EXPECT_GE(image.at(x, y), 160);
            EXPECT_LE(image.at(x, y), image.at(x, y + 1)) << x << "," << y;
        }
    // Nothing is left dark.
    int dark = 0;
    for (uint8_t v : image.pixels) dark += v < 100;
    EXPECT_EQ(dark, 0);
    // The inside stays.
    EXPECT_EQ(image.at(30, 30), 180);

    Image untouched(20, 20, 8, draw, 50);
    EdgeLists none;
    FillTornEdges(3, &none, &untouched.info);
    EXPECT_EQ(untouched.pixels, Image(20, 20, 8, draw, 50).pixels);

    uint8_t mean[3];
    MeanOfSeven(image.info, 20, 30, 0, 29, 31, mean);
    EXPECT_EQ(mean[0], 180);  // rows 29..31 of column 21
    MeanOfSeven(image.info, 20, 30, 0, 100, 200, mean);
    EXPECT_EQ(mean[0], 0);
}

}  // namespace

}  // namespace advanced_edge_tests
