// List data location on drawn list tables: a header row of item labels
// above rows of data, with the item picks of the table steps on the grid
// made by the real sub-cell and corner-matrix steps.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsDataLocation2.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"
#include "ocr/logstructure/tests/LsTestDoc.h"
#include "ocr/logstructure/tests/LsTestForms.h"
#include "ocr/logstructure/tests/LsTestList2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <tuple>
#include <vector>

namespace {

// ASSERT_NE returns from this helper only, not from the test that called it. A test that goes on
// to dereference the same cell therefore still needs its own null check in its body.
void ExpectCellBox(const LogicalString* c, int x1, int y1, int x2, int y2, const char* what) {
    ASSERT_NE(c, nullptr) << what;
    EXPECT_EQ(c->box.x1, x1) << what;
    EXPECT_EQ(c->box.y1, y1) << what;
    EXPECT_EQ(c->box.x2, x2) << what;
    EXPECT_EQ(c->box.y2, y2) << what;
}

TEST(LsListData, HeaderItemsGetTheColumnsUnderThemDownToTheEndOfTheList) {
    // The values are the y borders of the rows: five borders make four rows, and row 0 from 100 to
    // 140 holds the labels. The column borders are 100, 250, 400 and 550, as the expected boxes
    // show.
    lstest::ListForm f({100, 140, 180, 220, 260});
    ASSERT_TRUE(f.ok);
    f.Headers();
    ASSERT_EQ(f.Run(), 0u);
    // Header items are the even nodes 2, 4 and 6, and the data node of each is the next odd one,
    // so Cell(3) is the data of item 2. Each box starts at 140, under the header row, and runs to
    // the last border at 260.
    ExpectCellBox(f.Cell(3), 100, 140, 250, 260, "Item");
    ExpectCellBox(f.Cell(5), 250, 140, 400, 260, "Qty");
    ExpectCellBox(f.Cell(7), 400, 140, 550, 260, "Price");
    EXPECT_EQ(f.Cell(5)->area_kind, 1);
    ASSERT_EQ(f.Cell(5)->owner_count, 1);
    EXPECT_EQ(f.Cell(5)->owners[0], f.nodes[5]);
}

TEST(LsListData, NoListWithoutARepeatingNodeOrAStrongEnoughBand) {
    lstest::ListForm plain({100, 140, 180, 220, 260});
    ASSERT_TRUE(plain.ok);
    plain.Headers();
    // This is the only change from the form of the first test, which does get its cells, so the
    // missing cell comes from node 1 alone.
    plain.nodes[1]->attribute = 0;
    ASSERT_EQ(plain.Run(), 0u);
    EXPECT_EQ(plain.Cell(5), nullptr);

    lstest::ListForm two({100, 140, 180, 220, 260});
    ASSERT_TRUE(two.ok);
    two.Header(2, 0);
    two.Header(4, 1);  // a fall of 2, below the band step of 3
    // The fields start at 9 so that the zeros checked below prove that the call wrote them, and
    // are not just left over from initialisation.
    LsListRange range{9, 9, 9, 9};
    ASSERT_EQ(fu_list_data_range(&two.t0(), two.doc.get(), two.tree.get(), &two.params, &two.stats, &range), 0u);
    EXPECT_EQ(range.row_end, 0);
    EXPECT_EQ(range.col_end, 0);
    EXPECT_EQ(two.Cell(3), nullptr);
}

TEST(LsListData, ATallDataRowIsCutAboveTheTextAfterAWhiteGap) {
    lstest::ListForm f({100, 140, 400});
    ASSERT_TRUE(f.ok);
    f.Headers();
    DocBlock* b = f.doc.TextBlock(f.doc.root());
    // Both characters stand in the first column, yet the box checked is that of Qty in the second:
    // the cut is made for the row as a whole. The gap runs from 170 to 300, and the cut at 290
    // falls 10 above the second character.
    f.doc.Char(b, nullptr, {120, 150, 135, 170}, {'1'});
    f.doc.Char(b, nullptr, {120, 300, 135, 320}, {'2'});  // after a gap of 130 > 5 x 20
    ASSERT_EQ(f.Run(), 0u);
    ExpectCellBox(f.Cell(5), 250, 140, 400, 290, "Qty");
}

TEST(LsListData, AnItemBelowTheListEndsItAndTakesTheDataBesideIt) {
    lstest::ListForm f({100, 140, 180, 220, 260});
    ASSERT_TRUE(f.ok);
    f.Headers();
    // "Total" in row 3, column 1; a hit of its data overlaps its cell, one beside it.
    f.Cand(8, false, 3, 1, {260, 225, 320, 255});
    // The second argument is the index of the candidate that becomes the item's pick; 0 is the one
    // just added, the first of node 8.
    ls_nodeinfo_add_cell(f.w(8), 0);
    f.tree.Cell(f.nodes[8], 260, 225, 320, 255);
    // This hit spans x 300 to 390 and so overlaps Total's 260 to 320, while the next one starts at
    // 410 in the following column. Only the second may supply the data.
    f.Cand(9, true, 3, 1, {300, 225, 390, 255});
    f.Cand(9, true, 3, 2, {410, 225, 500, 255});
    ASSERT_EQ(f.Run(), 0u);
    // Row 3 begins at 220, so Total's row is taken off the list and the Qty column stops there
    // instead of at 260.
    ExpectCellBox(f.Cell(5), 250, 140, 400, 220, "Qty ends above Total");
    ExpectCellBox(f.Cell(9), 400, 220, 550, 260, "Total's data spans its cell");
    EXPECT_EQ(f.Cell(9)->area_kind, 1);
    // The hit on Total's own cell was dropped: the data came from the one beside it.
    ASSERT_EQ(f.Cell(9)->cell_count, 1);
    EXPECT_EQ(f.Cell(9)->cells[0], f.t0().grid[3][2]->owner->doc_cell);
}

TEST(LsListData, AnItemBelowTheListTakesDataOfItsRowOrTheRestOfTheRow) {
    // kind 2: the only hit lies in Total's row beside it, clear of its cell's
    // height; kind 4: without any hit the data gets the rest of the row.
    for (bool hit : {true, false}) {
        lstest::ListForm f({100, 140, 180, 220, 260});
        ASSERT_TRUE(f.ok);
        f.Headers();
        f.Cand(8, false, 3, 1, {260, 225, 320, 250});
        ls_nodeinfo_add_cell(f.w(8), 0);
        f.tree.Cell(f.nodes[8], 260, 225, 320, 250);
        // The hit starts at 252, below Total's bottom at 250, but still ends inside row 3, which
        // runs from 220 to 260. Matching by the label's height would miss it; matching by the
        // table row finds it.
        if (hit) f.Cand(9, true, 3, 2, {410, 252, 500, 258});
        ASSERT_EQ(f.Run(), 0u) << hit;
        // Both cases give the same box, so the box cannot tell which way it was found. The cell
        // count below does: 1 with a hit, 0 for the rest of the row.
        ExpectCellBox(f.Cell(9), 400, 220, 550, 260, hit ? "from the hit" : "the rest of the row");
        ASSERT_NE(f.Cell(9), nullptr);
        EXPECT_EQ(f.Cell(9)->cell_count, hit ? 1 : 0) << hit;
        if (hit) {
            EXPECT_EQ(f.Cell(9)->cells[0], f.t0().grid[3][2]->owner->doc_cell);
        }
    }
}

TEST(LsListData, AHeaderItemsDataNodeWithTwoCellsStopsTheStep) {
    lstest::ListForm f({100, 140, 180, 220, 260});
    ASSERT_TRUE(f.ok);
    f.Headers();
    LogicalNode* qty = f.nodes[5];
    LogicalString** cells = nullptr;
    int32_t count = 0;
    // The final 2 asks for a candidate of two strings. They are then linked as the node's
    // connected ones, so Qty enters the run with two cells where the step can work with one at
    // most.
    ASSERT_EQ(ls_make_tree_append(f.tree.get(), &qty->candidates, &qty->candidate_count, &cells, &count, 2), 0u);
    qty->connected = cells;
    qty->connected_count = count;
    ASSERT_EQ(count, 2);
    EXPECT_EQ(f.Run(), kLsMissing);
}

// Lists of random heights with header items in random columns (two may
// share one), items below them and characters in the data rows: the cells
// written stay inside the table.
TEST(LsListData, RandomListsStayInTheTable) {
    std::mt19937 rng(129);
    // The seed is fixed and mt19937's sequence is set by the standard, so a plain remainder gives
    // the same lists on every platform; the library's distributions would not promise that. n must
    // be at least 1, since 0 would divide by zero.
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 100; ++round) {
        std::vector<uint16_t> ys{100};
        const int rows = 2 + pick(6);
        // There are 2 to 7 rows, each 20 to 219 high, so the lowest border is at most 100 + 7 x
        // 219 = 1633, well within 16 bits.
        for (int i = 0; i < rows; ++i) ys.push_back(static_cast<uint16_t>(ys.back() + 20 + pick(200)));
        lstest::ListForm f(ys);
        ASSERT_TRUE(f.ok);
        const int headers[3] = {2, 4, 6};
        for (int h : headers) {
            const int c = pick(3);
            f.Cand(h, false, 0, c, {static_cast<uint16_t>(110 + 150 * c + pick(40)), 105, static_cast<uint16_t>(200 + 150 * c), 130});
            // The candidate just added is the last one, hence count - 1.
            ls_nodeinfo_add_cell(f.w(h), f.w(h)->item_cand_count - 1);
            // Three times in four the item gets 0x11; otherwise it gets a random state from 0 to
            // 0x1F, so lists with too few usable headers occur too.
            f.w(h)->state = static_cast<int16_t>(pick(4) ? 0x11 : pick(0x20));
        }
        if (pick(2)) {
            // rows is at least 2, so the argument of pick is at least 1, and r runs from 1 to rows
            // - 1: the item never lands in the header row. Its box ends 17 below the row's top,
            // which fits even the lowest row of 20.
            const int r = 1 + pick(rows - 1), c = pick(3);
            const uint16_t y = static_cast<uint16_t>(ys[static_cast<size_t>(r)] + 2);
            f.Cand(8, false, r, c, {static_cast<uint16_t>(110 + 150 * c), y, static_cast<uint16_t>(160 + 150 * c), static_cast<uint16_t>(y + 15)});
            ls_nodeinfo_add_cell(f.w(8), 0);
            f.tree.Cell(f.nodes[8], static_cast<int16_t>(110 + 150 * c), static_cast<int16_t>(y),
                        static_cast<int16_t>(160 + 150 * c), static_cast<int16_t>(y + 15));
            // The data hit's column is drawn independently of the item's, so it may lie left of
            // the item, in the same cell or to its right.
            const int dc = pick(3);
            f.Cand(9, true, r, dc, {static_cast<uint16_t>(120 + 150 * dc), y, static_cast<uint16_t>(200 + 150 * dc), static_cast<uint16_t>(y + 15)});
        }
        DocBlock* b = f.doc.TextBlock(f.doc.root());
        for (int k = pick(30); k > 0; --k) {
            // The shortest table ends at 140, so the range for y is at least 30. Characters may
            // stick out of the table: x reaches 549 with a width of up to 24, which ends at 573,
            // past the right border at 550. The cells must stay inside all the same.
            const uint16_t x = static_cast<uint16_t>(100 + pick(450)), y = static_cast<uint16_t>(100 + pick(ys.back() - 110));
            f.doc.Char(b, nullptr, {x, y, static_cast<uint16_t>(x + 5 + pick(20)), static_cast<uint16_t>(y + 5 + pick(30))}, {'9'});
        }
        const uint32_t r = f.Run();
        EXPECT_TRUE(r == 0u || r == kLsMissing) << round;
        // The strings are checked even when the run stopped with kLsMissing, so whatever was
        // written before the stop has to lie in the table as well.
        for (int32_t i = 0; i < f.tree.get()->string_count; ++i) {
            const LogicalString* c = f.tree.get()->strings[i];
            if (c->box.x1 == 0xFFFF && c->box.x2 == 0xFFFF) continue;  // a data cell below the list without a hit
            EXPECT_TRUE(c->box.x1 >= 100 && c->box.x2 <= 550 && c->box.y1 >= 100 && c->box.y2 <= ys.back()) << round;
        }
    }
}

// ---- List tables of the second generation ----

using lstest::ListForm2;

TEST(LsListData2, HeaderItemsGetOneCellStringOverTheirColumnsOfTheDataRows) {
    ListForm2 f({100, 140, 180, 220, 260, 300, 340});
    ASSERT_TRUE(f.ok);
    f.Headers();
    ASSERT_EQ(f.Run(), 0u);
    ExpectCellBox(f.First(3), 100, 140, 250, 340, "Item");
    ExpectCellBox(f.First(5), 250, 140, 400, 340, "Qty");
    ExpectCellBox(f.First(7), 400, 140, 550, 340, "Price");
    for (int n : {3, 5, 7}) {
        EXPECT_EQ(f.First(n)->area_kind, kLogicalAreaCell);
        ASSERT_EQ(f.First(n)->owner_count, 1);
        EXPECT_EQ(f.First(n)->owners[0], f.nodes[static_cast<size_t>(n)]);
        // Five data rows still make a single candidate: the string covers the whole column, not
        // one cell per row.
        EXPECT_EQ(f.nodes[static_cast<size_t>(n)]->candidate_count, 1u);
    }
}

TEST(LsListData2, NoBlockWithoutARiseAndFallOfThreeMembers) {
    ListForm2 f({100, 140, 180, 220, 260});
    ASSERT_TRUE(f.ok);
    f.Header(2, 0);
    f.Header(4, 1);  // a fall of 2, below the band step of 3
    LsListRange block{9, 9, 9, 9};
    ASSERT_EQ(ls_list_block2(&f.t0(), f.doc.get(), f.tree.get(), &f.conv, &block, nullptr), 0u);
    EXPECT_EQ(block.row_end, 0);
    EXPECT_EQ(block.col_end, 0);
    ASSERT_EQ(f.Run(), 0u);
    EXPECT_EQ(f.tree.get()->string_count, 0);

    ListForm2 open({100, 140, 180, 220, 260});
    ASSERT_TRUE(open.ok);
    open.Headers();
    // With the middle header out, two of the three members are left, too few for a block, so the
    // other two items get no string either.
    open.cnode_list[4]->state.state = 0x18;  // decided otherwise: not a member
    ASSERT_EQ(open.Run(), 0u);
    EXPECT_EQ(open.tree.get()->string_count, 0);
}

TEST(LsListData2, AGivenAreaMatchingTheBlockGivesTheStringItsBox) {
    ListForm2 f({100, 140, 180, 220, 260});
    ASSERT_TRUE(f.ok);
    f.Headers();
    // The box differs from the Qty column of the block (250, 140, 400, 260) by at most 2 on a
    // side. It counts as a match, and the string keeps these values rather than the grid's.
    f.Cand(5, 1, 1, {252, 141, 398, 258}, 2);
    ASSERT_EQ(f.Run(), 0u);
    ExpectCellBox(f.First(5), 252, 141, 398, 258, "Qty's given area");
    EXPECT_EQ(f.First(5)->area_kind, kLogicalAreaUndefined);
    ExpectCellBox(f.First(3), 100, 140, 250, 260, "Item");
}

TEST(LsListData2, TheGivenAreasBoxIsTheOneMatchedAndTaken) {
    ListForm2 f({100, 140, 180, 220, 260});
    ASSERT_TRUE(f.ok);
    f.Headers();
    LsCandidate2* given = f.Cand(5, 1, 1, {252, 141, 398, 258}, 2);
    const uint16_t elsewhere[4] = {260, 150, 300, 170};
    // Only e_area is moved away. If the step matched or copied that box, the area would no longer
    // fit the block and the result below would change.
    std::copy(elsewhere, elsewhere + 4, given->object->e_area);
    ASSERT_EQ(f.Run(), 0u);
    ExpectCellBox(f.First(5), 252, 141, 398, 258, "Qty's given area");
}

TEST(LsListData2, AValueOnTheLineOfARowItemBecomesItsChildsChoice) {
    // Headers without data nodes of their own: the block stays free for the
    // rows' items.
    ListForm2 f({100, 140, 180, 220, 260}, false);
    ASSERT_TRUE(f.ok);
    f.Headers();
    // Item 8 is set up by hand as already decided: a chosen candidate with state 1 in row 2 (180
    // to 220), and a tree string with the same box.
    LsConvertNode& total = *f.cnode_list[8];
    total.state.chosen = f.Cand(8, 2, 0, {110, 185, 160, 210});
    total.state.state = 1;
    f.tree.Cell(f.nodes[8], 110, 185, 160, 210, nullptr, "Total");
    DocBlock* b = f.doc.TextBlock(f.doc.root());
    DocChar* five = f.doc.Char(b, nullptr, {300, 186, 320, 208}, {'5'});
    // Three hits share the item's line: one left of it, one in the next column and one a column
    // further. The nearest to the right has to win, though it is neither first nor last in the
    // list.
    LsCandidate2* left_of = f.Cand(9, 2, 0, {60, 185, 90, 210});
    LsCandidate2* value = f.Cand(9, 2, 1, {300, 186, 320, 208});
    LsCandidate2* further = f.Cand(9, 2, 2, {420, 186, 440, 208});
    (void)left_of;
    (void)further;
    // The candidate only points at this local array, so the array has to live until the run is
    // over.
    DocChar* chars[1] = {five};
    value->object->chars = chars;
    value->object->num = 1;
    ASSERT_EQ(f.Run(), 0u);
    const LogicalString* s = f.First(9);
    ExpectCellBox(s, 300, 186, 320, 208, "Total's value");
    EXPECT_EQ(s->area_kind, kLogicalAreaChars);
    ASSERT_NE(s->text, nullptr);
    EXPECT_STREQ(s->text, "5");
    EXPECT_EQ(f.cnode_list[9]->state.chosen, value);
    EXPECT_EQ(f.cnode_list[9]->state.state, 1);
    EXPECT_EQ(f.nodes[9]->candidate_count, 1u);  // placed once: the later modes skip it
}

TEST(LsListData2, WithoutAValueTheChildTakesTheRowOfCellsBesideTheItem) {
    ListForm2 f({100, 140, 180, 220, 260}, false);
    ASSERT_TRUE(f.ok);
    f.Headers();
    LsConvertNode& total = *f.cnode_list[8];
    total.state.chosen = f.Cand(8, 2, 0, {110, 185, 160, 210});
    total.state.state = 1;
    f.tree.Cell(f.nodes[8], 110, 185, 160, 210, nullptr, "Total");
    ASSERT_EQ(f.Run(), 0u);
    // Without a hit, the two cells right of Total in row 2 are joined into one box, from 250 to
    // the table's right border.
    ExpectCellBox(f.First(9), 250, 180, 550, 220, "Total's row of cells");
    EXPECT_EQ(f.First(9)->area_kind, kLogicalAreaCell);
}

TEST(LsListData2, AValueInTheItemsRowOfCellsWidensOverTheCellsAfterItsOwn) {
    // A value in the item's row of cells but off its line: taken by its row
    // of cells only when it lies in a cell, and widened from its own cell on.
    for (const int32_t no_cell : {0, 1}) {
        SCOPED_TRACE(no_cell);
        ListForm2 f({100, 140, 180, 220, 260}, false);
        ASSERT_TRUE(f.ok);
        f.Headers();
        LsConvertNode& total = *f.cnode_list[8];
        total.state.chosen = f.Cand(8, 2, 0, {110, 185, 160, 210});
        total.state.state = 1;
        f.tree.Cell(f.nodes[8], 110, 185, 160, 210, nullptr, "Total");
        DocBlock* b = f.doc.TextBlock(f.doc.root());
        // The character spans 211 to 218, below Total's bottom at 210 but above the row's border
        // at 220: off the line, yet in the same row of cells.
        DocChar* five = f.doc.Char(b, nullptr, {300, 211, 320, 218}, {'5'});
        LsCandidate2* value = f.Cand(9, 2, 1, {300, 211, 320, 218});
        DocChar* chars[1] = {five};
        value->object->chars = chars;
        value->object->num = 1;
        value->object->no_cell = no_cell;
        ASSERT_EQ(f.Run(), 0u);
        const LogicalString* s = f.First(9);
        EXPECT_EQ(s->area_kind, kLogicalAreaCell);
        if (no_cell == 0) {
            // The value lies in the column from 250 to 400, so the box covers the cells from 400
            // on, while the text still comes from the value.
            ExpectCellBox(s, 400, 180, 550, 220, "the cells after the value's");
            ASSERT_NE(s->text, nullptr);
            EXPECT_STREQ(s->text, "5");
        } else {
            // With no_cell set the hit is passed over, and the outcome is that of an item without
            // a value: the full row beside it and no text.
            ExpectCellBox(s, 250, 180, 550, 220, "the item's row of cells");
            EXPECT_EQ(s->text, nullptr);
        }
        EXPECT_EQ(f.nodes[9]->candidate_count, 1u);
    }
}

TEST(LsListData2, AHeaderItemWithoutColumnsOfItsOwnIsLeftOut) {
    // Two items share the first header cell, the first one left of the
    // table: it has no columns, the others still get theirs.
    ListForm2 f({100, 140, 180, 220, 260});
    ASSERT_TRUE(f.ok);
    // Each entry is node, column and left edge, with a width of 50. Item 2 spans 40 to 90 and so
    // ends before the table's left border at 100, although it is entered in column 0 like item 4.
    for (const auto& [n, c, x] : {std::tuple{2, 0, 40}, std::tuple{4, 0, 110}, std::tuple{6, 2, 410}}) {
        LsConvertNode& node = *f.cnode_list[static_cast<size_t>(n)];
        node.state.chosen = f.Cand(n, 0, c, {static_cast<uint16_t>(x), 105, static_cast<uint16_t>(x + 50), 130});
        node.state.state = 0x11;
    }
    ASSERT_EQ(f.Run(), 0u);
    EXPECT_EQ(f.First(3), nullptr);
    ASSERT_NE(f.First(5), nullptr);
    ASSERT_NE(f.First(7), nullptr);
    EXPECT_EQ(f.First(7)->box.x2, 550);
}

TEST(LsListData2, MissingArgumentsAreRefused) {
    ListForm2 f({100, 140, 180, 220, 260});
    ASSERT_TRUE(f.ok);
    // Each call leaves out one argument and keeps the others valid, so the refusal can only be due
    // to that one.
    EXPECT_EQ(ls_list_data2(nullptr, f.doc.get(), f.tree.get(), &f.conv), kLsMissing);
    EXPECT_EQ(ls_list_data2(&f.t0(), f.doc.get(), nullptr, &f.conv), kLsMissing);
    EXPECT_EQ(ls_list_data2(&f.t0(), f.doc.get(), f.tree.get(), nullptr), kLsMissing);
}

}  // namespace
