/*
 * Checks the 8-bit grey filters against plain reference formulas and small pictures with known
 * answers. The filters work in place, so the comparisons keep an untouched copy of the source and
 * compute the expected pixels from that. Border pixels are checked where a filter has its own rule
 * for them, and images of another depth or without pixels must be refused. Random input comes from
 * fixed seeds, so a failure can be repeated.
 */
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace {

// Fills the w visible pixels of each row and leaves any padding alone.
CImpImage Flat(int w, int h, uint8_t v) {
    CImpImage im(w, h, 200, 200, 8);
    for (int y = 0; y < h; ++y) std::fill(im.lp(y), im.lp(y) + w, v);
    return im;
}

CImpImage Random(int w, int h, unsigned seed) {
    CImpImage im(w, h, 200, 200, 8);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) im.lp(y)[x] = static_cast<uint8_t>(rng());
    return im;
}

// Covers the border as well, so a filter that leaves old values there is caught.
bool AllEqual(const CImpImage& im, uint8_t v) {
    for (int y = 0; y < im.ysize; ++y)
        for (int x = 0; x < im.xsize; ++x)
            if (im.lp(y)[x] != v) return false;
    return true;
}

// Returns 0 when f throws nothing, so a missing refusal shows up as a wrong status.
DWORD StatusOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CImpException& e) {
        return e.errcd;
    }
    return 0;
}

TEST(GreyFilters, FlatImagesGiveNoResponse) {
    for (int type : {0, 1, 2, 3, 7}) {
        CImpImage im = Flat(9, 7, 120);
        // The kernel weights add up to zero, so a constant picture cancels out: 4 * 120 - 4 * 120
        // = 0.
        EXPECT_TRUE(AllEqual(im.Laplacian(type), 0)) << type;
    }
    for (int n : {0, 1, 2, 3, 4, 5, 6}) {
        CImpImage im = Flat(9, 7, 120);
        EXPECT_TRUE(AllEqual(im.Sobel(n), 0)) << n;
    }
    CImpImage r = Flat(9, 7, 120);
    EXPECT_TRUE(AllEqual(r.Roberts(), 0));
    CImpImage l = Flat(9, 7, 120);
    // Here white means that nothing was found, so the quiet answer is 255 rather than 0.
    EXPECT_TRUE(AllEqual(l.Linedetect(), 255));
    // With one or two rows no pixel has a neighbour both above and below. The whole picture is
    // border and must be cleared, although its content is random.
    for (int rows : {1, 2}) {
        CImpImage a = Random(6, rows, 1);
        EXPECT_TRUE(AllEqual(a.Laplacian(1), 0));
        CImpImage b = Random(6, rows, 2);
        EXPECT_TRUE(AllEqual(b.Sobel(0), 0));
    }
}

// Reference kernels over the unchanged source.
int At(const CImpImage& im, int x, int y) { return im.lp(y)[x]; }

TEST(GreyFilters, KernelsMatchTheirFormulas) {
    const CImpImage src = Random(23, 17, 3);
    for (int n : {0, 1, 2, 3, 4, 5, 6, 9}) {
        CImpImage im = src;
        im.Sobel(n);
        // Turns the argument into the bit pattern used below: 0 gives 3, 4 gives 7, 5 gives 11, 6
        // gives 15 and 9 gives 27. Bit 0 switches on the horizontal gradient, bit 1 the vertical
        // one, and the bits above choose how the two are joined.
        const int f = n == 0 ? 3 : (n >= 4 ? 4 * n - 9 : n);
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 23; ++x) {
                int expect = 0;
                // In a 23 by 17 picture these pixels have all eight neighbours; the rest keep the
                // expected value 0.
                if (x >= 1 && y >= 1 && x <= 21 && y <= 15) {
                    auto P = [&](int dx, int dy) { return At(src, x + dx, y + dy); };
                    const int gx = P(1, -1) + 2 * P(1, 0) + P(1, 1) - P(-1, -1) - 2 * P(-1, 0) - P(-1, 1);
                    const int gy = P(-1, 1) + 2 * P(0, 1) + P(1, 1) - P(-1, -1) - 2 * P(0, -1) - P(1, -1);
                    const int a = (f & 1) ? std::abs(gx) : 0;
                    const int b = (f & 2) ? std::abs(gy) : 0;
                    // For gradients of 100 and 40 the joins give 140 as a sum, 100 as the maximum,
                    // 100 + (208 >> 4) = 113 for the weighted form and 107 for the root. With a
                    // single direction the other term is 0, so the sum is that gradient alone.
                    if (f < 3 || (f >> 2) == 2)
                        expect = a + b;
                    else if ((f >> 2) == 1)
                        expect = std::max(a, b);
                    else if ((f >> 2) == 3)
                        expect = std::max(a, b) + ((5 * std::min(a, b) + 8) >> 4);
                    else
                        expect = static_cast<int>(std::sqrt(double(a) * a + double(b) * b));
                    // Strong edges exceed a byte and must saturate, not wrap round.
                    expect = std::min(expect, 255);
                }
                // The root forms may differ by one from the floating-point reference; the other
                // forms must match exactly.
                if (f == 3 || f >= 16) {
                    EXPECT_NEAR(At(im, x, y), expect, 1) << n << " at " << x << "," << y;  // integer root
                } else {
                    ASSERT_EQ(At(im, x, y), expect) << n << " at " << x << "," << y;
                }
            }
    }
    for (int type : {0, 1, 2, 3}) {
        CImpImage im = src;
        im.Laplacian(type);
        for (int y = 1; y < 16; ++y)
            for (int x = 1; x < 22; ++x) {
                auto P = [&](int dx, int dy) { return At(src, x + dx, y + dy); };
                const int cross = P(0, -1) + P(0, 1) + P(-1, 0) + P(1, 0);
                const int diag = P(-1, -1) + P(1, -1) + P(-1, 1) + P(1, 1);
                const int c = P(0, 0);
                // The weights of each form add up to zero. Type 2, for example, has 2 * 4 - 4 - 4.
                const int v = type == 0 ? cross - 4 * c
                              : type == 2 ? 2 * diag - cross - 4 * c
                              : type == 3 ? 2 * cross - diag - 4 * c
                                          : cross + diag - 8 * c;
                // Negative responses become 0 instead of their absolute value, so just one side of
                // an edge shows.
                ASSERT_EQ(At(im, x, y), std::clamp(v, 0, 255)) << type;
                // The single-pixel function takes a pointer to the centre and the row stride, and
                // it must agree with the filter over the whole image. It reads all eight
                // neighbours, so the loops stay off the border.
                ASSERT_EQ(CImpImage::lap8(src.lp(y) + x, src.xbyte, type), std::clamp(v, 0, 255));
            }
    }
    CImpImage rob = src;
    // Adds the absolute differences along the two diagonals of the 2 by 2 block that has the pixel
    // at its top left, limited to 255. If the filter read neighbours it had already overwritten,
    // the comparison with src would fail.
    rob.Roberts();
    for (int y = 1; y < 16; ++y)
        for (int x = 1; x < 22; ++x)
            ASSERT_EQ(At(rob, x, y), std::min(255, std::abs(At(src, x, y) - At(src, x + 1, y + 1)) +
                                                       std::abs(At(src, x + 1, y) - At(src, x, y + 1))));
    EXPECT_EQ(At(rob, 0, 5), 0);
    EXPECT_EQ(At(rob, 22, 5), 0);
}

TEST(GreyFilters, LinedetectFindsThinDarkLines) {
    CImpImage im = Flat(9, 9, 255);
    // A vertical line one pixel wide on white. Its own column must come out black, while a pixel
    // two columns away stays white.
    for (int y = 0; y < 9; ++y) im.lp(y)[4] = 0;
    im.Linedetect();
    for (int y = 1; y < 8; ++y) {
        EXPECT_EQ(At(im, 4, y), 0);
        EXPECT_EQ(At(im, 2, y), 255);
    }
    EXPECT_EQ(At(im, 4, 0), 255);  // the border stays white
}

TEST(GreyFilters, MedianIsTheTrueMedianAndKeepsTheBorder) {
    const CImpImage src = Random(19, 13, 5);
    CImpImage im = src;
    im.Median();
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 19; ++x) {
            // Border pixels lack a full neighbourhood and must be copied unchanged, unlike the
            // gradient filters, which clear them.
            if (x == 0 || y == 0 || x == 18 || y == 12) {
                ASSERT_EQ(At(im, x, y), At(src, x, y));
                continue;
            }
            std::vector<int> vals;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) vals.push_back(At(src, x + dx, y + dy));
            // Puts the fifth smallest of the nine values at index 4, which is the median, without
            // sorting the rest.
            std::nth_element(vals.begin(), vals.begin() + 4, vals.end());
            ASSERT_EQ(At(im, x, y), vals[4]);
        }
    CImpImage dot = Flat(5, 5, 255);
    // One black pixel among eight white ones is never the middle value, so it must vanish.
    dot.lp(2)[2] = 0;
    dot.Median();
    EXPECT_EQ(At(dot, 2, 2), 255);
}

TEST(GreyFilters, ExtendInterpolatesLinearly) {
    CImpImage row(2, 1, 200, 300, 8);
    row.lp(0)[0] = 0;
    row.lp(0)[1] = 100;
    // The old pixels stay as end points with new ones between them, so the width becomes (2 - 1) *
    // 2 + 1 = 3, not 4. The horizontal resolution doubles, and the vertical one keeps its 300.
    row.Extend(2, 1);
    ASSERT_EQ(row.xsize, 3);
    EXPECT_EQ(row.xdpi, 400);
    EXPECT_EQ(row.ydpi, 300);
    EXPECT_EQ(At(row, 0, 0), 0);
    EXPECT_EQ(At(row, 1, 0), 50);
    EXPECT_EQ(At(row, 2, 0), 100);

    CImpImage sq(2, 2, 200, 200, 8);
    sq.lp(0)[0] = 0;
    sq.lp(0)[1] = 90;
    sq.lp(1)[0] = 30;
    sq.lp(1)[1] = 120;
    // Each side becomes (2 - 1) * 3 + 1 = 4. Steps are thirds of the difference: 90 / 3 = 30 along
    // the top row and 30 / 3 = 10 down the left column, with the old corners kept.
    sq.Extend(3, 3);
    ASSERT_EQ(sq.xsize, 4);
    ASSERT_EQ(sq.ysize, 4);
    EXPECT_EQ(At(sq, 1, 0), 30);
    EXPECT_EQ(At(sq, 3, 0), 90);
    EXPECT_EQ(At(sq, 0, 1), 10);
    EXPECT_EQ(At(sq, 3, 3), 120);

    CImpImage same = Random(5, 4, 6);
    const CImpImage keep = same;
    // Factors of 1 must change neither pixels nor resolution.
    same.Extend(1, 1);
    for (int y = 0; y < 4; ++y) EXPECT_EQ(0, std::memcmp(same.lp(y), keep.lp(y), 5));
    EXPECT_EQ(same.xdpi, keep.xdpi);
}

TEST(GreyFilters, RefuseOtherDepths) {
    CImpImage bits(8, 8, 200, 200, 1);
    // An image without pixels gets the same status as one of the wrong depth.
    CImpImage empty;
    EXPECT_EQ(StatusOf([&] { bits.Laplacian(0); }), IMP_E_PARAM);
    EXPECT_EQ(StatusOf([&] { bits.Median(); }), IMP_E_PARAM);
    EXPECT_EQ(StatusOf([&] { bits.Extend(2, 2); }), IMP_E_PARAM);
    EXPECT_EQ(StatusOf([&] { empty.Sobel(0); }), IMP_E_PARAM);
    // The static gradient function is called directly, so it must check the depth itself and not
    // rely on Sobel.
    EXPECT_EQ(StatusOf([&] { CImpImage::imp_image_gradient(bits, 15); }), IMP_E_PARAM);
}

}  // namespace
