// Edit counts between item texts, the item-string similarity of all nodes,
// the table order and the spot nodes of a table group.
#include "ocr/logstructure/tests/LsTestForest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>

namespace {

// Drives the logical-structure steps on small inputs whose results can be worked out by hand:
// plain byte strings, a four-node definition set, bare table records and forests of work records.
// The edit counts come first, since the run over all nodes fills its result with the same counts
// for each pair of item texts. The spot tests share one tree shape and vary the candidates, marks
// and states hung on it, then compare the node lists the steps hand back. Counters and outputs are
// often preset to -1 or 7, so that a value left unwritten shows up as a wrong one.
TEST(LsEditCounts, CountsEveryKindOfEditBothWays) {
    const struct {
        const char* p;
        const char* q;
        LsEditCounts pq;
    } cases[] = {
        {"abc", "abd", {0, 0, 1, 2, 1}},
        {"abc", "abcd", {0, 1, 0, 3, 1}},
        {"", "ab", {0, 2, 0, 0, 2}},
        {"ab", "", {2, 0, 0, 0, 2}},
        {"kitten", "sitting", {0, 1, 2, 4, 3}},
        {"same", "same", {0, 0, 0, 4, 0}},
        // Two-byte characters are one code each: one deletion, not two.
        {"\x8B\xE0\x8A\x7A", "\x8B\xE0", {1, 0, 0, 1, 1}},
        // The second bytes alone differ: one substitution.
        {"\x8B\xE0", "\x8B\xE1", {0, 0, 1, 0, 1}},
    };
    for (const auto& c : cases) {
        LsEditCounts pq{}, qp{};
        // The lengths are counts of bytes, not of characters: the four-byte text with two
        // double-byte characters is passed as 4, yet its expected counts add up to two characters,
        // one match and one deletion.
        ASSERT_EQ(ls_edit_counts(c.p, c.q, static_cast<int32_t>(std::strlen(c.p)), static_cast<int32_t>(std::strlen(c.q)),
                                 &pq, &qp),
                  0u);
        EXPECT_EQ(pq.deletions, c.pq.deletions) << c.p << " / " << c.q;
        EXPECT_EQ(pq.insertions, c.pq.insertions) << c.p << " / " << c.q;
        EXPECT_EQ(pq.substitutions, c.pq.substitutions) << c.p << " / " << c.q;
        EXPECT_EQ(pq.matches, c.pq.matches) << c.p << " / " << c.q;
        EXPECT_EQ(pq.distance, c.pq.distance) << c.p << " / " << c.q;
        // The second result describes the way from q to p, so deletions and insertions change
        // places while substitutions and distance stay. For "kitten" and "sitting", pq has 0
        // deletions and 1 insertion, and qp must have 1 and 0.
        EXPECT_EQ(qp.deletions, c.pq.insertions);
        EXPECT_EQ(qp.insertions, c.pq.deletions);
        EXPECT_EQ(qp.substitutions, c.pq.substitutions);
        EXPECT_EQ(qp.distance, c.pq.distance);
    }
}

// Either text alone can break the limit of 1000, and the call then returns before it touches
// either result; the 7s set beforehand prove it. A text of exactly 1000 is still compared: turning
// 1000 times 'a' into "b" takes 1 substitution and 999 deletions, distance 1000.
TEST(LsEditCounts, RefusesTextsOverTheLimitAndLeavesTheCounts) {
    const std::string longer(1001, 'a'), limit(1000, 'a');
    LsEditCounts pq{7, 7, 7, 7, 7}, qp{7, 7, 7, 7, 7};
    EXPECT_EQ(ls_edit_counts(longer.c_str(), "a", 1001, 1, &pq, &qp), kLsOverLimit);
    EXPECT_EQ(ls_edit_counts("a", longer.c_str(), 1, 1001, &pq, &qp), kLsOverLimit);
    EXPECT_EQ(pq.distance, 7);
    EXPECT_EQ(qp.matches, 7);
    ASSERT_EQ(ls_edit_counts(limit.c_str(), "b", 1000, 1, &pq, &qp), 0u);
    EXPECT_EQ(pq.distance, 1000);
    EXPECT_EQ(pq.deletions, 999);
    EXPECT_EQ(pq.substitutions, 1);
}

TEST(LsEditCounts, LeadBytesJoinTheirSecondByte) {
    uint16_t codes[8]{};
    int32_t count = -1;
    // Lead bytes 0x81-0x9F and 0xE0-0xFC; half-width katakana (0xB1) stand alone;
    // a lead byte at the very end yields no code.
    ls_string_codes("A\x82\xA0\xB1\xE0\x40\x83", codes, 7, &count);
    // Seven bytes give four codes: 41, the pair 82 A0, B1 alone, and the pair E0 40. The closing
    // 83 has no partner and is not counted.
    ASSERT_EQ(count, 4);
    EXPECT_EQ(codes[0], 'A');
    EXPECT_EQ(codes[1], 0x82A0);
    EXPECT_EQ(codes[2], 0xB1);
    // 0x40 would be a character of its own, but after a lead byte it is the low half of the code:
    // the lead byte goes into the high half, giving 0xE040.
    EXPECT_EQ(codes[3], 0xE040);
}

// Three item nodes under a root, with 2, 1 and 0 item texts.
struct Similarity {
    char* texts_a[2] = {const_cast<char*>("No."), const_cast<char*>("No")};
    char* texts_b[1] = {const_cast<char*>("Nr.")};
    LsStringDef strings[2]{};
    // A deque keeps its elements in place as it grows at the end, so the parent links to nodes[0]
    // and the pointers gathered in list stay valid while the constructor adds nodes. A vector
    // could move them.
    std::deque<LsNodeDef> nodes;
    std::vector<LsNodeDef*> list;
    LsNodeDefSet set{};
    LsItemWord words_a[2]{}, words_b[1]{};
    LsKeywordSet sets[4]{};
    uint16_t *parent = nullptr, *child = nullptr, *conv = nullptr;
    LsNodeInfo* infos = nullptr;
    LsStringInfo* string_infos = nullptr;
    LsNodeStrings* node_strings = nullptr;
    uint16_t links = 0;
    // Describes the same texts twice: as string definitions on the nodes, which Read takes, and as
    // words in sets, which Run takes. Both must keep the same number and order of texts, since the
    // results of Run are looked up by text position.
    Similarity() {
        for (int i = 0; i < 4; ++i) {
            LsNodeDef* d = &nodes.emplace_back();
            d->parent = i ? &nodes[0] : nullptr;
            list.push_back(d);
        }
        strings[0].texts = texts_a;
        strings[0].text_count = 2;
        strings[1].texts = texts_b;
        strings[1].text_count = 1;
        nodes[1].strings = &strings[0];
        nodes[1].string_count = 1;
        nodes[2].strings = &strings[1];
        nodes[2].string_count = 1;
        set.nodes = list.data();
        set.node_count = 4;
        set.string_total = 2;
        words_a[0].text = texts_a[0];
        words_a[1].text = texts_a[1];
        words_b[0].text = texts_b[0];
        // The sets are indexed by node number. Entries 0 and 3 stay zeroed, as the root and node 3
        // have no item texts.
        sets[1] = {words_a, 2, nullptr, 0};
        sets[2] = {words_b, 1, nullptr, 0};
    }
    uint32_t Read() { return ls_read_nodeinfo(&set, &parent, &child, &infos, &string_infos, &conv, &node_strings, &links); }
    uint32_t Run() { return ls_alltbl(infos, string_infos, sets, nullptr, conv, 4, node_strings, 2); }
    // The arrays handed out by Read belong to the fixture and are released together here, so a
    // test may end early at a failed assertion without freeing anything itself.
    ~Similarity() { ls_read_nodeinfo_free(&set, &parent, &child, &infos, &string_infos, &conv, &node_strings); }
};

TEST(LsAllTbl, EveryItemTextMeetsEveryOtherOnce) {
    Similarity s;
    ASSERT_EQ(s.Read(), 0u);
    ASSERT_EQ(s.Run(), 0u);
    const LsNodeStrings* ns = s.node_strings;
    ASSERT_NE(ns[1].similarity, nullptr);
    // "No." against "Nr.": one substitution; "No" against "Nr.": one
    // substitution and one insertion, mirrored as a deletion.
    const LsStringPair& no_dot = ns[1].similarity[0];
    ASSERT_EQ(no_dot.node_count, 4u);
    ASSERT_EQ(no_dot.per_node[2].count, 1);
    EXPECT_EQ(no_dot.per_node[2].counts[0].distance, 1);
    EXPECT_EQ(no_dot.per_node[2].counts[0].substitutions, 1);
    // The path to a result is node, own text, other node, other text: similarity[1] is "No" of
    // node 1, per_node[2].counts[0] is "Nr." of node 2. The entry seen from the other side is
    // ns[2].similarity[0].per_node[1].counts[1].
    const LsEditCounts& no_nr = ns[1].similarity[1].per_node[2].counts[0];
    EXPECT_EQ(no_nr.distance, 2);
    EXPECT_EQ(no_nr.insertions, 1);
    const LsEditCounts& nr_no = ns[2].similarity[0].per_node[1].counts[1];
    EXPECT_EQ(nr_no.deletions, 1);
    EXPECT_EQ(nr_no.insertions, 0);
    // A node's own texts against each other, never one against itself.
    EXPECT_EQ(ns[1].similarity[0].per_node[1].counts[1].deletions, 1);
    EXPECT_EQ(ns[1].similarity[1].per_node[1].counts[0].insertions, 1);
    EXPECT_EQ(ns[1].similarity[0].per_node[1].counts[0].distance, 0);
    // Zero matches tells a skipped pair from a compared one: "No." compared with itself would also
    // have distance 0, but 3 matches.
    EXPECT_EQ(ns[1].similarity[0].per_node[1].counts[0].matches, 0);
    // Nodes without item texts have empty entries.
    EXPECT_EQ(no_dot.per_node[3].count, 0);
    EXPECT_EQ(no_dot.per_node[0].count, 0);
}

TEST(LsAllTbl, ALongTextEndsTheRunWithTheLimitWhenItIsTheLastComparison) {
    Similarity s;
    const std::string longer(1200, 'x');
    // Only the word in sets changes, while the definition still says "Nr.". Run compares the
    // words, so this is enough to put a text of 1200 characters into the comparisons.
    s.words_b[0].text = const_cast<char*>(longer.c_str());
    ASSERT_EQ(s.Read(), 0u);
    // The last comparison is between node 1's own texts: it decides.
    EXPECT_EQ(s.Run(), 0u);
    // The comparison over the limit leaves its zeroed counts as they were, so distance 0 here does
    // not mean equal texts. A caller cannot learn of it from the return value, which is 0 as well.
    EXPECT_EQ(s.node_strings[1].similarity[0].per_node[2].counts[0].distance, 0);
    // Now one of node 1's own texts is too long, so the deciding last comparison fails and its
    // code comes through. The change is made after Read and still counts, because Run takes the
    // texts from sets each time.
    s.words_a[1].text = const_cast<char*>(longer.c_str());
    EXPECT_EQ(s.Run(), kLsOverLimit);
}

TEST(LsSpotNode, TablesGoMostCellsFirst) {
    const struct {
        std::vector<int16_t> cells;
        std::vector<int32_t> order;
    } cases[] = {
        {{5, 9}, {1, 0}},
        {{0, 0, 0}, {0, 1, 2}},
        {{3, 7, 7, 1}, {1, 2, 0, 3}},
        {{4, -1}, {1, 0}},  // counts compare unsigned
    };
    for (const auto& c : cases) {
        std::vector<LsWork> tables(c.cells.size());
        for (size_t i = 0; i < tables.size(); ++i) tables[i].cell_total = c.cells[i];
        std::vector<int32_t> order(tables.size(), -1);
        // The result lists table indexes, not cell counts, and equal counts keep their index
        // order: 3, 7, 7, 1 gives 1, 2, 0, 3. A total of -1 is read as 65535 and so goes before 4.
        ASSERT_EQ(ls_spot_node(tables.data(), static_cast<uint16_t>(tables.size()), order.data()), 0u);
        EXPECT_EQ(order, c.order);
    }
}

// root 0; A = 1 with children 2-5, each over a leaf 6-9; B = 10 with
// children 11-14 over leaves 15-18; C = 19 over the leaf 20.
std::vector<int> SpotTree() {
    // Position n holds the parent of node n, so p[6] = 2 hangs leaf 6 under node 2 and p[20] = 19
    // hangs leaf 20 under C. A and B have the same shape, which lets a test set them apart by
    // candidates or node type alone.
    std::vector<int> p = {-1, 0, 1, 1, 1, 1, 2, 3, 4, 5, 0, 10, 10, 10, 10, 11, 12, 13, 14, 0, 19};
    return p;
}

struct SpotCase {
    const char* name;
    std::vector<int> with_items;  // nodes of table 0 with an item candidate
    int32_t kind;
    std::vector<int32_t> spots;
};

// Each case hangs one item candidate on the listed nodes of a single table and expects the chosen
// nodes in order. With equal shares the higher node number comes first, so 10 stands before 1.
// Kind 2 passes over A in spite of its three hits and takes the small subtree of C.
TEST(LsSpotNodes, NodesUnderTheRootWithEnoughItemsAreChosen) {
    const SpotCase cases[] = {
        {"equal shares: the later node first", {1, 2, 3, 10, 11, 12}, 1, {10, 1}},
        {"the larger share first", {1, 2, 3, 4, 10, 11}, 1, {1, 10}},
        {"all below 25", {1, 10}, 1, {}},
        {"exactly 25 qualifies", {1, 10, 11}, 1, {10}},
        {"small subtrees for kind 2", {1, 2, 3, 19}, 2, {19}},
        {"no items at all", {}, 1, {}},
    };
    for (const auto& c : cases) {
        lstest::Forest f(SpotTree(), 1);
        ASSERT_TRUE(f.ok());
        for (int n : c.with_items) f.Cands(0, n, {0.5f});
        int32_t members[] = {0};
        LsTableGroup group{members, 1};
        // The count starts at -1 because two cases expect an empty list: the step has to set it to
        // 0 itself, even when it chooses nothing.
        int32_t list[kLsSpotMax] = {}, count = -1;
        ASSERT_EQ(ls_spot_nodes(f.params(), nullptr, f.tables(), &group, list, &count, c.kind), 0u) << c.name;
        EXPECT_EQ(std::vector<int32_t>(list, list + count), c.spots) << c.name;
    }
}

TEST(LsSpotNodes, HitsAddUpOverTheGroupAndMarkedNodesAreTakenOutright) {
    lstest::Forest f(SpotTree(), 2);
    ASSERT_TRUE(f.ok());
    // One hit under A in each table: 2 of 5 = 40 over the group, 20 in each alone.
    f.Cands(0, 2, {0.5f});
    f.Cands(1, 3, {0.5f});
    int32_t members[] = {0, 1};
    // Both groups use the same member array and differ only in length, so alone covers just table
    // 0 and sees one of the two hits.
    LsTableGroup group{members, 2}, alone{members, 1};
    int32_t list[kLsSpotMax] = {}, count = 0;
    ASSERT_EQ(ls_spot_nodes(f.params(), nullptr, f.tables(), &group, list, &count, 1), 0u);
    EXPECT_EQ(std::vector<int32_t>(list, list + count), std::vector<int32_t>{1});
    ASSERT_EQ(ls_spot_nodes(f.params(), nullptr, f.tables(), &alone, list, &count, 1), 0u);
    EXPECT_EQ(count, 0);
    // Kind 2 takes a node marked 8 whatever its share, and a marked node
    // under another spot node is left to it.
    lstest::Forest g({-1, 3, 1, 0, 3}, 1);
    ASSERT_TRUE(g.ok());
    g.info(1).upper_item = 8;
    g.info(3).upper_item = 8;
    int32_t one[] = {0};
    LsTableGroup single{one, 1};
    ASSERT_EQ(ls_spot_nodes(g.params(), nullptr, g.tables(), &single, list, &count, 2), 0u);
    EXPECT_EQ(std::vector<int32_t>(list, list + count), std::vector<int32_t>{3});
}

TEST(LsSpotFilter, UnconfirmedSpotNodesAreDropped) {
    const struct {
        const char* name;
        uint32_t node_type;
        bool crowded;
        bool dropped;
    } cases[] = {
        {"ordinary", 0, false, true},
        {"ordinary, crowded", 0, true, true},
        {"repeating, spread out", 1, false, true},
        {"repeating, crowded", 1, true, false},
    };
    for (const auto& c : cases) {
        // root 0 -> spot 1 -> leaves 2-5; root -> spot 6 -> 7 -> leaf 8.
        lstest::Forest f({-1, 0, 1, 1, 1, 1, 0, 6, 7}, 1);
        ASSERT_TRUE(f.ok());
        f.info(1).node_type = c.node_type;
        for (int n = 2; n <= 5; ++n) {
            // Spread out, the leaves start at x = 500, 700, 900 and 1100 and are 80 wide, so no
            // two share a column. Crowded, they all start at 100. The rows are 50 apart and 30
            // high, so the boxes never overlap in height.
            const uint16_t x = static_cast<uint16_t>(c.crowded ? 100 : 100 + 200 * n);
            const uint16_t y = static_cast<uint16_t>(100 + 50 * n);  // stacked, never side by side
            // The weaker candidate has the same box on every leaf, and the one with belief 0.6 has
            // the box that matters. The expected flag of 0 for the spread-out case shows that the
            // shared box does not decide.
            f.Cands(0, n, {0.2f, 0.6f}, false, {{0, 0, 10, 10}, {x, y, static_cast<uint16_t>(x + 80), static_cast<uint16_t>(y + 30)}});
            f.w(0, n)->state = kLsNodeFixed;
        }
        // Node 6 decided with a confirming candidate.
        f.Cands(0, 6, {0.7f});
        f.w(0, 6)->state = kLsNodeFixed;
        int32_t members[] = {0};
        LsTableGroup group{members, 1};
        const int32_t spots[] = {1, 6};
        int32_t drops[kLsSpotMax] = {}, drop_count = -1;
        ASSERT_EQ(ls_spot_filter(f.params(), nullptr, f.tables(), &group, spots, 2, drops, &drop_count), 0u);
        // The drop list holds node numbers, not positions in spots: node 1 is listed as 1 although
        // it is entry 0. Node 6 is never in it.
        EXPECT_EQ(std::vector<int32_t>(drops, drops + drop_count),
                  c.dropped ? std::vector<int32_t>{1} : std::vector<int32_t>{})
            << c.name;
        int32_t flag = -1;
        ASSERT_EQ(ls_spot_overlap_check(f.params(), nullptr, f.tables(), &group, 1, &flag), 0u);
        // The overlap flag depends on the positions alone. The ordinary crowded spot gets flag 1
        // too and is still dropped, so crowding saves only a repeating node.
        EXPECT_EQ(flag, c.crowded ? 1 : 0) << c.name;
    }
}

TEST(LsSpotFilter, DecidedNodesWithoutAConfirmingCandidateAreNotCounted) {
    // Spot 10 of the spot tree: 10 confirmed, 11 and 12 decided without a
    // candidate above their none belief, 13 and 14 open: 1 hit of 3 passes.
    lstest::Forest f(SpotTree(), 1);
    ASSERT_TRUE(f.ok());
    f.Cands(0, 10, {0.9f});
    f.w(0, 10)->state = kLsNodeFixed;
    for (int n : {11, 12}) {
        f.Cands(0, n, {0.1f});
        // The candidate's belief equals the none belief, so it is not above it and confirms
        // nothing. The two nodes take different decided states to show that both are left out of
        // the count.
        f.w(0, n)->none_belief = 0.1f;
        f.w(0, n)->state = n == 11 ? kLsNodeResolved : kLsNodeInBand;
    }
    int32_t members[] = {0};
    LsTableGroup group{members, 1};
    const int32_t spots[] = {10};
    int32_t drops[kLsSpotMax] = {}, drop_count = -1;
    ASSERT_EQ(ls_spot_filter(f.params(), nullptr, f.tables(), &group, spots, 1, drops, &drop_count), 0u);
    EXPECT_EQ(drop_count, 0);
    // Counted without a hit they would sink it: 1 of 5.
    f.w(0, 11)->state = f.w(0, 12)->state = 0;
    ASSERT_EQ(ls_spot_filter(f.params(), nullptr, f.tables(), &group, spots, 1, drops, &drop_count), 0u);
    EXPECT_EQ(drop_count, 1);
}

// No candidates are hung on this forest, so the marks come from the tree and the node types alone.
// A has four children and its whole subtree gets 1; B has the same shape but is skipped for its
// type, and C has a single child, so both subtrees get 0. The preset 7 shows that the root's entry
// is not written, while unmarked nodes are set to 0.
TEST(LsSpotFlags, WellPopulatedNodesMarkTheirSubtrees) {
    lstest::Forest f(SpotTree(), 1);
    ASSERT_TRUE(f.ok());
    f.info(10).node_type = 2;  // skipped by spot flagging
    std::vector<uint16_t> flags(21, 7);
    ASSERT_EQ(ls_spot_flag_nodes(f.params(), nullptr, &f.table(0), flags.data()), 0u);
    EXPECT_EQ(flags[0], 7);  // the root is left alone
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(flags[n], 1) << n;
    for (int n = 10; n <= 20; ++n) EXPECT_EQ(flags[n], 0) << n;
}

TEST(LsSpotNodes, RemoveListedKeepsTheOrderOfTheRest) {
    int32_t list[] = {4, 1, 9, 1, 7};
    int32_t count = 5;
    const int32_t out[] = {1, 8};
    // Both copies of 1 go, and 8, which is not in the list, changes nothing. The list is closed up
    // in place and count drops from 5 to 3.
    EXPECT_EQ(ls_remove_listed(list, &count, out, 2), 0u);
    EXPECT_EQ(std::vector<int32_t>(list, list + count), (std::vector<int32_t>{4, 9, 7}));
    // A null removal list is allowed with a length of 0 and leaves the list as it is.
    EXPECT_EQ(ls_remove_listed(list, &count, nullptr, 0), 0u);
    EXPECT_EQ(count, 3);
}

}  // namespace
