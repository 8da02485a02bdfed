/*
 * Checks the exact pixel operations: quarter turns, overlays and turning upside down. Seeded
 * random images are put through each operation, and the results are compared with a plain
 * per-pixel rule stated in the test. Copies taken beforehand also show that changing one image
 * leaves the others alone. Bad arguments are expected to raise IMP_E_PARAM, which StatusOf turns
 * into a value.
 */
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

int Bit(const CImpImage& im, int x, int y) { return (im.lp(y)[x >> 3] >> (7 - (x & 7))) & 1; }
void SetBit(CImpImage& im, int x, int y) { im.lp(y)[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7)); }

// The resolutions differ, 300 across and 600 down, so a turn that forgets to swap them is noticed.
// One-bit images are set pixel by pixel, which leaves the spare bits at the row ends clear; deeper
// ones are filled byte by byte.
CImpImage Random(int w, int h, int bits, unsigned seed) {
    CImpImage im(w, h, 300, 600, bits);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y) {
        if (bits == 1) {
            for (int x = 0; x < w; ++x)
                if (rng() % 3 == 0) SetBit(im, x, y);
        } else {
            for (int i = 0; i < w * bits / 8; ++i) im.lp(y)[i] = static_cast<uint8_t>(rng());
        }
    }
    return im;
}

DWORD StatusOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CImpException& e) {
        return e.errcd;
    }
    return 0;
}

// The source pixel that result pixel (x, y) shows after n turns.
void Source(int n, int w, int h, int x, int y, int& sx, int& sy) {
    // Turns are clockwise. For a 40 x 10 source and n = 1, result pixel (9, 0) gives sx = 0 and sy
    // = 10 - 1 - 9 = 0, so the top-left pixel lands top right. For n = 3, result pixel (0, 0)
    // shows source pixel (39, 0).
    switch (n) {
    case 1: sx = y; sy = h - 1 - x; break;
    case 2: sx = w - 1 - x; sy = h - 1 - y; break;
    default: sx = w - 1 - y; sy = x; break;
    }
}

TEST(QuarterTurns, EveryDepthAndTurnMovesPixelsWhereTheyBelong) {
    for (int bits : {1, 8, 24}) {
        // The sizes mix widths and heights that fill whole bytes with ones that do not. A height
        // matters as well, since it becomes the row width after an odd turn: 10 and 45 leave spare
        // bits, 64 does not.
        for (auto [w, h] : {std::pair{40, 10}, std::pair{77, 45}, std::pair{32, 64}}) {
            const CImpImage src = Random(w, h, bits, static_cast<unsigned>(w + bits));
            for (int n = 1; n <= 3; ++n) {
                CImpImage turned;
                CImpImage::imp_image_rotate(turned, src, n);
                const bool swap = n != 2;
                // The size must be right before the loops below, which use it to compute source
                // positions; a wrong one would make them read outside the source.
                ASSERT_EQ(turned.xsize, swap ? h : w);
                ASSERT_EQ(turned.ysize, swap ? w : h);
                EXPECT_EQ(turned.xdpi, swap ? 600 : 300);
                EXPECT_EQ(turned.ydpi, swap ? 300 : 600);
                for (int y = 0; y < turned.ysize; ++y) {
                    for (int x = 0; x < turned.xsize; ++x) {
                        int sx;
                        int sy;
                        Source(n, w, h, x, y, sx, sy);
                        if (bits == 1) {
                            ASSERT_EQ(Bit(turned, x, y), Bit(src, sx, sy)) << bits << "/" << n << " " << w << "x" << h;
                        } else {
                            // A 24-bit pixel is compared as a unit of three bytes, so swapped
                            // colour bytes would fail too.
                            const int px = bits / 8;
                            ASSERT_EQ(0, std::memcmp(turned.lp(y) + x * px, src.lp(sy) + sx * px, px));
                        }
                    }
                    if (bits == 1) {  // spare bits stay white
                        for (int x = turned.xsize; x < turned.xbyte * 8; ++x) ASSERT_EQ(Bit(turned, x, y), 0);
                    }
                }
            }
        }
    }
}

TEST(QuarterTurns, RotateTakesTurnsModuloFour) {
    CImpImage a = Random(40, 10, 1, 3);
    const unsigned char* before = a.data;
    // Whole turns must keep the very same buffer, not merely equal pixels.
    for (int n : {0, 4, -4}) {
        a.Rotate(n);
        EXPECT_EQ(a.data, before);
    }
    CImpImage b = a;
    CImpImage c = a;
    b.Rotate(-1);
    c.Rotate(3);
    ASSERT_EQ(b.xsize, 10);
    // Comparing xbyte bytes takes in the spare bits too, so -1 and 3 must agree in those as well.
    for (int y = 0; y < b.ysize; ++y) EXPECT_EQ(0, std::memcmp(b.lp(y), c.lp(y), b.xbyte));
    // The top-left pixel ends at the top-right corner after one clockwise turn.
    CImpImage d(40, 10, 300, 600, 1);
    SetBit(d, 0, 0);
    d.Rotate(1);
    EXPECT_EQ(Bit(d, 9, 0), 1);

    CImpImage shared;
    CImpImage::imp_image_rotate(shared, a, 0);
    EXPECT_TRUE(shared.Eq(a));
    CImpImage empty;
    EXPECT_EQ(StatusOf([&] { empty.Rotate(1); }), IMP_E_PARAM);
}

TEST(Overlay, OneBitModesAndClipping) {
    CImpImage dst(100, 100, 200, 200, 1);
    // This pixel lies inside the overlaid area, where it is source pixel (2, 5). It tells the
    // modes apart if that source bit is 0: mode 0 keeps it, mode 1 clears it.
    SetBit(dst, 85, 85);
    CImpImage src = Random(50, 50, 1, 9);
    CImpImage ored = dst;
    // Column 83 is 3 bits into a byte, so the source bits must be shifted across byte borders.
    // Only 17 of the 50 columns and 20 of the 50 rows fit on the page.
    ored.Overlay(src, 83, 80, 0);
    CImpImage replaced = dst;
    replaced.Overlay(src, 83, 80, 1);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool inside = x >= 83 && y >= 80;
            const int s = inside ? Bit(src, x - 83, y - 80) : 0;
            const int d = Bit(dst, x, y);
            ASSERT_EQ(Bit(ored, x, y), inside ? (s | d) : d) << x << "," << y;
            ASSERT_EQ(Bit(replaced, x, y), inside ? s : d) << x << "," << y;
        }
    EXPECT_EQ(Bit(dst, 85, 85), 1);  // the shared original is untouched
    // The source would reach column 132, so without clipping to the width its bits would spill
    // into the spare bits after column 99.
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < dst.xbyte * 8; ++x) ASSERT_EQ(Bit(ored, x, y), 0);

    // Column 100 is the first one off the page: an overlay lying wholly outside is refused, not
    // clipped to nothing.
    EXPECT_EQ(StatusOf([&] { ored.Overlay(src, 100, 0, 0); }), IMP_E_PARAM);
    EXPECT_EQ(StatusOf([&] { ored.Overlay(src, 0, 0, 2); }), IMP_E_PARAM);
    CImpImage grey(10, 10, 200, 200, 8);
    EXPECT_EQ(StatusOf([&] { ored.Overlay(grey, 0, 0, 0); }), IMP_E_PARAM);
}

TEST(Overlay, BytesAreReplacedAndPointFormsAgree) {
    CImpImage dst(100, 100, 200, 200, 24);
    const CImpImage src = Random(50, 50, 24, 4);
    POINT at{80, 80};
    // Mode 0 combines bits on 1-bit images but replaces bytes here. The destination is white
    // (255), so combining would leave it white and fail the comparison.
    dst.Overlay(src, &at, 0);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const unsigned char* p = dst.lp(y) + 3 * x;
            if (x >= 80 && y >= 80)
                ASSERT_EQ(0, std::memcmp(p, src.lp(y - 80) + 3 * (x - 80), 3));
            else
                ASSERT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255);
        }
    // Only the left and top values place the source; the right and bottom ones are 0 and do not
    // limit it.
    RECT r{10, 20, 0, 0};
    CImpImage grey(30, 30, 200, 200, 8);
    CImpImage dot(1, 1, 200, 200, 8);
    dot.lp(0)[0] = 7;
    grey.Overlay(dot, &r, 1);
    EXPECT_EQ(grey.lp(20)[10], 7);
}

TEST(Reverse, TurnsUpsideDown) {
    CImpImage im(5, 3, 200, 200, 8);
    // Each row is marked with its number in column 0. Finding the marks still in column 0
    // afterwards shows that rows are swapped without being mirrored.
    for (int y = 0; y < 3; ++y) im.lp(y)[0] = static_cast<uint8_t>(y);
    CImpImage keep = im;
    im.Reverse(0);
    EXPECT_EQ(im.lp(0)[0], 2);
    EXPECT_EQ(im.lp(1)[0], 1);
    EXPECT_EQ(im.lp(2)[0], 0);
    EXPECT_EQ(keep.lp(0)[0], 0);
    EXPECT_EQ(StatusOf([&] { im.Reverse(1); }), IMP_E_PARAM);
}

}  // namespace
