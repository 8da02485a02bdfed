// The orientation trial: the ranking of view scores, the stripe test, the
// rejections before recognition, and lines drawn with FreeType recognised
// by the tree's OCR engine in their turned views.
#include "plugins/OnxipDetectOrientation/decision/Stages.h"
#include "plugins/OnxipDetectOrientation/lines/DirectionTrials.h"
#include "plugins/OnxipDetectOrientation/ocr/OcrBinding.h"
#include "plugins/OnxipDetectOrientation/decision/PageDirection.h"
#include "plugins/OnxipDetectOrientation/model/ModelFiles.h"
#include "plugins/OnxipDetectOrientation/services/HelperBinding.h"
#include "plugins/OnxipDetectOrientation/tests/DrawnText.h"
#include "plugins/OnxipDetectOrientation/tests/ModelWriter.h"

#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using namespace orient;
using orient_test::Page;
using orient_test::TextDrawer;

TEST(DirectionTrial, RankingOfViewScores) {
    const float s[4] = {50.0f, 40.0f, 60.0f, 44.0f};
    int32_t best = -1, second = -1;
    float x = -1;
    rank_direction_scores(s, &best, &second, &x);
    EXPECT_EQ(best, 1);
    EXPECT_EQ(second, 3);
    EXPECT_FLOAT_EQ(x, 0.1f);
    const float tie[4] = {10000.0f, 30.0f, 10000.0f, 30.0f};
    rank_direction_scores(tie, &best, &second, &x);
    EXPECT_EQ(best, 1);  // equal scores keep their order
    EXPECT_EQ(second, 3);
    const float zero[4] = {0.0f, 5.0f, 6.0f, 7.0f};
    best = second = 9;
    rank_direction_scores(zero, &best, &second, &x);
    EXPECT_EQ(best, 9);
    EXPECT_EQ(second, 9);
    EXPECT_EQ(x, 0.0f);
}

TEST(DirectionTrial, StripedLines) {
    // Dark bars two pixels apart (narrow, tall gaps) against a text line.
    Page page(400, 100);
    for (int32_t x = 10; x < 390; x += 3) page.Box(x, 10, 1, 40, 20);
    TextDrawer latin("DejaVuSans.ttf");
    ASSERT_TRUE(latin.ok());
    latin.Draw(page, 10, 60, U"Plain text here", 24);
    TextLineBox bars, text;
    bars.field[0] = 5, bars.field[1] = 5, bars.field[2] = 195, bars.field[3] = 24;  // factor 2
    text.field[0] = 5, text.field[1] = 29, text.field[2] = 120, text.field[3] = 47;
    EXPECT_EQ(is_striped_line(0, bars, 2, page.pixels.data(), 400), 1);
    EXPECT_EQ(is_striped_line(0, text, 2, page.pixels.data(), 400), 0);
    EXPECT_EQ(is_striped_line(2, bars, 2, page.pixels.data(), 400), 0);
}

// A candidate made from a grey line: its binary crop by a fixed threshold.
struct Candidate {
    TextLineBox box;
    LineCrop crop;
    std::vector<uint8_t> binary;
    Candidate(const Page& line, int32_t kind, float score) {
        binary = line.Binary();
        crop.width = line.width;
        crop.height = line.height;
        crop.binary = binary.data();
        crop.vertical = kind;
        crop.score = score;
        box.field[TextLineBox::kKind] = kind;
        // A box on a blank page, so that the stripe test passes it.
        box.field[0] = 0, box.field[1] = 0, box.field[2] = 10, box.field[3] = 5;
    }
};

struct TrialRun {
    int32_t status, direction = 7, confidence = -7, trials = -7, remaining;
    float rate = -7;
};
TrialRun RunTrials(std::vector<Candidate>& c, const OcrEngineBinding* engine, int32_t remaining = 10) {
    static const Page blank(64, 64);
    std::vector<TextLineBox> boxes;
    std::vector<LineCrop*> crops;
    for (Candidate& k : c) {
        boxes.push_back(k.box);
        crops.push_back(&k.crop);
    }
    TrialRun r{};
    r.remaining = remaining;
    r.status = run_direction_trials(boxes.data(), crops.data(), blank.pixels.data(), 64, 1,
                                    static_cast<int32_t>(c.size()), &r.remaining, 2, engine, &r.direction,
                                    &r.confidence, &r.rate, &r.trials);
    return r;
}

TEST(DirectionTrial, NothingToTryAndRejections) {
    std::vector<Candidate> none;
    TrialRun r = RunTrials(none, nullptr);
    EXPECT_EQ(r.status, kTrialNoVote);
    EXPECT_EQ(r.direction, -1);
    EXPECT_EQ(r.trials, 0);
    // A candidate of score 0 is passed over without a rejection; one whose
    // only component spans more than half the longer side is rejected.
    Page bar(200, 30);
    bar.Box(10, 10, 150, 10, 10);
    std::vector<Candidate> c;
    c.emplace_back(bar, 0, 0.0f);
    c.emplace_back(bar, 0, 1.0f);
    c.emplace_back(Page(200, 30), 0, 1.0f);  // no ink: rejected too
    r = RunTrials(c, nullptr);
    EXPECT_EQ(r.status, kTrialNoVote);
    EXPECT_EQ(r.remaining, 8);
    EXPECT_EQ(r.direction, -1);
}

class DirectionTrialEngine : public ::testing::Test {
protected:
    void SetUp() override {
        engine = ocr_engine_open(plat::test::TreeFile(KORVANE_OCR_DIR).c_str());
        ASSERT_NE(engine, nullptr);
    }
    void TearDown() override { ocr_engine_close(engine); }
    OcrEngineBinding* engine = nullptr;
};

// A line of text and the same line turned a half turn.
Page Line(const std::u32string& text, bool turned) {
    TextDrawer latin("DejaVuSans.ttf");
    Page line(560, 44, 255);
    latin.Draw(line, 6, 6, text, 28, false, 0);
    if (turned) std::reverse(line.pixels.begin(), line.pixels.end());
    return line;
}

TEST_F(DirectionTrialEngine, UprightAndTurnedLinesDecideTheirView) {
    for (bool turned : {false, true}) {
        std::vector<Candidate> c;
        c.emplace_back(Line(U"The quick brown fox jumps over", turned), 0, 1.0f);
        c.emplace_back(Line(U"seven wizards quietly judge", turned), 0, 1.0f);
        c.emplace_back(Line(U"a jovial mover packs my box", turned), 0, 1.0f);
        const TrialRun r = RunTrials(c, engine);
        ASSERT_EQ(r.status, 0) << turned;
        EXPECT_EQ(r.direction, turned ? 2 : 0);
        EXPECT_GE(r.trials, 1);
        EXPECT_GT(r.confidence, 0);
        EXPECT_LT(r.confidence, 10000);
        EXPECT_GT(r.rate, 0.0f);
    }
}

// The whole decision over the real stages and the tree's engine, with a
// cascade that passes every window with contrast and a line-direction model
// whose classes are all ordinary (so that the trials decide): pages of text
// turned by 0, 90, 180 and 270 degrees come back with the view that makes
// them upright.
TEST_F(DirectionTrialEngine, DrawnPagesInFourOrientations) {
    ASSERT_EQ(Binarization::LoadOnxHelper(), 0);
    const auto dir = std::filesystem::path(plat::test::MakeTempDir("cascade"));
    std::ofstream(dir / "model.dat", std::ios::binary) << orient_test::CascadeModel(12, 14, {{{0, 0.05f, -1, -3}}});
    std::unique_ptr<TextCascadeModel> cascade(load_model(dir.string()));
    ASSERT_TRUE(cascade);
    LineDirectionModel lang;
    lang.config[1] = 4;
    lang.config[2] = lang.input_dims = lang.class_input_dims = 6 + 16 * 3 * 2;
    lang.config[7] = 4, lang.config[8] = 16, lang.config[9] = 3, lang.config[10] = 2, lang.config[11] = 6;
    lang.class_count = 3;
    lang.classifier_type = 1;
    lang.logistic_weights.assign(static_cast<size_t>(3 * (lang.input_dims + 1)), 0.0f);

    TextDrawer latin("DejaVuSans.ttf"), japanese(orient_test::kJapaneseFace);
    ASSERT_TRUE(latin.ok() && japanese.ok());
    // Latin in two columns with a photo-like area, and Japanese written in
    // vertical columns.
    Page latinPage(1000, 1000), japanesePage(1000, 1000);
    orient_test::DrawColumn(latin, latinPage, 60, 470, 60, 14, 30);
    orient_test::DrawColumn(latin, latinPage, 530, 940, 60, 8, 30, 5);
    latinPage.Photo(530, 520, 400, 400);
    orient_test::DrawVerticalColumns(japanese, japanesePage, 940, 60, 940, 10, 34);
    for (int32_t k = 0; k < 8; ++k) {
        const int32_t t = k % 4;
        Page page = orient_test::TurnedPage(k < 4 ? latinPage : japanesePage, t);
        PageDirectionResult r;
        int32_t trials = 0;
        ASSERT_EQ(detect_page_direction(engine, cascade.get(), &lang, page.pixels.data(), page.width, page.height,
                                        page.width, 300, &r, &trials),
                  0);
        EXPECT_EQ(r.direction, (4 - t) % 4) << "page " << k / 4 << " turned " << t;
        EXPECT_GT(trials, 0);
        EXPECT_LT(r.confidence, 10000) << t;
        EXPECT_GT(r.diff_rate, 0.0f) << t;
    }
}

}  // namespace
