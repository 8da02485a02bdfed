/*
 * Checks CImpRotate::Rotate, which turns an image by an angle in radians into a separate
 * destination and fills the uncovered area by a mode and a value. Angles close to a quarter turn
 * take an exact path, compared with imp_image_rotate, and the others are resampled onto a canvas
 * enlarged to hold the turned image. Geometry is tested by turning back, by pixel counts and by
 * mapping destination pixels into the source. The edge mask has a test of its own, and the last
 * test ties the sign and size of the angle to getSkew.
 */
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"
#include "recognition/barimage/ImpRotate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

constexpr double kPi = 3.14159265358979323846;

int Bit(const CImpImage& im, int x, int y) { return (im.lp(y)[x >> 3] >> (7 - (x & 7))) & 1; }
void SetBit(CImpImage& im, int x, int y) { im.lp(y)[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7)); }

// Values stay between 28 and 228, so nothing clips, and they change slowly, so resampling costs
// little. The phase shift by c makes the channels differ, which would expose a mix-up. Needs 8 or
// 24 bits; the inner loop writes nothing for 1 bit.
CImpImage Smooth(int w, int h, int bits) {
    CImpImage im(w, h, 200, 200, bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < bits / 8; ++c)
                im.lp(y)[x * bits / 8 + c] =
                    static_cast<uint8_t>(128 + 100 * std::sin(x / 15.0 + c) * std::cos(y / 20.0));
    return im;
}

// Stops at xsize, so padding bits in the row are not counted.
int Count(const CImpImage& im) {
    int n = 0;
    for (int y = 0; y < im.ysize; ++y)
        for (int x = 0; x < im.xsize; ++x) n += Bit(im, x, y);
    return n;
}

TEST(Rotate, ThereAndBackKeepsThePixels) {
    for (int bits : {8, 24}) {
        CImpImage src = Smooth(160, 120, bits);
        CImpImage turned;
        CImpRotate::Rotate(turned, src, 17 * kPi / 180, 1, 0);
        CImpImage back;
        CImpRotate::Rotate(back, turned, -17 * kPi / 180, 1, 0);
        const int px = bits / 8;
        double total = 0;
        int worst = 0;
        int n = 0;
        // The outer 10 pixels are left out because they blend with the fill around the turned
        // image.
        for (int y = 10; y < 110; ++y)
            for (int x = 10; x < 150; ++x) {
                // Each turn enlarges the canvas, so the two images are aligned at their centres.
                // Here back is 229 wide, and x = 10 is found at 10 - 80 + 114 = 44.
                const int bx = x - 80 + back.xsize / 2;
                const int by = y - 60 + back.ysize / 2;
                for (int c = 0; c < px; ++c) {
                    const int d = std::abs(back.lp(by)[bx * px + c] - src.lp(y)[x * px + c]);
                    total += d;
                    worst = std::max(worst, d);
                    ++n;
                }
            }
        // Two resamplings blur the image, so the limits bound the error instead of asking for
        // equality.
        EXPECT_LT(total / n, 4.0) << bits;
        EXPECT_LT(worst, 40) << bits;
    }
}

TEST(Rotate, SizesAndQuarterTurns) {
    CImpImage src = Smooth(100, 50, 8);
    CImpImage out;
    // Half a degree off is already too far for the exact turn: the result is 51 by 101, not 50 by
    // 100.
    const double a = 90.5 * kPi / 180;
    CImpRotate::Rotate(out, src, a, 1, 0);
    EXPECT_EQ(out.xsize, static_cast<LONG>(100 * std::fabs(std::cos(a)) + 50 * std::fabs(std::sin(a)) + 1));
    EXPECT_EQ(out.ysize, static_cast<LONG>(50 * std::fabs(std::cos(a)) + 100 * std::fabs(std::sin(a)) + 1));

    for (int bits : {1, 8, 24}) {
        CImpImage im(37, 21, 200, 200, bits);
        // Without a mark, a turn in the wrong direction would compare equal, as both have the same
        // size.
        im.lp(3)[0] = 0x5A;
        for (double deg : {90.0, 90.05}) {
            CImpImage turned;
            CImpRotate::Rotate(turned, im, deg * kPi / 180, 1, 0);
            CImpImage exact;
            CImpImage::imp_image_rotate(exact, im, 1);
            ASSERT_EQ(turned.xsize, exact.xsize);
            // Compares whole rows of xbyte bytes, padding included.
            for (int y = 0; y < exact.ysize; ++y) ASSERT_EQ(0, std::memcmp(turned.lp(y), exact.lp(y), exact.xbyte));
        }
        CImpImage same;
        CImpRotate::Rotate(same, im, 0.0, 1, 0);
        EXPECT_TRUE(same.Eq(im));
    }
    // 89.95 degrees: a 1-bit image takes the exact turn, a grey one is resampled.
    CImpImage bits(40, 20, 200, 200, 1);
    SetBit(bits, 3, 4);
    CImpImage turned;
    CImpRotate::Rotate(turned, bits, 89.95 * kPi / 180, 1, 0);
    EXPECT_EQ(turned.xsize, 20);
    CImpImage grey = Smooth(40, 20, 8);
    CImpRotate::Rotate(turned, grey, 89.95 * kPi / 180, 1, 0);
    // The width tells the two paths apart: 0.03 + 20 + 1 is cut to 21, while the exact turn gives
    // 20.
    EXPECT_EQ(turned.xsize, static_cast<LONG>(40 * std::fabs(std::cos(89.95 * kPi / 180)) + 20 * std::fabs(std::sin(89.95 * kPi / 180)) + 1));
}

TEST(Rotate, OneBitPixelsAndGaps) {
    CImpImage one(50, 40, 200, 200, 1);
    SetBit(one, 20, 15);
    CImpImage out;
    CImpRotate::Rotate(out, one, 10 * kPi / 180, 1, 0);
    // An isolated pixel must be neither lost nor doubled by the resampling.
    EXPECT_EQ(Count(out), 1);
    SetBit(one, 21, 15);
    CImpRotate::Rotate(out, one, 10 * kPi / 180, 1, 0);
    // At 10 degrees the two centres end up 0.98 columns and 0.17 rows apart. Both pixels must
    // survive, and one extra is tolerated.
    EXPECT_GE(Count(out), 2);
    EXPECT_LE(Count(out), 3);
}

TEST(Rotate, FillModes) {
    CImpImage grey(60, 40, 200, 200, 8);
    for (int y = 0; y < 40; ++y) std::memset(grey.lp(y), 77, 60);
    struct Case {
        LONG mode;
        LONG value;
        int corner;
    } cases[] = {{0, 0, 77}, {1, 0, 255}, {3, 128, 128}, {2, 0, 0}};
    for (const Case& c : cases) {
        CImpImage out;
        CImpRotate::Rotate(out, grey, 30 * kPi / 180, c.mode, c.value);
        EXPECT_EQ(out.lp(0)[0], c.corner) << c.mode;
        EXPECT_EQ(out.lp(out.ysize / 2)[out.xsize / 2], 77);
    }
    CImpImage bits(60, 40, 200, 200, 1);
    CImpImage out;
    CImpRotate::Rotate(out, bits, 30 * kPi / 180, 3, 0);
    EXPECT_EQ(Bit(out, 0, 0), 0);
    CImpRotate::Rotate(out, bits, 30 * kPi / 180, 2, 0);
    // Black is a set bit here, whereas in the grey image it is the value 0.
    EXPECT_EQ(Bit(out, 0, 0), 1);
    EXPECT_EQ(Bit(out, out.xsize / 2, out.ysize / 2), 0);
}

// With fill mode 2 every pixel clearly outside the turned blank source is
// black and every pixel clearly inside it white. The corners are mapped with
// truncation toward the centre and the side spans include the edge's own
// column, so the black may reach up to 3 pixels into the source's border.
TEST(Rotate, OneBitOutsideFillFollowsTheTurnedEdges) {
    struct Case {
        int w, h;
        double deg;
    } cases[] = {{60, 40, 30}, {60, 40, -20}, {40, 70, 100}, {51, 33, 200}, {80, 3, 12}, {90, 1, 7}, {1, 50, -9}};
    for (const Case& c : cases) {
        CImpImage blank(c.w, c.h, 200, 200, 1);
        CImpImage out;
        ASSERT_NO_THROW(CImpRotate::Rotate(out, blank, c.deg * kPi / 180, 2, 0));
        // The source is first turned by whole quarter turns; the rest of the
        // angle turns that image about its own centre.
        const int quarters = static_cast<int>(std::lround(c.deg / 90)) & 3;
        const double a = (c.deg - 90.0 * std::lround(c.deg / 90)) * kPi / 180;
        // An odd number of quarter turns swaps the sides. For 40 by 70 at 100 degrees, quarters is
        // 1, a is 10 degrees and the image being turned is 70 by 40; at 200 degrees, quarters is
        // 2, a is 20 degrees and the sides stay.
        const int w = quarters % 2 ? c.h : c.w;
        const int h = quarters % 2 ? c.w : c.h;
        int wrong = 0;
        for (int y = 0; y < out.ysize; ++y)
            for (int x = 0; x < out.xsize; ++x) {
                // The destination pixel's centre mapped back into the source.
                const double dx = x + 0.5 - out.xsize / 2;
                const double dy = y + 0.5 - out.ysize / 2;
                const double sx = dx * std::cos(a) + dy * std::sin(a) + w / 2;
                const double sy = -dx * std::sin(a) + dy * std::cos(a) + h / 2;
                // Distance to the nearest source edge, negative outside. It cannot exceed half the
                // shorter side, so for the sources 1 or 3 pixels thick only the outside check
                // below can fail.
                const double margin = std::min(std::min(sx, w - sx), std::min(sy, h - sy));
                if (margin > 3.0 && Bit(out, x, y) != 0) ++wrong;
                if (margin < -1.5 && Bit(out, x, y) != 1) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << c.w << "x" << c.h << " by " << c.deg;
    }
}

TEST(Rotate, EdgeMaskMarksTheNeighbourhoodOfEdges) {
    // A 1-bit square: its boundary, dilated by 2.
    CImpImage bits(40, 40, 200, 200, 1);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x) SetBit(bits, x, y);
    const CImpImage mask = barimage::RotateEdgeMask(bits);
    ASSERT_EQ(mask.bitcnt, 1);
    EXPECT_EQ(Bit(mask, 10, 20), 1);
    // Two columns left of the square's first column, 10, so this is the far end of the dilation.
    EXPECT_EQ(Bit(mask, 8, 20), 1);
    EXPECT_EQ(Bit(mask, 20, 20), 0);  // the square's flat inside
    EXPECT_EQ(Bit(mask, 2, 2), 0);    // the flat background

    // A grey step: marked along the step only.
    CImpImage grey(40, 40, 200, 200, 8);
    // Columns 0 to 19 become 30 and the rest stay 0, which puts the step between columns 19 and
    // 20.
    for (int y = 0; y < 40; ++y) std::memset(grey.lp(y), 30, 20);
    const CImpImage greyMask = barimage::RotateEdgeMask(grey);
    EXPECT_EQ(Bit(greyMask, 20, 20), 1);
    EXPECT_EQ(Bit(greyMask, 5, 20), 0);
    EXPECT_EQ(Bit(greyMask, 35, 20), 0);
}

TEST(Rotate, TurnedTextMeasuresItsAngle) {
    CImpImage page(900, 700, 300, 300, 1);
    std::mt19937 rng(3);
    // Draws twelve text-like lines of solid blocks, 8 to 14 wide and 18 high. Gaps are 3 pixels,
    // or 23 about one time in four, like letter and word spacing.
    for (int line = 60; line < 640; line += 50)
        for (int x = 40; x < 860;) {
            const int width = 8 + static_cast<int>(rng() % 7);
            for (int k = x; k < x + width && k < 860; ++k)
                for (int y = line; y < line + 18; ++y) SetBit(page, k, y);
            x += width + 3 + (rng() % 4 == 0 ? 20 : 0);
        }
    CImpImage turned;
    CImpRotate::Rotate(turned, page, 2.0 * kPi / 180, 1, 0);
    double skew = 0;
    // The angle is only worth checking if getSkew reports success with 1. A positive turn must be
    // measured as a positive skew.
    ASSERT_EQ(turned.getSkew(&skew, nullptr), 1);
    EXPECT_NEAR(skew, 2.0, 0.15);
}

}  // namespace
