// The corner matrix and the table records of a page, on ruled tables drawn
// by code.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsSecondGen.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"
#include "ocr/logstructure/tests/LsTestDoc.h"

#include <gtest/gtest.h>

namespace {

// Owns the record of one table build together with the parameters it needs. The destructor frees
// the record also when the build was rejected, so the tests need no cleanup of their own.
struct Grid {
    LsParams params{};
    LsBooking stats{};
    LsWork table{};
    uint16_t rejected = 0;
    Grid() { ls_make_params(&params); }
    ~Grid() { ls_free(&table); }
    // The grid of a table block's table structures (its frames).
    uint32_t Build(DocBlock* t) {
        return ls_cornertomatrix_first(&params, &stats, ls_region_tables(t),
                                       static_cast<uint16_t>(ls_region_table_count(t)), &table, 3, &rejected);
    }
    // Group 0 holds the cells of the outer frame and a nested frame gets a group of its own; h
    // counts the cells within the group.
    const LsCell& Cell(int g, int h) const { return table.groups[g][h]; }
    // Points sit where lines cross, so there is one more of them than slots in each direction. The
    // bits tell in which directions a border leaves the point.
    uint16_t Sides(int r, int c) const { return table.points[r][c].sides; }
};

// Four vertical and three horizontal lines give 3 columns by 2 rows, so six cells, each filling
// exactly one slot.
TEST(LsCornerMatrix, PlainGridGivesEveryCellItsSlotAndCornerBorders) {
    lstest::Doc doc;
    DocBlock* t = doc.Table({10, 110, 210, 310}, {20, 80, 140});
    Grid g;
    ASSERT_EQ(g.Build(t), 0u);
    EXPECT_EQ(g.rejected, 0);
    EXPECT_EQ(g.table.col_end, 3);
    EXPECT_EQ(g.table.row_end, 2);
    EXPECT_EQ(g.table.x_count, 4);
    EXPECT_EQ(g.table.y_count, 3);
    EXPECT_EQ(g.table.x_lines[2], 210);
    EXPECT_EQ(g.table.y_lines[1], 80);
    EXPECT_EQ(g.table.group_count, 1);
    EXPECT_EQ(g.table.cell_total, 6);
    EXPECT_EQ(g.table.subcell_count, 6);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            // Cells are numbered row by row: row 1, column 2 is cell 1 * 3 + 2 = 5.
            const LsCell& s = g.Cell(0, r * 3 + c);
            EXPECT_EQ(g.table.grid[r][c]->owner, &s);
            EXPECT_EQ(s.used, 1);
            EXPECT_EQ(s.col_first, c);
            EXPECT_EQ(s.col_end, c + 1);
            EXPECT_EQ(s.row_first, r);
            EXPECT_EQ(s.row_end, r + 1);
            // 0xFFFF marks a cell that has no nested table inside; with one, the field holds a
            // real column, as in the nested test below.
            EXPECT_EQ(s.inner_col_first, 0xFFFF);
            EXPECT_EQ(s.node_count, 3);
        }
    // The top left corner has borders only to the right and down, an inner crossing has all four,
    // and the bottom right corner only up and left.
    EXPECT_EQ(g.Sides(0, 0), kLsSideRight | kLsSideDown);
    EXPECT_EQ(g.Sides(0, 1), kLsSideLeft | kLsSideRight | kLsSideDown);
    EXPECT_EQ(g.Sides(1, 1), kLsSideUp | kLsSideDown | kLsSideLeft | kLsSideRight);
    EXPECT_EQ(g.Sides(2, 3), kLsSideUp | kLsSideLeft);
    // The crossing of y = 80 and x = 210. The ranges below cover the whole run of each line, 20 to
    // 140 and 10 to 310, not just the pieces next to this point.
    const LsGridPoint& e = g.table.points[1][2];
    EXPECT_EQ(e.v_line->box.x1, 210);
    EXPECT_EQ(e.h_line->box.y1, 80);
    EXPECT_EQ(e.v_min_y, 20);
    EXPECT_EQ(e.v_max_y, 140);
    EXPECT_EQ(e.h_min_x, 10);
    EXPECT_EQ(e.h_max_x, 310);
}

// Tests both sides of the default limit: lines at 100 and 114 are 14 apart and merge, lines at 100
// and 115 are 15 apart and stay separate.
TEST(LsCornerMatrix, RowsCloserThanTheMergeGapMerge) {
    struct Case {
        uint16_t second;
        int rows;
    } cases[] = {{114, 2}, {115, 3}};
    for (const Case& k : cases) {
        lstest::Doc doc;
        DocBlock* t = doc.Table({0, 100}, {0, 100, k.second, 200});
        Grid g;
        ASSERT_EQ(g.Build(t), 0u);
        EXPECT_EQ(g.table.row_end, k.rows) << k.second;
        if (k.rows == 2) {
            // Lines of equal length: the plain mean.
            EXPECT_EQ(g.table.y_lines[1], 107);
            EXPECT_EQ(g.table.y_lines[2], 200);
            // The thin row went; the cell below it owns the second row.
            EXPECT_EQ(g.table.grid[1][0]->owner, &g.Cell(0, 2));
            // The cell of the vanished row keeps its place in the group, so the indexes of later
            // cells do not shift; it is only marked unused and its span is reset.
            EXPECT_EQ(g.Cell(0, 1).used, 0);
            EXPECT_EQ(g.Cell(0, 1).col_end, 0);
            EXPECT_EQ(g.Sides(1, 0), kLsSideUp | kLsSideDown | kLsSideRight);
        }
    }
}

// The lines of both tables go into one matrix: 0, 50, 150, 250 and 300 in each direction, so 4 by
// 4 slots. The outer cell spans all of them and records the inner part as columns and rows 1 up
// to, but not including, 3.
TEST(LsCornerMatrix, NestedTableTakesTheSlotsInsideItsCell) {
    lstest::Doc doc;
    DocBlock* outer = doc.Table({0, 300}, {0, 300});
    DocNode* inside = doc.Cell(outer, 0);
    DocBlock* inner = doc.Table({50, 150, 250}, {50, 150, 250}, inside);
    doc.Attach(inside, inner);
    Grid g;
    ASSERT_EQ(g.Build(outer), 0u);
    EXPECT_EQ(g.table.group_count, 2);
    EXPECT_EQ(g.table.cell_counts[1], 4);
    EXPECT_EQ(g.table.col_end, 4);
    EXPECT_EQ(g.table.row_end, 4);
    const LsCell& big = g.Cell(0, 0);
    EXPECT_EQ(big.col_first, 0);
    EXPECT_EQ(big.col_end, 4);
    EXPECT_EQ(big.inner_col_first, 1);
    EXPECT_EQ(big.inner_row_first, 1);
    EXPECT_EQ(big.inner_col_end, 3);
    EXPECT_EQ(big.inner_row_end, 3);
    const LsCell& last = g.Cell(1, 3);
    // Cell numbers run on across the groups: one outer cell, then index 3 of the inner table gives
    // 1 + 3 = 4.
    EXPECT_EQ(last.cell_no, 4);
    // The slot lies inside both cells; the inner one must own it, or the nested cell could not be
    // found through the grid.
    EXPECT_EQ(g.table.grid[2][2]->owner, &last);
    EXPECT_EQ(last.col_first, 2);
    EXPECT_EQ(last.row_end, 3);
}

TEST(LsCornerMatrix, SlotWithoutCellHasNoOwnerAndBordersOnlyItsOwnedNeighbours) {
    lstest::Doc doc;
    DocBlock* t = doc.Table({0, 100, 200}, {0, 100, 200}, nullptr, 3);
    Grid g;
    ASSERT_EQ(g.Build(t), 0u);
    EXPECT_EQ(g.table.grid[1][1]->owner, nullptr);
    // The inner crossing still has all four borders, because the three existing cells around it
    // supply them: the one at the lower left gives the downward piece, the one at the upper right
    // the piece to the right.
    EXPECT_EQ(g.Sides(1, 1), kLsSideUp | kLsSideDown | kLsSideLeft | kLsSideRight);
    // The outer corner of the empty slot: no border from it.
    EXPECT_EQ(g.Sides(2, 2), 0);
    EXPECT_EQ(g.Sides(1, 2), kLsSideUp | kLsSideLeft);
}

// A line used as a side border by one cell and as a top or bottom border by another has no clear
// direction, so it must not become a column or row edge.
TEST(LsCornerMatrix, LinesOfBothOrNoDirectionMakeNoEdge) {
    lstest::Doc doc;
    DocBlock* t = doc.Table({0, 100, 200}, {0, 100});
    // The right line of the second cell is also the bottom border of the first.
    doc.Cell(t, 0)->border_bottom = doc.Cell(t, 1)->border_right;
    uint16_t* codes[1] = {};
    // The call gives one code array for each frame, which the caller frees. Here the codes are 2
    // for a vertical line, 1 for a horizontal one and 3 for the line used both ways.
    ASSERT_EQ(ls_classify_lines(t->cells, 1, codes), 0u);
    EXPECT_EQ(codes[0][0], 2);
    EXPECT_EQ(codes[0][1], 2);
    EXPECT_EQ(codes[0][2], 3);
    EXPECT_EQ(codes[0][3], 1);
    EXPECT_EQ(codes[0][4], 1);
    tracked_free(codes[0], __FILE__, __LINE__);
    Grid g;
    ASSERT_EQ(g.Build(t), 0u);
    // Without the line at 200 only 0 and 100 remain as column edges. The first cell has lost its
    // bottom edge with it, so it cannot claim the slot.
    EXPECT_EQ(g.table.col_end, 1);
    EXPECT_EQ(g.table.grid[0][0]->owner, nullptr);
}

// With no horizontal lines there are no rows. The build reports kLsMissing, counts the rejection
// and leaves no line array behind.
TEST(LsCornerMatrix, TableWithoutLinesOfOneDirectionIsRejected) {
    lstest::Doc doc;
    DocBlock* t = doc.Table({0, 100}, {0, 100});
    t->cells[0]->cell_line_count = 2;  // the vertical lines only
    Grid g;
    EXPECT_EQ(g.Build(t), kLsMissing);
    EXPECT_EQ(g.rejected, 1);
    EXPECT_EQ(g.table.x_lines, nullptr);
}

TEST(LsCornerMatrix, EdgesAtOneMidPositionKeepTheirOrder) {
    lstest::Doc doc;
    DocBlock* outer = doc.Table({0, 100}, {0, 100});
    DocNode* inside = doc.Cell(outer, 0);
    DocBlock* inner = doc.Table({0, 50, 100}, {0, 100}, inside);
    doc.Attach(inside, inner);
    Grid g;
    // With a gap of zero even lines at the same position stay apart, which gives five column lines
    // and so four columns, two of them without width.
    g.params.area.merge_gap = 0;
    ASSERT_EQ(g.Build(outer), 0u);
    // Columns at 0 (outer), 0 (inner), 50, 100 (outer), 100 (inner).
    EXPECT_EQ(g.table.col_end, 4);
    // Among edges at equal positions the outer frame's line comes first, as the frames were given;
    // an unstable sort could swap the two.
    EXPECT_EQ(g.table.points[0][0].v_line, outer->ruled_lines[0]);
    EXPECT_EQ(g.table.points[0][1].v_line, inner->ruled_lines[0]);
    EXPECT_EQ(g.table.points[0][3].v_line, outer->ruled_lines[1]);
}

// Of the four tables two get a record: the nested one becomes a second group of its outer table,
// and the one whose text is empty is dropped without leaving a gap in the array.
TEST(LsMakeSubcell, OneRecordPerOutermostTableRegionWithText) {
    lstest::Doc doc;
    DocBlock* first = doc.Table({0, 100, 200}, {0, 100});
    doc.Text(doc.Cell(first, 0), 3);
    DocNode* inside = doc.Cell(first, 1);
    DocBlock* nested = doc.Table({130, 150, 170}, {10, 90}, inside);
    doc.Attach(inside, nested);
    doc.Text(doc.Cell(nested, 0), 2);
    DocBlock* empty = doc.Table({0, 100}, {300, 400});
    doc.Text(doc.Cell(empty, 0), 0);
    DocBlock* second = doc.Table({0, 100}, {500, 600});
    doc.Text(doc.Cell(second, 0), 1);
    LsParams params{};
    ls_make_params(&params);
    LsBooking stats{};
    LsWork* tables = nullptr;
    uint16_t count = 0;
    ASSERT_EQ(ls_make_subcell(doc.get(), &params, &stats, &tables, &count, 2), 0u);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(tables[0].group_count, 2);
    // The merged column lines are 0, 100, 130, 150, 170 and 200, which makes five columns.
    EXPECT_EQ(tables[0].col_end, 5);
    EXPECT_EQ(tables[1].groups[0][0].doc_cell, doc.Cell(second, 0));
    // Each record frees its own contents first; the array that holds the records is a separate
    // allocation.
    for (uint16_t i = 0; i < count; ++i) ls_free(&tables[i]);
    tracked_free(tables, __FILE__, __LINE__);
}

// The first page has text in its table, so it is the missing grid that leaves it without a record.
// A rejected table is not an error: the call still returns 0.
TEST(LsMakeSubcell, PageWithoutTablesOrWithoutGridGivesNoRecord) {
    lstest::Doc doc;
    DocBlock* lines_only = doc.Table({0, 100}, {0, 100});
    doc.Text(doc.Cell(lines_only, 0), 4);
    lines_only->cells[0]->cell_line_count = 2;  // the vertical lines only
    LsParams params{};
    ls_make_params(&params);
    LsWork* tables = nullptr;
    // Starts at a wrong value so that the call has to write the zero itself.
    uint16_t count = 9;
    ASSERT_EQ(ls_make_subcell(doc.get(), &params, nullptr, &tables, &count, 1), 0u);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(tables, nullptr);
    lstest::Doc blank;
    count = 9;
    // On a page without tables the second form also accepts null parameters and statistics.
    ASSERT_EQ(ls_make_subcell2(blank.get(), nullptr, nullptr, &tables, &count, 1), 0u);
    EXPECT_EQ(count, 0);
}

}  // namespace

namespace lsgrid2 {

// The same 10 px gap is drawn in both directions. The two columns merge, leaving two, while all
// three rows stay; the first generation merges rows at this distance by default.
TEST(LsCornerMatrix, SecondGenerationMergesColumnsOnlyByDefault) {
    lstest::Doc doc;
    DocBlock* t = doc.Table({0, 100, 110, 200}, {0, 100, 110, 200});
    LsWork table{};
    uint16_t rejected = 0;
    ASSERT_EQ(ls_cornertomatrix(nullptr, nullptr, t->cells, 1, &table, 1, &rejected), 0u);
    EXPECT_EQ(table.row_end, 3);
    EXPECT_EQ(table.col_end, 2);
    ls_free(&table);
}

TEST(LsFillEmptyBoxes, BoxesWithoutACellGetFillersAndLoseTheBorderBetweenThem) {
    lstest::Doc doc;
    DocBlock* t = doc.Table({10, 110, 210, 310}, {20, 80, 140}, nullptr, 1);  // no cell at row 0, column 1
    Grid g;
    ASSERT_EQ(g.Build(t), 0u);
    ASSERT_EQ(g.table.grid[0][1]->owner, nullptr);
    // Only the ownership is removed. The border at x = 210 was set when the grid was built and is
    // still there, which gives the fill step something to take away.
    g.table.grid[0][2]->owner = nullptr;  // a second empty box beside it
    const int16_t cells = g.table.cell_total;
    // The two ends of the border between the empty boxes, read before the fill so that the checks
    // can show that just one bit changes at each end.
    const uint16_t right_of_first = g.Sides(0, 2), below = g.Sides(1, 2);
    ASSERT_EQ(ls_fill_empty_boxes(&g.table), 0u);
    ASSERT_EQ(g.table.filler_count, 2);
    const LsCell* f = g.table.fillers[0];
    EXPECT_EQ(g.table.grid[0][1]->owner, f);
    EXPECT_EQ(f->col_first, 1);
    EXPECT_EQ(f->col_end, 2);
    EXPECT_EQ(f->row_end, 1);
    // Fillers are numbered on from the cells already in the grid, so the first one gets the old
    // total and the total grows by two.
    EXPECT_EQ(f->cell_no, cells);
    EXPECT_EQ(g.table.cell_total, cells + 2);
    EXPECT_EQ(f->doc_cell, nullptr);
    EXPECT_EQ(f->used, 0);  // what tells fillers from the grid's own cells
    // The vertical border between the two fillers is gone at both its ends.
    EXPECT_EQ(g.Sides(0, 2), right_of_first & ~kLsSideDown);
    EXPECT_EQ(g.Sides(1, 2), below & ~kLsSideUp);
    // A second run finds no empty box.
    ASSERT_EQ(ls_fill_empty_boxes(&g.table), 0u);
    EXPECT_EQ(g.table.filler_count, 2);
    EXPECT_EQ(ls_fill_empty_boxes(nullptr), kLsMissing);
}

}  // namespace lsgrid2
