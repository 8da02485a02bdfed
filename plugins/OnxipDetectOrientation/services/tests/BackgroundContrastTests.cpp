// The background contrast analysis: edge histograms of drawn grids and the
// judgement's failures and bounds.
#include "plugins/OnxipDetectOrientation/services/BackgroundContrast.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using namespace orient;

// The page holds just the levels 40 and 220, so a difference that counts is 180 and belongs in bin
// 180 >> 2 = 45. The edge points along the stroke touch one another, so none may land in the
// isolated histogram.
TEST(BackgroundContrastTest, IsolatedSpecksAndStrokesFallIntoTheirHistograms) {
    const int32_t H = 60, W = 60;
    std::vector<int16_t> A(H * W, 220), B(H * W, 0);
    std::vector<uint8_t> C(H * W), D(H * W);
    // A long dark stroke: connected edge points.
    for (int y = 10; y < 50; ++y)
        for (int x = 28; x < 32; ++x) A[y * W + x] = 40;
    int32_t text[64], iso[64];
    background_edge_histograms(A.data(), B.data(), C.data(), D.data(), H, W, text, iso);
    int64_t t = 0, i = 0;
    for (int b = 0; b < 64; ++b) {
        t += text[b];
        i += iso[b];
        // The smallest counted contrast is 29, and 29 >> 2 = 7, so bins 0 to 6 must stay empty.
        if (b < 7) {
            EXPECT_EQ(text[b], 0);  // every counted contrast is above 28
            EXPECT_EQ(iso[b], 0);
        }
    }
    EXPECT_GT(t, 20);
    EXPECT_EQ(i, 0);
    // A clean page has no isolated edge points: the analysis fails.
    EXPECT_EQ(judge_background(text, iso, H, W, 0), -1);
}

// The edge rule as written, pixel by pixel, against the row loops.
TEST(BackgroundContrastTest, EdgePointsFollowTheirRule) {
    // The fixed seed repeats the same page on every run. Levels fall in 30-69 or 180-239, so
    // differences within a group lie on both sides of the limit of 28 while those across groups
    // are at least 111. H and W differ so that a mix-up of rows and columns would show.
    std::mt19937 rng(5);
    const int32_t H = 41, W = 37;
    std::vector<int16_t> A(H * W), B(H * W);
    for (auto& v : A) v = static_cast<int16_t>(rng() % 2 ? 30 + rng() % 40 : 180 + rng() % 60);
    std::vector<uint8_t> C(H * W), D(H * W);
    int32_t text[64], iso[64];
    background_edge_histograms(A.data(), B.data(), C.data(), D.data(), H, W, text, iso);
    // The response is the direct 5 x 5 Laplacian of Gaussian two pixels inside.
    const int k[25] = {4, 7, 8, 7, 4, 7, 2, -15, 2, 7, 8, -15, -52, -15, 8, 7, 2, -15, 2, 7, 4, 7, 8, 7, 4};
    // The weights sum to zero, with 112 on the positive side, so a flat area responds with 0 and
    // the extreme here is 112 x (239 - 30) = 23408, which fits int16_t.
    for (int y = 2; y < H - 2; ++y)
        for (int x = 2; x < W - 2; ++x) {
            int r = 0;
            for (int j = 0; j < 5; ++j)
                for (int i = 0; i < 5; ++i) r += k[j * 5 + i] * A[(y + j - 2) * W + x + i - 2];
            ASSERT_EQ(B[y * W + x], r) << x << "," << y;
        }
    int32_t wantText[64] = {}, wantIso[64] = {};
    std::vector<uint8_t> wantC(H * W, 0);
    for (int y = 2; y < H - 2; ++y)
        for (int x = 2; x < W - 2; ++x) {
            const int p = y * W + x;
            int sum = 0, n = 0;
            // Differences of 28 or less are dropped before averaging: 20, 30 and 41 give (30 + 41)
            // / 2 = 35 in integer division.
            auto add = [&](int q1, int q2) {
                const int diff = std::abs(A[q1] - A[q2]);
                if (diff > 28) sum += diff, ++n;
            };
            // A negative response is compared with each of its eight neighbours whose response is
            // positive, using the grey levels in A.
            if (B[p] < 0) {
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if ((dx || dy) && B[p + dy * W + dx] > 0) add(p, p + dy * W + dx);
            } else if (B[p] == 0) {
                // At a zero response the crossing lies between opposite neighbours: horizontal,
                // vertical and both diagonals. The two ends are compared with each other, not with
                // the centre.
                const int pr[4][2] = {{-1, 1}, {-W, W}, {-W - 1, W + 1}, {W - 1, -W + 1}};
                for (const auto& q : pr)
                    if ((B[p + q[0]] < 0 && B[p + q[1]] > 0) || (B[p + q[0]] > 0 && B[p + q[1]] < 0)) add(p + q[0], p + q[1]);
            }
            wantC[p] = n > 0;
            ASSERT_EQ(C[p], wantC[p]) << x << "," << y;
            // D is checked only at edge points; elsewhere there is no mean to compare with.
            if (n) {
                ASSERT_EQ(D[p], sum / n) << x << "," << y;
            }
        }
    // Isolation needs a second pass, since it looks at neighbours to the right and below whose
    // marks must already be settled.
    for (int y = 2; y < H - 2; ++y)
        for (int x = 2; x < W - 2; ++x) {
            const int p = y * W + x;
            if (!wantC[p]) continue;
            bool alone = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && wantC[p + dy * W + dx]) alone = false;
            // D has just been matched against the expected mean, so it can supply the bin; the
            // largest difference, 209, gives bin 52 of 64.
            ++(alone ? wantIso : wantText)[D[p] >> 2];
        }
    for (int b = 0; b < 64; ++b) {
        EXPECT_EQ(text[b], wantText[b]) << b;
        EXPECT_EQ(iso[b], wantIso[b]) << b;
    }
}

TEST(BackgroundContrastTest, AdjustmentStaysWithinItsRange) {
    // Text strokes on a speckled background, many seeds.
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        std::mt19937 rng(seed);
        const int32_t H = 300, W = 300;
        std::vector<uint8_t> img(H * W, 215);
        // 1500 specks on 90000 pixels is about one in 60, which leaves many without a neighbour to
        // feed the isolated histogram.
        for (int n = 0; n < 1500; ++n) img[rng() % (H * W)] = static_cast<uint8_t>(120 + rng() % 60);
        for (int line = 0; line < 12; ++line)
            for (int x = 20; x < 280; ++x)
                if ((x / 6) % 2)
                    for (int y = 20 + line * 22; y < 30 + line * 22; ++y) img[y * W + x] = 30;
        AutoBinarizeParams params;
        int32_t work[16] = {};
        // Either outcome is accepted for a seed; what is fixed is the range 0 to 25 on success and
        // 0 on failure.
        const int32_t rc = analyze_background(params, work, img.data(), H, W);
        if (rc == 0) {
            EXPECT_GE(work[kWorkTextAdjust], 0) << seed;
            EXPECT_LE(work[kWorkTextAdjust], 25) << seed;
        } else {
            EXPECT_EQ(work[kWorkTextAdjust], 0) << seed;
        }
    }
    // A tiny image is sampled and filtered without failing hard.
    std::vector<uint8_t> small(9 * 30, 200);
    // The single level 200 yields no edge points, hence the expected -1.
    int32_t work[16] = {};
    EXPECT_EQ(analyze_background(AutoBinarizeParams{}, work, small.data(), 9, 30), -1);
}

}  // namespace
