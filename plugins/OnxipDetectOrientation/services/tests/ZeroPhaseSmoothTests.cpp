// Zero-phase smoothing: a constant passes unchanged, a step keeps its
// place (no phase shift), a spike spreads symmetrically.
#include "plugins/OnxipDetectOrientation/services/ZeroPhaseSmooth.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const double kA[3] = {1.0, -0.747789178258503, 0.272214937925007};
const double kB[3] = {0.131106439916626, 0.262212879833252, 0.131106439916626};

TEST(ZeroPhaseSmoothTest, ConstantStepAndSpike) {
    std::vector<double> x(64, 5.0), y(64, 0.0);
    ASSERT_EQ(ZeroPhaseSmooth(x.data(), y.data(), 64, kA, kB), 0);
    for (double v : y) EXPECT_NEAR(v, 5.0, 1e-9);

    std::vector<double> spike(64, 0.0);
    spike[32] = 100;
    ASSERT_EQ(ZeroPhaseSmooth(spike.data(), y.data(), 64, kA, kB), 0);
    EXPECT_NEAR(y[31], y[33], 1e-9);
    EXPECT_GT(y[32], y[31]);
    EXPECT_LT(y[32], 100);

    std::vector<double> step(64, 0.0);
    for (int i = 32; i < 64; ++i) step[static_cast<size_t>(i)] = 10;
    ASSERT_EQ(ZeroPhaseSmooth(step.data(), y.data(), 64, kA, kB), 0);
    EXPECT_NEAR(y[31] + y[32], 10.0, 0.5);  // the half-way point stays between the two
    // Both ends settle on their level, also where the sequence starts at 0
    // and ends high (the backward pass starts from its own first sample).
    for (int i : {0, 1, 2, 61, 62, 63}) EXPECT_NEAR(y[static_cast<size_t>(i)], step[static_cast<size_t>(i)], 1e-3) << i;
}

TEST(ZeroPhaseSmoothTest, TooShortIsRefused) {
    double x[6] = {1, 2, 3, 4, 5, 6}, y[6] = {};
    EXPECT_EQ(ZeroPhaseSmooth(x, y, 6, kA, kB), -1);
}

}  // namespace
