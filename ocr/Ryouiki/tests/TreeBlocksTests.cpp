// Text blocks of the tree extraction: the nearest rule, growth by the
// pitch, cuts of a block, and whole block extraction on drawn text through
// the engine with the dictionaries of the tree.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ocr/Ryouiki/CharMetrics.h"
#include "ocr/Ryouiki/TreeBlocks.h"
#include "ocr/Ryouiki/TreeBlockLines.h"
#include "ocr/Ryouiki/TreeStages.h"
#include "ocr/Ryouiki/tests/EngineFixture.h"
#include "ocr/Ryouiki/tests/LineFixtures.h"
#include "ocr/base/GlobalData.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

namespace {

LineGroup* Node(uint16_t kind, int x1, int y1, int x2, int y2) {
    return group_create_box(kind, 1, 0, static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                            static_cast<uint16_t>(y2));
}

const LineGroup* AreaOf(const LineGroup* block) { return group_at(block->members, 0); }

// The elements of every cell of the block.
std::set<const LineGroup*> ElementsOf(const LineGroup* block) {
    std::set<const LineGroup*> out;
    const LineGroup* area = AreaOf(block);
    for (int c = 0; c < area->members.count; ++c) {
        const LineGroup* cell = group_at(area->members, c);
        for (int k = 0; k < cell->members.count; ++k) out.insert(group_at(cell->members, k));
    }
    return out;
}

const LineGroup* first_element(const LineGroup* block) {
    return group_at(group_at(AreaOf(block)->members, 0)->members, 0);
}

class TreeBlocks : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(global_data_init(), 1); }
    void TearDown() override {
        for (LineGroup* b : blocks_) tb_free_block(b);
        free_line_groups(&elements_);
    }
    LineGroup* Element(int x1, int y1, int x2, int y2) {
        LineGroup* e = Node(kTreeElement, x1, y1, x2, y2);
        ptrlist_push(&elements_, e);
        e->mark = 1;
        return e;
    }
    LineGroup* Keep(LineGroup* b) {
        blocks_.push_back(b);
        return b;
    }
    PtrList elements_{};
    std::vector<LineGroup*> blocks_;
};

TEST_F(TreeBlocks, NearestByDirectionAndByCentre) {
    LineGroup* q = Node(kTreeElement, 100, 100, 119, 119);
    LineGroup* right = Element(130, 105, 140, 115);
    LineGroup* far_right = Element(125, 300, 135, 310);  // not in the row
    LineGroup* below = Element(102, 150, 110, 160);
    LineGroup* above = Element(100, 40, 119, 60);
    LineGroup* left = Element(60, 110, 80, 130);
    struct Case {
        int direction;
        const LineGroup* want;
    } const cases[] = {{2, right}, {3, left}, {1, below}, {0, above}, {5, right}};
    for (const Case& c : cases) EXPECT_EQ(seg_find_nearest(q, &elements_, c.direction), c.want) << c.direction;
    right->mark = 0;  // taken: passed over
    EXPECT_EQ(seg_find_nearest(q, &elements_, 2), nullptr);
    EXPECT_EQ(seg_find_nearest(q, &elements_, 5), below);
    LineGroup* touching = Element(119, 119, 125, 125);  // meets q: wins at once in every direction
    EXPECT_EQ(seg_find_nearest(q, &elements_, 3), touching);
    (void)far_right;
    group_free(q);
}

TEST_F(TreeBlocks, GrowsByThePitchAndStopsAtAWideGap) {
    // Six 20 x 30 boxes at a pitch of 26, then a gap of 40 (more than a
    // cell's width), then two more; and a row below at a line pitch of 45.
    std::vector<LineGroup*> row;
    for (int i = 0; i < 6; ++i) row.push_back(Element(10 + i * 26, 10, 29 + i * 26, 39));
    LineGroup* beyond = Element(10 + 5 * 26 + 20 + 40, 10, 10 + 5 * 26 + 20 + 59, 39);
    for (int i = 0; i < 6; ++i) row.push_back(Element(10 + i * 26, 55, 29 + i * 26, 84));
    LineGroup* block = Keep(tb_make_from_node(row[0]));
    row[0]->mark = 0;
    PtrList obstacles{};
    ASSERT_EQ(tb_grow(block, &elements_, &obstacles, TreeExtractParams{}), 0);
    const std::set<const LineGroup*> got = ElementsOf(block);
    EXPECT_EQ(got.size(), 12u);
    for (const LineGroup* e : row) EXPECT_TRUE(got.count(e));
    EXPECT_FALSE(got.count(beyond));
    EXPECT_EQ(block->stat_x, 26);
    EXPECT_EQ(block->stat_y, 45);
    EXPECT_EQ(block->x2, 29 + 5 * 26);
    EXPECT_EQ(block->y2, 84);
    EXPECT_EQ(beyond->mark, 1);

    // An obstacle across the row: nothing past it joins, the block never
    // reaches it.
    for (int i = 0; i < elements_.count; ++i) group_at(elements_, i)->mark = 1;
    LineGroup* second = Keep(tb_make_from_node(row[0]));
    row[0]->mark = 0;
    LineGroup* wall = Node(kTreeObstacle, 85, 0, 88, 100);
    ASSERT_EQ(ptrlist_push(&obstacles, wall), 0);
    ASSERT_EQ(tb_grow(second, &elements_, &obstacles, TreeExtractParams{}), 0);
    EXPECT_LT(second->x2, 85);
    EXPECT_EQ(ElementsOf(second).size(), 6u);  // three in each row
    free_line_groups(&obstacles);
}

TEST_F(TreeBlocks, SplitAtCutsOnlyBetweenCells) {
    // Cells at y 0-9, 20-29, 40-49.
    LineGroup* block = Keep(tb_make_from_node(Element(0, 0, 9, 9)));
    LineGroup* area = group_at(block->members, 0);
    for (int y : {20, 40}) {
        LineGroup* cell = Node(kTreeCell, 0, y, 9, y + 9);
        ptrlist_push(&cell->members, Element(0, y, 9, y + 9));
        ptrlist_push(&area->members, cell);
    }
    segnode_update_box(area);
    segnode_update_box(block);
    PtrList blocks{};
    ptrlist_push(&blocks, block);
    EXPECT_EQ(tb_split_at(&blocks, block, 25, 1, 1), 0);  // straddles the middle cell
    EXPECT_EQ(blocks.count, 1);
    EXPECT_EQ(tb_split_at(&blocks, block, 0, 1, 1), 0);  // nothing before 0: empty side
    EXPECT_EQ(blocks.count, 1);
    ASSERT_EQ(tb_split_at(&blocks, block, 35, 1, 1), 0);  // the top two leave
    ASSERT_EQ(blocks.count, 2);
    LineGroup* part = Keep(group_at(blocks, 1));
    EXPECT_EQ(AreaOf(part)->members.count, 2);
    EXPECT_EQ(AreaOf(block)->members.count, 1);
    EXPECT_EQ(block->y1, 40);
    EXPECT_EQ(part->y2, 29);
    ASSERT_EQ(tb_split_at(&blocks, part, 9, 1, 0), 0);  // rule 0: the cell after 9 leaves
    ASSERT_EQ(blocks.count, 3);
    Keep(group_at(blocks, 2));
    EXPECT_EQ(group_at(blocks, 2)->y1, 20);
    ptrlist_free(&blocks);
}

TEST_F(TreeBlocks, OverlappingBlocksMergeAndObstaclesCutThem) {
    // Two blocks sharing an element, each of 20 x 20 cells, merge into one
    // block holding each element once.
    LineGroup* a = Keep(tb_make_from_node(Element(0, 0, 19, 19)));
    LineGroup* shared = Element(30, 0, 49, 19);
    LineGroup* b = Keep(tb_make_from_node(shared));
    LineGroup* cell = Node(kTreeCell, 30, 0, 49, 19);
    ptrlist_push(&cell->members, shared);
    ptrlist_push(&group_at(a->members, 0)->members, cell);
    segnode_update_box(group_at(a->members, 0));
    segnode_update_box(a);
    LineGroup* c = Node(kTreeCell, 60, 0, 79, 19);
    ptrlist_push(&c->members, Element(60, 0, 79, 19));
    ptrlist_push(&group_at(b->members, 0)->members, c);
    segnode_update_box(group_at(b->members, 0));
    segnode_update_box(b);
    blocks_.clear();
    PtrList blocks{};
    ptrlist_push(&blocks, a);
    ptrlist_push(&blocks, b);
    ASSERT_EQ(tb_merge_by_sizes(&blocks, TreeExtractParams{}), 0);
    ASSERT_EQ(blocks.count, 1);
    LineGroup* merged = Keep(group_at(blocks, 0));
    EXPECT_EQ(AreaOf(merged)->members.count, 3);
    EXPECT_EQ(ElementsOf(merged).size(), 3u);
    EXPECT_EQ(merged->x2, 79);
    // An obstacle over the last cell: the block is cut before it.
    PtrList obstacles{};
    ptrlist_push(&obstacles, Node(kTreeObstacle, 65, 0, 70, 30));
    // Cells taken by y1 (all 0) in list order until one reaches the wall.
    ASSERT_EQ(tb_resolve_overlaps(&blocks, &obstacles), 0);
    ASSERT_EQ(blocks.count, 2);
    Keep(group_at(blocks, 1));
    EXPECT_EQ(merged->x2, 49);
    EXPECT_EQ(group_at(blocks, 1)->x1, 60);
    free_line_groups(&obstacles);
    ptrlist_free(&blocks);
}

class TreeBlocksEngine : public ryotest::EngineSuite {
protected:
    // The page's components as elements; the image of the page.
    void Load(const ocrtest::DrawnPage& page) {
        page_ = page;
        for (const LabelRect& r : ryotest::Components(page_)) {
            LineGroup* e = Node(kTreeElement, r.x1, r.y1, r.x2, r.y2);
            ASSERT_NE(e, nullptr);
            ASSERT_EQ(ptrlist_push(&elements_, e), 0);
        }
        image_.resolution = page_.dpi;
        image_.row_bytes = page_.row_bytes;
        image_.height = page_.height;
        image_.pixels = page_.bits.data();
        image_.far_corner = static_cast<uint32_t>(page_.width - 1) | static_cast<uint32_t>(page_.height - 1) << 16;
    }
    void TearDown() override {
        seg_free_tree_list(&blocks_, kTreeElement);
        free_line_groups(&elements_);
        free_line_groups(&obstacles_);
    }
    // The text line whose box holds the element, or -1.
    int LineOf(const LineGroup* e) const {
        for (size_t l = 0; l < page_.lines.size(); ++l) {
            const ocrtest::InkBox& b = page_.lines[l];
            if (e->x1 >= b.x1 && e->x2 <= b.x2 && e->y1 >= b.y1 && e->y2 <= b.y2) return static_cast<int>(l);
        }
        return -1;
    }

    ocrtest::DrawnPage page_;
    TreeImage image_;
    PtrList elements_{}, blocks_{}, obstacles_{};
};

TEST_F(TreeBlocksEngine, EachDrawnWordBecomesOneBlock) {
    // Words: the runs of characters between spaces (one component each in
    // these capitals). A block never splits a word nor spans two lines, and
    // every element ends in exactly one block.
    const std::vector<std::u32string> text = {U"HAND OVER THE MAP", U"KEEP ALL BOXES"};
    struct Case {
        const char* font;
        double points;
        int dpi;
    } const cases[] = {{"DejaVuSans.ttf", 12, 300}, {"DejaVuSerif.ttf", 10, 300}, {"DejaVuSans.ttf", 9, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.font) + " " + std::to_string(c.points) + " pt");
        const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/" + c.font);
        ASSERT_TRUE(drawer.ok());
        Load(drawer.Draw(text, c.points, c.dpi, false));
        ASSERT_EQ(tb_extract_blocks(&elements_, &blocks_, &obstacles_, image_, TreeExtractParams{}, 2), 0);
        std::map<const LineGroup*, int> block_of;
        std::set<int> grown;  // lines with a block of at least a word's cells: seeds were read
        for (int b = 0; b < blocks_.count; ++b) {
            if (AreaOf(group_at(blocks_, b))->members.count >= 3)
                grown.insert(LineOf(first_element(group_at(blocks_, b))));
            std::set<int> lines;
            for (const LineGroup* e : ElementsOf(group_at(blocks_, b))) {
                EXPECT_EQ(block_of.count(e), 0u) << "an element in two blocks";
                block_of[e] = b;
                lines.insert(LineOf(e));
            }
            EXPECT_EQ(lines.size(), 1u) << "block " << b << " spans lines";
        }
        EXPECT_EQ(block_of.size(), elements_.count);
        EXPECT_EQ(grown.size(), 2u);
        for (size_t l = 0; l < text.size(); ++l) {
            std::vector<std::set<int>> words(1);
            size_t k = 0;
            for (char32_t ch : text[l]) {
                if (ch == U' ') {
                    words.emplace_back();
                    continue;
                }
                const ocrtest::InkBox& box = page_.chars[l][k++];
                for (int i = 0; i < elements_.count; ++i) {
                    const LineGroup* e = group_at(elements_, i);
                    if (e->x1 >= box.x1 && e->x2 <= box.x2 && e->y1 >= box.y1 && e->y2 <= box.y2)
                        words.back().insert(block_of[e]);
                }
            }
            for (const std::set<int>& w : words) EXPECT_EQ(w.size(), 1u) << "a word in line " << l << " split";
        }
        seg_free_tree_list(&blocks_, kTreeElement);
        free_line_groups(&elements_);
    }
}

TEST_F(TreeBlocksEngine, NoBlockReachesAnObstacle) {
    const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSans.ttf");
    Load(drawer.Draw({U"HAND OVER THE MAP"}, 12, 300, false));
    // A ruled box over the space after "OVER".
    const std::vector<ocrtest::InkBox>& chars = page_.chars[0];
    const int x = (chars[7].x2 + chars[8].x1) / 2;
    LineGroup* wall = Node(kTreeObstacle, x - 2, 0, x + 2, page_.height - 1);
    ASSERT_EQ(ptrlist_push(&obstacles_, wall), 0);
    ASSERT_EQ(tb_extract_blocks(&elements_, &blocks_, &obstacles_, image_, TreeExtractParams{}, 2), 0);
    size_t placed = 0;
    for (int b = 0; b < blocks_.count; ++b) {
        const LineGroup* block = group_at(blocks_, b);
        EXPECT_FALSE(block->x1 <= wall->x2 && wall->x1 <= block->x2) << block->x1 << ".." << block->x2;
        placed += ElementsOf(block).size();
    }
    EXPECT_EQ(placed, elements_.count);
}

TEST(TreeBlockLines, ProjectionRuns) {
    struct Case {
        std::vector<int32_t> counts;
        int minimum;
        std::vector<std::pair<int, int>> runs;  // from start 100
    } const cases[] = {
        {{0, 5, 5, 0, 0, 5, 5, 5}, 1, {{101, 103}, {105, 107}}},  // the last run reaches the edge
        {{5, 5, 5, 0, 5, 0}, 1, {{100, 103}, {104, 105}}},        // a run from coordinate 0
        {{5, 5, 5, 5}, 1, {{100, 103}}},                          // one run over all
        {{0, 5, 0, 0, 2, 1}, 2, {}},                              // short runs go; 2 is not above 2
        {{0, 0, 0}, 1, {}},
    };
    for (const Case& c : cases) {
        std::vector<TreeBand> runs(c.counts.size());
        // Threshold: 5 x 0.4 = 2.
        const int n = projection_runs(100, c.counts.data(), static_cast<int>(c.counts.size()), runs.data(),
                                      static_cast<int>(runs.size()), 5, 0.4, c.minimum);
        ASSERT_EQ(n, static_cast<int>(c.runs.size()));
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(runs[i].start, c.runs[i].first);
            EXPECT_EQ(runs[i].end, c.runs[i].second);
        }
    }
}

TEST_F(TreeBlocks, AssignLinesCutsStraddlingCellsAndSkipsRuleBands) {
    // Cells 20 x 20 in two rows (y 0-19, 30-49) and one tall element
    // across both rows (y 5-45) in a cell of its own.
    LineGroup* block = Keep(tb_make_from_node(Element(0, 0, 19, 19)));
    LineGroup* area = group_at(block->members, 0);
    auto add = [&](int x1, int y1, int x2, int y2) {
        LineGroup* cell = Node(kTreeCell, x1, y1, x2, y2);
        ptrlist_push(&cell->members, Element(x1, y1, x2, y2));
        ptrlist_push(&area->members, cell);
    };
    add(30, 0, 49, 19);
    add(0, 30, 19, 49);
    add(60, 5, 79, 45);
    segnode_update_box(area);
    segnode_update_box(block);
    PtrList blocks{};
    ptrlist_push(&blocks, block);
    const int before = elements_.count;
    const TreeBand bands[] = {{0, 19}, {30, 49}, {60, 61}};
    ASSERT_EQ(tb_assign_lines(block, &blocks, &elements_, bands, 3, 1), 0);
    // The tall element is cut at 24 into 5-24 and 25-45; the third band
    // (80 long, 2 high) takes nothing and goes.
    ASSERT_EQ(block->members.count, 2);
    EXPECT_EQ(elements_.count, before + 1);
    const LineGroup* top = group_at(block->members, 0);
    const LineGroup* bottom = group_at(block->members, 1);
    EXPECT_EQ(top->members.count, 3);
    EXPECT_EQ(bottom->members.count, 2);
    EXPECT_EQ(top->y2, 24);
    EXPECT_EQ(bottom->y1, 25);
    ptrlist_free(&blocks);
}

TEST_F(TreeBlocksEngine, BlocksGetTheirDirectionAndLines) {
    const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSans.ttf");
    ASSERT_TRUE(drawer.ok());
    struct Case {
        bool vertical;
        int mode;
        int direction;
    } const cases[] = {{false, 2, 1}, {true, 2, 2}, {true, 1, 2}, {true, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.vertical) + " mode " + std::to_string(c.mode));
        Load(drawer.Draw({U"HANDOVERTHEMAP", U"KEEPALLBOXES"}, 12, 300, c.vertical));
        ASSERT_EQ(tb_extract_blocks(&elements_, &blocks_, &obstacles_, image_, TreeExtractParams{}, c.mode), 0);
        ASSERT_EQ(tb_extract_lines(&blocks_, &elements_, &obstacles_, image_, TreeExtractParams{}, c.mode), 0);
        int with_lines = 0;
        std::set<const LineGroup*> placed;
        for (int b = 0; b < blocks_.count; ++b) {
            const LineGroup* block = group_at(blocks_, b);
            ASSERT_GT(block->members.count, 0);
            int cells = 0;
            for (int l = 0; l < block->members.count; ++l) {
                const LineGroup* line = group_at(block->members, l);
                cells += line->members.count;
                std::set<int> drawn;
                for (int k = 0; k < line->members.count; ++k) {
                    const LineGroup* cell = group_at(line->members, k);
                    for (int e = 0; e < cell->members.count; ++e) {
                        placed.insert(group_at(cell->members, e));
                        drawn.insert(LineOf(group_at(cell->members, e)));
                    }
                }
                if (c.direction == 1 && !c.vertical) { EXPECT_EQ(drawn.size(), 1u); }
            }
            if (cells >= 3) {
                ++with_lines;
                EXPECT_EQ(block->dir, c.direction);
            }
        }
        EXPECT_GE(with_lines, 2);
        EXPECT_EQ(placed.size(), elements_.count);
        seg_free_tree_list(&blocks_, kTreeElement);
        free_line_groups(&elements_);
    }
}

// A horizontal block of one line of n cells w x h from (x, y) at the pitch.
LineGroup* LineBlock(PtrList* elements, int x, int y, int n, int w, int h, int pitch) {
    LineGroup* block = Node(kTreeBlock, 0, 0, 0, 0);
    LineGroup* line = Node(kTreeLine, 0, 0, 0, 0);
    ptrlist_push(&block->members, line);
    for (int i = 0; i < n; ++i) {
        LineGroup* e = Node(kTreeElement, x + i * pitch, y, x + i * pitch + w - 1, y + h - 1);
        LineGroup* cell = Node(kTreeCell, e->x1, e->y1, e->x2, e->y2);
        ptrlist_push(&cell->members, e);
        ptrlist_push(&line->members, cell);
        ptrlist_push(elements, e);
    }
    segnode_update_box(line);
    segnode_set_direction(block, 1);
    return block;
}

TEST_F(TreeBlocks, SideBySideBlocksMergeUnlessAFigureLiesBetween) {
    struct Case {
        int second_x;  // first block: 4 cells 20 x 30 at pitch 26 from x 10 (centre of the last 98)
        bool obstacle;
        int blocks_after;
    } const cases[] = {
        {114, false, 1},  // junction 26: the pitch
        {118, false, 1},  // junction 30 <= 1.2 x 26 + 1 = 32
        {124, false, 2},  // junction 36: too far
        {114, true, 2},   // a figure between
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second_x);
        PtrList blocks{}, obstacles{};
        ptrlist_push(&blocks, LineBlock(&elements_, 10, 10, 4, 20, 30, 26));
        ptrlist_push(&blocks, LineBlock(&elements_, c.second_x, 10, 4, 20, 30, 26));
        if (c.obstacle) ptrlist_push(&obstacles, Node(kTreeObstacle, 91, 0, 112, 60));
        ASSERT_EQ(tb_merge_blocks(&blocks, &elements_, &obstacles, TreeImage{}, TreeExtractParams{}, 2), 0);
        EXPECT_EQ(blocks.count, c.blocks_after);
        if (blocks.count == 1) {
            const LineGroup* b = group_at(blocks, 0);
            ASSERT_EQ(b->members.count, 1);
            EXPECT_EQ(group_at(b->members, 0)->members.count, 8);
            EXPECT_EQ(b->x2, c.second_x + 3 * 26 + 19);
        }
        seg_free_tree_list(&blocks, kTreeElement);
        free_line_groups(&obstacles);
    }
}

TEST_F(TreeBlocks, GroupingKeepsDirectionsAndSizesApart) {
    struct Case {
        int h2;  // height of the second block's cells (first: 30)
        int dir2;
        int blocks_after;
    } const cases[] = {{30, 1, 1}, {34, 1, 1}, {37, 1, 2}, {30, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h2);
        PtrList blocks{}, obstacles{};
        // The second block a line below the first (gap 8 < one cell height).
        ptrlist_push(&blocks, LineBlock(&elements_, 10, 10, 4, 20, 30, 26));
        LineGroup* second = LineBlock(&elements_, 10, 48, 4, 20, c.h2, 26);
        if (c.dir2 == 2) second->dir = 2;
        ptrlist_push(&blocks, second);
        ASSERT_EQ(tb_group_blocks(&blocks, &obstacles, TreeExtractParams{}), 0);
        EXPECT_EQ(blocks.count, c.blocks_after);
        if (blocks.count == 1) { EXPECT_EQ(group_at(blocks, 0)->members.count, 2); }
        seg_free_tree_list(&blocks, kTreeElement);
    }
}

TEST_F(TreeBlocksEngine, WholeExtractionGivesOneBlockPerDrawnLine) {
    const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSans.ttf");
    ASSERT_TRUE(drawer.ok());
    struct Case {
        double points;
        int dpi;
        int hand_mode;
    } const cases[] = {{12, 300, 0}, {10, 300, 1}, {9, 400, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        Load(drawer.Draw({U"HAND OVER THE MAP", U"KEEP ALL BOXES"}, c.points, c.dpi, false));
        const size_t drawn = elements_.count;
        PtrList chars{}, lines{};
        TreeExtractParams params;
        params.hand_mode = c.hand_mode;
        ASSERT_EQ(tree_extract_text_blocks(&elements_, &chars, &lines, &blocks_, &obstacles_, image_, params, 2, false),
                  0);
        EXPECT_EQ(elements_.count, 0);  // consumed
        // Each output line from one drawn line; each drawn line's words in
        // one block (its words may stay lines of their own: the pitch across
        // a word space is not the character pitch, grouping joins them).
        std::map<int, std::set<const LineGroup*>> blocks_of;
        size_t cells_elements = 0;
        for (int b = 0; b < blocks_.count; ++b) {
            const LineGroup* block = group_at(blocks_, b);
            for (int l = 0; l < block->members.count; ++l) {
                const LineGroup* line = group_at(block->members, l);
                std::set<int> drawn_lines;
                for (int k = 0; k < line->members.count; ++k) {
                    const LineGroup* cell = group_at(line->members, k);
                    cells_elements += cell->members.count;
                    for (int e = 0; e < cell->members.count; ++e)
                        drawn_lines.insert(LineOf(group_at(cell->members, e)));
                }
                EXPECT_EQ(drawn_lines.size(), 1u);
                EXPECT_EQ(line->dir, 1);
                blocks_of[*drawn_lines.begin()].insert(block);
            }
        }
        EXPECT_EQ(cells_elements, drawn);
        EXPECT_EQ(chars.count, drawn);  // one component per capital
        ASSERT_EQ(blocks_of.size(), 2u);
        EXPECT_EQ(blocks_of[0].size(), 1u);
        EXPECT_EQ(blocks_of[1].size(), 1u);
        seg_free_tree_list(&blocks_, 0);
        ptrlist_free(&lines);
        ptrlist_free(&chars);
    }
}

// Caps the stage loops' passes for one scope.
struct PassCap {
    explicit PassCap(long passes) { tb_cap_stage_passes(passes); }
    ~PassCap() { tb_cap_stage_passes(0); }
};

TEST_F(TreeBlocks, StagesOutOfPassesReportTheirWorkUnfinished) {
    // One pass is not enough for any of these; each stage must say so and
    // leave its blocks whole.
    {
        SCOPED_TRACE("cell settling");
        LineGroup* a = tb_make_from_node(Element(0, 0, 19, 19));
        LineGroup* b = tb_make_from_node(Element(30, 0, 49, 19));
        LineGroup* c = Node(kTreeCell, 40, 0, 59, 19);
        ptrlist_push(&c->members, Element(40, 0, 59, 19));
        ptrlist_push(&group_at(a->members, 0)->members, c);
        segnode_update_box(group_at(a->members, 0));
        segnode_update_box(a);
        PtrList blocks{};
        ptrlist_push(&blocks, a);
        ptrlist_push(&blocks, b);
        {
            const PassCap cap(1);
            EXPECT_EQ(tb_merge_by_sizes(&blocks, TreeExtractParams{}), kTreeStageUnfinished);
        }
        ASSERT_EQ(blocks.count, 1);
        EXPECT_EQ(ElementsOf(group_at(blocks, 0)).size(), 3u);
        for (int i = 0; i < blocks.count; ++i) tb_free_block(group_at(blocks, i));
        ptrlist_free(&blocks);
    }
    {
        SCOPED_TRACE("block merging");
        PtrList blocks{}, obstacles{};
        ptrlist_push(&blocks, LineBlock(&elements_, 10, 10, 4, 20, 30, 26));
        ptrlist_push(&blocks, LineBlock(&elements_, 124, 10, 4, 20, 30, 26));
        {
            const PassCap cap(1);
            EXPECT_EQ(tb_merge_blocks(&blocks, &elements_, &obstacles, TreeImage{}, TreeExtractParams{}, 2),
                      kTreeStageUnfinished);
        }
        ASSERT_EQ(blocks.count, 2);
        for (int i = 0; i < blocks.count; ++i) EXPECT_EQ(group_at(group_at(blocks, i)->members, 0)->members.count, 4);
        // Without the cap the same blocks are worked through.
        EXPECT_EQ(tb_merge_blocks(&blocks, &elements_, &obstacles, TreeImage{}, TreeExtractParams{}, 2), 0);
        seg_free_tree_list(&blocks, kTreeElement);
    }
}

TEST_F(TreeBlocksEngine, LineExtractionOutOfPassesReportsItsWorkUnfinished) {
    const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSans.ttf");
    ASSERT_TRUE(drawer.ok());
    Load(drawer.Draw({U"HANDOVERTHEMAP", U"KEEPALLBOXES"}, 12, 300, false));
    ASSERT_EQ(tb_extract_blocks(&elements_, &blocks_, &obstacles_, image_, TreeExtractParams{}, 2), 0);
    ASSERT_GE(blocks_.count, 2);
    std::set<const LineGroup*> before;
    for (int b = 0; b < blocks_.count; ++b)
        for (const LineGroup* e : ElementsOf(group_at(blocks_, b))) before.insert(e);
    {
        const PassCap cap(1);
        EXPECT_EQ(tb_extract_lines(&blocks_, &elements_, &obstacles_, image_, TreeExtractParams{}, 2),
                  kTreeStageUnfinished);
    }
    // Every element still hangs in a block, under its area or its lines.
    std::set<const LineGroup*> after;
    for (int b = 0; b < blocks_.count; ++b) {
        const LineGroup* block = group_at(blocks_, b);
        for (int l = 0; l < block->members.count; ++l) {
            const LineGroup* line = group_at(block->members, l);
            for (int c = 0; c < line->members.count; ++c) {
                const LineGroup* cell = group_at(line->members, c);
                for (int e = 0; e < cell->members.count; ++e) after.insert(group_at(cell->members, e));
            }
        }
    }
    EXPECT_EQ(after, before);
}

TEST_F(TreeBlocks, ReExtractedBlockThatLosesEveryCellIsFreedOnce) {
    // An obstacle between a line of characters and a thin rule below it
    // cuts the block; the part keeping the rule loses its only cell when
    // its lines are extracted again (a rule band takes nothing) and must be
    // released exactly once.
    PtrList blocks{}, obstacles{};
    LineGroup* block = LineBlock(&elements_, 10, 10, 4, 20, 20, 26);
    LineGroup* rule_line = Node(kTreeLine, 0, 0, 0, 0);
    LineGroup* rule = Node(kTreeElement, 10, 60, 109, 61);
    LineGroup* cell = Node(kTreeCell, 10, 60, 109, 61);
    ptrlist_push(&cell->members, rule);
    ptrlist_push(&rule_line->members, cell);
    ptrlist_push(&elements_, rule);
    segnode_update_box(rule_line);
    ptrlist_push(&block->members, rule_line);
    segnode_set_direction(block, 1);
    ptrlist_push(&blocks, block);
    ptrlist_push(&obstacles, Node(kTreeObstacle, 0, 35, 130, 45));
    const int rc = tb_merge_blocks(&blocks, &elements_, &obstacles, TreeImage{}, TreeExtractParams{}, 2);
    (void)rc;  // no page to read: the cut-off characters may not be recognised
    // Every element is still listed once and no block holds a freed node.
    std::set<const LineGroup*> listed;
    for (int i = 0; i < elements_.count; ++i) EXPECT_TRUE(listed.insert(group_at(elements_, i)).second);
    EXPECT_EQ(listed.count(rule), 1u);
    for (int b = 0; b < blocks.count; ++b) {
        const LineGroup* blk = group_at(blocks, b);
        for (int l = 0; l < blk->members.count; ++l) {
            const LineGroup* line = group_at(blk->members, l);
            for (int c = 0; c < line->members.count; ++c) EXPECT_NE(group_at(line->members, c), nullptr);
        }
    }
    seg_free_tree_list(&blocks, kTreeElement);
    free_line_groups(&obstacles);
}

}  // namespace
