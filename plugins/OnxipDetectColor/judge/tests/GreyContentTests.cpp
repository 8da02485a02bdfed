// Steps of the grey test on small drawn images: Otsu's threshold, the
// thick-dark binarisation and the thin-run cleaning.
#include "plugins/OnxipDetectColor/judge/GreyContent.h"
#include "plugins/OnxipDetectColor/judge/JudgeImages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using judge::OwnedImage;

TEST(GreyTest, OtsuThreshold) {
    OwnedImage g;
    ASSERT_TRUE(g.Allocate(10, 2, 8, 100, 100, 50));
    std::fill_n(g.info.data + 10, 10, 250);
    EXPECT_EQ(judge::GreyOtsuThreshold(g.info), 50);  // the first of the equal best splits
    std::fill_n(g.info.data, 20, 7);
    EXPECT_EQ(judge::GreyOtsuThreshold(g.info), 0);  // one value: no split
}

// Dark runs across: the run from the left edge is skipped, runs of 8 or
// more ended by a light pixel are marked, 7 are not, and a run to the right
// edge is not. Down: marks of dark runs of 1 to 7 rows are cleared, also
// where they reach the bottom edge; longer runs there stay.
TEST(GreyTest, ThickDarkNeedsEightByEight) {
    OwnedImage g;
    ASSERT_TRUE(g.Allocate(60, 20, 8, 100, 100, 255));
    const auto dark = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
        for (int32_t j = y; j < y + h; ++j) std::fill_n(g.info.data + j * 60 + x, w, 10);
    };
    dark(0, 0, 9, 9);    // touches the left edge
    dark(12, 0, 8, 8);   // 8 x 8
    dark(22, 0, 7, 9);   // 7 wide
    dark(31, 0, 8, 7);   // 7 high
    dark(50, 0, 10, 9);  // to the right edge
    dark(12, 13, 8, 7);  // 7 high, to the bottom edge
    dark(31, 10, 8, 10); // 10 high, to the bottom edge
    OwnedImage m;
    ASSERT_EQ(judge::BinarizeThickDark(g.info, &m, 160), 0);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 60; ++x)
            ASSERT_EQ(judge::Marked(m.info, x, y), (x >= 12 && x < 20 && y < 8) || (x >= 31 && x < 39 && y >= 10))
                << x << "," << y;
}

// Runs across, then down: runs shorter than 3 that an unmarked pixel ends
// are cleared, a longer run marks the first pixel after it and goes on
// through it when the next is marked, a run to the edge stays.
TEST(GreyTest, CleanThinRuns) {
    const std::pair<std::string, std::string> lines[] = {
        {"1101111000", "0001111100"},
        {"111011100", "111111110"},
        {"110", "000"},
        {"0011", "0011"},
    };
    for (const auto& [in, out] : lines) {
        const auto n = static_cast<int32_t>(in.size());
        for (bool across : {true, false}) {
            SCOPED_TRACE(in + (across ? " across" : " down"));
            OwnedImage m;
            ASSERT_TRUE(m.Allocate(across ? n : 1, across ? 1 : n, 1, 100, 100, 0));
            for (int32_t i = 0; i < n; ++i)
                if (in[i] == '1') judge::Mark(m.info, across ? i : 0, across ? 0 : i);
            ASSERT_EQ(judge::CleanThinRuns(&m.info, 3), 0);
            std::string got;
            for (int32_t i = 0; i < n; ++i) got += judge::Marked(m.info, across ? i : 0, across ? 0 : i) ? '1' : '0';
            EXPECT_EQ(got, out);
        }
    }
}

TEST(GreyTest, RefusesOtherDepths) {
    OwnedImage colour;
    ASSERT_TRUE(colour.Allocate(4, 4, 24, 100, 100, 0));
    int32_t answer = 0;
    EXPECT_EQ(judge::JudgeGrayContent(nullptr, &colour.info, &answer), judge::kWrongDepth);
}

}  // namespace
