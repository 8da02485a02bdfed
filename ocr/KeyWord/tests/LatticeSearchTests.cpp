// The path search through the two lattices of a matching on small lattices
// whose longest chains are known: reach, skip limits, the tie-breaks, path
// ends, caller numbering and the topological order.
#include "ocr/KeyWord/LatticeSearch.h"
#include "ocr/KeyWord/tests/LatticeFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using lattice_test::Chain;
using lattice_test::Preds;
using Cells = std::vector<std::pair<int32_t, int32_t>>;

struct Case {
    const char* name;
    Preds pos;
    Preds chars;
    std::vector<std::string> allowed;
    int32_t limit;
    std::vector<Cells> paths;  // in the order found
    std::pair<int32_t, int32_t> cell;  // a cell whose previous cell is checked
    std::pair<int32_t, int32_t> prev;  // (-1, -1): it starts its path
};

const Case kCases[] = {
    {"diagonal chain", Chain(3), Chain(3), {"100", "010", "001"}, 5, {{{0, 0}, {1, 1}, {2, 2}}}, {2, 2}, {1, 1}},
    // No allowed cell behind either: two paths of one cell.
    {"own starts", Chain(2), Chain(2), {"01", "10"}, 5, {{{0, 1}}, {{1, 0}}}, {1, 0}, {-1, -1}},
    {"nothing allowed", Chain(3), Chain(3), {"000", "000", "000"}, 5, {}, {2, 2}, {-1, -1}},
    // Five position steps back is within reach, six is not, unless unlimited.
    {"five steps back", Chain(6), Chain(2), {"10", "00", "00", "00", "00", "01"}, 5, {{{0, 0}, {5, 1}}}, {5, 1},
     {0, 0}},
    {"six steps back", Chain(7), Chain(2), {"10", "00", "00", "00", "00", "00", "01"}, 5, {{{0, 0}}, {{6, 1}}},
     {6, 1}, {-1, -1}},
    {"no limit", Chain(7), Chain(2), {"10", "00", "00", "00", "00", "00", "01"}, 0, {{{0, 0}, {6, 1}}}, {6, 1},
     {0, 0}},
    // Equal length and steps: (2, 1) lies nearer the lattice starts than
    // (1, 0), which was found first.
    {"smaller distances win", {{}, {0}, {}, {1, 2}}, {{}, {}, {0, 1}}, {"000", "100", "010", "001"}, 5,
     {{{2, 1}, {3, 2}}, {{1, 0}}}, {3, 2}, {2, 1}},
    // (0, 1) two position steps back and (3, 0) two character steps back at
    // equal distances: the one with fewer position steps wins.
    {"full tie", {{}, {0}, {}, {2}, {1, 3}}, {{}, {0}, {1}}, {"010", "000", "000", "100", "001"}, 5,
     {{{3, 0}, {4, 2}}, {{0, 1}}}, {4, 2}, {3, 0}},
    // (0, 1) and (1, 0) both lie two position and two character steps back,
    // at equal distances, behind the branches of positions and characters
    // 0 and 1. Position steps are taken before character steps, so (0, 1)
    // through position 0 is met first and stays; visiting character steps
    // first would meet (1, 0) through character 0 first.
    {"branching full tie", {{}, {}, {0, 1}, {2}}, {{}, {}, {0, 1}, {2}}, {"0100", "1000", "0000", "0001"}, 5,
     {{{0, 1}, {3, 3}}, {{1, 0}}}, {3, 3}, {0, 1}},
    // The positions given last to first: results in the caller's numbers.
    {"caller numbering", {{1}, {2}, {}}, Chain(3), {"001", "010", "100"}, 5, {{{2, 0}, {1, 1}, {0, 2}}}, {0, 2},
     {1, 1}},
    // A longer chain wins over a nearer one: (3, 3) continues (1, 1), not
    // the lone (2, 0).
    {"longest wins", Chain(4), Chain(4), {"1000", "0100", "1000", "0001"}, 5,
     {{{0, 0}, {1, 1}, {3, 3}}, {{2, 0}}}, {3, 3}, {1, 1}},
};

class LatticeSearch : public ::testing::TestWithParam<Case> {
protected:
    ~LatticeSearch() override { ltc_FreeLatticeTable(&t_); }
    LatticeTable t_{};
};

TEST_P(LatticeSearch, FindsTheLongestChainsAndTheirEnds) {
    const Case& c = GetParam();
    ASSERT_TRUE(lattice_test::MakeTable(c.pos, c.chars, c.allowed, &t_, c.limit, c.limit));
    ASSERT_EQ(ltc_LatticeMatching(&t_), 0);
    ASSERT_EQ(t_.path_count, static_cast<int32_t>(c.paths.size()));
    for (int32_t i = 0; i < t_.path_count; ++i) {
        const LatticePath& p = t_.paths[i];
        Cells got;
        for (int32_t n = 0; n < p.length; ++n) got.emplace_back(p.pos[n], p.chars[n]);
        EXPECT_EQ(got, c.paths[static_cast<size_t>(i)]) << "path " << i;
        // Each path's end holds its length and is no other cell's previous cell.
        const auto [ej, ek] = got.back();
        EXPECT_EQ(t_.length[ej][ek], p.length);
        for (int32_t j = 0; j < t_.pos_count; ++j)
            for (int32_t k = 0; k < t_.char_count; ++k)
                EXPECT_FALSE(t_.length[j][k] > 0 && t_.prev_pos[j][k] == ej && t_.prev_char[j][k] == ek)
                    << j << "," << k;
    }
    for (int32_t j = 0; j < t_.pos_count; ++j)
        for (int32_t k = 0; k < t_.char_count; ++k)
            EXPECT_EQ(t_.length[j][k] == -1, c.allowed[static_cast<size_t>(j)][static_cast<size_t>(k)] == '0');
    const auto [j, k] = c.cell;
    EXPECT_EQ(t_.prev_pos[j][k], c.prev.first);
    EXPECT_EQ(t_.prev_char[j][k], c.prev.second);
}

INSTANTIATE_TEST_SUITE_P(Lattices, LatticeSearch, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (ch == ' ') ch = '_';
    return n;
});

TEST(LatticeSearchTable, DistancesListsAndSuccessorsInCallerNumbers) {
    LatticeTable t{};
    // The full tie above: levels 1 2 1 2 2 and 1 2 3.
    ASSERT_TRUE(lattice_test::MakeTable({{}, {0}, {}, {2}, {1, 3}}, {{}, {0}, {1}},
                                        {"010", "000", "000", "100", "001"}, &t));
    ASSERT_EQ(ltc_LatticeMatching(&t), 0);
    EXPECT_EQ(t.pos_dist[0][1], 1);  // a path start keeps its levels
    EXPECT_EQ(t.char_dist[0][1], 2);
    EXPECT_EQ(t.pos_dist[4][2], 3);  // one step plus the levels of (3, 0)
    EXPECT_EQ(t.char_dist[4][2], 3);
    EXPECT_EQ(t.length[4][2], 2);
    const std::vector<int32_t> pos_first(t.pos_first, t.pos_first + t.pos_first_count);
    const std::vector<int32_t> pos_last(t.pos_last, t.pos_last + t.pos_last_count);
    EXPECT_EQ(pos_first, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(pos_last, (std::vector<int32_t>{4}));
    ASSERT_EQ(t.char_first_count, 1);
    EXPECT_EQ(t.char_first[0], 0);
    ASSERT_EQ(t.char_last_count, 1);
    EXPECT_EQ(t.char_last[0], 2);
    ASSERT_EQ(t.pos_nodes[2].next_count, 1);
    EXPECT_EQ(t.pos_nodes[2].next[0], 3);
    ltc_FreeLatticeTable(&t);

    // Given last to first, the successors come back in the caller's numbers.
    ASSERT_TRUE(lattice_test::MakeTable({{1}, {2}, {}}, Chain(2), {"01", "10", "00"}, &t));
    ASSERT_EQ(ltc_LatticeMatching(&t), 0);
    ASSERT_EQ(t.pos_nodes[2].next_count, 1);
    EXPECT_EQ(t.pos_nodes[2].next[0], 1);
    ASSERT_EQ(t.pos_nodes[1].next_count, 1);
    EXPECT_EQ(t.pos_nodes[1].next[0], 0);
    EXPECT_EQ(t.pos_nodes[0].next_count, 0);
    ASSERT_EQ(t.pos_first_count, 1);
    EXPECT_EQ(t.pos_first[0], 2);
    EXPECT_EQ(t.pos_last[0], 0);
    EXPECT_EQ(t.length[0][1], 2);
    EXPECT_EQ(t.prev_pos[0][1], 1);
    ltc_FreeLatticeTable(&t);
}

TEST(LatticeSearchTable, SortNumbersNodesWhosePredecessorsAreNumbered) {
    LatticeTable t{};
    // Node 2 follows node 1 numbered in the same pass; node 0 waits a pass.
    ASSERT_TRUE(lattice_test::MakeTable({{1}, {}, {1}}, Chain(1), {"1", "1", "1"}, &t));
    LatticeNode* sorted = nullptr;
    int32_t count = 0;
    int32_t* order = nullptr;
    ASSERT_EQ(ltc_SortLattice(t.pos_nodes, t.pos_count, &sorted, &count, &order), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::vector<int32_t>(order, order + 3), (std::vector<int32_t>{2, 0, 1}));
    ASSERT_EQ(sorted[2].prev_count, 1);
    EXPECT_EQ(sorted[2].prev[0], 0);
    for (int32_t i = 0; i < count; ++i) OCR_FREE(sorted[i].prev);
    OCR_FREE(sorted);
    OCR_FREE(order);
    ltc_FreeLatticeTable(&t);
}

TEST(LatticeSearchTable, CycleEndsWithEveryNodeNumbered) {
    LatticeTable t{};
    // Positions 0 and 1 follow each other; the search still ends, unlimited.
    ASSERT_TRUE(lattice_test::MakeTable({{1}, {0}}, Chain(2), {"10", "01"}, &t, 0, 0));
    ASSERT_EQ(ltc_LatticeMatching(&t), 0);
    EXPECT_EQ(t.length[1][1], 2);
    EXPECT_EQ(t.prev_pos[1][1], 0);
    EXPECT_EQ(t.path_count, 1);
    ltc_FreeLatticeTable(&t);
}

TEST(LatticeSearchTable, EmptyLatticesGiveNoPaths) {
    LatticeTable t{};
    ASSERT_TRUE(lattice_test::MakeTable(Chain(3), {}, {"", "", ""}, &t));
    EXPECT_EQ(ltc_LatticeMatching(&t), 0);
    EXPECT_EQ(t.path_count, 0);
    EXPECT_EQ(t.length, nullptr);
    ASSERT_EQ(t.pos_first_count, 1);
    ltc_FreeLatticeTable(&t);
    ASSERT_TRUE(lattice_test::MakeTable({}, {}, {}, &t));
    EXPECT_EQ(ltc_LatticeMatching(&t), 0);
    EXPECT_EQ(t.path_count, 0);
    ltc_FreeLatticeTable(&t);
}

}  // namespace
