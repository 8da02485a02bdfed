/*
 * Checks the Niblack binarizers against synthetic pages whose correct black pixels are known. Most
 * tests build a Dib, run the grid, region or single-tile entry on it, and compare the 1-bit result
 * with a truth mask or a black-pixel count. In that result a set bit is a black pixel.
 * NiblackDeltaG hands back a buffer that the test must release with FreeBinImg, while the two
 * functions in the binarizer namespace write into a vector the test supplies.
 */
#include "imaging/binarizer/Binarizer.h"
#include "imaging/binarizer/GreyRegion.h"
#include "imaging/binarizer/NiblackThreshold.h"
#include "imaging/binarizer/tests/BinarizerImages.h"

#include <gtest/gtest.h>

#include <vector>

using bintest::BinPixel;
using bintest::CountBlack;
using bintest::Dib;

namespace {

// Pixels where the BinImg and the truth disagree.
int Mismatches(const uint8_t* img, int stride, const std::vector<uint8_t>& mask, int w, int h) {
    int bad = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bad += BinPixel(img, stride, x, y) != (mask[static_cast<size_t>(y) * w + x] != 0);
    return bad;
}

// Summing counts the glyph pixels only because the mask holds 0 or 1 per pixel; a mask of 0 and
// 255 would inflate every tolerance derived from it.
int Glyphs(const std::vector<uint8_t>& mask) {
    int n = 0;
    for (const uint8_t m : mask) n += m;
    return n;
}

TEST(NiblackIntSqrt, IsExactBelow1024AndTabledAbove) {
    // The pairs sit on the edges of each range. 288 gives 16 and 289 gives 17, as 17 x 17 = 289.
    // From 1024 on the root may be off by one: 1100 gives 32 although 33 x 33 = 1089, and 65024
    // gives 255 although 255 x 255 = 65025. Larger inputs stay at 255, as 70000 shows.
    const std::pair<unsigned, int> cases[] = {{0, 0},       {1, 1},       {255, 15},    {256, 16},  {288, 16},
                                              {289, 17},    {1023, 31},   {1024, 32},   {1100, 32}, {4096, 64},
                                              {40000, 200}, {65024, 255}, {65025, 255}, {70000, 255}};
    for (const auto& [x, root] : cases) EXPECT_EQ(binarizer::NiblackIntSqrt(x), root) << x;
}

TEST(NiblackGrid, ReproducesDarkGlyphsUnderAnIlluminationGradient) {
    constexpr int w = 400, h = 210;
    std::vector<uint8_t> mask;
    Dib page = bintest::GradientGlyphPage(w, h, mask);
    const int stride = binarizer::BinImgStride(w);
    for (const int n : {5, 7}) {
        // Starts all black, so a paper pixel the function fails to write counts as a mismatch
        // instead of passing as white.
        std::vector<uint8_t> out(static_cast<size_t>(stride) * h, 0xFF);
        ASSERT_EQ(binarizer::NiblackGridBinarize(page.bits.data(), w, h, page.stride, n, -0.1f, 0.0f, 8.0f,
                                                 out.data(), stride),
                  0);
        const int bad = Mismatches(out.data(), stride, mask, w, h);
        EXPECT_LT(bad, Glyphs(mask) * 3 / 100) << "window " << n;  // under 3 % of the glyph pixels
        EXPECT_GE(CountBlack(out.data(), stride, w, h), 0);
    }
}

TEST(NiblackDeltaG, ReproducesDarkGlyphsUnderAnIlluminationGradient) {
    constexpr int w = 200, h = 110;
    std::vector<uint8_t> mask;
    Dib page = bintest::GradientGlyphPage(w, h, mask);
    uint8_t* out = nullptr;
    int stride = 0;
    // The region's right and bottom are inclusive, hence w - 1 and h - 1 for the whole page.
    ASSERT_EQ(NiblackDeltaG(&page.header, page.bits.data(), 7, -0.1f, 0.0f, 8.0f, &out, &stride, 0, 0, w - 1, h - 1),
              0);
    // 200 pixels need 25 bytes, and rows are padded to a multiple of four: 28.
    EXPECT_EQ(stride, 28);
    EXPECT_LT(Mismatches(out, stride, mask, w, h), Glyphs(mask) / 50);
    EXPECT_EQ(FreeBinImg(out), 0);
}

TEST(NiblackDeltaG, ARegionIsBinarisedAsTheSameImageCutOut) {
    constexpr int w = 120, h = 80;
    std::vector<uint8_t> mask;
    Dib page = bintest::GradientGlyphPage(w, h, mask);
    // Inclusive corners, so the region is 89 x 60. A left edge of 13 is not a multiple of 8, so
    // the region's first pixel does not fall on a byte boundary of a page-wide bit row.
    const int left = 13, top = 7, right = 101, bottom = 66;
    Dib cut(right - left + 1, bottom - top + 1, 8);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) cut.Grey(x - left, y - top) = page.Grey(x, y);
    uint8_t *a = nullptr, *b = nullptr;
    int sa = 0, sb = 0;
    ASSERT_EQ(NiblackDeltaG(&page.header, page.bits.data(), 5, -0.2f, 0.0f, 8.0f, &a, &sa, left, top, right, bottom),
              0);
    ASSERT_EQ(NiblackDeltaG(&cut.header, cut.bits.data(), 5, -0.2f, 0.0f, 8.0f, &b, &sb, 0, 0, right - left,
                            bottom - top),
              0);
    ASSERT_EQ(sa, sb);
    // Whole rows are compared, padding included, so the bits after the 89th pixel must also agree.
    EXPECT_EQ(std::vector<uint8_t>(a, a + sa * (bottom - top + 1)), std::vector<uint8_t>(b, b + sb * (bottom - top + 1)));
    // Two blank results would compare equal too; this makes sure that there is ink to compare.
    EXPECT_GT(CountBlack(a, sa, right - left + 1, bottom - top + 1), 100);
    FreeBinImg(a);

    // The same through a 24-bit copy of the page, grey everywhere.
    Dib colour(w, h, 24);
    // With red, green and blue equal, the conversion to grey has to return the page's own level,
    // so b remains the expected result.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) colour.SetRgb(x, y, page.Grey(x, y), page.Grey(x, y), page.Grey(x, y));
    uint8_t* c = nullptr;
    int sc = 0;
    ASSERT_EQ(NiblackDeltaG(&colour.header, colour.bits.data(), 5, -0.2f, 0.0f, 8.0f, &c, &sc, left, top, right,
                            bottom),
              0);
    EXPECT_EQ(std::vector<uint8_t>(c, c + sc * (bottom - top + 1)), std::vector<uint8_t>(b, b + sb * (bottom - top + 1)));
    FreeBinImg(c);
    // Released last because both comparisons read it.
    FreeBinImg(b);
}

TEST(NiblackDeltaG, TheGreyDifferenceTestKeepsFaintTextureWhite) {
    // A faint two-level texture (differences of 4): plain Niblack marks its
    // dark pixels, the grey-difference test of 8 keeps it white.
    Dib page(30, 20, 8);
    // A third of the 600 pixels, 200, are 196. The mean is about 198.7 and the deviation about
    // 1.9, so a threshold of mean - 0.1 x deviation lies near 198.5 and the dark pixels fall below
    // it.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) page.Grey(x, y) = (x + y) % 3 == 0 ? 196 : 200;
    uint8_t* out = nullptr;
    int stride = 0;
    ASSERT_EQ(NiblackDeltaG(&page.header, page.bits.data(), 5, -0.1f, 0.0f, 0.0f, &out, &stride, 0, 0, 29, 19), 0);
    EXPECT_GT(CountBlack(out, stride, 30, 20), 150);
    // The next call overwrites the pointer, so each result is released before it.
    FreeBinImg(out);
    ASSERT_EQ(NiblackDeltaG(&page.header, page.bits.data(), 5, -0.1f, 0.0f, 8.0f, &out, &stride, 0, 0, 29, 19), 0);
    EXPECT_EQ(CountBlack(out, stride, 30, 20), 0);
    FreeBinImg(out);
    // A ratio test above what the texture's deviation gives also rejects it.
    ASSERT_EQ(NiblackDeltaG(&page.header, page.bits.data(), 5, -0.1f, 5.0f, 0.0f, &out, &stride, 0, 0, 29, 19), 0);
    EXPECT_EQ(CountBlack(out, stride, 30, 20), 0);
    FreeBinImg(out);
}

TEST(NiblackThresholds, LeaveFlatPagesSinglePixelWindowsAndThinImagesWhite) {
    struct Case {
        int w, h, n;
        bool flat;
    };
    // Flat pages with both methods; a one-pixel window on a textured page; a
    // page one pixel wide or high, which has no grid cell.
    for (const Case c : {Case{37, 23, 5, true}, Case{37, 23, 7, true}, Case{37, 23, 1, false}, Case{1, 40, 5, false},
                         Case{40, 1, 5, false}}) {
        Dib page(c.w, c.h, 8);
        // The textured values run from 0 to 250 and mostly differ strongly between neighbours, so
        // a white result there comes from the window or the page shape and not from low contrast.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) page.Grey(x, y) = c.flat ? 128 : static_cast<uint8_t>((x * 53 + y * 97) % 251);
        const int stride = binarizer::BinImgStride(c.w);
        std::vector<uint8_t> grid(static_cast<size_t>(stride) * c.h, 0xFF);
        ASSERT_EQ(binarizer::NiblackGridBinarize(page.bits.data(), c.w, c.h, page.stride, c.n, -0.1f, 0, 8.0f,
                                                 grid.data(), stride),
                  0);
        EXPECT_EQ(CountBlack(grid.data(), stride, c.w, c.h), 0) << c.w << "x" << c.h << " n=" << c.n;
        // The region entry is checked only for flat pages and the one-pixel window. Its
        // grey-difference limit is 0 here, so white must follow from the threshold itself: with no
        // deviation it equals the pixel, which is then not below it.
        if (c.flat || c.n == 1) {
            uint8_t* out = nullptr;
            int outStride = 0;
            ASSERT_EQ(NiblackDeltaG(&page.header, page.bits.data(), c.n, -0.1f, 0, 0, &out, &outStride, 0, 0, c.w - 1,
                                    c.h - 1),
                      0);
            EXPECT_EQ(CountBlack(out, outStride, c.w, c.h), 0) << c.w << "x" << c.h << " n=" << c.n;
            FreeBinImg(out);
        }
    }
}

TEST(NiblackDeltaG, ARegionOnePixelWideHasFourByteRows) {
    Dib page(16, 12, 8, 90);
    uint8_t* out = nullptr;
    int stride = 0;
    // Columns 9 to 9 and rows 2 to 11: one pixel by ten. One bit takes one byte, padded to four.
    ASSERT_EQ(NiblackDeltaG(&page.header, page.bits.data(), 5, -0.1f, 0, 8, &out, &stride, 9, 2, 9, 11), 0);
    EXPECT_EQ(stride, 4);
    FreeBinImg(out);
}

TEST(NiblackPixel, WritesEveryBitOfItsTileAndNothingElse) {
    constexpr int w = 40, h = 30;
    std::vector<uint8_t> mask;
    Dib page = bintest::GradientGlyphPage(w, h, mask);
    const int stride = binarizer::BinImgStride(w);
    // All bits start set, which tests both halves of the rule: inside the tile white pixels must
    // be cleared, and outside it every bit must survive.
    std::vector<uint8_t> out(static_cast<size_t>(stride) * h, 0xFF);
    binarizer::NiblackPixelBinarize(page.bits.data(), w, h, page.stride, 5, -0.1f, 0, 8, out.data(), stride, 8, 8, 23,
                                    15);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < stride * 8; ++x) {
            // The tile is columns 8 to 23 and rows 8 to 15, both ends inclusive, which is bytes 1
            // and 2 of eight rows. The x loop runs to stride x 8 = 64, past the 40 pixels, so the
            // padding is checked as well; the mask is read only inside the tile, where x stays
            // below w.
            const bool inTile = x >= 8 && x <= 23 && y >= 8 && y <= 15;
            if (inTile)
                EXPECT_EQ(BinPixel(out.data(), stride, x, y), mask[static_cast<size_t>(y) * w + x] != 0) << x << "," << y;
            else
                EXPECT_TRUE(BinPixel(out.data(), stride, x, y)) << x << "," << y;
        }
}

}  // namespace
