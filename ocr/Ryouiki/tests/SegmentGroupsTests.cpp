// Line groups from regions, cells, ruled lines and component boxes: the
// kinds and lists of the separator records, the 40-pixel edge margins, the
// size filter of the components and their clipping at the separators.
#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/Ryouiki/SegmentGroups.h"
#include "ocr/base/GlobalData.h"

#include <gtest/gtest.h>

namespace {

class SegmentGroups : public testing::Test {
protected:
    PtrList all{}, second{}, first{}, rules{}, cells{}, lines{}, out{};
    void SetUp() override { ASSERT_EQ(global_data_init(), 1); }
    void TearDown() override {
        for (PtrList* l : {&all, &second, &first, &rules, &cells, &lines, &out}) free_line_groups(l);
    }
};

TEST_F(SegmentGroups, SeparatorRecordsByKind) {
    RegionBox firsts[] = {{10, 10, 100, 100}};
    RegionBox seconds[] = {{200, 10, 300, 100}, {400, 10, 500, 100}};
    RegionCell cell[] = {{10, 200, 100, 300, 5}};
    RegionDiscrimination region{1, firsts, 2, seconds, 1, cell};
    // Horizontal rules at y 40 (skipped) and 41; vertical at x 41 and one
    // ending at w - 40 (skipped).
    RuledLineEntry entries[] = {{50, 40, 500, 42, 4}, {50, 41, 500, 43, 4}, {41, 50, 43, 500, 0},
                                {957, 50, 960, 500, 1}};
    RuledLineList rule_list{4, entries};
    SegComponent comps[] = {{1, 50, 60, 400, 62, {0, 0}}, {2, 50, 960, 400, 962, {0, 0}}};
    ASSERT_EQ(segline_groups_from_cells(&region, &rule_list, comps, 2, &all, &second, &first, &rules, &cells, &lines,
                                        1000, 1000),
              0);
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(second.count, 2);
    ASSERT_EQ(cells.count, 1);
    EXPECT_EQ(group_at(cells, 0)->kind, 0x35);
    ASSERT_EQ(rules.count, 2);
    EXPECT_EQ(group_at(rules, 0)->kind, 64);
    EXPECT_EQ(group_at(rules, 0)->y1, 41);
    EXPECT_EQ(group_at(rules, 1)->kind, 80);
    ASSERT_EQ(lines.count, 1);
    EXPECT_EQ(group_at(lines, 0)->kind, 96);
    EXPECT_EQ(all.count, 1 + 2 + 1 + 2 + 1);
    // Separate records in All and the kind lists, state 2.
    EXPECT_NE(group_at(all, 0), group_at(first, 0));
    EXPECT_EQ(group_at(all, 0)->kind, 16);
    EXPECT_EQ(group_at(all, 0)->state, kGroupTaken);
    EXPECT_EQ(group_at(all, 0)->x2, 100);
}

TEST_F(SegmentGroups, ComponentRecordsAndTheirLimits) {
    SegComponent comps[] = {{1, 10, 10, 12, 12, {0, 0}},    // 3 x 3: none
                            {2, 10, 10, 13, 11, {0, 0}},    // 4 wide
                            {3, 300, 10, 330, 40, {0, 0}}};
    ASSERT_EQ(groups_from_boxes(comps, 3, 800, 600, nullptr, &out), 0);
    ASSERT_EQ(out.count, 2);
    const LineGroup* g = group_at(out, 1);
    EXPECT_EQ(g->kind, kGroupComponent);
    EXPECT_EQ(g->state, kGroupFree);
    EXPECT_EQ(g->lim_x1, 0);
    EXPECT_EQ(g->lim_x2, 799);
    EXPECT_EQ(g->lim_y2, 599);
    EXPECT_EQ(g->free_x2, 799);
    // A vertical ruled line between them limits both sides.
    free_line_groups(&out);
    RuledLineEntry entries[] = {{200, 0, 202, 599, 0}};
    RuledLineList rule_list{1, entries};
    ASSERT_EQ(segline_groups_from_cells(nullptr, &rule_list, nullptr, 0, &all, &second, &first, &rules, &cells, &lines,
                                        800, 600),
              0);
    ASSERT_EQ(groups_from_boxes(comps, 3, 800, 600, &rules, &out), 0);
    ASSERT_EQ(out.count, 2);
    EXPECT_EQ(group_at(out, 0)->lim_x2, 200);  // one short of the rule's middle column
    EXPECT_EQ(group_at(out, 1)->lim_x1, 202);
}

}  // namespace
