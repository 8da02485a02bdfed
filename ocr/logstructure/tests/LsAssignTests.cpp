// The assignment of candidates to nodes: link costs in a drawn ruled table
// and over the page, link settling, beliefs, fixing, reconciliation of
// tables, node picks, position tests, item interpolation, and the inner-
// and outer-table drivers on a drawn form.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LogicalTree.h"
#include "ocr/logstructure/LsMain.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"
#include "ocr/logstructure/tests/LsTestSet.h"
#include "ocr/logstructure/tests/LsTestTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

namespace {

using Box = std::vector<uint16_t>;

// The parameters are filled once, on the first call, and shared by reference from then on, so
// tests must treat them as read-only. Tests that change a parameter use their own copy.
const LsParams& DefaultParams() {
    static LsParams p = [] {
        LsParams q{};
        ls_make_params(&q);
        return q;
    }();
    return p;
}

// A node tree of one table whose candidates are added before the matching
// matrices are made, as the set builders do.
struct Tree {
    LsParams params{};
    LsBooking stats{20, 0, nullptr};
    std::vector<LsNodeInfo> infos;
    std::vector<uint16_t> parents, children;
    LsWork table{};
    // Deques keep the addresses of their elements when more are appended. The node lists hold
    // pointers to these candidates and the candidates hold pointers to the extracts, so a vector
    // that reallocates would leave them dangling.
    std::deque<LsCandidate> cands;
    std::deque<LsExtract> extracts;

    // Entry i of parent_of is the parent of node i; entry 0 is the root's and is not read. {-1, 0,
    // 1} gives the links 0-1 and 1-2 in the parallel arrays parents and children.
    explicit Tree(const std::vector<int>& parent_of) : infos(parent_of.size()) {
        ls_make_params(&params);
        for (size_t i = 0; i < infos.size(); ++i) infos[i].node_no = static_cast<uint16_t>(i);
        for (size_t i = 1; i < parent_of.size(); ++i) {
            parents.push_back(static_cast<uint16_t>(parent_of[i]));
            children.push_back(static_cast<uint16_t>(i));
        }
        ls_make_nodeinfo(&params, &stats, &table, infos.data(), static_cast<uint16_t>(infos.size()));
    }
    // Only the booking lists that Book has grown are freed per candidate. The candidates and
    // extracts themselves belong to the deques, and the node records go back through
    // ls_nodeinfo_free.
    ~Tree() {
        for (LsCandidate& c : cands) {
            OCR_FREE(c.item_bookings);
            OCR_FREE(c.data_bookings);
        }
        ls_nodeinfo_free(&params, &stats, &table);
    }
    // A copy would own the same node records and booking lists, and both destructors would free
    // them.
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    LsNodeWork* w(int n) { return table.nodes[n]; }
    // Appends one candidate to the node's item or data list and returns it for the test to adjust.
    // Call it before Link, since the matrices are sized for the candidates present then. The plain
    // and the extended area start out equal, and the link weight starts at the neutral 1.
    LsCandidate* Add(int n, bool data, const Box& area, float rate = 1.0f) {
        LsNodeWork* node = w(n);
        LsCandidate*** list = data ? &node->data_cands : &node->item_cands;
        uint16_t* count = data ? &node->data_cand_count : &node->item_cand_count;
        LsCandidate* c = &cands.emplace_back();
        LsExtract* e = &extracts.emplace_back();
        for (int k = 0; k < 4; ++k) e->area[k] = e->e_area[k] = area[static_cast<size_t>(k)];
        e->rate = rate;
        c->extract = e;
        c->node = node;
        c->node_no = static_cast<int16_t>(n);
        c->link_weight = 1.0f;
        *list = static_cast<LsCandidate**>(OCR_REALLOC(*list, (*count + 1u) * sizeof(LsCandidate*)));
        (*list)[(*count)++] = c;
        return c;
    }
    // Makes the matching matrices from the parent and child lists. M may be used only after this
    // has returned true.
    bool Link() {
        return ls_nodeinfo_link(&params, &stats, &table, static_cast<uint16_t>(infos.size()),
                                static_cast<uint16_t>(parents.size()), parents.data(), children.data()) == 0;
    }
    // Level 0 holds the links to the parent and level 1 those to the grandparent. The row is the
    // ancestor's item candidate and the column the node's own candidate; the value is a cost, so
    // smaller means a stronger link.
    float& M(int n, int level, int r, int c) { return w(n)->matrices[level][r][c]; }
    // Enters the rival on the side of c alone. A test that needs the conflict seen from both
    // candidates has to call this twice.
    static void Book(LsCandidate* c, LsCandidate* rival, bool data) {
        LsCandidate*** list = data ? &c->data_bookings : &c->item_bookings;
        uint16_t* count = data ? &c->data_booking_count : &c->item_booking_count;
        *list = static_cast<LsCandidate**>(OCR_REALLOC(*list, (*count + 1u) * sizeof(LsCandidate*)));
        (*list)[(*count)++] = rival;
    }
};

// ---- Link scoring in a drawn table ----

struct LinkRun : lstest::SetRun {
    // Places one hit for the total and one for the amount, then builds the node records up to the
    // linked matrices. The steps are chained with &&, so a failing one skips the rest and shows in
    // ok.
    LinkRun(const Box& total, const Box& amount) {
        Hits(total_words[0], {total});
        Hits(amount_words[0], {amount});
        // Fresh node work records: the matrices are made for the candidates.
        ls_nodeinfo_free(&params, &stats, &table());
        ok = ok && ls_make_nodeinfo(&params, &stats, &table(), infos, 4) == 0 && Items(true) == 0 && Data(true) == 0 &&
             ls_nodeinfo_link(&params, &stats, &table(), 4, links, parent, child) == 0;
    }
    uint32_t Score(uint16_t links_to_use) {
        // Grid corners are packed with the column in the low 16 bits and the row in the high 16,
        // the end being exclusive. A grid of two by two ends at 2 | 2 << 16.
        const uint32_t from = 0, to = table().col_end | static_cast<uint32_t>(table().row_end) << 16;
        return ls_score_table_links(&params, &table(), from, to, from, to, parent, links_to_use);
    }
};

// The item stands in the top left cell of the drawn table; the amount stands first in the cell to
// its right, then in the cell below. Each run has one candidate on either side, so the cost in
// question is the single entry of node 2's matrix.
TEST(LsScoreTableLinks, DataRightOfAndBelowTheItemCellLinkAndFartherIsWeaker) {
    float costs[2];
    bool level[2] = {false, false};
    const Box amounts[2] = {{320, 130, 400, 170}, {120, 230, 200, 270}};
    for (int k = 0; k < 2; ++k) {
        LinkRun r({120, 130, 200, 170}, amounts[k]);
        ASSERT_TRUE(r.ok);
        LsWork& t = r.table();
        ASSERT_EQ(t.nodes[1]->item_cand_count, 1);
        ASSERT_EQ(t.nodes[2]->data_cand_count, 1);
        ASSERT_EQ(r.Score(r.links), 0u);
        costs[k] = t.nodes[2]->matrices[0][0][0];
        const uint16_t* E = t.nodes[1]->item_cands[0]->extract->e_area;
        const uint16_t* D = t.nodes[2]->data_cands[0]->extract->area;
        // The extended area may reach further than the hit itself, so whether the two overlap
        // vertically is worked out from the actual boxes and decides if the extra factors are
        // expected.
        level[k] = E[1] < D[3] && E[3] > D[1];
        EXPECT_LT(costs[k], kLsNoLink);
        EXPECT_GT(costs[k], 0.0f);
        // The tax node is no child of the total node: its row keeps no link.
        EXPECT_EQ(t.nodes[3]->item_cand_count, 0);
    }
    // Same row, distance one, rows matching and inside them; the two factors
    // of 1.1 come with a vertical overlap of the item's extended area.
    const float lift = level[0] ? 1.1f * 1.1f : 1.0f;
    // The sum is 0.8 + 0.1 + 0.0098 = 0.9098. Its inverse 1.0991 divided by 1.4 and 1.2 gives
    // about 0.654, or about 0.541 when the lift of 1.21 applies.
    EXPECT_NEAR(costs[0], 1.0f / ((1.0f - 1.0f / 9.0f) * 0.9f + 0.1f + 0.0098f) / 1.4f / 1.2f / lift, 1e-5);
    // Below: columns matching and inside them.
    EXPECT_NEAR(costs[1], 1.0f / ((1.0f - 1.0f / 9.0f) * 0.9f + 0.1f + 0.0099f) / 1.4f / 1.2f, 1e-5);
}

TEST(LsScoreTableLinks, AnItemNodeWithAHundredChildrenStopsTheStep) {
    LinkRun r({120, 130, 200, 170}, {320, 130, 400, 170});
    ASSERT_TRUE(r.ok);
    // All links name node 1 as their parent, so the number of links passed is its number of
    // children: 99 are accepted and the hundredth makes the step report a missing record.
    std::vector<uint16_t> index(100, 1);
    const uint32_t to = r.table().col_end | static_cast<uint32_t>(r.table().row_end) << 16;
    EXPECT_EQ(ls_score_table_links(&r.params, &r.table(), 0, to, 0, to, index.data(), 99), 0u);
    EXPECT_EQ(ls_score_table_links(&r.params, &r.table(), 0, to, 0, to, index.data(), 100), kLsMissing);
}

// One grid row of n sub-cells, laid by hand.
struct Strip {
    std::vector<LsCell> cells;
    std::vector<LsSubCell> slots;
    std::vector<LsSubCell*> row;
    LsSubCell** rows[1] = {nullptr};
    LsWork table{};
    // Sub-cell c is owned by cell c, which spans the columns c to c + 1 of the only row. The
    // vectors get their full size before any address is taken, so the pointers in slots, row and
    // the grid stay valid.
    explicit Strip(int n) : cells(static_cast<size_t>(n)), slots(static_cast<size_t>(n)), row(static_cast<size_t>(n)) {
        for (int c = 0; c < n; ++c) {
            LsCell& s = cells[static_cast<size_t>(c)];
            s.col_first = static_cast<uint16_t>(c);
            s.col_end = static_cast<uint16_t>(c + 1);
            s.row_first = 0;
            s.row_end = 1;
            s.used = 1;
            slots[static_cast<size_t>(c)].owner = &s;
            row[static_cast<size_t>(c)] = &slots[static_cast<size_t>(c)];
        }
        rows[0] = row.data();
        table.grid = rows;
        table.col_end = static_cast<uint16_t>(n);
        table.row_end = 1;
    }
    // Scores the whole strip against itself without any links. That is enough here because the
    // tests look at the size limits and not at costs.
    uint32_t Score(const LsParams* p) {
        const uint32_t end = table.col_end | 1u << 16;
        return ls_score_table_links(p, &table, 0, end, 0, end, nullptr, 0);
    }
};

TEST(LsScoreTableLinks, AtMostTwoThousandCellsAndFiveHundredInALookRight) {
    LsParams p{};
    ls_make_params(&p);
    // An empty strip of 2000 cells passes and one of 2001 is refused, so the limit counts cells
    // whether or not they hold candidates.
    EXPECT_EQ(Strip(2000).Score(&p), 0u);
    EXPECT_EQ(Strip(2001).Score(&p), kLsMissing);
    // With an item in cell 0 a strip of 501 cells leaves 500 to look at on its right, which is
    // still allowed; 502 cells leave 501 and go over the limit. The item is needed, as the strips
    // without one pass at 2000 cells.
    for (int n : {501, 502}) {
        Strip s(n);
        LsCandidate item{};
        LsCandidate* items[1] = {&item};
        s.cells[0].items = items;
        s.cells[0].item_count = 1;
        EXPECT_EQ(s.Score(&p), n == 501 ? 0u : kLsOverLimit) << n;
    }
}

// ---- Outer scoring ----

TEST(LsScoreOuterData, BelowAboveAndOnTheSameUnderline) {
    // Three data candidates are scored against one item, filling columns 0 to 2 of node 2's matrix
    // in the order they were added.
    Tree t({-1, 0, 1});
    LsCandidate* item = t.Add(1, false, {100, 100, 200, 130});
    LsCandidate* below = t.Add(2, true, {120, 150, 220, 180});
    LsCandidate* above = t.Add(2, true, {120, 40, 220, 70});
    LsCandidate* right = t.Add(2, true, {300, 100, 400, 130});
    ASSERT_TRUE(t.Link());
    DocBlock line{};
    line.kind = kLsRegionRuledLine;
    // The line runs from x 90 to 420 at y 140, below both the item and the right-hand data, whose
    // lower edges are at 130. The data below the item starts at 150, under the line.
    line.box = {90, 140, 420, 142};
    DocBlock* blocks[1] = {&line};
    DocStructure doc{};
    doc.blocks = blocks;
    doc.block_count = 1;
    for (LsCandidate* d : {below, above, right})
        ASSERT_EQ(ls_score_outer_data(&doc, &t.params, &t.stats, item, d, t.w(1), t.w(2), 0), 0u);
    // The cost is 400 / 10000 = 0.04. The 20 is both the vertical gap, 150 - 130, and the distance
    // between the left edges, 120 - 100.
    EXPECT_FLOAT_EQ(t.M(2, 0, 0, 0), 20.0f * 20.0f / 10000.0f);
    // Data above its item gets a prohibitive cost, although its gap of 30 pixels is hardly larger
    // than that of the data below.
    EXPECT_FLOAT_EQ(t.M(2, 0, 0, 1), 1e8f);
    EXPECT_FLOAT_EQ(t.M(2, 0, 0, 2), 0.001f);  // both stand on the one line
}

// The child must lie left of and below the parent, or right of and above it, and its node must
// carry the matrix flag; the cost is then 0.8 whatever the distance. The other diagonal and the
// node without the flag keep the entry they had.
TEST(LsScoreCellLinks, AChildItemDiagonalToItsParentItemGetsTheFixedCost) {
    struct Case {
        const char* name;
        Box parent, child;
        int16_t matrix_flag;
        float cost;
    } cases[] = {
        {"left of and below", {100, 0, 150, 20}, {0, 40, 50, 60}, 1, 0.8f},
        {"right of and above", {0, 40, 50, 60}, {100, 0, 150, 20}, 1, 0.8f},
        {"right of and below", {0, 0, 50, 20}, {100, 40, 150, 60}, 1, 77.0f},
        {"without the matrix flag", {100, 0, 150, 20}, {0, 40, 50, 60}, 0, 77.0f},
    };
    for (const Case& k : cases) {
        Tree t({-1, 0, 1});
        LsCandidate* m = t.Add(1, false, k.parent);
        LsCandidate* child = t.Add(2, false, k.child);
        ASSERT_TRUE(t.Link());
        t.w(2)->info->matrix_flag = k.matrix_flag;
        // A preset value that the step does not produce in these cases, so an entry left alone can
        // be told from one that was written.
        t.M(2, 0, 0, 0) = 77.0f;
        // The parent's cell alone; the table has no grid to walk.
        LsCandidate* in_cell[1] = {m};
        LsCell cell{};
        cell.items = in_cell;
        cell.item_count = 1;
        LsCandidate* table_items[1] = {child};
        t.table.items = table_items;
        t.table.item_count = 1;
        // Indexed by link: entry 0 makes node 1 a child of node 0, and entry 1 makes node 2 a
        // child of node 1.
        const uint16_t parent_index[2] = {0, 1};
        EXPECT_EQ(ls_score_cell_links(&t.params, &t.table, 0, 0, &cell, parent_index, 2), 0u) << k.name;
        // The list is a local array, so it is taken out of the table before the tree's destructor
        // passes the table to ls_nodeinfo_free.
        t.table.items = nullptr;
        t.table.item_count = 0;
        EXPECT_FLOAT_EQ(t.M(2, 0, 0, 0), k.cost) << k.name;
    }
}

TEST(LsScoreItemAbove, ColumnFitAndTheLooseRegime) {
    struct Case {
        const char* name;
        uint16_t s_first, s_end;
        int16_t clique;
        float v;
    } cases[] = {
        {"the same columns", 1, 2, 0, 5.435347f * 1.2f},
        {"inside, narrower", 1, 1, 0, 0.9882449f * 1.2f},
        {"wider, one edge shared", 1, 3, 0, 0.9882449f * 1.1f},
        {"wider on both sides", 0, 3, 0, 0.9882449f * 0.4347826f},
        {"loose regime", 0, 3, 2, 0.999424f},
    };
    // The lower cell spans the columns 1 to 2, and the cell above it varies. The expected cost is
    // the inverse of the fit: the same columns give 1 / 6.52 = 0.153, while a cell wider on both
    // sides gives 1 / 0.43 = 2.33.
    for (const Case& k : cases) {
        Tree t({-1, 0, 1});
        LsCandidate* item = t.Add(1, false, {0, 40, 50, 60});
        LsCandidate* child = t.Add(2, false, {0, 10, 50, 30});
        ASSERT_TRUE(t.Link());
        // With the value 2 the same wide cell costs 1 / 0.9994, about 1.0, instead of 2.33: the
        // loose regime does not punish the poor column fit.
        t.w(2)->info->clique_flag = k.clique;
        // The entry starts well above the dearest expected cost of 2.33, so in each case the new
        // link is the better one.
        t.M(2, 0, 0, 0) = 100.0f;
        LsCell c{}, above{};
        c.col_first = 1;
        c.col_end = 2;
        above.col_first = k.s_first;
        above.col_end = k.s_end;
        ASSERT_EQ(ls_score_item_above(&t.params, nullptr, &c, &above, item, child, t.w(1), t.w(2), 0, 1), 0u);
        EXPECT_FLOAT_EQ(t.M(2, 0, 0, 0), 1.0f / k.v) << k.name;
    }
}

TEST(LsScoreOuterItem, CostsOfAChildItemBesideOrAboveItsParentItem) {
    // Stands for an entry the step must not touch; the three refused placements expect it back
    // unchanged.
    constexpr float kUnset = 77.0f;
    struct Case {
        const char* name;
        Box item, child;
        int16_t upper_item;
        float cost;
    } cases[] = {
        {"beside, adjacent", {0, 0, 50, 20}, {52, 0, 100, 20}, 0, 0.22727273f},
        {"beside, apart", {0, 0, 50, 20}, {300, 0, 350, 20}, 0, 0.5f},
        {"left of the item", {200, 0, 250, 20}, {0, 0, 50, 20}, 0, kUnset},
        {"above, allowed", {0, 40, 50, 60}, {0, 10, 50, 38}, 1, 0.045454547f},
        {"above, not allowed", {0, 40, 50, 60}, {0, 10, 50, 38}, 0, kUnset},
        {"above, ten character heights to the right", {0, 40, 50, 60}, {200, 10, 250, 38}, 2, kUnset},
    };
    // Beside the item, a gap of 2 pixels costs 0.227 and one of 250 pixels costs 0.5. Above the
    // item, a link needs a non-zero upper_item. Even then a child starting at x 200, ten heights
    // of 20 right of the item's left edge, gets none.
    for (const Case& k : cases) {
        Tree t({-1, 0, 1});
        LsCandidate* item = t.Add(1, false, k.item);
        LsCandidate* child = t.Add(2, false, k.child);
        ASSERT_TRUE(t.Link());
        t.w(2)->info->upper_item = k.upper_item;
        t.M(2, 0, 0, 0) = kUnset;
        ASSERT_EQ(ls_score_outer_item(&t.params, &t.stats, item, child, t.w(1), t.w(2), 0), 0u) << k.name;
        EXPECT_FLOAT_EQ(t.M(2, 0, 0, 0), k.cost) << k.name;
    }
}

// The booked rival spans 240-520 and covers both data boxes. Only the near one, 50 pixels behind
// the item, is reported as covered; the far one starts 201 pixels behind the item's end and comes
// out as 0.
TEST(LsBookedCover, ARivalCoveringTheDataCountsUnlessTheDataIsFarRight) {
    Tree t({-1, 0, 1});
    LsCandidate* item = t.Add(1, false, {100, 100, 200, 130});
    LsCandidate* near = t.Add(2, true, {250, 100, 350, 130});
    LsCandidate* far = t.Add(2, true, {401, 100, 500, 130});
    LsCandidate* rival = t.Add(1, false, {240, 95, 520, 135});
    Tree::Book(item, rival, false);
    // Starts at a value that is neither answer, so the first check also proves that the flag is
    // written.
    uint16_t flag = 9;
    ASSERT_EQ(ls_booked_cover(item, near, &flag), 0u);
    EXPECT_EQ(flag, 1);
    ASSERT_EQ(ls_booked_cover(item, far, &flag), 0u);
    EXPECT_EQ(flag, 0);
}

// ---- Settling ----

TEST(LsSettleLinks, ClearEntriesKeepTheirOneLinkAndTheTopmostGainsMost) {
    // One item and four data candidates, so each column holds a single link. The tops are
    // deliberately out of order, to show that the gain follows the position on the page and not
    // the order of the list.
    Tree t({-1, 0, 1});
    t.Add(1, false, {0, 0, 10, 10});
    LsCandidate* d[4];
    const uint16_t tops[4] = {300, 100, 200, 50};
    for (int k = 0; k < 4; ++k) d[k] = t.Add(2, true, {0, tops[k], 10, static_cast<uint16_t>(tops[k] + 10)});
    ASSERT_TRUE(t.Link());
    // This candidate is the topmost of all at 50. If it were not skipped, it would take the
    // largest gain and shift the other three.
    d[3]->flags = 1;  // ignored
    for (int k = 0; k < 4; ++k) t.M(2, 0, 0, k) = 0.1f;
    ASSERT_EQ(ls_settle_links_inner(&t.params, &t.table), 0u);
    EXPECT_FLOAT_EQ(t.M(2, 0, 0, 0), 0.1f);
    // Of the three active candidates the lowest, at 300, gains 2.5, the one at 200 gains 6.25 and
    // the one at 100 gains 15.625.
    EXPECT_FLOAT_EQ(d[1]->link_weight, 2.5f * 2.5f * 2.5f);  // top 100
    EXPECT_FLOAT_EQ(d[2]->link_weight, 2.5f * 2.5f);
    EXPECT_FLOAT_EQ(d[0]->link_weight, 2.5f);
    EXPECT_FLOAT_EQ(d[3]->link_weight, 1.0f);
    // The root has no parent and node 1's column stays as it was.
    EXPECT_EQ(t.w(1)->item_cands[0]->link_weight, 1.0f);
}

// The data has one very cheap link and one at 5.0. Both variants remove the dear link, but they
// set the kept one to different fixed costs, 0.1 inside a table and 0.0001 outside, and only the
// inner variant raises the link weight.
TEST(LsSettleLinks, ASingleClearEntryGainsTenfoldInsideOnly) {
    for (bool inner : {true, false}) {
        Tree t({-1, 0, 1});
        t.Add(1, false, {0, 0, 10, 10});
        t.Add(1, false, {0, 20, 10, 30});
        LsCandidate* d = t.Add(2, true, {0, 40, 10, 50});
        ASSERT_TRUE(t.Link());
        t.M(2, 0, 0, 0) = 0.0005f;
        t.M(2, 0, 1, 0) = 5.0f;
        ASSERT_EQ(inner ? ls_settle_links_inner(&t.params, &t.table) : ls_settle_links_outer(&t.params, &t.table),
                  0u);
        EXPECT_FLOAT_EQ(t.M(2, 0, 0, 0), inner ? 0.1f : 0.0001f);
        EXPECT_FLOAT_EQ(t.M(2, 0, 1, 0), kLsNoLink);
        EXPECT_FLOAT_EQ(d->link_weight, inner ? 10.0f : 1.0f);
    }
}

// ---- Beliefs ----

TEST(LsBeliefs, TheBetterLinkedItemWinsAndTheDataFollowsIt) {
    // Two rival items of node 1 share one data candidate in node 2. Their link costs are 0.1 and
    // 50, so the evidence sent up from the data should favour the first item.
    Tree t({-1, 0, 1});
    t.infos[2].clique_flag = 1;
    LsCandidate* good = t.Add(1, false, {100, 100, 200, 130});
    LsCandidate* poor = t.Add(1, false, {100, 500, 200, 530});
    LsCandidate* data = t.Add(2, true, {250, 100, 350, 130});
    ASSERT_TRUE(t.Link());
    t.M(2, 0, 0, 0) = 0.1f;
    t.M(2, 0, 1, 0) = 50.0f;
    // The root holds no candidate of its own: update from node 1.
    ASSERT_EQ(ls_bp_update_node(&t.params, &t.stats, &t.table, 1), 0u);
    EXPECT_GT(good->belief, poor->belief);
    // A node's beliefs, with the share for having no candidate at all, are normalised to a sum of
    // 1.
    float sum = t.w(1)->none_belief + good->belief + poor->belief;
    EXPECT_NEAR(sum, 1.0f, 1e-5);
    EXPECT_GT(data->belief, 0.0f);
    // The only data candidate starts with 0.8, and the remaining 0.2 goes to the case that the
    // node stays empty.
    EXPECT_NEAR(data->prior, 0.8f, 1e-6);
    EXPECT_FLOAT_EQ(t.w(2)->none_up, 0.2f);
}

TEST(LsBeliefs, InGrandparentModeALeafWeighsItsDataByBothAncestorsLinks) {
    Tree t({-1, 0, 1, 2});
    // The value 2 selects the grandparent mode for the leaf. It is set before Link, like the rest
    // of the node's description.
    t.infos[3].clique_flag = 2;
    t.Add(1, false, {0, 0, 10, 10});
    t.Add(2, false, {0, 20, 10, 30});
    LsCandidate* near = t.Add(3, true, {20, 20, 30, 30});
    LsCandidate* far = t.Add(3, true, {20, 60, 30, 70});
    ASSERT_TRUE(t.Link());
    ASSERT_NE(t.w(3)->matrices[1], nullptr);
    // Near costs 1 x 1 and far 2 x 2, so the weights are 1 and 1/4. Normalised by 1.25 they become
    // the beliefs 0.8 and 0.2.
    t.M(3, 0, 0, 0) = 1.0f;
    t.M(3, 0, 0, 1) = 2.0f;
    t.M(3, 1, 0, 0) = 1.0f;
    t.M(3, 1, 0, 1) = 2.0f;  // costs multiply: far gets a quarter of near's weight
    // Without this the empty case would take a share, and the two beliefs would no longer be
    // exactly 0.8 and 0.2.
    t.w(3)->none_allowed = 0;
    ASSERT_EQ(ls_bp_update_node(&t.params, &t.stats, &t.table, 1), 0u);
    ASSERT_GT(near->down, 0.0f);
    EXPECT_NEAR(far->down / near->down, 0.25f, 1e-5);
    EXPECT_NEAR(near->belief, 0.8f, 1e-5);
    EXPECT_NEAR(far->belief, 0.2f, 1e-5);
    EXPECT_EQ(t.w(3)->none_belief, 0.0f);

    // Without a grandparent the pass goes on but the update reports it.
    Tree flat({-1, 0});
    flat.infos[1].clique_flag = 2;
    flat.Add(0, false, {0, 0, 10, 10});
    flat.Add(1, true, {20, 0, 30, 10});
    ASSERT_TRUE(flat.Link());
    EXPECT_EQ(ls_bp_update_node(&flat.params, &flat.stats, &flat.table, 0), kLsMissing);
}

TEST(LsBeliefs, WithAncestorDepthTwoGrandchildrenSendUpMessagesToo) {
    // Indexed by depth - 1, so up[1] is the run with two ancestor levels and up[0] the one with a
    // single level.
    float up[2] = {};
    for (int depth : {2, 1}) {
        Tree t({-1, 0, 1, 2});
        LsCandidate* top = t.Add(1, false, {0, 0, 10, 10});
        t.Add(2, false, {0, 20, 10, 30});
        t.Add(3, true, {20, 20, 30, 30});
        ASSERT_TRUE(t.Link());
        ASSERT_NE(t.w(3)->matrices[1], nullptr);
        // Changed only after Link, so both runs work on matrices of the same size and differ just
        // in how far messages travel.
        t.params.tree.ancestor_depth = depth;
        ASSERT_EQ(ls_bp_update_node(&t.params, &t.stats, &t.table, 1), 0u);
        up[depth - 1] = top->up;
        t.params.tree.ancestor_depth = 2;  // the matrices were made for two levels
    }
    EXPECT_GT(up[1], up[0]);  // the grandchild's candidates add to the item's up
}

// The only item is flagged out, which leaves its node with the empty case alone. No data can
// follow an item that is not there, so the leaf puts its whole belief on being empty.
TEST(LsBeliefs, ALeafReachedWithoutActiveParentsIsEmpty) {
    Tree t({-1, 0, 1});
    LsCandidate* item = t.Add(1, false, {0, 0, 10, 10});
    LsCandidate* data = t.Add(2, true, {20, 0, 30, 10});
    ASSERT_TRUE(t.Link());
    item->flags = 1;
    t.w(1)->none_allowed = 1;
    ASSERT_EQ(ls_bp_update_node(&t.params, &t.stats, &t.table, 1), 0u);
    EXPECT_EQ(item->down, 0.0f);
    // The empty case keeps its plain share of 0.2; what the flagged item would have had is not
    // handed over to it.
    EXPECT_FLOAT_EQ(t.w(1)->none_down, 0.2f);
    EXPECT_FLOAT_EQ(t.w(2)->none_belief, 1.0f);
    EXPECT_EQ(data->belief, 0.0f);
    // Node 9 does not exist in a tree of three nodes, so the number is checked before a record is
    // used.
    EXPECT_EQ(ls_bp_clear(&t.params, &t.stats, &t.table, 9), kLsMissing);
}

// ---- Fixing ----

TEST(LsBpFix, StrictlyAboveTheBarAndTheEarlierOfEqualBeliefs) {
    // Fixing starts at the root, the single spot. Node 1 has two items of equal belief 0.9 over
    // the bar of 0.8: the earlier one stays and the later one is flagged as the other choice. Node
    // 2 stands exactly on the bar and stays open.
    Tree t({-1, 0, 0});
    LsCandidate* a = t.Add(1, false, {0, 0, 10, 10});
    LsCandidate* b = t.Add(1, false, {0, 20, 10, 30});
    LsCandidate* c = t.Add(2, false, {0, 40, 10, 50});
    ASSERT_TRUE(t.Link());
    a->belief = b->belief = 0.9f;
    c->belief = 0.8f;
    const int32_t spots[1] = {0};
    ASSERT_EQ(ls_bp_fix_inner(&t.params, &t.stats, &t.table, spots, 1, 0.8f, 0), 0u);
    EXPECT_EQ(t.w(1)->state & 1, 1);
    EXPECT_FLOAT_EQ(t.w(1)->pick_belief, 0.9f);
    EXPECT_EQ(a->flags, 0);
    EXPECT_EQ(b->flags, kLsCandOther);
    EXPECT_EQ(t.w(2)->state, 0);  // 0.8 is not above 0.8
}

TEST(LsBpFix, RivalsOfTheParentDoNotBlockOthersDo) {
    Tree t({-1, 0, 1, 0});
    LsCandidate* parent_item = t.Add(1, false, {0, 0, 10, 10});
    LsCandidate* child = t.Add(2, false, {0, 20, 10, 30});
    LsCandidate* other = t.Add(3, false, {0, 20, 10, 30});
    ASSERT_TRUE(t.Link());
    // The child is well over the bar, so whether it is fixed depends only on its booked rivals.
    // Both rivals have a larger down value, 0.5 and 0.2 against 0.1, yet only the one outside the
    // parent node may block it.
    child->belief = 0.95f;
    child->down = 0.1f;
    parent_item->down = 0.5f;
    other->down = 0.2f;
    Tree::Book(child, parent_item, false);
    const int32_t spots[1] = {2};
    ASSERT_EQ(ls_bp_fix_inner(&t.params, &t.stats, &t.table, spots, 1, 0.8f, 0), 0u);
    EXPECT_EQ(t.w(2)->state & 1, 1);
    // The first run has fixed the node; it is opened again so that the second run decides afresh
    // with the additional rival booked.
    t.w(2)->state = 0;
    Tree::Book(child, other, false);
    ASSERT_EQ(ls_bp_fix_inner(&t.params, &t.stats, &t.table, spots, 1, 0.8f, 0), 0u);
    EXPECT_EQ(t.w(2)->state, 0);
}

// With exclude set, the rivals get their reject bit and keep their weight. Without it they stay in
// play, but their link weight drops from 1 to 0.95.
TEST(LsBpFix, RivalsOfAFixedDataAreExcludedInnerAndWeakenedOuter) {
    for (int32_t exclude : {1, 0}) {
        Tree t({-1, 0, 1, 0});
        LsCandidate* parent_item = t.Add(1, false, {0, 0, 10, 10});
        LsCandidate* data = t.Add(2, true, {20, 0, 30, 10});
        LsCandidate* other_item = t.Add(3, false, {20, 0, 30, 10});
        LsCandidate* other_data = t.Add(3, true, {20, 0, 30, 10});
        ASSERT_TRUE(t.Link());
        // The data is booked against its parent's item too. That overlap is natural for a label
        // and its value, and the step must let it pass.
        Tree::Book(data, parent_item, false);
        Tree::Book(data, other_item, false);
        Tree::Book(data, other_data, true);
        const int32_t spots[1] = {0};
        ASSERT_EQ(ls_bp_exclude_data_rivals(spots, 1, data, exclude), 0u);
        // The parent's item is no rival; the other node's item and data are.
        EXPECT_EQ(parent_item->flags, 0) << exclude;
        EXPECT_FLOAT_EQ(parent_item->link_weight, 1.0f) << exclude;
        for (const LsCandidate* rival : {other_item, other_data}) {
            EXPECT_EQ(rival->flags & 1, exclude) << exclude;
            EXPECT_FLOAT_EQ(rival->link_weight, exclude ? 1.0f : 0.95f) << exclude;
        }
    }
}

// Node 1 is fixed and is the fore node of node 2. An item of node 2 is boosted when its left edge
// lies less than 30 pixels and its top less than 500 pixels from node 1's item; 30 or 500 itself
// is already too far.
TEST(LsBpFix, ItemsAlignedWithAFixedForeNodeAreBoosted) {
    const struct {
        uint16_t dx, dy;
        bool boosted;
    } cases[] = {{29, 499, true}, {30, 499, false}, {29, 500, false}};
    for (const auto& k : cases) {
        Tree t({-1, 0, 0});
        LsNodeInfo* fore = &t.infos[1];
        t.infos[2].fores = &fore;
        t.infos[2].fore_count = 1;
        LsCandidate* b = t.Add(1, false, {100, 100, 150, 120});
        LsCandidate* k2 = t.Add(2, false, {static_cast<uint16_t>(100 + k.dx), static_cast<uint16_t>(100 + k.dy),
                                           400, 700});
        ASSERT_TRUE(t.Link());
        b->belief = 0.5f;
        k2->belief = 0.1f;
        t.w(1)->state = 1;
        t.w(2)->none_belief = 0.3f;
        const int32_t spots[1] = {0};
        ASSERT_EQ(ls_bp_fix_inner(&t.params, &t.stats, &t.table, spots, 1, 0.8f, 1), 0u);
        // A boosted item gets the fixed belief 1.2, which is above any normal belief and above the
        // bar. The comparison is exact because the value is assigned and not computed.
        EXPECT_EQ(k2->belief == 1.2f, k.boosted) << k.dx << "," << k.dy;
    }
}

// The same tree is run twice, first with the last argument 0 and then with 1. Only the second run
// may settle the lone item of node 1 and pass the fixed state on to node 2.
TEST(LsBpFix, ModeZeroSettlesNoSpotAndSpreadsNothing) {
    Tree t({-1, 0, 1});
    LsCandidate* item = t.Add(1, false, {0, 0, 10, 10});
    ASSERT_TRUE(t.Link());
    item->link_weight = 1.0f;
    t.w(1)->state = 1;
    const int32_t spots[1] = {1};
    ASSERT_EQ(ls_bp_fix_inner(&t.params, &t.stats, &t.table, spots, 1, 0.8f, 0), 0u);
    EXPECT_EQ(t.w(2)->state, 0);
    EXPECT_EQ(item->belief, 0.0f);
    t.w(2)->none_belief = 1.0f;
    ASSERT_EQ(ls_bp_fix_inner(&t.params, &t.stats, &t.table, spots, 1, 0.8f, 1), 0u);
    EXPECT_EQ(item->belief, 1.0f);  // the single uncontested item of its node is settled
    EXPECT_EQ(t.w(2)->state, 1);    // and the fixed state spreads down
}

// ---- Reconciliation ----

struct Tables {
    // Tree can be neither copied nor moved, which rules out a vector; a deque builds its elements
    // in place and never relocates them when it grows at the end.
    std::deque<Tree> trees;
    std::vector<LsWork> list;
    Tables(int count, const std::vector<int>& parents) {
        for (int i = 0; i < count; ++i) trees.emplace_back(parents);
    }
    // Returns copies of the table records side by side, as the reconciliation wants an array.
    // Changes to nodes show up in the trees, changes to the table records themselves do not. A
    // further call rebuilds the list, so keep no older pointer.
    LsWork* Array() {
        // The array of tables shares the node work records of the trees.
        list.clear();
        for (Tree& t : trees) list.push_back(t.table);
        return list.data();
    }
};

// Table 0 has node 1 fixed, so table 1's open node 1 becomes 2, taken elsewhere, and receives the
// pick values. A node marked 3 expects a fixed peer in some table; with a single table there is
// none, and the step reports it.
TEST(LsReconcile, AFixedNodeIsTakenInTheOtherTablesAndAMarkedOneNeedsAFixedPeer) {
    Tables ts(2, {-1, 0});
    ts.trees[0].w(1)->state = 1;
    ts.trees[0].w(1)->pick_belief = 0.7f;
    ts.trees[0].w(1)->pick_down = 0.4f;
    LsWork* a = ts.Array();
    ASSERT_EQ(ls_bp_reconcile_inner(nullptr, a, 2, 0), 0u);
    EXPECT_EQ(ts.trees[0].w(1)->state, 1);
    EXPECT_EQ(ts.trees[1].w(1)->state, 2);
    EXPECT_FLOAT_EQ(ts.trees[1].w(1)->pick_down, 0.4f);
    Tree single({-1, 0});
    single.w(1)->state = 3;
    EXPECT_EQ(ls_bp_reconcile_inner(nullptr, &single.table, 1, 0), kLsMissing);
}

TEST(LsReconcile, ANodeMarkedThreeIsSettledAgainstTheTableWhereItIsFixed) {
    // Table 1's node 1 (marked 3) against table 0's (fixed): the pick that
    // lies higher weighs 3000 times more, unless the fixed one has mode 2.
    struct Case {
        const char* name;
        uint16_t marked_top;
        int16_t fixed_mode;
        int16_t marked_after, fixed_after;
    } cases[] = {
        {"the marked pick above: the fixed node is taken over", 0, 1, 1, 2},
        {"the marked pick below: it is taken over itself", 100, 1, 2, 1},
        {"above, but the fixed node has mode 2", 0, 2, 2, 1},
    };
    // Beliefs are equal and the fixed pick has the better down value, 0.5 against 0.1, so the
    // marked pick can win only by its position. The fixed item starts at y 40 and the marked one
    // at 0 or 100. The winner ends with state 1 and the loser with 2.
    for (const Case& k : cases) {
        Tables ts(2, {-1, 0});
        LsCandidate* fixed = ts.trees[0].Add(1, false, {0, 40, 10, 50});
        LsCandidate* marked = ts.trees[1].Add(1, false, {0, k.marked_top, 10, static_cast<uint16_t>(k.marked_top + 10)});
        ASSERT_TRUE(ts.trees[0].Link() && ts.trees[1].Link());
        fixed->belief = marked->belief = 0.9f;
        // Despite its name this puts item candidate 0 of the node among its item picks. The
        // counterpart for data candidates is ls_nodeinfo_add_item.
        for (Tree& t : ts.trees) ASSERT_EQ(ls_nodeinfo_add_cell(t.w(1), 0), 0u);
        LsNodeWork* f = ts.trees[0].w(1);
        LsNodeWork* m = ts.trees[1].w(1);
        f->state = 1;
        f->mode = k.fixed_mode;
        f->pick_down = 0.5f;
        m->state = 3;
        m->pick_down = 0.1f;
        ASSERT_EQ(ls_bp_reconcile_inner(nullptr, ts.Array(), 2, 1), 0u) << k.name;
        EXPECT_EQ(m->state, k.marked_after) << k.name;
        EXPECT_EQ(f->state, k.fixed_after) << k.name;
    }
}

// The boxes share the edge at x 10 but no area, so both nodes may keep their picks.
TEST(LsReconcile, TouchingPicksOfTwoFixedNodesAreLeftAlone) {
    Tree t({-1, 0, 0, 2});
    LsCandidate* a = t.Add(1, false, {0, 0, 10, 10});
    LsCandidate* b = t.Add(2, false, {10, 0, 20, 10});
    ASSERT_TRUE(t.Link());
    a->belief = b->belief = 0.9f;
    t.w(1)->state = t.w(2)->state = 1;
    t.w(1)->pick_down = 0.1f;
    t.w(2)->pick_down = 0.5f;
    ASSERT_EQ(ls_bp_reconcile_inner(nullptr, &t.table, 1, 0), 0u);
    EXPECT_EQ(t.w(1)->state, 1);
    // Now the boxes overlap by 5 pixels. Node 1 has the smaller pick_down, 0.1 against 0.5, and
    // loses its fixed state.
    b->extract->area[0] = 5;  // now they share area: the weaker is cleared
    ASSERT_EQ(ls_bp_reconcile_inner(nullptr, &t.table, 1, 0), 0u);
    EXPECT_EQ(t.w(1)->state, 0);
    EXPECT_EQ(t.w(2)->state, 1);
}

// ---- Picks ----

TEST(LsPickInner, BestAboveTheBarEarlierOnTiesAndDataOnlyUnderAPickedParent) {
    // Node 1 has two equal items, node 2 below it one data candidate, and node 3 an item level
    // with its bar. The bar is the node's none_belief, so 0.6 passes the 0.2 of node 1 and 0.1
    // does not.
    for (bool parent_picked : {true, false}) {
        Tree t({-1, 0, 1, 0});
        t.infos[2].independent_flag = 1;
        LsCandidate* a = t.Add(1, false, {0, 0, 10, 10});
        LsCandidate* b = t.Add(1, false, {0, 20, 10, 30});
        LsCandidate* d = t.Add(2, true, {20, 0, 30, 10});
        LsCandidate* e = t.Add(3, false, {0, 40, 10, 50});
        ASSERT_TRUE(t.Link());
        a->belief = b->belief = parent_picked ? 0.6f : 0.1f;
        t.w(1)->none_belief = 0.2f;
        e->belief = 0.5f;
        t.w(3)->none_belief = 0.5f;
        // High enough to be picked on its own merits, so in the second run only the missing pick
        // of the parent can hold it back.
        d->belief = 0.9f;
        t.w(1)->state = t.w(2)->state = t.w(3)->state = 1;
        const int32_t order[1] = {0};
        ASSERT_EQ(ls_pick_inner(&t.table, 1, order), 0u);
        EXPECT_EQ(t.w(3)->item_pick_count, 0);  // equal to its bar
        if (parent_picked) {
            ASSERT_EQ(t.w(1)->item_pick_count, 1);
            EXPECT_EQ(t.w(1)->item_picks[0], a);
            EXPECT_EQ(t.w(1)->mode, 1);
            ASSERT_EQ(t.w(2)->data_pick_count, 1);
            EXPECT_EQ(t.w(2)->data_picks[0], d);
        } else {
            EXPECT_EQ(t.w(1)->item_pick_count, 0);
            EXPECT_EQ(t.w(2)->data_pick_count, 0);
            // A data node refused for lack of a parent pick is set back to empty: open state, no
            // belief on its candidate, and full belief on having none.
            EXPECT_EQ(t.w(2)->state, 0);
            EXPECT_EQ(d->belief, 0.0f);
            EXPECT_EQ(t.w(2)->none_belief, 1.0f);
        }
    }
}

// The modes 2 and 16 mark nodes placed by pairing leftovers. With state 1 such a data node would
// qualify for an ordinary pick at 0.9, but it is reset instead and its down message says empty.
TEST(LsPickInner, AnEligibleDataNodeOfTheLeftoverPairingIsReset) {
    for (int16_t mode : {2, 16}) {
        Tree t({-1, 0});
        LsCandidate* d = t.Add(1, true, {20, 0, 30, 10});
        ASSERT_TRUE(t.Link());
        d->belief = d->down = 0.9f;
        t.w(1)->state = 1;
        t.w(1)->mode = mode;
        const int32_t order[1] = {0};
        ASSERT_EQ(ls_pick_inner(&t.table, 1, order), 0u);
        EXPECT_EQ(t.w(1)->data_pick_count, 0) << mode;
        EXPECT_EQ(t.w(1)->state, 0) << mode;
        EXPECT_EQ(d->belief, 0.0f) << mode;
        EXPECT_EQ(t.w(1)->none_down, 1.0f) << mode;
    }
}

// Both items have the same belief. Only the node with state 1 is picked and gets mode 4; the one
// with state 8 is passed over and its mode stays 0.
TEST(LsPickOuter, OnlyFixedNodesTakePartAndGetModeFour) {
    Tree t({-1, 0, 0});
    LsCandidate* a = t.Add(1, false, {0, 0, 10, 10});
    LsCandidate* b = t.Add(2, false, {0, 20, 10, 30});
    ASSERT_TRUE(t.Link());
    a->belief = b->belief = 0.9f;
    t.w(1)->state = 1;
    t.w(2)->state = 8;
    ASSERT_EQ(ls_pick_outer(&t.table), 0u);
    EXPECT_EQ(t.w(1)->item_pick_count, 1);
    EXPECT_EQ(t.w(1)->mode, 4);
    EXPECT_EQ(t.w(1)->state, 1);
    EXPECT_EQ(t.w(2)->item_pick_count, 0);
    EXPECT_EQ(t.w(2)->mode, 0);
}

// The item's only child has a single data candidate. At a link cost of 50 the data counts as
// linked and the assignment stands; at 150 it does not, and the item's node is opened again with
// its belief at 0, even though the node may not stay empty.
TEST(LsDropUnfedItems, AnItemWhoseOnlyChildHasNoLinkedDataLosesItsAssignment) {
    for (float cost : {50.0f, 150.0f}) {
        Tree t({-1, 0, 1});
        LsCandidate* item = t.Add(1, false, {0, 0, 10, 10});
        t.Add(2, true, {20, 0, 30, 10});
        ASSERT_TRUE(t.Link());
        item->belief = 0.9f;
        t.w(1)->state = 1;
        t.w(1)->none_allowed = 0;
        t.M(2, 0, 0, 0) = cost;
        ASSERT_EQ(ls_drop_unfed_items(&t.table), 0u);
        EXPECT_EQ(t.w(1)->state, cost < 100.0f ? 1 : 0);
        EXPECT_EQ(item->belief, cost < 100.0f ? 0.9f : 0.0f);
    }
}

// ---- Position tests ----

// The shares of all tree cells add up: two halves cover the candidate too.
TEST(LsMarkTreeOverlap, CoveredByTheTreeCellsButNotByOneHalf) {
    // The candidate is 100 by 100 pixels. One cell of the same size rejects it, a cell over its
    // left half does not, and the two halves together do.
    LogicalString cells[2]{};
    LogicalString* whole[1] = {&cells[0]};
    LogicalString* halves[2] = {&cells[0], &cells[1]};
    LogicalNode node{};
    LogicalNode* nodes[1] = {&node};
    LogicalTree tree{};
    tree.nodes = nodes;
    tree.node_count = 1;
    LsExtract e{};
    e.area[0] = 100, e.area[1] = 100, e.area[2] = 200, e.area[3] = 200;
    LsCandidate c{};
    c.extract = &e;
    cells[0] = {};
    cells[0].box.x1 = 100, cells[0].box.y1 = 100, cells[0].box.x2 = 200, cells[0].box.y2 = 200;
    node.connected = whole;
    node.connected_count = 1;
    ls_mark_tree_overlap(&c, &tree);
    EXPECT_EQ(c.flags, kLsCandRejected);
    // The flag is cleared before the second variant runs, so what it reports is its own result.
    c.flags = 0;
    // The first cell now ends at x 150 and the second covers 150-200. Since the node still lists
    // just the first one, half of the candidate is free.
    cells[0].box.x2 = 150;
    cells[1].box.x1 = 150, cells[1].box.y1 = 100, cells[1].box.x2 = 200, cells[1].box.y2 = 200;
    ls_mark_tree_overlap_item(&c, &tree);
    EXPECT_EQ(c.flags, 0);
    node.connected = halves;
    node.connected_count = 2;
    ls_mark_tree_overlap_item(&c, &tree);
    EXPECT_EQ(c.flags, kLsCandRejected);
}

// The page is shrunk by 30 pixels on each side, which leaves 940 by 1940. A full horizontal spread
// is 940 squared, and half the width gives a quarter of it. Flag 0x001 puts the point a quarter
// down the shrunk page, at y 30 + 485 = 515.
TEST(LsAnchorPoint, GridBandAndMixedFlags) {
    // Page 0..1000 x 0..2000: shrunk 30..970 x 30..1970, centre 500, 1000.
    const uint32_t c1 = ls_pack(0, 0), c2 = ls_pack(1000, 2000);
    const float full_x = 940.0f * 940.0f;
    const struct {
        uint32_t flags;
        uint16_t x, y;
        float spread;
    } cases[] = {
        {0, 500, 1000, full_x},          {0x002 | 0x800, 500, 1000, full_x / 4},
        {0x010, 500, 1000, full_x},      {0x010 | 0x040, 500, 1000, full_x / 4},
        {0x1000, 0, 0, full_x / 4},      {0x001, 500, 30 + 1940 / 4, full_x},
        {0x002, 30, 30, full_x / 4},
    };
    for (const auto& k : cases) {
        // The point starts at 1, 1 so that the case expecting 0, 0 proves that both values are
        // written.
        uint16_t x = 1, y = 1;
        float sx = 0, sy = 0;
        ASSERT_EQ(ls_anchor_point(c1, c2, &x, &y, &sx, &sy, k.flags), 0u);
        EXPECT_EQ(x, k.x) << std::hex << k.flags;
        EXPECT_EQ(y, k.y) << std::hex << k.flags;
        EXPECT_FLOAT_EQ(sx, k.spread) << std::hex << k.flags;
    }
}

// The third box has no width and is skipped in the divisor too. The mean width is (10 + 20) / 2
// and the mean height (20 + 40) / 2. The mean area is 500, taken from the areas themselves and not
// from 15 x 30 = 450.
TEST(LsMeanCharSize, EmptyBoxesAreLeftOut) {
    DocChar chars[3]{};
    chars[0].box = {0, 0, 10, 20};
    chars[1].box = {20, 0, 40, 40};
    chars[2].box = {50, 0, 50, 30};
    DocChar* list[3] = {&chars[0], &chars[1], &chars[2]};
    LsExtract e{};
    e.chars = list;
    e.num = 3;
    int32_t w = 0, h = 0, a = 0;
    ls_mean_char_size(&e, &w, &h, &a);
    EXPECT_EQ(w, 15);
    EXPECT_EQ(h, 30);
    EXPECT_EQ(a, (200 + 800) / 2);
}

// ---- Item interpolation ----

TEST(LsPolateBox, MissingCharactersWidenTheAreaUnlessTheyOverlap) {
    // The three characters are 20 wide with gaps of 10. A rate of 0.6 over five keyword characters
    // means three were found, so two are missing.
    lstest::Doc doc;
    DocBlock* block = doc.TextBlock(doc.root());
    for (uint16_t k = 0; k < 3; ++k)
        doc.Char(block, nullptr, {static_cast<uint16_t>(100 + 30 * k), 100, static_cast<uint16_t>(120 + 30 * k), 130},
                 {'A'});
    LsExtract e{};
    e.area[0] = 95, e.area[1] = 95, e.area[2] = 185, e.area[3] = 135;
    e.num = 5;
    e.rate = 0.6f;  // three of five matched
    LsCandidate item{};
    item.extract = &e;
    uint16_t box[4];
    ASSERT_EQ(ls_polate_box(doc.get(), &item, box, 0), 0u);
    // Each missing character adds its width and a gap, so the right edge moves from 185 to 245.
    // With the last argument 1 the same 60 pixels are added on the left, from 95 to 35.
    EXPECT_EQ(box[2], 185 + (20 + 10) * 2);
    ASSERT_EQ(ls_polate_box(doc.get(), &item, box, 1), 0u);
    EXPECT_EQ(box[0], 95 - 60);
    // This box spans 105-125 and the first character 100-120. With overlapping characters no pitch
    // can be trusted, so the area stays as found.
    doc.Char(block, nullptr, {105, 100, 125, 130}, {'B'});  // overlaps the first
    ASSERT_EQ(ls_polate_box(doc.get(), &item, box, 0), 0u);
    EXPECT_EQ(box[2], 185);
}

TEST(LsScoreItemInCell, ANestedChildItemLinksStronglyAGrandchildDoesNot) {
    Tree t({-1, 0, 1, 2});
    LsCandidate* m = t.Add(1, false, {100, 100, 200, 130});
    // The item's extended area becomes 100-300 by 100-200, standing for the cell around it. Both
    // lower items start inside it, while their own extended areas reach down to 320.
    m->extract->e_area[2] = 300, m->extract->e_area[3] = 200;
    LsCandidate* child = t.Add(2, false, {100, 140, 180, 170});
    LsCandidate* grandchild = t.Add(3, false, {100, 140, 180, 170});
    for (LsCandidate* c : {child, grandchild}) {
        c->extract->e_area[2] = 280;
        c->extract->e_area[3] = 320;
    }
    ASSERT_TRUE(t.Link());
    ASSERT_EQ(ls_score_item_in_cell(&t.params, m, child, t.w(1), t.w(2), 0), 0u);
    EXPECT_FLOAT_EQ(t.M(2, 0, 0, 0), 0.07575758f);
    // The last argument selects the matrix level, so this call writes to the grandparent matrix of
    // node 3. The geometry is the same as for the child; only the level turns the strong link into
    // none.
    ASSERT_EQ(ls_score_item_in_cell(&t.params, m, grandchild, t.w(1), t.w(3), 1), 0u);
    EXPECT_FLOAT_EQ(t.M(3, 1, 0, 0), kLsNoLink);
}

TEST(LsScoreOuterData, SeparateUnderlinesAtOneHeightAndAContinuation) {
    // The item's underline ends at x 210, and the two lines differ by one pixel in height. If the
    // data's line starts at the data's own left edge, 300, the cost is the same 0.001 as on a
    // shared line. If it starts at 240, the cost follows the 100 pixels between the boxes: 10000 /
    // 48 / 10000, about 0.021.
    for (uint16_t data_line_x1 : {300, 240}) {
        Tree t({-1, 0, 1});
        LsCandidate* item = t.Add(1, false, {100, 100, 200, 130});
        LsCandidate* data = t.Add(2, true, {300, 100, 400, 130});
        ASSERT_TRUE(t.Link());
        DocBlock lines[2]{};
        lines[0].kind = lines[1].kind = kLsRegionRuledLine;
        lines[0].box = {90, 140, 210, 142};
        lines[1].box = {data_line_x1, 141, 420, 143};
        DocBlock* blocks[2] = {&lines[0], &lines[1]};
        DocStructure doc{};
        doc.blocks = blocks;
        doc.block_count = 2;
        ASSERT_EQ(ls_score_outer_data(&doc, &t.params, &t.stats, item, data, t.w(1), t.w(2), 0), 0u);
        EXPECT_FLOAT_EQ(t.M(2, 0, 0, 0), data_line_x1 == 300 ? 0.001f : 100.0f * 100.0f / 48.0f / 10000.0f);
    }
}

// The two lines lie 10 and 30 pixels below the box. The farther one is listed first, so the result
// depends on the distance and not on the order of the blocks.
TEST(LsFindUnderline, ACharacterBetweenHidesTheLineAndTheNearestWins) {
    lstest::Doc page;
    DocBlock* text = page.TextBlock(page.root());
    DocStructure* doc = page.get();
    DocBlock lines[2]{};
    lines[0].kind = lines[1].kind = kLsRegionRuledLine;
    lines[0].box = {90, 160, 300, 162};
    lines[1].box = {90, 140, 300, 142};
    DocBlock* blocks[2] = {&lines[0], &lines[1]};
    doc->blocks = blocks;
    doc->block_count = 2;
    const uint16_t box[4] = {100, 100, 200, 130};
    const DocRegion* line = nullptr;
    ASSERT_EQ(ls_find_underline(box, doc, &line, &DefaultParams()), 0u);
    EXPECT_EQ(line, &lines[1]);
    page.Char(text, nullptr, {120, 131, 130, 139}, {'x'});
    // The structure is fetched again after the character has been added, and the hand-made lines
    // have to be set on it once more.
    doc = page.get();
    doc->blocks = blocks;
    doc->block_count = 2;
    ASSERT_EQ(ls_find_underline(box, doc, &line, &DefaultParams()), 0u);
    EXPECT_EQ(line, nullptr);  // the character stands between the box and both lines
}

// The two tables each hold one fixed pick: an item at 100-200 in the first and data at 150-250 in
// the other. The box 180-220 touches both, so the two penalties are multiplied; the box at 600-700
// touches neither and keeps the neutral factor 1.
TEST(LsPositionPenalty, FixedPicksHereMultiplyTheFactor) {
    Tree a({-1, 0, 0});
    Tree c({-1, 0, 0});
    a.Add(1, false, {100, 100, 200, 130});
    c.Add(2, true, {150, 100, 250, 130});
    ASSERT_TRUE(a.Link() && c.Link());
    ls_nodeinfo_add_cell(a.w(1), 0);
    ls_nodeinfo_add_item(c.w(2), 0);
    a.w(1)->state = 1;
    c.w(2)->state = 1;
    float factor = 0;
    ASSERT_EQ(ls_position_penalty(ls_pack(180, 110), ls_pack(220, 120), &a.table, nullptr, 0, &c.table, &factor), 0u);
    EXPECT_FLOAT_EQ(factor, 1e7f * 1e4f);
    ASSERT_EQ(ls_position_penalty(ls_pack(600, 110), ls_pack(700, 120), &a.table, nullptr, 0, &c.table, &factor), 0u);
    EXPECT_FLOAT_EQ(factor, 1.0f);
}

// ---- Grid tests and interpolation on the drawn two-by-two table ----

TEST(LsAreaListed, OwnedByTheListedCellsAndNoneOutside) {
    lstest::SetRun r;
    ASSERT_TRUE(r.ok);
    const LsWork& t = r.table();
    LsCell* row0[2] = {t.grid[0][0]->owner, t.grid[0][1]->owner};
    // The end corner is exclusive, so the area covers both columns of the top row alone.
    const uint32_t first = 0, end = 2 | 1u << 16;
    int32_t flag = -1;
    ls_area_all_listed(&t, first, end, row0, 2, &flag);
    EXPECT_EQ(flag, 1);
    // With one cell listed, the second cell of the area has no match in the list. An empty list
    // gives 0 as well, not a vacuous yes.
    ls_area_all_listed(&t, first, end, row0, 1, &flag);
    EXPECT_EQ(flag, 0);
    ls_area_all_listed(&t, first, end, row0, 0, &flag);
    EXPECT_EQ(flag, 0);
    ls_area_none_outside(&t, first, end, row0, 2, &flag);
    EXPECT_EQ(flag, 1);
    // The area is cut to the first column while the list still names both cells, so the second one
    // now lies outside.
    ls_area_none_outside(&t, first, 1 | 1u << 16, row0, 2, &flag);
    EXPECT_EQ(flag, 0);
}

// The first box lies in the top left cell and the second beyond the drawn table. Passing no tables
// is a valid call that answers 0, not an error.
TEST(LsInInnerTables, ABoxInATextCellLiesInTheTable) {
    lstest::SetRun r;
    ASSERT_TRUE(r.ok);
    int32_t found = -1;
    ASSERT_EQ(ls_in_inner_tables(r.tables, 1, ls_pack(120, 120), ls_pack(200, 180), &found), 0u);
    EXPECT_EQ(found, 1);
    ASSERT_EQ(ls_in_inner_tables(r.tables, 1, ls_pack(600, 600), ls_pack(700, 700), &found), 0u);
    EXPECT_EQ(found, 0);
    ASSERT_EQ(ls_in_inner_tables(nullptr, 0, ls_pack(120, 120), ls_pack(200, 180), &found), 0u);
    EXPECT_EQ(found, 0);
}

// An item "Total" in the first cell with three of its characters drawn and
// the last keyword characters unmatched.
struct PolateRun : lstest::SetRun {
    uint32_t marks[8] = {1, 1, 1, 0, 0, 0, 0, 0};
    LsCandidate* item = nullptr;
    // The rate is 3 / num, so three characters count as matched whatever the keyword length. The
    // drawn characters are 20 wide with gaps of 10, which makes 30 pixels for each missing one.
    explicit PolateRun(int32_t num) {
        DocBlock* text = doc.TextBlock(doc.root());
        for (uint16_t k = 0; k < 3; ++k)
            doc.Char(text, nullptr,
                     {static_cast<uint16_t>(150 + 30 * k), 130, static_cast<uint16_t>(170 + 30 * k), 160}, {'T'});
        Hits(total_words[0], {{145, 125, 235, 165}}, 3.0f / static_cast<float>(num), num);
        total_words[0].extracts[0].marks = marks;
        total_words[0].extracts[0].mark_count = num;
        ls_nodeinfo_free(&params, &stats, &table());
        ok = ok && ls_make_nodeinfo(&params, &stats, &table(), infos, 4) == 0 && Items(true) == 0 &&
             table().nodes[1]->item_cand_count == 1;
        // On a failed setup item stays null, so a test has to assert ok before it touches it.
        if (!ok) return;
        item = table().nodes[1]->item_cands[0];
        std::copy(item->extract->area, item->extract->area + 4, item->extract->e_area);
        // Puts the node in the state the interpolation expects: its candidate picked, the node
        // fixed, and mode 1 for a pick made inside a table.
        ls_nodeinfo_add_cell(table().nodes[1], 0);
        table().nodes[1]->state = 1;
        table().nodes[1]->mode = 1;
    }
    // The marks are a member array of this struct and must not be left in the hit when the base
    // class cleans up its words.
    ~PolateRun() { total_words[0].extracts[0].marks = nullptr; }
};

TEST(LsPolateItems, AnAreaInsideItsCellIsReplacedOneReachingFurtherTakesTheNextCell) {
    {
        PolateRun r(5);  // two characters missing: 235 + 2 * 30 stays in the cell
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(ls_polate_items(r.doc.get(), r.tables, 1, r.ns), 0u);
        EXPECT_EQ(r.item->extract->area[2], 295);
        EXPECT_EQ(r.item->subcell_count, 1);
    }
    {
        PolateRun r(8);  // five missing: 235 + 150 reaches into the second column
        ASSERT_TRUE(r.ok);
        // Remembered before the call, because the later check needs the cell the item stood in at
        // first.
        LsCell* own = r.item->subcells[0];
        ASSERT_EQ(ls_polate_items(r.doc.get(), r.tables, 1, r.ns), 0u);
        EXPECT_EQ(r.item->extract->area[2], 385);
        ASSERT_EQ(r.item->subcell_count, 2);
        EXPECT_EQ(r.item->subcells[1], r.table().grid[0][1]->owner);
        // The newly reached cell points to the item's first cell, which itself stays the head of
        // the merged pair. The link must not run the other way.
        EXPECT_EQ(r.item->subcells[1]->merged_into, own);
        EXPECT_EQ(own->merged_into, nullptr);
    }
    {
        PolateRun r(8);
        ASSERT_TRUE(r.ok);
        // With eight keyword characters the area would grow to 385, so an unchanged edge at 235
        // shows that the mode alone keeps the step away.
        r.table().nodes[1]->mode = 4;  // picked by the outer table: left alone
        ASSERT_EQ(ls_polate_items(r.doc.get(), r.tables, 1, r.ns), 0u);
        EXPECT_EQ(r.item->extract->area[2], 235);
    }
}

// ---- The table drivers on a drawn form ----

// The keyword step hands over hits with their extended area; these are
// the bare hits.
template <class Word>
void ExtendedAsFound(Word& w) {
    for (int32_t i = 0; i < w.extract_count; ++i) std::copy(w.extracts[i].area, w.extracts[i].area + 4, w.extracts[i].e_area);
}

// The calls run in the order inner assignment, inner picks, outer table, outer picks,
// interpolation. The outer table reads what the inner one has fixed, so the picks inside the table
// have to be made first.
TEST(LsTableDrivers, InnerAndOuterTablesAssignTheTotalAndItsAmount) {
    lstest::SetRun r;
    ASSERT_TRUE(r.ok);
    r.Hits(r.total_words[0], {{120, 130, 200, 170}});
    r.Hits(r.amount_words[0], {{320, 130, 400, 170}});
    r.Hits(r.tax_words[0], {{120, 230, 170, 270}});
    ExtendedAsFound(r.total_words[0]);
    ExtendedAsFound(r.amount_words[0]);
    ExtendedAsFound(r.tax_words[0]);
    r.infos[2].clique_flag = 1;
    // The driver makes the node records itself, so those from the set-up are released first.
    ls_nodeinfo_free(&r.params, &r.stats, &r.table());
    const int32_t order[1] = {0};
    ASSERT_EQ(ls_innertable(nullptr, r.doc.get(), &r.defs, &r.params, &r.stats, r.tables, 1, order, r.infos, 4,
                            r.sets, nullptr, r.string_infos, r.conv, r.ns, r.parent, r.child, r.links),
              0u);
    ASSERT_EQ(ls_pick_inner(r.tables, 1, order), 0u);
    const LsWork& t = r.table();
    ASSERT_EQ(t.nodes[1]->item_cand_count, 1);
    EXPECT_EQ(t.nodes[1]->state & 1, 1);
    ASSERT_EQ(t.nodes[1]->item_pick_count, 1);
    EXPECT_EQ(t.nodes[1]->item_picks[0]->extract->area[0], 120);
    ASSERT_EQ(t.nodes[2]->data_pick_count, 1);
    EXPECT_EQ(t.nodes[2]->data_picks[0]->extract->area[0], 320);
    LsWork outer{};
    // The outer table starts empty and needs only its node and string counts; ls_outertable fills
    // in the rest.
    ls_work_init(&outer);
    outer.node_count = 4;
    outer.string_total = 3;
    r.infos[1].node_type = 1;  // the total repeats: its amount belongs to the table that took it
    EXPECT_EQ(ls_outertable(nullptr, r.doc.get(), &r.defs, &r.params, &r.stats, r.tables, 1, &outer, r.infos,
                            r.string_infos, 4, 3, r.sets, nullptr, r.conv, r.ns, r.parent, r.child, r.links),
              0u);
    // Node 1 was fixed inside the table: taken over, not assigned again.
    EXPECT_EQ(outer.nodes[1]->state & 2, 2);
    ASSERT_GE(outer.nodes[2]->data_cand_count, 1);
    for (uint16_t k = 0; k < outer.nodes[2]->data_cand_count; ++k)
        EXPECT_TRUE(outer.nodes[2]->data_cands[k]->flags & kLsCandInTable);
    EXPECT_EQ(ls_pick_outer(&outer), 0u);
    EXPECT_EQ(ls_polate_items(r.doc.get(), r.tables, 1, r.ns), 0u);
    // Two calls release the outer table: ls_free for the table's own storage and ls_nodeinfo_free
    // for its node records.
    ls_free(&outer);
    ls_nodeinfo_free(&r.params, &r.stats, &outer);
}

TEST(LsTableDrivers, WithoutInnerTablesTheOuterTableAssignsThePage) {
    lstest::SetRun r;
    ASSERT_TRUE(r.ok);
    // Both hits stand at y 430-470, below the drawn table, and no tables are passed. The
    // candidates must therefore carry neither of the two table flags.
    r.Hits(r.total_words[0], {{120, 430, 200, 470}});
    r.Hits(r.amount_words[0], {{320, 430, 400, 470}});
    ExtendedAsFound(r.total_words[0]);
    ExtendedAsFound(r.amount_words[0]);
    r.infos[2].clique_flag = 1;  // the amount hangs on its item alone
    LsWork outer{};
    ls_work_init(&outer);
    outer.node_count = 4;
    outer.string_total = 3;
    ASSERT_EQ(ls_outertable(nullptr, r.doc.get(), &r.defs, &r.params, &r.stats, nullptr, 0, &outer, r.infos,
                            r.string_infos, 4, 3, r.sets, nullptr, r.conv, r.ns, r.parent, r.child, r.links),
              0u);
    ASSERT_EQ(outer.nodes[1]->item_cand_count, 1);
    EXPECT_EQ(outer.nodes[1]->item_cands[0]->flags & (kLsCandInInner | kLsCandInTable), 0);
    EXPECT_EQ(ls_pick_outer(&outer), 0u);
    ASSERT_EQ(outer.nodes[1]->item_pick_count, 1);
    ASSERT_EQ(outer.nodes[2]->data_pick_count, 1);
    EXPECT_EQ(outer.nodes[2]->data_picks[0]->extract->area[0], 320);
    EXPECT_EQ(outer.nodes[2]->mode, 4);
    ls_free(&outer);
    ls_nodeinfo_free(&r.params, &r.stats, &outer);
}

// ---- Leftover pairing ----

// The total printed just above the table is dropped by the set builders
// (it lies in no cell); the driver's last step re-admits it and pairs it
// with the amount of its open child.
struct LeftoverRun : lstest::SetRun {
    int32_t order[1] = {0};
    // Places the hits and then releases the node records, so that either the driver or Build can
    // make them for the candidates of the test.
    explicit LeftoverRun(const std::vector<Box>& totals, const std::vector<Box>& amounts) {
        Hits(total_words[0], totals);
        Hits(amount_words[0], amounts);
        ExtendedAsFound(total_words[0]);
        ExtendedAsFound(amount_words[0]);
        infos[2].clique_flag = 1;
        ls_nodeinfo_free(&params, &stats, &table());
    }
    uint32_t Inner() {
        return ls_innertable(nullptr, doc.get(), &defs, &params, &stats, tables, 1, order, infos, 4, sets, nullptr,
                             string_infos, conv, ns, parent, child, links);
    }
};

// Through the driver: a total printed just above its amount's cell is
// paired when the amount stands less than 40 pixels below it.
TEST(LsPairLeftovers, ATotalAboveItsAmountIsPairedWithinFortyPixels) {
    // The total ends at y 95. An amount starting at 130 is 35 pixels away and is paired; one
    // starting at 135 is exactly 40 away and is not.
    for (const uint16_t top : {130, 135}) {
        LeftoverRun r({{320, 70, 400, 95}}, {{320, top, 400, 170}});
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.Inner(), 0u);
        const LsWork& t = r.table();
        // The total is re-admitted to its node in both runs, so the distance decides about the
        // pair and not about the candidate.
        ASSERT_EQ(t.nodes[1]->item_cand_count, 1) << top;
        if (top == 135) {
            EXPECT_EQ(t.nodes[1]->item_pick_count, 0);
            EXPECT_EQ(t.nodes[2]->data_pick_count, 0);
            continue;
        }
        ASSERT_EQ(t.nodes[1]->item_pick_count, 1);
        ASSERT_EQ(t.nodes[2]->data_pick_count, 1);
        EXPECT_EQ(t.nodes[1]->item_picks[0]->extract->area[1], 70);
        EXPECT_EQ(t.nodes[2]->data_picks[0]->extract->area[1], 130);
        // A lone pair in a table that no spot node fixed: both nodes are kept
        // out of the later picks.
        for (int k : {1, 2}) {
            EXPECT_EQ(t.nodes[k]->state, kLsNodeFixed) << k;
            EXPECT_EQ(t.nodes[k]->mode, 2) << k;
        }
        EXPECT_FLOAT_EQ(t.nodes[1]->item_picks[0]->belief, 1.0f);
        EXPECT_FLOAT_EQ(t.nodes[2]->data_picks[0]->belief, 1.0f);
        // A later ordinary pick must neither undo the pair nor add a second pick to either node.
        ASSERT_EQ(ls_pick_inner(r.tables, 1, r.order), 0u);
        EXPECT_EQ(t.nodes[1]->item_pick_count, 1);
        EXPECT_EQ(t.nodes[2]->data_pick_count, 1);
    }
}

// The step alone on built sets.
struct LeftoverSets : LeftoverRun {
    using LeftoverRun::LeftoverRun;
    // Makes records, items, data and matrices on request and not in the constructor, so that a
    // test can first change a value they depend on, such as the character height.
    bool Build() {
        LsWork& t = table();
        return ls_make_nodeinfo(&params, &stats, &t, infos, 4) == 0 && Items(true) == 0 && Data(true) == 0 &&
               ls_nodeinfo_link(&params, &stats, &t, 4, links, parent, child) == 0;
    }
    uint32_t Pair(int32_t flag) {
        return ls_pair_leftovers(doc.get(), &params, &stats, nullptr, nullptr, &table(), sets, string_infos, conv, ns,
                                 flag);
    }
};

// A total left of the table pairs with data to its right less than 400
// pixels away; under the flag a lone pair is taken back and both nodes are
// unplaced again.
TEST(LsPairLeftovers, DataToTheRightWithinFourHundredPixelsAndTheFlagTakesALonePairBack) {
    const struct {
        uint16_t gap;
        int32_t flag;
        bool paired;
    } cases[] = {{399, 0, true}, {400, 0, false}, {399, 1, false}};
    for (const auto& c : cases) {
        // The total ends at x 90, so the gap is counted from there. The data is just 8 pixels wide
        // and even at 490-498 stays within the right-hand cell, which ends at 500.
        const uint16_t x1 = static_cast<uint16_t>(90 + c.gap);
        LeftoverSets r({{40, 130, 90, 170}}, {{x1, 130, static_cast<uint16_t>(x1 + 8), 170}});
        ASSERT_TRUE(r.ok);
        ASSERT_TRUE(r.Build());
        LsWork& t = r.table();
        // The total lies left of the table and belongs to no cell, so before the pairing its node
        // is empty while the amount is already in place.
        ASSERT_EQ(t.nodes[1]->item_cand_count, 0);
        ASSERT_EQ(t.nodes[2]->data_cand_count, 1);
        ASSERT_EQ(r.Pair(c.flag), 0u);
        ASSERT_EQ(t.nodes[1]->item_cand_count, 1) << c.gap;
        EXPECT_EQ(t.nodes[1]->item_pick_count, c.paired ? 1 : 0) << c.gap << " " << c.flag;
        EXPECT_EQ(t.nodes[2]->data_pick_count, c.paired ? 1 : 0) << c.gap << " " << c.flag;
        for (int k : {1, 2}) {
            EXPECT_EQ(t.nodes[k]->mode, c.paired ? 2 : 0) << k;
            EXPECT_EQ(t.nodes[k]->state, c.paired ? kLsNodeFixed : 0) << k;
        }
    }
}

// Two totals above the amount: the upper one is refused because the other
// starts below it in the same columns; the lower one takes the amount.
TEST(LsPairLeftovers, AnotherFreeItemBelowInTheSameColumnsRefusesThePair) {
    // The totals end at 92 and 99, which is 38 and 31 pixels above the amount. Both are within the
    // 40 allowed, so distance alone would not refuse the upper one.
    LeftoverSets r({{320, 80, 400, 92}, {330, 93, 390, 99}}, {{320, 130, 400, 170}});
    ASSERT_TRUE(r.ok);
    r.stats.char_height = 8;  // small print: both hits are tall enough
    ASSERT_TRUE(r.Build());
    ASSERT_EQ(r.Pair(0), 0u);
    const LsWork& t = r.table();
    ASSERT_EQ(t.nodes[1]->item_cand_count, 2);
    ASSERT_EQ(t.nodes[1]->item_pick_count, 1);
    EXPECT_EQ(t.nodes[1]->item_picks[0]->extract->area[1], 93);
    ASSERT_EQ(t.nodes[2]->data_pick_count, 1);
}

// Dropped data candidates that overlap an item rejoin their own node once,
// still flagged; a dropped one elsewhere and an active one stay as they are.
TEST(LsAttachDataMatches, DroppedDataOverlappingAnItemRejoinsItsNodeOnce) {
    // Both items overlap the first data box at 250-350, which gives the step two occasions to add
    // it. The second box, at 500-600, touches neither item. The third overlaps but carries no
    // flag, so it was never dropped.
    Tree t({-1, 0, 1});
    LsCandidate* item = t.Add(1, false, {100, 100, 300, 140});
    t.Add(1, false, {120, 110, 320, 150});
    LsExtract e[3]{};
    LsCandidate d[3]{};
    const Box areas[3] = {{250, 100, 350, 140}, {500, 100, 600, 140}, {260, 100, 340, 140}};
    for (int k = 0; k < 3; ++k) {
        std::copy(areas[k].begin(), areas[k].end(), e[k].area);
        d[k].extract = &e[k];
        // The node pointer is left empty, so node_no is what tells the step which node the data
        // belongs to; the pointer is set when the data rejoins.
        d[k].node_no = 2;
        d[k].flags = k == 2 ? 0 : kLsCandConflict;
    }
    LsCandidate* data[3] = {&d[0], &d[1], &d[2]};
    t.table.data = data;
    t.table.data_count = 3;
    ASSERT_EQ(ls_attach_data_matches(&t.table, item), 0u);
    // Run after the single call on purpose: the first data candidate is already in its node and
    // must not be entered again.
    ASSERT_EQ(ls_attach_all_data_matches(&t.table), 0u);
    ASSERT_EQ(t.w(2)->data_cand_count, 1);
    EXPECT_EQ(t.w(2)->data_cands[0], &d[0]);
    EXPECT_EQ(d[0].node, t.w(2));
    EXPECT_EQ(d[0].flags, kLsCandConflict);
    // The data list is a local array and is detached before the tree is destroyed.
    t.table.data = nullptr;
    t.table.data_count = 0;
}

// The table has no node records and nearly all other arguments are null, so the check has to come
// before they are used.
TEST(LsPairLeftovers, NoNodeRecordsIsAMissingRecord) {
    LsParams p{};
    ls_make_params(&p);
    LsWork t{};
    EXPECT_EQ(ls_pair_leftovers(nullptr, &p, nullptr, nullptr, nullptr, &t, nullptr, nullptr, nullptr, nullptr, 0),
              kLsMissing);
}

// ---- The first-generation run ----

// The run after the keyword step on the drawn table, with the keyword sets
// as the keyword step leaves them: the total and its amount side by side.
struct MainRun : lstest::SetRun {
    DocPageImage page{400, {0, 0, 1000, 1000}, nullptr, 0};
    LogicalTree** trees = nullptr;
    int32_t tree_count = 0;
    MainRun() {
        Hits(total_words[0], {{120, 130, 200, 170}});
        Hits(amount_words[0], {{320, 130, 400, 170}});
        ExtendedAsFound(total_words[0]);
        ExtendedAsFound(amount_words[0]);
        infos[2].clique_flag = 1;
        // The definition's node id and the attribute of the node record are set to the same value,
        // 10 to 13 for the nodes 0 to 3. This gives both descriptions of a node a common key.
        for (int i = 0; i < 4; ++i) nodes[static_cast<size_t>(i)].id = infos[i].attr = static_cast<uint16_t>(10 + i);
    }
    // Frees the trees the run has handed over. When no run was made, it passes a null list with
    // the count 0.
    ~MainRun() { yobl_ocr_free_logical_tree(trees, tree_count); }
    // Collects pointers into this struct and copies none of the data, so the input may be used
    // only while the MainRun lives.
    LsMainInput Input() {
        LsMainInput in{};
        in.page = &page;
        in.doc = doc.get();
        in.defs = &defs;
        in.params = &params;
        in.stats = &stats;
        in.sets = sets;
        in.class_count = 2;
        in.node_count = 4;
        in.string_total = 3;
        in.parent_index = parent;
        in.child_index = child;
        in.link_count = links;
        in.infos = infos;
        in.string_infos = string_infos;
        in.conv_no = conv;
        in.node_strings = ns;
        return in;
    }
    // Searches the first tree by node number and returns null if the node was not built. A tree
    // must exist, so check tree_count before calling it.
    const LogicalNode* Node(int node_no) const {
        for (int32_t i = 0; i < trees[0]->node_count; ++i)
            if (trees[0]->nodes[i]->node_id == node_no) return trees[0]->nodes[i];
        return nullptr;
    }
};

// Every step after the keyword step, from set building to the table-less
// steps: one tree with the total's label and its amount.
TEST(LsMain, TheRunBuildsTheTreeWithTheTotalAndItsAmount) {
    MainRun r;
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(ls_main_steps(r.Input(), &r.trees, &r.tree_count), 0u);
    ASSERT_EQ(r.tree_count, 1);
    ASSERT_NE(r.trees[0], nullptr);
    const LogicalNode* total = r.Node(1);
    const LogicalNode* amount = r.Node(2);
    ASSERT_NE(total, nullptr);
    ASSERT_NE(amount, nullptr);
    ASSERT_EQ(total->connected_count, 1);
    EXPECT_EQ(total->connected[0]->box.x1, 120);
    EXPECT_EQ(total->connected[0]->box.y1, 130);
    // Data location gives the amount the whole cell it stands in.
    ASSERT_EQ(amount->connected_count, 1);
    const LogicalString* a = amount->connected[0];
    EXPECT_EQ(a->box.x1, 300);
    EXPECT_EQ(a->box.y1, 100);
    EXPECT_EQ(a->box.x2, 500);
    EXPECT_EQ(a->box.y2, 200);
    EXPECT_EQ(amount->parent, total);
    const LogicalNode* tax = r.Node(3);
    // The tax keyword has no hit. The node may be missing or stand in the tree without a cell;
    // both count as not found.
    EXPECT_TRUE(!tax || tax->connected_count == 0);
}

// A page without tables: the outer table makes the root, the table-less
// steps still run, and the total and its amount are found on the page.
TEST(LsMain, APageWithoutTablesIsRecognisedFromTheOuterTable) {
    MainRun r;
    ASSERT_TRUE(r.ok);
    lstest::Doc page;
    LsMainInput in = r.Input();
    // Only the document is exchanged. The keyword hits are those of the table run, so a different
    // result comes from the missing table alone.
    in.doc = page.get();
    ASSERT_EQ(ls_main_steps(in, &r.trees, &r.tree_count), 0u);
    ASSERT_EQ(r.tree_count, 1);
    const LogicalNode* total = r.Node(1);
    const LogicalNode* amount = r.Node(2);
    ASSERT_NE(total, nullptr);
    ASSERT_NE(amount, nullptr);
    ASSERT_EQ(total->connected_count, 1);
    EXPECT_EQ(total->connected[0]->box.x1, 120);
    ASSERT_EQ(amount->connected_count, 1);
    // Without a cell to take over, the amount keeps its own left edge at 320; in the drawn table
    // it became 300.
    EXPECT_EQ(amount->connected[0]->box.x1, 320);
}

// The data areas set from the tables: a lone pair's data in a one-cell
// table takes that cell; data placed as a pair (mode 16) takes the cells it
// spans; data picked in the ordinary way keeps its area.
TEST(LsMainSetAreas, LonePairsAndPairedDataTakeTheirCells) {
    const struct {
        int16_t mode;
        int16_t cells;
        int16_t x1, x2, flag;
    } cases[] = {{2, 1, 100, 200, 1}, {16, 2, 100, 400, 1}, {1, 2, 120, 180, 0}};
    // The picked data spans 120-180 and the two cells 100-200 and 300-400. Mode 2 with one cell
    // gives 100-200, mode 16 with two gives their union 100-400, and mode 1 keeps 120-180 with
    // area_kind 0.
    for (const auto& c : cases) {
        Tree t({-1, 0, 1});
        // The tree node below is made with the same 12, which is how the data node and its place
        // in the tree are matched.
        t.infos[2].attr = 12;
        DocNode doc_cells[2]{};
        doc_cells[0].box = {100, 50, 200, 90};
        doc_cells[1].box = {300, 50, 400, 90};
        LsCell subs[2]{};
        LsCell* spans[2] = {&subs[0], &subs[1]};
        for (int k = 0; k < 2; ++k) subs[k].doc_cell = &doc_cells[k];
        LsCandidate* d = t.Add(2, true, {120, 60, 180, 80});
        d->subcells = spans;
        d->subcell_count = static_cast<uint16_t>(c.cells);
        ASSERT_EQ(ls_nodeinfo_add_item(t.w(2), 0), 0u);
        t.w(2)->mode = c.mode;
        t.table.cell_total = c.cells;
        lstest::Tree tree;
        LogicalNode* root = tree.Node(nullptr, 0, 0);
        LogicalString* cell = tree.Cell(tree.Node(root, 1, 12), 120, 60, 180, 80);
        ASSERT_EQ(ls_main_set_areas(&t.table, 1, 3, tree.get()), 0u);
        EXPECT_EQ(cell->box.x1, c.x1) << c.mode;
        EXPECT_EQ(cell->box.x2, c.x2) << c.mode;
        EXPECT_EQ(cell->area_kind, c.flag) << c.mode;
        if (c.flag) {
            ASSERT_EQ(cell->cell_count, c.mode == 2 ? 1 : 2);
            EXPECT_EQ(cell->cells[0], &doc_cells[0]);
        }
        // The cell list is a local array, so the candidate lets go of it before the tree is torn
        // down.
        d->subcells = nullptr;
        d->subcell_count = 0;
    }
}

// Through the export as a caller binds it: the keyword sets of the
// definition are made, and the run stops at the booking height, as no
// character of the document carries a confidence, leaving no tree; bad
// arguments are refused first.
TEST(LsMain, TheExportRunsTheFirstGeneration) {
    MainRun r;
    ASSERT_TRUE(r.ok);
    // Both outputs start with values other than empty, so the null and the 0 below show that the
    // export resets them even when the run fails.
    void* trees = &r;
    int32_t count = 7;
    EXPECT_EQ(yobl_ocr_recognize_logical_tree(&r.page, nullptr, r.doc.get(), &trees, &count, &r.defs), kLsMissing);
    EXPECT_EQ(trees, nullptr);
    EXPECT_EQ(count, 0);
    // The next three calls leave out the document, the definition and the output pointer in turn.
    EXPECT_EQ(yobl_ocr_recognize_logical_tree(&r.page, nullptr, nullptr, &trees, &count, &r.defs), kLsMissing);
    EXPECT_EQ(yobl_ocr_recognize_logical_tree(&r.page, nullptr, r.doc.get(), &trees, &count, nullptr), kLsMissing);
    EXPECT_EQ(yobl_ocr_recognize_logical_tree(&r.page, nullptr, r.doc.get(), nullptr, &count, &r.defs), kLsMissing);
}

// ---- Data-area refinement ----

// A row of characters 10 pixels wide: item characters first, then data.
struct Row {
    std::vector<DocChar> chars;
    std::vector<DocChar*> list;
    std::vector<uint16_t> flags;
    // A row has one character more than it has gaps. The first starts at x 100, and each next one
    // 10 pixels plus the gap further on. The first items characters are flagged 1, the others 2.
    // The characters are allocated up front, so the pointers in list stay valid.
    Row(int items, const std::vector<int>& gaps) : chars(gaps.size() + 1) {
        int x = 100;
        for (size_t k = 0; k < chars.size(); ++k) {
            chars[k].box = {static_cast<uint16_t>(x), 100, static_cast<uint16_t>(x + 10), 130};
            x += 10 + (k < gaps.size() ? gaps[k] : 0);
            list.push_back(&chars[k]);
            flags.push_back(static_cast<int>(k) < items ? 1 : 2);
        }
    }
    // The boundary: the last character of the item box.
    int Split(uint16_t* data_box = nullptr) {
        // Both boxes cover the whole row and so overlap fully, which makes the split search for a
        // boundary.
        uint16_t ib[4] = {0, 0, 1000, 1000}, db[4] = {0, 0, 1000, 1000};
        if (ls_split_item_data(&DefaultParams(), nullptr, list.data(), static_cast<int32_t>(list.size()),
                               flags.data(), ib, db))
            return -2;
        if (data_box) std::copy(db, db + 4, data_box);
        // Turns the item's new right edge back into an index. The result is -1 if no character
        // ends there and -2 if the split itself failed.
        for (size_t k = 0; k < chars.size(); ++k)
            if (chars[k].box.x2 == ib[2]) return static_cast<int>(k);
        return -1;
    }
};

TEST(LsSplitItemData, TheItemsLastCharacterWinsUnlessAWideGapStandsInTheWindow) {
    const std::vector<int> even(6, 4);
    uint16_t db[4];
    // Seven characters at a pitch of 14, three of them flagged as item: the boundary is index 2,
    // and the data box runs from the fourth character at 142 to the end of the seventh at 194.
    EXPECT_EQ(Row(3, even).Split(db), 2);
    EXPECT_EQ(db[0], 100 + 3 * 14);
    EXPECT_EQ(db[2], 100 + 6 * 14 + 10);
    // Gaps below 20 pixels do not move the boundary; a gap of 40 after the
    // fifth character does.
    EXPECT_EQ(Row(3, {2, 9, 3, 18, 1, 7}).Split(), 2);
    EXPECT_EQ(Row(3, {4, 4, 5, 4, 40, 4}).Split(), 4);
    // Uniform measured colour splits as no colour at all; a colour change
    // after the first data character is followed.
    Row coloured(3, even);
    for (DocChar& c : coloured.chars) c.text_color.valid = 1;
    EXPECT_EQ(coloured.Split(), 2);
    // The colour changes between the indices 3 and 4, so the boundary moves from 2 to 3 and the
    // first character flagged as data goes to the item.
    for (size_t k = 4; k < coloured.chars.size(); ++k) coloured.chars[k].text_color.measured.red = 255;
    EXPECT_EQ(coloured.Split(), 3);
}

// An item and its data found over each other in one row: the refinement
// splits the row after the item's last character; another placement mode
// leaves both boxes.
TEST(LsRefineDataAreas, AnItemAndItsDataInOneRowAreSplitAtTheItemsEnd) {
    // The characters stand at 100, 114 and so on up to 184. The item box 100-152 ends with the
    // fourth character, at 142-152, which the data box also covers. In mode 1 the data is cut to
    // the fifth to seventh characters, 156-194.
    for (const int32_t mode : {1, 4}) {
        Tree t({-1, 0, 1});
        // The attributes 11 and 12 match those given to the tree nodes below, so that each pick
        // finds its cell in the tree.
        t.infos[1].attr = 11;
        t.infos[2].attr = 12;
        DocBlock block{};
        DocChar chars[7]{};
        DocChar* list[7];
        for (int k = 0; k < 7; ++k) {
            chars[k].block = &block;
            chars[k].box = {static_cast<uint16_t>(100 + 14 * k), 100, static_cast<uint16_t>(110 + 14 * k), 130};
            list[k] = &chars[k];
        }
        DocStructure doc{};
        doc.chars = list;
        doc.char_count = 7;
        uint32_t marks[3] = {1, 1, 1};
        LsCandidate* item = t.Add(1, false, {100, 100, 152, 130});
        item->extract->marks = marks;
        item->extract->mark_count = 3;
        t.Add(2, true, {142, 100, 200, 130});
        ASSERT_TRUE(t.Link());
        ASSERT_EQ(ls_nodeinfo_add_cell(t.w(1), 0), 0u);
        ASSERT_EQ(ls_nodeinfo_add_item(t.w(2), 0), 0u);
        // Both nodes are in mode 1. The step gets the mode to treat as an argument, so the run
        // with 4 finds nothing to refine.
        t.w(1)->mode = t.w(2)->mode = 1;
        lstest::Tree tree;
        LogicalNode* root = tree.Node(nullptr, 0, 0);
        LogicalNode* total = tree.Node(root, 0, 11);
        LogicalString* item_cell = tree.Cell(total, 100, 100, 152, 130);
        LogicalString* data_cell = tree.Cell(tree.Node(total, 1, 12), 142, 100, 200, 130);
        ASSERT_EQ(ls_refine_data_areas(&t.params, &t.stats, &t.table, 3, tree.get(), nullptr, &doc, mode), 0u);
        EXPECT_EQ(item_cell->box.x2, 152) << mode;
        EXPECT_EQ(data_cell->box.x1, mode == 1 ? 156 : 142) << mode;
        EXPECT_EQ(data_cell->box.x2, mode == 1 ? 194 : 200) << mode;
    }
}

TEST(LsSplitItemData, SeparateBoxesStayAndMoreThanTwoThousandCharactersStopTheSearch) {
    Row r(3, std::vector<int>(6, 4));
    uint16_t ib[4] = {0, 0, 10, 10}, db[4] = {20, 20, 30, 30};
    // The boxes do not overlap, so there is nothing to share out and both come back as they were.
    ASSERT_EQ(ls_split_item_data(&DefaultParams(), nullptr, r.list.data(), 7, r.flags.data(), ib, db), 0u);
    EXPECT_EQ(ib[2], 10);
    EXPECT_EQ(db[0], 20);
    // The list really holds seven characters, so the limit has to be checked before any of them is
    // read.
    EXPECT_EQ(ls_split_item_data(&DefaultParams(), nullptr, r.list.data(), 2001, r.flags.data(), ib, db), 1u);
}

TEST(LsMarkItemTail, ThePositionsAfterTheLastMatchedOneBecomeItem) {
    Row r(2, std::vector<int>(5, 4));
    for (uint16_t& f : r.flags) f = 0;
    r.flags[0] = r.flags[1] = 1;
    // Two of the four keyword characters are matched, and the last two are not. The two characters
    // behind the last matched one are therefore counted as the item's, which makes four in all and
    // leaves the characters 4 and 5 unmarked.
    uint32_t marks[4] = {1, 1, 0, 0};
    LsExtract e{};
    e.marks = marks;
    e.mark_count = 4;
    LsCandidate item{};
    item.extract = &e;
    int32_t all = -1;
    ASSERT_EQ(ls_mark_item_tail(r.list.data(), 6, r.flags.data(), &item, &all), 0u);
    EXPECT_EQ(r.flags, (std::vector<uint16_t>{1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(all, 0);
    for (uint32_t& m : marks) m = 0;
    // Without a single matched position there is no place to count from, and the step reports a
    // missing record.
    EXPECT_EQ(ls_mark_item_tail(r.list.data(), 6, r.flags.data(), &item, &all), kLsMissing);
}

// Two data nodes side by side, the first listing the second as its fore
// node: an open area of the first that runs into the second is cut back.
TEST(LsTrimWildcardAreas, ALeadingOrTrailingWildCardIsCutAtTheNeighbourBothEndsAreKept) {
    const struct {
        const char* text;
        int16_t x1, x2;
    } cases[] = {{"*yen", 399, 300}, {"yen*", 100, 249}, {"*yen*", 100, 300}};
    // The first area is 100-300 and its neighbour 250-400. The side of the wildcard decides which
    // edge may move: with "yen*" the right edge goes back to 249, one pixel before the neighbour.
    // With wildcards at both ends neither edge moves.
    for (const auto& c : cases) {
        Tree t({-1, 0, 0});
        LsPatternPiece piece{const_cast<char*>(c.text), nullptr, 0, nullptr, 0, 0, 0};
        LsPatternDef pattern{&piece, 1};
        LsStringDef string{};
        string.patterns = &pattern;
        string.pattern_count = 1;
        LsNodeDef def{};
        def.strings = &string;
        def.string_count = 1;
        LsStringInfo si{};
        // Node 1 names node 2 as its fore node, and this entry is what makes the step compare
        // their areas.
        LsNodeInfo* fore = &t.infos[2];
        t.infos[1].def = &def;
        t.infos[1].fores = &fore;
        t.infos[1].fore_count = 1;
        t.infos[1].attr = 11;
        t.infos[2].attr = 12;
        LsCandidate* a = t.Add(1, true, {100, 100, 300, 130});
        a->string_info = &si;
        t.Add(2, true, {250, 100, 400, 130});
        for (int k : {1, 2}) {
            ASSERT_EQ(ls_nodeinfo_add_item(t.w(k), 0), 0u);
            t.w(k)->mode = 1;
        }
        lstest::Tree tree;
        LogicalNode* root = tree.Node(nullptr, 0, 0);
        LogicalString* first = tree.Cell(tree.Node(root, 1, 11), 100, 100, 300, 130);
        tree.Cell(tree.Node(root, 1, 12), 250, 100, 400, 130);
        ASSERT_EQ(ls_trim_wildcard_areas(&t.table, 3, tree.get(), nullptr, 1), 0u);
        EXPECT_EQ(first->box.x1, c.x1) << c.text;
        EXPECT_EQ(first->box.x2, c.x2) << c.text;
        // Another placement mode leaves the areas alone.
        first->box.x1 = 100;
        first->box.x2 = 300;
        ASSERT_EQ(ls_trim_wildcard_areas(&t.table, 3, tree.get(), nullptr, 4), 0u);
        EXPECT_EQ(first->box.x1, 100);
        EXPECT_EQ(first->box.x2, 300);
    }
}

}  // namespace
