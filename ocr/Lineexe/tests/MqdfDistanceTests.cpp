/*
 * Checks the scalar and packed integer MQDF distances on categories built in memory, and compares
 * the single-precision form with them. Each test fills a Category and a parameter set and passes
 * them to Both, which demands the same integer from the two forms, with and without a stored
 * log-sum. Outside the random trials, the returned value is then held against a worked number,
 * another deviation, the single-precision result or the largest distance.
 */
#include "ocr/base/MqdfParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// A category held by the test: its arrays and the record pointing at them.
struct Category {
    std::vector<uint8_t> mean = std::vector<uint8_t>(kMqdfDimension);
    std::vector<uint16_t> eigenvalues;
    std::vector<int16_t> eigenvectors;
    MqdfCategory record{};
    // The pointers are set anew on each call, because growing the vectors can move their storage.
    // The record owns nothing: it is valid only while this Category lives and its vectors keep
    // their size.
    const MqdfCategory* get() {
        record.code = 0x41;
        record.dimension = kMqdfDimension;
        record.mean = mean.data();
        record.axis_count = static_cast<uint16_t>(eigenvalues.size());
        record.eigenvalues = eigenvalues.data();
        record.eigenvectors = eigenvectors.data();
        return &record;
    }
};

MqdfParams Params(float sigma, int value_scale, int vector_scale) {
    MqdfParams p{};
    p.base_variance = sigma;
    p.eigenvalue_scale = value_scale;
    p.eigenvector_scale = vector_scale;
    return p;
}

int Both(const uint8_t* x, Category& c, const MqdfParams& p) {
    std::vector<int32_t> wide(kMqdfDimension);
    alignas(16) int16_t narrow[kMqdfDimension];
    const int a = mqdf_distance(x, kMqdfDimension, wide.data(), c.get(), &p);
    const int b = mqdf_distance_simd(x, kMqdfDimension, narrow, c.get(), &p);
    EXPECT_EQ(a, b);
    // With the log-sum the loader stores, the same values.
    MqdfCategory stored = *c.get();
    // The copy shares the arrays with c and differs only in the log-sum fields, so a different
    // result can only come from the stored sum.
    stored.log_sum = mqdf_log_sum(&stored, &p);
    stored.log_sum_known = true;
    EXPECT_EQ(mqdf_distance(x, kMqdfDimension, wide.data(), &stored, &p), a);
    EXPECT_EQ(mqdf_distance_simd(x, kMqdfDimension, narrow, &stored, &p), a);
    return a;
}

TEST(MqdfDistance, WithoutAxesIsTheScaledLogOfTheResidual) {
    Category c;
    std::vector<uint8_t> x(kMqdfDimension, 10);
    const MqdfParams p = Params(1.0f, 1000, 1000);
    // S = 288 x 100 = 28 800: 1.5 x 33 334.333 x ln(28 800 / 32 333.333 + 1) = 31 848.9
    EXPECT_EQ(Both(x.data(), c, p), 31848);
    // x now equals the all-zero mean: S = 0 and ln(0 + 1) = 0, so the distance must be exactly 0.
    std::fill(x.begin(), x.end(), 0);
    EXPECT_EQ(Both(x.data(), c, p), 0);
}

TEST(MqdfDistance, ADeviationAlongAPrincipalAxisCostsLessThanAcrossIt) {
    Category c;
    std::fill(c.mean.begin(), c.mean.end(), 20);
    c.eigenvalues = {60000};
    c.eigenvectors.assign(kMqdfDimension, 0);
    c.eigenvectors[0] = 1000;  // axis 0 is feature dimension 0, scale 1000
    const MqdfParams p = Params(4.0f, 1000, 1000);
    std::vector<uint8_t> along(c.mean), across(c.mean);
    // Each point differs from the mean by 20 in one dimension, a squared distance of 400 both
    // times, so only the direction can separate the two results.
    along[0] += 20;
    across[1] += 20;
    const int at = Both(c.mean.data(), c, p), a = Both(along.data(), c, p), b = Both(across.data(), c, p);
    EXPECT_LT(at, a);
    EXPECT_LT(a, b);
}

TEST(MqdfDistance, PackedAndScalarFormsAgreeOnRandomCategories) {
    std::mt19937 rng(20140);
    // The axis count may be 0, which covers categories without axes here too, while eigenvalues
    // start at 1. The components are not normalised, so the two forms must also agree on vectors
    // that are not of unit length.
    std::uniform_int_distribution<int> byte(0, 57), value(1, 65535), component(-32768, 32767), axes(0, 40);
    for (int trial = 0; trial < 200; ++trial) {
        Category c;
        for (uint8_t& m : c.mean) m = static_cast<uint8_t>(byte(rng));
        const int k = axes(rng);
        for (int j = 0; j < k; ++j) c.eigenvalues.push_back(static_cast<uint16_t>(value(rng)));
        for (int i = 0; i < k * kMqdfDimension; ++i) c.eigenvectors.push_back(static_cast<int16_t>(component(rng)));
        std::vector<uint8_t> x(kMqdfDimension);
        for (uint8_t& v : x) v = static_cast<uint8_t>(byte(rng));
        Both(x.data(), c, Params(2.5f, 1 + trial, 30000));
    }
}

TEST(MqdfDistance, TheSinglePrecisionFormWithTheCategoryMeanStaysClose) {
    std::mt19937 rng(142);
    std::uniform_int_distribution<int> byte(0, 57), component(-200, 200);
    for (int trial = 0; trial < 50; ++trial) {
        Category c;
        for (uint8_t& m : c.mean) m = static_cast<uint8_t>(byte(rng));
        c.eigenvalues = {30000, 20000, 9000};
        for (int i = 0; i < 3 * kMqdfDimension; ++i) c.eigenvectors.push_back(static_cast<int16_t>(component(rng)));
        std::vector<uint8_t> x(kMqdfDimension);
        for (uint8_t& v : x) v = static_cast<uint8_t>(byte(rng));
        const MqdfParams p = Params(3.0f, 100, 1000);
        const int exact = Both(x.data(), c, p);
        // The allowance is a thousandth plus 2: an exact 20 000 permits 22, while below 1000 the
        // division gives 0 and only the 2 remains.
        const int user = mqdf_distance_user(x.data(), kMqdfDimension, c.get(), &p, c.mean.data());
        // Single precision and its rounded constants: within 0.1 %.
        EXPECT_NEAR(user, exact, exact / 1000 + 2);
    }
}

TEST(MqdfDistance, ParametersThatLeaveTheValueUndefinedGiveTheLargestDistance) {
    Category c;
    c.eigenvalues = {100};
    c.eigenvectors.assign(kMqdfDimension, 1);
    std::vector<uint8_t> x(kMqdfDimension, 30);
    // Both also forms the stored log-sum from these parameters, so all four calls must end at
    // 0xFFFF.
    EXPECT_EQ(Both(x.data(), c, Params(1.0f, 1000, 0)), 0xFFFF);  // no eigenvector scale
    EXPECT_EQ(Both(x.data(), c, Params(-1.0f, 1000, 1000)), 0xFFFF);
}

}  // namespace
