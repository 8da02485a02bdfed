// The Bayes model exports on model files written here.
#include "ocr/base/BayesModel.h"
#include "ocr/base/DictionarySet.h"

#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A model file of count records: class c has code 0x8800 + c, weight c,
// vector bytes (c + d) & 0xFF, variances d + 1 (so every class sums to
// 288 x 289 / 2) and sub-vector s filled with s + 1.
std::string ModelFile(const std::string& dir, int count) {
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * kBayesRecordBytes);
    for (int c = 0; c < count; ++c) {
        uint8_t* r = bytes.data() + static_cast<size_t>(c) * kBayesRecordBytes;
        const int code = 0x8800 + c;
        r[0] = static_cast<uint8_t>(code >> 8);
        r[1] = static_cast<uint8_t>(code);
        r[2] = static_cast<uint8_t>(c >> 8);
        r[3] = static_cast<uint8_t>(c);
        for (int d = 0; d < kBayesDimensions; ++d) {
            r[4 + d] = static_cast<uint8_t>(c + d);
            r[4 + kBayesDimensions + 2 * d] = static_cast<uint8_t>((d + 1) >> 8);
            r[4 + kBayesDimensions + 2 * d + 1] = static_cast<uint8_t>(d + 1);
        }
        for (int s = 0; s < kBayesMaxSubVectors; ++s)
            std::fill_n(r + 4 + 3 * kBayesDimensions + s * kBayesDimensions, kBayesDimensions, static_cast<uint8_t>(s + 1));
    }
    const std::string path = dir + "/model.bin";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

TEST(BayesModel, LoadsKeepsTheFirstNAndReleases) {
    const std::string dir = plat::test::MakeTempDir("bayes");
    EXPECT_EQ(yobl_ocr_end_bayes(), 0);  // nothing loaded
    EXPECT_EQ(yobl_ocr_init_bayes((dir + "/missing.bin").c_str(), 3), 4);
    EXPECT_EQ(bayes_model().codes, nullptr);
    EXPECT_EQ(yobl_ocr_init_bayes(ModelFile(dir, kBayesClassCount - 1).c_str(), 3), 5);
    EXPECT_EQ(bayes_model().codes, nullptr);
    const std::string path = ModelFile(dir, kBayesClassCount);
    for (int n : {0, 21}) EXPECT_EQ(yobl_ocr_init_bayes(path.c_str(), n), 2) << n;

    for (int n : {3, 20}) {
        SCOPED_TRACE(n);
        ASSERT_EQ(yobl_ocr_init_bayes(path.c_str(), n), 0);
        const BayesModel& m = bayes_model();
        EXPECT_EQ(m.subVectors, n);
        EXPECT_EQ(m.codes[0], 0x8800);
        EXPECT_EQ(m.codes[kBayesClassCount - 1], 0x8800 + kBayesClassCount - 1);
        EXPECT_EQ(m.weights[300], 300u);
        EXPECT_EQ(m.weights2[300], 300u);
        EXPECT_EQ(m.vectors[2 * m.classStride + 5], 7);
        EXPECT_EQ(m.variances[10 * n + 0], 1);
        EXPECT_EQ(m.variances[10 * n + n - 1], n);
        const size_t last = (kBayesClassCount - 1) * m.classStride + (n - 1) * kBayesDimensions;
        EXPECT_EQ(m.subVectorTable[0], 1);
        EXPECT_EQ(m.subVectorTable[last], n);
        EXPECT_FLOAT_EQ(m.varianceMean, 289.0f / 2.0f);
    }
    const uint32_t params[2] = {7, 9};
    EXPECT_EQ(yobl_ocr_bayes_paramset(params), 0);
    EXPECT_EQ(bayes_model().params[1], 9u);
    // A file that fails to load leaves the loaded model and its parameters as they were.
    EXPECT_EQ(yobl_ocr_init_bayes(ModelFile(plat::test::MakeTempDir("bayes_short"), kBayesClassCount - 1).c_str(), 5), 5);
    EXPECT_EQ(bayes_model().subVectors, 20);
    ASSERT_NE(bayes_model().codes, nullptr);
    EXPECT_EQ(bayes_model().codes[kBayesClassCount - 1], 0x8800 + kBayesClassCount - 1);
    EXPECT_EQ(bayes_model().params[0], 7u);
    EXPECT_EQ(yobl_ocr_end_bayes(), 0);
    EXPECT_EQ(bayes_model().codes, nullptr);
    EXPECT_EQ(bayes_model().subVectors, 0);
    EXPECT_EQ(bayes_model().params[0], 0u);
    EXPECT_EQ(yobl_ocr_learn(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), 0);
}

// A loaded model handed to a set: each category gets the class of its code
// (none for a code the model lacks), the parameter words give k (at most N)
// and the most candidates re-ranked, 0 their defaults; releasing the model
// takes it from the set.
TEST(BayesModel, AttachedToASetItMapsTheCategoriesAndFollowsTheParameters) {
    const std::string dir = plat::test::MakeTempDir("bayes_set");
    std::vector<uint16_t> codes{0x8805, 0x1234, 0x8800};
    DictionarySet set{};
    set.code_list = codes.data();
    set.code_count = static_cast<uint32_t>(codes.size());
    EXPECT_EQ(bayes_model_attach(&set), 0);  // nothing loaded: the set is left without a model
    EXPECT_EQ(set.bayes_model, nullptr);
    ASSERT_EQ(yobl_ocr_init_bayes(ModelFile(dir, kBayesClassCount).c_str(), 3), 0);
    ASSERT_EQ(bayes_model_attach(&set), 0);
    ASSERT_NE(set.bayes_model, nullptr);
    EXPECT_EQ(set.bayes_switch, 1);
    const BayesRerankModel& m = *set.bayes_model;
    ASSERT_EQ(m.category_count, 3u);
    EXPECT_EQ(m.category_class[0], 5);
    EXPECT_EQ(m.category_class[1], 0xFFFF);
    EXPECT_EQ(m.category_class[2], 0);
    EXPECT_EQ(m.class_count, kBayesClassCount);
    EXPECT_EQ(m.c, 3);
    EXPECT_EQ(m.k, 3);
    EXPECT_EQ(m.max_rerank, kBayesDefaultRerank);
    EXPECT_EQ(m.ca[7], 7u);
    EXPECT_FLOAT_EQ(m.s0, 289.0f / 2.0f);
    const uint32_t params[2] = {9, 4};
    EXPECT_EQ(yobl_ocr_bayes_paramset(params), 0);
    EXPECT_EQ(m.k, 3);
    EXPECT_EQ(m.max_rerank, 4);
    // A model loaded again goes to the set that carried the old one.
    ASSERT_EQ(yobl_ocr_init_bayes(ModelFile(dir, kBayesClassCount).c_str(), 2), 0);
    ASSERT_NE(set.bayes_model, nullptr);
    EXPECT_EQ(set.bayes_model->c, 2);
    EXPECT_EQ(set.bayes_model->max_rerank, 4);
    // The classes' log sums follow the vectors now used (2): class 7 has
    // h = 7 s0 / 7, class 0 without counts h = 1.
    const float s0 = set.bayes_model->s0;
    EXPECT_FLOAT_EQ(set.bayes_model->log_sums[7], static_cast<float>(std::log(1.0 + s0) + std::log(2.0 + s0)));
    EXPECT_FLOAT_EQ(set.bayes_model->log_sums[0], static_cast<float>(std::log(2.0) + std::log(3.0)));
    EXPECT_EQ(yobl_ocr_end_bayes(), 0);
    EXPECT_EQ(set.bayes_model, nullptr);
    EXPECT_EQ(set.bayes_switch, 0);
}

}  // namespace
