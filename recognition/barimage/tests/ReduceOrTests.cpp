/*
 * Checks the OR reduction of 1-bit images against a slow pixel-by-pixel model, and the bounding
 * rectangle of black pixels against hand-placed bits. Bit and SetBit reach the pixels through the
 * row pointer, so sources are built and results read independently of the reduction. Refused
 * arguments must raise IMP_E_PARAM and leave the destination alone.
 */
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"
#include "recognition/barimage/ImpReduceOr.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The leftmost pixel is the top bit of its byte: x = 10 reads byte 1 shifted right by 5.
int Bit(const CImpImage& im, int x, int y) { return (im.lp(y)[x >> 3] >> (7 - (x & 7))) & 1; }
void SetBit(CImpImage& im, int x, int y) { im.lp(y)[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7)); }

TEST(ReduceOr, EveryFactorOrsItsBlocks) {
    // 53 leaves a remainder for every factor from 2 to 8, so each pass also has rows to drop.
    CImpImage src(261, 53, 300, 200, 1);
    std::mt19937 rng(7);
    for (int y = 0; y < src.ysize; ++y)
        for (int x = 0; x < src.xsize; ++x)
            if (rng() % 23 == 0) SetBit(src, x, y);
    for (int n = 2; n <= 8; ++n) {
        CImpImage dst;
        CImpReduce::ReduceOr(dst, src, n);
        ASSERT_EQ(dst.xsize, 261 / n);
        ASSERT_EQ(dst.ysize, 53 / n);
        EXPECT_EQ(dst.xdpi, 300);  // the resolutions stay
        EXPECT_EQ(dst.ydpi, 200);
        for (int y = 0; y < dst.ysize; ++y)
            for (int x = 0; x < dst.xsize; ++x) {
                int any = 0;
                for (int yy = n * y; yy < n * y + n; ++yy)
                    for (int xx = n * x; xx < n * x + n; ++xx) any |= Bit(src, xx, yy);
                ASSERT_EQ(Bit(dst, x, y), any) << "factor " << n << " at " << x << "," << y;
            }
    }
}

TEST(ReduceOr, SmallCases) {
    CImpImage five(5, 5, 200, 200, 1);
    SetBit(five, 3, 3);
    SetBit(five, 4, 4);  // in the dropped remainder
    CImpImage dst;
    CImpReduce::ReduceOr(dst, five, 2);
    EXPECT_EQ(dst.xsize, 2);
    EXPECT_EQ(Bit(dst, 1, 1), 1);
    EXPECT_EQ(Bit(dst, 0, 0) + Bit(dst, 1, 0) + Bit(dst, 0, 1), 0);

    CImpImage six(6, 3, 200, 200, 1);
    SetBit(six, 5, 2);
    CImpReduce::ReduceOr(dst, six, 3);
    EXPECT_EQ(dst.xsize, 2);
    EXPECT_EQ(dst.ysize, 1);
    EXPECT_EQ(Bit(dst, 0, 0), 0);
    EXPECT_EQ(Bit(dst, 1, 0), 1);
}

TEST(ReduceOr, RefusesBadArgumentsAndKeepsTheDestination) {
    CImpImage src(64, 64, 200, 200, 1);
    CImpImage grey(64, 64, 200, 200, 8);
    CImpImage wide(32768, 8, 200, 200, 1);
    CImpImage dst(10, 10, 200, 200, 1);
    const unsigned char* before = dst.data;
    struct Case {
        CImpImage* src;
        // Factors 9 and 1 lie just outside the range 2 to 8; the grey and wide images fail at a
        // factor that is otherwise valid.
        LONG n;
    } cases[] = {{&src, 9}, {&src, 1}, {&grey, 2}, {&wide, 2}};
    for (const Case& c : cases) {
        try {
            CImpReduce::ReduceOr(dst, *c.src, c.n);
            ADD_FAILURE() << c.n;
        } catch (const CImpException& e) {
            EXPECT_EQ(e.errcd, IMP_E_PARAM);
        }
        EXPECT_EQ(dst.data, before);
    }
}

TEST(OutsideRect, BoundsTheBlackPixels) {
    CImpImage im(70, 9, 200, 200, 1);
    RECT r{};
    // A blank image returns 0 and an inverted rectangle, left = xsize - 1 and right = 0. The right
    // and bottom edges are inclusive.
    EXPECT_EQ(CImpImageUtility::OutsideRect(im, &r), 0);
    EXPECT_EQ(r.left, 69);
    EXPECT_EQ(r.top, 8);
    EXPECT_EQ(r.right, 0);
    EXPECT_EQ(r.bottom, 0);
    SetBit(im, 5, 3);
    EXPECT_EQ(CImpImageUtility::OutsideRect(im, &r), 1);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 3);
    EXPECT_EQ(r.right, 5);
    EXPECT_EQ(r.bottom, 3);
    SetBit(im, 69, 7);
    SetBit(im, 33, 1);
    // If these bits counted, top would become 0 and right would pass 69.
    im.lp(0)[11] = 0x3F;  // spare bits after the last pixel do not count
    EXPECT_EQ(CImpImageUtility::OutsideRect(im, &r), 1);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.right, 69);
    EXPECT_EQ(r.bottom, 7);

    CImpImage line(40, 1, 200, 200, 1);
    EXPECT_EQ(CImpImageUtility::OutsideRect(line, &r), 0);
    EXPECT_EQ(r.left, 39);
    EXPECT_EQ(r.top, 0);
}

}  // namespace
