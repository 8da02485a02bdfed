// Skew estimation on drawn dashed text lines of known slope, and the
// profile helpers it is built from.
#include "imaging/bitmap/CABitmapSkew.h"

#include "imaging/bitmap/CABitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

// 200 x 120: dashes 3 pixels thick with bases 20, 34, ..., 90, rising by
// tan(theta) x x; every third 6-pixel group of columns left empty.
void DrawLines(CABitmap& b, double theta, int32_t width = 200, int32_t height = 120) {
    ASSERT_EQ(b.Create(width, height, 1), 0);
    const double t = std::tan(theta * 3.141592653589793 / 180);
    for (int32_t base = 20; base <= 90; base += 14)
        for (int32_t x = 0; x < width; ++x) {
            if ((x / 6) % 3 == 2) continue;
            const int32_t top = base + static_cast<int32_t>(std::lround(t * x));
            for (int32_t y = top; y < top + 3; ++y) b.SetPixel(x, y, 1);
        }
}

TEST(CABitmapSkew, DashedLinesGiveTheirAngle) {
    struct Case {
        double theta, expected;
    } cases[] = {{2.0, 1.95}, {-3.0, -2.95}, {0.0, -0.6}};
    for (const Case& c : cases) {
        CABitmap b;
        DrawLines(b, c.theta);
        double angle = 99;
        EXPECT_EQ(EstimateSkew(b, 200, &angle, 0, nullptr, 5), 0) << c.theta;
        EXPECT_NEAR(angle, c.expected, 1e-9) << c.theta;
    }
}

TEST(CABitmapSkew, SmallOrBlankImagesMeasureZero) {
    CABitmap narrow, blank;
    DrawLines(narrow, 2.0, 24, 120);
    ASSERT_EQ(blank.Create(200, 120, 1), 0);
    for (CABitmap* b : {&narrow, &blank}) {
        double angle = 99;
        EXPECT_EQ(EstimateSkew(*b, 200, &angle, 0, nullptr, 5), 0);
        EXPECT_EQ(angle, 0.0);
    }
    // The same through a pixel descriptor.
    CABitmapInfo info;
    blank.GetInfo(&info);
    double angle = 99;
    EXPECT_EQ(EstimateSkewInfo(info, 200, &angle, 0, nullptr, 5), 0);
    EXPECT_EQ(angle, 0.0);
}

TEST(CABitmapSkew, UndecidedDirectionLeavesTheAngle) {
    // A blank page gives the direction test nothing to vote on.
    CABitmap blank;
    ASSERT_EQ(blank.Create(400, 400, 1), 0);
    double angle = 99;
    EXPECT_EQ(EstimateSkew(blank, 200, &angle, 1, nullptr, 5), 3);
    EXPECT_EQ(angle, 99.0);
}

TEST(CABitmapSkew, ProfileHelpers) {
    const uint16_t flat[4] = {3, 3, 3, 3}, p[4] = {0, 2, 4, 6}, q[4] = {4, 4, 4, 4};
    EXPECT_EQ(ProfileVariance(flat, 4), 0.0);
    EXPECT_DOUBLE_EQ(ProfileVariance(p, 4), 5.0);
    uint16_t out[4];
    BlendProfiles(p, q, flat, out, 4);
    EXPECT_EQ(out[0], 2);  // (4 + (0 + 3) / 2) / 2
    EXPECT_EQ(out[3], 4);  // (4 + (6 + 3) / 2) / 2
    struct Case {
        double v[4];
        int32_t low, high;
    } cases[] = {{{9, 1, 1, 1}, 0, 1}, {{1, 1, 1, 9}, 2, 3}, {{1, 9, 9, 1}, 0, 2}};
    for (const Case& c : cases) {
        int32_t low = -1, high = -1;
        PickBestWithNeighbours(4, c.v, &low, &high);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
    }
}

TEST(CABitmapSkew, EdgeCountImageCountsBitsOfRowDifferences) {
    CABitmap src, out;
    ASSERT_EQ(src.Create(16, 3, 1), 0);
    src.bits[0] = 0xFF;               // row 0: eight pixels
    src.bits[src.stride] = 0x0F;      // row 1: four
    src.bits[2 * src.stride + 1] = 3;  // row 2: two in the second byte
    ASSERT_EQ(MakeEdgeCountImage(&out, src, 2, 8), 0);
    EXPECT_EQ(out.height, 7);
    EXPECT_EQ(out.bits[2 * out.stride], 4);      // 0xFF ^ 0x0F
    EXPECT_EQ(out.bits[3 * out.stride + 1], 2);  // row 2 differs in byte 1
    EXPECT_EQ(out.bits[4 * out.stride + 1], 2);  // the last row keeps itself
    EXPECT_EQ(MakeEdgeCountImage(&out, src, 2, 3), -1);
    ASSERT_EQ(MakeEdgeCountImage(&out, src, 0, 2), 0);
    EXPECT_EQ(out.bits[0], 4);  // 0xF0 ^ 0x00... first nibble of 0xFF ^ 0x0F
    EXPECT_EQ(out.bits[1], 0);
}

}  // namespace
