// The advanced engine's line geometry: crossings, distances, side order,
// rectangles made from found lines, side matching and margins.
#include "plugins/OnxipDeskewCropping/advanced/LineGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace advanced;

DocLine Vertical(double x) { return DocLine{1, x, 0, 0}; }
DocLine Sloped(double slope, double intercept) { return DocLine{0, 0, slope, intercept}; }

void ExpectSame(const DocLine& got, const DocLine& want) {
    EXPECT_EQ(got.vertical, want.vertical);
    if (want.vertical) {
        EXPECT_NEAR(got.x, want.x, 1e-9);
    } else {
        EXPECT_NEAR(got.slope, want.slope, 1e-9);
        EXPECT_NEAR(got.intercept, want.intercept, 1e-6);
    }
}

TEST(AdvancedGeometry, CrossingsPointsAndDistances) {
    struct Case {
        DocLine a, b;
        int32_t X, Y;
    };
    const Case crossings[] = {
        {Vertical(10), Sloped(0, -20), 10, -20},
        {Sloped(0, -20), Vertical(10), 10, -20},
        {Sloped(1, 0), Sloped(-1, -5), -3, -3},    // (-2.5, -2.5): halves away from zero
        {Sloped(1, 0), Sloped(-1, 5), 3, 3},       // (2.5, 2.5)
        {Sloped(0.5, -10), Vertical(100), 100, 40},
        {Sloped(0, -7), Sloped(2, 1), -4, -7},     // flat A: X = (-7 - 1) / 2
    };
    for (const Case& c : crossings) {
        const LinePoint p = IntersectLines(c.a, c.b);
        EXPECT_EQ(p.X, c.X);
        EXPECT_EQ(p.Y, c.Y);
    }
    ExpectSame(LineFromPoints(10, 20, 10, 80), Vertical(10));
    ExpectSame(LineFromPoints(0, 0, 10, 10), Sloped(-1, 0));  // row = column: Y = -X
    ExpectSame(LineFromPoints(0, 5, 20, 5), Sloped(0, -5));

    EXPECT_DOUBLE_EQ(DistanceToDocLine(Vertical(30), 10, 99), 20);
    EXPECT_DOUBLE_EQ(DistanceToDocLine(Sloped(0, -50), 7, 20), 30);
    // Row = column, from (10, 0): foot point (5, 5).
    EXPECT_DOUBLE_EQ(DistanceToDocLine(Sloped(-1, 0), 10, 0), std::sqrt(50.0));
}

TEST(AdvancedGeometry, OrderSidesGivesLeftBottomRightTop) {
    DocLine lines[4] = {Sloped(0, -50), Vertical(900), Sloped(0, -1250), Vertical(100)};  // top, right, bottom, left
    OrderSides(lines);
    ExpectSame(lines[0], Vertical(100));
    ExpectSame(lines[1], Sloped(0, -1250));
    ExpectSame(lines[2], Vertical(900));
    ExpectSame(lines[3], Sloped(0, -50));
    // Slanted sides: steep ones by their crossing of row 0, flat ones by
    // intercept.
    DocLine skewed[4] = {Sloped(-0.1, -30), Sloped(10, -8000), Sloped(-0.1, -900), Sloped(10, -1000)};
    OrderSides(skewed);
    ExpectSame(skewed[0], Sloped(10, -1000));
    ExpectSame(skewed[1], Sloped(-0.1, -900));
    ExpectSame(skewed[2], Sloped(10, -8000));
    ExpectSame(skewed[3], Sloped(-0.1, -30));
}

// An exact rectangle stays as it is, inner or outer, axis-aligned or
// skewed; a trapezoid with vertical sides gets its top at the lower of its
// two top corners and its bottom at the higher of its two bottom corners for
// the inner rectangle, the opposite for the outer, whatever order the flat
// sides come in.
TEST(AdvancedGeometry, RectanglesFromFoundLines) {
    const DocLine straight[4] = {Vertical(100), Sloped(0, -1250), Vertical(900), Sloped(0, -50)};
    const DocLine skewed[4] = {Sloped(10, -1000), Sloped(-0.1, -900), Sloped(10, -8000), Sloped(-0.1, -30)};
    for (const DocLine* rect : {straight, skewed})
        for (bool inner : {true, false}) {
            DocLine lines[4] = {rect[2], rect[3], rect[0], rect[1]};
            MakeRectangle(lines, inner);
            for (int i = 0; i < 4; ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(lines[i].vertical, rect[i].vertical);
                // Sides through rounded corners: within a pixel.
                if (rect[i].vertical) {
                    EXPECT_NEAR(lines[i].x, rect[i].x, 1);
                } else {
                    EXPECT_NEAR(lines[i].slope, rect[i].slope, 1e-9);
                    EXPECT_NEAR(lines[i].intercept, rect[i].intercept,
                                1.1 * std::sqrt(1 + rect[i].slope * rect[i].slope));
                }
            }
        }
    // Top from (100, -100) to (500, -80), bottom from (100, -900) to (500, -920).
    const DocLine top = Sloped(0.05, -105), bottom = Sloped(-0.05, -895);
    for (bool topFirst : {true, false})
        for (bool inner : {true, false}) {
            SCOPED_TRACE(testing::Message() << "top first " << topFirst << " inner " << inner);
            DocLine lines[4] = {Vertical(100), topFirst ? top : bottom, Vertical(500), topFirst ? bottom : top};
            MakeRectangle(lines, inner);
            ExpectSame(lines[0], Vertical(100));
            ExpectSame(lines[1], Sloped(0, inner ? -900 : -920));
            ExpectSame(lines[2], Vertical(500));
            ExpectSame(lines[3], Sloped(0, inner ? -100 : -80));
        }
}

// Each rectangle side finds its found line, near the axes and near 45
// degrees (where lines below the origin count with a negative distance).
TEST(AdvancedGeometry, MatchSidesPairsRectangleAndFoundLines) {
    struct Case {
        const char* name;
        DocLine rect[4];
        DocLine found[4];
        int32_t want[4];
    };
    const Case cases[] = {
        {"axis aligned",
         {Vertical(100), Sloped(0, -1250), Vertical(900), Sloped(0, -50)},
         {Sloped(0.001, -52), Vertical(899), Sloped(-0.002, -1249), Sloped(500, -50000)},
         {3, 2, 1, 0}},
        {"40 degrees",
         {Sloped(1.19, -300), Sloped(-0.84, -900), Sloped(1.19, -2000), Sloped(-0.84, 100)},
         {Sloped(-0.84, 95), Sloped(1.19, -2005), Sloped(-0.84, -905), Sloped(1.19, -295)},
         {3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t index[4];
        MatchSides(index, c.rect, c.found);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(index[i], c.want[i]) << i;
    }
}

// 1 mm at 254 dpi is 10 pixels: every side moves 10 pixels outward, a
// slanted side along its normal; a negative margin moves inward.
TEST(AdvancedGeometry, MarginsMoveSidesOutward) {
    const int32_t margins[4] = {100, 100, 100, 100};
    DocLine lines[4] = {Vertical(100), Sloped(0, -1250), Vertical(900), Sloped(0, -50)};
    MoveSidesByMargins(lines, margins, 254);
    ExpectSame(lines[0], Vertical(90));
    ExpectSame(lines[1], Sloped(0, -1260));
    ExpectSame(lines[2], Vertical(910));
    ExpectSame(lines[3], Sloped(0, -40));

    const DocLine skewed[4] = {Sloped(10, -1000), Sloped(-0.1, -900), Sloped(10, -8000), Sloped(-0.1, -30)};
    DocLine moved[4] = {skewed[0], skewed[1], skewed[2], skewed[3]};
    const int32_t inward[4] = {-100, -100, -100, -100};
    MoveSidesByMargins(moved, margins, 254);
    // Outward: the left side's crossing with row 500 moves left, and so on.
    const auto column = [](const DocLine& l, double row) { return (-row - l.intercept) / l.slope; };
    const auto rowAt = [](const DocLine& l, double col) { return -(l.slope * col + l.intercept); };
    const double normal = std::sqrt(1 + 0.01);  // 10 pixels along the normal, in the slanted axis
    EXPECT_NEAR(column(moved[0], 500) - column(skewed[0], 500), -10 * std::sqrt(1 + 100.0) / 10, 1e-9);
    EXPECT_NEAR(column(moved[2], 500) - column(skewed[2], 500), 10 * std::sqrt(1 + 100.0) / 10, 1e-9);
    EXPECT_NEAR(rowAt(moved[1], 400) - rowAt(skewed[1], 400), 10 * normal, 1e-9);
    EXPECT_NEAR(rowAt(moved[3], 400) - rowAt(skewed[3], 400), -10 * normal, 1e-9);
    MoveSidesByMargins(moved, inward, 254);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(moved[i].intercept, skewed[i].intercept, 1e-9);
}

}  // namespace
