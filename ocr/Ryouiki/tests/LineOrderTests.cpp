// Reading order of text lines: links between lines of a column, groups,
// cuts at foreign lines, gathering of short groups, vertical text.
#include "ocr/Ryouiki/LineOrder.h"
#include "ocr/Ryouiki/tests/LineFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ryotest::R;
using ryotest::Chars;

struct Ordered {
    int rc = 0;
    std::vector<R> boxes;
    std::vector<int> sizes;
    std::vector<int> first_char_x;  // each line's first character, to check that it kept its own
};

Ordered Order(const std::vector<std::vector<R>>& text, int direction = 1) {
    TextLineNode* lines = ryotest::MakeLines(text, static_cast<int16_t>(direction));
    int32_t count = static_cast<int32_t>(text.size());
    std::vector<uint16_t> sizes(text.size() + 1);
    uint16_t leading = 9, groups = 9, trailing = 9;
    Ordered o;
    o.rc = newryouiki_order_lines(&lines, &count, direction, &leading, &groups, sizes.data(), &trailing);
    EXPECT_EQ(leading, 0);
    EXPECT_EQ(trailing, 0);
    for (int i = 0; i < count && o.rc == 0; ++i) {
        o.boxes.push_back(ryotest::BoxOf(lines[i]));
        o.first_char_x.push_back(lines[i].count ? lines[i].chars[0].x : -1);
        if (i + 1 < count) { EXPECT_EQ(lines[i].next, &lines[i + 1]); }
    }
    for (int g = 0; g < groups; ++g) o.sizes.push_back(sizes[g]);
    ryotest::FreeLines(lines, count);
    return o;
}

TEST(LineOrder, LineJustBelowAndAlignedFollows) {
    // The second line starts 2 pixels below the first.
    const Ordered o = Order({Chars(10, 50, 10, 20, 30, 30), Chars(10, 10, 10, 20, 30, 30)});
    ASSERT_EQ(o.rc, 0);
    EXPECT_EQ(o.sizes, std::vector<int>({2}));
    ASSERT_EQ(o.boxes.size(), 2u);
    EXPECT_EQ(o.boxes[0].y1, 10);
    EXPECT_EQ(o.boxes[1].y1, 50);
}

TEST(LineOrder, HeadingOverTwoColumnsLinksToNeither) {
    // A heading over two columns of five lines: the heading has two
    // candidates below it, so it stands alone; each column is one group.
    std::vector<std::vector<R>> text{Chars(10, 10, 20, 20, 30, 30)};
    for (int k = 0; k < 5; ++k) {
        text.push_back(Chars(10, 52 + 42 * k, 9, 20, 30, 30));
        text.push_back(Chars(330, 52 + 42 * k, 9, 20, 30, 30));
    }
    const Ordered o = Order(text);
    ASSERT_EQ(o.rc, 0);
    EXPECT_EQ(o.sizes, std::vector<int>({1, 5, 5}));
    ASSERT_EQ(o.boxes.size(), 11u);
    EXPECT_EQ(o.boxes[0].y1, 10);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(o.boxes[1 + k].x1, 10);
        EXPECT_EQ(o.boxes[1 + k].y1, 52 + 42 * k);
        EXPECT_EQ(o.boxes[6 + k].x1, 330);
        EXPECT_EQ(o.boxes[6 + k].y1, 52 + 42 * k);
    }
    for (size_t i = 0; i < o.boxes.size(); ++i) EXPECT_EQ(o.first_char_x[i], o.boxes[i].x1);
}

TEST(LineOrder, TightlySetColumnsChainLineByLine) {
    // Two columns of six lines 30 high with 3 pixels of leading: the line
    // two above also ends within reach of a line's top, but the line just
    // above reaches lower and is the one it continues. Each column is one
    // group, read down, the left one first.
    std::vector<std::vector<R>> text;
    for (int k = 0; k < 6; ++k) {
        text.push_back(Chars(10, 10 + 33 * k, 9, 20, 30, 30));
        text.push_back(Chars(330, 10 + 33 * k, 9, 20, 30, 30));
    }
    const Ordered o = Order(text);
    ASSERT_EQ(o.rc, 0);
    EXPECT_EQ(o.sizes, std::vector<int>({6, 6}));
    ASSERT_EQ(o.boxes.size(), 12u);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(o.boxes[k].x1, 10) << k;
        EXPECT_EQ(o.boxes[k].y1, 10 + 33 * k) << k;
        EXPECT_EQ(o.boxes[6 + k].x1, 330) << k;
        EXPECT_EQ(o.boxes[6 + k].y1, 10 + 33 * k) << k;
    }
}

TEST(LineOrder, SmallLinesAreDropped) {
    const Ordered o = Order({Chars(10, 10, 1, 13, 13, 0), Chars(10, 100, 10, 20, 30, 30), Chars(500, 10, 1, 10, 13, 0)});
    ASSERT_EQ(o.rc, 0);
    ASSERT_EQ(o.boxes.size(), 1u);
    EXPECT_EQ(o.boxes[0].y1, 100);
    EXPECT_EQ(o.sizes, std::vector<int>({1}));
}

TEST(LineOrder, ShortGroupsGatherInOneGroupByTheirTops) {
    // Seven two-line groups side by side, their tops in a shuffled order.
    const int tops[7] = {300, 100, 500, 200, 0, 400, 600};
    std::vector<std::vector<R>> text;
    for (int k = 0; k < 7; ++k) {
        text.push_back(Chars(k * 200, tops[k], 4, 20, 20, 25));
        text.push_back(Chars(k * 200, tops[k] + 24, 4, 20, 20, 25));
    }
    const Ordered o = Order(text);
    ASSERT_EQ(o.rc, 0);
    EXPECT_EQ(o.sizes, std::vector<int>({14}));
    ASSERT_EQ(o.boxes.size(), 14u);
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(o.boxes[2 * k].y1, 100 * k) << k;
        EXPECT_EQ(o.boxes[2 * k + 1].y1, 100 * k + 24) << k;
        EXPECT_EQ(o.boxes[2 * k].x1, o.boxes[2 * k + 1].x1);
    }
}

TEST(LineOrder, ColumnsOfVerticalTextReadRightToLeft) {
    // Six vertical columns 40 pixels apart; their boxes as the line-box
    // step leaves them (right edge first).
    std::vector<std::vector<R>> text;
    for (int k = 0; k < 6; ++k) {
        std::vector<R> column;
        for (int c = 0; c < 8; ++c) column.push_back({100 + 40 * k, 10 + 35 * c, 129 + 40 * k, 39 + 35 * c});
        text.push_back(column);
    }
    TextLineNode* lines = ryotest::MakeLines(text, 2);
    ASSERT_EQ(newryouiki_line_boxes(lines, 6, 2), 0);
    EXPECT_EQ(lines[0].x1, 132);  // largest right end (x + width + 2)
    EXPECT_EQ(lines[0].x2, 100);
    int32_t count = 6;
    std::vector<uint16_t> sizes(6);
    uint16_t leading = 0, groups = 0, trailing = 0;
    ASSERT_EQ(newryouiki_order_lines(&lines, &count, 2, &leading, &groups, sizes.data(), &trailing), 0);
    ASSERT_EQ(count, 6);
    EXPECT_EQ(groups, 1);
    EXPECT_EQ(sizes[0], 6);
    for (int k = 0; k < 6; ++k) {
        // Right to left, the box back in left-to-right order.
        EXPECT_EQ(lines[k].x1, 100 + 40 * (5 - k)) << k;
        EXPECT_EQ(lines[k].x2, 132 + 40 * (5 - k)) << k;
        EXPECT_EQ(lines[k].chars[0].x, lines[k].x1);
    }
    ryotest::FreeLines(lines, count);
}

TEST(LineOrder, NoLinesIsNothingToDo) {
    TextLineNode* lines = nullptr;
    int32_t count = 0;
    uint16_t sizes[1], leading = 5, groups = 5, trailing = 5;
    EXPECT_EQ(newryouiki_order_lines(&lines, &count, 1, &leading, &groups, sizes, &trailing), 8);
    EXPECT_EQ(leading + groups + trailing, 0);
}

}  // namespace
