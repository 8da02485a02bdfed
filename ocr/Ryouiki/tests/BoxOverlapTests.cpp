// Box overlap resolution: the clip of a box to its region and obstacles,
// the cut of two overlapping records, the x sweep that finds a subject's
// overlaps, and the resolution of a whole list.
#include "ocr/Ryouiki/BoxOverlap.h"
#include "ocr/Ryouiki/LineGroup.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

LineGroup Rec(int x1, int y1, int x2, int y2) {
    LineGroup g{};
    g.x1 = static_cast<uint16_t>(x1), g.y1 = static_cast<uint16_t>(y1);
    g.x2 = static_cast<uint16_t>(x2), g.y2 = static_cast<uint16_t>(y2);
    return g;
}

bool Overlapping(const LineGroup& a, const LineGroup& b) {
    return a.x1 <= b.x2 && a.y1 <= b.y2 && b.x1 <= a.x2 && b.y1 <= a.y2;
}

std::array<int, 4> BoxOf(const LineGroup& g) { return {g.x1, g.y1, g.x2, g.y2}; }

TEST(BoxOverlap, ClipToRegionAndObstacles) {
    struct Case {
        ObstacleRect obstacle;
        std::array<uint16_t, 4> box, expected;
    } cases[] = {
        {{90, 90, 200, 200}, {100, 100, 120, 140}, {100, 100, 100, 140}},   // inside: one column
        {{115, 90, 200, 200}, {100, 100, 120, 140}, {100, 100, 114, 140}},  // covers the right side
        {{120, 90, 200, 200}, {100, 100, 120, 140}, {100, 100, 119, 140}},  // touches the right edge
        {{90, 90, 200, 110}, {100, 100, 120, 140}, {100, 111, 120, 140}},   // covers the top
        {{90, 130, 200, 200}, {100, 100, 120, 140}, {100, 100, 120, 129}},  // covers the bottom
        {{90, 90, 105, 200}, {100, 100, 120, 140}, {106, 100, 120, 140}},   // covers the left side
        {{90, 105, 200, 110}, {100, 100, 120, 140}, {100, 111, 120, 140}},  // a band across, nearer the top
        {{90, 130, 200, 135}, {100, 100, 120, 140}, {100, 100, 120, 129}},  // nearer the bottom
        {{103, 90, 106, 200}, {100, 100, 120, 140}, {107, 100, 120, 140}},  // a column, nearer the left
        {{110, 90, 200, 105}, {100, 100, 120, 140}, {100, 106, 120, 140}},  // top right corner: more below
        {{300, 300, 310, 310}, {100, 100, 120, 140}, {100, 100, 120, 140}}, // apart
        {{0, 0, 0, 0}, {40, 100, 120, 900}, {50, 100, 120, 500}},           // only the region clips
    };
    for (const Case& c : cases) {
        const ClipRegion region{50, 50, 500, 500, &c.obstacle, 1};
        std::array<uint16_t, 4> out{};
        const int changed = box_clip_to_region(&region, c.box.data(), out.data());
        EXPECT_EQ(out, c.expected) << c.obstacle.x1 << "," << c.obstacle.y1;
        EXPECT_EQ(changed, c.box != c.expected ? 1 : 0);
    }
    // A box wholly outside the region shrinks to its nearest edge point.
    const ClipRegion none{50, 50, 500, 500, nullptr, 0};
    const std::array<uint16_t, 4> outside{600, 10, 700, 20};
    std::array<uint16_t, 4> out{};
    EXPECT_EQ(box_clip_to_region(&none, outside.data(), out.data()), 1);
    EXPECT_EQ(out, (std::array<uint16_t, 4>{600, 50, 600, 50}));
}

TEST(BoxOverlap, SplitTwoRecords) {
    // Identical boxes: never left overlapping.
    LineGroup a = Rec(10, 10, 50, 30), b = Rec(10, 10, 50, 30);
    groups_split_overlap(&a, &b);
    EXPECT_FALSE(Overlapping(a, b));
    // Cut 2 (side by side at the centre) keeps more area than cut 1 here.
    EXPECT_EQ(BoxOf(a), (std::array<int, 4>{10, 10, 30, 30}));
    EXPECT_EQ(BoxOf(b), (std::array<int, 4>{31, 10, 50, 30}));
    // A small overlap at a corner is cut where the most area stays.
    LineGroup c = Rec(0, 0, 40, 40), d = Rec(36, 10, 80, 50);
    groups_split_overlap(&c, &d);
    EXPECT_FALSE(Overlapping(c, d));
    EXPECT_EQ(BoxOf(c), (std::array<int, 4>{0, 0, 38, 40}));
    EXPECT_EQ(BoxOf(d), (std::array<int, 4>{39, 10, 80, 50}));
    // A one-row b over a's top row: b keeps its row and a starts below it
    // (never at the row above, which would overlap b and grow a).
    LineGroup t = Rec(0, 10, 20, 30), u = Rec(0, 10, 20, 10);
    groups_split_overlap(&t, &u);
    EXPECT_EQ(BoxOf(t), (std::array<int, 4>{0, 11, 20, 30}));
    EXPECT_EQ(BoxOf(u), (std::array<int, 4>{0, 10, 20, 10}));
    // Apart, or a single point: unchanged.
    LineGroup e = Rec(0, 0, 10, 10), f = Rec(11, 0, 20, 10), p = Rec(5, 5, 5, 5);
    groups_split_overlap(&e, &f);
    groups_split_overlap(&e, &p);
    EXPECT_EQ(BoxOf(e), (std::array<int, 4>{0, 0, 10, 10}));
    EXPECT_EQ(BoxOf(p), (std::array<int, 4>{5, 5, 5, 5}));
    // Overlaps on row and column 0 never reach the end of the range.
    LineGroup g = Rec(0, 0, 0, 5), h = Rec(0, 0, 1, 0);
    groups_split_overlap(&g, &h);
    for (int v : BoxOf(g)) EXPECT_LT(v, 100);
    for (int v : BoxOf(h)) EXPECT_LT(v, 100);
}

TEST(BoxOverlap, SweepFindsOverlapsWithInclusiveEdges) {
    LineGroup subject = Rec(100, 100, 200, 200);
    std::vector<LineGroup> r = {Rec(200, 150, 260, 170),  // x1 on the subject's x2
                                Rec(40, 100, 100, 120),   // x2 on the subject's x1
                                Rec(150, 201, 160, 220),  // below
                                Rec(201, 100, 220, 120),  // right of it
                                Rec(120, 120, 130, 130)}; // inside
    std::vector<LineGroup*> p;
    for (LineGroup& g : r) p.push_back(&g), g.order = 9;
    int count = -1;
    ASSERT_EQ(group_find_overlapping(&subject, p.data(), static_cast<int>(p.size()), &count), 0);
    EXPECT_EQ(count, 3);
    const int expected[] = {1, 1, 0, 0, 1};
    for (size_t i = 0; i < r.size(); ++i) EXPECT_EQ(r[i].order, expected[i]) << i;
    EXPECT_EQ(group_split_overlaps(&subject, p.data(), 5, 2), 14);
    // An inverted box ends before it starts.
    r[2] = Rec(150, 150, 140, 160);
    EXPECT_EQ(group_find_overlapping(&subject, p.data(), 5, &count), 14);
    EXPECT_EQ(count, 0);
}

TEST(BoxOverlap, SweepMarksExactlyTheBoxesOverlappingInBothAxes) {
    // The resolution marks valid boxes by a direct test; the sweep must agree.
    uint32_t seed = 12345;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    std::vector<LineGroup> g;
    for (int i = 0; i < 300; ++i) {
        const int x = next(900), y = next(300);
        g.push_back(Rec(x, y, x + next(40), y + next(40)));
    }
    std::vector<LineGroup*> p;
    for (LineGroup& r : g) p.push_back(&r);
    for (size_t i = 0; i + 1 < p.size(); i += 7) {
        int count = 0;
        ASSERT_EQ(group_find_overlapping(p[i], p.data() + i + 1, static_cast<int>(p.size() - i - 1), &count), 0);
        int direct = 0;
        for (size_t j = i + 1; j < p.size(); ++j) {
            const bool hit = Overlapping(*p[i], *p[j]);
            direct += hit ? 1 : 0;
            EXPECT_EQ(p[j]->order, hit ? 1 : 0);
        }
        EXPECT_EQ(count, direct);
    }
    PtrList list{};
    for (LineGroup* r : p) ASSERT_EQ(ptrlist_push(&list, r), 0);
    ASSERT_EQ(groups_resolve_overlaps(&list), 0);
    for (int i = 0; i < list.count; ++i)
        for (int j = i + 1; j < list.count; ++j) {
            const LineGroup& a = *group_at(list, i);
            const LineGroup& b = *group_at(list, j);
            const bool zero = (a.x1 | a.y1 | a.x2 | a.y2) == 0 || (b.x1 | b.y1 | b.x2 | b.y2) == 0;
            const bool point = (a.x1 == a.x2 && a.y1 == a.y2) || (b.x1 == b.x2 && b.y1 == b.y2);
            if (!zero && !point) {
                EXPECT_FALSE(Overlapping(a, b)) << i << " " << j;
            }
        }
    ptrlist_free(&list);
}

TEST(BoxOverlap, ResolveAListSmallestOverlapFirst) {
    // The subject overlaps b by a sliver (area 0) and c widely: b is cut
    // first, then c from the subject as b's cut left it.
    std::vector<LineGroup> g = {Rec(0, 0, 100, 40), Rec(100, 0, 140, 40), Rec(50, 10, 120, 30), Rec(300, 0, 340, 40)};
    PtrList list{};
    for (size_t i = 0; i < g.size(); ++i) ASSERT_EQ(ptrlist_push(&list, &g[i]), 0);
    OverlapRecord o1, o2;
    group_intersection(&o1, &g[0], &g[1]);
    group_intersection(&o2, &g[0], &g[2]);
    EXPECT_EQ(o1.area, 0.0);
    EXPECT_LT(overlap_cmp_area(&o1, &o2), 0);
    EXPECT_EQ(o2.cx, 75);
    EXPECT_EQ(o2.cy, 20);
    LineGroup far = Rec(500, 500, 510, 510);
    OverlapRecord none;
    group_intersection(&none, &g[0], &far);
    EXPECT_EQ(none.other, &far);
    EXPECT_EQ(none.ix2 + none.area, 0);
    ASSERT_EQ(groups_resolve_overlaps(&list), 0);
    for (int i = 0; i < list.count; ++i)
        for (int j = i + 1; j < list.count; ++j)
            EXPECT_FALSE(Overlapping(*group_at(list, i), *group_at(list, j))) << i << " " << j;
    // Sorted by x1 then y1.
    EXPECT_EQ(group_at(list, 0), &g[0]);
    EXPECT_EQ(group_at(list, 3), &g[3]);
    EXPECT_EQ(BoxOf(g[3]), (std::array<int, 4>{300, 0, 340, 40}));
    ptrlist_free(&list);
    PtrList one{};
    EXPECT_EQ(groups_resolve_overlaps(&one), 0);
}

}  // namespace
