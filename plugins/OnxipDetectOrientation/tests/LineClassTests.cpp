// Line classification and the line-class vote: the classifiers on vectors,
// the turned line image, and the vote over lines of a drawn page classified
// through the real features by a nearest-prototype model made of the
// features of known words.
#include "plugins/OnxipDetectOrientation/decision/Stages.h"
#include "plugins/OnxipDetectOrientation/lines/LineClasses.h"
#include "plugins/OnxipDetectOrientation/model/ModelFiles.h"
#include "plugins/OnxipDetectOrientation/tests/DrawnText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orient;
using namespace orient::lines;
using orient_test::Page;
using orient_test::TextDrawer;

void SmallModel(LineDirectionModel& m, int32_t D, int32_t C, int32_t type) {
    m.config[2] = D;
    m.input_dims = m.class_input_dims = D;
    m.class_count = C;
    m.classifier_type = type;
    m.projection_flag = -1;
}

TEST(LineClassifiers, EachTypeOnVectors) {
    const float v[2] = {1.0f, -1.0f};
    // Logistic: classes 1 and 2 have equal outputs above class 0's; the first wins.
    LineDirectionModel lg;
    SmallModel(lg, 2, 3, 1);
    lg.logistic_weights = {0, 0, -1, /**/ 1, 0, 0, /**/ 0, -1, 0};
    EXPECT_EQ(classify_feature_vector(v, lg), 1);
    // Multilayer: 2 -> 2 -> 2, the hidden units copy the inputs, the output
    // unit 1 follows the second input only.
    LineDirectionModel mlp;
    SmallModel(mlp, 2, 2, 2);
    mlp.layer_sizes = {2, 2, 2};
    mlp.layer_weights = {{}, {4, 0, 0, 0, 4, 0}, {1, 0, 0, 0, 1, 0}};
    EXPECT_EQ(classify_feature_vector(v, mlp), 0);
    const float w[2] = {-1.0f, 1.0f};
    EXPECT_EQ(classify_feature_vector(w, mlp), 1);
    // Nearest prototype, through a projection onto (x - 1) + (y + 1).
    LineDirectionModel np;
    SmallModel(np, 2, 2, 0);
    np.class_input_dims = 1;
    np.projection_flag = 1;
    np.projection_dims = 1;
    np.projection_mean = {1.0f, -1.0f};
    np.projection_matrix = {1.0f, 1.0f};
    np.prototypes_per_class = 2;
    np.prototypes = {5.0f, 3.0f, 0.5f, 9.0f};
    EXPECT_EQ(classify_feature_vector(v, np), 1);  // projected 0: nearest 0.5
    np.prototypes = {1e6f, 1e6f, 1e6f, 1e6f};        // every distance 10^12
    EXPECT_EQ(classify_feature_vector(v, np), -1);
    // Another type: class 0. A model whose arrays are short: failure.
    LineDirectionModel other;
    SmallModel(other, 2, 4, 7);
    EXPECT_EQ(classify_feature_vector(v, other), 0);
    lg.logistic_weights.resize(5);
    EXPECT_EQ(classify_feature_vector(v, lg), kClassFailed);
}

TEST(LineClassifiers, VerticalLineImageIsTurned) {
    Page page(40, 300);
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 40; ++x) page.At(x, y) = static_cast<uint8_t>((x * 7 + y) & 0xFF);
    const Region r{5, 50, 14, 249};  // 10 columns, 200 rows
    int32_t w = 0, h = 0;
    std::unique_ptr<uint8_t, decltype(&std::free)> img(extract_line_image(1, r, page.pixels.data(), 40, &w, &h),
                                                       &std::free);
    ASSERT_TRUE(img);
    ASSERT_EQ(w, 200);
    ASSERT_EQ(h, 10);
    for (int32_t k = 0; k < 10; ++k) {
        EXPECT_EQ(img.get()[static_cast<size_t>(k) * 200], page.At(5 + k, 249));      // bottom row first
        EXPECT_EQ(img.get()[static_cast<size_t>(k) * 200 + 199], page.At(5 + k, 50));  // top row last
    }
    img.reset(extract_line_image(0, r, page.pixels.data(), 40, &w, &h));
    ASSERT_EQ(w, 10);
    EXPECT_EQ(img.get()[0], page.At(5, 50));
    TextLineBox b;
    b.field[TextLineBox::kKind] = 2;
    Region out{};
    EXPECT_FALSE(text_line_region(1, 40, 300, b, &out));
}

// A page of words drawn horizontally and vertically; the model's classes
// are the words (prototype 0 the word across, 1 the word down).
class LineClassVote : public ::testing::Test {
protected:
    static constexpr int32_t kS = 2, kW = 1400, kH = 1400, kClasses = 5;
    const std::u32string words[kClasses] = {U"Alpha", U"Bravo", U"Charlie", U"Delta", U"Echo"};

    void SetUp() override {
        TextDrawer latin("DejaVuSans.ttf");
        ASSERT_TRUE(latin.ok());
        // Horizontal word c at (20, 40 + 60 c), vertical word c at (700 + 60 c, 40).
        for (int32_t c = 0; c < kClasses; ++c) {
            latin.Draw(page, 20, 40 + 60 * c, words[c], 24);
            latin.Draw(page, 700 + 60 * c, 40, words[c], 24, true);
        }
        // Both words of a class are repeated lower down at even offsets.
        for (int32_t c = 0; c < kClasses; ++c) {
            latin.Draw(page, 20, 440 + 60 * c, words[c], 24);
            latin.Draw(page, 1000 + 60 * c, 600, words[c], 24, true);
        }
        int32_t words4[18] = {};
        words4[1] = 4;
        words4[2] = 6 + 16 * 3 * 2;
        words4[7] = 4;
        words4[8] = 16;
        words4[9] = 3;
        words4[10] = 2;
        words4[11] = 6;
        std::copy(words4, words4 + 18, model.config);
        SmallModel(model, words4[2], kClasses, 0);
        model.prototypes_per_class = 2;
        for (int32_t c = 0; c < kClasses; ++c)
            for (int32_t kind = 0; kind < 2; ++kind) {
                const TextLineBox b = Line(c, kind, 0);
                Region r{};
                ASSERT_TRUE(text_line_region(kS, kW, kH, b, &r));
                int32_t w = 0, h = 0;
                uint8_t* img = extract_line_image(kind, r, page.pixels.data(), kW, &w, &h);
                float* v = extract_line_features(img, w, h, model);
                model.prototypes.insert(model.prototypes.end(), v, v + model.input_dims);
                std::free(v);
                std::free(img);
            }
    }
    // The reduced box of word c across (kind 0) or down (kind 1), in the
    // first (copy 0) or the second drawing.
    static TextLineBox Line(int32_t c, int32_t kind, int32_t copy) {
        TextLineBox b;
        const int32_t x = kind == 0 ? 20 : (copy ? 1000 : 700) + 60 * c, y = kind == 0 ? (copy ? 440 : 40) + 60 * c
                                                                         : (copy ? 600 : 40);
        const int32_t along = 200, across = 30;
        b.field[0] = x / kS;
        b.field[1] = y / kS;
        b.field[2] = (x + (kind == 0 ? along : across)) / kS;
        b.field[3] = (y + (kind == 0 ? across : along)) / kS;
        b.field[TextLineBox::kKind] = kind;
        b.field[TextLineBox::kClass] = b.field[TextLineBox::kVote] = 99;
        return b;
    }
    int32_t Vote(std::vector<TextLineBox>& lines, std::vector<LineCrop>& crops, int32_t* cls, int32_t* slot) {
        std::vector<LineCrop*> ptrs;
        for (LineCrop& c : crops) ptrs.push_back(&c);
        return vote_line_classes(&model, page.pixels.data(), kW, kH, lines.data(), ptrs.data(),
                                 static_cast<int32_t>(lines.size()), kS, 2, cls, slot);
    }

    Page page{kW, kH};
    LineDirectionModel model;
};

TEST_F(LineClassVote, SlotsOfSpecialClassesAndTheWinner) {
    // d = 2: classes 3 and 4 are special.
    std::vector<TextLineBox> lines = {Line(3, 0, 1), Line(4, 0, 1), Line(4, 1, 1), Line(1, 1, 1), Line(4, 1, 0)};
    std::vector<LineCrop> crops(lines.size());
    for (LineCrop& c : crops) c.score = 1.0f;
    int32_t cls = -1, slot = 77;
    EXPECT_EQ(Vote(lines, crops, &cls, &slot), -1);
    const int32_t want[5][2] = {{3, 0}, {4, 2}, {4, 3}, {1, 0}, {4, 3}};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].field[TextLineBox::kClass], want[i][0]) << i;
        EXPECT_EQ(lines[i].field[TextLineBox::kVote], want[i][1]) << i;
    }
    EXPECT_EQ(cls, 4);
    EXPECT_EQ(slot, 3);
}

TEST_F(LineClassVote, TenLinesAtMostTiesAndNoVotes) {
    // Twelve lines: class 1 across twice, class 4 across twice, a line of
    // score 0, and lines 10 and 11 (class 2) that would win if counted.
    std::vector<TextLineBox> lines = {Line(1, 0, 0), Line(4, 0, 0), Line(2, 0, 0), Line(1, 0, 1), Line(4, 0, 1)};
    while (lines.size() < 10) lines.push_back(Line(0, 0, 0));
    lines.push_back(Line(2, 0, 1));
    lines.push_back(Line(2, 1, 1));
    std::vector<LineCrop> crops(lines.size());
    for (size_t i = 0; i < crops.size(); ++i) crops[i].score = i < 5 || i >= 10 ? 1.0f : 0.0f;
    crops[2].score = 0;
    int32_t cls = -1, slot = 77;
    Vote(lines, crops, &cls, &slot);
    EXPECT_EQ(cls, 1);   // 2 : 2 with (class 4, slot 2): the first wins
    EXPECT_EQ(slot, 77);  // class 1 is not special
    EXPECT_EQ(lines[2].field[TextLineBox::kClass], 99);
    EXPECT_EQ(lines[10].field[TextLineBox::kClass], 99);
    EXPECT_EQ(lines[11].field[TextLineBox::kClass], 99);
    // Nothing votes: class 0.
    for (LineCrop& c : crops) c.score = 0;
    cls = -1;
    Vote(lines, crops, &cls, &slot);
    EXPECT_EQ(cls, 0);
    EXPECT_EQ(slot, 77);
    // Without a model the outputs stay.
    cls = 5;
    EXPECT_EQ(vote_line_classes(nullptr, page.pixels.data(), kW, kH, lines.data(), nullptr, 0, kS, 2, &cls, &slot),
              -1);
    EXPECT_EQ(cls, 5);
}

}  // namespace
