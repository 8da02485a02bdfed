// The grey-histogram analysis and the tone tables of the binarisation
// engine, on histograms and pages whose populations are known.
#include "plugins/OnxipDetectOrientation/services/GrayHistogram.h"
#include "plugins/OnxipDetectOrientation/services/ToneTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace orient;

TEST(GrayHistogramTest, TooFewPixelsKeepTheGammaAndResetPivotAndAmount) {
    uint32_t h[256] = {};
    h[200] = 2499;
    int32_t work[16] = {};
    work[kWorkContrastPivot] = 5;
    work[kWorkContrastAmount] = 9;
    work[kWorkGammaAmount] = 7;
    EXPECT_EQ(analyze_gray_histogram(work, h), -1);
    EXPECT_EQ(work[kWorkContrastPivot], 127);
    EXPECT_EQ(work[kWorkContrastAmount], 0);
    EXPECT_EQ(work[kWorkGammaAmount], 7);
    h[200] = 2500;
    EXPECT_EQ(analyze_gray_histogram(work, h), 0);
}

TEST(GrayHistogramTest, SingleNarrowPopulation) {
    // One peak about 200 (levels 196-204): the coarse peak's low edge is bin
    // 48, so the pivot is 4 x 48 - 16; the search finds empty runs on both
    // sides, span 8, amount trunc((8 - 20) x -30 / 130 - 20) = -17; the
    // median 200 gives gamma trunc(10 + 8 x 5/27) = 11, which a negative
    // amount keeps.
    uint32_t h[256] = {};
    for (int i = 196; i <= 204; ++i) h[i] = 1000 - 40 * std::abs(i - 200);
    int32_t work[16] = {};
    ASSERT_EQ(analyze_gray_histogram(work, h), 0);
    EXPECT_EQ(work[kWorkContrastPivot], 176);
    EXPECT_EQ(work[kWorkContrastAmount], -17);
    EXPECT_EQ(work[kWorkGammaAmount], 11);
}

TEST(GrayHistogramTest, InkAndPaperAreSeparated) {
    // Dark ink about 40 and paper about 220 with an empty range between.
    uint32_t h[256] = {};
    for (int i = 30; i <= 50; ++i) h[i] = 300;
    for (int i = 210; i <= 230; ++i) h[i] = 3000;
    int32_t work[16] = {};
    ASSERT_EQ(analyze_gray_histogram(work, h), 0);
    // The pivot lies between the populations, and the amount is one of the
    // three ranges the analysis gives.
    EXPECT_GT(work[kWorkContrastPivot], 50);
    EXPECT_LT(work[kWorkContrastPivot], 210);
    const int32_t a = work[kWorkContrastAmount];
    EXPECT_TRUE(a == 0 || (a >= -50 && a <= -10) || (a >= 15 && a <= 25)) << a;
    EXPECT_GE(work[kWorkGammaAmount], 0);
    EXPECT_LE(work[kWorkGammaAmount], 25);
}

TEST(ToneTableTest, GammaCurveAndContrastTables) {
    uint8_t g[256], n[256];
    build_gamma_table(25, g);
    build_gamma_table(-25, n);
    EXPECT_EQ(g[0], 0);
    EXPECT_EQ(g[255], 255);
    EXPECT_EQ(n[0], 0);
    EXPECT_EQ(n[255], 255);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(g[i], static_cast<int>(std::pow(i / 255.0, 1 / 1.5) * 255 + 0.5)) << i;
        EXPECT_EQ(n[255 - i], 255 - g[i]) << i;
        if (i > 0) {
            EXPECT_GE(g[i], g[i - 1]);
        }
    }
    EXPECT_GT(g[64], 64);  // brightens
    uint8_t c[256];
    build_curve_table(40, c);
    EXPECT_LE(c[0], 2);  // the first sample is taken at t = 0.99
    EXPECT_EQ(c[255], 255);
    for (int i = 1; i < 256; ++i) EXPECT_GE(c[i], c[i - 1]) << i;
    EXPECT_GT(c[20], 20);
    uint8_t k[256];
    ASSERT_TRUE(build_contrast_table(128, 20, k));  // X >= 127, c >= 0: (20, 0) to (128, 128)
    EXPECT_EQ(k[20], 0);
    EXPECT_EQ(k[128], 128);
    EXPECT_EQ(k[10], 0);
    EXPECT_EQ(k[255], 255);
    ASSERT_TRUE(build_contrast_table(100, -20, k));  // (100, 100) to (255, 235)
    EXPECT_EQ(k[100], 100);
    EXPECT_EQ(k[255], 235);
    EXPECT_FALSE(build_contrast_table(127, 127, k));  // the two points coincide
    // Compositions: A then B is B[A[i]].
    uint8_t t[256];
    compose_for_flags(5, g, c, k, t);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(t[i], k[g[i]]);
    compose_for_flags(7, g, c, k, t);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(t[i], c[k[g[i]]]);
}

TEST(ToneTableTest, FallbackGammaOnAFewPixelsAndAFlatPage) {
    // 40 x 40 = 1600 samples (< 2500): the analysis fails, only the
    // parameter gamma 25 applies.
    std::vector<uint8_t> src(40 * 40, 100), dst(40 * 40, 7);
    int32_t work[16] = {};
    AutoBinarizeParams params;
    ASSERT_EQ(build_tone_table(dst.data(), work, src.data(), 40, 40, params), 0);
    uint8_t g[256];
    build_gamma_table(25, g);
    EXPECT_EQ(dst[0], g[100]);
    EXPECT_EQ(work[kWorkContrastPivot], 127);
    // A large page of one grey level 230: pivot 4 x 56 - 16 = 208, span 0
    // gives amount -15, the median gamma 5: flags 5, gamma then contrast.
    std::vector<uint8_t> flat(300 * 300, 230), out(300 * 300, 7);
    int32_t w2[16] = {};
    ASSERT_EQ(build_tone_table(out.data(), w2, flat.data(), 300, 300, params), 0);
    EXPECT_EQ(w2[kWorkContrastPivot], 208);
    EXPECT_EQ(w2[kWorkContrastAmount], -15);
    EXPECT_EQ(w2[kWorkGammaAmount], 5);
    uint8_t G[256], K[256];
    build_gamma_table(5, G);
    ASSERT_TRUE(build_contrast_table(208, -15, K));
    EXPECT_EQ(out[0], K[G[230]]);
    EXPECT_EQ(out.back(), K[G[230]]);
}

TEST(ToneTableTest, SampleGrid) {
    // 199 x 199: no margin, every pixel. 400 x 400: margin 50, step 1.
    EXPECT_EQ(sample_grid(199, 199).margin, 0);
    EXPECT_EQ(sample_grid(199, 199).step, 1);
    EXPECT_EQ(sample_grid(400, 400).margin, 50);
    EXPECT_EQ(sample_grid(400, 400).step, 1);
    EXPECT_EQ(sample_grid(3508, 2480).step, (2480 - 100) / 320);
    std::vector<uint8_t> img(199 * 199, 9);
    uint32_t h[256] = {};
    sample_gray_histogram(img.data(), 199, 199, h);
    EXPECT_EQ(h[9], 199u * 199u);
}

}  // namespace
