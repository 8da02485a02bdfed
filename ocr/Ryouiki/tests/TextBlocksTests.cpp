// Text blocks for metafile-style output: recognised characters of a drawn
// page (their codes and ink boxes from the drawing) grouped into blocks of
// lines in reading order with spaces inserted, and single characters made
// into blocks of their own.
#include "ocr/Ryouiki/BoxOverlap.h"
#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/Ryouiki/TextBlocks.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DrawnPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ocrtest::DrawnPage;
using ocrtest::PageDrawer;

const std::string kBlocksSans = std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSans.ttf";
const std::string kBlocksGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

OcrCharResult Char(uint16_t code, int x1, int y1, int x2, int y2) {
    OcrCharResult r{};
    r.candidates[0] = {code, 100};
    r.confidence = 900;
    r.box = {static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2), static_cast<uint16_t>(y2)};
    return r;
}

class TextBlocks : public testing::Test {
protected:
    Segment4Result result{};
    void SetUp() override { ASSERT_EQ(global_data_init(), 1); }
    void TearDown() override { Release(); }
    void Release() {
        segment4_free_blocks(result.blocks, result.block_count);
        result = Segment4Result{};
    }
    // The codes of an entry up to its terminator, spaces as ' '.
    static std::u32string Text(const TextBlockEntry& e) {
        std::u32string t;
        for (const OcrCharResult* r = e.chars; r->candidates[0].code != 0x0C; ++r) {
            const uint16_t c = r->candidates[0].code;
            if (c == 0x20 || c == 0x8140) t += U' ';
            else if (c >= 0x21 && c != 0xFFFF && c != 0xFFFD && c != 0xFFFE) t += static_cast<char32_t>(c);
        }
        return t;
    }
};

TEST_F(TextBlocks, DrawnLinesBecomeBlocksInReadingOrder) {
    // Codes: Latin as ASCII; Japanese as their Unicode values (the grouping
    // never reads them).
    struct Case {
        const std::string* face;
        std::vector<std::u32string> text;
        bool vertical;
    } cases[] = {
        {&kBlocksSans, {U"Two words here", U"and three more words"}, false},
        {&kBlocksGothic, {U"日本語の文章", U"縦書きの行"}, true},
    };
    // Spaces follow the engine's code page, set as at engine start.
    const uint32_t saved_page = code_page_bits;
    code_page_bits = kCodePageShiftJis;
    for (const Case& c : cases) {
        PageDrawer drawer(*c.face);
        ASSERT_TRUE(drawer.ok());
        const DrawnPage page = drawer.Draw(c.text, 12, 300, c.vertical);
        // The page placed at (200, 100) of a larger image.
        std::vector<OcrCharResult> chars;
        std::u32string all;
        for (size_t li = 0; li < c.text.size(); ++li) {
            size_t k = 0;
            for (char32_t ch : c.text[li]) {
                if (ch == U' ') continue;
                const auto& b = page.chars[li][k++];
                chars.push_back(Char(static_cast<uint16_t>(ch), b.x1 + 200, b.y1 + 100, b.x2 + 200, b.y2 + 100));
                all += ch;
            }
        }
        chars.push_back(Char(0x20, 0, 0, 0, 0));  // a space of the input is dropped
        const ClipRegion region{200, 100, static_cast<uint16_t>(200 + page.width - 1),
                                static_cast<uint16_t>(100 + page.height - 1), nullptr, 0};
        ASSERT_EQ(textblock_emf_build(nullptr, page.width, page.height, chars.data(), static_cast<int>(chars.size()), 2,
                                      &result, &region),
                  0);
        ASSERT_GE(result.block_count, 1);
        std::u32string read;
        for (int b = 0; b < result.block_count; ++b) {
            const TextBlockEntry& e = result.blocks[b];
            EXPECT_EQ(e.dir, c.vertical ? 2 : 1);
            EXPECT_GE(e.x1, 200);
            EXPECT_GE(e.y1, 100);
            // Real characters keep their input boxes; the terminator ends.
            const OcrCharResult* r = e.chars;
            for (; r->candidates[0].code != 0x0C; ++r) {
                const uint16_t code = r->candidates[0].code;
                if (code < 0x21 || code == 0x8140 || code >= 0xFFFD) {
                    EXPECT_EQ(r->box.x2, 0);
                    continue;
                }
                bool found = false;
                for (const OcrCharResult& in : chars)
                    found |= in.candidates[0].code == code && in.box.x1 == r->box.x1 && in.box.y1 == r->box.y1 &&
                             in.box.x2 == r->box.x2 && in.box.y2 == r->box.y2;
                EXPECT_TRUE(found) << code;
                EXPECT_GE(r->box.x1, e.x1);
                EXPECT_LE(r->box.x2, e.x2);
            }
            EXPECT_EQ(r->confidence, 1);
            std::u32string t = Text(e);
            for (char32_t ch : t)
                if (ch != U' ') read += ch;
            if (!c.vertical && b == 0) {
                EXPECT_EQ(t.substr(0, 4), U"Two ");  // a space between the words
            }
        }
        // Every character once; horizontal text in reading order.
        EXPECT_EQ(read.size(), all.size());
        if (!c.vertical) {
            EXPECT_EQ(read, all);
        }
        Release();
    }
    code_page_bits = saved_page;
}

TEST_F(TextBlocks, EmptyRegionsClippedBoxesAndObstacles) {
    const ClipRegion region{0, 0, 999, 999, nullptr, 0};
    const OcrCharResult spaces[] = {Char(0x20, 10, 10, 20, 20), Char(0x8140, 30, 10, 40, 20)};
    ASSERT_EQ(textblock_emf_build(nullptr, 1000, 1000, spaces, 2, 2, &result, &region), 0);
    EXPECT_EQ(result.block_count, 0);
    EXPECT_EQ(result.blocks, nullptr);
    // Outside the region: clipped to a point and dropped.
    const OcrCharResult outside[] = {Char('A', 1200, 1200, 1230, 1240)};
    ASSERT_EQ(textblock_emf_build(nullptr, 1000, 1000, outside, 1, 2, &result, &region), 0);
    EXPECT_EQ(result.block_count, 0);
    // An obstacle over one of two characters leaves it one pixel thin: dropped.
    const ObstacleRect obstacle{95, 0, 200, 200};
    const ClipRegion with_obstacle{0, 0, 999, 999, &obstacle, 1};
    const OcrCharResult two[] = {Char('A', 50, 50, 80, 90), Char('B', 100, 50, 130, 90)};
    ASSERT_EQ(textblock_emf_build(nullptr, 1000, 1000, two, 2, 2, &result, &with_obstacle), 0);
    ASSERT_EQ(result.block_count, 1);
    EXPECT_EQ(Text(result.blocks[0]), U"A");
    EXPECT_EQ(result.blocks[0].x1, 50);
}

TEST_F(TextBlocks, SingleCharacterBlocks) {
    std::vector<OcrCharResult> chars = {Char(0x20, 0, 0, 5, 5), Char('x', 10, 10, 30, 40), Char('y', 50, 10, 70, 40),
                                        Char('z', 90, 10, 110, 40)};
    std::vector<uint32_t> flags = {0, 0, 1, 0};
    // Only spaces: nothing changes but the flags.
    uint32_t space_flag = 0;
    ASSERT_EQ(segline_chars_to_block_entries(chars.data(), 1, &space_flag, &result), 0);
    EXPECT_EQ(space_flag, 1u);
    EXPECT_EQ(result.block_count, 0);
    ASSERT_EQ(segline_chars_to_block_entries(chars.data(), 4, flags.data(), &result), 0);
    EXPECT_EQ(flags[0], 1u);
    ASSERT_EQ(result.block_count, 2);
    const TextBlockEntry& x = result.blocks[0];
    EXPECT_EQ(x.dir, 1);
    EXPECT_EQ(x.x1, 10);
    EXPECT_EQ(x.y2, 40);
    EXPECT_EQ(Text(x), U"x");
    EXPECT_EQ(x.chars[0].box.x2, 30);
    EXPECT_EQ(Text(result.blocks[1]), U"z");
    // A second call appends.
    flags = {1, 1, 0, 1};
    ASSERT_EQ(segline_chars_to_block_entries(chars.data(), 4, flags.data(), &result), 0);
    ASSERT_EQ(result.block_count, 3);
    EXPECT_EQ(Text(result.blocks[0]), U"x");
    EXPECT_EQ(Text(result.blocks[2]), U"y");
}

TEST_F(TextBlocks, PlacingACharacterInTheHierarchy) {
    PtrList W{}, L{}, B{};
    LineGroup* block = group_create_box(kGroupBlock, kGroupFree, 1, 0, 0, 100, 40);
    ASSERT_EQ(ptrlist_push(&B, block), 0);
    // A line exactly three quarters inside the block joins it.
    LineGroup* g = group_create_box(kGroupComponent, kGroupFree, 0, 70, 0, 110, 40);
    ASSERT_EQ(group_place_in_hierarchy(g, &W, &L, &B), 0);
    ASSERT_EQ(B.count, 1);
    EXPECT_EQ(block->members.count, 1);
    EXPECT_EQ(block->x2, 110);
    // Less than that: a block of its own.
    LineGroup* h = group_create_box(kGroupComponent, kGroupFree, 0, 90, 50, 130, 90);
    ASSERT_EQ(group_place_in_hierarchy(h, &W, &L, &B), 0);
    ASSERT_EQ(B.count, 2);
    EXPECT_EQ(W.count, 2);
    EXPECT_EQ(L.count, 2);
    // Placed again: nothing new.
    ASSERT_EQ(group_place_in_hierarchy(h, &W, &L, &B), 0);
    EXPECT_EQ(W.count + L.count + B.count, 6);
    free_line_groups(&B);
    free_line_groups(&L);
    free_line_groups(&W);
    group_free(g);
    group_free(h);
}

TEST_F(TextBlocks, ReadingOrderAndRuns) {
    // Two characters in a row and one below: two runs.
    PtrList list{}, runs{};
    LineGroup* below = group_create_box(kGroupComponent, kGroupFree, 0, 10, 60, 30, 90);
    LineGroup* right = group_create_box(kGroupComponent, kGroupFree, 0, 40, 10, 60, 40);
    LineGroup* left = group_create_box(kGroupComponent, kGroupFree, 0, 10, 12, 30, 42);
    for (LineGroup* g : {below, right, left}) ASSERT_EQ(ptrlist_push(&list, g), 0);
    ASSERT_EQ(groups_number_reading_order(&list, 1), 0);
    EXPECT_EQ(group_at(list, 0), left);
    EXPECT_EQ(group_at(list, 1), right);
    EXPECT_EQ(group_at(list, 2), below);
    ASSERT_EQ(groups_merge_runs(&list, &runs, 1), 0);
    ASSERT_EQ(runs.count, 2);
    EXPECT_EQ(group_at(runs, 0)->members.count, 2);
    EXPECT_EQ(group_at(runs, 0)->kind, 48);
    EXPECT_EQ(group_at(runs, 0)->x2, 60);
    // Two records each lying before the other cannot be numbered.
    below->x1 = 0, below->y1 = 0, below->x2 = 100, below->y2 = 100;
    right->x1 = 0, right->y1 = 0, right->x2 = 100, right->y2 = 100;
    left->x1 = 0, left->y1 = 0, left->x2 = 100, left->y2 = 100;
    EXPECT_EQ(groups_number_reading_order(&list, 1), 14);
    free_line_groups(&runs);
    free_line_groups(&list);
}

}  // namespace
