// The GorbCrop engine's duplex alignment and punch-hole matching: mirrored
// sides, the learned gap, the replacement of poorly found sides, and holes
// confirmed or refused by the other side of the sheet.
#include "plugins/OnxipDeskewCropping/gorbcrop/DuplexAlignment.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/DuplexHoleMatching.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/LineGeometry.h"
#include "plugins/OnxipDeskewCropping/tests/GorbCropPages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>

namespace gorb_crop_duplex_tests {

namespace {

using namespace gorbcrop;
using onxdc_test::TestImage;

// At 254 dpi one pixel is 0.1 mm.
constexpr int32_t kDpi = 254;

WorkImage Work(int32_t width, int32_t height) {
    WorkImage w{};
    w.width = width;
    w.height = height;
    w.xResolution = kDpi;
    w.yResolution = kDpi;
    return w;
}

// An upright rectangle's sides (x, row), left, bottom, right, top.
SideDocument Rect(double left, double top, double right, double bottom) {
    SideDocument d{};
    d.lines[kSideLeft] = VerticalLine(left);
    d.lines[kSideBottom] = SlopedLine(0, -bottom);
    d.lines[kSideRight] = VerticalLine(right);
    d.lines[kSideTop] = SlopedLine(0, -top);
    d.count = 4;
    return d;
}

// A rectangle turned by the angle (degrees) about its centre.
SideDocument TurnedRect(double cx, double crow, double halfW, double halfH, double degrees) {
    const double a = degrees * 3.141592654 / 180, c = std::cos(a), s = std::sin(a);
    double x[4], y[4];
    const double u[4] = {-halfW, -halfW, halfW, halfW}, v[4] = {-halfH, halfH, halfH, -halfH};
    for (int k = 0; k < 4; ++k) {
        x[k] = cx + u[k] * c - v[k] * s;
        y[k] = -(crow + u[k] * s + v[k] * c);
    }
    SideDocument d{};
    const auto through = [&](int p, int q) {
        const double slope = (y[q] - y[p]) / (x[q] - x[p]);
        return SlopedLine(slope, y[p] - slope * x[p]);
    };
    d.lines[kSideLeft] = through(0, 1);
    d.lines[kSideBottom] = through(1, 2);
    d.lines[kSideRight] = through(2, 3);
    d.lines[kSideTop] = through(3, 0);
    d.count = 4;
    return d;
}

double Position(const LineRecord& l) { return l.vertical ? l.x : l.intercept; }

void ResetGaps(int32_t xAB = 0, int32_t yAB = 0) {
    EngineState& e = Engine();
    e.gaps = {xAB, yAB, 0, 0};
    e.slices = {30, 30, 10, 10};
}

TEST(DuplexAlignment, MirroringReflectsAndShifts) {
    const SideDocument d = TurnedRect(300, 400, 100, 200, 2);
    LineRecord m[4];
    MirrorSides(d.lines, 1000, 1000, m);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(m[i].slope / -d.lines[i].slope, 1.0, 0.01) << i;
    Point c, mc;
    Intersect(&c, d.lines[kSideTop], d.lines[kSideLeft]);
    Intersect(&mc, m[kSideTop], m[kSideLeft]);
    EXPECT_NEAR(mc.x, 1000 - c.x, 2);
    EXPECT_NEAR(mc.y, c.y, 2);

    const SideDocument r = Rect(100, 50, 700, 950);
    MirrorAndShiftSides(r.lines, 1000, 1000, 10, 5, m);
    EXPECT_DOUBLE_EQ(m[kSideLeft].x, 890);
    EXPECT_DOUBLE_EQ(m[kSideRight].x, 290);
    EXPECT_DOUBLE_EQ(m[kSideTop].intercept, -45);
}

// A blank back (no document found) takes the front's document, mirrored and
// moved by the learned gap.
TEST(DuplexAlignment, BackWithoutDocumentTakesTheFront) {
    ResetGaps(10, 20);  // 1 mm and 2 mm
    SideDocument front = Rect(100, 50, 700, 950), back{};
    EXPECT_EQ(AlignDuplexSides(Work(1000, 1000), &front, Work(1000, 1000), &back), 1);
    EXPECT_EQ(back.count, 4);
    EXPECT_DOUBLE_EQ(back.lines[kSideLeft].x, 1000 - 700 - 10);
    EXPECT_DOUBLE_EQ(back.lines[kSideRight].x, 1000 - 100 - 10);
    EXPECT_DOUBLE_EQ(back.lines[kSideTop].intercept, -50 + 20);
    EXPECT_DOUBLE_EQ(back.lines[kSideBottom].intercept, -950 + 20);
}

// Both sides found and every corner within 3 mm: the gap becomes the mean
// corner offset, and sides within 1 mm are kept.
TEST(DuplexAlignment, AgreeingSidesTeachTheGap) {
    ResetGaps();
    // The back shows the front mirrored, 2 mm further left and 1 mm lower.
    SideDocument front = Rect(100, 50, 700, 950);
    SideDocument back = Rect(1000 - 700 - 20, 60, 1000 - 100 - 20, 960);
    const SideDocument frontBefore = front, backBefore = back;
    EXPECT_EQ(AlignDuplexSides(Work(1000, 1000), &front, Work(1000, 1000), &back), 1);
    EXPECT_EQ(Engine().gaps.xAB, 20);
    EXPECT_EQ(Engine().gaps.yAB, -10);
    EXPECT_EQ(Engine().gaps.xBA, 20);
    EXPECT_EQ(Engine().gaps.yBA, 10);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(Position(front.lines[i]), Position(frontBefore.lines[i])) << i;
        EXPECT_DOUBLE_EQ(Position(back.lines[i]), Position(backBefore.lines[i])) << i;
    }
}

// A back side 5 mm farther out replaces the front's (the front found its
// right side too far in); the gap is not learned from such a pair.
TEST(DuplexAlignment, SideFoundFartherOutOnTheOtherSideWins) {
    ResetGaps();
    SideDocument front = Rect(100, 50, 650, 950);
    SideDocument back = Rect(300, 50, 900, 950);  // mirrored: right side at 700
    EXPECT_EQ(AlignDuplexSides(Work(1000, 1000), &front, Work(1000, 1000), &back), 1);
    EXPECT_DOUBLE_EQ(front.lines[kSideRight].x, 700);
    EXPECT_DOUBLE_EQ(front.lines[kSideLeft].x, 100);
    EXPECT_DOUBLE_EQ(back.lines[kSideLeft].x, 300);
    EXPECT_EQ(Engine().gaps.xAB, 0);
}

// Sides 3 degrees apart cannot be compared one by one: a front lying wholly
// inside the back takes all four back sides (the larger back keeps its own,
// so the pair does not agree); with a front corner outside nothing is
// replaced.
TEST(DuplexAlignment, TurnedSidesAreReplacedOnlyFromInside) {
    ResetGaps();
    SideDocument front = TurnedRect(500, 500, 200, 300, 3);
    SideDocument back = Rect(200, 100, 800, 900);
    EXPECT_EQ(AlignDuplexSides(Work(1000, 1000), &front, Work(1000, 1000), &back), 0);
    EXPECT_EQ(front.lines[kSideLeft].vertical, 1);
    EXPECT_DOUBLE_EQ(front.lines[kSideLeft].x, 200);
    EXPECT_DOUBLE_EQ(front.lines[kSideTop].intercept, -100);

    SideDocument wide = TurnedRect(500, 500, 320, 300, 3);
    const SideDocument wideBefore = wide;
    back = Rect(200, 100, 800, 900);
    EXPECT_EQ(AlignDuplexSides(Work(1000, 1000), &wide, Work(1000, 1000), &back), 0);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(Position(wide.lines[i]), Position(wideBefore.lines[i])) << i;
}

HoleRecord Hole(int32_t x, int32_t row, double sizeMm, int32_t halfPx) {
    HoleRecord h{};
    h.centreX = x;
    h.centreY = -row;
    h.along = sizeMm;
    h.across = sizeMm;
    const int32_t c[4][2] = {{x - halfPx, -(row - halfPx)}, {x - halfPx, -(row + halfPx)},
                             {x + halfPx, -(row + halfPx)}, {x + halfPx, -(row - halfPx)}};
    std::memcpy(h.corners, c, sizeof c);
    return h;
}

// A single hole stays when the other side shows one of its size within
// 3 mm of the mirrored place (R = 35 pixels at 300 dpi).
TEST(DuplexHoles, SingleHolesNeedACounterpart) {
    ResetGaps();
    Engine().whiteIsZero = false;
    TestImage front(1000, 600, 8, 300, 200), back(1000, 600, 8, 300, 200);
    struct Case {
        int32_t backX;
        bool kept;
    } cases[] = {{1000 - 100 + 23, true}, {1000 - 100 + 35, false}, {1000 - 100, true}};
    for (const Case& c : cases) {
        HoleList frontSingle{Hole(100, 300, 6, 20)}, frontPattern, backSingle{Hole(c.backX, 300, 6, 20)},
            backPattern;
        MatchDuplexHoles(back.work, &frontSingle, front.work, &frontPattern, &backSingle, &backPattern);
        EXPECT_EQ(frontSingle.size(), c.kept ? 1u : 0u) << c.backX;
        EXPECT_EQ(backSingle.size(), c.kept ? 1u : 0u) << c.backX;
    }
}

// A pattern hole is dropped when 80 % or more of the other side behind it
// is paper; a place outside the other image counts nothing and keeps it.
TEST(DuplexHoles, PatternHolesOverPaperAreDropped) {
    ResetGaps();
    Engine().whiteIsZero = false;
    TestImage front(1000, 600, 8, 300, 200);
    // Behind the front hole at x 100 lies x 900 on the back: a 20 x 20 box
    // of rows 290..309, columns 890..909.
    for (const auto& [darkColumns, kept] : {std::pair{0, false}, std::pair{4, false}, std::pair{5, true}}) {
        TestImage back(1000, 600, 8, 300, 200);
        if (darkColumns) back.Rect(890, 290, 890 + darkColumns, 310, 0);
        HoleList frontSingle, frontPattern{Hole(100, 300, 6, 10)}, backSingle, backPattern;
        MatchDuplexHoles(back.work, &frontSingle, front.work, &frontPattern, &backSingle, &backPattern);
        EXPECT_EQ(frontSingle.size(), kept ? 1u : 0u) << darkColumns;
        EXPECT_TRUE(frontPattern.size() == frontSingle.size());
    }
    const int32_t outside[4][2] = {{-50, -10}, {-50, -30}, {-30, -30}, {-30, -10}};
    TestImage back(1000, 600, 8, 300, 200);
    EXPECT_EQ(IsPaperBehindHole(back.work, outside), 0);
}

// A hole in both lists of a side ends once in its single list.
TEST(DuplexHoles, PatternCopyReplacesTheSingleCopy) {
    ResetGaps();
    Engine().whiteIsZero = false;
    TestImage front(1000, 600, 8, 300, 200), back(1000, 600, 8, 300, 0);
    HoleList frontSingle{Hole(100, 300, 6, 10)}, frontPattern{Hole(100, 300, 6, 10)}, backSingle, backPattern;
    MatchDuplexHoles(back.work, &frontSingle, front.work, &frontPattern, &backSingle, &backPattern);
    ASSERT_EQ(frontSingle.size(), 1u);
    EXPECT_EQ(frontSingle[0].centreX, 100);
}

}  // namespace

}  // namespace gorb_crop_duplex_tests
