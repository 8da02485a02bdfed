// The segmentation records: pointer lists that grow by one element and
// shrink into exact arrays, the record predicates and sort orders, and the
// record operations with the thread's group counter.
#include "ocr/Ryouiki/LineGroup.h"

#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Each test first sets up the global data, because the record operations take their ids from a
// counter kept there; the ASSERTs stop a test whose data could not be made.
class SegRecords : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(global_data_init(), 1);
        ASSERT_NE(global_data_get(), nullptr);
    }
    // A record on the stack with a box.
    static LineGroup Box(int x1, int y1, int x2, int y2, int16_t state = kGroupFree) {
        // Value-initialising zeroes the lists, links and mark, so a test sets only what it needs.
        // These records live on the stack, so tests free just their lists and never hand them to
        // free_line_groups.
        LineGroup g{};
        g.x1 = static_cast<uint16_t>(x1), g.y1 = static_cast<uint16_t>(y1);
        g.x2 = static_cast<uint16_t>(x2), g.y2 = static_cast<uint16_t>(y2);
        g.state = state;
        return g;
    }
    // The returned list owns its array but not the elements. The caller must release it with
    // ptrlist_free unless the test has already emptied it.
    static PtrList ListOf(std::initializer_list<void*> items) {
        PtrList l{};
        for (void* e : items) EXPECT_EQ(ptrlist_push(&l, e), 0);
        return l;
    }
};

TEST_F(SegRecords, ListsGrowAndShrinkExactly) {
    int a = 0, b = 0, c = 0;
    {
        PtrList l = ListOf({&a});
        EXPECT_EQ(ptrlist_remove(&l, &b), 0);  // another element: unchanged
        ASSERT_EQ(l.count, 1);
        EXPECT_EQ(l.items[0], &a);
        EXPECT_EQ(ptrlist_remove(&l, &a), 0);
        EXPECT_EQ(l.count, 0);
        EXPECT_EQ(l.items, nullptr);
        // Removing from a list that is already empty also returns 0, so the result does not tell
        // whether anything was found.
        EXPECT_EQ(ptrlist_remove(&l, &a), 0);
    }
    {
        PtrList l = ListOf({&a, &b, &a, &c});
        EXPECT_EQ(ptrlist_remove(&l, &a), 0);  // only the first occurrence
        ASSERT_EQ(l.count, 3);
        EXPECT_EQ(l.items[0], &b);
        EXPECT_EQ(l.items[1], &a);
        // The block is cut to exactly three pointers after the removal, with no spare capacity
        // kept.
        EXPECT_EQ(OCR_MSIZE(l.items), 3 * sizeof(void*));
        EXPECT_EQ(ptrlist_append_missing(&l, &l), 0);  // into itself: nothing
        EXPECT_EQ(l.count, 3);
        PtrList other = ListOf({&c, &a});
        int d = 0;
        EXPECT_EQ(ptrlist_push(&other, &d), 0);
        // Of c, a and d only d is missing from l (b, a, c), so it is added at the end and the
        // count goes from 3 to 4.
        EXPECT_EQ(ptrlist_append_missing(&other, &l), 0);
        ASSERT_EQ(l.count, 4);
        EXPECT_EQ(l.items[3], &d);
        PtrList copy = ListOf({&c});
        // Copying replaces the old content instead of adding to it: copy held c and now holds b,
        // a, c, d.
        EXPECT_EQ(ptrlist_copy(&l, &copy), 0);
        EXPECT_EQ(copy.count, 4);
        EXPECT_EQ(copy.items[0], &b);
        const PtrList empty{};
        // An empty source releases the target's array, which is why copy needs no ptrlist_free
        // below.
        EXPECT_EQ(ptrlist_copy(&empty, &copy), 0);
        EXPECT_EQ(copy.count, 0);
        EXPECT_EQ(copy.items, nullptr);
        ptrlist_free(&other);
        ptrlist_free(&l);
        EXPECT_EQ(l.items, nullptr);
    }
}

TEST_F(SegRecords, MarkedRecordsAreRemovedOrFreed) {
    LineGroup r[3] = {Box(0, 0, 1, 1), Box(2, 0, 3, 1), Box(4, 0, 5, 1)};
    r[1].mark = 7;
    PtrList l = ListOf({&r[0], &r[1], &r[2]});
    EXPECT_EQ(ptrlist_remove_marked(&l, 9), 0);
    EXPECT_EQ(l.count, 3);
    EXPECT_EQ(ptrlist_remove_marked(&l, 7), 0);
    ASSERT_EQ(l.count, 2);
    EXPECT_EQ(l.items[1], &r[2]);
    // Once every element is removed the array itself is gone, so l is not freed at the end.
    r[0].mark = r[2].mark = 7;
    EXPECT_EQ(ptrlist_remove_marked(&l, 7), 0);
    EXPECT_EQ(l.count, 0);
    EXPECT_EQ(l.items, nullptr);

    // The record form frees what it removes; with nothing marked the array stays.
    PtrList owned{};
    // Three heap records with x1 0, 10 and 20, the middle one marked. Each has a members list
    // pointing at r[0] on the stack, so freeing a record must release that list's array but not
    // its elements.
    for (int i = 0; i < 3; ++i) {
        LineGroup* g = group_create_box(kGroupCharacter, kGroupFree, 1, static_cast<uint16_t>(10 * i), 0,
                                        static_cast<uint16_t>(10 * i + 8), 9);
        ASSERT_NE(g, nullptr);
        g->mark = i == 1 ? 255 : 0;
        ASSERT_EQ(ptrlist_push(&g->members, &r[0]), 0);
        ASSERT_EQ(ptrlist_push(&owned, g), 0);
    }
    void** before = owned.items;
    EXPECT_EQ(groups_remove_marked(&owned, 4), 0);
    EXPECT_EQ(owned.items, before);
    EXPECT_EQ(groups_remove_marked(&owned, 255), 0);
    ASSERT_EQ(owned.count, 2);
    EXPECT_EQ(group_at(owned, 1)->x1, 20);
    EXPECT_EQ(ptrlist_push(&owned, nullptr), 0);  // a null element is passed over
    free_line_groups(&owned);
    EXPECT_EQ(owned.count, 0);
    free_line_groups(nullptr);
}

TEST_F(SegRecords, IdsComeFromTheThreadsCounterAndWrap) {
    GlobalData* g = global_data_get();
    // The id is the low 16 bits of the counter. Starting at 0xFFFE, three creations give 0xFFFE,
    // 0xFFFF and 0, and the wrap must not carry into the upper half, which stays 5.
    g->next_group_id = 0xFFFEu | 0x00050000u;
    LineGroup* a = group_create(kGroupLine, kGroupBuilding, 2);
    LineGroup* b = group_create(kGroupLine, kGroupBuilding, 2);
    LineGroup* c = group_create_box(kGroupBlock, kGroupFree, 0, 1, 2, 3, 4);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->id, 0xFFFEu);
    EXPECT_EQ(b->id, 0xFFFFu);
    EXPECT_EQ(c->id, 0u);
    EXPECT_EQ(g->next_group_id, 0x00050001u);  // the region tag stays
    EXPECT_EQ(a->kind, kGroupLine);
    EXPECT_EQ(a->state, kGroupBuilding);
    EXPECT_EQ(a->dir, 2);
    EXPECT_EQ(a->members.items, nullptr);
    EXPECT_EQ(c->y2, 4);

    PtrList list = ListOf({a, b, c});
    c->order = 1, a->order = 3, b->order = 2;
    uint16_t n = 0;
    LineGroup** clones = nullptr;
    ASSERT_EQ(groups_clone_array(&list, &n, &clones), 0);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(clones[2]->id, 0u);  // the whole record copied, id included
    EXPECT_EQ(clones[2]->y2, 4);
    // The counter still moves on by three, from 1 to 4 in its low half, although each clone keeps
    // its source's id.
    EXPECT_EQ(g->next_group_id, 0x00050004u);
    // qsort passes pointers to the list's slots, so the comparator receives pointers to record
    // pointers. Orders 1, 2, 3 put c first and a last.
    std::qsort(list.items, list.count, sizeof(void*), group_cmp_order);
    EXPECT_EQ(list.items[0], c);
    EXPECT_EQ(list.items[2], a);
    for (int i = 0; i < n; ++i) OCR_FREE(clones[i]);  // their lists are the sources'
    OCR_FREE(clones);
    free_line_groups(&list);
}

TEST_F(SegRecords, BoxesNeighboursAndSortOrders) {
    // Box ends are inclusive: a covers columns 10 to 20, so a box starting at 20 overlaps it and
    // one starting at 21 does not.
    const LineGroup a = Box(10, 10, 20, 20), edge = Box(20, 15, 30, 18), apart = Box(21, 0, 30, 9);
    EXPECT_EQ(group_boxes_overlap(&a, &edge), 1);  // one shared column
    EXPECT_EQ(group_boxes_overlap(&a, &apart), 0);
    EXPECT_EQ(group_x_overlap(&a, &apart), 0);
    EXPECT_EQ(group_y_overlap(&a, &edge), 1);
    // Containment allows shared edges, here the right and bottom ones at 20.
    const LineGroup inner = Box(12, 12, 20, 20);
    EXPECT_EQ(group_box_contains(&a, &inner), 1);
    EXPECT_EQ(group_box_contains(&inner, &a), 0);
    LineGroup u{};
    group_box_union(&u, &a, &apart);
    EXPECT_EQ(u.x1, 10);
    EXPECT_EQ(u.y1, 0);
    EXPECT_EQ(u.x2, 30);
    EXPECT_EQ(u.y2, 20);

    // Between a and a box to its right, a small record blocks unless only
    // lines (more than two members) may block.
    LineGroup right = Box(40, 10, 50, 20), between = Box(30, 12, 32, 14);
    // The pair itself is in the list and must not count as blocking; only the third record may.
    PtrList list = ListOf({const_cast<LineGroup*>(&a), &right, &between});
    EXPECT_EQ(group_pair_span_clear(&a, &right, &list), 0);
    EXPECT_EQ(group_pair_span_clear_lines(&a, &right, &list), 1);
    int m1, m2, m3;
    // Only the number of members matters here, so the addresses of unset ints will do. Three
    // members make the record a line that blocks.
    ptrlist_push(&between.members, &m1), ptrlist_push(&between.members, &m2), ptrlist_push(&between.members, &m3);
    EXPECT_EQ(group_pair_span_clear_lines(&a, &right, &list), 0);
    const PtrList none{};
    EXPECT_EQ(group_pair_span_clear(&a, &right, &none), 1);
    ptrlist_free(&between.members);
    ptrlist_free(&list);

    // Nearest: equal distances keep the earlier record; state 3 is passed over.
    LineGroup left = Box(0, 10, 5, 20), far_right = Box(25, 10, 30, 20), building = Box(21, 10, 22, 20, kGroupBuilding);
    PtrList near = ListOf({&building, &left, &far_right});
    EXPECT_EQ(group_find_nearest(&a, &near), &left);
    const PtrList only_building = ListOf({&building});
    EXPECT_EQ(group_find_nearest(&a, &only_building), nullptr);
    EXPECT_EQ(group_find_nearest(&a, &none), nullptr);
    ptrlist_free(&near);
    // The const list cannot be passed to ptrlist_free, so a copy sharing the same array is freed
    // instead. The array must be released only through one of them.
    PtrList ob = only_building;
    ptrlist_free(&ob);

    LineGroup g = Box(0, 0, 10, 10), link = Box(20, 0, 30, 10), closer = Box(12, 0, 20, 10);
    EXPECT_EQ(group_closer_than_link(&g, &link), 1);  // no link yet
    g.link = &link;
    // The gap to closer is 12 - 10 = 2, against 20 - 10 = 10 for the present link.
    EXPECT_EQ(group_closer_than_link(&g, &closer), 1);
    EXPECT_EQ(group_closer_than_link(&g, &link), 0);  // not strictly nearer

    LineGroup p = Box(5, 9, 6, 10), q = Box(3, 40, 4, 41);
    // The comparators take addresses of pointers, as from qsort, hence the array. By x1, 5 follows
    // 3; by y1, 9 precedes 40.
    LineGroup* items[] = {&p, &q};
    EXPECT_GT(group_cmp_x1(&items[0], &items[1]), 0);
    EXPECT_LT(group_cmp_y1(&items[0], &items[1]), 0);
}

}  // namespace
