// Merging neighbouring text blocks: containment, close neighbours and row
// continuation, and the ruled lines, regions and cell edges that keep
// blocks apart.
#include "ocr/Ryouiki/BlockMerge.h"
#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/Ryouiki/LinkGroups.h"

#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

namespace {

class BlockMerge : public testing::Test {
protected:
    PtrList blocks{}, lines{}, records{}, separators{};
    void SetUp() override { ASSERT_EQ(global_data_init(), 1); }
    void TearDown() override {
        free_line_groups(&blocks);
        free_line_groups(&lines);
        free_line_groups(&records);
        free_line_groups(&separators);
    }
    // A block at (x, y) of `rows` lines of `chars` characters of 30 x 30
    // pixels, 36 apart along the line and 40 from line to line.
    LineGroup* Block(int x, int y, int rows, int chars) {
        LineGroup* b = group_create(kGroupBlock, kGroupFree, 2);
        EXPECT_NE(b, nullptr);
        for (int r = 0; r < rows; ++r) {
            LineGroup* line = group_create(kGroupLine, kGroupTaken, 1);
            for (int c = 0; c < chars; ++c) {
                const auto x1 = static_cast<uint16_t>(x + 36 * c), y1 = static_cast<uint16_t>(y + 40 * r);
                LineGroup* ch = group_create_box(kGroupComponent, kGroupTaken, 0, x1, y1, x1 + 29, y1 + 29);
                LineGroup* w = group_create_box(kGroupCharacter, kGroupTaken, 1, x1, y1, x1 + 29, y1 + 29);
                EXPECT_EQ(ptrlist_push(&w->members, ch), 0);
                EXPECT_EQ(ptrlist_push(&line->members, w), 0);
                EXPECT_EQ(ptrlist_push(&records, ch), 0);
                EXPECT_EQ(ptrlist_push(&records, w), 0);
            }
            line->parent = b;
            EXPECT_EQ(ptrlist_push(&b->members, line), 0);
            EXPECT_EQ(ptrlist_push(&lines, line), 0);
        }
        b->x1 = static_cast<uint16_t>(x), b->y1 = static_cast<uint16_t>(y);
        b->x2 = static_cast<uint16_t>(x + 36 * (chars - 1) + 29), b->y2 = static_cast<uint16_t>(y + 40 * (rows - 1) + 29);
        EXPECT_EQ(ptrlist_push(&blocks, b), 0);
        return b;
    }
    void Separator(uint16_t kind, int x1, int y1, int x2, int y2) {
        LineGroup* s = group_create_box(kind, kGroupFree, 0, static_cast<uint16_t>(x1), static_cast<uint16_t>(y1),
                                        static_cast<uint16_t>(x2), static_cast<uint16_t>(y2));
        ASSERT_EQ(ptrlist_push(&separators, s), 0);
    }
};

TEST_F(BlockMerge, IdenticalBoxesMergeWhateverLiesOverThem) {
    LineGroup* a = Block(100, 100, 2, 5);
    Block(100, 100, 2, 5);
    Separator(64, 0, 120, 1000, 121);  // a ruled line through both
    ASSERT_EQ(blocks_merge_neighbours(&blocks, &separators), 0);
    ASSERT_EQ(blocks.count, 1);
    EXPECT_EQ(group_at(blocks, 0), a);
    int orphans = 0;
    for (int i = 0; i < lines.count; ++i) orphans += group_at(lines, i)->parent == nullptr ? 1 : 0;
    EXPECT_EQ(orphans, 2);
    EXPECT_EQ(a->members.count, 2);
}

TEST_F(BlockMerge, StackedBlocksMergeUnlessARuledLineLiesBetween) {
    struct Case {
        uint16_t kind;  // 0: no separator
        int x1, y1, x2, y2;
        uint16_t order;
        int expected;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 1},
        {64, 90, 205, 400, 206, 0, 2},   // a rule in the gap
        {64, 90, 205, 400, 206, 1, 1},   // ignored: order set
        {80, 500, 0, 501, 400, 0, 1},    // a column rule away from them
        {16, 50, 50, 600, 600, 0, 2},    // a region whose sides are far from both blocks
        {16, 150, 50, 600, 600, 0, 2},   // a region border through them
        {0x31, 80, 80, 400, 400, 0, 1},  // a cell whose left edge lies outside
        {0x34, 80, 150, 400, 400, 0, 2}, // a cell whose top edge passes through
    };
    for (const Case& c : cases) {
        TearDown();
        Block(100, 100, 2, 5);                 // bottom 169
        const int lower_y2 = Block(100, 190, 2, 5)->y2;  // 21 below: m = 30
        if (c.kind) {
            Separator(c.kind, c.x1, c.y1, c.x2, c.y2);
            group_at(separators, 0)->order = c.order;
        }
        ASSERT_EQ(blocks_merge_neighbours(&blocks, &separators), 0);
        EXPECT_EQ(blocks.count, c.expected) << c.kind << " " << c.x1;
        if (c.expected == 1) {
            EXPECT_EQ(group_at(blocks, 0)->y2, lower_y2);
        }
    }
}

TEST_F(BlockMerge, RowContinuationOnlyFromANarrowBlock) {
    struct Case {
        int chars_a, chars_b, rows_b, gap;
        int expected;
    } cases[] = {
        {1, 3, 1, 40, 1},  // one character wide, within two widths
        {2, 3, 1, 40, 2},  // 65 pixels: wider than two characters
        {3, 3, 1, 40, 2},  // both wider than two characters
        {1, 3, 2, 40, 2},  // other line counts
        {1, 3, 1, 61, 2},  // beyond two widths
    };
    for (const Case& c : cases) {
        TearDown();
        LineGroup* a = Block(100, 100, 1, c.chars_a);
        Block(a->x2 + c.gap, 100, c.rows_b, c.chars_b);
        ASSERT_EQ(blocks_merge_neighbours(&blocks, &separators), 0);
        EXPECT_EQ(blocks.count, c.expected) << c.chars_a << " " << c.rows_b << " " << c.gap;
    }
}

TEST_F(BlockMerge, ChainsOfMergesEndInOneBlockCoveringAll) {
    // Three stacked blocks, then a far one.
    LineGroup* top = Block(100, 100, 1, 4);
    Block(100, 150, 1, 4);
    Block(100, 200, 1, 4);
    Block(900, 900, 1, 4);
    ASSERT_EQ(blocks_merge_neighbours(&blocks, &separators), 0);
    ASSERT_EQ(blocks.count, 2);
    EXPECT_EQ(group_at(blocks, 0), top);
    EXPECT_EQ(top->y1, 100);
    EXPECT_EQ(top->y2, 229);
    EXPECT_EQ(group_at(blocks, 1)->x1, 900);
    PtrList empty{};
    EXPECT_EQ(blocks_merge_neighbours(&empty, nullptr), 0);
}

TEST(LinkGroups, ConnectedGroupsOfALinkMatrix) {
    // 0-2, 2-4 linked, 1 and 3 alone, 9 items in two bytes per row.
    uint8_t matrix[9][2] = {};
    uint8_t* rows[9];
    for (int i = 0; i < 9; ++i) rows[i] = matrix[i];
    const auto link = [&](int i, int j) { matrix[i][j >> 3] |= static_cast<uint8_t>(0x80 >> (j & 7)); };
    link(0, 2), link(4, 2), link(8, 5);
    LinkGroup* groups = nullptr;
    int count = 0;
    ASSERT_EQ(make_group(rows, 9, &groups, &count), 0);
    ASSERT_EQ(count, 6);
    ASSERT_EQ(groups[0].count, 3);
    EXPECT_EQ(groups[0].items[0], 0);
    EXPECT_EQ(groups[0].items[2], 4);
    EXPECT_EQ(groups[1].items[0], 1);
    ASSERT_EQ(groups[3].count, 2);  // 5 and 8
    EXPECT_EQ(groups[3].items[1], 8);
    for (int g = 0; g < count; ++g) OCR_FREE(groups[g].items);
    OCR_FREE(groups);
}

}  // namespace
