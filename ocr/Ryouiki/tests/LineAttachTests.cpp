// Taking free boxes into lines: absorption of singly owned boxes, the end
// boxes found before and after each line, and their attachment with the
// smaller gap winning.
#include "ocr/Ryouiki/LineAttach.h"
#include "ocr/Ryouiki/LineGroup.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

LineGroup Rec(uint16_t kind, int x1, int y1, int x2, int y2, uint16_t size = 40) {
    LineGroup g{};
    g.kind = kind;
    g.state = kind == kGroupLine ? kGroupBuilding : kGroupFree;
    g.dir = 1;
    g.x1 = static_cast<uint16_t>(x1), g.y1 = static_cast<uint16_t>(y1);
    g.x2 = static_cast<uint16_t>(x2), g.y2 = static_cast<uint16_t>(y2);
    g.lim_x2 = g.lim_y2 = g.free_x2 = g.free_y2 = 2000;
    g.size = size;
    g.gap = 10;
    return g;
}

struct Lists {
    std::vector<LineGroup> boxes, lines;
    std::vector<std::vector<LineGroup>> members;  // stand-ins for the lines' own members
    PtrList box_list{}, line_list{};
    Lists(std::vector<LineGroup> b, std::vector<LineGroup> l, int members_each = 3)
        : boxes(std::move(b)), lines(std::move(l)), members(lines.size(), std::vector<LineGroup>(static_cast<size_t>(members_each))) {
        for (LineGroup& g : boxes) EXPECT_EQ(ptrlist_push(&box_list, &g), 0);
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(ptrlist_push(&line_list, &lines[i]), 0);
            for (LineGroup& m : members[i]) EXPECT_EQ(ptrlist_push(&lines[i].members, &m), 0);
        }
    }
    ~Lists() {
        for (LineGroup& g : lines) {
            ptrlist_free(&g.members);
            ptrlist_free(&g.touching);
        }
        for (LineGroup& g : boxes) ptrlist_free(&g.owners);
        ptrlist_free(&box_list);
        ptrlist_free(&line_list);
    }
    bool Member(int line, const LineGroup* box) const {
        const PtrList& m = lines[static_cast<size_t>(line)].members;
        for (int i = 0; i < m.count; ++i)
            if (m.items[i] == box) return true;
        return false;
    }
};

TEST(LineAttach, BoxesOwnedByOneLineAreAbsorbed) {
    Lists l({Rec(2, 20, 12, 25, 18), Rec(2, 95, 30, 105, 60), Rec(2, 300, 10, 310, 20)},
            {Rec(3, 0, 0, 100, 40), Rec(3, 90, 45, 200, 90)});
    l.boxes[2].state = kGroupTaken;  // not free: never collected
    l.lines[1].dir = 2;
    ASSERT_EQ(lines_collect_boxes(&l.box_list, &l.line_list), 0);
    EXPECT_EQ(l.boxes[1].owners.count, 2);
    ASSERT_EQ(lines_absorb_boxes(&l.box_list, &l.line_list), 0);
    EXPECT_TRUE(l.Member(0, &l.boxes[0]));
    EXPECT_EQ(l.boxes[0].state, kGroupTaken);
    EXPECT_EQ(l.boxes[1].state, kGroupFree);  // overlapping two lines: neither takes it
    EXPECT_FALSE(l.Member(1, &l.boxes[1]));
    for (const LineGroup& g : l.lines) EXPECT_EQ(g.touching.count, 0);
    for (const LineGroup& b : l.boxes) EXPECT_EQ(b.owners.items, nullptr);

    // Within the limit rectangle only.
    Lists w({Rec(2, 20, 12, 25, 18)}, {Rec(3, 0, 0, 100, 40)});
    w.lines[0].lim_x2 = 22;
    ASSERT_EQ(lines_collect_boxes_within(&w.box_list, &w.line_list), 0);
    EXPECT_EQ(w.lines[0].touching.count, 0);
    ASSERT_EQ(lines_collect_boxes(&w.box_list, &w.line_list), 0);
    EXPECT_EQ(w.lines[0].touching.count, 1);
    ASSERT_EQ(lines_absorb_boxes(&w.box_list, &w.line_list), 0);
    EXPECT_TRUE(w.Member(0, &w.boxes[0]));
}

TEST(LineAttach, ABoxBetweenTwoLinesGoesToTheSmallerGap) {
    const struct {
        const char* name;
        int second_x1;  // start of the line after the box (box 110..139)
        int owner;
    } cases[] = {{"nearer the first", 160, 0}, {"nearer the second", 145, 1}, {"equal gaps", 150, 0}};
    for (const auto& c : cases) {
        // Line 0 ends at 99 (gap 11 to the box), line 1 starts at second_x1.
        Lists l({Rec(2, 110, 5, 139, 44)}, {Rec(3, 0, 0, 99, 49), Rec(3, c.second_x1, 0, c.second_x1 + 100, 49)});
        l.lines[1].gap = 12;
        ASSERT_EQ(lines_find_end_boxes(&l.box_list, &l.line_list), 0);
        EXPECT_EQ(l.lines[0].link2, &l.boxes[0]) << c.name;
        EXPECT_EQ(l.lines[1].link, &l.boxes[0]) << c.name;
        int no_memory = -1;
        const int gap_first = 110 - 99, gap_second = c.second_x1 - 139;
        const int want = gap_second < gap_first ? 1 : 0;
        EXPECT_EQ(want, c.owner) << c.name;
        EXPECT_EQ(lines_attach_end_boxes(&l.box_list, &l.line_list, &no_memory), 1) << c.name;
        EXPECT_EQ(no_memory, 0);
        EXPECT_TRUE(l.Member(c.owner, &l.boxes[0])) << c.name;
        EXPECT_FALSE(l.Member(1 - c.owner, &l.boxes[0])) << c.name;
        EXPECT_EQ(l.boxes[0].state, kGroupTaken);
        EXPECT_EQ(l.lines[0].link2, nullptr);
        EXPECT_EQ(l.lines[1].link, nullptr);
    }
}

TEST(LineAttach, SizesFreeExtentsAndTheFitAcrossTheLine) {
    // A comma-sized box after a line of several members passes the size
    // rule; with the fit test only when its bottom is near the line's.
    for (bool fit : {false, true}) {
        for (int y1 : {45, 49}) {  // hanging below the baseline by 5 or by 10 rows
            Lists l({Rec(2, 110, y1, 115, y1 + (y1 == 45 ? 9 : 10), 10)}, {Rec(3, 0, 0, 99, 49, 50)});
            ASSERT_EQ(fit ? lines_find_end_boxes_fit(&l.box_list, &l.line_list)
                          : lines_find_end_boxes(&l.box_list, &l.line_list),
                      0);
            const bool want = !fit || y1 == 45;
            EXPECT_EQ(l.lines[0].link2 == &l.boxes[0], want) << fit << " " << y1;
        }
    }
    // Outside the free extent: never, however near.
    Lists outside({Rec(2, 105, 5, 134, 44)}, {Rec(3, 0, 0, 99, 49)});
    outside.lines[0].free_x2 = 120;
    ASSERT_EQ(lines_find_end_boxes(&outside.box_list, &outside.line_list), 0);
    EXPECT_EQ(outside.lines[0].link2, nullptr);
    // A one-member line of size 40 leaves a box of size 61.
    Lists single({Rec(2, 105, 0, 165, 60, 61)}, {Rec(3, 0, 0, 99, 49, 40)}, 1);
    ASSERT_EQ(lines_find_end_boxes(&single.box_list, &single.line_list), 0);
    EXPECT_EQ(single.lines[0].link2, nullptr);

    const LineGroup line = Rec(3, 0, 0, 99, 49);
    const struct {
        const char* name;
        LineGroup box;
        int want;
    } fits[] = {
        {"within its rows", Rec(2, 0, 10, 9, 40), 1},
        {"tall and off", Rec(2, 0, 30, 9, 79), 0},
        {"small, bottom near", Rec(2, 0, 45, 9, 55), 1},  // 6 < 0.2 x 49
        {"small, bottom far", Rec(2, 0, 55, 9, 65), 0},
        {"on the centre row", Rec(2, 0, 14, 9, 34), 1},
    };
    for (const auto& f : fits) EXPECT_EQ(line_end_box_fits(&line, &f.box), f.want) << f.name;
}

}  // namespace
