// Geometry upkeep of segmentation records: sizes and gaps, fitted boxes,
// limit and free-extent rectangles, and the clipping at separators.
#include "ocr/Ryouiki/GroupGeometry.h"
#include "ocr/Ryouiki/LineGroup.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds segmentation records as local objects, links them through pointer lists and checks what
// the geometry calls write into their size, gap, box, limit and free-extent fields. The lists take
// addresses, so records and member vectors must stay in place until the calls are done. List
// storage is released separately with ptrlist_free, a group's member list apart from the list that
// holds the group.
LineGroup GeometryRec(uint16_t kind, uint16_t dir, int x1, int y1, int x2, int y2) {
    LineGroup g{};
    g.kind = kind, g.dir = dir;
    g.x1 = static_cast<uint16_t>(x1), g.y1 = static_cast<uint16_t>(y1);
    g.x2 = static_cast<uint16_t>(x2), g.y2 = static_cast<uint16_t>(y2);
    return g;
}
void Limits(LineGroup& g, int x1, int y1, int x2, int y2) {
    g.lim_x1 = static_cast<uint16_t>(x1), g.lim_y1 = static_cast<uint16_t>(y1);
    g.lim_x2 = static_cast<uint16_t>(x2), g.lim_y2 = static_cast<uint16_t>(y2);
}
// Stores addresses of the vector's elements, so m must not grow or be destroyed while g.members is
// in use. A failed ASSERT leaves only this helper; the calling test runs on.
void Members(LineGroup& g, std::vector<LineGroup>& m) {
    for (LineGroup& r : m) ASSERT_EQ(ptrlist_push(&g.members, &r), 0);
}

TEST(GroupGeometry, SizesAndGapsOfBoxesAndLines) {
    const struct {
        // Direction 1 expects the height (45 of 60 x 45), 2 the width (60), 0 the longer side (80
        // of 80 x 45). The 12 x 30 box expects 40, more than either side.
        uint16_t dir;
        int w, h;
        uint16_t size;
    } boxes[] = {{0, 12, 30, 40}, {1, 60, 45, 45}, {2, 60, 45, 60}, {0, 50, 50, 50}, {0, 80, 45, 80}};
    for (const auto& c : boxes) {
        // Corners are inclusive, hence the -1: width 12 from x 5 ends at 16.
        LineGroup g = GeometryRec(kGroupCharacter, c.dir, 5, 5, 5 + c.w - 1, 5 + c.h - 1);
        PtrList list{};
        ASSERT_EQ(ptrlist_push(&list, &g), 0);
        groups_set_size_and_gap(&list);
        EXPECT_EQ(g.size, c.size) << c.w << "x" << c.h;
        // Integer division: size 45 gives gap 22.
        EXPECT_EQ(g.gap, c.size / 2);
        ptrlist_free(&list);
    }
    // A horizontal line of three members with gaps of 4 and 6; a line of one.
    std::vector<LineGroup> m = {GeometryRec(2, 1, 0, 0, 39, 49), GeometryRec(2, 1, 44, 0, 83, 49), GeometryRec(2, 1, 90, 0, 129, 49)};
    m[0].size = 50, m[1].size = 40, m[2].size = 45;
    LineGroup line = GeometryRec(kGroupLine, 1, 0, 0, 129, 49), single = GeometryRec(kGroupLine, 1, 0, 0, 39, 49);
    Members(line, m);
    ASSERT_EQ(ptrlist_push(&single.members, &m[0]), 0);
    LineGroup other = GeometryRec(5, 1, 0, 0, 9, 9);
    other.size = 7;
    PtrList list{};
    ptrlist_push(&list, &line), ptrlist_push(&list, &single), ptrlist_push(&list, &other);
    groups_set_size_and_gap(&list);
    EXPECT_EQ(line.size, 45);
    // The mean of the white pixels between inclusive edges: 44 - 39 - 1 = 4 and 90 - 83 - 1 = 6.
    EXPECT_EQ(line.gap, 5);
    EXPECT_EQ(single.size, 50);
    // A single member has no neighbour to measure to, so the gap is half the size, 50 / 2.
    EXPECT_EQ(single.gap, 25);
    EXPECT_EQ(other.size, 7);  // not a box, line or block
    groups_fit_boxes(&list);
    EXPECT_EQ(line.x2, 129);
    ptrlist_free(&list);
    ptrlist_free(&line.members);
    ptrlist_free(&single.members);
}

TEST(GroupGeometry, BoxesFitTheirMembers) {
    // The first member supplies the left and bottom edges, the second the top and right, so
    // copying either box alone would fail.
    std::vector<LineGroup> m = {GeometryRec(2, 1, 10, 20, 30, 40), GeometryRec(2, 1, 35, 15, 50, 38)};
    // g starts at all zeros: merging the old box into the result would leave x1 and y1 at 0
    // instead of 10 and 15.
    LineGroup g = GeometryRec(kGroupLine, 1, 0, 0, 0, 0), lone = GeometryRec(kGroupLine, 1, 7, 8, 9, 10);
    Members(g, m);
    PtrList list{};
    ptrlist_push(&list, &g), ptrlist_push(&list, &lone);
    groups_fit_boxes(&list);
    EXPECT_EQ(g.x1, 10);
    EXPECT_EQ(g.y1, 15);
    EXPECT_EQ(g.x2, 50);
    EXPECT_EQ(g.y2, 40);
    EXPECT_EQ(lone.x1, 7);  // no members: its box stays
    ptrlist_free(&list);
    ptrlist_free(&g.members);
}

TEST(GroupGeometry, LimitsComeFromTheMembersAndFreeExtentsStopAtNeighbours) {
    std::vector<LineGroup> a = {GeometryRec(2, 1, 10, 10, 20, 20)}, b = {GeometryRec(2, 1, 60, 12, 70, 22)},
                           c = {GeometryRec(2, 1, 10, 80, 20, 90), GeometryRec(2, 1, 30, 80, 40, 90)};
    Limits(a[0], 0, 0, 200, 200);
    Limits(b[0], 0, 0, 200, 200);
    Limits(c[0], 0, 0, 100, 200);
    Limits(c[1], 101, 0, 200, 200);  // no common part with c[0]
    LineGroup left = GeometryRec(3, 1, 10, 10, 20, 20), right = GeometryRec(3, 1, 60, 12, 70, 22), apart = GeometryRec(3, 1, 10, 80, 40, 90);
    Members(left, a);
    Members(right, b);
    Members(apart, c);
    // A marker value that shows whether the call writes free extents when the limits have no
    // common part.
    apart.free_x1 = 7;
    PtrList list{};
    ptrlist_push(&list, &left), ptrlist_push(&list, &right), ptrlist_push(&list, &apart);
    groups_set_limits(nullptr, &list);
    EXPECT_EQ(left.lim_ok, 1);
    EXPECT_EQ(left.free_ok, 1);
    EXPECT_EQ(left.free_x2, 60);  // on the neighbour's edge
    EXPECT_EQ(right.free_x1, 20);
    // apart gets no limits of its own yet still bounds left: they share columns 10-20, and its top
    // edge is 80.
    EXPECT_EQ(left.free_y2, 80);  // the group below
    EXPECT_EQ(apart.lim_ok, 0);
    EXPECT_EQ(apart.free_ok, 0);
    EXPECT_EQ(apart.free_x1, 7);  // left as it was
    ptrlist_free(&list);
    for (LineGroup* g : {&left, &right, &apart}) ptrlist_free(&g->members);
}

TEST(GroupGeometry, SeparatorsClipTheRectanglesOnePixelShort) {
    struct Case {
        const char* name;
        LineGroup separator;
        int lim[4];  // expected lim x1, y1, x2, y2
    };
    // Kinds 64, 96 and 80 clip beside their centre line: rows 100-104 have centre 102, giving 101
    // from above, and rows 10-14 give 13 from below. Kind 1 clips beside its near edge, 20 + 1 =
    // 21, and changes nothing when it overlaps the record.
    const Case cases[] = {
        {"horizontal below", GeometryRec(64, 0, 0, 100, 400, 104), {0, 0, 400, 101}},
        {"horizontal above", GeometryRec(96, 0, 0, 10, 400, 14), {0, 13, 400, 300}},
        {"vertical right", GeometryRec(80, 0, 300, 0, 310, 300), {0, 0, 304, 300}},
        {"obstacle left", GeometryRec(1, 0, 0, 50, 20, 90), {21, 0, 400, 300}},
        {"overlapping", GeometryRec(1, 0, 40, 40, 60, 60), {0, 0, 400, 300}},
    };
    for (const Case& c : cases) {
        LineGroup g = GeometryRec(3, 1, 30, 30, 90, 80);
        Limits(g, 0, 0, 400, 300);
        // Free extents start equal to the limits, so one set of expected numbers serves both.
        g.free_x1 = 0, g.free_y1 = 0, g.free_x2 = 400, g.free_y2 = 300;
        EXPECT_EQ(group_clip_by_separator(&g, &c.separator), &g);
        EXPECT_EQ(g.lim_x1, c.lim[0]) << c.name;
        EXPECT_EQ(g.lim_y1, c.lim[1]) << c.name;
        EXPECT_EQ(g.lim_x2, c.lim[2]) << c.name;
        EXPECT_EQ(g.lim_y2, c.lim[3]) << c.name;
        EXPECT_EQ(g.free_y2, c.lim[3]) << c.name;
        EXPECT_EQ(g.free_x1, c.lim[0]) << c.name;
    }
}

TEST(GroupGeometry, SmallPairs) {
    std::vector<LineGroup> inner(101);
    LineGroup a{}, b{}, c{};
    for (int i = 0; i < 60; ++i) ptrlist_push(&a.members, &inner[static_cast<size_t>(i)]);
    // These 40 records are also in a; the total counts list entries, not distinct records, so it
    // is 100.
    for (int i = 0; i < 40; ++i) ptrlist_push(&b.members, &inner[static_cast<size_t>(i)]);
    LineGroup pair{}, one{}, three{};
    ptrlist_push(&pair.members, &a), ptrlist_push(&pair.members, &b);
    ptrlist_push(&one.members, &a);
    // Three empty groups total 0, so it is the number of groups that rules this out.
    ptrlist_push(&three.members, &c), ptrlist_push(&three.members, &c), ptrlist_push(&three.members, &c);
    EXPECT_EQ(group_is_small_pair(&pair), 1);  // 60 + 40
    EXPECT_EQ(group_is_small_pair(&one), 1);
    EXPECT_EQ(group_is_small_pair(&three), 0);
    // pair holds b's address, so this push raises its total to 101, just past the bound.
    ptrlist_push(&b.members, &inner[100]);
    EXPECT_EQ(group_is_small_pair(&pair), 0);  // 101
    for (LineGroup* g : {&a, &b, &pair, &one, &three}) ptrlist_free(&g->members);
}

}  // namespace
