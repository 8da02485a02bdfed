#include "imaging/binarizer/Binarizer.h"
#include "imaging/binarizer/GreyRegion.h"
#include "imaging/binarizer/MagnifiedStages.h"
#include "imaging/binarizer/NiblackThreshold.h"
#include "imaging/binarizer/tests/BinarizerImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using bintest::BinPixel;
using bintest::CountBlack;
using bintest::Dib;

namespace {

// A grey page of random texture, w x h with 4-byte aligned rows.
Dib Texture(int w, int h, unsigned seed) {
    Dib page(w, h, 8);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> v(0, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) page.Grey(x, y) = static_cast<uint8_t>(v(rng));
    return page;
}

// The threshold by definition: every bilinear sample of the magnified
// window, exact (numerators over s squared).
int ThresholdBySamples(const Dib& page, int s, int W, double k, int x, int y) {
    const int a = (W - 1) / 2;
    int64_t sum = 0, squares = 0;
    auto px = [&](int c, int r) { return static_cast<int64_t>(page.bits[static_cast<size_t>(r) * page.stride + c]); };
    for (int v = -a; v <= a; ++v)
        for (int u = -a; u <= a; ++u) {
            const int fx = static_cast<int>(std::floor(static_cast<double>(u) / s)), gx = u - fx * s;
            const int fy = static_cast<int>(std::floor(static_cast<double>(v) / s)), gy = v - fy * s;
            const int64_t n = (s - gy) * ((s - gx) * px(x + fx, y + fy) + gx * px(x + fx + 1, y + fy)) +
                              gy * ((s - gx) * px(x + fx, y + fy + 1) + gx * px(x + fx + 1, y + fy + 1));
            sum += n;
            squares += n * n;
        }
    const int64_t s2 = static_cast<int64_t>(s) * s;
    const int m = static_cast<int>(sum / s2 / (static_cast<int64_t>(W) * W));
    const double variance = static_cast<double>(squares) / static_cast<double>(s2 * s2) / (static_cast<double>(W) * W) -
                            static_cast<double>(m) * m;
    return static_cast<int>(m + k * std::sqrt(std::max(variance, 0.0)));
}

TEST(InterpolatedNiblack, ClosedFormEqualsTheMagnifiedWindowInsideTheRegion) {
    const Dib page = Texture(24, 24, 7);
    // (s, W): whole source pixels only (r = 0) and windows reaching into the
    // next source pixel (r > 0), s = 1 being the plain window.
    for (const auto& [s, W] : {std::pair{1, 5}, std::pair{3, 7}, std::pair{3, 9}, std::pair{2, 7}, std::pair{3, 13},
                               std::pair{4, 15}, std::pair{3, 11}}) {
        binarizer::TSubNibParams params;
        params.scale = s;
        params.window = W;
        params.k = -0.3;
        ASSERT_EQ(binarizer::TSubNibPrepareWeights(params), 0);
        for (int y = 6; y < 18; y += 3)
            for (int x = 6; x < 18; x += 2) {
                int t = 0;
                binarizer::TSubNibThresholdAt(page.bits.data(), 24, 24, page.stride, params, x, y, &t);
                EXPECT_EQ(t, ThresholdBySamples(page, s, W, -0.3, x, y)) << s << " " << W << " at " << x << "," << y;
            }
    }
    for (const auto& [s, W] : {std::pair{2, 3}, std::pair{0, 7}, std::pair{3, 8}, std::pair{3, 1}}) {
        binarizer::TSubNibParams params;
        params.scale = s;
        params.window = W;
        EXPECT_EQ(binarizer::TSubNibPrepareWeights(params), 1) << s << " " << W;
    }
}

// The border rules on flat pages, where the truth is known: the inner block
// is cut to the region while the divisor stays the full window's (s = 1,
// W = 5: a corner keeps 4 of its 9 inner pixels and all 16 ring pixels, the
// ring's sides taken from the nearest row or column inside, so m = 0.8 g; a
// side keeps 6 of 9, m = 0.88 g); with s = 3 the inner block is the pixel
// itself, so a corner keeps the full mean, and products whose right or lower
// partner lies beyond the region count as 255 x 255: a flat 255 page stays
// 255 there, a flat 100 page gains spread at the right and bottom only.
TEST(InterpolatedNiblack, BorderRulesOnFlatPages) {
    constexpr int w = 12, h = 10;
    const auto at = [&](uint8_t grey, int s, int W, double k, int x, int y) {
        const Dib page(w, h, 8, grey);
        binarizer::TSubNibParams params;
        params.scale = s;
        params.window = W;
        params.k = k;
        EXPECT_EQ(binarizer::TSubNibPrepareWeights(params), 0);
        int t = -1;
        binarizer::TSubNibThresholdAt(page.bits.data(), w, h, page.stride, params, x, y, &t);
        return t;
    };
    const struct {
        const char* what;
        uint8_t grey;
        int s, W;
        double k;
        int x, y, threshold;
    } cases[] = {
        {"inside", 100, 1, 5, -0.5, 5, 5, 100},
        {"top-left corner: m 80, spread 40", 100, 1, 5, -0.5, 0, 0, 60},
        {"bottom-right corner alike", 100, 1, 5, -0.5, w - 1, h - 1, 60},
        {"left side: m 88", 100, 1, 5, 0.0, 0, 5, 88},
        {"one in from the corner: whole window", 100, 1, 5, -0.5, 1, 1, 100},
        {"s 3: top-left corner keeps the mean", 100, 3, 7, -0.5, 0, 0, 100},
        {"s 3: flat 255 at the bottom-right corner", 255, 3, 7, -0.5, w - 1, h - 1, 255},
    };
    for (const auto& c : cases) EXPECT_EQ(at(c.grey, c.s, c.W, c.k, c.x, c.y), c.threshold) << c.what;
    // Products beyond the last column or row raise the second moment there.
    EXPECT_LT(at(100, 3, 7, -0.5, w - 1, 5), 100);
    EXPECT_LT(at(100, 3, 7, -0.5, 5, h - 1), 100);
    EXPECT_EQ(at(100, 3, 7, -0.5, 0, 5), 100);
    EXPECT_EQ(at(100, 3, 7, -0.5, 5, 0), 100);
}

TEST(InterpolatedNiblack, FlatAreasStayWhiteAndRejectedWindowsLeaveTheOutputWhite) {
    constexpr int w = 12, h = 8;
    Dib page(w, h, 8, 140);
    const int cs = binarizer::BinImgStride(w);
    std::vector<uint8_t> coarse(static_cast<size_t>(cs) * h, 0xFF);  // every cell active
    const auto m = binarizer::MagnifiedSizeOf(w, h, 3);
    std::vector<uint8_t> out(static_cast<size_t>(m.stride) * m.h, 0);
    int W = 0, H = 0, S = 0;
    EXPECT_EQ(binarizer::TSubNibBinarize(page.bits.data(), page.stride, coarse.data(), w, h, cs, 7, -0.1, 3,
                                         out.data(), &W, &H, &S),
              0);
    EXPECT_EQ(W, 34);
    EXPECT_EQ(H, 22);
    EXPECT_EQ(CountBlack(out.data(), S, W, H), 0);
    int t = 0;
    binarizer::TSubNibParams params;
    params.scale = 3;
    params.window = 7;
    params.k = -0.1;
    binarizer::TSubNibPrepareWeights(params);
    binarizer::TSubNibThresholdAt(page.bits.data(), w, h, page.stride, params, 5, 4, &t);
    EXPECT_EQ(t, 140);

    // A dark spot is found; W < 2 s is refused after the sizes are written.
    page.Grey(5, 4) = 20;
    EXPECT_EQ(binarizer::TSubNibBinarize(page.bits.data(), page.stride, coarse.data(), w, h, cs, 7, -0.1, 3,
                                         out.data(), &W, &H, &S),
              0);
    EXPECT_TRUE(BinPixel(out.data(), S, 3 * 5 + 1, 3 * 4 + 1));  // written one pixel right and down of (15, 12)
    EXPECT_FALSE(BinPixel(out.data(), S, 0, 0));
    std::vector<uint8_t> refused(out.size(), 0);
    W = H = S = 0;
    EXPECT_EQ(binarizer::TSubNibBinarize(page.bits.data(), page.stride, coarse.data(), w, h, cs, 3, -0.1, 2,
                                         refused.data(), &W, &H, &S),
              1);
    EXPECT_EQ(W, 23);
    EXPECT_EQ(CountBlack(refused.data(), S, W, H), 0);
    EXPECT_EQ(binarizer::TSubNibBinarize(page.bits.data(), page.stride, coarse.data(), w, h, cs, 1, -0.1, 3,
                                         refused.data(), &W, &H, &S),
              1);
}

TEST(SubPixelNiblack, ScaleOneIsTheGridMethodAndLargerScalesMagnify) {
    std::vector<uint8_t> mask;
    const Dib page = bintest::GradientGlyphPage(96, 64, mask);
    const int S1 = binarizer::BinImgStride(96);
    std::vector<uint8_t> grid(static_cast<size_t>(S1) * 64), sub(grid.size());
    binarizer::NiblackGridBinarize(page.bits.data(), 96, 64, page.stride, 7, -0.1f, 0, 8.0f, grid.data(), S1);
    int W = 0, H = 0, S = 0;
    ASSERT_EQ(binarizer::SubPixelNiblackBinarize(page.bits.data(), page.stride, nullptr, 96, 64, 0, 7, -0.1f, 8.0f,
                                                 0, 1, sub.data(), &W, &H, &S),
              0);
    EXPECT_EQ(sub, grid);

    Dib small(10, 4, 8, 200);
    const auto m = binarizer::MagnifiedSizeOf(10, 4, 3);
    EXPECT_EQ(m.w, 28);
    EXPECT_EQ(m.h, 10);
    EXPECT_EQ(m.stride, 4);
    std::vector<uint8_t> out(static_cast<size_t>(m.stride) * m.h);
    EXPECT_EQ(binarizer::SubPixelNiblackBinarize(small.bits.data(), small.stride, nullptr, 10, 4, 0, 1, -0.1f, 8.0f, 0,
                                                 3, out.data(), &W, &H, &S),
              1);
    EXPECT_EQ(binarizer::SubPixelNiblackBinarize(small.bits.data(), small.stride, nullptr, 10, 4, 0, 5, -0.1f, 8.0f, 0,
                                                 3, out.data(), &W, &H, &S),
              0);
    EXPECT_EQ(W, 28);
    EXPECT_EQ(H, 10);
    EXPECT_EQ(S, 4);
}

TEST(SubPixelOtsu, ThresholdsOnlyCellsNextToCoarseForegroundOnePixelRightAndDown) {
    constexpr int w = 10, h = 6, s = 3;
    Dib page(w, h, 8, 200);
    page.Grey(w - 1, h - 1) = 20;
    page.Grey(w - 2, h - 1) = 20;
    const int cs = binarizer::BinImgStride(w);
    std::vector<uint8_t> coarse(static_cast<size_t>(cs) * h, 0);
    const auto m = binarizer::MagnifiedSizeOf(w, h, s);
    std::vector<uint8_t> out(static_cast<size_t>(m.stride) * m.h, 0);
    int W = 0, H = 0, S = 0;
    ASSERT_EQ(binarizer::SubPixelOtsuBinarize(page.bits.data(), page.stride, coarse.data(), w, h, cs, 3, 0.0, s,
                                              out.data(), &W, &H, &S),
              0);
    EXPECT_EQ(CountBlack(out.data(), S, W, H), 0);

    // The bottom-right coarse pixel activates the cell to its upper left;
    // its pixels land at columns s (w - 2) + 1 .. s (w - 1), rows likewise.
    coarse[static_cast<size_t>(h - 1) * cs + (w - 1) / 8] |= static_cast<uint8_t>(0x80 >> ((w - 1) % 8));
    ASSERT_EQ(binarizer::SubPixelOtsuBinarize(page.bits.data(), page.stride, coarse.data(), w, h, cs, 3, 0.0, s,
                                              out.data(), &W, &H, &S),
              0);
    int inCell = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (!BinPixel(out.data(), S, x, y)) continue;
            EXPECT_TRUE(x >= s * (w - 2) + 1 && y >= s * (h - 2) + 1) << x << "," << y;
            ++inCell;
        }
    // The window's Otsu threshold is 20, which no sample of the cell is
    // below; one deviation more takes its lower row.
    EXPECT_EQ(inCell, 0);
    ASSERT_EQ(binarizer::SubPixelOtsuBinarize(page.bits.data(), page.stride, coarse.data(), w, h, cs, 3, 1.0, s,
                                              out.data(), &W, &H, &S),
              0);
    EXPECT_GT(CountBlack(out.data(), S, W, H), 0);
    EXPECT_TRUE(BinPixel(out.data(), S, s * (w - 1), s * (h - 1)));
    EXPECT_EQ(binarizer::SubPixelOtsuBinarize(page.bits.data(), page.stride, coarse.data(), w, h, cs, 1, 1.0, s,
                                              out.data(), &W, &H, &S),
              1);
}

}  // namespace

namespace {

TEST(MagnifiedCleanUp, RemovesBlobsOfAtMostFourStepsAcrossWholeOrPerTile) {
    constexpr int w = 300, h = 40;
    const int S = binarizer::BinImgStride(w);
    std::vector<uint8_t> img(static_cast<size_t>(S) * h, 0);
    auto fill = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) img[static_cast<size_t>(y) * S + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    };
    auto black = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += BinPixel(img.data(), S, x, y);
        return n;
    };
    fill(10, 10, 12, 12);    // 3 x 3: (2 + 2) <= 4, removed
    fill(30, 10, 33, 12);    // 4 x 3: kept
    fill(120, 20, 129, 21);  // 10 x 2 across the tile border at 128: its 2 x 2 right piece goes per tile
    std::vector<uint8_t> whole = img;
    ASSERT_EQ(binarizer::RemoveTinyBlobs(whole.data(), w, h, S, false), 0);
    EXPECT_EQ(CountBlack(whole.data(), S, w, h), 12 + 20);
    ASSERT_EQ(binarizer::RemoveTinyBlobs(img.data(), w, h, S, true), 0);
    EXPECT_EQ(black(30, 10, 33, 12), 12);
    EXPECT_EQ(black(120, 20, 127, 21), 16);
    EXPECT_EQ(black(128, 20, 129, 21), 0);
    EXPECT_EQ(black(10, 10, 12, 12), 0);
}

}  // namespace
