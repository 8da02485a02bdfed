// The out-of-memory paths of the line splitting and ordering, the frame
// check and the element filter: this program runs beside the allocator
// stand-in that fails one chosen allocation. Each call runs with its first,
// second, ... allocation failing until it runs through; every failing run
// must report out of memory and leak nothing (the sanitizer's leak check).
#include "ocr/Ryouiki/AreaSet.h"
#include "ocr/Ryouiki/Discriminate.h"
#include "ocr/Ryouiki/FrameCheck.h"
#include "ocr/Ryouiki/LineOrder.h"
#include "ocr/Ryouiki/LineSplit.h"
#include "ocr/Ryouiki/TreeBlockLines.h"
#include "ocr/Ryouiki/TreeBlocks.h"
#include "ocr/Ryouiki/TreeExtract.h"
#include "ocr/Ryouiki/tests/LineFixtures.h"
#include "ocr/Ryouiki/tests/OomRuns.h"
#include "ocr/base/GlobalData.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using ryotest::EveryFailure;
using ryotest::FailingTracked;
using ryotest::Outcome;

struct RyouikiOutOfMemory : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(ocr::TrackedAllocatorBound()) << "the allocator stand-in is not beside the program";
        ASSERT_EQ(global_data_init(), 1);
    }
};

TEST_F(RyouikiOutOfMemory, SplittingAndOrderingLines) {
    using ryotest::Chars;
    // Six rows at y 100, 140, ... 300, each with one stretch of boxes starting at x 100 and
    // another at x 400. The separator at x 300 to 302, y 50 to 400, stands between the two
    // stretches of every row.
    std::vector<std::vector<ryotest::R>> text;
    for (int k = 0; k < 6; ++k) {
        std::vector<ryotest::R> row = Chars(100, 100 + 40 * k, 8, 10, 20, 14);
        for (const ryotest::R& r : Chars(400, 100 + 40 * k, 8, 10, 20, 14)) row.push_back(r);
        text.push_back(row);
    }
    SeparatorSet seps{};
    SeparatorEntry sep{300, 50, 302, 400, 5, 0};
    seps.entries = &sep;
    seps.count = 1;
    // Each run builds its own lines, because the call changes them in place. They are made before
    // FailingTracked arms the failure, so n picks among the allocations of the code under test and
    // not those of the fixture.
    const long points = EveryFailure([&](long n) {
        TextLineNode* lines = ryotest::MakeLines(text);
        int32_t count = 6;
        LineOrder order{};
        int rc = -2;
        const Outcome r = FailingTracked(n, [&] {
            rc = ryoiki_split_lines(&lines, &count, 1, &seps, nullptr, 0, &order);
            return rc == 0;
        });
        // EveryFailure sees only success or failure. This check holds a failing run to code 1, so
        // that another error does not pass for out of memory.
        EXPECT_TRUE(rc == 0 || rc == 1) << rc;
        if (rc == 0) {
            // Six rows cut at the separator give 6 * 2 = 12 lines, in two groups.
            EXPECT_EQ(order.group_count, 2);
            EXPECT_EQ(count, 12);
        }
        // The call received the addresses of lines and count, so the release goes by what it left
        // in both, after a failing run too.
        ryotest::FreeLines(lines, count);
        OCR_FREE(order.sizes);
        return r;
    });
    // EveryFailure returns 0 when the call makes no tracked allocation, and every check above
    // would then hold without testing a failure. The lower bound rules that out.
    EXPECT_GT(points, 5);
}

TEST_F(RyouikiOutOfMemory, FrameCheck) {
    const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR "/DejaVuSans.ttf"));
    ASSERT_TRUE(drawer.ok());
    ocrtest::DrawnPage page = ryotest::Embed(drawer.Draw({U"Some lines of", U"text in a frame"}, 12, 300, false), 60);
    ryotest::Frame(page, 30, 30, page.width - 31, page.height - 31);
    const std::vector<LabelRect> comps = ryotest::Components(page);
    ASSERT_FALSE(comps.empty());
    const long points = EveryFailure([&](long n) {
        AreaSet* set = area_set_new();
        // Lists 1 to 3 get room for one entry each while no failure is armed. List 1 is then
        // filled as input, and list 3 is where a successful check must leave its one area.
        for (int k = 1; k <= 3; ++k) set->lists[k].entries = static_cast<AreaEntry*>(OCR_CALLOC(1, sizeof(AreaEntry)));
        // The same corners as the frame drawn above. With a width of 200 the right edge is 169,
        // which leaves columns 170 to 199, 30 pixels, as on the left.
        set->lists[1].entries[0] = {30, 30, static_cast<uint16_t>(page.width - 31),
                                    static_cast<uint16_t>(page.height - 31), 0, 15};
        set->lists[1].count = 1;
        // One slot per component, so the output has room even if all of them are reported as
        // inside.
        std::vector<LabelRect> inside(comps.size());
        uint16_t inside_count = 0;
        int rc = -2;
        const Outcome r = FailingTracked(n, [&] {
            rc = ry_frame_check(comps.data(), static_cast<uint16_t>(comps.size()), set, inside.data(), &inside_count,
                                0, 300, page.width, page.height, 30);
            return rc == 0;
        });
        EXPECT_TRUE(rc == 0 || rc == 1) << rc;
        if (rc == 0) { EXPECT_EQ(set->lists[3].count, 1); }
        area_set_free(set);
        return r;
    });
    EXPECT_GT(points, 3);
}

TEST_F(RyouikiOutOfMemory, ElementFilter) {
    const long points = EveryFailure([&](long n) {
        PtrList elements{};
        // Odd k gives boxes of 13 x 21 with inclusive corners: k = 1 runs from (30, 20) to (42,
        // 40). Sizes thus alternate between noise and elements to keep.
        for (int k = 0; k < 4; ++k)
            ptrlist_push(&elements, group_create_box(kTreeElement, 1, 0, static_cast<uint16_t>(10 + 20 * k), 20,
                                                     static_cast<uint16_t>(12 + 20 * k + (k & 1) * 10),
                                                     static_cast<uint16_t>(k & 1 ? 40 : 22)));  // even: 3 x 3
        TreeImage im;
        // The low half holds the last column and the high half the last row, so this is an image
        // of 200 x 100 pixels.
        im.far_corner = 199u | 99u << 16;
        int rc = -2;
        const Outcome r = FailingTracked(n, [&] {
            rc = tree_noise_filter(&elements, im, TreeExtractParams{});
            return rc == 0;
        });
        // The filter is all or nothing: success drops the two 3 x 3 boxes and keeps two, while a
        // failing run must leave all four in the list.
        EXPECT_EQ(elements.count, rc == 0 ? 2 : 4);
        seg_free_tree_list(&elements, 0);
        return r;
    });
    // An exact count: run 0 fails on the filter's single tracked allocation, and run 1 goes
    // through.
    EXPECT_EQ(points, 1);
}

// The elements under the cells of the blocks' trees (block, line or area,
// cell), counted with repeats.
std::multiset<const LineGroup*> HeldElements(const PtrList& blocks) {
    // A multiset keeps an element found under two cells as two entries, where a set would hide the
    // repeat. Elements are told apart by address, not by box.
    std::multiset<const LineGroup*> held;
    for (int b = 0; b < blocks.count; ++b) {
        const LineGroup* block = group_at(blocks, b);
        for (int l = 0; l < block->members.count; ++l) {
            const LineGroup* line = group_at(block->members, l);
            for (int c = 0; c < line->members.count; ++c) {
                const LineGroup* cell = group_at(line->members, c);
                for (int e = 0; e < cell->members.count; ++e) held.insert(group_at(cell->members, e));
            }
        }
    }
    return held;
}

// A block whose area holds one cell of one element per box, the elements
// also listed in `elements`.
LineGroup* BlockOfCells(PtrList* elements, const std::vector<ryotest::R>& boxes) {
    // The first box becomes the block through tb_make_from_node, which also supplies the area that
    // later cells are added to. The list of boxes must not be empty, since the block is used after
    // the loop.
    LineGroup* block = nullptr;
    for (const ryotest::R& r : boxes) {
        LineGroup* e = group_create_box(kTreeElement, 1, 0, static_cast<uint16_t>(r.x1), static_cast<uint16_t>(r.y1),
                                        static_cast<uint16_t>(r.x2), static_cast<uint16_t>(r.y2));
        ptrlist_push(elements, e);
        if (!block) {
            block = tb_make_from_node(e);
            continue;
        }
        LineGroup* cell = group_create_box(kTreeCell, 1, 0, e->x1, e->y1, e->x2, e->y2);
        // The element is now reachable from both its cell and `elements`; the tests use the second
        // list to look up each one in the tree and to free it.
        ptrlist_push(&cell->members, e);
        ptrlist_push(&group_at(block->members, 0)->members, cell);
    }
    // The area goes first, because the block's box depends on it. For cells at x 0 to 19, 30 to 49
    // and 60 to 79 the area has to span 0 to 79 before the block can.
    segnode_update_box(group_at(block->members, 0));
    segnode_update_box(block);
    return block;
}

TEST_F(RyouikiOutOfMemory, TreeBlocksKeepEveryCellWhenACutOrTheLineAssignmentFails) {
    // Each failing run must leave every element under exactly one cell of
    // the blocks: no cell freed while the tree still holds it (the
    // sanitizer build stops at the use), none dropped on the way.
    {
        SCOPED_TRACE("cut at an obstacle");
        const long points = EveryFailure([&](long n) {
            PtrList elements{}, blocks{}, obstacles{};
            ptrlist_push(&blocks, BlockOfCells(&elements, {{0, 0, 19, 19}, {30, 0, 49, 19}, {60, 0, 79, 19}}));
            // Columns 65 to 70 cross only the third cell, x 60 to 79, so the block has to be cut
            // there; a successful run ends with two blocks.
            ptrlist_push(&obstacles, group_create_box(kTreeObstacle, 1, 0, 65, 0, 70, 30));
            const Outcome r = FailingTracked(n, [&] { return tb_resolve_overlaps(&blocks, &obstacles) == 0; });
            const std::multiset<const LineGroup*> held = HeldElements(blocks);
            // The total and the single counts work together: an element dropped shows as a count
            // of 0, one held twice as a count of 2. Both apply to failing runs as well.
            EXPECT_EQ(held.size(), 3u);
            for (int i = 0; i < elements.count; ++i) EXPECT_EQ(held.count(group_at(elements, i)), 1u) << i;
            if (r.ok) { EXPECT_EQ(blocks.count, 2); }
            // The blocks' trees go first, while the elements under them still exist; the elements
            // are then freed once, through their own list.
            seg_free_tree_list(&blocks, kTreeElement);
            free_line_groups(&elements);
            free_line_groups(&obstacles);
            return r;
        });
        EXPECT_GE(points, 3);
    }
    {
        SCOPED_TRACE("cells into the lines of two bands");
        // The bands match the y ranges of the boxes below. The first and third box lie in 10 to
        // 29, the second and fourth in 50 to 69, so the cells arrive with the bands interleaved
        // and must be sorted out.
        const TreeBand bands[2] = {{10, 29}, {50, 69}};
        const long points = EveryFailure([&](long n) {
            PtrList elements{}, blocks{};
            LineGroup* block =
                BlockOfCells(&elements, {{10, 10, 29, 29}, {40, 50, 59, 69}, {40, 10, 59, 29}, {10, 50, 29, 69}});
            ptrlist_push(&blocks, block);
            const Outcome r =
                FailingTracked(n, [&] { return tb_assign_lines(block, &blocks, &elements, bands, 2, 1) == 0; });
            const std::multiset<const LineGroup*> held = HeldElements(blocks);
            EXPECT_EQ(held.size(), 4u);
            for (int i = 0; i < elements.count; ++i) EXPECT_EQ(held.count(group_at(elements, i)), 1u) << i;
            if (r.ok) {
                // The single area has given way to one line per band.
                EXPECT_EQ(block->members.count, 2);
            } else {
                EXPECT_EQ(block->members.count, 1);  // the area as it was
            }
            seg_free_tree_list(&blocks, kTreeElement);
            free_line_groups(&elements);
            return r;
        });
        EXPECT_GE(points, 3);
    }
}

}  // namespace
