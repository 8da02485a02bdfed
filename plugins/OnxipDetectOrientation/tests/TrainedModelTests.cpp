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

#include "ocr/tableocr/tests/FormSet.h"

#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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

// A drawn form page as the simulated scanner's window takes it (1656 x
// 2338 at 200 dpi, 2480 x 3507 at 300, a row more in colour, each pixel the
// picture's under it), grey: a colour page as its luminance.
Page ScannedForm(const tabletest::FormSetPage& form) {
    const std::vector<uint8_t> pnm = tabletest::PageNetpbm(form);
    const int32_t w = form.page.w, h = form.page.h, dpi = form.page.style.dpi;
    // The header is two lines for a 1-bit page (magic, size), three for the others (the maximum).
    size_t at = 0;
    for (int32_t lines = form.depth == 1 ? 2 : 3; lines > 0 && at < pnm.size(); ++at) lines -= pnm[at] == '\n';
    const uint8_t* d = pnm.data() + at;
    std::vector<uint8_t> grey(static_cast<size_t>(w) * static_cast<size_t>(h), 255);
    const size_t rowBytes = (static_cast<size_t>(w) + 7) / 8;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
            if (form.depth == 1) grey[i] = (d[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x / 8)] & (0x80 >> (x % 8))) ? 0 : 255;
            else if (form.depth == 8) grey[i] = d[i];
            else grey[i] = static_cast<uint8_t>((77 * d[3 * i] + 150 * d[3 * i + 1] + 29 * d[3 * i + 2] + 128) >> 8);
        }
    Page s(dpi == 200 ? 1656 : 2480, (dpi == 200 ? 2338 : 3507) + (form.depth == 24 ? 1 : 0));
    for (int32_t y = 0; y < s.height; ++y) {
        const int64_t py = std::min<int64_t>(static_cast<int64_t>(y) * h / s.height, h - 1);
        for (int32_t x = 0; x < s.width; ++x) {
            const int64_t px = std::min<int64_t>(static_cast<int64_t>(x) * w / s.width, w - 1);
            s.At(x, y) = grey[static_cast<size_t>(py * w + px)];
        }
    }
    return s;
}

// Form pages whose one candidate line is a cell's block letters with the
// cell's dashed rule under them, touching the letters' feet: read turned,
// the rule's pieces were characters as well, and the one trial gave the
// wrong view by a clear margin (dashed 2158 and 2173 upright turned a half,
// rates 0.109 and 0.149; dashed 2049 turned a quarter set a half turn off).
// With the rule cleared from the crop an upright page comes back upright
// (decided so, or kept as scanned) and the turned one is set upright.
TEST_F(TrainedModels, FormCellsOverADashedRuleKeepTheirDirection) {
    ASSERT_NE(engine_, nullptr);
    ASSERT_EQ(Binarization::LoadOnxHelper(), 0);
    struct Case {
        unsigned seed;
        int32_t turn;  // quarter turns clockwise given to the scanned page
    };
    for (const Case c : {Case{2158, 0}, Case{2173, 0}, Case{2049, 3}}) {
        const tabletest::FormSetPage form = tabletest::MakeFormSetPage(tabletest::FormKind::Dashed, c.seed);
        Page page = orient_test::TurnedPage(ScannedForm(form), c.turn);
        PageDirectionResult r;
        int32_t trials = 0;
        ASSERT_EQ(detect_page_direction(engine_, cascade_, lang_, page.pixels.data(), page.width, page.height,
                                        page.width, form.page.style.dpi, &r, &trials),
                  0);
        const int32_t upright = (4 - c.turn) % 4;
        EXPECT_TRUE(r.direction == upright || (c.turn == 0 && r.direction == -1))
            << "dashed " << c.seed << " turned " << c.turn << ": direction " << r.direction << ", rate " << r.diff_rate;
    }
}

}  // namespace
