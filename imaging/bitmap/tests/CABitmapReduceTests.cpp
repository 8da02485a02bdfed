// Reduction by OR, AND and sampling against the blocks counted pixel by
// pixel, and rotation of drawn shapes whose turned place is known.
#include "imaging/bitmap/CABitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Draws bitmaps, has CABitmap reduce or rotate them, and works out the expected result a second
// way from the source pixels or the geometry. The reduction tests read through a helper that turns
// a failed GetPixel into white, so a place outside the bitmap never counts as ink. The rotation by
// an angle is judged by the count and centre of the marked pixels, within a tolerance. Each test
// builds its own bitmaps.
bool Ink(const CABitmap& b, int32_t x, int32_t y) {
    uint32_t v = 0;
    return b.GetPixel(x, y, &v) == 0 && v != 0;
}

// The black pixel at (2, 2) falls into block (1, 1), whose other three places lie outside the 3 x
// 3 source: OR makes the block black, AND white. One target serves every call, so each Reduce has
// to replace the former result, and a refused factor has to leave it empty.
TEST(CABitmapReduce, EdgeCasesOfTheModes) {
    CABitmap src, r;
    ASSERT_EQ(src.Create(3, 3, 1), 0);
    src.SetPixel(2, 2, 1);
    ASSERT_EQ(r.Reduce(src, 2, 1), 0);
    ASSERT_EQ(r.width, 2);
    ASSERT_EQ(r.height, 2);
    EXPECT_TRUE(Ink(r, 1, 1));
    EXPECT_FALSE(Ink(r, 0, 0));
    ASSERT_EQ(r.Reduce(src, 2, 2), 0);
    EXPECT_FALSE(Ink(r, 1, 1));
    EXPECT_EQ(r.Reduce(src, 3, 1), -1);
    EXPECT_EQ(r.bits, nullptr);
    ASSERT_EQ(r.Reduce(src, 2, 4), 0);  // unknown mode: white
    EXPECT_EQ(r.width, 2);
    EXPECT_FALSE(Ink(r, 1, 1));
    ASSERT_EQ(r.Reduce(src, 8, 2), 0);  // AND at 8 is OR
    EXPECT_TRUE(Ink(r, 0, 0));
    CABitmap grey;
    ASSERT_EQ(grey.Create(4, 4, 8), 0);
    EXPECT_EQ(r.Reduce(grey, 2, 1), -1);
}

TEST(CABitmapReduce, BlocksMatchThePixels) {
    CABitmap src;
    ASSERT_EQ(src.Create(75, 37, 1), 0);  // neither side a multiple of 8
    uint32_t seed = 17;
    for (int32_t y = 0; y < src.height; ++y)
        for (int32_t x = 0; x < src.width; ++x) {
            // Unsigned overflow wraps, so the pattern is the same on every run. The draw uses the
            // bits from 16 up because the low bits of such a generator repeat quickly.
            seed = seed * 1103515245u + 12345u;
            // Dense: most blocks full, so AND has something to find.
            src.SetPixel(x, y, ((seed >> 16) % 10) < 8);
        }
    for (int32_t factor : {2, 4, 8}) {
        for (int32_t mode : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << "factor " << factor << " mode " << mode);
            CABitmap r;
            ASSERT_EQ(r.Reduce(src, factor, mode), 0);
            ASSERT_EQ(r.width, (75 + factor - 1) / factor);
            ASSERT_EQ(r.height, (37 + factor - 1) / factor);
            int32_t blacks = 0;
            for (int32_t y = 0; y < r.height; ++y)
                for (int32_t x = 0; x < r.width; ++x) {
                    bool any = false, all = true;
                    // The bottom edge cuts the block short, while the right edge fills it with
                    // white. At factor 2 block column 37 covers columns 74 and 75, so AND never
                    // makes it black; block row 18 covers row 36 alone and can be black.
                    for (int32_t by = y * factor; by < std::min((y + 1) * factor, 37); ++by)
                        for (int32_t bx = x * factor; bx < (x + 1) * factor; ++bx) {
                            const bool ink = bx < 75 && Ink(src, bx, by);  // past the width: white
                            any = any || ink;
                            all = all && ink;
                        }
                    const bool want = mode == 3 ? Ink(src, x * factor, y * factor)
                                                : (mode == 1 || factor == 8) ? any : all;
                    EXPECT_EQ(Ink(r, x, y), want) << x << "," << y;
                    blacks += want;
                }
            // Keeps the AND comparison from passing on an all-white result; at factor 4 a full
            // block needs 16 black pixels, a chance of about 3 in 100.
            if (mode == 2 && factor < 8) { EXPECT_GT(blacks, 0); }
        }
    }
}

// Black pixels' count and centre.
struct Mass {
    double n = 0, x = 0, y = 0;
};
Mass MassOf(const CABitmap& b, bool grey) {
    Mass m;
    for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x) {
            uint32_t v = 0;
            b.GetPixel(x, y, &v);
            // Above 1 bit only the exact drawn value counts, so other values do not shift the
            // centre.
            if (grey ? v == 200 : v != 0) {
                m.n += 1;
                m.x += x;
                m.y += y;
            }
        }
    if (m.n > 0) {
        m.x /= m.n;
        m.y /= m.n;
    }
    return m;
}

TEST(CABitmapReduce, RotationMovesShapesWhereTheTurnTakesThem) {
    for (int32_t bpp : {1, 8, 24}) {
        SCOPED_TRACE(bpp);
        const bool grey = bpp != 1;
        CABitmap src;
        ASSERT_EQ(src.Create(160, 90, bpp), 0);
        for (int32_t y = 20; y < 50; ++y)
            for (int32_t x = 30; x < 110; ++x) src.SetPixel(x, y, grey ? 200 : 1);
        const Mass before = MassOf(src, grey);
        for (double angle : {30.0, -12.5, 90.0}) {
            SCOPED_TRACE(angle);
            CABitmap dst;
            ASSERT_EQ(dst.Rotate(src, angle), 0);
            EXPECT_EQ(dst.bitsPerPixel, bpp);
            const double t = angle * 3.141592653589793 / 180, c = std::cos(t), s = std::sin(t);
            // Where the corners go: the canvas holds them all.
            const double xs[4] = {c * 0 - s * 0, c * 159 - s * 0, c * 0 - s * 89, c * 159 - s * 89};
            const double ys[4] = {s * 0 + c * 0, s * 159 + c * 0, s * 0 + c * 89, s * 159 + c * 89};
            const double minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
            const double minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
            EXPECT_GE(dst.width, maxX - minX + 1);
            EXPECT_LE(dst.width, maxX - minX + 4);
            EXPECT_GE(dst.height, maxY - minY + 1);
            const Mass after = MassOf(dst, grey);
            EXPECT_NEAR(after.n, before.n, before.n * 0.03);
            // The shift drops the fraction of the smallest corner and adds one when that corner is
            // negative. At 90 degrees minX is -89, so tx is 90 and the centre (69.5, 34.5) is
            // expected at (55.5, 69.5).
            const double tx = -std::trunc(minX) + (minX < 0 ? 1 : 0), ty = -std::trunc(minY) + (minY < 0 ? 1 : 0);
            EXPECT_NEAR(after.x, c * before.x - s * before.y + tx, 1.5);
            EXPECT_NEAR(after.y, s * before.x + c * before.y + ty, 1.5);
        }
    }
}

// A zero turn still adds one column and one row, 13 x 7 to 14 x 8, while 1 x 1 keeps its size.
TEST(CABitmapReduce, RotationByZero) {
    CABitmap src, dst;
    ASSERT_EQ(src.Create(13, 7, 1), 0);
    src.SetPixel(0, 0, 1);
    src.SetPixel(12, 6, 1);
    src.SetPixel(5, 3, 1);
    ASSERT_EQ(dst.Rotate(src, 0), 0);
    EXPECT_EQ(dst.width, 14);
    EXPECT_EQ(dst.height, 8);
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 13; ++x) EXPECT_EQ(Ink(dst, x, y), Ink(src, x, y)) << x << "," << y;
    CABitmap one, turned;
    ASSERT_EQ(one.Create(1, 1, 8), 0);
    one.bits[0] = 77;
    ASSERT_EQ(turned.Rotate(one, 0), 0);
    EXPECT_EQ(turned.width, 1);
    EXPECT_EQ(turned.height, 1);
    EXPECT_EQ(turned.bits[0], 77);
}

// The value returned equals the determinant, here 2 * 1 - 1 * 1 = 1, and tx is left as it was. The
// second matrix has 1 * 4 - 2 * 2 = 0, and its m0 must stay unchanged.
TEST(CABitmapReduce, MatrixInverse) {
    ABMatrix m{2, 1, 1, 1, 5, 6};
    EXPECT_DOUBLE_EQ(m.InvertLinear(), 1);
    EXPECT_DOUBLE_EQ(m.m0, 1);
    EXPECT_DOUBLE_EQ(m.m1, -1);
    EXPECT_DOUBLE_EQ(m.m2, -1);
    EXPECT_DOUBLE_EQ(m.m3, 2);
    EXPECT_DOUBLE_EQ(m.tx, 5);
    ABMatrix singular{1, 2, 2, 4, 0, 0};
    EXPECT_DOUBLE_EQ(singular.InvertLinear(), 0);
    EXPECT_DOUBLE_EQ(singular.m0, 1);
}

}  // namespace
