// The steps of the tree line extraction: wrapping and the character merge,
// chains and their settling, overlap clusters, member merges, splits at
// separators, chain merges, single lines, blocks and their reading order.
#include "ocr/Ryouiki/GroupGeometry.h"
#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/Ryouiki/TreeLineSteps.h"
#include "ocr/base/GlobalData.h"

#include <gtest/gtest.h>

namespace {

class TreeSteps : public testing::Test {
protected:
    PtrList C{}, W{}, L{}, B{}, S{};
    void SetUp() override { ASSERT_EQ(global_data_init(), 1); }
    void TearDown() override {
        free_line_groups(&B);
        free_line_groups(&L);
        free_line_groups(&W);
        free_line_groups(&C);
        free_line_groups(&S);
    }
    static LineGroup* Make(PtrList* list, uint16_t kind, int16_t state, uint16_t dir, int x1, int y1, int x2,
                           int y2) {
        LineGroup* g = group_create_box(kind, state, dir, static_cast<uint16_t>(x1), static_cast<uint16_t>(y1),
                                        static_cast<uint16_t>(x2), static_cast<uint16_t>(y2));
        EXPECT_NE(g, nullptr);
        g->lim_x2 = g->lim_y2 = g->free_x2 = g->free_y2 = 4000;
        EXPECT_EQ(ptrlist_push(list, g), 0);
        return g;
    }
    // A character of W wrapping one box of C.
    LineGroup* Char(int x1, int y1, int x2, int y2) {
        LineGroup* box = Make(&C, kGroupComponent, kGroupTaken, 0, x1, y1, x2, y2);
        LineGroup* c = Make(&W, kGroupCharacter, kGroupFree, 0, x1, y1, x2, y2);
        EXPECT_EQ(ptrlist_push(&c->members, box), 0);
        box->parent = c;
        return c;
    }
    // A line of L over the given characters.
    LineGroup* Line(uint16_t dir, std::initializer_list<LineGroup*> members) {
        LineGroup* l = Make(&L, kGroupLine, kGroupFree, dir, 0, 0, 0, 0);
        for (LineGroup* m : members) {
            EXPECT_EQ(ptrlist_push(&l->members, m), 0);
            m->state = kGroupTaken, m->parent = l;
        }
        group_box_union(l, group_at(l->members, 0), group_at(l->members, 0));
        for (LineGroup* m : members) group_box_union(l, l, m);
        return l;
    }
};

TEST_F(TreeSteps, WrappingAndTheCharacterMerge) {
    Make(&C, kGroupComponent, kGroupFree, 0, 500, 100, 539, 139);  // sets d = 39
    LineGroup* a = Make(&C, kGroupComponent, kGroupFree, 0, 100, 100, 119, 129);
    Make(&C, kGroupComponent, kGroupFree, 0, 122, 100, 139, 129);  // mutual with a
    Make(&C, kGroupComponent, kGroupFree, 0, 80, 100, 94, 129);    // wants a, a prefers the other
    ASSERT_EQ(groups_wrap_merge(&C, &W, 0), 0);
    ASSERT_EQ(W.count, 3);
    const LineGroup* pair = a->parent;
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->members.count, 2);
    EXPECT_EQ(pair->x1, 100);
    EXPECT_EQ(pair->x2, 139);
    for (int i = 0; i < C.count; ++i) {
        EXPECT_EQ(group_at(C, i)->state, kGroupTaken);
        EXPECT_NE(group_at(C, i)->parent, nullptr);
    }
    for (int i = 0; i < W.count; ++i) {
        EXPECT_EQ(group_at(W, i)->link, nullptr);
        EXPECT_EQ(group_at(W, i)->kind, kGroupCharacter);
    }
    // Plain wrapping: one wrapper per box, the rectangles copied.
    PtrList W2{};
    ASSERT_EQ(groups_wrap(&C, &W2), 0);
    ASSERT_EQ(W2.count, 4);
    EXPECT_EQ(group_at(W2, 1)->x2, 119);
    EXPECT_EQ(group_at(W2, 1)->lim_x2, 4000);
    free_line_groups(&W2);
}

TEST_F(TreeSteps, ChainsAndTheirSettling) {
    // A lone character: a one-member candidate of each direction; both fail.
    LineGroup* lone = Char(900, 900, 929, 929);
    // A row of five linked characters becomes a line.
    LineGroup* row[5];
    for (int i = 0; i < 5; ++i) row[i] = Char(100 + 35 * i, 100, 129 + 35 * i, 129);
    for (int i = 0; i < 4; ++i) row[i]->link = row[i + 1];
    ASSERT_EQ(groups_build_chains(&W, &L), 0);
    EXPECT_EQ(L.count, 2 + 6);  // horizontal: the row and 1; vertical: 6 singles
    EXPECT_EQ(lone->owners.count, 2);
    EXPECT_EQ(row[2]->owners.count, 2);
    groups_fit_boxes(&L);
    ASSERT_EQ(chains_resolve_shared(&W, &L, 0), 0);
    ASSERT_EQ(L.count, 1);
    const LineGroup* line = group_at(L, 0);
    EXPECT_EQ(line->dir, 1);
    EXPECT_EQ(line->state, kGroupFree);
    EXPECT_EQ(line->members.count, 5);
    for (LineGroup* c : row) {
        EXPECT_EQ(c->state, kGroupTaken);
        EXPECT_EQ(c->dir, 1);
        EXPECT_EQ(c->owners.count, 0);
    }
    EXPECT_EQ(lone->state, kGroupFree);
    EXPECT_EQ(lone->dir, 0);
    EXPECT_EQ(lone->owners.count, 0);
    // The selector builds one direction only.
    PtrList L2{};
    ASSERT_EQ(groups_build_chains_dir(&W, &L2, 1), 0);
    ASSERT_EQ(L2.count, 1);  // the lone character, vertical
    EXPECT_EQ(group_at(L2, 0)->dir, 2);
    ptrlist_remove(&lone->owners, group_at(L2, 0));
    free_line_groups(&L2);
}

TEST_F(TreeSteps, CandidateShareTest) {
    // A horizontal candidate of four; `other` of its members are also held
    // by a two-member vertical candidate of smaller gap, which turns them
    // vertical and then fails itself (too few members). Three of four (75 %)
    // keep the horizontal candidate; two of four (50 %) do not.
    for (int other : {1, 2}) {
        TearDown();
        LineGroup* h = Make(&L, kGroupLine, 3, 1, 100, 100, 239, 129);
        LineGroup* v = Make(&L, kGroupLine, 3, 2, 100, 100, 129, 200);
        h->gap = 10, v->gap = 2;
        const auto hold = [](LineGroup* cand, LineGroup* c) {
            EXPECT_EQ(ptrlist_push(&cand->members, c), 0);
            EXPECT_EQ(ptrlist_push(&c->owners, cand), 0);
        };
        for (int i = 0; i < 4; ++i) {
            LineGroup* c = Char(100 + 35 * i, 100, 129 + 35 * i, 129);
            hold(h, c);
            if (i < other) hold(v, c);
        }
        if (other == 1) hold(v, Char(100, 170, 129, 199));
        ASSERT_EQ(chains_resolve_shared(&W, &L, 0), 0);
        ASSERT_EQ(L.count, other == 1 ? 1 : 0) << other;
        if (other == 1) {
            EXPECT_EQ(group_at(L, 0), h);
            EXPECT_EQ(group_at(h->members, 0)->dir, 1);  // settled by its one owner
        }
    }
}

TEST_F(TreeSteps, OverlapClustersMerge) {
    LineGroup* a = Make(&L, kGroupLine, kGroupFree, 1, 0, 0, 100, 30);
    LineGroup* b = Make(&L, kGroupLine, kGroupFree, 1, 90, 0, 200, 30);
    Make(&L, kGroupLine, kGroupFree, 2, 50, 0, 60, 300);  // another dir
    LineGroup* far = Make(&L, kGroupLine, kGroupFree, 1, 1000, 0, 1100, 30);
    LineGroup* wa = Char(0, 0, 20, 30);
    LineGroup* wb = Char(180, 0, 200, 30);
    ASSERT_EQ(ptrlist_push(&a->members, wa), 0);
    ASSERT_EQ(ptrlist_push(&b->members, wb), 0);
    wb->parent = b;
    int error = 0;
    EXPECT_EQ(groups_find_overlaps(&L, &error), 1);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(a->touching.count, 2);
    ASSERT_EQ(groups_merge_overlaps(&L), 0);
    ASSERT_EQ(L.count, 3);
    EXPECT_EQ(a->members.count, 2);
    EXPECT_EQ(wb->parent, a);
    EXPECT_EQ(far->touching.count, 0);
    EXPECT_EQ(groups_find_overlaps(&L, &error), 0);
    EXPECT_EQ(a->touching.count, 0);
    // Within: the earlier record must lie in the later one's limit rectangle.
    LineGroup* c = Make(&L, kGroupLine, kGroupFree, 1, 1050, 0, 1200, 30);
    c->lim_x1 = 1040;
    EXPECT_EQ(groups_find_overlaps_within(&L, &error), 0);
    c->lim_x1 = 0;
    EXPECT_EQ(groups_find_overlaps_within(&L, &error), 1);
    ASSERT_EQ(groups_merge_overlaps_once(&L), 0);
    EXPECT_EQ(L.count, 3);
}

TEST_F(TreeSteps, OverlappingMembersOfALineMerge) {
    LineGroup* i_dot = Char(100, 100, 104, 104);
    LineGroup* i_stem = Char(100, 110, 104, 140);
    LineGroup* next = Char(110, 110, 130, 140);
    Line(1, {next, i_stem, i_dot});
    ASSERT_EQ(lines_merge_overlapping_members(&W, &L), 0);
    ASSERT_EQ(W.count, 2);
    const LineGroup* line = group_at(L, 0);
    ASSERT_EQ(line->members.count, 2);
    const LineGroup* merged = group_at(line->members, 0);
    EXPECT_EQ(merged->members.count, 2);  // both boxes
    EXPECT_EQ(merged->y1, 100);
    EXPECT_EQ(merged->y2, 140);
    EXPECT_EQ(group_at(line->members, 1), next);
}

// The third piece overlaps only the second, which the first already took:
// its box goes to the first as well instead of being lost.
TEST_F(TreeSteps, MemberOverlappingATakenMemberJoinsItsTaker) {
    LineGroup* first = Char(100, 100, 110, 130);
    Char(105, 100, 130, 130);
    Char(120, 100, 140, 130);
    Line(1, {first, group_at(W, 1), group_at(W, 2)});
    ASSERT_EQ(lines_merge_overlapping_members(&W, &L), 0);
    ASSERT_EQ(W.count, 1);
    ASSERT_EQ(group_at(W, 0), first);
    EXPECT_EQ(first->members.count, 3);
    for (int i = 0; i < C.count; ++i) EXPECT_EQ(group_at(C, i)->parent, first) << i;
    EXPECT_EQ(first->x1, 100);
    EXPECT_EQ(first->x2, 140);
}

TEST_F(TreeSteps, SplitAtSeparators) {
    struct Case {
        uint16_t kind;
        int x1, y1, x2, y2;
        int groups;
    } cases[] = {
        {64, 0, 200, 1000, 202, 1},     // a rule between lines, too thin to cross by 10
        {80, 300, 0, 315, 1000, 2},     // a column rule between the two runs
        {0x3F, 95, 95, 545, 145, 1},    // a cell around the run, under 10 to spare
        {0x3F, 95, 95, 400, 145, 2},    // a cell the run sticks out of
    };
    for (const Case& c : cases) {
        TearDown();
        LineGroup* l = Line(1, {Char(100, 100, 129, 129), Char(150, 100, 179, 129), Char(350, 100, 379, 129),
                                Char(500, 100, 529, 129)});
        Make(&S, c.kind, kGroupFree, 0, c.x1, c.y1, c.x2, c.y2);
        ASSERT_EQ(lines_split_at_separators(&L, &S), 0);
        ASSERT_EQ(L.count, c.groups) << c.kind << " " << c.x2;
        if (c.groups == 2) {
            EXPECT_EQ(l->members.count, c.kind == 80 ? 2 : 1);
            const LineGroup* part = group_at(L, 1);
            EXPECT_EQ(part->kind, kGroupBlock);
            EXPECT_EQ(part->mark, 0);
            EXPECT_EQ(group_at(part->members, 0)->parent, part);
            EXPECT_EQ(part->x1, 100);
        }
    }
}

TEST_F(TreeSteps, LinkChainsMergeIntoTheirHeads) {
    LineGroup* a = Line(1, {Char(0, 0, 10, 10)});
    LineGroup* b = Line(1, {Char(20, 0, 30, 10)});
    LineGroup* c = Line(1, {Char(40, 0, 50, 10)});
    a->link = b, b->link = c;
    // A closed ring has no head: its records stay whole.
    LineGroup* r1 = Line(1, {Char(100, 0, 110, 10)});
    LineGroup* r2 = Line(1, {Char(120, 0, 130, 10)});
    r1->link = r2, r2->link = r1;
    int error = 0;
    EXPECT_EQ(groups_merge_link_chains(&L, &error), 2);
    EXPECT_EQ(error, 0);
    ASSERT_EQ(L.count, 3);
    EXPECT_EQ(a->members.count, 3);
    EXPECT_EQ(group_at(a->members, 2)->parent, a);
    EXPECT_EQ(r1->members.count, 1);
    EXPECT_EQ(r2->members.count, 1);
}

TEST_F(TreeSteps, SingleLinesBlocksAndReadingOrder) {
    LineGroup* free_char = Char(300, 300, 329, 329);
    EXPECT_EQ(groups_make_single_lines_dir(&W, &L, 3), 14);
    ASSERT_EQ(groups_make_single_lines_dir(&W, &L, 0), 0);  // no line near: stays free
    EXPECT_EQ(L.count, 0);
    EXPECT_EQ(free_char->state, kGroupFree);
    ASSERT_EQ(groups_make_single_lines_dir(&W, &L, 2), 0);
    ASSERT_EQ(L.count, 1);
    EXPECT_EQ(group_at(L, 0)->dir, 2);
    EXPECT_EQ(free_char->parent, group_at(L, 0));
    Char(400, 300, 429, 329);
    ASSERT_EQ(groups_make_single_lines(&W, &L), 0);  // the nearest line's dir
    ASSERT_EQ(L.count, 2);
    EXPECT_EQ(group_at(L, 1)->dir, 2);
    // Blocks: one per line, 9 pixels wide dropped.
    LineGroup* thin = Line(1, {Char(600, 300, 608, 340)});
    ASSERT_EQ(lines_make_blocks(&L, &B), 0);
    ASSERT_EQ(B.count, 2);
    EXPECT_EQ(group_at(B, 0)->dir, 1);  // vertical lines follow each other across
    EXPECT_EQ(thin->parent, nullptr);
    EXPECT_EQ(L.count, 3);
    // Reading order: vertical text from the right.
    blocks_set_reading_order(&B);
    EXPECT_EQ(group_at(B, 0)->x1, 400);
    EXPECT_EQ(group_at(B, 0)->dir, 2);
    // Horizontal text from the left.
    for (int i = 0; i < B.count; ++i) group_at(B, i)->dir = 2;
    blocks_set_reading_order(&B);
    EXPECT_EQ(group_at(B, 0)->x1, 300);
    EXPECT_EQ(group_at(B, 0)->order, 0);
    EXPECT_EQ(group_at(B, 1)->order, 1);
}

TEST_F(TreeSteps, SharedMemberBoxes) {
    LineGroup* a = Line(1, {Char(0, 0, 10, 10)});
    LineGroup* b = Line(1, {Char(20, 0, 30, 10)});
    EXPECT_EQ(groups_share_no_box(&L), 1);
    LineGroup* twin = Char(0, 0, 10, 10);
    ASSERT_EQ(ptrlist_push(&b->members, twin), 0);
    EXPECT_EQ(groups_share_no_box(&L), 0);
    (void)a;
}

}  // namespace
