// The Bayes re-ranking of the classifier's leading candidates on a model
// built here with its truth known: three classes whose means lie apart, a
// feature vector near one of them.
#include "ocr/Lineexe/BayesRerank.h"
#include "ocr/Lineexe/ClassifierCascade.h"
#include "ocr/base/DictionarySet.h"
#include "ocr/base/GlobalData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kDims = 288, kC = 2;

struct Model {
    std::vector<uint16_t> codes{0x8260, 0x8261, 0x8262};  // A, B, C in full width
    std::vector<int8_t> means;
    std::vector<uint16_t> eigenvalues;
    std::vector<int8_t> eigenvectors;
    std::vector<uint32_t> ca{100, 100, 100}, cb{100, 100, 100};
    // Recognition categories 0..4: classes 0, 1, 2, none, 1.
    std::vector<uint16_t> categories{0, 1, 2, 0xFFFF, 1};
    BayesRerankModel m{};
    explicit Model(std::vector<int8_t> levels) {
        for (int8_t v : levels) means.insert(means.end(), kDims, v);
        eigenvalues.assign(levels.size() * kC, 0);
        eigenvectors.assign(levels.size() * kC * kDims, 0);
        for (size_t b = 0; b < levels.size(); ++b) {
            eigenvalues[b * kC] = 400;
            eigenvalues[b * kC + 1] = 100;
            // The first axis along the first 8 dimensions.
            for (int j = 0; j < 8; ++j) eigenvectors[(b * kC) * kDims + j] = 45;
        }
        m = {static_cast<int32_t>(levels.size()), codes.data(), means.data(), eigenvalues.data(), eigenvectors.data(),
             ca.data(), cb.data(), 4.0f, kC, kC, 3, categories.data(), static_cast<uint32_t>(categories.size()), nullptr, 0, 0};
    }
};

// The recognition categories' own codes.
const std::vector<uint16_t> kCategoryCodes{0x82A0, 0x82A2, 0x82A4, 0x82A6, 0x82A8};

// The discriminant against the same terms in double precision.
TEST(BayesRerank, DiscriminantFollowsItsTerms) {
    const Model model({10, 50, -40});
    std::vector<int8_t> x(kDims, 20);
    for (int j = 0; j < 8; ++j) x[j] = 30;
    const float got = bayes_discriminant(x.data(), model.means.data(), model.eigenvalues.data(),
                                         model.eigenvectors.data(), 100, 100, 4.0f, kC);
    double D = 0;
    for (int j = 0; j < kDims; ++j) D += (x[j] - 10.0) * (x[j] - 10.0);
    const double s = 400.0, h = 4.0;
    const double p = 8 * 20.0 * 45 * 0.0078125;
    const double P = p * p * 400 / (400 + h);
    const double want = (100 + 100 + 287) * std::log(1 + (D - P) / s) + std::log(400 + h) + std::log(100 + h);
    EXPECT_NEAR(got, want, std::fabs(want) * 1e-4);

    // Large differences and axes: the differences wrap to 8 bits and each
    // group of 8 products to 16 bits before the groups are added.
    std::vector<int8_t> big(kDims), mean(kDims), axes(2 * kDims);
    for (int j = 0; j < kDims; ++j) {
        big[j] = static_cast<int8_t>(j % 2 ? 120 : -7 * (j % 17));
        mean[j] = static_cast<int8_t>(j % 3 ? -100 : 3 * (j % 11));
        axes[j] = static_cast<int8_t>(j % 5 ? 127 : -128);
        axes[kDims + j] = static_cast<int8_t>((j * 37) % 255 - 127);
    }
    const uint16_t values[2] = {900, 30};
    const float wrapped = bayes_discriminant(big.data(), mean.data(), values, axes.data(), 50, 20, 6000.0f, 2);
    double D2 = 0, P2 = 0;
    std::vector<int> d(kDims);
    for (int j = 0; j < kDims; ++j) {
        d[j] = static_cast<int8_t>(static_cast<uint8_t>(big[j] - mean[j]));
        D2 += d[j] * d[j];
    }
    const double s2 = 20 * 6000.0, h2 = s2 / 50;
    for (int i = 0; i < 2; ++i) {
        long dot = 0;
        for (int g = 0; g < kDims; g += 8) {
            long group = 0;
            for (int j = g; j < g + 8; ++j) group += d[j] * axes[i * kDims + j];
            dot += static_cast<int16_t>(static_cast<uint16_t>(group & 0xFFFF));
        }
        const double q = dot * 0.0078125;
        P2 += q * q * values[i] / (values[i] + h2);
    }
    const double want2 = (50 + 20 + 287) * std::log(1 + (D2 - P2) / s2) + std::log(900 + h2) + std::log(30 + h2);
    ASSERT_TRUE(std::isfinite(want2));
    EXPECT_NEAR(wrapped, want2, std::fabs(want2) * 1e-4);
}

// The 256-bit and 128-bit axis dots against the group-wrapped sum, on
// random and extreme values (groups past 16 bits wrap in each form alike).
TEST(BayesRerank, AxisDotFormsGiveTheGroupWrappedSum) {
    uint32_t seed = 7;
    const auto next = [&seed]() { return seed = seed * 1664525u + 1013904223u; };
    alignas(32) int16_t d[kDims];
    int8_t axis[kDims];
    for (int trial = 0; trial < 64; ++trial) {
        for (int j = 0; j < kDims; ++j) {
            const bool extreme = trial % 4 == 0;
            d[j] = static_cast<int16_t>(extreme ? (j % 3 ? 127 : -128) : static_cast<int8_t>(next() >> 24));
            axis[j] = static_cast<int8_t>(extreme ? (j % 7 ? -128 : 127) : static_cast<int8_t>(next() >> 24));
        }
        int32_t want = 0;
        for (int g = 0; g < kDims; g += 8) {
            int32_t group = 0;
            for (int j = g; j < g + 8; ++j) group += d[j] * axis[j];
            want += static_cast<int16_t>(static_cast<uint16_t>(group & 0xFFFF));
        }
        EXPECT_EQ(bayes_axis_dot(d, axis, false), want) << trial;
        EXPECT_EQ(bayes_axis_dot(d, axis, true), want) << trial;
    }
}

TEST(BayesRerank, TheNearestClassComesFirst) {
    const Model model({10, 50, -40});
    const std::vector<int8_t> x(kDims, 47);
    // Categories by distance: 0 first, then 2, 4 (class 1 again), 1, 3 (no class).
    std::vector<DetailEntry> list{{0, 100}, {2, 200}, {4, 250}, {1, 300}, {3, 400}};
    bool no_memory = true;
    const int m = bayes_rerank(x.data(), list.data(), static_cast<int>(list.size()), model.m, &no_memory,
                               kCategoryCodes.data(), static_cast<uint32_t>(kCategoryCodes.size()));
    EXPECT_FALSE(no_memory);
    // Distinct classes 0, 2, 1, then the category without one by its own code.
    ASSERT_EQ(m, 4);
    EXPECT_EQ(list[0].index, 0x8261);  // class 1 nearest
    EXPECT_EQ(list[1].index, 0x8260);
    EXPECT_EQ(list[2].index, 0x8262);
    EXPECT_EQ(list[3].index, kCategoryCodes[3]);
    // The order words stay in their places.
    EXPECT_EQ(list[0].dist, 100);
    EXPECT_EQ(list[1].dist, 200);
}

// A candidate whose category has no class loses nothing after it, nor
// itself when it is the nearest: it follows the re-ranked ones with its own
// code, once; without a code for it only it is left out.
TEST(BayesRerank, ACandidateWithoutAClassKeepsItsOwnCode) {
    const Model model({10, 50, -40});
    const std::vector<int8_t> x(kDims, 47);
    const struct {
        const char* name;
        std::vector<DetailEntry> list;
        bool codes;
        std::vector<uint16_t> want;
    } cases[] = {
        {"nearest", {{3, 50}, {0, 100}, {1, 200}}, true, {0x8261, 0x8260, kCategoryCodes[3]}},
        {"twice", {{3, 50}, {0, 100}, {3, 150}, {2, 200}}, true, {0x8260, 0x8262, kCategoryCodes[3]}},
        {"no code list", {{3, 50}, {0, 100}, {1, 200}}, false, {0x8261, 0x8260}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DetailEntry> list = c.list;
        const int m = c.codes ? bayes_rerank(x.data(), list.data(), static_cast<int>(list.size()), model.m, nullptr,
                                             kCategoryCodes.data(), static_cast<uint32_t>(kCategoryCodes.size()))
                              : bayes_rerank(x.data(), list.data(), static_cast<int>(list.size()), model.m, nullptr);
        ASSERT_EQ(m, static_cast<int>(c.want.size()));
        for (int i = 0; i < m; ++i) EXPECT_EQ(list[static_cast<size_t>(i)].index, c.want[static_cast<size_t>(i)]) << i;
    }
}

// Axes far from unit length take P past D + s: the score stays finite and
// below that of a class the vector lies far from, so the order holds.
TEST(BayesRerank, AProjectionPastTheDistanceKeepsAFiniteScore) {
    std::vector<int8_t> x(kDims, 0), mean(kDims, 0), axes(kDims, 0);
    for (int j = 0; j < 8; ++j) x[j] = 1, axes[j] = 127;  // D = 8, P about 63
    const uint16_t lambda[1] = {60000};
    const float past = bayes_discriminant(x.data(), mean.data(), lambda, axes.data(), 1, 1, 1.0f, 1);
    ASSERT_TRUE(std::isfinite(past));
    std::vector<int8_t> far(kDims, 40);
    const float away = bayes_discriminant(far.data(), mean.data(), lambda, axes.data(), 1, 1, 1.0f, 1);
    ASSERT_TRUE(std::isfinite(away));
    EXPECT_LT(past, away);
}

// The model read in place from records (mean and vectors of a class apart
// from the next class's by a stride, other bytes between them) ranks as the
// packed tables do.
TEST(BayesRerank, AModelInRecordsRanksAsThePackedOne) {
    const Model model({10, 50, -40});
    constexpr size_t kGap = 100, kStride = 4 + kDims + kGap + kC * kDims;
    std::vector<int8_t> records(3 * kStride, 0);
    for (size_t b = 0; b < 3; ++b) {
        int8_t* r = records.data() + b * kStride;
        std::fill_n(r, 4 + kDims + kGap, static_cast<int8_t>(-90));  // bytes the model does not use
        std::copy_n(model.means.data() + b * kDims, kDims, r + 4);
        std::copy_n(model.eigenvectors.data() + b * kC * kDims, kC * kDims, r + 4 + kDims + kGap);
    }
    BayesRerankModel inPlace = model.m;
    inPlace.means = records.data() + 4;
    inPlace.eigenvectors = records.data() + 4 + kDims + kGap;
    inPlace.mean_stride = inPlace.vector_stride = kStride;
    for (int8_t level : {-45, -10, 12, 30, 47, 60}) {
        SCOPED_TRACE(static_cast<int>(level));
        std::vector<int8_t> x(kDims, level);
        for (int j = 0; j < 8; ++j) x[static_cast<size_t>(j)] = static_cast<int8_t>(level + 20);
        std::vector<DetailEntry> packed{{0, 100}, {2, 200}, {4, 250}, {1, 300}}, strided = packed;
        ASSERT_EQ(bayes_rerank(x.data(), packed.data(), 4, model.m, nullptr), 3);
        ASSERT_EQ(bayes_rerank(x.data(), strided.data(), 4, inPlace, nullptr), 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(strided[static_cast<size_t>(i)].index, packed[static_cast<size_t>(i)].index) << i;
    }
}

TEST(BayesRerank, WithoutScoringOrOnTiesTheOrderStays) {
    Model model({10, 50, -40});
    model.m.max_rerank = 0;
    const std::vector<int8_t> x(kDims, 47);
    std::vector<DetailEntry> list{{2, 100}, {0, 200}, {1, 300}};
    ASSERT_EQ(bayes_rerank(x.data(), list.data(), 3, model.m, nullptr), 3);
    EXPECT_EQ(list[0].index, 0x8262);
    EXPECT_EQ(list[1].index, 0x8260);
    EXPECT_EQ(list[2].index, 0x8261);
    // Two classes with the same model: equal scores, kept in order-word order.
    Model twins({30, 30, 30});
    std::vector<DetailEntry> tied{{2, 500}, {0, 100}};
    ASSERT_EQ(bayes_rerank(x.data(), tied.data(), 2, twins.m, nullptr), 2);
    EXPECT_EQ(tied[0].index, 0x8260);
    EXPECT_EQ(tied[1].index, 0x8262);
}

// The classifier's entry: with the model in the dictionary set it re-ranks;
// without one each entry takes the code of its category.
TEST(BayesRerank, TheCascadeEntryUsesTheSetsModel) {
    const Model model({10, 50, -40});
    std::vector<uint16_t> code_list{0x82A0, 0x82A2, 0x82A4, 0x82A6, 0x82A8};
    DictionarySet set{};
    set.code_list = code_list.data();
    set.code_count = static_cast<uint32_t>(code_list.size());
    RecognitionWork work{};
    work.dictionaries = &set;
    std::vector<uint8_t> x(kDims, 47);
    std::vector<DetailEntry> plain{{0, 100}, {2, 200}, {1, 300}};
    uint32_t error = 0;
    ASSERT_EQ(bayes_rerank_candidates(x.data(), plain.data(), 3, &error, &work), 3);
    EXPECT_EQ(plain[0].index, 0x82A0);
    EXPECT_EQ(plain[1].index, 0x82A4);
    set.bayes_model = &model.m;
    std::vector<DetailEntry> ranked{{0, 100}, {2, 200}, {1, 300}};
    ASSERT_EQ(bayes_rerank_candidates(x.data(), ranked.data(), 3, &error, &work), 3);
    EXPECT_EQ(ranked[0].index, 0x8261);
    EXPECT_EQ(error, 0u);
}

}  // namespace
