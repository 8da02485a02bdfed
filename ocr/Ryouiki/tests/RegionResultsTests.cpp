// Region records: the node writer and the text blocks cut from ordered
// lines, in reading order.
#include <gtest/gtest.h>

#include <vector>

#include "ocr/Ryouiki/AreaSet.h"
#include "ocr/Ryouiki/Discriminate.h"
#include "ocr/Ryouiki/LineOrder.h"
#include "ocr/Ryouiki/RegionResults.h"
#include "ocr/Ryouiki/tests/LineFixtures.h"
#include "ocr/base/GlobalData.h"

namespace {

class RegionResults : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(global_data_init(), 1);
        records_.assign(16, RegionRecord{});
        out_ = {records_.data(), 16, 0};
    }
    void TearDown() override { region_results_free_lines(&out_); }
    static LineGroup* Node(uint16_t kind, int x1, int y1, int x2, int y2) {
        return group_create_box(kind, 1, 0, static_cast<uint16_t>(x1), static_cast<uint16_t>(y1),
                                static_cast<uint16_t>(x2), static_cast<uint16_t>(y2));
    }
    std::vector<RegionRecord> records_;
    RegionResultList out_{};
};

TEST_F(RegionResults, NodeListsInTheirOrderAndKinds) {
    EXPECT_EQ(ryouiki_res(&out_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, true), 0);
    EXPECT_EQ(out_.count, 0);
    PtrList texts{}, figures{}, separators{}, framed{};
    LineGroup* block = Node(4, 10, 10, 200, 60);
    block->dir = 2;
    ptrlist_push(&block->members, Node(3, 10, 10, 30, 60));
    ptrlist_push(&block->members, Node(3, 40, 10, 60, 60));
    group_at(block->members, 1)->dir = 2;
    LineGroup* hand = Node(5, 10, 100, 90, 120);
    ptrlist_push(&hand->members, Node(3, 10, 100, 90, 120));  // ignored: hand text carries no lines
    ptrlist_push(&texts, block);
    ptrlist_push(&texts, hand);
    ptrlist_push(&figures, Node(8, 300, 300, 400, 400));
    ptrlist_push(&separators, Node(64, 0, 250, 500, 252));
    ptrlist_push(&separators, Node(65, 250, 0, 252, 200));
    ptrlist_push(&framed, Node(0x23, 5, 5, 205, 65));
    ASSERT_EQ(ryouiki_res(&out_, &texts, &figures, nullptr, &separators, &framed, nullptr, true), 0);
    struct Want {
        uint16_t kind, x1;
        uint8_t direction, subkind;
        uint32_t lines;
    } const want[] = {{2, 300, 255, 255, 0}, {4, 0, 255, 15, 0}, {5, 250, 255, 15, 0},
                      {3, 5, 255, 3, 0},     {0, 10, 1, 255, 2}, {6, 10, 255, 255, 0}};
    ASSERT_EQ(out_.count, 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records_[i].kind, want[i].kind);
        EXPECT_EQ(records_[i].x1, want[i].x1);
        EXPECT_EQ(records_[i].direction, want[i].direction);
        EXPECT_EQ(records_[i].subkind, want[i].subkind);
        EXPECT_EQ(records_[i].line_count, want[i].lines);
    }
    ASSERT_NE(records_[4].lines, nullptr);
    EXPECT_EQ(records_[4].lines[0].vertical, 0);
    EXPECT_EQ(records_[4].lines[1].vertical, 1);
    EXPECT_EQ(records_[4].lines[1].x1, 40);
    EXPECT_EQ(records_[5].lines, nullptr);
    // Beyond the capacity records are dropped without error.
    RegionRecord two[2] = {};
    RegionResultList small{two, 2, 0};
    EXPECT_EQ(ryouiki_res(&small, &texts, &figures, nullptr, &separators, &framed, nullptr, false), 0);
    EXPECT_EQ(small.count, 2);
    for (PtrList* l : {&texts, &figures, &separators, &framed}) {
        for (int i = 0; i < l->count; ++i) free_line_groups(&group_at(*l, i)->members);
        free_line_groups(l);
    }
}

TEST_F(RegionResults, LinesBecomeBlocksCutAtTablesAndRead) {
    // Five leading lines 20 high at a pitch of 30 from y 100; a table
    // crossing the third line's run; then two groups: a left column at
    // x 10-190 and a right column at x 300-490 whose top is 30 higher.
    std::vector<std::vector<ryotest::R>> boxes;
    for (int i = 0; i < 5; ++i) boxes.push_back({{10, 100 + i * 30, 490, 119 + i * 30}});
    for (int i = 0; i < 2; ++i) boxes.push_back({{300, 400 + i * 30, 490, 419 + i * 30}});
    for (int i = 0; i < 2; ++i) boxes.push_back({{10, 430 + i * 30, 190, 449 + i * 30}});
    TextLineNode* lines = ryotest::MakeLines(boxes);
    AreaSet* set = area_set_new();
    ASSERT_NE(set, nullptr);
    set->lists[0].entries = static_cast<AreaEntry*>(OCR_CALLOC(1, sizeof(AreaEntry)));
    set->lists[0].entries[0] = {200, 165, 300, 175, 0, 0};
    set->lists[0].count = 1;
    uint16_t sizes[2] = {2, 2};
    LineOrder order{5, 2, sizes, 0};
    ASSERT_EQ(region_results_from_lines(&out_, lines, 9, &order, set, 1, nullptr, nullptr, 0), 0);
    // The run closes before each union that would meet the table: lines 0-1,
    // line 2 (crossing it) alone, lines 3-4. The groups give the right
    // column (top 400) and the left one (top 430), which reads first.
    struct Want {
        uint16_t kind, x1, y1, y2;
    } const want[] = {{0, 10, 100, 149}, {0, 10, 160, 179}, {1, 200, 165, 175},
                      {0, 10, 190, 239}, {0, 10, 430, 479}, {0, 300, 400, 449}};
    ASSERT_EQ(out_.count, 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records_[i].kind, want[i].kind);
        EXPECT_EQ(records_[i].x1, want[i].x1);
        EXPECT_EQ(records_[i].y1, want[i].y1);
        EXPECT_EQ(records_[i].y2, want[i].y2);
        if (records_[i].kind == 0) {
            EXPECT_EQ(records_[i].subkind, 15);
            EXPECT_EQ(records_[i].direction, 0);
        }
    }
    area_set_free(set);
    ryotest::FreeLines(lines, 9);
}

}  // namespace
