#include "imaging/binarizer/Binarizer.h"
#include "imaging/binarizer/GreyRegion.h"
#include "imaging/binarizer/OtsuThreshold.h"
#include "imaging/binarizer/tests/BinarizerImages.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace otsu_tests {

using bintest::BinPixel;
using bintest::CountBlack;
using bintest::Dib;

namespace {

int Mismatches(const uint8_t* img, int stride, const std::vector<uint8_t>& mask, int w, int h) {
    int bad = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bad += BinPixel(img, stride, x, y) != (mask[static_cast<size_t>(y) * w + x] != 0);
    return bad;
}

TEST(OtsuThreshold, PicksTheFirstBestLevelAndMakesTheThresholdItselfBackground) {
    // Two levels: every threshold between them scores the same, the first
    // (the lower level) wins, so nothing is below it. A flat region scores 0.
    Dib page(20, 10, 8, 200);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) page.Grey(x, y) = 10;
    EXPECT_EQ(binarizer::OtsuThreshold(page.bits.data(), page.stride, 0, 0, 19, 9), 10);
    EXPECT_EQ(binarizer::OtsuThreshold(page.bits.data(), page.stride, 10, 0, 19, 9), 0);
    int sd = -1;
    EXPECT_EQ(binarizer::BlockOtsu(page.bits.data(), page.stride, 0, 0, 19, 9, sd), 10);
    EXPECT_EQ(sd, 95);
    for (const auto& [left, right] : {std::pair{0, 19}, std::pair{10, 19}}) {
        uint8_t* out = nullptr;
        int stride = 0;
        ASSERT_EQ(Otsu(&page.header, page.bits.data(), left, 0, right, 9, &out, &stride), 0);
        EXPECT_EQ(CountBlack(out, stride, right - left + 1, 10), 0);
        FreeBinImg(out);
    }
    // Three levels: the split falls between 10 and 200 at 10, so only the
    // darkest level is below it.
    for (int x = 2; x < 5; ++x) page.Grey(x, 3) = 0;
    uint8_t* out = nullptr;
    int stride = 0;
    ASSERT_EQ(Otsu(&page.header, page.bits.data(), 0, 0, 19, 9, &out, &stride), 0);
    EXPECT_EQ(stride, 4);
    EXPECT_EQ(CountBlack(out, stride, 20, 10), 3);
    FreeBinImg(out);
}

TEST(OtsuThreshold, GlobalFailsOnAGradientWhereBlocksReproduceTheGlyphs) {
    constexpr int w = 384, h = 224;
    std::vector<uint8_t> mask;
    Dib page = bintest::GradientGlyphPage(w, h, mask);
    int glyphs = 0;
    for (const uint8_t m : mask) glyphs += m;

    uint8_t* out = nullptr;
    int stride = 0;
    ASSERT_EQ(Otsu(&page.header, page.bits.data(), 0, 0, w - 1, h - 1, &out, &stride), 0);
    EXPECT_GT(Mismatches(out, stride, mask, w, h), glyphs / 2);  // the darker side of the paper turns black
    FreeBinImg(out);

    const int cs = binarizer::BinImgStride(w);
    std::vector<uint8_t> coarse(static_cast<size_t>(cs) * h, 0);
    ASSERT_EQ(binarizer::BlockOtsuCoarse(page.bits.data(), w, h, page.stride, 32, 10, coarse.data(), cs), 0);
    // No paper pixel turns black; the glyphs' brightest level in each block
    // ties with the levels above it, becomes the threshold and stays white,
    // so about a tenth of the glyph pixels of this noise-free page is lost.
    int paperBlack = 0, glyphBlack = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool black = BinPixel(coarse.data(), cs, x, y);
            (mask[static_cast<size_t>(y) * w + x] ? glyphBlack : paperBlack) += black;
        }
    EXPECT_EQ(paperBlack, 0);
    EXPECT_GT(glyphBlack, glyphs * 8 / 10);
}

TEST(OtsuThreshold, BlocksCoverWholeBlocksOnlyAndSkipFlatOnes) {
    // 70 x 40 with blocks of 32: two blocks; columns 64 to 69 and rows 32 to
    // 39 stay background. The right block is flat and stays white too.
    Dib page(70, 40, 8, 200);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 70; ++x)
            if ((x < 32 || x >= 64) && x % 2 == 0) page.Grey(x, y) = x % 4 == 0 ? 20 : 30;
    const int cs = binarizer::BinImgStride(70);
    std::vector<uint8_t> coarse(static_cast<size_t>(cs) * 40, 0);
    ASSERT_EQ(binarizer::BlockOtsuCoarse(page.bits.data(), 70, 40, page.stride, 32, 10, coarse.data(), cs), 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 70; ++x)
            EXPECT_EQ(BinPixel(coarse.data(), cs, x, y), x < 32 && y < 32 && x % 4 == 0) << x << "," << y;
    // A region smaller than a block has none.
    std::fill(coarse.begin(), coarse.end(), 0);
    ASSERT_EQ(binarizer::BlockOtsuCoarse(page.bits.data(), 31, 40, page.stride, 32, 10, coarse.data(), cs), 0);
    EXPECT_EQ(CountBlack(coarse.data(), cs, 70, 40), 0);
}

// Every level scored, as the method is written.
int FullRangeOtsu(const Dib& page, int x0, int y0, int x1, int y1) {
    unsigned hist[256] = {};
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) ++hist[page.bits[static_cast<size_t>(y) * page.stride + x]];
    const float n = static_cast<float>(x1 - x0 + 1) * static_cast<float>(y1 - y0 + 1);
    float p[256], meanTotal = 0.0f;
    for (int i = 0; i < 256; ++i) {
        p[i] = static_cast<float>(hist[i]) / n;
        meanTotal += static_cast<float>(i) * p[i];
    }
    int best = 0;
    float bestScore = 0.0f, omega = 0.0f, mu = 0.0f;
    for (int t = 0; t < 256; ++t) {
        omega += p[t];
        mu += static_cast<float>(t) * p[t];
        const float beta = omega * (1.0f - omega);
        const float d = meanTotal * omega - mu;
        const float score = beta < 0.00001f ? 0.0f : d * d / beta;
        if (score > bestScore) bestScore = score, best = t;
    }
    return best;
}

TEST(OtsuThreshold, ScoresOnlyTheLevelsPresentWithTheSameResult) {
    std::mt19937 rng(3);
    for (int round = 0; round < 200; ++round) {
        const int lo = std::uniform_int_distribution<int>(0, 255)(rng);
        const int hi = std::uniform_int_distribution<int>(lo, 255)(rng);
        std::uniform_int_distribution<int> level(lo, hi);
        Dib page(9, 7, 8);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x) page.Grey(x, y) = static_cast<uint8_t>(level(rng));
        EXPECT_EQ(binarizer::OtsuThreshold(page.bits.data(), page.stride, 0, 0, 8, 6), FullRangeOtsu(page, 0, 0, 8, 6))
            << lo << ".." << hi;
    }
}

}  // namespace

}  // namespace otsu_tests
