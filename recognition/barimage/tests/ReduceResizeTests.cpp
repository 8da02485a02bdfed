/*
 * Checks CImpImage's in-place Reduce, Resize and Magnify by recomputing each expected pixel from
 * an untouched source. Reduce takes a factor, a rule and a margin and divides the resolution along
 * with the size, while Resize and Magnify leave the resolution alone. Seeded random images make
 * the runs repeatable, and a copy is taken before each call because the image itself is replaced.
 * StatusOf turns a thrown CImpException into a code that the refusal tests can compare.
 */
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace {

int Bit(const CImpImage& im, int x, int y) { return (im.lp(y)[x >> 3] >> (7 - (x & 7))) & 1; }
// This can only blacken a pixel, so the tests rely on a new image starting out white.
void SetBit(CImpImage& im, int x, int y) { im.lp(y)[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7)); }

// A 1-bit image with about one pixel in density black.
CImpImage RandomBits(int w, int h, int density, unsigned seed) {
    CImpImage im(w, h, 300, 300, 1);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (rng() % density == 0) SetBit(im, x, y);
    return im;
}

// Works for 8 and 24 bits only, since w * bits / 8 must be a whole number of bytes per pixel.
// Bytes beyond the pixels of a row are not written.
CImpImage RandomBytes(int w, int h, int bits, unsigned seed) {
    CImpImage im(w, h, 200, 200, bits);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < w * bits / 8; ++i) im.lp(y)[i] = static_cast<uint8_t>(rng());
    return im;
}

// Returns 0 when f completes. Exceptions of other types pass through and fail the test that made
// the call.
DWORD StatusOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CImpException& e) {
        return e.errcd;
    }
    return 0;
}

TEST(Reduce, SizesAndResolutions) {
    // The odd last column is dropped, 101 / 2 = 50, and both resolutions are halved so that the
    // physical size stays about the same.
    CImpImage a(101, 40, 200, 300, 1);
    a.Reduce(2, 0, 0);
    EXPECT_EQ(a.xsize, 50);
    EXPECT_EQ(a.ysize, 20);
    EXPECT_EQ(a.xdpi, 100);
    EXPECT_EQ(a.ydpi, 150);
    CImpImage b(64, 64, 300, 300, 1);
    b.Reduce(4, 0, 0);
    EXPECT_EQ(b.xdpi, 75);
    EXPECT_EQ(b.bitcnt, 1);
    // Factor 1 is accepted as a no-op, which the unchanged pixel pointer shows.
    CImpImage c(10, 10, 200, 200, 8);
    const unsigned char* before = c.data;
    c.Reduce(1, 0, 0);
    EXPECT_EQ(c.data, before);
}

TEST(Reduce, OneBitRulesMatchTheirDefinition) {
    const int w = 203;
    const int h = 77;
    const CImpImage src = RandomBits(w, h, 9, 1);
    struct Case {
        int factor;
        LONG rule;
        // Rule 0 blackens a result pixel if its block holds any black. In the other cases here the
        // rule is the least number of black pixels needed. The margin widens the counted window at
        // factor 4 only: with {4, 5, 2}, result column 3 counts source columns 10 to 17 and needs
        // 5 black pixels in that 8 by 8 window.
        LONG margin;
    } cases[] = {{2, 0, 0}, {4, 0, 0}, {4, 3, 0}, {4, 5, 2}, {4, 1, 6}, {8, 1, 0}, {8, 6, 0}};
    for (const Case& c : cases) {
        CImpImage r = src;
        r.Reduce(c.factor, c.rule, c.margin);
        ASSERT_EQ(r.xsize, w / c.factor);
        for (int y = 0; y < r.ysize; ++y)
            for (int x = 0; x < r.xsize; ++x) {
                int expect = 0;
                if (c.rule == 0) {
                    for (int yy = c.factor * y; yy < c.factor * y + c.factor && yy < h; ++yy)
                        for (int xx = c.factor * x; xx < c.factor * x + c.factor && xx < w; ++xx)
                            expect |= Bit(src, xx, yy);
                    if (c.factor == 8) expect = 1;  // the count is always at least 0
                } else {
                    int n = 0;
                    const int m = c.factor == 4 ? c.margin : 0;
                    // Windows are cut at the image border but the threshold is not lowered: with
                    // margin 6, column 0 counts only columns 0 to 9.
                    const int x0 = std::max(0, c.factor * x - m);
                    const int x1 = std::min(c.factor * x + m + c.factor - 1, w - 1);
                    for (int yy = std::max(0, c.factor * y - m); yy <= std::min(c.factor * y + m + c.factor - 1, h - 1);
                         ++yy)
                        for (int xx = x0; xx <= x1 && xx < (x0 / 8 + 3) * 8; ++xx) n += Bit(src, xx, yy);
                    expect = n >= c.rule;
                }
                ASSERT_EQ(Bit(r, x, y), expect) << c.factor << "/" << c.rule << "/" << c.margin << " at " << x << ","
                                                << y;
            }
    }
}

TEST(Reduce, CountingByEightStaysInsideTheResultRows) {
    // 257 pixels: 33 source bytes per row, but 32 result pixels fill the result row.
    CImpImage a(257, 16, 200, 200, 1);
    // Blackens column 256, which belongs to no full block of 8. A 33rd result pixel would land in
    // byte 4, the first byte of the next 4-byte row, and the rest of the source is white, so a
    // spill would show there.
    for (int y = 0; y < 16; ++y) a.lp(y)[32] = 0x80;
    a.Reduce(8, 1, 0);
    ASSERT_EQ(a.xsize, 32);
    EXPECT_EQ(a.xbyte, 4);
    EXPECT_EQ(a.lp(1)[0], 0);  // nothing spilled into the next row
}

TEST(Reduce, GapPreservingOrKeepsTwoPixelGaps) {
    CImpImage a(32, 2, 200, 200, 1);
    // The pairs are (0,1), (2,3) and (4,5). The white gap at 3 and 4 straddles two pairs, so a
    // plain OR blackens all three and the gap vanishes; rule 1 leaves the middle pair white.
    for (int x : {1, 2, 5}) SetBit(a, x, 0);  // pixels 1..5: black, black, white, white, black
    CImpImage plain = a;
    plain.Reduce(2, 0, 0);
    a.Reduce(2, 1, 0);
    EXPECT_EQ(Bit(plain, 0, 0) + Bit(plain, 1, 0) + Bit(plain, 2, 0), 3);
    EXPECT_EQ(Bit(a, 0, 0), 1);
    EXPECT_EQ(Bit(a, 1, 0), 0);
    EXPECT_EQ(Bit(a, 2, 0), 1);
}

TEST(Reduce, GreyAndColourAverageOrSample) {
    for (int bits : {8, 24}) {
        const CImpImage src = RandomBytes(31, 9, bits, 2);
        CImpImage avg = src;
        avg.Reduce(2, 0, 0);
        CImpImage top = src;
        top.Reduce(2, 1, 0);
        const int ch = bits / 8;
        for (int y = 0; y < avg.ysize; ++y)
            for (int i = 0; i < avg.xsize * ch; ++i) {
                const int x = i / ch;
                const int c = i % ch;
                // Neighbours of the same channel are ch bytes apart. For 24 bits, i = 7 gives x =
                // 2, c = 1 and s = 13, with the right neighbour at 16.
                const int s = 2 * x * ch + c;
                const uint8_t* a = src.lp(2 * y);
                const uint8_t* b = src.lp(2 * y + 1);
                // Adding 2 before the shift rounds halves up: 10, 10, 11, 11 sum to 42 and give
                // 11.
                ASSERT_EQ(avg.lp(y)[i], (a[s] + a[s + ch] + b[s] + b[s + ch] + 2) >> 2);
                ASSERT_EQ(top.lp(y)[i], a[s]);
            }
    }
}

TEST(Reduce, FactorsWithoutRuleAreRefusedAndKeepTheImage) {
    for (int bits : {1, 8, 24}) {
        CImpImage a(64, 64, 200, 200, bits);
        const unsigned char* before = a.data;
        for (int factor : {3, 0, -2}) {
            EXPECT_EQ(StatusOf([&] { a.Reduce(factor, 0, 0); }), IMP_E_PARAM) << bits << " " << factor;
            EXPECT_EQ(a.data, before);
            EXPECT_EQ(a.xsize, 64);
        }
        // Factor 4 exists for 1-bit images only.
        if (bits != 1) { EXPECT_EQ(StatusOf([&] { a.Reduce(4, 0, 0); }), IMP_E_PARAM); }
    }
    CImpImage empty;
    EXPECT_EQ(StatusOf([&] { empty.Reduce(2, 0, 0); }), IMP_E_PARAM);
}

// Reducing a copy must not disturb the image it was copied from.
TEST(Reduce, OtherHoldersKeepTheirPixels) {
    CImpImage a = RandomBits(64, 64, 3, 3);
    CImpImage b = a;
    b.Reduce(2, 0, 0);
    EXPECT_EQ(a.xsize, 64);
    EXPECT_EQ(b.xsize, 32);
    EXPECT_FALSE(a.Eq(b));
}

TEST(Resize, IntegerReductionSamples) {
    for (int bits : {1, 8, 24}) {
        const CImpImage src = bits == 1 ? RandomBits(100, 100, 2, 4) : RandomBytes(100, 100, bits, 4);
        CImpImage r = src;
        r.Resize(50, 50);
        EXPECT_EQ(r.xdpi, src.xdpi);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x) {
                if (bits == 1) {
                    // An exact integer reduction picks the top left pixel of each block, with no
                    // averaging or OR as in Reduce.
                    ASSERT_EQ(Bit(r, x, y), Bit(src, 2 * x, 2 * y));
                } else {
                    for (int c = 0; c < bits / 8; ++c)
                        ASSERT_EQ(r.lp(y)[x * bits / 8 + c], src.lp(2 * y)[2 * x * bits / 8 + c]);
                }
            }
    }
}

TEST(Resize, DoublingOneBitMakesBlocks) {
    // Width 37 is not a whole number of bytes, so the partly used last byte is tested too: source
    // column 36 fills columns 72 and 73.
    const CImpImage src = RandomBits(37, 11, 2, 5);
    CImpImage r = src;
    r.Resize(74, 22);
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 74; ++x) ASSERT_EQ(Bit(r, x, y), Bit(src, x / 2, y / 2));
}

TEST(Resize, DoublingGreyInterpolatesNeighbours) {
    CImpImage src(3, 2, 200, 200, 8);
    const uint8_t rows[2][3] = {{0, 100, 200}, {50, 50, 51}};
    for (int y = 0; y < 2; ++y) std::copy(rows[y], rows[y] + 3, src.lp(y));
    src.Resize(6, 4);
    // Even positions copy a sample, odd ones average it with the next, and the last row and column
    // repeat. Fractions are cut off here, unlike in Reduce: (0 + 100 + 50 + 50) / 4 = 50, but (50
    // + 51) / 2 gives 50.
    const uint8_t expect[4][6] = {
        {0, 50, 100, 150, 200, 200},
        {25, 50, 75, 100, 125, 125},
        {50, 50, 50, 50, 51, 51},
        {50, 50, 50, 50, 51, 51},
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(src.lp(y)[x], expect[y][x]) << x << "," << y;
}

TEST(Resize, OtherSizesInterpolateBilinearly) {
    // A horizontal ramp keeps its slope; the last column repeats its sample.
    CImpImage src(100, 100, 200, 200, 8);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) src.lp(y)[x] = static_cast<uint8_t>(2 * x);
    src.Resize(150, 150);
    for (int x = 0; x < 150; ++x) {
        const double pos = x * (100.0 / 150.0);
        const int s = static_cast<int>(pos);
        const double f = pos - s;
        // For x = 149, pos is 99.33 and there is no column 100, so sample 99 stands in for it and
        // the result is 198.
        const double right = s + 1 < 100 ? 2.0 * (s + 1) : 2.0 * s;
        EXPECT_EQ(src.lp(77)[x], static_cast<int>(2.0 * s * (1 - f) + right * f + 0.5)) << x;
    }
    // 1-bit: black where the interpolated value reaches one half.
    CImpImage bits(4, 1, 200, 200, 1);
    SetBit(bits, 1, 0);
    bits.Resize(6, 1);  // samples at 0, 2/3, 4/3, 2, 8/3, 10/3
    // Only source pixel 1 is black. At 2/3 and 4/3 its weight is 2/3, which passes one half; from
    // position 2 on it is 0.
    const int expect[6] = {0, 1, 1, 0, 0, 0};
    for (int x = 0; x < 6; ++x) EXPECT_EQ(Bit(bits, x, 0), expect[x]) << x;
}

TEST(Resize, SameSizeAndBadSizes) {
    CImpImage a(100, 100, 200, 200, 8);
    CImpImage b = a;
    a.Resize(100, 100);
    EXPECT_TRUE(a.Eq(b));
    EXPECT_EQ(StatusOf([&] { a.Resize(0, 5); }), IMP_E_PARAM);
    EXPECT_EQ(StatusOf([&] { a.Magnify(0); }), IMP_E_PARAM);
    CImpImage empty;
    EXPECT_EQ(StatusOf([&] { empty.Resize(5, 5); }), IMP_E_PARAM);
    // The refused calls above must have left the width at 100 for this to give 300.
    a.Magnify(3);
    EXPECT_EQ(a.xsize, 300);
    EXPECT_EQ(a.ydpi, 200);
}

}  // namespace
