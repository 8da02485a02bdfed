// The white-paper judges on drawn grey pages of known content.
#include "plugins/OnxipDetectBlankPage/judge/QuietCopy.h"
#include "plugins/OnxipDetectBlankPage/judge/ShowThrough.h"
#include "plugins/OnxipDetectBlankPage/judge/WhitePaper.h"
#include "plugins/OnxipDetectBlankPage/judge/tests/GreyPage.h"

#include "imaging/include/Tz4ImageInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using blank_test::GreyPage;

Tz4ImageInfo Info(GreyPage& p, int32_t edge = 0) {
    return {p.pixels.data(), 8, 0, p.width, p.height, p.width, p.width * p.height, p.dpi, p.dpi,
            edge, edge, p.width - edge, p.height - edge};
}

using Judge = int32_t (*)(const Tz4ImageInfo*, const int32_t*);
const Judge kJudges[] = {&blank::WhiteJudgeContrast, &blank::WhiteJudgeFine, &blank::WhiteJudgeObjects};

// An A4 page at 200 dpi (and a 600 dpi one for the reduced judgement).

GreyPage Page200(uint32_t seed = 1) { return GreyPage(1654, 2339, 200, 235, 6, seed); }

// Paper with sensor noise is white paper for every judge and sensitivity.
TEST(WhitePaperTest, NoisyPaperIsWhiteAtEveryMethodAndSensitivity) {
    GreyPage page = Page200();
    const Tz4ImageInfo info = Info(page);
    for (int m = 0; m < 3; ++m)
        for (int32_t sens = -5; sens <= 5; ++sens) EXPECT_EQ(kJudges[m](&info, &sens), 1) << m << " " << sens;
}

// Content is found by every judge: a text line, a cluster of dots of 8 mm.
// The judges allow about 40 marks on a 200 dpi page (sampled every 5
// pixels), so a 3 mm cluster stays within their budget and is white paper.
TEST(WhitePaperTest, ContentIsNotWhite) {
    const struct {
        const char* name;
        void (*draw)(GreyPage&);
        int32_t answer;
    } cases[] = {
        {"one text line", [](GreyPage& p) { p.TextLine(300, 1100, 900, 24); }, 0},
        {"8 mm dot cluster", [](GreyPage& p) { p.DotCluster(800, 1100, 64); }, 0},
        {"3 mm dot cluster", [](GreyPage& p) { p.DotCluster(800, 1100, 24); }, 1},
    };
    for (const auto& c : cases) {
        GreyPage page = Page200();
        c.draw(page);
        const Tz4ImageInfo info = Info(page);
        const int32_t sens = 0;
        for (int m = 0; m < 3; ++m) EXPECT_EQ(kJudges[m](&info, &sens), c.answer) << c.name << " method " << m;
    }
}

// Marks between the page edge and the judge's own inner margin count only
// while no edge band is left out: a column of text 17 to 29 mm from the
// left edge (the margin is 16 mm at 200 dpi) is ignored with a 20 mm band.
TEST(WhitePaperTest, MarksInTheEdgeBandAreIgnored) {
    GreyPage page = Page200();
    for (int32_t y = 300; y < 2000; y += 60) page.TextLine(135, y, 95, 24);
    const int32_t sens = 0;
    const Tz4ImageInfo whole = Info(page);
    const Tz4ImageInfo inner = Info(page, 157);  // 20 mm at 200 dpi
    for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(kJudges[m](&whole, &sens), 0) << m;
        EXPECT_EQ(kJudges[m](&inner, &sens), 1) << m;
    }
}

// The contrast threshold follows the sensitivity table of method 0: text
// 42 grey levels darker than clean paper is a mark up to Sens 0 (threshold
// 40) and not from Sens 1 (45) on; values outside -5..5 act as 24 / 40.
TEST(WhitePaperTest, SensitivitySweepAcrossTheTable) {
    GreyPage page(1654, 2339, 200, 235, 0);
    for (int32_t y = 400; y < 1800; y += 100) page.TextLine(300, y, 1000, 24, 235 - 42);
    const Tz4ImageInfo info = Info(page);
    for (int32_t sens = -6; sens <= 6; ++sens) {
        const int32_t expected = sens >= 1 && sens <= 5 ? 1 : 0;
        EXPECT_EQ(blank::WhiteJudgeContrast(&info, &sens), expected) << sens;
    }
}

// Refusals and degenerate areas.
TEST(WhitePaperTest, RefusedImagesAndTinyAreas) {
    GreyPage page(200, 200, 200);
    Tz4ImageInfo info = Info(page);
    const int32_t sens = 0;
    info.bitsPerPixel = 24;
    for (Judge j : kJudges) EXPECT_EQ(j(&info, &sens), blank::kRefused);
    info = Info(page);
    info.resX = info.resY = 20;
    EXPECT_EQ(blank::WhiteJudgeContrast(&info, &sens), blank::kRefused);
    // 200 pixels at 200 dpi leave no inner area beyond the 4 mm margins
    // twice over: not white.
    GreyPage tiny(60, 60, 200);
    info = Info(tiny);
    for (Judge j : kJudges) EXPECT_EQ(j(&info, &sens), 0);
}

// Method 2: a dot below the minimum object size on a clean page is white;
// at 600 dpi the page is judged on its 4 x 4 reduction.
TEST(WhitePaperTest, ObjectsJudgeIgnoresSmallDotsAndReducesFinePages) {
    GreyPage page = Page200();
    page.Box(800, 1100, 12, 12, 120);  // 1.5 mm
    Tz4ImageInfo info = Info(page);
    int32_t sens = 0;
    EXPECT_EQ(blank::WhiteJudgeObjects(&info, &sens), 1);
    GreyPage fine(4962, 7017, 600);
    info = Info(fine);
    EXPECT_EQ(blank::WhiteJudgeObjects(&info, &sens), 1);
    fine.TextLine(900, 3300, 2400, 72);
    EXPECT_EQ(blank::WhiteJudgeObjects(&info, &sens), 0);
}

TEST(WhitePaperTest, TwoLevelThresholdSplitsTwoPopulations) {
    double h[256] = {};
    h[40] = 10;
    h[230] = 90;
    const int32_t b = blank::TwoLevelThreshold(h);
    EXPECT_GT(b, 40);
    EXPECT_LE(b, 230);
    double flat[256] = {};
    EXPECT_EQ(blank::TwoLevelThreshold(flat), 10);  // the first of equal sums
}

// Speck removal, border counts and the spreading of black.
TEST(ShowThroughPiecesTest, SpecksBordersAndSpreading) {
    constexpr int32_t w = 40, h = 30;
    std::vector<uint8_t> src(w * h, 1), dst(w * h, 1);
    for (int y = 5; y < 8; ++y)
        for (int x = 5; x < 8; ++x) src[y * w + x] = 0;  // a 3 x 3 speck
    for (int y = 10; y < 25; ++y) src[y * w + 20] = 0;    // a 15-pixel line
    ASSERT_EQ(blank::RemoveSmallSpecks(w, src.data(), dst.data(), h, 8), 0);
    EXPECT_EQ(dst[6 * w + 6], 1);
    EXPECT_EQ(dst[12 * w + 20], 0);
    EXPECT_EQ(blank::BorderBlackCount(8, src.data(), h, w), 9 + 0 + (25 - 22));
    std::vector<uint8_t> spread(w * h, 1);
    ASSERT_EQ(blank::MaskMorphology(dst.data(), h, w, spread.data(), 10), 0);
    EXPECT_EQ(spread[15 * w + 16], 0);  // four pixels left of the line
    EXPECT_EQ(spread[15 * w + 15], 1);
    EXPECT_EQ(spread[0], 1);  // the border stays white
}

// Paper as real sheets scan (sensor noise of a deviation of 11 levels) is
// taken for marks by the judges on the page itself, but its quiet copy is
// white paper at 200 and 300 dpi; a short line of small print on the same
// paper is still found in the copy.
TEST(WhitePaperTest, TheQuietCopyOfNoisyPaperIsWhiteAndKeepsPrint) {
    for (const int32_t dpi : {200, 300}) {
        SCOPED_TRACE(dpi);
        GreyPage blankPage(dpi * 827 / 100, dpi * 1169 / 100, dpi, 240, 0);
        // Near-normal noise: the sum of four uniform values.
        uint32_t seed = 7;
        for (uint8_t& v : blankPage.pixels) {
            int sum = 0;
            for (int k = 0; k < 4; ++k) {
                seed = seed * 1664525u + 1013904223u;
                sum += static_cast<int>(seed >> 24);
            }
            v = static_cast<uint8_t>(std::clamp(240 + (sum - 510) * 11 * 1732 / 1000 / 255, 0, 255));
        }
        GreyPage printed = blankPage;
        for (int32_t line = 0; line < 3; ++line) printed.TextLine(dpi, dpi * 4 + line * dpi / 3, dpi * 5, dpi / 12);
        const int32_t sens = 0;
        const Tz4ImageInfo raw = Info(blankPage);
        EXPECT_EQ(blank::WhiteJudgeContrast(&raw, &sens), 0) << "noise passes for marks on the page itself";
        for (GreyPage* p : {&blankPage, &printed}) {
            std::vector<uint8_t> buffer;
            blank::QuietImage q;
            ASSERT_TRUE(blank::MakeQuietCopy(p->pixels.data(), static_cast<size_t>(p->width),
                                             static_cast<uint32_t>(p->width), static_cast<uint32_t>(p->height),
                                             static_cast<uint16_t>(dpi), buffer, &q));
            EXPECT_EQ(q.dpi, dpi > 200 ? dpi / 2 : dpi);
            const auto w = static_cast<int32_t>(q.width), h = static_cast<int32_t>(q.height);
            const Tz4ImageInfo info{const_cast<uint8_t*>(q.pixels), 8, 0, w, h, w, w * h, q.dpi, q.dpi, 0, 0, w, h};
            EXPECT_EQ(blank::WhiteJudgeContrast(&info, &sens), p == &blankPage ? 1 : 0);
        }
    }
}

}  // namespace
