// Booking counts: candidates claiming the same characters listed against
// each other, overlap rules and the neighbour and elimination weights.
#include "ocr/logstructure/tests/LsTestDoc.h"
#include "ocr/logstructure/tests/LsTestForest.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

using Box = std::vector<uint16_t>;

// Candidates whose hits are one page character each, the character's box
// being the hit's area.
struct Booking {
    lstest::Doc doc;
    // Default member initialisers run in declaration order, so doc has to stay above block and
    // line, which are made from it.
    DocBlock* block = doc.TextBlock(doc.root());
    DocLine* line = doc.LineOf({0, 0, 2000, 400});
    // A deque, because adding a list must not move the earlier ones: candidates keep raw pointers
    // into them. Declared before forest, so the character lists are still there while the forest
    // is torn down.
    std::deque<std::vector<DocChar*>> lists;
    lstest::Forest forest;
    explicit Booking(const std::vector<int>& parents) : forest(parents, 1) {}
    // Puts one candidate for the node into table 0 and gives its extract a character list. Without
    // char_boxes the candidate has a single character that fills its whole area, so two candidates
    // claim the same text as soon as their areas overlap.
    LsCandidate* Cand(int node, const Box& area, bool data = false, float rate = 1.0f,
                      std::vector<uint16_t> codes = {'a'}, std::vector<Box> char_boxes = {}) {
        LsCandidate* c = forest.Cands(0, node, {0.5f}, data, {area})[0];
        c->extract->rate = rate;
        if (char_boxes.empty()) char_boxes.push_back(area);
        auto& list = lists.emplace_back();
        for (size_t i = 0; i < char_boxes.size(); ++i) {
            const Box& b = char_boxes[i];
            // With more boxes than codes, the first code is repeated for the surplus boxes.
            list.push_back(doc.Char(block, line, {b[0], b[1], b[2], b[3]}, {codes[i < codes.size() ? i : 0]}));
        }
        // The extract borrows the list's storage, so list must be complete here; a later push_back
        // could reallocate it.
        c->extract->chars = list.data();
        c->extract->num = static_cast<int32_t>(list.size());
        return c;
    }
    LsWork* table() { return &forest.table(0); }
};

// Nodes 1 and 2 lie under the root and node 3 under node 1. The x ranges decide who meets whom: i1
// 100-200, i1b 110-190, i2 150-250, d1 180-260, d3 190-240.
TEST(LsBookingLists, CandidatesOfDifferentSetsClaimingTheSameTextBookEachOther) {
    Booking b({-1, 0, 0, 1});
    ASSERT_TRUE(b.forest.ok());
    LsCandidate* i1 = b.Cand(1, {100, 100, 200, 120});
    LsCandidate* i1b = b.Cand(1, {110, 100, 190, 120});  // same set: never booked with i1
    LsCandidate* i2 = b.Cand(2, {150, 100, 250, 120});
    LsCandidate* far = b.Cand(2, {600, 100, 700, 120});
    LsCandidate* d1 = b.Cand(1, {180, 100, 260, 120}, true);
    LsCandidate* d3 = b.Cand(3, {190, 100, 240, 120}, true);
    // The second round must leave the same counts as the first, so the expected numbers below also
    // prove that a repeated call does not append duplicates.
    for (int round = 0; round < 2; ++round) ASSERT_EQ(ls_booking_lists(b.table()), 0u);  // never twice
    ASSERT_EQ(i1->item_booking_count, 1);
    EXPECT_EQ(i1->item_bookings[0], i2);
    // i2 starts at 150 and so overlaps both i1 (to 200) and i1b (to 190), although those two do
    // not book each other.
    ASSERT_EQ(i2->item_booking_count, 2);
    EXPECT_EQ(i1b->item_booking_count, 1);
    EXPECT_EQ(far->item_booking_count, 0);
    // d1 shares 180-200 with i1 and d3 shares 190-200. d1 belongs to node 1 like i1, so the
    // same-set exclusion holds between items but not between an item and data.
    EXPECT_EQ(i1->data_booking_count, 2);  // its own set's data too
    // The three are i1, i1b and i2; far at 600-700 is out of reach.
    EXPECT_EQ(d1->item_booking_count, 3);
    ASSERT_EQ(d1->data_booking_count, 1);
    EXPECT_EQ(d1->data_bookings[0], d3);
    EXPECT_EQ(d3->data_bookings[0], d1);
}

TEST(LsBookingLists, OutsideTheCellsOnlyItemsWithoutSubCellsMeet) {
    Booking b({-1, 0, 0});
    ASSERT_TRUE(b.forest.ok());
    LsCandidate* a = b.Cand(1, {100, 100, 200, 120});
    LsCandidate* c = b.Cand(2, {150, 100, 250, 120});
    LsCell cell{};
    LsCell* cells[1] = {&cell};
    // One sub-cell is enough to keep c out of the outside pass, even though it shares 150-200 with
    // a.
    c->subcells = cells;
    c->subcell_count = 1;
    ASSERT_EQ(ls_booking_lists_outside(b.table()), 0u);
    EXPECT_EQ(a->item_booking_count, 0);
    c->subcells = nullptr;
    c->subcell_count = 0;
    // The same pair without the sub-cell now books, which shows that the sub-cell and not the
    // geometry held it back before.
    ASSERT_EQ(ls_booking_lists_outside(b.table()), 0u);
    EXPECT_EQ(a->item_booking_count, 1);
}

TEST(LsBookingOverlap, CoveredItemsLoseOrAreCapped) {
    // Expected flags and weights for c and its rival b. In the 850 case c has 85 x 20 = 1700 of
    // b's 2000, which is 0.85: c is not lost, but its weight is capped at that share. In the last
    // case 50 of 100 columns are shared, so both keep 1 - 0.5 = 0.5.
    const struct {
        const char* name;
        Box c, b;
        float c_rate, b_rate;
        int16_t c_flags, b_flags;
        float c_weight, b_weight;
    } cases[] = {
        {"inside one twice its size", {0, 0, 100, 20}, {0, 0, 200, 20}, 1, 1, kLsCandLost, 0, 0.0f, 1.0f},
        {"on each other, lower rate", {0, 0, 100, 20}, {0, 0, 100, 20}, 0.5f, 0.9f, kLsCandLost, 0, 0.0f, 1.0f},
        {"on each other, equal rates", {0, 0, 100, 20}, {0, 0, 100, 20}, 1, 1, 0, 0, 1.0f, 1.0f},
        {"exactly 850 of the other", {0, 0, 85, 20}, {0, 0, 100, 20}, 1, 1, 0, 0, 0.85f, 1.0f},
        {"half over each other", {0, 0, 100, 20}, {50, 0, 150, 20}, 1, 1, 0, 0, 0.5f, 0.5f},
    };
    for (const auto& k : cases) {
        // A fresh fixture per case, since flags and weights written by one case would carry over
        // into the next.
        Booking b({-1, 0, 0});
        ASSERT_TRUE(b.forest.ok());
        LsCandidate* c = b.Cand(1, k.c, false, k.c_rate);
        LsCandidate* o = b.Cand(2, k.b, false, k.b_rate);
        ASSERT_EQ(ls_booking_lists(b.table()), 0u);
        ASSERT_EQ(ls_booking_overlap_outer(b.doc.get(), b.forest.params(), nullptr, b.table()), 0u);
        EXPECT_EQ(c->flags, k.c_flags) << k.name;
        EXPECT_EQ(o->flags, k.b_flags) << k.name;
        EXPECT_NEAR(c->link_weight, k.c_weight, 1e-5) << k.name;
        EXPECT_NEAR(o->link_weight, k.b_weight, 1e-5) << k.name;
    }
    // The items-only form squares the share.
    Booking b({-1, 0, 0});
    ASSERT_TRUE(b.forest.ok());
    LsCandidate* c = b.Cand(1, {0, 0, 100, 20});
    b.Cand(2, {50, 0, 150, 20});
    // At 400-500 it overlaps neither of the others, so its zero weight below can come from the
    // flag alone and not from a lost share.
    LsCandidate* flagged = b.Cand(1, {400, 0, 500, 20});
    flagged->flags = kLsCandChecked;
    ASSERT_EQ(ls_booking_lists(b.table()), 0u);
    ASSERT_EQ(ls_booking_overlap_items(b.table()), 0u);
    // Half of c is free, and 0.5 * 0.5 = 0.25; the outer form gives 0.5 for the same boxes.
    EXPECT_NEAR(c->link_weight, 0.25f, 1e-5);
    EXPECT_EQ(flagged->link_weight, 0.0f);
}

// The data candidate shares the item's last character. What remains of it after that character
// decides: a lone colon makes it covered, while the digits "12" leave it unflagged.
TEST(LsBookingOverlap, DataThatIsOnlyASeparatorBehindItsItem) {
    for (const bool colon : {true, false}) {
        Booking b({-1, 0, 1});
        ASSERT_TRUE(b.forest.ok());
        // "Name" 100-178; the data hit takes the "e" and what follows.
        LsCandidate* item = b.Cand(1, {100, 100, 180, 120}, false, 1.0f, {'N', 'a', 'm', 'e'},
                                   {{100, 100, 118, 120}, {120, 100, 138, 120}, {140, 100, 158, 120}, {160, 100, 178, 120}});
        const std::vector<uint16_t> codes = colon ? std::vector<uint16_t>{'e', ':'} : std::vector<uint16_t>{'e', '1', '2'};
        // The first box equals the box of the item's "e" exactly; this shared character is what
        // makes the two book each other.
        std::vector<Box> boxes = {{160, 100, 178, 120}, {182, 100, 190, 120}};
        if (!colon) boxes.push_back({192, 100, 200, 120});
        // The area ends with the last character: 190 after the colon, 200 after the second digit.
        LsCandidate* data = b.Cand(2, {160, 100, colon ? uint16_t{190} : uint16_t{200}, 120}, true, 1.0f, codes, boxes);
        ASSERT_EQ(ls_booking_lists(b.table()), 0u);
        ASSERT_EQ(data->item_booking_count, 1);
        ASSERT_EQ(ls_booking_overlap_outer(b.doc.get(), b.forest.params(), nullptr, b.table()), 0u);
        EXPECT_EQ(data->flags, colon ? kLsCandCovered : 0) << colon;
        EXPECT_EQ(item->flags, 0);
    }
}

TEST(LsBookingOverlap, InnerDataCoveredByItsOwnItemsCellLoses) {
    Booking b({-1, 0, 1, 0});
    ASSERT_TRUE(b.forest.ok());
    LsCell cell{};
    LsCell* cells[1] = {&cell};
    LsCandidate* item = b.Cand(1, {100, 100, 180, 120});
    // The wider e_area is what covers the data. The item's own area ends at 180 and would leave
    // 180-190 of the data outside, while e_area reaches 200 and takes in all of 110-190.
    item->extract->e_area[0] = 100;
    item->extract->e_area[1] = 100;
    item->extract->e_area[2] = 200;
    item->extract->e_area[3] = 120;
    LsCandidate* data = b.Cand(2, {110, 100, 190, 120}, true);
    LsCandidate* loose = b.Cand(3, {700, 100, 720, 120}, true);  // in no sub-cell
    for (LsCandidate* c : {item, data}) {
        c->subcells = cells;
        c->subcell_count = 1;
    }
    ASSERT_EQ(ls_booking_lists(b.table()), 0u);
    ASSERT_EQ(ls_booking_overlap_inner(b.doc.get(), b.forest.params(), nullptr, b.table()), 0u);
    EXPECT_EQ(data->flags, kLsCandLost);
    EXPECT_NEAR(data->link_weight, 0.0f, 1e-5);  // 1 - 1000 / 1000
    // loose overlaps nothing, so its zero comes from having no sub-cell in the inner pass.
    EXPECT_EQ(loose->link_weight, 0.0f);
    EXPECT_FLOAT_EQ(item->link_weight, 1.0f);
    // The sub-cell array is a local declared after b and is gone before b's destructor runs, so
    // the candidates let go of it here.
    item->subcells = data->subcells = nullptr;
    item->subcell_count = data->subcell_count = 0;
}

TEST(LsBookingNeighbours, RightNeighboursAndEliminationsRaiseBothOnce) {
    Booking b({-1, 0, 0, 0});
    ASSERT_TRUE(b.forest.ok());
    // backs names the node whose candidates are expected to the right of node 1's. The arrays are
    // locals, so the node info must drop them before the test ends.
    LsNodeInfo* backs[1] = {&b.forest.info(2)};
    LsNodeInfo* elims[1] = {&b.forest.info(3)};
    b.forest.info(1).backs = backs;
    b.forest.info(1).back_count = 1;
    LsCandidate* left = b.Cand(1, {100, 100, 160, 120});
    LsCandidate* near1 = b.Cand(2, {200, 105, 260, 125});
    LsCandidate* near2 = b.Cand(2, {300, 100, 360, 120});
    LsCandidate* far = b.Cand(2, {700, 100, 760, 120});  // beyond 500 pixels
    ASSERT_EQ(ls_booking_neighbours(b.forest.params(), nullptr, b.table()), 0u);
    // left has two neighbours in reach, near1 after a gap of 40 and near2 after 140, yet it is
    // raised a single time: 1.4 and not 1.96. The gap to far is 540.
    EXPECT_FLOAT_EQ(left->link_weight, 1.4f);
    EXPECT_FLOAT_EQ(near1->link_weight, 1.4f);
    EXPECT_FLOAT_EQ(near2->link_weight, 1.4f);
    EXPECT_FLOAT_EQ(far->link_weight, 1.0f);
    // Eliminations: a candidate lying inside another.
    b.forest.info(1).elims = elims;
    b.forest.info(1).elim_count = 1;
    LsCandidate* inside = b.Cand(3, {110, 102, 150, 118});
    ASSERT_EQ(ls_booking_eliminations(b.table()), 0u);
    // The elimination factor multiplies the weight the neighbour pass left behind: 1.4 * 1.4 =
    // 1.96. inside had no neighbour raise and stands at 1.4.
    EXPECT_FLOAT_EQ(left->link_weight, 1.4f * 1.4f);
    EXPECT_FLOAT_EQ(inside->link_weight, 1.4f);
    // A named node without a set in the table.
    LsNodeInfo stranger{};
    LsNodeInfo* missing[1] = {&stranger};
    b.forest.info(1).elims = missing;
    // The two passes treat an unknown node differently: eliminations report kLsMissing, while the
    // neighbour pass succeeds and leaves the weights as they were.
    EXPECT_EQ(ls_booking_eliminations(b.table()), kLsMissing);
    b.forest.info(1).backs = missing;
    EXPECT_EQ(ls_booking_neighbours(b.forest.params(), nullptr, b.table()), 0u);
    EXPECT_FLOAT_EQ(near1->link_weight, 1.4f);
    b.forest.info(1).backs = nullptr;
    b.forest.info(1).elims = nullptr;
}

TEST(LsBookingNeighbours, BestCandidatesRaiseTheirNamedNeighbours) {
    // Kind 0 runs with an item as the best candidate and kind 1 with a data candidate; kind 2
    // raises nothing.
    for (const uint32_t kind : {0u, 1u, 2u}) {
        Booking b({-1, 0, 0});
        ASSERT_TRUE(b.forest.ok());
        b.forest.info(1).kind = kind;
        LsNodeInfo* fores[1] = {&b.forest.info(2)};
        b.forest.info(1).fores = fores;
        b.forest.info(1).fore_count = 1;
        LsCandidate* best = b.Cand(1, {300, 100, 360, 120}, kind == 1);
        best->belief = 0.9f;
        LsCandidate* left_item = b.Cand(2, {200, 100, 260, 120});
        LsCandidate* left_data = b.Cand(2, {100, 100, 160, 120}, true);
        left_data->flags = kLsCandChecked;  // whatever its flags
        uint16_t changed = 0;
        ASSERT_EQ(ls_booking_neighbours_best(b.forest.params(), nullptr, b.table(), &changed), 0u);
        // Two candidates are raised but changed is 1, so it does not count candidates.
        EXPECT_EQ(changed, kind == 2 ? 0 : 1) << kind;
        EXPECT_FLOAT_EQ(left_item->link_weight, kind == 2 ? 1.0f : 1.4f) << kind;
        // A data neighbour gets the smaller factor, 1.3 against 1.4 for an item, and its checked
        // flag does not keep it from being raised.
        EXPECT_FLOAT_EQ(left_data->link_weight, kind == 2 ? 1.0f : 1.3f) << kind;
        EXPECT_FLOAT_EQ(best->link_weight, 1.0f);
        b.forest.info(1).fores = nullptr;
    }
}

}  // namespace
