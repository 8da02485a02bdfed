#include "ocr/base/tools/BoxNeighbours.h"
#include "ocr/base/tools/WordAdjacency.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

LabelRect Rect(uint16_t id, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint32_t flag = 0) {
    return LabelRect{id, x1, y1, x2, y2, 0, flag};
}

std::vector<BoxNeighbours> All(const std::vector<LabelRect>& boxes) {
    std::vector<BoxNeighbours> rec(boxes.size());
    EXPECT_EQ(neighbours_build_all(boxes.data(), static_cast<uint16_t>(boxes.size()), rec.data()),
              static_cast<int>(boxes.size()));
    return rec;
}

TEST(Neighbours, NearestBoxInEachDirectionWithGapsAndBackLinks) {
    //  0: A   1: B        2: C
    //  3: D (under A and B)
    const std::vector<LabelRect> boxes = {
        Rect(11, 0, 0, 9, 9), Rect(12, 15, 2, 24, 11), Rect(13, 40, 0, 49, 9), Rect(14, 5, 20, 20, 29),
    };
    const auto r = All(boxes);
    EXPECT_EQ(r[0].index, 0);
    EXPECT_EQ(r[0].id, 11);
    EXPECT_EQ(r[0].unused, kNoBox);
    EXPECT_EQ(r[0].right, 1);
    EXPECT_EQ(r[0].rightGap, 6);
    EXPECT_EQ(r[1].left, 0);
    EXPECT_EQ(r[1].leftGap, 6);
    EXPECT_EQ(r[1].right, 2);
    EXPECT_EQ(r[1].rightGap, 16);
    EXPECT_EQ(r[2].left, 1);  // the farther box is not chosen
    EXPECT_EQ(r[2].right, kNoBox);
    EXPECT_EQ(r[2].rightGap, kNoBox);
    // D lies under A (gap 11) and B (gap 9): B is nearer.
    EXPECT_EQ(r[3].up, 1);
    EXPECT_EQ(r[3].upGap, 9);
    EXPECT_EQ(r[0].down, 3);
    EXPECT_EQ(r[0].downGap, 11);
    EXPECT_EQ(r[1].down, 3);
    EXPECT_EQ(r[3].left, kNoBox);
    // Back links: the last box that chose each one.
    EXPECT_EQ(r[1].backRight, 0);
    EXPECT_EQ(r[1].backLeft, 2);
    EXPECT_EQ(r[0].backLeft, 1);
    EXPECT_EQ(r[1].backUpper, 3);
    EXPECT_EQ(r[3].backLower, 1);  // A then B chose D as lower neighbour
    EXPECT_EQ(r[0].upSaved, 0);   // saved words stay as the caller left them
}

TEST(Neighbours, EqualGapsGoToTheFirstBoxFound) {
    // Two boxes above at the same gap, in array order.
    const std::vector<LabelRect> boxes = {Rect(1, 0, 20, 30, 29), Rect(2, 20, 0, 29, 9), Rect(3, 0, 0, 9, 9)};
    const auto r = All(boxes);
    EXPECT_EQ(r[0].up, 1);
    std::vector<BoxNeighbours> g(3);
    ASSERT_EQ(neighbours_build_grid(boxes.data(), 3, g.data(), 0, 100, 100), 0);
    EXPECT_EQ(g[0].up, 1);  // one cell: list order
}

TEST(Neighbours, ExcludedBoxesTakeNoSidewaysLinks) {
    // A | R | B on one line, R a ruled-line piece; E above R.
    const std::vector<LabelRect> boxes = {Rect(1, 0, 10, 9, 19), Rect(2, 12, 0, 13, 40, 1), Rect(3, 16, 10, 25, 19),
                                          Rect(4, 10, 50, 15, 55)};
    const auto r = All(boxes);
    EXPECT_EQ(r[0].right, 2);
    EXPECT_EQ(r[0].rightGap, 7);
    EXPECT_EQ(r[2].left, 0);
    EXPECT_EQ(r[1].left, kNoBox);
    EXPECT_EQ(r[1].right, kNoBox);
    EXPECT_EQ(r[3].up, 1);  // upper and lower links still form
    EXPECT_EQ(r[1].down, 3);
    std::vector<BoxNeighbours> g(4);
    ASSERT_EQ(neighbours_build_grid(boxes.data(), 4, g.data(), 0, 64, 64), 0);
    EXPECT_EQ(0, std::memcmp(g.data(), r.data(), sizeof(BoxNeighbours) * 4));
}

TEST(Neighbours, GridMatchesAllPairsWithinItsReach) {
    // Lines of characters across several 256-pixel cells, some straddling
    // the cell edges: each neighbour is the only candidate at its gap.
    std::vector<LabelRect> boxes;
    for (int line = 0; line < 14; ++line)
        for (int c = 0; c < 30; ++c) {
            const int x = 10 + c * 27, y = 5 + line * 45;
            boxes.push_back(Rect(static_cast<uint16_t>(boxes.size() + 1), static_cast<uint16_t>(x),
                                 static_cast<uint16_t>(y), static_cast<uint16_t>(x + 19 + (c % 3)),
                                 static_cast<uint16_t>(y + 30)));
        }
    boxes[40].spare32 = 2;
    const auto all = All(boxes);
    std::vector<BoxNeighbours> grid(boxes.size());
    ASSERT_EQ(neighbours_build_grid(boxes.data(), static_cast<uint16_t>(boxes.size()), grid.data(), 0, 850, 650), 0);
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(0, std::memcmp(&grid[i], &all[i], sizeof(BoxNeighbours)));
    }

    // A box more than one cell row above is out of the grid's reach.
    const std::vector<LabelRect> far = {Rect(1, 0, 0, 9, 9), Rect(2, 0, 600, 9, 609)};
    std::vector<BoxNeighbours> g(2);
    ASSERT_EQ(neighbours_build_grid(far.data(), 2, g.data(), 0, 100, 700), 0);
    EXPECT_EQ(g[1].up, kNoBox);
    EXPECT_EQ(All(far)[1].up, 0);
}

TEST(Neighbours, GroupBuildersLinkOnlyWithinTheirGroups) {
    // Group 0: boxes 0, 1; group 1: boxes 2, 3 (one line of four).
    const std::vector<LabelRect> boxes = {Rect(1, 0, 0, 9, 9), Rect(2, 20, 0, 29, 9), Rect(3, 40, 0, 49, 9),
                                          Rect(4, 60, 0, 69, 9)};
    const int32_t starts[] = {0, 2, 4};
    std::vector<BoxNeighbours> r(4);
    neighbours_build_in_groups(boxes.data(), 4, r.data(), 2, starts, 0);
    EXPECT_EQ(r[0].right, 1);
    EXPECT_EQ(r[1].right, kNoBox);  // box 2 lies in the other group
    EXPECT_EQ(r[2].left, kNoBox);
    EXPECT_EQ(r[3].left, 2);
    EXPECT_EQ(r[0].up, kNoBox);

    // The column form: the box below in the upper words, the box above in
    // the lower words.
    const std::vector<LabelRect> column = {Rect(1, 0, 0, 9, 9), Rect(2, 0, 15, 9, 24), Rect(3, 0, 30, 9, 39, 1)};
    const int32_t one[] = {0, 3};
    std::vector<BoxNeighbours> c(3);
    neighbours_build_by_mode(column.data(), 3, c.data(), 1, one, 1, 0);
    EXPECT_EQ(c[0].up, 1);
    EXPECT_EQ(c[0].upGap, 6);
    EXPECT_EQ(c[1].down, 0);
    EXPECT_EQ(c[1].up, kNoBox);  // box 2 is excluded
    EXPECT_EQ(c[1].backRight, 0);
    EXPECT_EQ(c[0].backLeft, 1);
    EXPECT_EQ(c[2].down, kNoBox);

    neighbours_build_by_mode(column.data(), 3, c.data(), 1, one, 2, 0);
    EXPECT_EQ(c[1].down, 2);  // mode 2: all pairs, vertical links ignore the flag
    neighbour_save_links(c.data(), 3);
    EXPECT_EQ(c[1].downSaved, 2);
    EXPECT_EQ(c[1].upSaved, 0);
    EXPECT_EQ(c[0].upSaved, kNoBox);
}

TEST(Neighbours, FromListsCountGapsOneLargerAndCutAtExcludedBoxes) {
    // 0 | 1 (excluded) | 2 on a line, 3 below 0, 4 overlapping 0.
    const std::vector<LabelRect> boxes = {Rect(1, 0, 0, 9, 9), Rect(2, 12, 0, 13, 9, 1), Rect(3, 16, 0, 25, 9),
                                          Rect(4, 0, 20, 9, 29), Rect(5, 5, 5, 8, 12)};
    std::vector<uint16_t> vertical = {0, 3, 4}, horizontal = {0, 1, 2, 4}, none;
    uint16_t* first[5] = {vertical.data(), none.data(), none.data(), vertical.data(), none.data()};
    uint16_t firstCount[5] = {3, 0, 0, 3, 0};
    uint16_t* second[5] = {horizontal.data(), none.data(), horizontal.data(), none.data(), none.data()};
    uint16_t secondCount[5] = {4, 0, 4, 0, 0};
    std::vector<BoxNeighbours> r(5);
    for (uint16_t i = 0; i < 5; ++i) r[i].index = static_cast<uint16_t>(100 + i);
    neighbours_build_from_lists(boxes.data(), 5, r.data(), first, firstCount, second, secondCount);
    EXPECT_EQ(r[0].index, 100);  // kept
    EXPECT_EQ(r[0].down, 3);
    EXPECT_EQ(r[0].downGap, 12);  // 20 - 9, plus one
    EXPECT_EQ(r[3].up, 4);        // box 4 is nearer than box 0 (gap 8 + 1)
    EXPECT_EQ(r[3].upGap, 9);
    EXPECT_EQ(r[0].right, kNoBox);  // the nearest is the excluded box 1: cut
    EXPECT_EQ(r[2].left, kNoBox);
    EXPECT_EQ(r[1].backLeft, kNoBox);
    EXPECT_EQ(r[1].backRight, kNoBox);
    EXPECT_EQ(r[0].id, 4);  // the last listed box overlapping box 0
    EXPECT_EQ(r[2].id, kNoBox);
}

// A lattice of single-code positions (or several alternatives) for the
// adjacency tools.
struct Lattice {
    std::vector<std::vector<uint16_t>> alternatives;
    std::vector<LatticePosition> positions;
    std::vector<uint16_t> codeTable;
    CandidateLattice record{};
    Lattice(std::vector<std::vector<uint16_t>> alts, std::vector<uint16_t> table)
        : alternatives(std::move(alts)), codeTable(std::move(table)) {
        for (auto& a : alternatives)
            positions.push_back(LatticePosition{0, static_cast<uint16_t>(a.size()), a.data(), {}});
        record.positionCount = static_cast<int32_t>(positions.size());
        record.positions = positions.data();
        record.codeTable = codeTable.data();
    }
};

TEST(WordAdjacency, LinksWordsInReadingOrderWhoseStringsFollowInTheLattice) {
    // Codes 'A'..'F' in the code table at 0..5; the map is the identity.
    const std::vector<uint16_t> table = {'A', 'B', 'C', 'D', 'E', 'F'};
    const uint16_t map[] = {0, 1, 2, 3, 4, 5};
    const uint16_t strings[] = {0, 1, 2, 3, 4, 5};  // rows of width 2: AB, CD, EF
    const uint16_t lengths[] = {2, 2, 2};
    const WordBox words[] = {{0, 0, 19, 9}, {25, 1, 44, 10}, {200, 0, 279, 9}};
    struct Case {
        const char* name;
        std::vector<std::vector<uint16_t>> lattice;
        int gap, size;
        std::vector<int32_t> want;  // 3 x 3
    };
    const Case cases[] = {
        {"any two in order", {{'A'}, {'B'}, {'X', 'C'}, {'D'}, {'E'}, {'F'}}, 0, 0, {0, 1, 1, 1, 0, 1, 1, 1, 0}},
        {"CD before AB in the lattice", {{'C'}, {'D'}, {'A'}, {'B'}, {'E'}, {'F'}}, 0, 0, {0, 0, 1, 0, 0, 1, 1, 1, 0}},
        {"gap within one width", {{'A'}, {'B'}, {'C'}, {'D'}, {'E'}, {'F'}}, 1, 0, {0, 1, 0, 1, 0, 0, 0, 0, 0}},
        {"widths within a factor 2", {{'A'}, {'B'}, {'C'}, {'D'}, {'E'}, {'F'}}, 0, 2, {0, 1, 0, 1, 0, 0, 0, 0, 0}},
        {"lattice too short", {{'A'}, {'B'}, {'C'}}, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lattice l(c.lattice, table);
        std::vector<int32_t> matrix(9, 0);
        word_adjacency_horizontal(&l.record, strings, 2, 3, lengths, words, c.gap, c.size, map, matrix.data());
        EXPECT_EQ(matrix, c.want);
    }

    // Vertical lines: the axes exchanged; side-by-side words do not link.
    const WordBox column[] = {{0, 0, 9, 19}, {1, 25, 10, 44}, {30, 0, 39, 19}};
    Lattice l({{'A'}, {'B'}, {'C'}, {'D'}, {'E'}, {'F'}}, table);
    std::vector<int32_t> matrix(9, 7);
    word_adjacency_vertical(&l.record, strings, 2, 3, lengths, column, 0, 0, map, matrix.data());
    EXPECT_EQ(matrix, (std::vector<int32_t>{7, 1, 7, 1, 7, 7, 7, 7, 7}));  // not cleared
}

}  // namespace
