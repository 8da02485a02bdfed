// Base division: aligned overlapping areas merge, nodes go to the areas
// (scaled) that hold them unless an exclusion area holds them too, and the
// dominant height of a node list.
#include <gtest/gtest.h>

#include <vector>

#include "ocr/Ryouiki/DivideBase.h"
#include "ocr/Ryouiki/SegNode.h"
#include "ocr/base/GlobalData.h"

namespace {

class DivideBase : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(global_data_init(), 1); }
    void TearDown() override {
        segnode_free_list(&nodes_);
        divide_base_free(lists_, count_);
    }
    SegNode* Add(int x1, int y1, int x2, int y2) {
        SegNode* n = segnode_new_box(1, 0, 1, static_cast<uint16_t>(x1), static_cast<uint16_t>(y1),
                                     static_cast<uint16_t>(x2), static_cast<uint16_t>(y2));
        EXPECT_NE(n, nullptr);
        EXPECT_EQ(ptrlist_push(&nodes_, n), 0);
        return n;
    }
    PtrList nodes_{};
    PtrList* lists_ = nullptr;
    int count_ = 0;
};

TEST_F(DivideBase, AlignedOverlappingAreasMerge) {
    struct Case {
        BaseArea a, b;
        bool merged;
    } cases[] = {
        {{10, 10, 200, 300, 0, 0}, {12, 250, 204, 500, 0, 0}, true},   // same columns within 4
        {{10, 10, 200, 300, 0, 0}, {150, 13, 400, 296, 0, 0}, true},   // same rows within 4
        {{10, 10, 200, 300, 0, 0}, {15, 250, 204, 500, 0, 0}, false},  // left edges 5 apart
        {{10, 10, 200, 300, 0, 0}, {10, 302, 200, 500, 0, 0}, false},  // aligned, not overlapping
    };
    for (const Case& c : cases) {
        BaseArea areas[2] = {c.a, c.b};
        int count = 0;
        PtrList* lists = nullptr;
        ASSERT_EQ(divide_base_set(nullptr, nullptr, areas, 2, 1.0, &count, &lists), 0);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(areas[1].mark == -1, c.merged) << c.b.x1 << "," << c.b.y1;
        if (c.merged) {
            EXPECT_EQ(areas[0].x1, std::min(c.a.x1, c.b.x1));
            EXPECT_EQ(areas[0].y2, std::max(c.a.y2, c.b.y2));
        }
        divide_base_free(lists, count);
    }
}

TEST_F(DivideBase, NodesGoToTheirScaledAreaOutsideExclusions) {
    SegNode* a = Add(40, 40, 60, 60);      // in area 0 only
    Add(420, 40, 440, 60);                 // in area 0 and its exclusion area 1
    SegNode* c = Add(1000, 1000, 1020, 1020);  // in area 2 (merged away) and area 3
    a->box2[0] = 7;
    a->gap = 9;
    // Areas in half scale: the factor 2 brings them to node coordinates.
    BaseArea areas[4] = {{0, 0, 300, 300, 0, 0}, {200, 0, 300, 100, 0, 0}, {490, 490, 600, 600, 0, 0},
                         {490, 490, 601, 700, 0, 0}};
    uint16_t excl0[] = {1};
    BaseExclusion exclusions[4] = {{1, excl0}, {0, nullptr}, {0, nullptr}, {0, nullptr}};
    ASSERT_EQ(divide_base_set(&nodes_, exclusions, areas, 4, 2.0, &count_, &lists_), 0);
    ASSERT_EQ(count_, 4);
    // Area 3 has the columns of area 2 within 4 pixels and overlaps it: merged.
    EXPECT_EQ(areas[3].mark, -1);
    ASSERT_EQ(lists_[0].count, 1);
    const SegNode* copy = segnode_at(lists_[0], 0);
    EXPECT_NE(copy, a);
    EXPECT_EQ(copy->kind, 2);
    EXPECT_EQ(copy->type, 1);
    EXPECT_EQ(copy->x1, 40);
    EXPECT_EQ(copy->box2[0], 7);
    EXPECT_EQ(copy->gap, 9);
    EXPECT_EQ(copy->children.count, 0);
    EXPECT_EQ(lists_[1].count, 1);  // the excluded node still belongs to area 1 itself
    ASSERT_EQ(lists_[2].count, 1);
    EXPECT_EQ(segnode_at(lists_[2], 0)->x2, c->x2);
    EXPECT_EQ(lists_[3].count, 0);  // merged areas get empty lists
}

TEST_F(DivideBase, DominantHeight) {
    int h = -1;
    EXPECT_EQ(divide_base_dominant_height(&nodes_, &h), 55);
    for (int i = 0; i < 12; ++i) Add(i * 40, 100, i * 40 + 20, 129);  // height 30
    for (int i = 0; i < 3; ++i) Add(i * 40, 300, i * 40 + 20, 349);   // height 50
    for (int i = 0; i < 20; ++i) Add(i * 10, 500, i * 10 + 3, 503);   // specks below 8
    ASSERT_EQ(divide_base_dominant_height(&nodes_, &h), 0);
    EXPECT_NEAR(h, 30, 1);
}

}  // namespace
