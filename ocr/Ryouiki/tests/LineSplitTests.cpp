// Line splitting at gaps, separators and ruled lines, then ordering: lines
// made from character boxes for the thresholds, and a drawn two-column page
// whose rows the line builder would have joined across the gutter.
#include "ocr/Ryouiki/Discriminate.h"
#include "ocr/Ryouiki/LineOrder.h"
#include "ocr/Ryouiki/LineSplit.h"
#include "ocr/Ryouiki/tests/LineFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ryotest::Chars;
using ryotest::R;

struct Split {
    int rc = 0;
    std::vector<R> boxes;
    std::vector<int> counts;
    LineOrder order{};
};

Split DoSplit(const std::vector<std::vector<R>>& text, int direction, const SeparatorSet* seps = nullptr,
              const std::vector<LabelRect>& ruled = {}) {
    TextLineNode* lines = ryotest::MakeLines(text, static_cast<int16_t>(direction));
    int32_t count = static_cast<int32_t>(text.size());
    Split s;
    s.rc = ryoiki_split_lines(&lines, &count, direction, seps, ruled.data(), static_cast<int>(ruled.size()), &s.order);
    for (int i = 0; i < count; ++i) {
        s.boxes.push_back(ryotest::BoxOf(lines[i]));
        s.counts.push_back(lines[i].count);
    }
    ryotest::FreeLines(lines, count);
    OCR_FREE(s.order.sizes);
    return s;
}

// Two words of characters 10 wide, 20 high, 4 apart, `gap` between them as
// the split measures it (next start - this start - width - 1).
std::vector<R> TwoWords(int gap, int y = 100) {
    std::vector<R> line = Chars(100, y, 8, 10, 20, 14);
    const int x = line.back().x2 + 2 + gap;
    for (const R& r : Chars(x, y, 8, 10, 20, 14)) line.push_back(r);
    return line;
}

TEST(LineSplit, AdjustedSizeAndGapThresholds) {
    struct Case {
        int s, adjusted, cut_above;
    } const cases[] = {{3, 12, 18}, {10, 30, 45}, {20, 20, 30}, {4, 16, 24}, {5, 20, 30}, {13, 36, 54}, {14, 14, 21}};
    for (const Case& c : cases) {
        EXPECT_EQ(ryoiki_adjusted_size(c.s), c.adjusted) << c.s;
        EXPECT_EQ(3 * ryoiki_adjusted_size(c.s) / 2, c.cut_above) << c.s;
    }
    // Characters 10 wide: a gap of 45 holds, 46 cuts.
    EXPECT_EQ(DoSplit({TwoWords(45)}, 1).boxes.size(), 1u);
    const Split cut = DoSplit({TwoWords(46)}, 1);
    ASSERT_EQ(cut.rc, 0);
    ASSERT_EQ(cut.boxes.size(), 2u);
    EXPECT_EQ(cut.counts, std::vector<int>({8, 8}));
    EXPECT_EQ(cut.boxes[0].x1, 100);
    EXPECT_EQ(cut.boxes[0].x2, 100 + 7 * 14 + 10 + 1);  // last character's far edge + 2
    EXPECT_EQ(cut.boxes[1].x1, 100 + 7 * 14 + 9 + 2 + 46);
}

TEST(LineSplit, TinyCharacterIsSkippedWhenMeasuringTheGap) {
    std::vector<R> line = TwoWords(70);
    const int dot_x = line[7].x2 + 30;
    line.insert(line.begin() + 8, R{dot_x, 115, dot_x + 3, 118});
    const Split s = DoSplit({line}, 1);
    ASSERT_EQ(s.rc, 0);
    // Measured to the dot the gaps are 28 and 37, both below the 45 of
    // characters 10 wide; across it 70. The dot lies in the cut and goes.
    EXPECT_EQ(s.counts, std::vector<int>({8, 8}));
}

TEST(LineSplit, NarrowLineIsNeverCutAtGaps) {
    // Five wide lines set the dominant line width; the narrow one (below
    // 0.4 of it) keeps its wide gap.
    std::vector<std::vector<R>> text;
    for (int k = 0; k < 5; ++k) text.push_back(Chars(100, 100 + 40 * k, 40, 10, 20, 14));
    std::vector<R> narrow = Chars(100, 400, 2, 10, 20, 14);
    narrow.push_back({200, 400, 209, 419});
    text.push_back(narrow);
    const Split s = DoSplit(text, 1);
    ASSERT_EQ(s.rc, 0);
    ASSERT_EQ(s.boxes.size(), 6u);
    for (size_t i = 0; i < s.boxes.size(); ++i)
        if (s.boxes[i].y1 == 400) { EXPECT_EQ(s.counts[i], 3); }
}

TEST(LineSplit, VerticalSeparatorCutsEvenASmallGap) {
    const std::vector<R> line = TwoWords(12);
    SeparatorSet seps{};
    SeparatorEntry e{static_cast<uint16_t>(line[7].x2 + 4), 50, static_cast<uint16_t>(line[7].x2 + 6), 300, 5, 0};
    seps.entries = &e;
    seps.count = 1;
    const Split s = DoSplit({line}, 1, &seps);
    ASSERT_EQ(s.rc, 0);
    EXPECT_EQ(s.counts, std::vector<int>({8, 8}));
    // A horizontal separator does not cut horizontal lines.
    e.kind = 4;
    EXPECT_EQ(DoSplit({line}, 1, &seps).boxes.size(), 1u);
}

TEST(LineSplit, VerticalLinesAtGapsAndRuledLines) {
    // A column of characters 20 high, 4 apart, with a ruled line across it
    // between the 4th and 5th character, and a wide gap after the 8th.
    std::vector<R> column;
    for (int c = 0; c < 12; ++c) {
        const int y = 100 + 24 * c + (c >= 8 ? 60 : 0);
        column.push_back({200, y, 219, y + 19});
    }
    LabelRect rule{};
    rule.x1 = 190, rule.x2 = 240, rule.y1 = 100 + 24 * 4 - 3, rule.y2 = 100 + 24 * 4 - 2;
    const Split s = DoSplit({column}, 2, nullptr, {rule});
    ASSERT_EQ(s.rc, 0);
    ASSERT_EQ(s.counts.size(), 3u);
    int total = 0;
    for (int n : s.counts) total += n;
    EXPECT_EQ(total, 12);
    std::vector<int> sorted = s.counts;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, std::vector<int>({4, 4, 4}));
}

TEST(LineSplit, NoLineAtAll) {
    TextLineNode* lines = nullptr;
    int32_t count = 0;
    LineOrder order{7, 7, nullptr, 7};
    EXPECT_EQ(ryoiki_split_lines(&lines, &count, 1, nullptr, nullptr, 0, &order), -1);
    EXPECT_EQ(order.leading + order.group_count + order.trailing, 0);
}

TEST(LineSplit, DrawnTwoColumnPageSplitsAtTheGutterAndReadsColumnByColumn) {
    const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSans.ttf");
    ASSERT_TRUE(drawer.ok());
    const std::u32string gutter(8, U' ');
    std::vector<std::u32string> text;
    // Every line reaches from ascender to descender, so that the lines of a
    // column are alike and each column links into one group.
    const char32_t* left[] = {U"badge fog", U"hoped quay", U"bulky dogs", U"plump hedge", U"glyph bade", U"dopey kelp"};
    const char32_t* right[] = {U"kelp yard", U"help gold", U"bulb pyre", U"gulf dyke", U"pledge hay", U"ghost holy"};
    for (int k = 0; k < 6; ++k) text.push_back(std::u32string(left[k]) + gutter + right[k]);
    const ocrtest::DrawnPage page = drawer.Draw(text, 12, 300, false);
    const std::vector<LabelRect> comps = ryotest::Components(page);
    // The line builder's rows: every component by the row its centre lies in.
    std::vector<std::vector<R>> rows(6);
    for (const LabelRect& c : comps)
        for (int k = 0; k < 6; ++k)
            if ((c.y1 + c.y2) / 2 >= page.lines[k].y1 && (c.y1 + c.y2) / 2 <= page.lines[k].y2)
                rows[k].push_back({c.x1, c.y1, c.x2, c.y2});
    for (auto& r : rows) std::sort(r.begin(), r.end(), [](const R& a, const R& b) { return a.x1 < b.x1; });

    TextLineNode* lines = ryotest::MakeLines(rows, 1);
    int32_t count = 6;
    LineOrder order{};
    ASSERT_EQ(ryoiki_split_lines(&lines, &count, 1, nullptr, nullptr, 0, &order), 0);
    ASSERT_EQ(count, 12);
    ASSERT_EQ(order.group_count, 2);
    EXPECT_EQ(order.sizes[0], 6);
    EXPECT_EQ(order.sizes[1], 6);
    for (int k = 0; k < 6; ++k) {
        const size_t left_chars = std::u32string(left[k]).size() - 1;  // spaces draw nothing
        const auto& truth = page.chars[k];
        const ocrtest::InkBox& first_left = truth.front();
        const ocrtest::InkBox& last_left = truth[left_chars - 1];
        const ocrtest::InkBox& first_right = truth[left_chars];
        const TextLineNode& l = lines[k];
        const TextLineNode& r = lines[6 + k];
        EXPECT_EQ(l.x1, first_left.x1) << k;
        EXPECT_EQ(l.x2, last_left.x2 + 2) << k;
        EXPECT_EQ(r.x1, first_right.x1) << k;
        EXPECT_EQ(l.count, static_cast<int>(left_chars)) << k;
        EXPECT_EQ(r.count, static_cast<int>(truth.size() - left_chars)) << k;
        // Across the line the box spans the characters (+2 at the bottom).
        EXPECT_NEAR(l.y1, page.lines[k].y1, 1) << k;
        EXPECT_LE(std::abs(l.y2 - (page.lines[k].y2 + 3)), 12) << k;
    }
    ryotest::FreeLines(lines, count);
    OCR_FREE(order.sizes);
}

}  // namespace
