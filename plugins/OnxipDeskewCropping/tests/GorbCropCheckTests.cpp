// The folded-corner test of the RQMX check on outlines of known shape: the
// regions the outline cuts inside the four sides, measured in square
// millimetres against the limit.
#include "plugins/OnxipDeskewCropping/gorbcrop/FoldedCorner.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/LineGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace gorb_crop_check_tests {

namespace {

using namespace gorbcrop;

// At 254 dpi one pixel is 0.1 mm.
constexpr int32_t kDpi = 254;
constexpr int32_t kLeft = 100, kTop = 100, kRight = 1300, kBottom = 1500;

// Edge points every 20 pixels along the outline of the document whose
// top-right corner is cut off by a triangle with legs of fold pixels, and
// whose bottom edge has a square notch of nick pixels in its middle.
PointList Outline(int32_t fold, int32_t nick) {
    PointList points;
    for (int32_t row = kTop; row <= kBottom; row += 20) points.push_back({kLeft, row});
    for (int32_t x = kLeft; x <= kRight; x += 20) {
        const int32_t mid = (kLeft + kRight) / 2;
        const bool inNotch = nick > 0 && x >= mid - nick / 2 && x <= mid + nick / 2;
        points.push_back({x, inNotch ? kBottom - nick : kBottom});
    }
    for (int32_t row = kTop; row <= kBottom; row += 20)
        points.push_back({row < kTop + fold ? kRight - (kTop + fold - row) : kRight, row});
    for (int32_t x = kLeft; x <= kRight; x += 20)
        points.push_back({x, x > kRight - fold ? kTop + (x - (kRight - fold)) : kTop});
    return points;
}

void Sides(LineRecord sides[4]) {
    sides[kSideLeft] = VerticalLine(kLeft);
    sides[kSideBottom] = SlopedLine(0, -kBottom);
    sides[kSideRight] = VerticalLine(kRight);
    sides[kSideTop] = SlopedLine(0, -kTop);
}

TEST(FoldedCorner, LargestCutOffRegionAgainstTheLimit) {
    LineRecord sides[4];
    Sides(sides);
    struct Case {
        const char* name;
        int32_t fold, nick;
        double limit;
        int32_t folded;
    } cases[] = {
        {"clean page", 0, 0, 80, 0},
        {"20 mm fold, about 200 mm^2", 200, 0, 80, 1},
        {"20 mm fold, limit 300", 200, 0, 300, 0},
        {"5 x 5 mm nick", 0, 50, 80, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsFoldedDocWithLimit(Outline(c.fold, c.nick), sides, kDpi, c.limit), c.folded) << c.name;
    // The fold's region measures close to the triangle: above 160 mm^2.
    EXPECT_EQ(IsFoldedDocWithLimit(Outline(200, 0), sides, kDpi, 160), 1);
    EXPECT_EQ(IsFoldedDocWithLimit(Outline(200, 0), sides, kDpi, 240), 0);
}

TEST(FoldedCorner, InsideTestAndAreas) {
    LineRecord sides[4];
    Sides(sides);
    const int32_t role[4] = {0, 1, 2, 3};
    const double ppm = kDpi / 25.4;
    EXPECT_TRUE(IsWellInside(sides, role, 700, 800, ppm));
    EXPECT_FALSE(IsWellInside(sides, role, kLeft + 5, 800, ppm));   // within 1 mm of the left side
    EXPECT_FALSE(IsWellInside(sides, role, kLeft - 50, 800, ppm));  // outside
    EXPECT_TRUE(IsWellInside(sides, role, kLeft + 11, 800, ppm));
    // A segment 100 pixels along the top, 20 and 40 pixels below it.
    EXPECT_DOUBLE_EQ(SegmentArea({500, kTop + 20}, {600, kTop + 40}, sides[kSideTop]), 100 * 30);
    // Tilted side: the same strip measured along the perpendiculars.
    const LineRecord tilted = SlopedLine(1.0, 0);
    EXPECT_DOUBLE_EQ(SegmentArea({100, 0}, {200, -100}, tilted), 141 * 71);
    // A point 30 pixels from both sides of the top-right corner: two
    // triangles of 30 x 30 / 2.
    EXPECT_DOUBLE_EQ(CornerAreaSteepFlat(sides[kSideRight], sides[kSideTop], {kRight - 30, kTop + 30}), 900);
    PointList l{{3, 0}, {1, 0}, {2, 0}};
    SortPoints(false, &l, true);
    EXPECT_EQ(l[0].x, 3);
    EXPECT_EQ(l[2].x, 1);
}

}  // namespace

}  // namespace gorb_crop_check_tests
