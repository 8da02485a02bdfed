// Text-block tree extraction: the noise filter of the elements, the stage
// order as the profiler sees it, freeing trees around flat lists, and the
// node statistics the stages share.
#include "ocr/Ryouiki/TreeExtract.h"
#include "ocr/Ryouiki/TreeStages.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/Profiler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class TreeExtract : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(global_data_init(), 1); }
    void TearDown() override { profile_set_enabled(0); }

    static LineGroup* Node(uint16_t kind, int x1, int y1, int x2, int y2) {
        return group_create_box(kind, 1, 0, static_cast<uint16_t>(x1), static_cast<uint16_t>(y1),
                                static_cast<uint16_t>(x2), static_cast<uint16_t>(y2));
    }
    static void Add(LineGroup* parent, LineGroup* child) { ASSERT_EQ(ptrlist_push(&parent->members, child), 0); }
    // A window of 200 x 100 pixels at (300, 400).
    static TreeImage Window() {
        TreeImage im;
        static const uint8_t pixels[1] = {0};
        im.pixels = pixels;
        im.resolution = 300;
        im.origin = 300u | 400u << 16;
        im.far_corner = 499u | 499u << 16;
        return im;
    }
};

TEST_F(TreeExtract, NoiseFilterRemovesSpecksAndBorderPieces) {
    // Inner frame lines (border band 1): x = 1, x = 199, y = 1, y = 99.
    struct Case {
        int x1, y1, x2, y2;
        bool kept;
    } const cases[] = {
        {50, 50, 52, 52, false},     // 3 x 3 anywhere
        {50, 50, 53, 52, true},      // 4 x 3 inside
        {0, 50, 3, 52, false},       // 4 x 3 across the left line: at most 5 wide
        {50, 0, 149, 8, false},      // 100 x 9 across the top line: 100 / 9 >= 10
        {50, 0, 109, 8, true},       // 60 x 9 across it
        {60, 90, 70, 120, true},     // 11 x 31 across the bottom line
        {196, 40, 201, 41, false},   // 6 x 2 across the right line: at most 5 high
        {80, 20, 80, 60, false},     // x1 = x2
        {80, 20, 90, 20, false},     // y1 = y2
        {90, 20, 80, 60, false},     // reversed
    };
    PtrList elements{};
    for (const Case& c : cases) ptrlist_push(&elements, Node(kTreeElement, c.x1, c.y1, c.x2, c.y2));
    ASSERT_EQ(tree_noise_filter(&elements, Window(), TreeExtractParams{}), 0);
    std::vector<const Case*> want;
    for (const Case& c : cases)
        if (c.kept) want.push_back(&c);
    ASSERT_EQ(elements.count, want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(group_at(elements, static_cast<int>(i))->x1, want[i]->x1);
        EXPECT_EQ(group_at(elements, static_cast<int>(i))->y2, want[i]->y2);
    }
    seg_free_tree_list(&elements, 0);
}

TEST_F(TreeExtract, StagesRunInOrderAndStopAtTheFirstFailure) {
    profile_set_enabled(1);
    PtrList elements{}, chars{}, lines{}, blocks{}, obstacles{};
    // Only noise: the filter empties the list and nothing else runs.
    ptrlist_push(&elements, Node(kTreeElement, 50, 50, 52, 52));
    EXPECT_EQ(tree_extract_text_blocks(&elements, &chars, &lines, &blocks, &obstacles, Window(), {}, 2, false), 0);
    EXPECT_EQ(elements.count + chars.count + lines.count + blocks.count, 0);
    EXPECT_EQ(profile_count("TB前処理（TB抽出）"), 1u);
    EXPECT_EQ(profile_count("段抽出（TB抽出）"), 0u);
    // Nothing at all is nothing to do; outputs that are not empty are refused.
    EXPECT_EQ(tree_extract_text_blocks(nullptr, nullptr, nullptr, nullptr, nullptr, TreeImage{}, {}, 0, false), 0);
    ptrlist_push(&elements, Node(kTreeElement, 50, 50, 80, 80));
    ptrlist_push(&blocks, Node(kTreeBlock, 50, 50, 80, 80));
    EXPECT_EQ(tree_extract_text_blocks(&elements, &chars, &lines, &blocks, &obstacles, Window(), {}, 2, false), 2);
    seg_free_tree_list(&elements, 0);
    seg_free_tree_list(&blocks, 0);
}

TEST_F(TreeExtract, FreeingATreeKeepsTheNodesOfAFlatList) {
    // block -> 2 lines -> 2 cells each -> 1 element each; the elements are
    // also in a flat list that frees them afterwards (no double free, no
    // leak under the sanitizer).
    PtrList blocks{}, elements{};
    LineGroup* block = Node(kTreeBlock, 0, 0, 100, 50);
    ptrlist_push(&blocks, block);
    for (int l = 0; l < 2; ++l) {
        LineGroup* line = Node(kTreeLine, 0, l * 30, 100, l * 30 + 20);
        Add(block, line);
        for (int c = 0; c < 2; ++c) {
            LineGroup* cell = Node(kTreeCell, c * 50, l * 30, c * 50 + 20, l * 30 + 20);
            LineGroup* element = Node(kTreeElement, c * 50, l * 30, c * 50 + 20, l * 30 + 20);
            Add(line, cell);
            Add(cell, element);
            ptrlist_push(&elements, element);
        }
    }
    seg_free_tree_list(&blocks, kTreeElement);
    EXPECT_EQ(blocks.count, 0);
    EXPECT_EQ(blocks.items, nullptr);
    ASSERT_EQ(elements.count, 4);
    EXPECT_EQ(group_at(elements, 3)->x1, 50);
    free_line_groups(&elements);
}

TEST_F(TreeExtract, MeanPitchCountsOverlappingChildrenOnce) {
    LineGroup* line = Node(kTreeLine, 0, 0, 49, 20);
    for (const int x : {40, 0, 22, 20}) Add(line, Node(kTreeCell, x, 0, x == 22 ? 27 : x + 9, 20));
    EXPECT_EQ(segnode_mean_pitch(line), -1);  // no direction yet
    line->dir = 1;
    // Seeds at 0-9, 20-29 (22-27 inside it) and 40-49: centres 4, 24, 44;
    // 40 over 3 children gaps.
    EXPECT_EQ(segnode_mean_pitch(line), 13);
    EXPECT_EQ(group_at(line->members, 2)->x1, 22);  // the children keep their boxes
    LineGroup* single = Node(kTreeLine, 0, 0, 9, 9);
    single->dir = 2;
    Add(single, Node(kTreeCell, 0, 0, 9, 9));
    EXPECT_EQ(segnode_mean_pitch(single), 0);
    seg_free_node_tree(line, 0);
    seg_free_node_tree(single, 0);
}

TEST_F(TreeExtract, SetDirectionGivesLinesAndBlockTheirSizesAndBoxes) {
    LineGroup* block = Node(kTreeBlock, 0, 0, 0, 0);
    for (int l = 0; l < 2; ++l) {
        LineGroup* line = Node(kTreeLine, 0, 0, 0, 0);
        Add(block, line);
        for (int c = 0; c < 3; ++c) {
            LineGroup* cell = Node(kTreeCell, 0, 0, 0, 0);
            Add(line, cell);
            const int h = l ? 30 : 20;
            Add(cell, Node(kTreeElement, 10 + c * 40, 100 + l * 50, 35 + c * 40, 100 + l * 50 + h - 1));
            segnode_update_box(cell);
        }
        segnode_update_box(line);
    }
    segnode_set_direction(block, 1);
    const LineGroup* l0 = group_at(block->members, 0);
    const LineGroup* l1 = group_at(block->members, 1);
    EXPECT_EQ(l0->dir, 1);
    EXPECT_EQ(l1->size, 30);
    EXPECT_EQ(l0->gap, 40);
    EXPECT_EQ(block->size, 25);
    EXPECT_EQ(block->gap, 40);
    EXPECT_EQ(block->dir, 1);
    EXPECT_EQ(block->x1, 10);
    EXPECT_EQ(block->x2, 115);
    EXPECT_EQ(block->y2, 179);
    // The median cell of six by area, largest first: index 3, a 20-high one.
    const LineGroup* median = segnode_median_char(block);
    ASSERT_NE(median, nullptr);
    EXPECT_EQ(median->y2 - median->y1 + 1, 20);
    seg_free_node_tree(block, 0);
}

}  // namespace
