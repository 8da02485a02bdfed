// The two model readers on files the test writes: every layout the formats
// allow is read into its record, and every malformed form (short, with
// impossible counts, with bytes to spare, with random damage) is refused
// without a crash.
#include "plugins/OnxipDetectOrientation/lines/LineScoring.h"
#include "plugins/OnxipDetectOrientation/lines/LineStages.h"
#include "plugins/OnxipDetectOrientation/model/ModelFiles.h"
#include "plugins/OnxipDetectOrientation/tests/ModelWriter.h"

#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>

namespace {

using namespace orient;
using orient_test::CascadeModel;
using orient_test::LangModel;
using orient_test::NodeSpec;

class ModelFiles : public ::testing::Test {
protected:
    std::string dir = plat::test::MakeTempDir("models");
    void Write(const char* name, const std::string& bytes) { ASSERT_TRUE(plat::test::WriteFile(dir + "/" + name, bytes)); }
    std::unique_ptr<LineDirectionModel> Lang(const std::string& bytes) {
        Write("lang_model.dat", bytes);
        return std::unique_ptr<LineDirectionModel>(load_lang_model(dir));
    }
    std::unique_ptr<TextCascadeModel> Cascade(const std::string& bytes) {
        Write("model.dat", bytes);
        return std::unique_ptr<TextCascadeModel>(load_model(dir));
    }
};

TEST_F(ModelFiles, LineDirectionLayouts) {
    struct Case {
        const char* name;
        int32_t type, flag, P;
        std::vector<int32_t> layers;
        size_t hidden;  // hidden layers with scratch space
    } cases[] = {
        {"no projection, one weight block", 2, -1, 0, {}, 0},
        {"projection read, not applied", 2, 0, 3, {}, 0},
        {"projection applied, hidden layer", 2, 1, 3, {3, 6, 5}, 1},
        {"logistic", 1, -1, 0, {}, 0},
        {"prototypes", 0, 1, 2, {}, 0},
        {"other type: nothing after the projection", 5, 0, 2, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = Lang(LangModel(8, 5, c.type, c.flag, c.P, c.layers));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->feature_length(), 8);
        EXPECT_EQ(m->input_dims, 8);
        EXPECT_EQ(m->class_count, 5);
        EXPECT_EQ(m->classifier_type, c.type);
        EXPECT_EQ(m->projection_mean.size(), c.flag >= 0 ? 8u : 0u);
        EXPECT_EQ(m->projection_matrix.size(), c.flag >= 0 ? static_cast<size_t>(c.P) * 8 : 0u);
        if (c.flag >= 0) {
            EXPECT_EQ(m->projection_matrix.back(), 1.0f + static_cast<float>(c.P * 8 - 1));
        }
        if (c.type == 2) {
            const std::vector<int32_t> sizes = c.layers.empty() ? std::vector<int32_t>{c.flag > 0 ? c.P : 8, 5} : c.layers;
            EXPECT_EQ(m->layer_sizes, sizes);
            EXPECT_EQ(m->layer_weights[1].size(), static_cast<size_t>(sizes[1] * (sizes[0] + 1)));
            EXPECT_EQ(m->class_outputs.size(), 5u);
            size_t hidden = 0;
            for (const auto& l : m->layer_outputs) hidden += !l.empty();
            EXPECT_EQ(hidden, c.hidden);
        }
        if (c.type == 1) {
            EXPECT_EQ(m->logistic_weights.size(), 5u * 9u);
            EXPECT_EQ(m->class_outputs.size(), 5u);
        }
        if (c.type == 0) {
            EXPECT_EQ(m->prototypes_per_class, 3);
            EXPECT_EQ(m->prototypes.size(), 5u * 3u * 2u);
            EXPECT_EQ(m->prototypes.back(), 4.0f + 29.0f);
        }
    }
}

TEST_F(ModelFiles, CascadeIsReadStageByStage) {
    auto m = Cascade(CascadeModel(24, 12, {{{0, 0.5f, -1, -2}}, {{1, 2.0f, -3, 0}, {0, 1.0f, 0, -1}}}));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->window_width, 24);
    EXPECT_EQ(m->window_height, 12);
    ASSERT_EQ(m->stages.size(), 2u);
    const CascadeStage& s = m->stages[1];
    ASSERT_EQ(s.features.size(), 2u);
    EXPECT_EQ(s.features[1].x, 1);
    EXPECT_EQ(s.features[1].height, 5);
    EXPECT_EQ(s.features[1].image_index, 1);
    EXPECT_EQ(s.features[1].array2, (std::vector<int32_t>{9, 10}));
    ASSERT_EQ(s.nodes.size(), 2u);
    EXPECT_FLOAT_EQ(s.stage_threshold, 0.1f);
    EXPECT_FLOAT_EQ(s.pass_output, 0.9f);
    EXPECT_FLOAT_EQ(s.reject_output, -1.0f);
    // The walk starts at the last node: feature 0 below 1.0 goes to node 0;
    // there feature 1 below 2.0 ends at leaf 3.
    const float values[2] = {0.5f, 1.5f};
    EXPECT_FLOAT_EQ(cascade_stage_output(s, values), 0.75f);
    const float high[2] = {5.0f, 1.5f};
    EXPECT_FLOAT_EQ(cascade_stage_output(s, high), 0.25f);  // leaf 1
}

TEST_F(ModelFiles, MissingShortAndImpossibleFilesAreRefused) {
    EXPECT_EQ(load_lang_model(dir), nullptr);  // no file
    EXPECT_EQ(load_model(dir), nullptr);
    const std::string lang = LangModel(8, 5, 2, 1, 3, {3, 6, 5});
    const std::string cascade = CascadeModel(24, 12, {{{0, 0.5f, -1, -2}}, {{1, 2.0f, -3, 0}, {0, 1.0f, 0, -1}}});
    // Every shorter file, and one with a word to spare.
    for (size_t n = 0; n < lang.size(); n += 4) EXPECT_EQ(Lang(lang.substr(0, n)), nullptr) << n;
    for (size_t n = 0; n < cascade.size(); n += 4) EXPECT_EQ(Cascade(cascade.substr(0, n)), nullptr) << n;
    EXPECT_EQ(Lang(lang + std::string(4, '\0')), nullptr);
    EXPECT_EQ(Cascade(cascade + std::string(4, '\0')), nullptr);
    // Counts that do not fit the file or the model.
    EXPECT_EQ(Lang(LangModel(8, 5, 2, -1, 0, {7, 5})), nullptr);   // first layer is not D
    EXPECT_EQ(Lang(LangModel(8, 5, 2, -1, 0, {8, 4})), nullptr);   // last layer is not C
    EXPECT_EQ(Lang(LangModel(8, 5, 2, -1, 0, {8})), nullptr);      // a single layer
    for (int32_t type : {0, 1}) {
        SCOPED_TRACE(type);
        // Blocks sized for the 2 projected features, while the projection
        // is only read: the classifier would see the 8 raw ones.
        std::string seen = LangModel(8, 5, type, 1, 2);
        const int32_t readOnly = 0;
        std::memcpy(seen.data() + 22 * 4, &readOnly, 4);
        EXPECT_EQ(Lang(seen), nullptr);
    }
    std::string length = LangModel(8, 5, 2, -1);
    const int32_t other = 7;  // configured feature length other than D
    std::memcpy(length.data() + 2 * 4, &other, 4);
    EXPECT_EQ(Lang(length), nullptr);
    EXPECT_EQ(Cascade(CascadeModel(24, 12, {{{2, 0.5f, -1, -2}}})), nullptr);  // no feature 2
    EXPECT_EQ(Cascade(CascadeModel(24, 12, {{{0, 0.5f, -4, -2}}})), nullptr);  // no leaf 4
    EXPECT_EQ(Cascade(CascadeModel(24, 12, {{{0, 0.5f, 1, -2}}})), nullptr);   // no node 1
    EXPECT_EQ(Cascade(CascadeModel(24, 12, {})), nullptr);                     // no stage
    std::string huge = lang;
    const int32_t big = 0x40000000;
    std::memcpy(huge.data() + 18 * 4, &big, 4);  // D
    EXPECT_EQ(Lang(huge), nullptr);
}

// The feature configuration of a line-direction model is part of what is
// checked: counts outside their ranges, or floats that do not fit the
// feature length, refuse the file (a stroke-crossing count of -1 once made
// the direction codes be written before the vector). The features of such a
// configuration stay zero when the routine is called on its own.
TEST_F(ModelFiles, FeatureConfigurationsOutsideTheirRangesAreRefused) {
    // Type 4 as the trained model has it: 8 crossing bins, then 16 codes in
    // 3 bands at 2 scales: 104 floats.
    auto model = [](std::initializer_list<std::pair<int, int32_t>> words, int32_t D = 104) {
        std::string bytes = LangModel(D, 5, 2, -1);
        auto set = [&bytes](int word, int32_t v) { std::memcpy(bytes.data() + word * 4, &v, 4); };
        set(1, 4), set(8, 16), set(9, 3), set(10, 2), set(11, 8);
        for (const auto& [word, v] : words) set(word, v);
        return bytes;
    };
    EXPECT_NE(Lang(model({})), nullptr);
    auto bits = [](float f) {
        int32_t v = 0;
        std::memcpy(&v, &f, 4);
        return v;
    };
    const struct {
        const char* what;
        std::initializer_list<std::pair<int, int32_t>> words;
        int32_t D;
    } refused[] = {
        {"crossing bins -1", {{11, -1}}, 104},
        {"crossing bins 0", {{11, 0}}, 104},
        {"crossing bins INT32_MAX", {{11, 0x7FFFFFFF}}, 104},
        {"four code scales", {{10, 4}}, 104},
        {"25 code bands", {{9, 25}}, 104},
        {"17 code values", {{8, 17}}, 104},
        {"code values -1", {{8, -1}}, 104},
        {"more floats than the vector", {{11, 9}}, 104},
        {"pair directions 0", {{1, 5}, {7, 0}, {8, 4}}, 104},
        {"pair directions 5", {{1, 5}, {7, 5}, {8, 4}}, 200},
        {"run unit 0", {{1, 7}, {12, 4}, {14, 4}, {16, 0}}, 16},
        {"run unit NaN", {{1, 7}, {12, 4}, {14, 4}, {16, bits(std::numeric_limits<float>::quiet_NaN())}}, 16},
        {"run unit infinite", {{1, 8}, {12, 4}, {15, 4}, {17, bits(std::numeric_limits<float>::infinity())}}, 16},
        {"profile bands 25", {{1, 1}, {12, 25}}, 104},
        {"moment orders -1", {{1, 6}, {12, 4}, {13, -1}}, 104},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const std::string bytes = model(c.words, c.D);
        EXPECT_EQ(Lang(bytes), nullptr);
        // The routine alone: a vector of zeros, nothing written outside it.
        int32_t words[18];
        std::memcpy(words, bytes.data(), sizeof words);
        const lines::FeatureConfig config = lines::feature_config(words);
        EXPECT_FALSE(lines::feature_config_fits(config));
        std::vector<uint8_t> line(60 * 200, 255);
        for (int y = 20; y < 40; ++y)
            for (int x = 10; x < 190; x += 12) line[static_cast<size_t>(y) * 200 + x] = line[static_cast<size_t>(y) * 200 + x + 1] = 0;
        float* v = lines::extract_line_features(line.data(), 200, 60, config);
        ASSERT_NE(v, nullptr);
        for (int32_t i = 0; i < c.D; ++i) EXPECT_EQ(v[i], 0.0f) << i;
        std::free(v);
    }
    // A type without features (other than 0-9) fits and reads.
    EXPECT_NE(Lang(model({{1, 12}})), nullptr);
}

// Feature rectangles are checked in 64 bits: a field near the 32-bit limit
// does not wrap round into the window.
TEST_F(ModelFiles, CascadeRectanglesOutsideTheWindowAreRefused) {
    const std::string cascade = CascadeModel(24, 12, {{{0, 0.5f, -1, -2}}});
    ASSERT_NE(Cascade(cascade), nullptr);
    // The first feature's x, y, width and height (words 8 to 11 of the file).
    for (int word = 8; word <= 11; ++word)
        for (int32_t v : {0x7FFFFFFF, -1, 25}) {
            SCOPED_TRACE(std::to_string(word) + " " + std::to_string(v));
            std::string c = cascade;
            std::memcpy(c.data() + word * 4, &v, 4);
            EXPECT_EQ(Cascade(c), nullptr);
        }
    // A stage of five features.
    std::string five = cascade;
    const int32_t count = 5;
    std::memcpy(five.data() + 5 * 4, &count, 4);
    EXPECT_EQ(Cascade(five), nullptr);
    // The scoring's own check, in 64 bits too.
    std::unique_ptr<TextCascadeModel> m = Cascade(cascade);
    ASSERT_NE(m, nullptr);
    m->stages[0].features[0].x = 0x7FFFFFFF;
    EXPECT_FALSE(lines::cascade_fits(*m));
}

// The fuzz target's seeds are whole models, so that its mutations start
// from files the readers accept.
TEST_F(ModelFiles, FuzzSeedsAreReadWhole) {
    int seeds = 0;
    for (const auto& e : std::filesystem::directory_iterator(ORIENT_FUZZ_CORPUS)) {
        SCOPED_TRACE(e.path().string());
        const std::string bytes = plat::test::ReadFile(e.path().string());
        ASSERT_FALSE(bytes.empty());
        if (bytes[0] & 1) EXPECT_NE(Cascade(bytes.substr(1)), nullptr);
        else EXPECT_NE(Lang(bytes.substr(1)), nullptr);
        ++seeds;
    }
    EXPECT_GE(seeds, 4);
}

// Random damage to valid files: each damaged file is refused or read into a
// record whose arrays hold what its counts say; nothing crashes or hangs.
TEST_F(ModelFiles, DamagedFilesAreRefusedOrConsistent) {
    const std::string lang = LangModel(8, 5, 2, 1, 3, {3, 6, 5});
    const std::string cascade = CascadeModel(24, 12, {{{0, 0.5f, -1, -2}}, {{1, 2.0f, -3, 0}, {0, 1.0f, 0, -1}}});
    std::mt19937 rng(118);
    const int32_t values[] = {-1, 0, 1, 2, 3, 7, 255, 0x7FFFFFFF, INT32_MIN, 0x10000};
    for (int round = 0; round < 300; ++round) {
        std::string l = lang, c = cascade;
        for (std::string* s : {&l, &c}) {
            const size_t word = rng() % (s->size() / 4);
            const int32_t v = values[rng() % std::size(values)];
            std::memcpy(s->data() + word * 4, &v, 4);
        }
        if (auto m = Lang(l)) {
            EXPECT_EQ(m->projection_mean.size(), m->projection_flag >= 0 ? static_cast<size_t>(m->input_dims) : 0u);
            EXPECT_EQ(m->input_dims, m->feature_length());
            if (m->classifier_type == 1) {
                EXPECT_EQ(m->logistic_weights.size(),
                          static_cast<size_t>(m->class_count) * static_cast<size_t>(m->class_input_dims + 1));
            }
            if (m->classifier_type == 2) {
                EXPECT_EQ(m->layer_sizes.back(), m->class_count);
                for (size_t i = 1; i < m->layer_sizes.size(); ++i)
                    EXPECT_EQ(m->layer_weights[i].size(),
                              static_cast<size_t>(m->layer_sizes[i]) * static_cast<size_t>(m->layer_sizes[i - 1] + 1));
            }
        }
        if (auto m = Cascade(c)) {
            for (const CascadeStage& s : m->stages) {
                std::vector<float> v(s.features.size(), 0.0f);
                const float out = cascade_stage_output(s, v.data());
                (void)out;
                for (const CascadeNode& n : s.nodes) EXPECT_LT(static_cast<size_t>(n.feature_index), s.features.size());
            }
        }
    }
}

}  // namespace
