// The item checks over the best candidates of a group of sets: votes on
// where data stand, the offset check, list pairing and list bands.
#include "ocr/logstructure/tests/LsTestForest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Box = std::vector<uint16_t>;

// Item nodes 1-3 under the root, each over its data node 4-6, all decided
// (state 1); item i at items[i], its data at data[i].
struct Column {
    // Node i + 3 is the data node of item node i, which is why the constructor uses 1 + i and 4 +
    // i and the tests read node 6 for data[2].
    lstest::Forest f{{-1, 0, 0, 0, 1, 2, 3}, 1};
    std::vector<LsCandidate*> items, data;
    Column(const std::vector<Box>& item_boxes, const std::vector<Box>& data_boxes) {
        for (int i = 0; i < 3; ++i) {
            LsCandidate* it = f.Cands(0, 1 + i, {0.8f}, false, {item_boxes[static_cast<size_t>(i)]})[0];
            // The item's e_area is made equal to its area, so neither box reaches past the label.
            std::copy(it->extract->area, it->extract->area + 4, it->extract->e_area);
            LsCandidate* d = f.Cands(0, 4 + i, {0.7f}, true, {data_boxes[static_cast<size_t>(i)]})[0];
            items.push_back(it);
            data.push_back(d);
            f.w(0, 1 + i)->state = kLsNodeFixed;
            f.w(0, 4 + i)->state = kLsNodeFixed;
        }
    }
    // Lists just the three item nodes; their data sets come in through the tree. The caller sets
    // changed to zero beforehand and reads it afterwards.
    uint32_t Run(uint16_t mode, uint16_t* changed) {
        const int32_t listed[] = {1, 2, 3};
        return ls_check_items(nullptr, f.params(), nullptr, &f.table(0), listed, 3, mode, changed);
    }
};

// Turns a corner and a size into the corner pairs the forest takes: At(250, 100, 50) is the box
// 250,100 to 300,120.
Box At(int x, int y, int w = 100, int h = 20) {
    return {static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(x + w), static_cast<uint16_t>(y + h)};
}

// The first two data stand to the right of their items and the third stands below its item, so the
// vote is two to one against the third.
TEST(LsCheckItems, DataOnTheOutvotedSideIsDemoted) {
    const struct {
        const char* name;
        uint16_t mode;
        // Distance between item tops. Items are 20 high, so a step of 521 leaves 621 - 120 = 501
        // between one item and the next. In mode 4 that splits the column and the third data is
        // not outvoted; in mode 1 it still is.
        int step;
        bool demoted;
    } cases[] = {
        {"one column", 1, 100, true},
        {"one column, outer table", 4, 100, true},
        {"501 apart in the outer table", 4, 521, false},
        {"501 apart in a table", 1, 521, true},
    };
    for (const auto& c : cases) {
        const int y2 = 100 + 2 * c.step;
        // The third data starts 30 below the top of its item, which is 10 below the item's bottom
        // edge.
        Column col({At(100, 100), At(100, 100 + c.step), At(100, y2)},
                   {At(250, 100, 50), At(250, 100 + c.step, 50), At(120, y2 + 30, 60)});
        uint16_t changed = 0;
        ASSERT_EQ(col.Run(c.mode, &changed), 0u) << c.name;
        EXPECT_EQ(changed, c.demoted ? 1 : 0) << c.name;
        EXPECT_FLOAT_EQ(col.data[2]->link_weight, c.demoted ? 0.2f : 1.0f) << c.name;
        // Demotion reopens the set by putting its state back to 0, besides lowering the weight to
        // 0.2.
        EXPECT_EQ(col.f.w(0, 6)->state, c.demoted ? 0 : kLsNodeFixed) << c.name;
        EXPECT_EQ(col.data[2]->flags, 0) << c.name;  // two votes: not rejected
        EXPECT_FLOAT_EQ(col.data[0]->link_weight, 1.0f) << c.name;
    }
}

// All three data stand to the right, so the vote on sides finds no outsider. The gaps from the
// item's right edge at 200 are 10, 10 and 250, and the last one fails the offset check.
TEST(LsCheckItems, DataAtAnOddOffsetFromItsItemIsRejected) {
    Column col({At(100, 100), At(100, 150), At(100, 200)}, {At(210, 100, 50), At(210, 150, 50), At(450, 200, 50)});
    uint16_t changed = 0;
    ASSERT_EQ(col.Run(1, &changed), 0u);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(col.data[0]->flags, 0);
    EXPECT_EQ(col.data[1]->flags, 0);
    // Harder than the demotion by votes: the candidate is flagged and loses its belief, and its
    // set is reopened with none_allowed set.
    EXPECT_EQ(col.data[2]->flags, kLsCandRejected);
    EXPECT_FLOAT_EQ(col.data[2]->belief, 0.0f);
    EXPECT_EQ(col.f.w(0, 6)->state, 0);
    EXPECT_EQ(col.f.w(0, 6)->none_allowed, 1);
}

TEST(LsCheckItems, NothingDecidedChangesNothingAndTooManySetsAreRefused) {
    Column col({At(100, 100), At(100, 200), At(100, 300)}, {At(250, 100), At(250, 200), At(120, 330)});
    // The boxes would give the same two to one vote as in the first test; with every set back in
    // state 0 there is nothing decided to vote with.
    for (int n = 1; n <= 6; ++n) col.f.w(0, n)->state = 0;
    uint16_t changed = 0;
    ASSERT_EQ(col.Run(1, &changed), 0u);
    EXPECT_EQ(changed, 0);
    EXPECT_FLOAT_EQ(col.data[2]->link_weight, 1.0f);
    // A chain of 1002 sets.
    std::vector<int> parents = {-1};
    for (int i = 1; i < 1002; ++i) parents.push_back(i - 1);
    lstest::Forest deep(parents, 1);
    ASSERT_TRUE(deep.ok());
    // Two nodes are listed, the ends of the chain, so the refusal depends on the sets they span
    // and not on the length of the list.
    const int32_t listed[] = {0, 1001};
    EXPECT_EQ(ls_check_items(nullptr, deep.params(), nullptr, &deep.table(0), listed, 2, 1, &changed), kLsOverLimit);
}

// The first pair stands 150 to the right on the same row, which puts the second label's data at
// 250,150. The decoy at 205,152 is closer to that label, with a gap of 5 against 50, but it misses
// the offset by 45.
TEST(LsPairListItems, StackedLabelsTakeTheDataAtTheFirstPairsOffset) {
    lstest::Forest f({-1, 0, 1}, 1);
    ASSERT_TRUE(f.ok());
    f.info(1).node_type = 1;
    auto labels = f.Cands(0, 1, {0.9f, 0.5f, 0.5f}, false, {At(100, 100), At(100, 150), At(100, 200)});
    for (LsCandidate* c : labels) std::copy(c->extract->area, c->extract->area + 4, c->extract->e_area);
    auto data = f.Cands(0, 2, {0.5f, 0.5f, 0.5f, 0.5f}, true,
                        {At(250, 100, 50), At(250, 150, 50), At(250, 200, 50), At(205, 152, 35)});
    // The four data have the same belief; besides its position, this value alone sets the first
    // one apart.
    data[0]->down = 0.8f;
    f.w(0, 1)->state = kLsNodeFixed;
    LsNodeWork* sets[2] = {f.w(0, 1), f.w(0, 2)};
    // The arrays run parallel to sets: slot 0 is the label set with its best item, slot 1 the data
    // set. No best data is given, so the pairing has to find the first partner itself.
    LsCandidate* best_items[2] = {labels[0], nullptr};
    LsCandidate* best_data[2] = {nullptr, nullptr};
    LsCheckLists lists{sets, best_items, best_data, 2};
    uint16_t changed = 0;
    ASSERT_EQ(ls_pair_list_items(nullptr, &f.table(0), &lists, &changed), 0u);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(f.w(0, 1)->state, kLsNodeResolved);
    EXPECT_EQ(f.w(0, 1)->mode, 1);
    EXPECT_EQ(f.w(0, 2)->state, kLsNodeResolved);
    // Picks are kept in step: item_picks[i] and data_picks[i] form one pair.
    ASSERT_EQ(f.w(0, 1)->item_pick_count, 3);
    ASSERT_EQ(f.w(0, 2)->data_pick_count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f.w(0, 1)->item_picks[i], labels[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(f.w(0, 2)->data_picks[i], data[static_cast<size_t>(i)]) << i;  // not the nearer decoy
    }
    for (LsCandidate* c : labels) EXPECT_EQ(c->flags, kLsCandListPair);
    // The decoy carries the mark too although it is in no pick, so the flag does not mean that a
    // candidate was paired.
    EXPECT_EQ(data[3]->flags, kLsCandListPair);
}

TEST(LsPairListItems, MarksSpreadInOnePassAndNoDataSetResolvesNothing) {
    lstest::Forest f({-1, 0}, 1);
    ASSERT_TRUE(f.ok());
    f.info(1).node_type = 1;
    // A and B stack, B and C stack, A and C do not meet in x; C is the best.
    auto c = f.Cands(0, 1, {0.5f, 0.5f, 0.9f}, false, {At(100, 100), At(150, 150), At(220, 200)});
    for (LsCandidate* x : c) std::copy(x->extract->area, x->extract->area + 4, x->extract->e_area);
    f.w(0, 1)->state = kLsNodeFixed;
    LsNodeWork* sets[1] = {f.w(0, 1)};
    LsCandidate* best_items[1] = {c[2]};
    LsCandidate* best_data[1] = {nullptr};
    LsCheckLists lists{sets, best_items, best_data, 1};
    uint16_t changed = 0;
    ASSERT_EQ(ls_pair_list_items(nullptr, &f.table(0), &lists, &changed), 0u);
    EXPECT_EQ(f.w(0, 1)->state, kLsNodeFixed);  // no data set: nothing resolved
    for (LsCandidate* x : c) EXPECT_EQ(x->flags, 0);
    EXPECT_EQ(f.w(0, 1)->item_pick_count, 0);
}

// With one repeating parent the rows of its items become a band; with listed sets under two
// parents nothing is marked.
TEST(LsMarkListBand, RowsOfRepeatedItemsFormOneBand) {
    for (const bool two_parents : {false, true}) {
        // Repeating parents 1 and 5, each over three item sets.
        lstest::Forest f({-1, 0, 1, 1, 1, 0, 5, 5, 5}, 1);
        ASSERT_TRUE(f.ok());
        LsWork& t = f.table(0);
        t.row_first = 0;
        t.row_end = 6;
        LsCell band{}, outside{};
        // Row ends are exclusive: the band takes rows 1 to 3 and the other cell begins at row 4,
        // so the two do not overlap.
        band.row_first = 1;
        band.row_end = 4;
        outside.row_first = 4;
        outside.row_end = 6;
        std::vector<LsCandidate*> items;
        std::vector<LsNodeWork*> sets;
        std::vector<LsCandidate*> best;
        auto in = [&](LsCandidate* c, LsCell* s) {
            c->subcells = static_cast<LsCell**>(OCR_CALLOC(1, sizeof(LsCell*)));
            c->subcells[0] = s;
            c->subcell_count = 1;
        };
        for (int p : {1, 5}) {
            f.info(p).node_type = 1;
            // Parent 5 is marked as repeating in both runs but has no candidates in the first, so
            // the listed sets decide and not the tree.
            if (p == 5 && !two_parents) continue;
            for (int n = p + 1; n <= p + 3; ++n) {
                LsCandidate* c = f.Cands(0, n, {0.9f}, false, {At(100, 100)})[0];
                in(c, &band);
                f.w(0, n)->state = kLsNodeFixed;
                items.push_back(c);
                sets.push_back(f.w(0, n));
                best.push_back(c);
            }
        }
        // An unlisted item inside the band's rows: it is raised as well, but to 8 and not to the
        // 1000 of the listed items.
        LsCandidate* stranger = f.Cands(0, 0, {0.1f}, false, {At(0, 0)})[0];
        in(stranger, &band);
        items.push_back(stranger);
        // Belongs to node 2 like a banded item but lies in rows 4 and 5, so its weight stays at 1.
        LsCandidate* below = f.Cands(0, 2, {0.1f}, false, {At(0, 0)})[0];
        in(below, &outside);
        items.push_back(below);
        LsCandidate* data = f.Cands(0, 2, {0.1f}, true, {At(0, 0)})[0];
        in(data, &band);
        LsCandidate* data_list[1] = {data};
        // Taken after the last push_back, since growth of the vector would move its storage.
        t.items = items.data();
        t.item_count = static_cast<uint16_t>(items.size());
        t.data = data_list;
        t.data_count = 1;
        std::vector<LsCandidate*> none(sets.size(), nullptr);
        LsCheckLists lists{sets.data(), best.data(), none.data(), static_cast<int32_t>(sets.size())};
        uint16_t changed = 0;
        ASSERT_EQ(ls_mark_list_band(nullptr, &t, &lists, &changed), 0u);
        const bool banded = !two_parents;
        EXPECT_FLOAT_EQ(items[0]->link_weight, banded ? 1000.0f : 1.0f) << two_parents;
        EXPECT_FLOAT_EQ(stranger->link_weight, banded ? 8.0f : 1.0f) << two_parents;
        EXPECT_FLOAT_EQ(below->link_weight, 1.0f) << two_parents;
        EXPECT_EQ(data->flags, banded ? kLsCandInBand : 0) << two_parents;
        EXPECT_EQ(f.w(0, 2)->state, banded ? kLsNodeInBand : kLsNodeFixed) << two_parents;
        EXPECT_EQ(changed, 0);
        // The table borrowed these lists from locals that go away before the forest does, so it
        // must not keep them.
        t.items = t.data = nullptr;
        t.item_count = t.data_count = 0;
    }
}

TEST(LsCheckItems, TallLabelsDemoteTheDataBelowThem) {
    lstest::Forest f({-1, 0, 1}, 1);
    ASSERT_TRUE(f.ok());
    // 20 wide and 80 high. under begins 20 below its bottom edge at 180, and beside begins 30 to
    // the right of it on its top row.
    LsCandidate* tall = f.Cands(0, 1, {0.9f}, false, {At(100, 100, 20, 80)})[0];
    LsCandidate* under = f.Cands(0, 2, {0.5f}, true, {At(90, 200, 60, 20)})[0];
    LsCandidate* beside = f.Cands(0, 2, {0.5f}, true, {At(150, 100, 60, 20)})[0];
    beside->flags = kLsCandListPair;
    f.w(0, 1)->state = kLsNodeFixed;
    f.w(0, 2)->state = kLsNodeFixed;
    LsNodeWork* sets[1] = {f.w(0, 1)};
    LsCandidate* best_items[1] = {tall};
    LsCandidate* best_data[1] = {nullptr};
    LsCheckLists lists{sets, best_items, best_data, 1};
    uint16_t changed = 0;
    ASSERT_EQ(ls_check_tall_items(&f.table(0), &lists, &changed), 0u);
    EXPECT_FLOAT_EQ(under->link_weight, 0.2f);
    EXPECT_EQ(f.w(0, 2)->state, 0);
    EXPECT_EQ(changed, 0);  // the data's own set was dropped
    EXPECT_FLOAT_EQ(beside->link_weight, 1.0f);
    // The list-pair mark set beforehand is cleared, while the weight of this data is left alone.
    EXPECT_EQ(beside->flags, 0);
}

}  // namespace
