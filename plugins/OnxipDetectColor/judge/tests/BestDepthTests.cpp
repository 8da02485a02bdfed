// The best-depth judgement on drawn pages whose content is known, and the
// colour test's rules on small reduced images.
#include "plugins/OnxipDetectColor/judge/BestDepth.h"
#include "plugins/OnxipDetectColor/judge/JudgeImages.h"
#include "plugins/OnxipDetectColor/judge/tests/DrawnPage.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using judge::OwnedImage;

// A 100 x 100 mm page at 200 dpi: the colour test looks at it at 50 dpi,
// the grey test at 100 dpi.
struct Case {
    const char* name;
    std::function<void(drawn::Page&)> draw;
    bool withGrey;
    int32_t sensitivity;
    int32_t answer;
};

TEST(BestDepth, DrawnPagesNeedTheirDepth) {
    const Case cases[] = {
        {"blank", [](drawn::Page&) {}, true, 0, 1},
        {"black text only", [](drawn::Page& p) { p.Text(10, 10, 80, 12); }, true, 0, 1},
        {"grey gradient", [](drawn::Page& p) { p.Gradient(20, 20, 40, 60, 60, 200); }, true, 0, 8},
        {"mid-grey box", [](drawn::Page& p) { p.Grey(30, 30, 20, 30, 120); }, true, 0, 8},
        {"solid black box", [](drawn::Page& p) { p.Grey(30, 30, 20, 30, 0); }, true, 0, 1},
        {"screened dark box",  // stripes of 1 mm, 30 and 80
         [](drawn::Page& p) {
             for (int32_t x = p.Px(30), i = 0; x < p.Px(50); x += 8, ++i) {
                 const uint8_t v = i % 2 ? 30 : 80;
                 p.BoxPx(x, p.Px(30), 8, p.Px(30), v, v, v);
             }
         },
         true, 0, 8},
        {"8 mm dark square", [](drawn::Page& p) { p.Grey(40, 40, 8, 8, 100); }, true, 0, 1},
        {"grey only in the 4 mm margin", [](drawn::Page& p) { p.Grey(0, 10, 3.5, 80, 120); }, true, 0, 1},
        {"text and a colour patch", [](drawn::Page& p) { p.Text(10, 10, 80, 3); p.Box(40, 60, 5, 5, 200, 40, 40); },
         true, 0, 24},
        // Spread of the patch against the threshold of sensitivity 0 (30).
        {"patch spread 31", [](drawn::Page& p) { p.Box(40, 40, 6, 6, 200, 169, 169); }, false, 0, 24},
        {"patch spread 29", [](drawn::Page& p) { p.Box(40, 40, 6, 6, 200, 171, 171); }, false, 0, 1},
        // Sensitivity 7 lowers the threshold to 10.
        {"patch spread 12, sensitivity 7", [](drawn::Page& p) { p.Box(40, 40, 6, 6, 200, 188, 188); }, false, 7, 24},
        {"no colour, no grey image", [](drawn::Page& p) { p.Grey(30, 30, 20, 30, 120); }, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawn::Page page(100, 100, 200);
        c.draw(page);
        std::vector<uint8_t> greyPixels;
        const Tz4ImageInfo colour = page.Colour();
        const Tz4ImageInfo grey = page.MakeGrey(greyPixels);
        const int32_t greyOptions[5] = {};
        const int32_t colourOptions[4] = {0, c.sensitivity, 0, 0};
        EXPECT_EQ(judge::Tz4GetBestDepthEx2(&colour, c.withGrey ? &grey : nullptr, greyOptions, colourOptions),
                  c.answer);
    }
}

// Below 50 dpi the grey test's half-size image has no margins and below
// 25 dpi the colour test has none: the pages are judged all the same.
TEST(BestDepth, VeryLowResolutions) {
    for (int32_t dpi : {20, 40}) {
        SCOPED_TRACE(dpi);
        drawn::Page page(200, 200, dpi);
        page.Grey(25, 25, 150, 150, 120);
        std::vector<uint8_t> greyPixels;
        const Tz4ImageInfo colour = page.Colour();
        const Tz4ImageInfo grey = page.MakeGrey(greyPixels);
        const int32_t options[5] = {};
        EXPECT_EQ(judge::Tz4GetBestDepthEx2(&colour, &grey, options, options), 8);
        page.Box(60, 60, 80, 80, 250, 0, 0);
        const Tz4ImageInfo red = page.Colour();
        EXPECT_EQ(judge::Tz4GetBestDepthEx2(&red, nullptr, options, options), 24);
    }
}

TEST(BestDepth, WrongDepthAndTheSensitivityTable) {
    drawn::Page page(20, 20, 200);
    std::vector<uint8_t> greyPixels;
    const Tz4ImageInfo grey = page.MakeGrey(greyPixels);
    const int32_t options[4] = {};
    EXPECT_EQ(judge::Tz4GetBestDepthEx2(&grey, nullptr, options, options), judge::kWrongDepth);
    const Tz4ImageInfo colour = page.Colour();
    EXPECT_EQ(judge::Tz4GetBestDepthEx2(&colour, &colour, options, options), judge::kWrongDepth);
    EXPECT_EQ(judge::SensitivityOf(-7).threshold, 45);
    EXPECT_EQ(judge::SensitivityOf(-7).patchSide, 40);
    EXPECT_EQ(judge::SensitivityOf(0).threshold, 30);
    EXPECT_EQ(judge::SensitivityOf(7).threshold, 10);
    EXPECT_EQ(judge::SensitivityOf(7).patchSide, 2);
}

// A 96 dpi image is not reduced: what is drawn is what the mask sees.
class ColourRules : public ::testing::Test {
protected:
    // 200 x 200 pixels of white; margins of 4 x (96 / 25) = 12 pixels.
    drawn::Page page{200 * 25.4 / 96 + 0.01, 200 * 25.4 / 96 + 0.01, 96};
    int32_t Judge(int32_t threshold, int32_t patch, int32_t mode = 0) {
        int32_t answer = 0;
        const Tz4ImageInfo colour = page.Colour();
        EXPECT_EQ(judge::JudgeColorContent(&answer, threshold, &colour, patch, mode), 0);
        return answer;
    }
};

TEST_F(ColourRules, PatchesAndScatteredPixels) {
    ASSERT_EQ(page.width(), 200);
    // 11 isolated colour pixels in the inner area: no 3 x 3 patch.
    for (int32_t i = 0; i < 11; ++i) page.BoxPx(30 + 10 * i, 50, 1, 1, 220, 0, 0);
    EXPECT_EQ(Judge(30, 3), 1);
    // The same count with 9 of them in a 3 x 3 block.
    page = drawn::Page(200 * 25.4 / 96 + 0.01, 200 * 25.4 / 96 + 0.01, 96);
    page.BoxPx(100, 100, 3, 3, 220, 0, 0);
    page.BoxPx(30, 50, 1, 1, 220, 0, 0);
    page.BoxPx(40, 50, 1, 1, 220, 0, 0);
    EXPECT_EQ(Judge(30, 3), 24);
}

TEST_F(ColourRules, TheMarginHoldsNoPatchButCountsTowardsTwoPercent) {
    page.BoxPx(0, 80, 10, 10, 0, 0, 220);  // 100 pixels, all in the left margin
    EXPECT_EQ(Judge(30, 3), 1);
    page.BoxPx(0, 0, 200, 4, 0, 0, 220);  // 800 more along the top: 2 % of 40000
    EXPECT_EQ(Judge(30, 3), 24);
}

// Which pixels the two modes mark: neutral and dark pixels never; in the
// hue mode a bright red just under the threshold.
TEST(ColourRulesMark, NeutralDarkAndHueWeighted) {
    struct Pixel {
        uint8_t r, g, b;
        bool plain, hue;
    };
    const Pixel pixels[] = {
        {128, 128, 128, false, false},  // spread 0
        {60, 0, 0, false, false},       // largest channel 60
        {61, 20, 20, true, true},       // spread 41, largest 61
        {200, 176, 176, false, true},   // R largest, spread 24 = T[200]
        {200, 177, 177, false, false},  // spread 23
        {176, 200, 190, false, false},  // G largest but not yellowish: 4 x 24 >= 10
        {198, 200, 176, false, true},   // G largest and 4 x 2 < 24
    };
    int32_t table[256];
    judge::HueTable(30, table);
    EXPECT_EQ(table[160], 30);
    EXPECT_EQ(table[161], 29);
    EXPECT_EQ(table[200], 24);
    EXPECT_EQ(table[230], 20);
    EXPECT_EQ(table[255], 20);
    for (const Pixel& p : pixels) {
        SCOPED_TRACE(testing::Message() << int(p.r) << "," << int(p.g) << "," << int(p.b));
        OwnedImage reduced;
        ASSERT_TRUE(reduced.Allocate(1, 1, 24, 50, 50, 0));
        reduced.info.data[0] = p.r, reduced.info.data[1] = p.g, reduced.info.data[2] = p.b;
        OwnedImage mask;
        int32_t count = -1;
        ASSERT_EQ(judge::MarkColorPixels(&mask, reduced.info, 30, &count), 0);
        EXPECT_EQ(count, p.plain ? 1 : 0);
        ASSERT_EQ(judge::MarkColorPixelsByHue(&mask, reduced.info, 30, table, &count), 0);
        EXPECT_EQ(count, p.hue ? 1 : 0);
        EXPECT_EQ(judge::Marked(mask.info, 0, 0), p.hue);
    }
}

// Reduction: 300 dpi pages are examined at 50 dpi, each pixel the mean of
// its 6 x 6 block.
TEST(ColourReduction, BlockMeans) {
    drawn::Page page(20, 10, 300);
    page.BoxPx(0, 0, 3, 6, 0, 60, 120);  // half of the first block
    OwnedImage reduced;
    ASSERT_EQ(judge::ReduceColorImage(page.Colour(), &reduced), 0);
    EXPECT_EQ(reduced.info.width, page.width() / 6);
    EXPECT_EQ(reduced.info.resX, 50);
    EXPECT_EQ(reduced.info.data[0], (255 * 18) / 36);
    EXPECT_EQ(reduced.info.data[1], (255 * 18 + 60 * 18) / 36);
    EXPECT_EQ(reduced.info.data[3], 255);
}

}  // namespace
