// The global threshold of the automatic binarisation engine from the two
// edge-point histograms; the blank-page build's refusal of stages it does
// not carry, and both builds' failure while the kernels are not bound.
#include "plugins/OnxipDetectOrientation/services/AutoBinarize.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using orient::DecideGlobalThreshold;

TEST(GlobalThresholdTest, QuantilesValleyEdgesAndBias) {
    int32_t h1[64] = {}, h2[64] = {};
    // No edge points: the middle.
    EXPECT_EQ(DecideGlobalThreshold(h1, h2, 0, 4), 128);
    // Dark side mostly at bin 10, own levels mostly at bin 30: 3 b + c = 60;
    // no bin between them is populated in both, so no valley refinement.
    h1[8] = 20;
    h1[10] = 100;
    h2[30] = 100;
    h2[33] = 20;
    EXPECT_EQ(DecideGlobalThreshold(h1, h2, 0, 4), 60);
    // Bias 50 goes to the lower edge (bin 8 is the first above a tenth of
    // bin 10: 4 x 7), -50 to the upper edge (bin 33 + 1: 4 x 34).
    EXPECT_EQ(DecideGlobalThreshold(h1, h2, 50, 4), 28);
    EXPECT_EQ(DecideGlobalThreshold(h1, h2, -50, 4), 136);
    EXPECT_EQ(DecideGlobalThreshold(h1, h2, -25, 4), 60 + (136 - 60) / 2);
    // b >= c: the weighted mean only.
    int32_t g1[64] = {}, g2[64] = {};
    g1[40] = 10;
    g2[20] = 10;
    EXPECT_EQ(DecideGlobalThreshold(g1, g2, 0, 4), (12 * 40 + 4 * 20) * 4 / 16);
    // A bin between the two quantiles where both histograms are populated
    // and the dark side is thinner pulls the threshold toward it:
    // (4 x 20 + 3 x 60) / 4.
    int32_t v1[64] = {}, v2[64] = {};
    v1[10] = 100;
    v1[20] = 20;
    v2[20] = 50;
    v2[30] = 200;
    EXPECT_EQ(DecideGlobalThreshold(v1, v2, 0, 4), 65);
}

TEST(AutoBinarizeTest, RefusesStagesItDoesNotCarryAndUnboundKernels) {
    std::vector<uint8_t> source(64 * 64, 200), out(64 * 64, 7);
    int32_t params[32] = {0, 0, 25, 0, 0, 0, 0, 0, 5, 4};
    int32_t work[16] = {};
    // A gamma amount asks for a tone table; unbound kernels fail too.
    EXPECT_EQ(TBinary2(64, out.data(), source.data(), 64, params, work), -1);
    params[2] = 0;
    EXPECT_EQ(TBinary2(64, out.data(), source.data(), 64, params, work, orient::kEngineOrientation), -1);
    EXPECT_EQ(TBinary2(64, out.data(), source.data(), 64, params, work), -1);
    EXPECT_EQ(out[0], 7);  // untouched
}

}  // namespace
