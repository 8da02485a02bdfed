// The GorbCrop engine's geometry and document search: line records, side
// order and matching, margins and the crop-rectangle record, the edge
// search on scan-line profiles, the content test, the grouping of line
// transform peaks and the document search on small drawn images.
#include "plugins/OnxipDeskewCropping/gorbcrop/DocPosition.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EdgePoints.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/HoughLines.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/LineGeometry.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/ScanBuffers.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/SideCompletion.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/TabsAndMargins.h"
#include "plugins/OnxipDeskewCropping/tests/GorbCropPages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace gorbcrop;
using onxdc_test::SetEngineFor;
using onxdc_test::TestImage;

constexpr double kPi = 3.141592654;

// The four sides of a rectangle of the given corners (x, row), turned by
// the angle (radians, counter-clockwise in line coordinates) about the
// origin, in the order left, bottom, right, top.
void RectangleSides(double left, double top, double right, double bottom, double angle, LineRecord sides[4]) {
    const double c = std::cos(angle), s = std::sin(angle);
    const auto turn = [&](double x, double row, double* tx, double* ty) {
        *tx = x * c + row * s;
        *ty = x * s - row * c;
    };
    double x[4], y[4];
    turn(left, top, &x[0], &y[0]);
    turn(left, bottom, &x[1], &y[1]);
    turn(right, bottom, &x[2], &y[2]);
    turn(right, top, &x[3], &y[3]);
    const auto through = [&](int a, int b) {
        if (std::fabs(x[a] - x[b]) < 1e-9) return VerticalLine(x[a]);
        const double slope = (y[a] - y[b]) / (x[a] - x[b]);
        return SlopedLine(std::fabs(slope) < 1e-12 ? 0 : slope, y[a] - (std::fabs(slope) < 1e-12 ? 0 : slope) * x[a]);
    };
    sides[kSideLeft] = through(0, 1);
    sides[kSideBottom] = through(1, 2);
    sides[kSideRight] = through(2, 3);
    sides[kSideTop] = through(3, 0);
}

bool SameLine(const LineRecord& a, const LineRecord& b) {
    if (a.vertical != b.vertical) return false;
    if (a.vertical) return std::fabs(a.x - b.x) < 1e-6;
    return std::fabs(a.slope - b.slope) < 1e-9 && std::fabs(a.intercept - b.intercept) < 1e-6;
}

TEST(GorbCropLines, CrossingsDistancesNormalForm) {
    struct Cross {
        LineRecord a, b;
        Point expected;
    };
    const Cross crossings[] = {
        {VerticalLine(10), SlopedLine(0.5, -3), {10, 2}},
        {SlopedLine(0, -100), SlopedLine(2, 0), {-50, -100}},
        {SlopedLine(0, -100), VerticalLine(7), {7, -100}},
        // (-2.5, -2.5): halves round away from zero.
        {SlopedLine(1, 0), SlopedLine(-1, -5), {-3, -3}},
    };
    for (const Cross& c : crossings) {
        Point p;
        Intersect(&p, c.a, c.b);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
    }
    EXPECT_DOUBLE_EQ(PointLineDistance(0, 0, SlopedLine(0, -100)), 100);  // the side at row 100
    EXPECT_DOUBLE_EQ(PointLineDistance(3, 0, VerticalLine(7)), 4);
    EXPECT_NEAR(PointLineDistance(0, -10, SlopedLine(1, 0)), std::sqrt(50.0), 1e-9);

    struct Normal {
        LineRecord line;
        double distance, angle;
    };
    const Normal normals[] = {
        {VerticalLine(42), 42, 0},
        {SlopedLine(0, -5), 5, -90},
        {SlopedLine(0, 5), 5, 90},
        {SlopedLine(-1, -10), std::sqrt(50.0), 45 - 180},
        {SlopedLine(1, -10), std::sqrt(50.0), -45},
    };
    for (const Normal& n : normals) {
        double d, a;
        LineNormalForm(n.line, &d, &a);
        EXPECT_NEAR(d, n.distance, 1e-9);
        EXPECT_NEAR(a, n.angle, 1e-6);
    }
}

TEST(GorbCropLines, OrderSortAlignMatch) {
    SetEngineFor(300);
    for (double degrees : {0.0, 3.0, -7.0}) {
        SCOPED_TRACE(degrees);
        LineRecord ordered[4];
        RectangleSides(100, 50, 900, 700, degrees * kPi / 180, ordered);
        LineRecord shuffled[4] = {ordered[kSideTop], ordered[kSideRight], ordered[kSideBottom], ordered[kSideLeft]};

        LineRecord sides[4] = {shuffled[0], shuffled[1], shuffled[2], shuffled[3]};
        OrderLines(sides);
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(SameLine(sides[k], ordered[k])) << k;

        int32_t index[4];
        MatchLines(shuffled, ordered, index);
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(SameLine(shuffled[index[k]], ordered[k])) << k;

        // An exact rectangle stays itself (corners round to whole pixels).
        LineRecord aligned[4] = {shuffled[3], shuffled[0], shuffled[1], shuffled[2]};
        AlignRectangle(aligned);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(aligned[k].vertical, ordered[k].vertical) << k;
            EXPECT_NEAR(aligned[k].slope, ordered[k].slope, 1e-9) << k;
            EXPECT_NEAR(PointLineDistance(500, 375, aligned[k]), PointLineDistance(500, 375, ordered[k]), 1.5) << k;
        }
    }

    // A right side leaning out is replaced by the parallel of the left side
    // through its outer corner.
    LineRecord quad[4] = {VerticalLine(100), SlopedLine(0, -700), SlopedLine(-50, 45000 + 50 * 3.0),
                          SlopedLine(0, -50)};
    AlignRectangle(quad);
    ASSERT_TRUE(quad[kSideRight].vertical);
    Point top, bottom;
    Intersect(&top, SlopedLine(-50, 45150), SlopedLine(0, -50));
    Intersect(&bottom, SlopedLine(-50, 45150), SlopedLine(0, -700));
    EXPECT_DOUBLE_EQ(quad[kSideRight].x, std::max(top.x, bottom.x));

    // Equal crossings: the earlier one is the left side.
    LineRecord twins[4] = {VerticalLine(5), SlopedLine(0, -1), VerticalLine(5), SlopedLine(0, -9)};
    twins[2].reserved = 7;
    OrderLines(twins);
    EXPECT_EQ(twins[kSideRight].reserved, 7);
    EXPECT_DOUBLE_EQ(twins[kSideBottom].intercept, -9);

    Point corners[4] = {{90, 90}, {10, 90}, {10, 10}, {90, 10}};
    SortCornerPoints(corners);
    const Point sorted[4] = {{10, 10}, {10, 90}, {90, 90}, {90, 10}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(corners[k].x, sorted[k].x);
        EXPECT_EQ(corners[k].y, sorted[k].y);
    }

    Point found[4];
    const LineRecord box[4] = {VerticalLine(100), SlopedLine(0, -700), VerticalLine(900), SlopedLine(0, -50)};
    ASSERT_TRUE(CalcCornerPoints(box, found));
    EXPECT_EQ(found[0].x, 100);
    EXPECT_EQ(found[0].y, -700);
    EXPECT_EQ(found[3].x, 900);
    EXPECT_EQ(found[3].y, -50);
    const LineRecord noPartner[4] = {VerticalLine(1), SlopedLine(0, -1), SlopedLine(0, -2), SlopedLine(0, -3)};
    EXPECT_FALSE(CalcCornerPoints(noPartner, found));
}

TEST(GorbCropLines, Translate) {
    LineRecord lines[4] = {VerticalLine(100), SlopedLine(0, -700), SlopedLine(-20, 3000.7), SlopedLine(0.05, -50.2)};
    TranslateLines(lines, 30, -40);
    EXPECT_DOUBLE_EQ(lines[0].x, 70);
    EXPECT_DOUBLE_EQ(lines[1].intercept, -660);
    EXPECT_DOUBLE_EQ(lines[2].intercept, 3000 + 40 - 600);
    EXPECT_DOUBLE_EQ(lines[3].intercept, -50 + 40 + 1.5);
}

TEST(GorbCropMargins, MovesSidesAndDescribesTheRectangle) {
    // 5 mm outward on every side of an upright page at 300 dpi.
    LineRecord sides[4] = {VerticalLine(100), SlopedLine(0, -700), VerticalLine(900), SlopedLine(0, -50)};
    const uint32_t word = static_cast<uint16_t>(-50) | static_cast<uint32_t>(static_cast<uint16_t>(-50)) << 16;
    ApplyMargins(sides, 300, word, word);
    const double m = 50 * 300 / 254.0;
    EXPECT_NEAR(sides[kSideLeft].x, 100 - m, 1e-9);
    EXPECT_NEAR(sides[kSideBottom].intercept, -700 - m, 1e-9);
    EXPECT_NEAR(sides[kSideRight].x, 900 + m, 1e-9);
    EXPECT_NEAR(sides[kSideTop].intercept, -50 + m, 1e-9);

    // Inward on a turned page: each side comes closer to the middle by its
    // margin (at 254 dpi, 0.1 mm is a pixel).
    for (double degrees : {4.0, -4.0}) {
        SCOPED_TRACE(degrees);
        LineRecord turned[4], moved[4];
        RectangleSides(100, 50, 900, 700, degrees * kPi / 180, turned);
        std::copy(turned, turned + 4, moved);
        ApplyMargins(moved, 254, 10 | 20u << 16, 30 | 40u << 16);
        Point a, b;
        Intersect(&a, turned[kSideLeft], turned[kSideBottom]);
        Intersect(&b, turned[kSideRight], turned[kSideTop]);
        const double mx = (a.x + b.x) / 2.0, mrow = -(a.y + b.y) / 2.0;
        const double expected[4] = {10, 20, 30, 40};
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(PointLineDistance(mx, mrow, turned[k]) - PointLineDistance(mx, mrow, moved[k]), expected[k], 1.5)
                << k;
    }

    // A rectangle of 800 x 650 turned by 3 degrees: deskewed by the same
    // angle it is 800 x 650 again; the slots name the corners as they lie
    // after deskewing.
    const double a = 3 * kPi / 180;
    LineRecord turned[4];
    RectangleSides(100, 50, 900, 700, -a, turned);
    GorbCropRect rect{};
    DescribeCropRectangle(turned, &rect, a);
    EXPECT_NEAR(rect.width, 800, 1);
    EXPECT_NEAR(rect.height, 650, 1);
    EXPECT_NEAR(rect.angleDegrees, 3.0, 1e-9);
    const double c = std::cos(-a), s = std::sin(-a);
    const auto expectCorner = [&](const int32_t* slot, double x, double row) {
        EXPECT_NEAR(slot[0], x * c + row * s, 1);
        EXPECT_NEAR(slot[1], -(x * s - row * c), 1);
    };
    expectCorner(rect.topLeft, 100, 50);
    expectCorner(rect.topRight, 900, 50);
    expectCorner(rect.bottomLeft, 100, 700);
    expectCorner(rect.bottomRight, 900, 700);
}

// A profile of grey levels (x 256) and its gradient.
struct Profile {
    std::vector<uint32_t> p;
    std::vector<int32_t> g;
    explicit Profile(std::vector<uint8_t> levels) {
        for (uint8_t v : levels) p.push_back(v * 256u);
        g.resize(p.size());
        ComputeGradient(g.data(), p.data(), static_cast<int32_t>(p.size()), false);
    }
    int32_t n() const { return static_cast<int32_t>(p.size()); }
};

// Backing (12) and paper (236) runs: {level, count} pairs.
std::vector<uint8_t> Runs(std::initializer_list<std::pair<uint8_t, int>> runs) {
    std::vector<uint8_t> out;
    for (const auto& [level, count] : runs) out.insert(out.end(), static_cast<size_t>(count), level);
    return out;
}

TEST(GorbCropEdges, PeaksBordersAndCandidates) {
    SetEngineFor(100);  // 10 mm = 39 pixels, an inch 100
    // A neighbour equal to the entry is replaced by the one beyond it.
    const int32_t g[] = {0, 5, 9, 9, 4, 0};
    bool isMax = false;
    EXPECT_TRUE(IsGradientPeak(2, g, 6, &isMax));
    EXPECT_TRUE(isMax);
    EXPECT_TRUE(IsGradientPeak(3, g, 6, &isMax));
    const int32_t falling[] = {-3, -9, -2};
    EXPECT_TRUE(IsGradientPeak(1, falling, 3, &isMax));
    EXPECT_FALSE(isMax);

    struct Case {
        const char* name;
        std::vector<uint8_t> levels;
        int32_t left, right;             // background borders
        std::vector<int32_t> candidates;
    };
    const Case cases[] = {
        {"document between backing", Runs({{12, 150}, {236, 200}, {12, 150}}), 0, 499, {149, 350}},
        {"a 3-pixel line in the backing is stepped over",
         Runs({{12, 60}, {236, 3}, {12, 87}, {236, 200}, {12, 150}}), 0, 499, {149, 350}},
        {"edges closer than 10 mm", Runs({{12, 240}, {236, 30}, {12, 230}}), 0, 499, {}},
        {"document reaching the left end", Runs({{236, 350}, {12, 150}}), -1, 499, {350}},
        {"document reaching the right end", Runs({{12, 150}, {236, 350}}), 0, -1, {149}},
        {"no background", Runs({{236, 500}}), -1, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Profile prof(c.levels);
        int32_t left, right;
        FindBackgroundBorders(false, prof.p.data(), prof.n(), &left, &right);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
        std::vector<int32_t> found;
        FindEdgesByGradient(prof.n(), prof.g.data(), left, right, &found);
        EXPECT_EQ(found, c.candidates);
    }

    // The search width is the band in which the background is looked for:
    // with 0 only the end positions count.
    const Profile edge(Runs({{236, 2}, {12, 498}}));
    int32_t left, right;
    Engine().searchWidthPx = 0;
    FindBackgroundBorders(false, edge.p.data(), edge.n(), &left, &right);
    EXPECT_EQ(left, -1);
    Engine().searchWidthPx = 5;
    FindBackgroundBorders(false, edge.p.data(), edge.n(), &left, &right);
    EXPECT_EQ(left, 2);
}

TEST(GorbCropEdges, LevelSearchIgnoresShortStreaks) {
    SetEngineFor(100);
    Engine().constants.VerticalNoiseWidth = 8;
    struct Case {
        int streak;
        std::vector<int32_t> candidates;
    };
    // A bright streak in the backing left of the document, then the document
    // running off the right end.
    for (const Case& c : {Case{6, {199}}, Case{9, {139}}}) {
        SCOPED_TRACE(c.streak);
        const Profile prof(Runs({{12, 140}, {230, c.streak}, {12, 60 - c.streak}, {236, 300}}));
        std::vector<int32_t> found;
        FindEdgesByLevel(prof.n(), prof.p.data(), 1, 0, -1, &found);
        EXPECT_EQ(found, c.candidates);
    }
}

TEST(GorbCropEdges, FullWidthPageHasNoRowPoints) {
    SetEngineFor(150);
    TestImage image(300, 200, 8, 150, 236);
    std::vector<uint32_t> profile(400);
    std::vector<int32_t> gradient(400);
    PointList points;
    bool left = false, right = false;
    ScanRowsForEdges(image.work, profile.data(), gradient.data(), &points, &left, &right);
    EXPECT_TRUE(points.empty());
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);

    // A document with a margin of backing: points on both edges of every
    // scan row (every 2 mm), on its first and last column, and no side
    // missing.
    image.Rect(0, 0, 300, 200, 12);
    image.Rect(40, 0, 260, 200, 236);
    left = right = false;
    ScanRowsForEdges(image.work, profile.data(), gradient.data(), &points, &left, &right);
    EXPECT_FALSE(left || right);
    ASSERT_EQ(points.size(), 2u * 16);
    EXPECT_EQ(points[0].y, 11);
    EXPECT_EQ(points[0].x, 40);
    EXPECT_EQ(points[1].x, 259);
}

TEST(GorbCropContent, TellsBackgroundFromDocument) {
    SetEngineFor(300);
    struct Case {
        const char* name;
        std::vector<uint8_t> levels;
        bool background;
    };
    const Case cases[] = {
        {"backing only", Runs({{12, 200}}), true},
        {"an edge into paper", Runs({{12, 80}, {236, 120}}), false},
        {"paper from the start, no edge", Runs({{236, 200}}), false},
        {"a thin line in the backing", Runs({{12, 80}, {200, 3}, {12, 117}}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Profile prof(c.levels);
        EXPECT_EQ(CheckNoContent(prof.g.data(), false, prof.n() - 1, 0, prof.p.data(), prof.n()), c.background);
    }
}

PeakList Peaks(std::initializer_list<PolarLine> lines) {
    PeakList peaks{};
    int i = 0;
    for (const PolarLine& l : lines) {
        peaks.rho[i] = static_cast<int32_t>(l.rho);
        peaks.theta[i] = static_cast<int32_t>(l.theta);
        peaks.votes[i] = static_cast<int32_t>(l.votes);
        ++i;
    }
    return peaks;
}

TEST(GorbCropHough, GroupsPeaksIntoSides) {
    SetEngineFor(300);  // 12.5 mm: 148 pixels
    PolarLine out[4];
    // Fewer than 10 votes make no line.
    EXPECT_EQ(GroupPeaks(Peaks({{500, 0, 9}}), out), 0);

    // Two parallel peaks 10 mm apart are one side; 200 mm apart two.
    EXPECT_EQ(GroupPeaks(Peaks({{500, 0, 60}, {618, 0, 55}, {300, -900, 50}}), out), 2);
    ASSERT_EQ(GroupPeaks(Peaks({{500, 0, 60}, {2862, 0, 55}, {300, -900, 50}}), out), 3);
    EXPECT_DOUBLE_EQ(out[1].rho, 2862);
    EXPECT_DOUBLE_EQ(out[2].theta, -900);

    // Close members within 0.9 degree and 8 votes of the seed average in;
    // others of the group add nothing.
    ASSERT_EQ(GroupPeaks(Peaks({{500, 10, 60}, {502, 14, 58}, {498, 30, 59}, {501, 12, 40}}), out), 1);
    EXPECT_DOUBLE_EQ(out[0].theta, 12);
    EXPECT_DOUBLE_EQ(out[0].rho, 501);

    // A line of the strict grouping 10 mm from the first (g = 7.5 mm) is
    // a side of its own.
    EXPECT_EQ(GroupPeaksStrict(Peaks({{500, 0, 60}, {618, 0, 55}, {300, -900, 50}}), out), 3);

    const LineRecord vertical = LineFromPolar(120, 0);
    EXPECT_TRUE(vertical.vertical);
    EXPECT_DOUBLE_EQ(vertical.x, 120);
    const LineRecord row = LineFromPolar(300, -900);  // the horizontal side at row 300
    EXPECT_NEAR(row.slope, 0, 1e-9);
    EXPECT_NEAR(row.intercept, -300, 1e-6);
}

// A work image of backing with paper left of an edge through (300, 400) at
// the angle from the vertical.
TestImage HalfPage(double degrees) {
    TestImage image(600, 800, 8, 150, 12);
    const double t = std::tan(degrees * kPi / 180);
    for (int32_t r = 0; r < 800; ++r) image.Rect(0, r, static_cast<int32_t>(300 + (r - 400) * t), r + 1, 236);
    return image;
}

TEST(GorbCropDocumentSearch, OneSideIsCompletedOnlyNearAnAxis) {
    SetEngineFor(150);
    struct Case {
        double degrees;
        int32_t result, count;
    };
    for (const Case& c : {Case{3, kGorbNoOutline, 0}, Case{0, kGorbOk, 2}}) {
        SCOPED_TRACE(c.degrees);
        TestImage image = HalfPage(c.degrees);
        const int32_t n = WorkDiagonal(image.work);
        std::vector<uint32_t> profile(n);
        std::vector<int32_t> gradient(n);
        LineRecord lines[4] = {};
        double angle = 1;
        int32_t count = -1;
        EXPECT_EQ(GetDocPos(lines, image.work, profile.data(), gradient.data(), n, &angle, &count), c.result);
        if (c.result != kGorbOk) continue;
        EXPECT_EQ(count, c.count);
        // The edge, its copy 50 mm inside the paper, and one line across.
        ASSERT_TRUE(lines[0].vertical);
        EXPECT_NEAR(lines[0].x, 300, 1.5);
        ASSERT_TRUE(lines[1].vertical);
        EXPECT_NEAR(lines[1].x, lines[0].x - MmToPixelsRounded(50), 0.01);
        EXPECT_TRUE(SameLine(lines[2], lines[3]));
        EXPECT_DOUBLE_EQ(angle, 0);
    }
}

TEST(GorbCropDocumentSearch, FoldedCornerCheckVariantHandsBackThePoints) {
    SetEngineFor(150);
    TestImage image(600, 800, 8, 150, 12);
    image.Rect(60, 50, 540, 750, 236);
    const int32_t n = WorkDiagonal(image.work);
    std::vector<uint32_t> profile(n);
    std::vector<int32_t> gradient(n);
    LineRecord lines[4] = {};
    double angle = 1;
    int32_t count = 0;
    PointList points;
    _PRFMDATA timing{};
    timing.dwCropImg = 5;
    ASSERT_EQ(GetDocPosForCheck(&points, image.work, profile.data(), gradient.data(), n, lines, &angle, &count,
                                &timing),
              kGorbOk);
    EXPECT_EQ(count, 4);
    EXPECT_DOUBLE_EQ(angle, 0);
    EXPECT_EQ(timing.dwCropImg, 5u);
    // Row-scan points first: the left and right edges of the first scan row
    // (every 2 mm) that crosses the sheet.
    ASSERT_GT(points.size(), 4u);
    EXPECT_EQ(points[0].y, 59);
    EXPECT_EQ(points[0].x, 60);
    EXPECT_EQ(points[1].x, 539);
    // The four sides on the sheet's border.
    LineRecord sides[4] = {lines[0], lines[1], lines[2], lines[3]};
    OrderLines(sides);
    EXPECT_NEAR(sides[kSideLeft].x, 60, 1);
    EXPECT_NEAR(sides[kSideRight].x, 539, 1);
    EXPECT_NEAR(-sides[kSideTop].intercept, 50, 1);
    EXPECT_NEAR(-sides[kSideBottom].intercept, 749, 1);
}

}  // namespace
