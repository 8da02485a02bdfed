/*
 * Checks skew measurement and its correction on synthetic pages whose true angle is known because
 * the test draws them. TextPage makes a repeatable 1-bit page from a seed and an angle, getSkew
 * measures it, and deskew is judged by measuring its result again or by looking at single pixels.
 * Angles are drawn and measured in degrees, while deskew takes radians, hence the conversions by
 * kPi. StatusOf turns a thrown library status into a value that can be compared.
 */
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace {

constexpr double kPi = 3.14159265358979323846;

int Bit(const CImpImage& im, int x, int y) { return (im.lp(y)[x >> 3] >> (7 - (x & 7))) & 1; }
// Only sets bits, so drawing over ink is harmless; a page must start out blank.
void SetBit(CImpImage& im, int x, int y) { im.lp(y)[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7)); }

// A 1-bit page of text lines running at the angle (degrees, positive
// downwards to the right): words of blobs 18 pixels high on lines 50 apart.
CImpImage TextPage(int w, int h, double degrees, unsigned seed) {
    CImpImage page(w, h, 300, 300, 1);
    std::mt19937 rng(seed);
    const double slope = std::tan(degrees * kPi / 180.0);
    std::vector<int> ink(static_cast<size_t>(w));
    for (int line = 60; line < h - 60; line += 50) {
        // Characters: runs of 8 to 14 pixels with gaps, words apart.
        int x = 40;
        std::fill(ink.begin(), ink.end(), 0);
        // One pattern of ink is built per text line and then drawn in each of its 18 rows. The
        // margins of 40 columns at the left and right stay blank.
        while (x < w - 40) {
            const int chars = 2 + static_cast<int>(rng() % 7);
            for (int c = 0; c < chars && x < w - 40; ++c) {
                const int width = 8 + static_cast<int>(rng() % 7);
                for (int k = x; k < x + width && k < w - 40; ++k) ink[k] = 1;
                x += width + 3;
            }
            x += 15 + static_cast<int>(rng() % 10);
        }
        for (int px = 0; px < w; ++px) {
            if (!ink[px]) continue;
            // Each column is moved down as a whole, so letters shift but do not lean. At 2.5
            // degrees the slope is about 0.0437, and column 1000 lies 44 pixels lower than column
            // 0.
            const int base = line + static_cast<int>(std::lround(px * slope));
            // Steep lines can leave the page: at 5 degrees the line starting at 810 is 101 pixels
            // lower at column 1159, beyond a height of 900. Those pixels are dropped.
            for (int y = base; y < base + 18; ++y)
                if (y >= 0 && y < h) SetBit(page, px, y);
        }
    }
    return page;
}

// Gives 0 when nothing was thrown, so expecting an error code also fails if the call simply
// returns. Exceptions of other types pass through to the test framework.
DWORD StatusOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CImpException& e) {
        return e.errcd;
    }
    return 0;
}

TEST(Skew, MeasuresTextPagesWithinATenthOfADegree) {
    for (double angle : {-3.1, -1.3, 0.0, 0.45, 0.7, 2.5, 5.0}) {
        // The offset of 100 keeps the seed positive for negative angles: -3.1 gives 69.
        const CImpImage page = TextPage(1200, 900, angle, static_cast<unsigned>(angle * 10 + 100));
        double skew = 99;
        ASSERT_EQ(page.getSkew(&skew, nullptr), 1) << angle;
        EXPECT_NEAR(skew, angle, 0.1) << angle;
    }
}

TEST(Skew, NoEstimateOnBlankPagesOrDots) {
    CImpImage blank(600, 400, 300, 300, 1);
    // Starts at a value other than 0 to show that getSkew writes 0.0 when it finds no estimate.
    double skew = 5;
    EXPECT_EQ(blank.getSkew(&skew, nullptr), 0);
    EXPECT_EQ(skew, 0.0);
    CImpImage dots(600, 400, 300, 300, 1);
    for (int y = 40; y < 360; y += 4)
        for (int x = 40; x < 560; x += 8)
            for (int k = 0; k < 6; ++k) SetBit(dots, x + k, y);  // runs of 6 never vote
    EXPECT_EQ(dots.getSkew(&skew, nullptr), 0);
    CImpImage empty;
    EXPECT_EQ(StatusOf([&] { empty.getSkew(&skew, nullptr); }), IMP_E_PARAM);
    // Rectangle edges are inclusive, so column 600 is already one past the last column, 599.
    RECT outside{0, 0, 600, 10};
    EXPECT_EQ(StatusOf([&] { blank.getSkew(&skew, &outside); }), IMP_E_PARAM);
}

TEST(Skew, ARectangleLimitsTheVote) {
    // Lines at 2 degrees on the left half, blank on the right.
    CImpImage page = TextPage(1200, 900, 2.0, 7);
    RECT right{700, 0, 1199, 899};
    // TextPage draws across the full width, so the right half has to be wiped bit by bit.
    for (int y = 0; y < 900; ++y)
        for (int x = 600; x < 1200; ++x) page.lp(y)[x >> 3] &= static_cast<uint8_t>(~(0x80u >> (x & 7)));
    double skew = 0;
    EXPECT_EQ(page.getSkew(&skew, &right), 0);
    RECT left{0, 0, 599, 899};
    ASSERT_EQ(page.getSkew(&skew, &left), 1);
    EXPECT_NEAR(skew, 2.0, 0.1);
}

TEST(Deskew, OneBitPagesComeOutStraight) {
    for (double angle : {-2.0, 1.5}) {
        CImpImage page = TextPage(1200, 900, angle, 11);
        // Passing the angle as measured, with its sign, straightens the page; a negated angle
        // would double the skew.
        page.deskew(angle * kPi / 180.0, 1.0, 0);
        double skew = 99;
        ASSERT_EQ(page.getSkew(&skew, nullptr), 1);
        EXPECT_NEAR(skew, 0.0, 0.15) << angle;
    }
}

TEST(Deskew, FillBlackensTheUncoveredMargins) {
    // Text stays 40 columns from the sides, and 3 degrees over 300 rows shifts by about 16 pixels.
    // Ink in the outermost columns can therefore come only from the fill.
    CImpImage plain = TextPage(400, 300, 0, 3);
    CImpImage filled = plain;
    plain.deskew(3 * kPi / 180.0, 1.0, 0);
    filled.deskew(3 * kPi / 180.0, 1.0, 1);
    int plainEdge = 0;
    int filledEdge = 0;
    for (int y = 0; y < 300; ++y) {
        plainEdge += Bit(plain, 0, y) + Bit(plain, 399, y);
        filledEdge += Bit(filled, 0, y) + Bit(filled, 399, y);
    }
    EXPECT_EQ(plainEdge, 0);
    EXPECT_GT(filledEdge, 0);
}

TEST(Deskew, SmallAnglesAndArguments) {
    CImpImage page = TextPage(200, 100, 0, 5);
    // An unchanged buffer address shows that deskew returned without building a new image. Over
    // 200 columns, 0.001 radians amounts to only 0.2 pixels.
    const unsigned char* before = page.data;
    CImpImage copy = page;
    page.deskew(0.001, 1.0, 1);  // no pixel would move by two
    EXPECT_EQ(page.data, before);
    EXPECT_TRUE(page.Eq(copy));
    // Written out instead of using StatusOf because the message is checked too. The angle is 0, so
    // this also requires kpara to be checked before the return for small angles.
    try {
        page.deskew(0.0, 0.0, 0);
        ADD_FAILURE();
    } catch (const CImpException& e) {
        EXPECT_EQ(e.errcd, IMP_E_PARAM);
        EXPECT_STREQ(e.text, "deskew: kpara <= 0");
    }

    CImpImage grey(31, 21, 200, 200, 8);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 31; ++x) grey.lp(y)[x] = static_cast<uint8_t>(x * 7 + y);
    CImpImage same = grey;
    // For 8 bits a kpara of 0 is accepted. Eq is false afterwards although the 31 pixels of each
    // row match, so equal pixels alone do not make two images Eq.
    same.deskew(0.0, 0, 0);
    EXPECT_FALSE(same.Eq(grey));
    for (int y = 0; y < 21; ++y) EXPECT_EQ(0, std::memcmp(same.lp(y), grey.lp(y), 31));
    // Just above a quarter turn (about 1.5708), which the case below still accepts.
    EXPECT_EQ(StatusOf([&] { grey.deskew(1.6, 0, 0); }), IMP_E_PARAM);
    // A quarter turn counter-clockwise moves the right edge's middle to the top.
    CImpImage dot(41, 41, 200, 200, 8);
    // The centre is (20, 20). The dot lies 15 pixels to its right and must end 15 pixels above it,
    // at (20, 5).
    dot.lp(20)[35] = 0;
    dot.deskew(kPi / 2, 0, 0);
    EXPECT_EQ(dot.lp(5)[20], 0);
}

}  // namespace
