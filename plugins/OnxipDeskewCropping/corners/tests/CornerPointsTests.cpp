// The corners of four edge lines and their order.
#include "plugins/OnxipDeskewCropping/corners/CornerPoints.h"

#include <gtest/gtest.h>

namespace {

using onxdc::CornerPoint;
using onxdc::EdgeLine;

EdgeLine Vertical(double c) { return {0, 0, 1, 0, c}; }
EdgeLine Sloped(double a, double b) { return {a, b, 0, 0, 0}; }

bool Same(CornerPoint a, CornerPoint b) { return a.x == b.x && a.y == b.y; }

TEST(CornerPoints, CrossingsAreTruncatedTowardZero) {
    // x = 10.7 against Y = -20.6: (10, -20); two sloped lines.
    EXPECT_TRUE(Same(onxdc::CrossPoint(Vertical(10.7), Sloped(0, -20.6)), {10, -20}));
    EXPECT_TRUE(Same(onxdc::CrossPoint(Sloped(0, -20.6), Vertical(10.7)), {10, -20}));
    // Y = 2x - 5 and Y = -x + 1 cross at (2, -1); Y = 0.01x - 100.9 at x = 300.
    EXPECT_TRUE(Same(onxdc::CrossPoint(Sloped(2, -5), Sloped(-1, 1)), {2, -1}));
    EXPECT_TRUE(Same(onxdc::CrossPoint(Sloped(0.01, -100.9), Vertical(300)), {300, -97}));
}

TEST(CornerPoints, FourLinesGiveCornersInLineOrder) {
    // Left x = 100, bottom Y = -900, right Y = -50x + 40000 (x = 800 at
    // Y = 0), top Y = -100.5.
    const EdgeLine lines[4] = {Vertical(100), Sloped(0, -900), Sloped(-50, 40000), Sloped(0, -100.5)};
    CornerPoint c[4] = {};
    onxdc::CalcCornerPoints(lines, c);
    EXPECT_TRUE(Same(c[0], {100, -900}));  // left x bottom
    EXPECT_TRUE(Same(c[1], {100, -100}));  // left x top
    EXPECT_TRUE(Same(c[2], {818, -900}));  // right x bottom
    EXPECT_TRUE(Same(c[3], {802, -100}));  // right x top

    // A flat line 0 takes the next flat line as its partner.
    const EdgeLine flatFirst[4] = {Sloped(0, -900), Vertical(100), Sloped(0, -100), Vertical(800)};
    onxdc::CalcCornerPoints(flatFirst, c);
    EXPECT_TRUE(Same(c[0], {100, -900}));
    EXPECT_TRUE(Same(c[1], {800, -900}));
    EXPECT_TRUE(Same(c[2], {100, -100}));
    EXPECT_TRUE(Same(c[3], {800, -100}));

    // Without a partner of line 0's kind nothing is written.
    const EdgeLine lonely[4] = {Vertical(100), Sloped(0, -900), Sloped(0.5, -10), Sloped(0, -100)};
    CornerPoint kept[4] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    onxdc::CalcCornerPoints(lonely, kept);
    EXPECT_TRUE(Same(kept[0], {1, 2}));
    EXPECT_TRUE(Same(kept[3], {7, 8}));
}

TEST(CornerPoints, SortGivesLeftTopLeftBottomRightBottomRightTop) {
    struct Case {
        CornerPoint in[4];
        CornerPoint out[4];
    };
    // y taken as a row (larger is lower).
    const Case cases[] = {
        {{{900, 50}, {100, 800}, {110, 40}, {880, 820}}, {{110, 40}, {100, 800}, {880, 820}, {900, 50}}},
        {{{100, 800}, {100, 40}, {900, 820}, {900, 50}}, {{100, 40}, {100, 800}, {900, 820}, {900, 50}}},
        // Equal x keep their order before the pair exchanges.
        {{{5, 1}, {5, 2}, {5, 3}, {5, 4}}, {{5, 1}, {5, 2}, {5, 4}, {5, 3}}},
    };
    for (const Case& c : cases) {
        CornerPoint p[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        onxdc::SortCornerPoints(p);
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(Same(p[i], c.out[i])) << i;
    }
}

}  // namespace
