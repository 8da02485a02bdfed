// Snapshots of the node decisions of a table, their restore for chosen
// subtrees, the carrying of decisions across tables and the table groups.
#include "ocr/logstructure/tests/LsTestForest.h"

#include <gtest/gtest.h>

namespace {

// root 0 -> 1 -> 2, root -> 3.
const std::vector<int> kTree = {-1, 0, 1, 0};

// Node 2 hangs below node 1 and node 3 stands beside it, so listing only node 1 shows both reaches
// of the restore: it must go down to the child and must leave the sibling alone.
TEST(LsPushFlag, RestoreBringsBackTheSubtreeAndClearsTheMessages) {
    lstest::Forest f(kTree, 1);
    ASSERT_TRUE(f.ok());
    auto items = f.Cands(0, 1, {0.4f, 0.6f});
    auto data = f.Cands(0, 2, {0.7f}, true);
    items[0]->flags = kLsCandBooked;
    items[1]->link_weight = 0.25f;
    items[1]->aux_weight = 2.0f;
    data[0]->flags = kLsCandChecked;
    data[0]->link_weight = 0.5f;
    f.w(0, 1)->state = kLsNodeFixed;
    f.w(0, 1)->pick_belief = 0.75f;
    f.w(0, 1)->mode = 3;
    // Node 3 is recorded as fixed as well. If the restore wrongly reached it, its state at the end
    // would read fixed instead of resolved.
    f.w(0, 3)->state = kLsNodeFixed;

    LsNodeSnapshot* snaps = nullptr;
    ASSERT_EQ(ls_push_flag(&f.table(0), &snaps), 0u);
    ASSERT_NE(snaps, nullptr);
    // The snapshot array is indexed by node number, and each entry records how many item and data
    // candidates the node had: two items on node 1, one data candidate on node 2.
    EXPECT_EQ(snaps[1].item_count, 2);
    EXPECT_EQ(snaps[2].data_count, 1);

    // An attempt changes everything.
    for (int n = 0; n < 4; ++n) {
        f.w(0, n)->state = kLsNodeResolved;
        f.w(0, n)->mode = 9;
        f.w(0, n)->pick_down = 5.0f;
        // The values here differ from the recorded ones in every node, so a field the restore
        // misses keeps a telltale value such as mode 9 or pick_down 5.
        f.w(0, n)->none_allowed = 0;
    }
    for (LsCandidate* c : {items[0], items[1], data[0]}) {
        c->flags = kLsCandRejected;
        c->link_weight = c->aux_weight = 9.0f;
        c->down = c->up = c->prior = c->belief = 3.0f;
    }
    f.Picks(0, 2);  // resolved with picks: the restore releases them
    f.Picks(0, 3);

    // Node 2 is not listed. It comes back only because the restore walks from node 1 down to its
    // children.
    const int32_t listed[] = {1};
    ASSERT_EQ(ls_push_flag_restore(&f.table(0), listed, 1, snaps), 0u);
    EXPECT_EQ(f.w(0, 1)->state, kLsNodeFixed);
    EXPECT_EQ(f.w(0, 1)->mode, 3);
    EXPECT_FLOAT_EQ(f.w(0, 1)->pick_belief, 0.75f);
    // The attempt left 5 here; a restored node starts again without the message of the abandoned
    // attempt.
    EXPECT_FLOAT_EQ(f.w(0, 1)->pick_down, 0.0f);
    EXPECT_EQ(f.w(0, 1)->none_allowed, 1);
    EXPECT_EQ(f.w(0, 2)->state, 0);  // the child from its own entry
    EXPECT_EQ(f.w(0, 2)->item_pick_count, 0);
    EXPECT_EQ(f.w(0, 2)->data_pick_count, 0);
    EXPECT_EQ(f.w(0, 2)->item_picks, nullptr);
    EXPECT_EQ(items[0]->flags, kLsCandBooked);
    EXPECT_EQ(items[1]->flags, 0);
    EXPECT_FLOAT_EQ(items[1]->link_weight, 0.25f);
    EXPECT_FLOAT_EQ(items[1]->aux_weight, 2.0f);
    EXPECT_EQ(data[0]->flags, kLsCandChecked);
    EXPECT_FLOAT_EQ(data[0]->link_weight, 0.5f);
    // Flags and weights return to their recorded values, while the message fields, all set to 3 by
    // the attempt, must be zero again so that the next pass does not start from stale beliefs.
    for (LsCandidate* c : {items[0], items[1], data[0]}) {
        EXPECT_FLOAT_EQ(c->down, 0.0f);
        EXPECT_FLOAT_EQ(c->belief, 0.0f);
    }
    EXPECT_FLOAT_EQ(items[0]->up, 0.0f);
    EXPECT_FLOAT_EQ(data[0]->prior, 0.0f);
    // Node 3 lies outside the restored subtree.
    EXPECT_EQ(f.w(0, 3)->state, kLsNodeResolved);
    // The pick given to node 3 after the snapshot survives, since picks are released only for
    // nodes that the restore visits.
    EXPECT_EQ(f.w(0, 3)->item_pick_count, 1);
    EXPECT_EQ(f.w(0, 3)->none_allowed, 0);

    // The free needs the node count of the table the snapshots were taken from, because the array
    // does not come with a length of its own. It also sets the caller's pointer to null, which is
    // what makes the second call a no-op.
    ls_push_flag_free(&snaps, f.table(0).node_count);
    EXPECT_EQ(snaps, nullptr);
    ls_push_flag_free(&snaps, 4);  // twice is harmless
}

// Whether picks are released depends on the state at the time of the restore, not on the recorded
// one. Here the state goes back to 0 while both picks stay, in contrast to node 2 of the test
// above, which was resolved.
TEST(LsPushFlag, PicksStayWhenTheResolvedBitIsClear) {
    lstest::Forest f(kTree, 1);
    ASSERT_TRUE(f.ok());
    LsNodeSnapshot* snaps = nullptr;
    ASSERT_EQ(ls_push_flag(&f.table(0), &snaps), 0u);
    f.Picks(0, 3);
    f.w(0, 3)->state = kLsNodeFixed;  // decided by a belief pass: keeps its picks
    const int32_t listed[] = {3, 7, -1};  // numbers outside the table are passed over
    ASSERT_EQ(ls_push_flag_restore(&f.table(0), listed, 3, snaps), 0u);
    EXPECT_EQ(f.w(0, 3)->state, 0);
    EXPECT_EQ(f.w(0, 3)->item_pick_count, 1);
    EXPECT_EQ(f.w(0, 3)->data_pick_count, 1);
    ls_push_flag_free(&snaps, f.table(0).node_count);
    // Without a table there is nothing to record: the call reports kLsMissing and the pointer,
    // null since the free, stays null.
    EXPECT_EQ(ls_push_flag(nullptr, &snaps), kLsMissing);
    EXPECT_EQ(snaps, nullptr);
}

// The two nodes differ only in whether the model holds picks for them. Node 1 has picks, so its
// decision is handed to the source; node 2 has none, so its decision is withdrawn from all three
// tables.
TEST(LsCopyFlag, ADecidedSourceTakesTheModelsDecisionOrIsClearedEverywhere) {
    lstest::Forest f(kTree, 3);
    ASSERT_TRUE(f.ok());
    // Model (table 0) decided with picks on node 1; without picks on node 2.
    f.Picks(0, 1);
    f.w(0, 1)->state = kLsNodeFixed | kLsNodeTakenOver;
    f.w(0, 1)->pick_belief = 0.9f;
    f.w(0, 1)->pick_down = 0.1f;
    f.w(0, 2)->state = kLsNodeFixed;
    f.w(0, 2)->pick_belief = 0.3f;
    // Source (table 1) decided on both; table 2 holds picks of node 2.
    f.w(1, 1)->state = kLsNodeFixed;
    f.w(1, 2)->state = kLsNodeFixed;
    f.Picks(2, 2);
    f.w(2, 2)->state = kLsNodeFixed;

    // The source root comes before the model root. Swapping them would make table 1, which has no
    // picks, the model.
    EXPECT_EQ(ls_copy_flag(f.tables(), 3, f.w(1, 0), f.w(0, 0)), 0u);
    EXPECT_EQ(f.w(0, 1)->state, kLsNodeFixed);  // bit 1 cleared on the model
    EXPECT_EQ(f.w(1, 1)->state, kLsNodeTakenOver);
    for (int t = 0; t < 3; ++t) {
        // The beliefs spread to every table, even to table 2, which had no decision on node 1. For
        // node 2 the value 0.3 is spread too, although the decision itself is cleared.
        EXPECT_FLOAT_EQ(f.w(t, 1)->pick_belief, 0.9f) << t;
        EXPECT_FLOAT_EQ(f.w(t, 1)->pick_down, 0.1f) << t;
        EXPECT_FLOAT_EQ(f.w(t, 2)->pick_belief, 0.3f) << t;
        // No picks on the model: node 2 is cleared in every table.
        EXPECT_EQ(f.w(t, 2)->state, 0) << t;
        EXPECT_EQ(f.w(t, 2)->item_pick_count, 0) << t;
        EXPECT_EQ(f.w(t, 2)->data_pick_count, 0) << t;
    }
    EXPECT_EQ(f.w(2, 2)->item_picks, nullptr);
    EXPECT_EQ(f.w(0, 1)->item_pick_count, 1);  // the model's own picks stay
}

// Three outcomes, chosen by the model's bits and by the other tables: node 1 carries the
// taken-over bit and finds an open table, node 3 is only fixed and is cleared, and node 2 carries
// the bit but finds no open table.
TEST(LsCopyFlag, MarkTakesOverFromAnOpenTableOrFails) {
    lstest::Forest f(kTree, 3);
    ASSERT_TRUE(f.ok());
    f.w(0, 1)->state = kLsNodeFixed | kLsNodeTakenOver;
    f.w(1, 1)->state = kLsNodeFixed;
    f.w(2, 1)->pick_belief = 0.6f;  // the first table whose node 1 is open
    f.w(2, 1)->pick_down = 0.2f;
    f.w(0, 3)->state = kLsNodeFixed;
    // A nonzero belief in each table, so that the clearing of node 3 can be seen everywhere.
    for (int t = 0; t < 3; ++t) f.w(t, 3)->pick_belief = 0.5f;
    EXPECT_EQ(ls_copy_flag_mark(f.tables(), 3, f.w(0, 0)), 0u);
    // The fixed bit goes and the taken-over bit stays. Table 1 is passed over because it is fixed
    // on node 1, so the values come from table 2.
    EXPECT_EQ(f.w(0, 1)->state, kLsNodeTakenOver);
    EXPECT_FLOAT_EQ(f.w(0, 1)->pick_belief, 0.6f);
    EXPECT_FLOAT_EQ(f.w(0, 1)->pick_down, 0.2f);
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(f.w(t, 3)->state, 0) << t;
        EXPECT_FLOAT_EQ(f.w(t, 3)->pick_belief, 0.0f) << t;
    }
    // Decided in every table: nothing to take over.
    for (int t = 0; t < 3; ++t) f.w(t, 2)->state = kLsNodeFixed;
    f.w(0, 2)->state = kLsNodeFixed | kLsNodeTakenOver;
    EXPECT_EQ(ls_copy_flag_mark(f.tables(), 3, f.w(0, 0)), kLsMissing);
}

TEST(LsGroupTable, EveryTableIsAGroupOfItsOwnInTheGivenOrder) {
    const struct {
        std::vector<int32_t> order;
    } cases[] = {{{2, 0, 1}}, {{0}}, {{}}};
    for (const auto& c : cases) {
        // Neither start value is a valid result: for the empty order the call itself must write a
        // null pointer and a count of zero.
        LsTableGroup* groups = reinterpret_cast<LsTableGroup*>(1);
        int32_t count = -1;
        ASSERT_EQ(ls_group_table(static_cast<int32_t>(c.order.size()), c.order.data(), &groups, &count), 0u);
        ASSERT_EQ(count, static_cast<int32_t>(c.order.size()));
        for (int32_t g = 0; g < count; ++g) {
            EXPECT_EQ(groups[g].count, 1);
            EXPECT_EQ(groups[g].members[0], c.order[static_cast<size_t>(g)]);
            // Each group owns its member list, so the lists are freed before the array that holds
            // them.
            OCR_FREE(groups[g].members);
        }
        if (c.order.empty()) {
            EXPECT_EQ(groups, nullptr);
        }
        OCR_FREE(groups);
    }
    LsTableGroup* groups = nullptr;
    int32_t count = 0;
    // This form takes no order and gives one group holding table 0.
    ASSERT_EQ(ls_group_table_single(&groups, &count), 0u);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(groups[0].count, 1);
    EXPECT_EQ(groups[0].members[0], 0);
    OCR_FREE(groups[0].members);
    OCR_FREE(groups);
}

// Tables 0 and 2 both decided node 1, so the one later in the member list loses its state and the
// flags of its item and data candidates. Node 3 is decided only in table 2 and therefore is no
// conflict.
TEST(LsGroupTable, ClearDropsTheLaterOfTwoDecisions) {
    lstest::Forest f(kTree, 3);
    ASSERT_TRUE(f.ok());
    auto later = f.Cands(2, 1, {0.5f, 0.4f});
    auto later_data = f.Cands(2, 1, {0.5f}, true);
    for (LsCandidate* c : later) c->flags = kLsCandChecked;
    later_data[0]->flags = kLsCandBooked;
    f.w(0, 1)->state = kLsNodeFixed;
    f.w(2, 1)->state = kLsNodeTakenOver;
    f.w(2, 3)->state = kLsNodeFixed;  // decided only in the later table
    int32_t members[] = {0, 2};
    // Points at the second member, so this group holds table 2 alone and has no earlier table to
    // conflict with.
    LsTableGroup one{members + 1, 1};
    EXPECT_EQ(ls_group_table_clear(f.tables(), &one), 0u);
    EXPECT_EQ(f.w(2, 1)->state, kLsNodeTakenOver);  // a group of one changes nothing
    EXPECT_EQ(later[0]->flags, kLsCandChecked);
    LsTableGroup two{members, 2};
    EXPECT_EQ(ls_group_table_clear(f.tables(), &two), 0u);
    EXPECT_EQ(f.w(0, 1)->state, kLsNodeFixed);
    EXPECT_EQ(f.w(2, 1)->state, 0);
    EXPECT_EQ(later[0]->flags, 0);
    EXPECT_EQ(later[1]->flags, 0);
    EXPECT_EQ(later_data[0]->flags, 0);
    EXPECT_EQ(f.w(2, 3)->state, kLsNodeFixed);
}

}  // namespace
