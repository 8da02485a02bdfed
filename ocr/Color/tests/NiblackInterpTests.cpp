// Interpolated Niblack thresholds against the statistics of the bilinearly
// magnified image computed pixel by pixel.
#include "ocr/Color/NiblackInterp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Fills in the three inputs and lets the prepare step derive the weights from them. A failure is
// recorded but doesn't stop the test, so the caller still gets the structure.
NiblackWeights Prepared(int s, int w, double k) {
    NiblackWeights n{};
    n.scale = s;
    n.window = w;
    n.k = k;
    EXPECT_EQ(niblack_weights_prepare(&n), 0) << s << " " << w;
    return n;
}

// Threshold of the W x W window of the magnified image around sample (x, y),
// by building the magnified pixels: trunc(m + k sd) with the mean truncated.
int Reference(const std::vector<uint8_t>& g, int w, int s, int win, double k, int x, int y) {
    const int r = (win - 1) / 2;
    double sum = 0, sq = 0;
    for (int t2 = -r; t2 <= r; ++t2)
        for (int t1 = -r; t1 <= r; ++t1) {
            // Source sample x lies at magnified position s * x. The divisions below round down
            // only for positions of 0 or more, so callers must keep the whole window inside the
            // image.
            const int X = s * x + t1, Y = s * y + t2;
            const int sx = X / s, sy = Y / s, u = X - s * sx, v = Y - s * sy;
            auto p = [&](int a, int b) { return static_cast<double>(g[b * w + a]); };
            // With s = 3, position 14 lies at u = 2 past sample 4 and takes 1/3 of sample 4 and
            // 2/3 of sample 5. When u or v is 0 the neighbour has no weight, and the same sample
            // is read again instead of one that may lie outside.
            const double f = ((s - u) * (s - v) * p(sx, sy) + u * (s - v) * p(sx + (u > 0), sy) +
                              (s - u) * v * p(sx, sy + (v > 0)) + u * v * p(sx + (u > 0), sy + (v > 0))) /
                             (s * s);
            sum += f;
            sq += f * f;
        }
    const double n = static_cast<double>(win) * win;
    // The small addend keeps a mean that is a whole number from dropping by one when the
    // floating-point sum lands just below it.
    const double m = std::floor(sum / n + 1e-9);
    // The variance is taken around the truncated mean, not the exact one, so it can come out
    // slightly larger than the true variance. A negative value can only come from rounding and is
    // treated as no spread.
    const double var = sq / n - m * m;
    return var >= 0 ? static_cast<int>(m + k * std::sqrt(var)) : static_cast<int>(m);
}

TEST(NiblackWeights, MatchTheTableOfTheCombinationsInUse) {
    struct Row {
        int s, w;
        uint32_t divisor, mean[6], moment_divisor, moment[15];
        int two_q, d;
    };
    // In each row (w - 1) / 2 = s * two_q / 2 + d: the window reaches two_q / 2 whole samples and
    // d magnified pixels beyond. For scale 3 and window 9 that is 4 = 3 * 1 + 1. With d = 0 three
    // mean weights suffice for centre, side and corner: 16 + 4 * 12 + 4 * 9 = 100 for scale 2 and
    // window 5.
    const Row rows[] = {
        {2, 5, 100, {16, 12, 9, 0, 0, 0}, 3600, {324, 270, 225, 108, 90, 18}, 2, 0},
        {3, 7, 196, {36, 24, 16, 0, 0, 0}, 15876, {1444, 1064, 784, 608, 448, 128}, 2, 0},
        {3, 9, 2916, {324, 288, 256, 36, 32, 4}, 54 * 9 * 54 * 9,
         {12996, 12312, 11664, 684, 648, 36, 5472, 5184, 288, 2736, 2592, 144, 1152, 576, 288}, 2, 1},
        {3, 11, 4356, {324, 324, 324, 108, 108, 36}, 54 * 11 * 54 * 11,
         {12996, 12996, 12996, 3420, 3420, 900, 5472, 5472, 1440, 5472, 5472, 1440, 1152, 1152, 1152}, 2, 2},
        {3, 13, 676, {36, 24, 16, 0, 0, 0}, 54756, {1444, 1064, 784, 608, 448, 128}, 4, 0},
        {6, 13, 676, {144, 84, 49, 0, 0, 0}, 219024, {21316, 13286, 8281, 10220, 6370, 2450}, 2, 0},
        {8, 17, 1156, {256, 144, 81, 0, 0, 0}, 48 * 17 * 48 * 17, {66564, 39474, 23409, 32508, 19278, 7938}, 2, 0},
    };
    for (const Row& r : rows) {
        const NiblackWeights n = Prepared(r.s, r.w, -0.1);
        SCOPED_TRACE(testing::Message() << "s " << r.s << " W " << r.w);
        EXPECT_EQ(n.mean_divisor, r.divisor);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(n.mean_weights[i], r.mean[i]) << i;
        EXPECT_EQ(n.moment_divisor, r.moment_divisor);
        // The moments weigh squares and products of neighbouring samples. For scale 2 and window 5
        // the squared blend factors along one axis add up to 1.5 for the centre and 1.25 for its
        // neighbour. Times 12 these are 18 and 15, which gives 18 * 18 = 324, 18 * 15 = 270 and 15
        // * 15 = 225.
        for (int i = 0; i < 15; ++i) EXPECT_EQ(n.moment_weights[i], r.moment[i]) << i;
        EXPECT_EQ(n.two_q, r.two_q);
        EXPECT_EQ(n.d, r.d);
        EXPECT_EQ(n.k, -0.1);
    }
}

TEST(NiblackWeights, RefuseWindowsThatDoNotFitTheScale) {
    // Window 5 at scale 3 reaches only 2 magnified pixels, less than the distance to the next
    // sample. The others are an even window, a scale of 0, and windows of 1 and 0.
    const int cases[][2] = {{3, 5}, {3, 6}, {0, 7}, {2, 1}, {2, 0}};
    for (const auto& c : cases) {
        NiblackWeights n{};
        n.scale = c[0];
        n.window = c[1];
        n.k = 0.5;
        EXPECT_EQ(niblack_weights_prepare(&n), 14) << c[0] << " " << c[1];
        // A refused structure gets no divisor, and its inputs stay as the caller set them.
        EXPECT_EQ(n.mean_divisor, 0u);
        EXPECT_EQ(n.k, 0.5);
    }
}

TEST(NiblackThreshold, GeneralComputationMatchesTheMagnifiedWindow) {
    // A fixed seed makes each run use the same samples, so a failure can be repeated.
    std::mt19937 random(11);
    const int w = 24, h = 20;
    std::vector<uint8_t> grey(w * h);
    // Random samples, and a checkerboard of 0 and 255 in one corner.
    for (int i = 0; i < w * h; ++i) grey[i] = static_cast<uint8_t>(random() % 256);
    // Alternating 0 and 255 gives the largest spread and makes the products of direct neighbours
    // 0, a hard case for the moment weights.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) grey[y * w + x] = ((x + y) & 1) ? 255 : 0;
    const int combos[][2] = {{2, 5}, {3, 7}, {3, 9}, {3, 11}, {3, 13}, {6, 13}, {8, 17}, {1, 7}, {2, 11}, {4, 9}};
    for (const auto& c : combos)
        for (double k : {-0.1, -0.5, 0.2}) {
            const NiblackWeights n = Prepared(c[0], c[1], k);
            // One sample more than the whole ones reached, because a window with d > 0 also blends
            // in the next sample. Scale 2 with window 11 reaches 5 pixels, so a margin of 3
            // samples keeps its first position at 6 - 5 = 1.
            const int reach = n.two_q / 2 + 1;
            for (int y = reach; y < h - reach; ++y)
                for (int x = reach; x < w - reach; ++x) {
                    int32_t t = -999;
                    ASSERT_EQ(interp_niblack_threshold(grey.data(), w, h, n, x, y, &t), 0);
                    // A difference of one is allowed because the reference works in floating
                    // point, and a result close to a whole number may truncate to either side of
                    // it.
                    EXPECT_NEAR(t, Reference(grey, w, c[0], c[1], k, x, y), 1)
                        << "s " << c[0] << " W " << c[1] << " k " << k << " at " << x << "," << y;
                }
        }
}

TEST(NiblackThreshold, FastPathsAgreeWithTheGeneralComputation) {
    std::mt19937 random(5);
    const int w = 20, h = 18;
    std::vector<uint8_t> grey(w * h);
    for (auto& v : grey) v = static_cast<uint8_t>(random() % 256);
    struct Case {
        int s, w;
        bool six;
    };
    for (const Case c : {Case{3, 7, false}, Case{3, 9, false}, Case{3, 11, false}, Case{3, 13, false}, Case{6, 13, true}}) {
        const NiblackWeights n = Prepared(c.s, c.w, -0.1);
        // The widest window here, 13 at scale 3, reaches two samples, so a margin of 3 keeps
        // border handling out of this comparison.
        for (int y = 3; y < h - 3; ++y)
            for (int x = 3; x < w - 3; ++x) {
                int32_t fast = 0, general = 0;
                ASSERT_EQ(c.six ? interp_niblack_threshold_s6w13(grey.data(), w, h, n, x, y, &fast)
                                : interp_niblack_threshold_s3(grey.data(), w, h, n, x, y, &fast),
                          0);
                interp_niblack_threshold(grey.data(), w, h, n, x, y, &general);
                EXPECT_NEAR(fast, general, 1) << c.s << " " << c.w << " at " << x << "," << y;
            }
    }
}

TEST(NiblackThreshold, BoxSumsOfScaleOneMatchTheGeneralComputation) {
    std::mt19937 random(9);
    const int w = 30, h = 25;
    std::vector<uint8_t> grey(w * h);
    for (auto& v : grey) v = static_cast<uint8_t>(random() % 256);
    for (int win : {3, 7, 11, 21}) {
        const NiblackWeights n = Prepared(1, win, -0.1);
        NiblackBoxSums box;
        // The sums are made for columns 2 to 27 and rows 3 to 20, both ends included, and the
        // loops below ask for exactly that range. Window 21 reaches 10 pixels, so at column 2 it
        // runs past the image edge and both computations must treat the border alike.
        ASSERT_TRUE(box.make(grey.data(), w, h, 2, 3, 27, 20, win));
        for (int y = 3; y <= 20; ++y)
            for (int x = 2; x <= 27; ++x) {
                int32_t t = 0;
                interp_niblack_threshold(grey.data(), w, h, n, x, y, &t);
                // Must be equal, not just close: at scale 1 nothing is interpolated and both work
                // on the same whole pixel values.
                EXPECT_EQ(box.threshold(x, y, win, -0.1), t) << win << " at " << x << "," << y;
            }
        // The sums are kept per row: rows skipped, far and near, and a row
        // above the last one.
        for (int y : {3, 4, 9, 20, 5, 6}) {
            int32_t t = 0;
            interp_niblack_threshold(grey.data(), w, h, n, 14, y, &t);
            EXPECT_EQ(box.threshold(14, y, win, -0.1), t) << win << " at row " << y;
        }
    }
}

TEST(NiblackThreshold, UniformImagesGiveTheirValueEverywhere) {
    const int w = 9, h = 7;
    std::vector<uint8_t> grey(w * h, 137);
    for (int win : {7, 9, 11, 13}) {
        const NiblackWeights n = Prepared(3, win, -0.1);
        // Includes the borders and corners, where the window reaches outside the image. The
        // weights used there must still add up to the divisor, or the mean would move away from
        // 137; with no spread, k has no effect.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int32_t t = 0;
                ASSERT_EQ(interp_niblack_threshold_s3(grey.data(), w, h, n, x, y, &t), 0);
                EXPECT_EQ(t, 137);
                interp_niblack_threshold(grey.data(), w, h, n, x, y, &t);
                EXPECT_EQ(t, 137);
            }
    }
    int32_t t = 0;
    EXPECT_EQ(interp_niblack_threshold_s6w13(grey.data(), w, h, Prepared(6, 13, -0.1), 0, 0, &t), 0);
    EXPECT_EQ(t, 137);
}

TEST(NiblackThreshold, FastPathsRefuseOtherWindows) {
    std::vector<uint8_t> grey(64, 10);
    int32_t t = 42;
    // Window 15 is valid for the prepare step at both scales, so the code 14 comes from the fast
    // paths themselves, and t keeps its value.
    EXPECT_EQ(interp_niblack_threshold_s3(grey.data(), 8, 8, Prepared(3, 15, -0.1), 4, 4, &t), 14);
    EXPECT_EQ(interp_niblack_threshold_s6w13(grey.data(), 8, 8, Prepared(6, 15, -0.1), 4, 4, &t), 14);
    EXPECT_EQ(t, 42);
}

TEST(NiblackThreshold, SelectorCodes) {
    struct Case {
        int s, w;
        double k;
        int code;
    };
    // All three inputs take part in the choice: scale 6 with window 13 gives 90, 100 or 0
    // depending on k alone. Code 0 means that no fast path fits.
    const Case cases[] = {{8, 17, -0.03, 80}, {6, 13, -0.01, 90}, {6, 13, -0.1, 100}, {3, 7, -0.1, 150},
                          {2, 5, -0.1, 200},  {3, 7, -0.2, 0},     {3, 9, -0.1, 0},    {6, 13, -0.03, 0}};
    for (const Case& c : cases) {
        // The weights aren't prepared here, as the selector's answer rests on scale, window and k.
        NiblackWeights n{};
        n.scale = c.s;
        n.window = c.w;
        n.k = c.k;
        EXPECT_EQ(interp_niblack_fast_path(n), c.code) << c.s << " " << c.w << " " << c.k;
    }
    // The selector's threshold is the one of the path it names.
    std::vector<uint8_t> grey(400);
    for (int i = 0; i < 400; ++i) grey[i] = static_cast<uint8_t>((i * 37) % 256);
    const NiblackWeights n = Prepared(3, 7, -0.1);
    int32_t a = 0, b = 0;
    interp_niblack_threshold_at(grey.data(), 20, 20, n, 10, 10, &a);
    interp_niblack_threshold_s3(grey.data(), 20, 20, n, 10, 10, &b);
    // Exact equality shows that the selector took the scale 3 path, as the general computation is
    // only held to within one of it.
    EXPECT_EQ(a, b);
}

}  // namespace
