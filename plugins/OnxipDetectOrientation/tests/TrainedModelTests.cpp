// The trained models the build makes (lang_model.dat and model.dat in the
// dic folder), on text drawn in the faces held out of their training: DejaVu
// Serif for Latin and VL Gothic for Japanese. Lines are classed by script,
// the cascade tells text windows from a photo, and whole pages in the four
// orientations come back with the view that makes them upright, decided by
// the real stages and the tree's engine.
#include "plugins/OnxipDetectOrientation/decision/PageDirection.h"
#include "plugins/OnxipDetectOrientation/lines/LineClasses.h"
#include "plugins/OnxipDetectOrientation/lines/LineScoring.h"
#include "plugins/OnxipDetectOrientation/model/ModelFiles.h"
#include "plugins/OnxipDetectOrientation/ocr/OcrBinding.h"
#include "plugins/OnxipDetectOrientation/services/HelperBinding.h"
#include "plugins/OnxipDetectOrientation/tests/DrawnText.h"

#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace orient;
using orient_test::Page;
using orient_test::TextDrawer;

const char* const kSerif = "DejaVuSerif.ttf";

class TrainedModels : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string dic = plat::test::TreeFile(KORVANE_OCR_DIR);
        lang_ = load_lang_model(dic);
        cascade_ = load_model(dic);
        engine_ = ocr_engine_open(dic.c_str());
    }
    static void TearDownTestSuite() {
        ocr_engine_close(engine_);
        delete lang_;
        delete cascade_;
    }
    void SetUp() override {
        ASSERT_NE(lang_, nullptr);
        ASSERT_NE(cascade_, nullptr);
        ASSERT_TRUE(lines::cascade_fits(*cascade_));
    }
    static LineDirectionModel* lang_;
    static TextCascadeModel* cascade_;
    static OcrEngineBinding* engine_;
};
LineDirectionModel* TrainedModels::lang_ = nullptr;
TextCascadeModel* TrainedModels::cascade_ = nullptr;
OcrEngineBinding* TrainedModels::engine_ = nullptr;

// One line of text of px pixels with a margin, horizontal or stacked.
Page DrawLine(TextDrawer& d, const std::u32string& text, int32_t px, bool vertical) {
    const int32_t along = px * static_cast<int32_t>(text.size()) * 6 / 5 + 2 * px;
    Page p(vertical ? px * 2 : along, vertical ? along : px * 2, 240);
    const int32_t end = d.Draw(p, px / 2, px / 2, text, px, vertical, 30);
    Page cut(vertical ? p.width : std::min(p.width, end + px / 2), vertical ? std::min(p.height, end + px / 2) : p.height);
    for (int32_t y = 0; y < cut.height; ++y)
        for (int32_t x = 0; x < cut.width; ++x) cut.At(x, y) = p.At(x, y);
    return cut;
}

TEST_F(TrainedModels, HeldOutLinesAreClassedByScript) {
    TextDrawer serif(kSerif), gothic(KORVANE_HELD_OUT_JAPANESE_FACE);
    ASSERT_TRUE(serif.ok() && gothic.ok());
    struct Case {
        TextDrawer* face;
        std::u32string text;
        bool vertical;
        int32_t expected;  // 1 Japanese, 2 Latin
    };
    const Case cases[] = {
        {&serif, U"Minutes of the annual meeting of members", false, 2},
        {&serif, U"please quote the invoice number 4471", false, 2},
        {&gothic, U"春の朝は空が明るく川の水は静か", false, 1},
        {&gothic, U"新しい本を買いました", true, 1},
    };
    for (const Case& c : cases)
        for (int32_t px : {18, 30, 44})
            for (bool half : {false, true}) {
                Page line = DrawLine(*c.face, c.text, px, c.vertical);
                // The plug-in turns a vertical line clockwise to run left to right.
                if (c.vertical) line = orient_test::TurnedPage(line, 1);
                if (half) line = orient_test::TurnedPage(line, 2);
                EXPECT_EQ(lines::classify_line_image(line.pixels.data(), line.width, line.height, *lang_), c.expected)
                    << static_cast<int>(c.text[0]) << " px " << px << " half " << half;
            }
    Page photo(600, 50);
    photo.Photo(0, 0, 600, 50);
    EXPECT_EQ(lines::classify_line_image(photo.pixels.data(), photo.width, photo.height, *lang_), 0);
}

TEST_F(TrainedModels, CascadeTellsTextWindowsFromAPhoto) {
    TextDrawer serif(kSerif);
    ASSERT_TRUE(serif.ok());
    auto windowsAbove = [&](const Page& p, int32_t* count) {
        lines::PageBox box{0, p.height / 6, p.width - 1, p.height - 1 - p.height / 6};
        uint8_t* img = nullptr;
        int32_t N = 0, rows = 0;
        EXPECT_GT(lines::normalize_line_height(box, p.pixels.data(), &img, &N, &rows, p.width, p.height, 0), 0.0f);
        std::vector<lines::WindowRecord> w;
        float contrast = 0;
        EXPECT_TRUE(lines::classify_line_windows(*cascade_, img, N, rows, &w, count, &contrast));
        std::free(img);
        int32_t above = 0;
        for (const auto& r : w) above += r.output > 0.5f;
        return above;
    };
    int32_t count = 0;
    const Page text = DrawLine(serif, U"The committee approved the budget for the coming year", 30, false);
    const int32_t textAbove = windowsAbove(text, &count);
    EXPECT_GT(count, 10);
    EXPECT_GE(textAbove * 10, count * 8);  // most windows of text pass
    Page photo(1500, 60);
    photo.Photo(0, 0, 1500, 60);
    EXPECT_LE(windowsAbove(photo, &count) * 10, count);  // few of a photo do
}

// Pages drawn at 300 dpi (10 pt text is about 40 px) in held-out faces.
Page LatinPage(int32_t columns, bool photo, int32_t lineCount) {
    TextDrawer serif(kSerif);
    Page p(1240, 1754);
    if (columns == 1) {
        orient_test::DrawColumn(serif, p, 120, 1120, 150, lineCount, 36);
    } else {
        orient_test::DrawColumn(serif, p, 100, 600, 150, lineCount, 34);
        orient_test::DrawColumn(serif, p, 660, 1160, 150, photo ? lineCount / 2 : lineCount, 34, 7);
    }
    if (photo) p.Photo(660, 900, 500, 600);
    return p;
}

Page JapanesePage(bool vertical) {
    TextDrawer gothic(KORVANE_HELD_OUT_JAPANESE_FACE);
    Page p(1240, 1754);
    if (vertical) {
        orient_test::DrawVerticalColumns(gothic, p, 1120, 150, 1600, 12, 40);
    } else {
        for (int32_t i = 0; i < 16; ++i)
            gothic.Draw(p, 120, 150 + i * 64, orient_test::kJapanese.substr((static_cast<size_t>(i) * 7) % 30), 40,
                        false, 25, 1120);
    }
    return p;
}

// One held-out page per test (so that they run side by side), each turned
// by 0, 90, 180 and 270 degrees.
class HeldOutPage : public TrainedModels, public ::testing::WithParamInterface<int> {};

TEST_P(HeldOutPage, InFourOrientationsComesBackUpright) {
    ASSERT_NE(engine_, nullptr);
    ASSERT_EQ(Binarization::LoadOnxHelper(), 0);
    const char* const names[] = {"latin one column", "latin two columns with a photo", "latin few lines",
                                 "japanese vertical", "japanese horizontal"};
    const int k = GetParam();
    const Page upright = k == 0   ? LatinPage(1, false, 20)
                         : k == 1 ? LatinPage(2, true, 20)
                         : k == 2 ? LatinPage(1, false, 3)
                                  : JapanesePage(k == 3);
    for (int32_t t = 0; t < 4; ++t) {
        Page page = orient_test::TurnedPage(upright, t);
        PageDirectionResult r;
        int32_t trials = 0;
        ASSERT_EQ(detect_page_direction(engine_, cascade_, lang_, page.pixels.data(), page.width, page.height,
                                        page.width, 300, &r, &trials),
                  0)
            << names[k];
        EXPECT_EQ(r.direction, (4 - t) % 4) << names[k] << " turned " << t;
        EXPECT_LT(r.confidence, 10000) << names[k] << " turned " << t;
    }
}
INSTANTIATE_TEST_SUITE_P(Pages, HeldOutPage, ::testing::Range(0, 5));

}  // namespace
