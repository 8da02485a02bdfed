// Inclusive rectangles, points and the least-squares line fit.
#include <gtest/gtest.h>

#include <vector>

#include "recognition/barimage/ImpImage.h"
#include "recognition/barimage/ImpMlqLine.h"
#include "recognition/barimage/ImpPoint.h"
#include "recognition/barimage/ImpRect.h"

namespace {

// The checks are not fatal, so one call can report several wrong sides. A failure names the line
// in this helper, not the caller's.
void ExpectRect(const RECT& r, LONG l, LONG t, LONG rr, LONG b) {
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rr);
    EXPECT_EQ(r.bottom, b);
}

TEST(Geometry, InflateClipsIntoTheImage) {
    // 100 by 50 pixels, so the last valid column is 99 and the last row 49. Clipping needs just
    // the size, and the pixel pointer can be null.
    const IMP_IMAGE image{nullptr, 100, 50, 100, 200, 200};
    struct Case {
        RECT start;
        LONG d;
        RECT result;
    };
    // The second case grows to 96, 46, 101, 51 and is cut at 99 and 49. The last two lie outside,
    // and both their sides clamp to the nearest edge, which leaves a strip or a single pixel
    // rather than an inverted rectangle.
    for (const Case& c : {Case{{0, 0, 10, 10}, 2, {0, 0, 12, 12}}, Case{{98, 48, 99, 49}, 2, {96, 46, 99, 49}},
                          Case{{-20, 5, -10, 6}, 0, {0, 5, 0, 6}}, Case{{120, 60, 130, 70}, 0, {99, 49, 99, 49}}}) {
        cRECT r(c.start);
        r.Inflate(c.d, c.d, &image);
        ExpectRect(r, c.result.left, c.result.top, c.result.right, c.result.bottom);
    }
    cRECT free(0, 0, 10, 10);
    // The four amounts belong to left, top, right and bottom; without an image nothing is clipped,
    // so negative sides remain.
    free.Inflate(1, 2, 3, 4, nullptr);
    ExpectRect(free, -1, -2, 13, 14);
    RECT plain{5, 5, 6, 6};
    cRECT::Inflate(&plain, 10, 10, &image);
    ExpectRect(plain, 0, 0, 16, 16);
}

TEST(Geometry, RectangleSizesCornersAndMoves) {
    cRECT r;
    // The start counts as part of the size: -3 covers columns 10, 9 and 8, and the sides come out
    // in order.
    r.Set(POINT{10, 10}, -3, 1);
    ExpectRect(r, 8, 10, 10, 10);
    // A size of 0 keeps the start column, just as 1 would.
    r.Set(POINT{10, 10}, 0, 4);
    ExpectRect(r, 10, 10, 10, 13);
    cRECT one(5, 5, 5, 5);
    EXPECT_EQ(one.width(), 1);
    EXPECT_EQ(one.area(), 1);
    RECT out{9, 9, 9, 9};
    EXPECT_EQ(one.Intersect(out, one), 0);  // one column counts as empty for the platform rule
    ExpectRect(out, 0, 0, 0, 0);
    cRECT box(2, 3, 7, 9);
    // Both edges belong to the rectangle: 7 - 2 + 1 = 6 columns and 9 - 3 + 1 = 7 rows.
    EXPECT_EQ(cRECT::width(box), 6);
    EXPECT_EQ(cRECT::height(&box), 7);
    EXPECT_EQ(box.area(), 42);
    EXPECT_EQ(box.RightBottom().x, 7);
    EXPECT_EQ(box.LeftBottom().y, 9);
    EXPECT_EQ(cRECT::Center(RECT{-3, 0, 0, 3}).x, -1);  // truncates toward zero
    EXPECT_EQ(box.isIn(POINT{7, 9}), 1);
    EXPECT_EQ(box.isIn(POINT{8, 9}), 0);
    EXPECT_EQ(cRECT(0, 0, 10, 10).IsBoundOutside(RECT{1, 1, 9, 9}), 0);
    // Touching the border is enough: the left sides are both 0.
    EXPECT_EQ(cRECT(0, 0, 10, 10).IsBoundOutside(RECT{0, 1, 9, 9}), 1);
    POINT p{20, 30};
    // These calls change box itself, so each one builds on the last and their order matters. The
    // size survives the moves, and scaling cuts 5 * 1.5 = 7.5 down to 7.
    ExpectRect(box.Moveto(p), 20, 30, 25, 36);
    ExpectRect(box.Add(-20, -30), 0, 0, 5, 6);
    ExpectRect(box.Magnify(1.5, 0.5), 0, 0, 7, 3);
    ExpectRect(cRECT(-5, 5, 9, 9).Divide(2, 2), -2, 2, 4, 4);
    // A divisor of zero or below leaves the rectangle alone instead of dividing.
    ExpectRect(cRECT(-5, 5, 9, 9).Divide(0, -1), -5, 5, 9, 9);
    cRECT other(1, 1, 2, 2);
    box.swap(other);
    ExpectRect(box, 1, 1, 2, 2);
    ExpectRect(other, 0, 0, 7, 3);
}

TEST(Geometry, IntersectAndUnionFollowThePlatformRule) {
    const cRECT a(0, 0, 10, 10);
    RECT out;
    EXPECT_EQ(a.Intersect(out, RECT{5, 5, 20, 20}), 1);
    ExpectRect(out, 5, 5, 10, 10);
    // Only column 10 is shared, which has no width when right minus left is taken.
    EXPECT_EQ(a.Intersect(out, RECT{10, 0, 20, 20}), 0);
    EXPECT_EQ(a.Union(out, RECT{20, 20, 30, 25}), 1);
    ExpectRect(out, 0, 0, 30, 25);
    EXPECT_EQ(a.Union(out, RECT{3, 3, 3, 9}), 1);  // the empty one is left out
    ExpectRect(out, 0, 0, 10, 10);
    EXPECT_EQ(cRECT(1, 1, 1, 1).Union(out, RECT{2, 2, 2, 2}), 0);
    ExpectRect(out, 0, 0, 0, 0);
    cRECT grow(0, 0, 4, 4);
    // This overload changes grow, and the random points below are drawn from the enlarged
    // rectangle.
    ExpectRect(grow.Union(RECT{2, -3, 9, 1}), 0, -3, 9, 4);
    const cRECT wide(-5, 0, 199994, 99999);  // sides whose products with 32767 pass 2^31
    for (int i = 0; i < 50; ++i) {
        POINT p;
        grow.randompoint(p);
        ASSERT_EQ(grow.isIn(p), 1);
        wide.randompoint(p);
        ASSERT_EQ(wide.isIn(p), 1) << p.x << " " << p.y;
    }
}

TEST(Geometry, PointArithmetic) {
    cPOINT p(3, 4);
    // rot is called on a copy, so p stays (3, 4) for the checks that follow.
    EXPECT_EQ(cPOINT(p).rot(90).x, -4);
    EXPECT_EQ(cPOINT(p).rot(90).y, 3);
    EXPECT_EQ(cPOINT(p).rot(-90).x, 4);
    EXPECT_EQ(cPOINT(p).rot(-90).y, -3);
    EXPECT_EQ(cPOINT(p).rot(-450).x, 4);  // -450 is -90
    EXPECT_EQ(cPOINT(p).rot(180).y, -4);
    const cPOINT turned = cPOINT(10, 0).rot(45);
    EXPECT_EQ(turned.x, 7);
    EXPECT_EQ(turned.y, 7);
    // A half is added before the fraction is cut: 1.5 becomes 2, but -1.5 becomes -1.
    const cPOINT half = cPOINT(3, -3) * 0.5;
    EXPECT_EQ(half.x, 2);
    EXPECT_EQ(half.y, -1);
    // The cross product, 1 * 1 - 0 * 0; the next one is the dot product, 3 + 8.
    EXPECT_EQ(cPOINT::gaiseki(POINT{1, 0}, POINT{0, 1}), 1);
    EXPECT_EQ(cPOINT::naiseki(POINT{1, 2}, POINT{3, 4}), 11);
    EXPECT_EQ(p.length2(), 25);
    EXPECT_DOUBLE_EQ(p.length(POINT{0, 0}), 5.0);
    EXPECT_EQ(cPOINT::length2(POINT{1, 1}, POINT{4, 5}), 25);
    cPOINT q = p + POINT{1, 1};
    q -= POINT{2, 2};
    EXPECT_EQ(q.x, 2);
    // The braces select the integer overloads. q goes from (2, 3) to (6, 9), and halving then cuts
    // 4.5 to 4.
    q *= LONG{3};
    q /= LONG{2};
    EXPECT_EQ(q.x, 3);
    EXPECT_EQ(q.y, 4);
    q /= 2.0;
    EXPECT_EQ(q.x, 2);  // 1.5 + 0.5
    EXPECT_EQ(cPOINT::sub(POINT{5, 5}, POINT{1, 2}).y, 3);
}

TEST(Geometry, LineFitDropsOutliers) {
    std::vector<POINT> pts;
    for (LONG i = 0; i < 10; ++i) pts.push_back({i, 2 * i + 1});
    double slope = 0, intercept = 0;
    EXPECT_EQ(ImpMlqLine::mlq_line(pts.data(), 10, &slope, &intercept, nullptr), 0);
    EXPECT_NEAR(slope, 2.0, 1e-9);
    EXPECT_NEAR(intercept, 1.0, 1e-9);
    // One point is moved far off the line. The old slope and intercept must come back exactly, so
    // it has to be dropped, not averaged in.
    pts[6].y += 100;
    // Cleared so that results left from the first fit cannot pass the checks.
    slope = intercept = 0;
    EXPECT_EQ(ImpMlqLine::mlq_line(pts.data(), 10, &slope, &intercept, nullptr), 0);
    EXPECT_NEAR(slope, 2.0, 1e-9);
    EXPECT_NEAR(intercept, 1.0, 1e-9);
    int pairs[10][2];
    for (int i = 0; i < 10; ++i) {
        pairs[i][0] = 100 + i;
        // With x = 100 + i this is y = 350 - 3x. The intercept lies far from the points, which
        // magnifies rounding errors in the slope, hence its wider tolerance.
        pairs[i][1] = 50 - 3 * i;
    }
    EXPECT_EQ(ImpMlqLine::mlq_line(pairs, 10, &slope, &intercept, nullptr), 0);
    EXPECT_NEAR(slope, -3.0, 1e-9);
    EXPECT_NEAR(intercept, 350.0, 1e-6);
    // Fewer than five points, one column, or too scattered a cloud: no line.
    slope = intercept = 42;
    EXPECT_EQ(ImpMlqLine::mlq_line(pts.data(), 4, &slope, &intercept, nullptr), 1);
    std::vector<POINT> column(8, POINT{3, 0});
    for (LONG i = 0; i < 8; ++i) column[i].y = i;
    EXPECT_EQ(ImpMlqLine::mlq_line(column.data(), 8, &slope, &intercept, nullptr), 1);
    std::vector<POINT> cloud;
    // The heights jump between 0 and 40, so no line passes near the points. The default limits
    // refuse them, while the loose ones below accept the same data.
    for (LONG i = 0; i < 10; ++i) cloud.push_back({i, (i % 2) * 40});
    EXPECT_EQ(ImpMlqLine::mlq_line(cloud.data(), 10, &slope, &intercept, nullptr), 1);
    EXPECT_EQ(slope, 42);
    const ImpMlqLine::mlq_limit loose{1e6, 2.5, 0.6};
    EXPECT_EQ(ImpMlqLine::mlq_line(cloud.data(), 10, &slope, &intercept, &loose), 0);
}

}  // namespace
