// The steps after tree building on ruled tables drawn by code: cell fill,
// table grouping of the second generation, the sub-cell maps, map-cell
// classification with data location, and the area extension of wildcard
// data.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsDataLocation2.h"
#include "ocr/logstructure/LsSecondGen.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"
#include "ocr/logstructure/tests/LsTestDoc.h"
#include "ocr/logstructure/tests/LsTestForms.h"
#include "ocr/logstructure/tests/LsTestMap2.h"
#include "ocr/logstructure/tests/LsTestTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <random>
#include <vector>

namespace {

// Frees the map on destruction, so a test that an ASSERT leaves early still releases it. The tests
// declare it after the page and tree, which makes it go first, while the nodes and cells it points
// to are still alive.
struct LocMap {
    LsSubCellMap map{};
    ~LocMap() { ls_SetSubCellMap_free(&map); }
};

// Runs the fill twice on the same page. The first run has nothing to fill and must leave each
// border point as it was; the second has two slots without an owner next to a drawn one.
TEST(LsCellFill, EmptySlotsGetCellsAndLoseTheBordersBetweenThem) {
    lstest::Page full({0, 100, 200, 300}, {0, 100});
    ASSERT_EQ(full.made, 0u);
    ASSERT_EQ(full.count, 1);
    LsWork& t = full.t();
    // One row of three slots has 2 by 4 border points, one more in each direction than there are
    // slots.
    uint16_t before[2][4];
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) before[r][c] = t.points[r][c].sides;
    ASSERT_EQ(ls_cell_fill(&t), 0u);
    EXPECT_EQ(t.filler_count, 0);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(t.points[r][c].sides, before[r][c]);

    // Two slots that no document cell covers, beside a drawn cell.
    t.grid[0][1]->owner = nullptr;
    t.grid[0][2]->owner = nullptr;
    // Taken before the second fill because new cells are numbered on from the old total: filler k
    // gets cell_no normal + k, and the total ends at normal + 2.
    const int16_t normal = t.cell_total;
    ASSERT_EQ(ls_cell_fill(&t), 0u);
    ASSERT_EQ(t.filler_count, 2);
    for (int k = 0; k < 2; ++k) {
        const LsCell* s = t.fillers[k];
        EXPECT_EQ(t.grid[0][1 + k]->owner, s);
        // The -1 values and the null doc_cell mark a cell that has no counterpart in the document,
        // so code that walks the grid has to expect owners without one.
        EXPECT_EQ(s->group, -1);
        EXPECT_EQ(s->cell_index, -1);
        EXPECT_EQ(s->used, 0);
        EXPECT_EQ(s->cell_no, normal + k);
        EXPECT_EQ(s->col_first, 1 + k);
        EXPECT_EQ(s->col_end, 2 + k);
        EXPECT_EQ(s->doc_cell, nullptr);
    }
    EXPECT_EQ(t.cell_total, normal + 2);
    EXPECT_EQ(t.points[0][2].sides & kLsSideDown, 0);
    EXPECT_EQ(t.points[1][2].sides & kLsSideUp, 0);
    // The border to the drawn cell stays, and so does the outer frame.
    EXPECT_EQ(t.points[0][1].sides, before[0][1]);
    EXPECT_EQ(t.points[1][1].sides, before[1][1]);
    EXPECT_EQ(t.points[0][3].sides, before[0][3]);
}

// Each case gives table boxes and the group expected for each one in table order. With a gap limit
// of 100 and an edge tolerance of 50, the gap 200 - 100 = 100 still joins while 401 - 300 = 101
// starts a new group, and tops 51 apart are too far. The right to left case shows that the tables
// need not come sorted by x.
TEST(LsGroupTable2, SideBySideTablesWithAlignedEdgesShareAGroup) {
    struct Case {
        const char* name;
        int32_t grouping;
        std::vector<std::vector<uint16_t>> boxes;  // x1, y1, x2, y2
        std::vector<int32_t> groups;
    } cases[] = {
        {"switch off", 0, {{0, 0, 100, 100}, {200, 0, 300, 100}}, {0, 1}},
        {"gap exactly G, then G + 1", 1, {{0, 0, 100, 100}, {200, 0, 300, 100}, {401, 0, 500, 100}}, {0, 0, 1}},
        {"three in a row", 1, {{0, 0, 100, 100}, {150, 10, 250, 90}, {300, 0, 400, 100}}, {0, 0, 0}},
        {"overlapping never", 1, {{0, 0, 100, 100}, {50, 0, 150, 100}}, {0, 1}},
        {"tops too far apart", 1, {{0, 0, 100, 100}, {150, 51, 250, 100}}, {0, 1}},
        {"right to left", 1, {{500, 0, 600, 100}, {300, 0, 400, 100}, {0, 0, 50, 100}}, {0, 0, 1}},
    };
    for (const Case& k : cases) {
        const int n = static_cast<int>(k.boxes.size());
        std::vector<LsWork> tables(static_cast<size_t>(n));
        // These own the line coordinates that the tables only point to, so they have to outlive
        // the grouping call.
        std::vector<std::vector<uint16_t>> xs, ys;
        for (int i = 0; i < n; ++i) {
            xs.push_back({k.boxes[i][0], k.boxes[i][2]});
            ys.push_back({k.boxes[i][1], k.boxes[i][3]});
        }
        // The pointers are taken in a second loop, once xs and ys have stopped growing, so no
        // push_back can disturb what they point into.
        for (int i = 0; i < n; ++i) {
            tables[i].x_lines = xs[i].data();
            tables[i].y_lines = ys[i].data();
            tables[i].col_end = 1;
            tables[i].row_end = 1;
        }
        LsParams2Geometry area = ls_params2_geometry(nullptr);
        area.grouping = k.grouping;
        area.gap_limit = 100;
        area.edge_tolerance = 50;
        MetaLogicalStructure defs{};
        defs.defaults.geometry = &area;
        defs.node_count = 1;
        // One extract with a cell in every table, last table first.
        std::vector<void*> cell_tables;
        // Entry j of the extract belongs to table n - 1 - j. The reversed order shows that a
        // cell's group follows from its table pointer and not from its position in the list.
        for (int i = n - 1; i >= 0; --i) cell_tables.push_back(&tables[i]);
        // Starts at -1, which no case expects, so an entry that the call leaves unwritten fails
        // the check.
        std::vector<int32_t> cell_groups(static_cast<size_t>(n), -1);
        LsExtract2 e{};
        e.cell_tables = cell_tables.data();
        e.cell_groups = cell_groups.data();
        e.cell_count = n;
        LsExtract2* list[1] = {&e};
        LsNodeSet2 set{};
        set.extracts = list;
        set.extract_count = 1;
        LsNodeSet2* sets[1] = {&set};
        // 200 dpi halves the limits given at 400.
        ASSERT_EQ(ls_group_table2(&defs, &defs.defaults, nullptr, sets, tables.data(), n, 0), 0u) << k.name;
        // Undoes the reversal: the group of table i stands in entry n - 1 - i.
        for (int i = 0; i < n; ++i) EXPECT_EQ(cell_groups[static_cast<size_t>(n - 1 - i)], k.groups[i]) << k.name << i;
    }
}

// The same two tables, 151 - 100 = 51 apart, are grouped at two resolutions. At 200 dpi the limit
// of 100 shrinks to 100 * 200 / 400 = 50 and they stay apart; at 400 it is the full 100 and they
// join.
TEST(LsGroupTable2, ResolutionScalesTheLimits) {
    std::vector<uint16_t> x0{0, 100}, x1{151, 250}, y{0, 100};
    LsWork tables[2]{};
    tables[0].x_lines = x0.data();
    tables[1].x_lines = x1.data();
    for (LsWork& t : tables) {
        t.y_lines = y.data();
        t.col_end = t.row_end = 1;
    }
    LsParams2Geometry area = ls_params2_geometry(nullptr);
    area.grouping = 1;
    area.gap_limit = 100;
    area.edge_tolerance = 50;
    MetaLogicalStructure defs{};
    defs.defaults.geometry = &area;
    defs.node_count = 1;
    // Only the right table has a cell in the extract, so its group number alone tells whether it
    // joined the left table (0) or started its own (1).
    void* cell_tables[1] = {&tables[1]};
    int32_t cell_groups[1] = {-1};
    LsExtract2 e{};
    e.cell_tables = cell_tables;
    e.cell_groups = cell_groups;
    e.cell_count = 1;
    LsExtract2* list[1] = {&e};
    LsNodeSet2 set{};
    set.extracts = list;
    set.extract_count = 1;
    LsNodeSet2* sets[1] = {&set};
    ASSERT_EQ(ls_group_table2(&defs, &defs.defaults, nullptr, sets, tables, 2, 200), 0u);
    EXPECT_EQ(cell_groups[0], 1);  // gap 51 > 50 at 200 dpi
    // The second call works on the same extract and must replace the 1 left by the first, so
    // groups are worked out afresh and not kept once set.
    ASSERT_EQ(ls_group_table2(&defs, &defs.defaults, nullptr, sets, tables, 2, 400), 0u);
    EXPECT_EQ(cell_groups[0], 0);
}

// The form's page is a 2 by 2 table with lines at x 100, 300, 500 and y 100, 200, 300, its cells
// numbered row by row. Each hit, tree cell and character below is placed by coordinates so that it
// falls in one known cell.
TEST(LsSubCellMap, CellsHoldTheirTreeCellsCandidateHitsAndText) {
    lstest::Form f;
    ASSERT_EQ(f.page.made, 0u);
    LogicalString* item_cell = f.tree.Cell(f.item, 110, 110, 200, 130, f.page.cell(0));
    LogicalString* data_cell = f.tree.Cell(f.data, 110, 210, 200, 230, f.page.cell(2));
    f.page.Data(3, 0, {310, 110, 400, 130});      // in cell 1: counted
    f.page.Data(3, 0x80, {310, 150, 400, 170});   // rejected
    f.page.Data(3, 2, {310, 210, 400, 230});      // flags exactly 2: counted
    // This box lies within the data cell placed at 110, 210 to 200, 230, so it does not count as a
    // further hit. Only the next one does, which is why cell 2 ends with a count of 1 and not 2.
    f.page.Data(2, 0, {120, 212, 190, 228});      // on the tree's data cell
    f.page.Data(2, 0, {205, 210, 295, 290});      // beside it in cell 2
    // The character stands in cell 1 and belongs to the page, not to the tree. Cell 0 holds a tree
    // cell but no page character, so its has_text must stay 0.
    DocBlock* text = f.page.doc.TextBlock(f.page.doc.root());
    f.page.doc.Char(text, nullptr, {320, 120, 330, 140}, {'A'});
    LocMap m;
    ASSERT_EQ(f.Build(&m.map), 0u);
    ASSERT_EQ(m.map.rows, 2);
    ASSERT_EQ(m.map.cols, 2);
    EXPECT_EQ(m.map.x1, 100);
    EXPECT_EQ(m.map.y2, 300);
    ASSERT_EQ(m.map.cell_count, 4);
    for (int i = 0; i < 4; ++i) {
        // Nothing is merged here, so position, map cell and document cell all have the same
        // number.
        EXPECT_EQ(m.map.cell_of[i], i);
        EXPECT_EQ(m.map.cells[i].doc_cell, f.page.cell(i));
    }
    const LsMapCell& c0 = m.map.cells[0];
    EXPECT_EQ(c0.mx1, 100);
    EXPECT_EQ(c0.my1, 100);
    EXPECT_EQ(c0.mx2, 300);
    EXPECT_EQ(c0.my2, 200);
    ASSERT_EQ(c0.tree_cell_count, 1);
    EXPECT_EQ(c0.tree_cells[0], item_cell);
    ASSERT_EQ(m.map.cells[2].tree_cell_count, 1);
    EXPECT_EQ(m.map.cells[2].tree_cells[0], data_cell);
    EXPECT_EQ(m.map.cells[1].hits[3], 1);
    EXPECT_EQ(m.map.cells[3].hits[3], 1);
    EXPECT_EQ(m.map.cells[2].hits[2], 1);
    EXPECT_EQ(m.map.cells[1].has_text, 1);
    EXPECT_EQ(m.map.cells[0].has_text, 0);
    // Sub-cells are stored row by row: with two columns, index 3 is row 1, column 1, which starts
    // at 300, 200.
    EXPECT_EQ(m.map.subcells[3].x1, 300);
    EXPECT_EQ(m.map.subcells[3].y1, 200);
}

TEST(LsSubCellMap, OneByOneTableIsKeyedByItsSubCell) {
    lstest::Page p({0, 100}, {0, 50});
    lstest::Tree tree;
    // A bare root without strings is enough, since only the link from the map cell to its document
    // cell is tested.
    tree.Node(nullptr, 0, 1);
    LocMap m;
    ASSERT_EQ(ls_cell_fill(&p.t()), 0u);
    ASSERT_EQ(ls_SetSubCellMap(&p.t(), &m.map, tree.get(), p.doc.root(), p.doc.get()), 0u);
    ASSERT_EQ(m.map.cell_count, 1);
    EXPECT_EQ(m.map.cells[0].doc_cell, p.cell(0));
}

TEST(LsSubCellMap, AGridOfOneSubCellIsKeyedByTheNearestDocumentCells) {
    // All four positions belong to the first cell's sub-cell; the page's
    // cells nearest to each position tell the merged cells apart.
    lstest::Page p({100, 300, 500}, {100, 200, 300});
    p.doc.Attach(p.doc.root(), p.block);  // the page holds the table region
    lstest::Tree tree;
    tree.Node(nullptr, 0, 1);
    LsWork& t = p.t();
    LsCell* one = t.grid[0][0]->owner;
    // Gives all four slots the same owner, which makes the whole grid a single sub-cell. Keyed by
    // owner, the map would have one cell, yet four are expected.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) t.grid[r][c]->owner = one;
    LocMap m;
    ASSERT_EQ(ls_SetSubCellMap(&t, &m.map, tree.get(), p.doc.root(), p.doc.get()), 0u);
    ASSERT_EQ(m.map.cell_count, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m.map.cell_of[i], i);
        // The document cell still comes from the slot's owner, so all four merged cells name the
        // same one although nearest cells told them apart.
        EXPECT_EQ(m.map.cells[i].doc_cell, one->doc_cell);
    }
    // A position off every cell of the page matches none: it shares the
    // merged cell of the other unmatched ones.
    DocNode* best = p.cell(3);
    const uint16_t far[4] = {2000, 2000, 2100, 2100};
    ls_find_cell_region_start(&best, far, p.doc.root());
    EXPECT_EQ(best, nullptr);
    // The left and top edges stand 10 outside cell 3, which begins at 300, 200. The centre is 395,
    // 245.
    const uint16_t near[4] = {290, 190, 500, 300};  // centre inside cell 3 widened by 11
    // Set to the opposite of the expected answer, so the check proves that the call writes it.
    bool on_page = true;
    ls_find_cell_region_start(&best, near, p.doc.root(), &on_page);
    EXPECT_EQ(best, p.cell(3));
    EXPECT_FALSE(on_page);
    // The page's own box is a region too: a position about as large as the
    // page is nearer to it than to any cell it covers.
    p.doc.root()->box.x1 = p.doc.root()->box.y1 = 0;
    p.doc.root()->box.x2 = p.doc.root()->box.y2 = 1000;
    // Nearly fills the page's 0 to 1000 box, so the page itself wins. The result is then null as
    // for a miss, and only on_page tells the two cases apart.
    const uint16_t whole[4] = {5, 5, 990, 990};
    ls_find_cell_region_start(&best, whole, p.doc.root(), &on_page);
    EXPECT_EQ(best, nullptr);
    EXPECT_TRUE(on_page);
}

// The item is in cell 0 and its data in cell 2 below. The item's map cell stretches to row 1, and
// the data string widens from 110, 210, 200, 230 to the whole of cell 2.
TEST(LsDataLocation, LoneItemGrowsDownOverItsData) {
    lstest::Form f;
    f.tree.Cell(f.item, 110, 110, 200, 130, f.page.cell(0));
    LogicalString* data_cell = f.tree.Cell(f.data, 110, 210, 200, 230, f.page.cell(2));
    LocMap m;
    ASSERT_EQ(f.Build(&m.map), 0u);
    ASSERT_EQ(FU_FixDataLocation(&m.map, 1, &f.page.params, &f.page.stats, f.tree.get(), &f.defs), 0u);
    const LsMapCell& a = m.map.cells[0];
    EXPECT_EQ(a.kind, 16);
    EXPECT_EQ(a.row_last, 1);
    EXPECT_EQ(a.col_last, 0);
    EXPECT_EQ(m.map.cells[2].kind, 4);
    EXPECT_EQ(data_cell->box.x1, 100);
    EXPECT_EQ(data_cell->box.y1, 200);
    EXPECT_EQ(data_cell->box.x2, 300);
    EXPECT_EQ(data_cell->box.y2, 300);
    EXPECT_EQ(data_cell->area_kind, 1);
}

TEST(LsDataLocation, DataNodeWithoutCellsReceivesTheJoinedArea) {
    lstest::Form f;
    // The item fills its cell but for 5 on each side. An item with much free space in its cell and
    // no data cells is classed as isolated instead and would not join the cell below.
    f.tree.Cell(f.item, 105, 105, 295, 195, f.page.cell(0));
    f.page.Data(2, 0, {120, 220, 200, 240});  // a hit of the data node below the item
    LocMap m;
    ASSERT_EQ(f.Build(&m.map), 0u);
    ASSERT_EQ(m.map.cells[2].hits[2], 1);
    ASSERT_EQ(FU_FixDataLocation(&m.map, 1, &f.page.params, &f.page.stats, f.tree.get(), &f.defs), 0u);
    ASSERT_EQ(f.data->connected_count, 1);
    // The data node had no string before the call, so this one was made by it. Its box is the
    // joined area without the item's own cell: y runs from 200 to 300, not from 100.
    const LogicalString* c = f.data->connected[0];
    EXPECT_EQ(c->box.x1, 100);
    EXPECT_EQ(c->box.y1, 200);
    EXPECT_EQ(c->box.x2, 300);
    EXPECT_EQ(c->box.y2, 300);
    EXPECT_EQ(c->area_kind, 1);
    ASSERT_EQ(c->owner_count, 1);
    // The new string must name its node as owner, so that the link holds in both directions.
    EXPECT_EQ(c->owners[0], f.data);
}

TEST(LsDataLocation, ClassesOfTheMapCells) {
    // Cell 3 is not drawn: the cell fill gives it a cell without a document cell.
    lstest::Form f;
    // The tree and definitions come from the form, but this page replaces the form's own. It has
    // the same lines and leaves out cell 3.
    lstest::Page p({100, 300, 500}, {100, 200, 300}, 3);
    f.tree.Cell(f.item, 110, 110, 200, 130, p.cell(0));
    f.tree.Cell(f.data, 210, 110, 290, 130, p.cell(0));
    LocMap m;
    // Has to come before the map is built: it gives the slot without a drawn cell an owner, which
    // the map then shows as cell 3 with kind 256 and no document cell.
    ASSERT_EQ(ls_cell_fill(&p.t()), 0u);
    ASSERT_EQ(ls_SetSubCellMap(&p.t(), &m.map, f.tree.get(), p.doc.root(), p.doc.get()), 0u);
    ASSERT_EQ(m.map.cell_count, 4);
    ASSERT_EQ(FU_FixDataLocation(&m.map, 1, &p.params, &p.stats, f.tree.get(), &f.defs), 0u);
    // Item and data share cell 0, so it has a kind of its own and there is no reason to look for
    // data in the neighbours.
    EXPECT_EQ(m.map.cells[0].kind, 8);
    EXPECT_EQ(m.map.cells[0].mark, 1);
    EXPECT_EQ(m.map.cells[1].kind, 1);
    EXPECT_EQ(m.map.cells[3].kind, 256);
    EXPECT_EQ(m.map.cells[3].doc_cell, nullptr);
    // Nothing grew: the data cell keeps its box.
    EXPECT_EQ(f.data->connected[0]->box.x1, 210);
    EXPECT_EQ(f.data->connected[0]->area_kind, 0);
}

// The item node as a list entry: it and its parent take one string, and so
// does its data child.
void MakeList(lstest::Form& f) {
    // Static because the definition keeps the pointer after the function returns. All calls share
    // the one slot and overwrite it, so only the form passed last has a valid child; forms made
    // into lists must be used one after another.
    static LsNodeDef* child[1];
    child[0] = &f.defs_list[2];
    f.defs_list[1].max_str_no = f.defs_list[0].max_str_no = f.defs_list[2].max_str_no = 1;
    f.defs_list[1].parent = &f.defs_list[0];
    f.defs_list[1].child_defs = child;
    f.defs_list[1].child_count = 1;
}

// The item always stands in cell 0 and its data in cell 2 below or cell 1 on the right. The
// direction decides which of row_last and col_last grows to 1. Being a list entry changes only the
// kind, and on the right the kind also depends on the free space after the data.
TEST(LsDataLocation, ALoneItemMergesWithItsDataBelowOrRightAsAListEntryOrNot) {
    struct Case {
        const char* name;
        int data_cell, data_width;
        bool list;
        int32_t kind, row_last, col_last;
    } cases[] = {
        {"below", 2, 90, false, 16, 1, 0},
        {"below, a list entry", 2, 90, true, 512, 1, 0},
        {"right", 1, 190, false, 16, 0, 1},
        {"right, a list entry reaching the cell's edge", 1, 190, true, 1024, 0, 1},
        {"right, a list entry with room beside its data", 1, 90, true, 512, 0, 1},
    };
    for (const Case& k : cases) {
        lstest::Form f;
        if (k.list) MakeList(f);
        f.tree.Cell(f.item, 110, 110, 200, 130, f.page.cell(0));
        // The data starts 10 inside its cell. On the right, a width of 190 ends at 310 + 190 =
        // 500, exactly the cell's edge, and gives 1024; a width of 90 ends at 400, leaves 100 free
        // and gives 512.
        const int x = k.data_cell == 1 ? 310 : 110, y = k.data_cell == 1 ? 110 : 210;
        f.tree.Cell(f.data, x, y, x + k.data_width, y + 20, f.page.cell(k.data_cell));
        LocMap m;
        ASSERT_EQ(f.Build(&m.map), 0u) << k.name;
        ASSERT_EQ(FU_FixDataLocation(&m.map, 1, &f.page.params, &f.page.stats, f.tree.get(), &f.defs), 0u) << k.name;
        const LsMapCell& a = m.map.cells[0];
        EXPECT_EQ(a.mark, k.list ? 2 : 0) << k.name;
        EXPECT_EQ(a.kind, k.kind) << k.name;
        EXPECT_EQ(a.row_last, k.row_last) << k.name;
        EXPECT_EQ(a.col_last, k.col_last) << k.name;
    }
}

TEST(LsDataLocation, NeighbourHitsChooseBetweenBelowAndRight) {
    // The data node has no cells: only its hits and the neighbours' text
    // tell where its data is.
    for (bool hit_below : {true, false}) {
        lstest::Form f;
        f.tree.Cell(f.item, 105, 105, 295, 195, f.page.cell(0));
        // The neighbour without the hit gets the text, so both signs favour the same side: text on
        // the right with a hit below, or the reverse.
        const int text = hit_below ? 1 : 2, hit = hit_below ? 2 : 1;
        // The character is placed relative to the cell's box, so the same code serves either
        // neighbour.
        const OcrBox inside = f.page.cell(text)->box;
        f.page.doc.Char(f.page.doc.TextBlock(f.page.doc.root()), nullptr,
                        {static_cast<uint16_t>(inside.x1 + 10), static_cast<uint16_t>(inside.y1 + 10),
                         static_cast<uint16_t>(inside.x1 + 30), static_cast<uint16_t>(inside.y1 + 30)},
                        {'Q'});
        const uint16_t hx = f.page.cell(hit)->box.x1, hy = f.page.cell(hit)->box.y1;
        f.page.Data(2, 0, {static_cast<uint16_t>(hx + 20), static_cast<uint16_t>(hy + 20), static_cast<uint16_t>(hx + 80),
                           static_cast<uint16_t>(hy + 40)});
        LocMap m;
        ASSERT_EQ(f.Build(&m.map), 0u);
        // This check and the next make sure that both signs reached the map, so a wrong direction
        // further down can be blamed on the choice itself.
        ASSERT_EQ(m.map.cells[hit].hits[2], 1);
        ASSERT_EQ(m.map.cells[text].has_text, 1);
        ASSERT_EQ(FU_FixDataLocation(&m.map, 1, &f.page.params, &f.page.stats, f.tree.get(), &f.defs), 0u);
        const LsMapCell& a = m.map.cells[0];
        EXPECT_EQ(a.kind, 16) << hit_below;
        EXPECT_EQ(a.row_last, hit_below ? 1 : 0) << hit_below;
        EXPECT_EQ(a.col_last, hit_below ? 0 : 1) << hit_below;
    }
}

TEST(LsDataLocation, AnItemWithMuchRoomAndNoDataCellsIsIsolated) {
    lstest::Form f;
    f.tree.Cell(f.item, 110, 110, 200, 130, f.page.cell(0));  // 70 free below a 20 high item
    LocMap m;
    ASSERT_EQ(f.Build(&m.map), 0u);
    ASSERT_EQ(FU_FixDataLocation(&m.map, 1, &f.page.params, &f.page.stats, f.tree.get(), &f.defs), 0u);
    const LsMapCell& a = m.map.cells[0];
    // Tests the one bit, since mark combines several and others may be set as well.
    EXPECT_TRUE(a.mark & 4);
    EXPECT_EQ(a.kind, 512);
}

// The map is built without complaint for such a node. The refusal comes from the location step,
// which has to stop with an error when a node's kind is not one it handles.
TEST(LsDataLocation, TreeCellOwnedByANodeOfNoKindIsRefused) {
    lstest::Form f;
    f.item->kind = 7;
    f.tree.Cell(f.item, 110, 110, 200, 130, f.page.cell(0));
    LocMap m;
    ASSERT_EQ(f.Build(&m.map), 0u);
    EXPECT_EQ(FU_FixDataLocation(&m.map, 1, &f.page.params, &f.page.stats, f.tree.get(), &f.defs), kLsMissing);
}

// A map made by hand: row 0 holds cells 0 1 3, row 1 cells 2 1 4 (cell 1
// spans both rows of column 1).
struct HandMadeMap {
    // The map points into the arrays of the same object, so a HandMadeMap must not be copied or
    // moved: the copy's map would still lead to the old object's cells.
    LsMapCell cells[5]{};
    int32_t cell_of[6] = {0, 1, 3, 2, 1, 4};
    LsSubCellMap map{};
    HandMadeMap(std::vector<int32_t> kinds) {
        map.rows = 2;
        map.cols = 3;
        map.cell_of = cell_of;
        map.cells = cells;
        map.cell_count = 5;
        // Works out each cell's first and last row and column from cell_of, so the sizes, cell_of
        // and the cell array must be in place before it runs. Cell 1 appears in both rows and gets
        // rows 0 to 1.
        fu_cell_spans(&map);
        // Reads five entries, so the caller has to give a kind for each of the five cells.
        for (int i = 0; i < 5; ++i) cells[i].kind = kinds[static_cast<size_t>(i)];
    }
};

TEST(LsDataLocation, GrowthSearches) {
    // Row 0 then has the kinds 2, 1, 4 and row 1 the kinds 2, 1, 1. Cell 2, directly below cell 0,
    // is an item like it, which blocks growth downwards.
    HandMadeMap h({2, 1, 2, 4, 1});
    EXPECT_EQ(h.cells[1].row_first, 0);
    EXPECT_EQ(h.cells[1].row_last, 1);
    // A span is first row, first column, last row, last column. Growing right from cell 2 meets
    // cell 1, which also covers row 0, so the result would not be a rectangle and nothing is
    // found. Cell 1 spans both rows itself and can take cells 3 and 4 together, giving 0, 1, 1, 2.
    struct Case {
        const char* name;
        int32_t cell;
        bool down;
        int32_t found;
        std::vector<int32_t> span;
    } cases[] = {
        {"a cell reaching above the item's row is refused", 2, false, 0, {}},
        {"a cell reaching below is refused", 0, false, 0, {}},
        {"an item below is not grown over", 0, true, 0, {}},
        {"at the right edge only down", 3, false, 0, {}},
        {"down at the right edge", 3, true, 1, {0, 2, 1, 2}},
        {"a tall cell takes the column beside it", 1, false, 1, {0, 1, 1, 2}},
        {"nothing below the last row", 4, true, 0, {}},
    };
    for (const Case& k : cases) {
        // Starts at -1 so that a search which finds nothing must still write 0. The span is
        // compared only when something was found.
        int32_t found = -1, span[4] = {};
        const uint32_t r = k.down ? fu_grow_down(k.cell, &found, span, h.cell_of, &h.map, 93)
                                  : fu_grow_right(k.cell, &found, span, h.cell_of, &h.map, 93);
        ASSERT_EQ(r, 0u) << k.name;
        EXPECT_EQ(found, k.found) << k.name;
        if (k.found) {
            for (int i = 0; i < 4; ++i) EXPECT_EQ(span[i], k.span[static_cast<size_t>(i)]) << k.name << i;
        }
    }
    // The rest is the grown span without the item's own part. Columns 1 to 2 less column 1 leave
    // column 2; in the second call, rows 0 to 2 less row 0 leave rows 1 to 2.
    int32_t rest[4] = {-9, -9, -9, -9};
    const int32_t grown[4] = {0, 1, 1, 2}, own[4] = {0, 1, 1, 1};
    fu_span_rest(rest, grown, own);
    EXPECT_EQ(rest[1], 2);
    EXPECT_EQ(rest[3], 2);
    const int32_t tall[4] = {0, 0, 2, 0}, top[4] = {0, 0, 0, 0};
    fu_span_rest(rest, tall, top);
    EXPECT_EQ(rest[0], 1);
    EXPECT_EQ(rest[2], 2);
}

// The cell starts as "12" with a box from 200 to 240. With the line's own gap limit it takes one
// neighbour on each side, and the box widens with the text to 150 and 291.
TEST(LsExtendArea, WildcardDataGrowsOverItsNeighboursUpToTheGapLimit) {
    lstest::Line l;
    ASSERT_EQ(l.Run(), 0u);
    EXPECT_STREQ(l.cell->text, "X12A");
    EXPECT_EQ(l.cell->char_count, 4);
    EXPECT_EQ(l.cell->box.x1, 150);
    EXPECT_EQ(l.cell->box.x2, 291);

    lstest::Line gap;
    // This limit lets the growth cross wider gaps and reach one more character on each side.
    gap.params.tree.extend_gap = 32;
    ASSERT_EQ(gap.Run(), 0u);
    EXPECT_STREQ(gap.cell->text, "WX12A\x82\x50");
    // The last character takes two bytes, so seven bytes of text make six characters. char_count
    // counts characters, not bytes.
    EXPECT_EQ(gap.cell->char_count, 6);
}

// Each line differs from the one that grows in a single respect, so each part shows one condition
// on its own. The first three are passed over without an error; a node without a definition is an
// error.
TEST(LsExtendArea, CellsThatDoNotQualifyStayAsTheyAre) {
    lstest::Line lead;
    lead.piece.text = lead.lead;  // a leading wildcard only
    ASSERT_EQ(lead.Run(), 0u);
    EXPECT_STREQ(lead.cell->text, "12");

    lstest::Line off;
    off.string.flags = 0;
    ASSERT_EQ(off.Run(), 0u);
    EXPECT_EQ(off.cell->box.x2, 240);

    lstest::Line item;
    item.cell->owners[0] = item.item;  // a cell whose first owner is an item
    ASSERT_EQ(item.Run(), 0u);
    EXPECT_EQ(item.cell->box.x1, 200);

    lstest::Line unknown;
    // The definition no longer carries the id of its node, so the lookup fails.
    unknown.defs[1].id = 9;
    EXPECT_EQ(unknown.Run(), kLsMissing);
}

TEST(LsExtendArea, ATextLongerThanItsCountAllowsStopsTheStepUnchanged) {
    lstest::Line broken;
    // The text belongs to the tracked allocator, so it must be released and replaced through the
    // same one.
    OCR_FREE(broken.cell->text);
    broken.cell->text = static_cast<char*>(OCR_MALLOC(4));
    // Copies four bytes to include the terminating zero.
    std::memcpy(broken.cell->text, "123", 4);
    broken.cell->char_count = 1;  // three bytes: more than two a character
    EXPECT_EQ(broken.Run(), kLsOverLimit);
    // Text, box and count are all checked because the step has to refuse before it changes
    // anything; a box widened without its text would leave the string inconsistent.
    EXPECT_STREQ(broken.cell->text, "123");
    EXPECT_EQ(broken.cell->box.x1, 200);
    EXPECT_EQ(broken.cell->char_count, 1);
}

// Drawn tables of random sizes with empty slots, items and data in random
// cells and hits around them: the map, the data location and the area
// extension keep to the grid and the page, whatever the layout.
TEST(LsDataLocation, RandomLayoutsStayOnTheGrid) {
    // The fixed seed gives the same 150 layouts on every run, so a failing round number can be
    // repeated. An added or removed pick call shifts every layout after it.
    std::mt19937 rng(180);
    // Returns 0 to n - 1, so n must be above zero.
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 150; ++round) {
        int cols = 1 + pick(5), rows = 1 + pick(5);
        std::vector<uint16_t> xs, ys;
        for (int i = 0; i <= cols; ++i) xs.push_back(static_cast<uint16_t>(100 + 80 * i));
        for (int i = 0; i <= rows; ++i) ys.push_back(static_cast<uint16_t>(100 + 40 * i));
        // Leaves out one random cell, except in a table of a single slot. At least one document
        // cell therefore remains, which the pick over CellCount further down relies on.
        lstest::Page p(xs, ys, cols * rows > 1 ? pick(cols * rows) : -1);
        ASSERT_EQ(p.made, 0u);
        ASSERT_EQ(p.count, 1);
        LsWork& t = p.t();
        rows = t.row_end;  // the grid that the rules make
        cols = t.col_end;
        // Clears up to two owners, perhaps the same one twice. The fill that follows must give
        // each empty slot a cell again before the map reads the grid.
        for (int k = pick(3); k > 0; --k) t.grid[pick(rows)][pick(cols)]->owner = nullptr;
        ASSERT_EQ(ls_cell_fill(&t), 0u);
        lstest::Tree tree;
        LogicalNode* root = tree.Node(nullptr, 0, 1);
        std::vector<LogicalString*> data_cells;
        // The bound is drawn anew before each pass. The first pass always runs, and since 1 +
        // pick(4) is at most 4, no more than four items are made.
        for (int k = 0; k < 1 + pick(4); ++k) {
            LogicalNode* item = tree.Node(root, 0, 2);
            LogicalNode* data = tree.Node(item, 1, 3);
            const uint32_t at = static_cast<uint32_t>(pick(static_cast<int>(p.doc.CellCount(p.block))));
            const OcrBox& b = p.doc.Cell(p.block, at)->box;
            // The offsets stay below the 80 by 40 spacing of the lines, so every string starts out
            // inside a cell. A box found outside the grid later must come from the location step.
            tree.Cell(item, static_cast<int16_t>(b.x1 + 4), static_cast<int16_t>(b.y1 + 4),
                      static_cast<int16_t>(b.x1 + 40), static_cast<int16_t>(b.y1 + 20), p.doc.Cell(p.block, at));
            if (pick(2)) {
                // The data's cell is drawn independently of the item's, so it can be the same
                // cell, a neighbour or one far away.
                const uint32_t d = static_cast<uint32_t>(pick(static_cast<int>(p.doc.CellCount(p.block))));
                const OcrBox& db = p.doc.Cell(p.block, d)->box;
                data_cells.push_back(tree.Cell(data, static_cast<int16_t>(db.x1 + 6), static_cast<int16_t>(db.y1 + 6),
                                               static_cast<int16_t>(db.x1 + 50), static_cast<int16_t>(db.y1 + 30),
                                               p.doc.Cell(p.block, d), "12"));
            }
            const uint16_t hx = static_cast<uint16_t>(100 + pick(80 * cols)), hy = static_cast<uint16_t>(100 + pick(40 * rows));
            // The newest node is the data node just made, so node_count - 1 is its index. The hit
            // may reach over the right or lower edge of the grid.
            p.Data(static_cast<int16_t>(tree.get()->node_count - 1), static_cast<int16_t>(pick(3)),
                   {hx, hy, static_cast<uint16_t>(hx + 30), static_cast<uint16_t>(hy + 15)});
        }
        // Only the definitions of this form are used; its page and tree play no part.
        lstest::Form defs_source;
        LocMap m;
        ASSERT_EQ(ls_SetSubCellMap(&t, &m.map, tree.get(), p.doc.root(), p.doc.get()), 0u);
        for (int i = 0; i < rows * cols; ++i) {
            ASSERT_GE(m.map.cell_of[i], 0);
            ASSERT_LT(m.map.cell_of[i], m.map.cell_count);
        }
        ASSERT_EQ(FU_FixDataLocation(&m.map, 1, &p.params, &p.stats, tree.get(), &defs_source.defs), 0u) << round;
        for (int32_t i = 0; i < m.map.cell_count; ++i) {
            const LsMapCell& c = m.map.cells[i];
            EXPECT_TRUE(c.row_first >= 0 && c.row_last < rows && c.col_first >= 0 && c.col_last < cols) << round;
        }
        // The count is read after the location step, so strings that the step added are checked
        // along with those placed above.
        for (int32_t i = 0; i < tree.get()->string_count; ++i) {
            const LogicalString* c = tree.get()->strings[i];
            EXPECT_TRUE(c->box.x1 >= 100 && c->box.x2 <= xs.back() && c->box.y1 >= 100 && c->box.y2 <= ys.back()) << round;
        }
        ASSERT_EQ(LS_Extend_AreaData(tree.array(), 1, &defs_source.defs, p.doc.get(), &p.params, &p.stats), 0u);
    }
}

// ---- Data location of the second generation in table maps ----

// Item nodes under a root, each with one data child that has no string yet.
struct Items2 {
    // Declared before root, because members are initialised in order and root is made from the
    // tree.
    lstest::Tree tree;
    LogicalNode* root = tree.Node(nullptr, 0, 1);
    std::vector<LogicalNode*> items, data;
    LsParams2 defaults{};  // every block missing: the defaults
    LsBooking booking{30, 0, nullptr};
    // The nth item, counted from zero, gets id 10 + n and its data child 100 + n; tests that pass
    // definitions rely on these numbers. Both ids are taken before the lists grow. Only the item's
    // string goes into the map, which leaves the data node for the location step to fill.
    LogicalNode* Item(lstest::Map2& map, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
        LogicalNode* it = tree.Node(root, 0, 10 + static_cast<uint32_t>(items.size()));
        LogicalNode* d = tree.Node(it, 1, 100 + static_cast<uint32_t>(items.size()));
        map.Put(tree.Cell(it, x1, y1, x2, y2, nullptr, "item"));
        items.push_back(it);
        data.push_back(d);
        return it;
    }
    // Runs without any definitions, so the defaults apply to every node. The node count is read at
    // the time of the call, and nodes may therefore be added until then.
    uint32_t Run(lstest::Map2& map) {
        return FU_FixDataLocation2(nullptr, map.get(), 1, nullptr, &defaults, &booking, tree.get(), nullptr, nullptr,
                                   tree.get()->node_count);
    }
};

// Expects exactly one connected string, the same one that leads the first candidate group,
// reaching from the upper left corner of the first cell to the lower right corner of the last.
// groups is higher than 1 when other locations stand behind it. A failed ASSERT leaves only this
// helper, and the test goes on.
void ExpectCellString(const LogicalNode* d, const DocNode& first, const DocNode& last, uint32_t groups = 1) {
    ASSERT_EQ(d->candidate_count, groups);
    ASSERT_EQ(d->connected_count, 1);
    const LogicalString* s = d->connected[0];
    EXPECT_EQ(d->candidates[0]->strings[0], s);
    EXPECT_EQ(s->area_kind, kLogicalAreaCell);
    ASSERT_EQ(s->owner_count, 1);
    EXPECT_EQ(s->owners[0], d);
    EXPECT_EQ(s->box.x1, first.box.x1);
    EXPECT_EQ(s->box.y1, first.box.y1);
    EXPECT_EQ(s->box.x2, last.box.x2);
    EXPECT_EQ(s->box.y2, last.box.y2);
}

TEST(LsDataLocation2, ItemColumnPairsWithTheEmptyCellsOnItsRight) {
    lstest::Map2 map(3, 2, 100, 40, 16);
    Items2 f;
    // Rows are 40 high, so the item of row r lies at r * 40 + 8 to r * 40 + 32, well inside its
    // own row.
    for (int r = 0; r < 3; ++r) f.Item(map, 10, static_cast<int16_t>(r * 40 + 8), 60, static_cast<int16_t>(r * 40 + 32));
    ASSERT_EQ(f.Run(map), 0u);
    for (int r = 0; r < 3; ++r) ExpectCellString(f.data[r], map.Doc(r, 1), map.Doc(r, 1));
}

TEST(LsDataLocation2, HeaderItemsTakeTheBlockBelowDownToTheNextItemRow) {
    // Two header items, three empty rows, a second item row and one more
    // empty row: each header takes the three rows below it.
    lstest::Map2 map(6, 2, 100, 40, 16);
    Items2 f;
    f.Item(map, 10, 8, 60, 32);
    f.Item(map, 110, 8, 160, 32);
    // 168 is 4 * 40 + 8, so this pair is in row 4. It ends the first headers' block at row 3 and
    // takes row 5 for itself.
    f.Item(map, 10, 168, 60, 192);
    f.Item(map, 110, 168, 160, 192);
    ASSERT_EQ(f.Run(map), 0u);
    ExpectCellString(f.data[0], map.Doc(1, 0), map.Doc(3, 0));
    ExpectCellString(f.data[1], map.Doc(1, 1), map.Doc(3, 1));
    ExpectCellString(f.data[2], map.Doc(5, 0), map.Doc(5, 0));
    ExpectCellString(f.data[3], map.Doc(5, 1), map.Doc(5, 1));
}

TEST(LsDataLocation2, MergedItemBesideTwoSingleCellsIsNotPaired) {
    lstest::Map2 map(2, 2, 100, 40, 16);
    // Joins rows 0 and 1 of column 0. The item now faces two separate cells on its right, neither
    // as tall as itself, and has no row below it, so its data node stays without candidates.
    map.Merge(0, 0, 1, 0);
    Items2 f;
    f.Item(map, 10, 20, 60, 60);
    ASSERT_EQ(f.Run(map), 0u);
    EXPECT_EQ(f.data[0]->candidate_count, 0u);
}

TEST(LsDataLocation2, MapWithoutItemsLeavesTheTreeAsItWas) {
    lstest::Map2 map(2, 3, 100, 40, 16);
    Items2 f;
    // A data node directly under the root, with no item above it. Its string must keep its
    // character area and gain no second candidate.
    LogicalNode* lone = f.tree.Node(f.root, 1, 50);
    map.Put(f.tree.Cell(lone, 110, 8, 150, 32, nullptr, "42"));
    const int32_t before = f.tree.get()->string_count;
    ASSERT_EQ(f.Run(map), 0u);
    EXPECT_EQ(f.tree.get()->string_count, before);
    EXPECT_EQ(lone->candidate_count, 1u);
    EXPECT_EQ(lone->connected[0]->area_kind, kLogicalAreaChars);
}

TEST(LsDataLocation2, DataAlreadyReadBesideTheItemGetsTheWholeCellInFront) {
    lstest::Map2 map(1, 2, 100, 40, 16);
    Items2 f;
    f.Item(map, 10, 8, 60, 32);
    // The cast is needed because Doc gives a const cell while the tree takes a plain pointer.
    LogicalString* read = f.tree.Cell(f.data[0], 110, 8, 150, 32, &const_cast<DocNode&>(map.Doc(0, 1)), "42");
    map.Put(read);
    ASSERT_EQ(f.Run(map), 0u);
    // Two groups are expected: the new string for the whole cell comes first, and the string that
    // was read moves back to index 1 and is kept.
    ExpectCellString(f.data[0], map.Doc(0, 1), map.Doc(0, 1), 2);
    EXPECT_EQ(f.data[0]->candidates[1]->strings[0], read);
}

// A list's row: the label, an empty quantity cell, the sum read in the last
// cell. The empty cell beside the label is where the item's data first
// goes; the growth over the sum's cell is a location of its own, whose
// string stands in front.
TEST(LsDataLocation2, ASumBeyondAnEmptyCellGetsItsOwnCellInFront) {
    lstest::Map2 map(1, 3, 100, 40, 16);
    Items2 f;
    f.Item(map, 10, 8, 60, 32);
    LogicalString* read = f.tree.Cell(f.data[0], 210, 8, 250, 32, &const_cast<DocNode&>(map.Doc(0, 2)), "42");
    map.Put(read);
    ASSERT_EQ(f.Run(map), 0u);
    ExpectCellString(f.data[0], map.Doc(0, 2), map.Doc(0, 2), 3);
    // The order of the three groups matters: the sum's whole cell, then the empty cell beside the
    // label, then the string as it was read.
    const LogicalString* beside = f.data[0]->candidates[1]->strings[0];
    EXPECT_EQ(beside->box.x1, map.Doc(0, 1).box.x1);
    EXPECT_EQ(beside->box.x2, map.Doc(0, 1).box.x2);
    EXPECT_EQ(f.data[0]->candidates[2]->strings[0], read);
}

TEST(LsDataLocation2, TheDataNodesExpectedDirectionChoosesBetweenRightAndBelow) {
    for (const int32_t direction : {0, 1, 2}) {
        SCOPED_TRACE(direction);
        lstest::Map2 map(2, 2, 100, 40, 16);
        Items2 f;
        f.Item(map, 10, 8, 60, 32);
        // With this item at row 1, column 1, the block on the right is just cell 0, 1 and the
        // block below just cell 1, 0, so the two choices are equal in size.
        f.Item(map, 110, 48, 160, 72);  // an item across the corner closes both blocks
        LsParams2Match match{};
        // The expected direction travels in this spare slot; 2 asks for the right.
        match.spare[0] = direction;
        MetaNode item{}, data{};
        // The ids 10 and 100 are those that Items2 gives its first item and data node, which is
        // how these definitions find them. The second item has none.
        item.id = 10;
        data.id = 100;
        data.kind = 1;
        data.params.match = &match;
        MetaNode* list[2] = {&item, &data};
        MetaLogicalStructure meta{};
        meta.nodes = list;
        meta.node_count = 2;
        ASSERT_EQ(FU_FixDataLocation2(nullptr, map.get(), 1, nullptr, &f.defaults, &f.booking, f.tree.get(), &meta,
                                      nullptr, f.tree.get()->node_count),
                  0u);
        // Nothing else tells the two apart: below by default and for 1.
        const DocNode& want = direction == 2 ? map.Doc(0, 1) : map.Doc(1, 0);
        ExpectCellString(f.data[0], want, want);
    }
}

TEST(LsDataLocation2, DataReadOnTheRightYieldsToTheRulesThatChooseBelow) {
    // One data child of the item was read on the right, the other has no
    // string yet. Without a direction the other text on the right sends the
    // item below; an expected direction 1 does the same.
    for (const int32_t direction : {0, 1}) {
        SCOPED_TRACE(direction);
        lstest::Map2 map(2, 2, 100, 40, 16);
        Items2 f;
        LogicalNode* it = f.Item(map, 10, 8, 60, 32);
        f.Item(map, 110, 48, 160, 72);
        // A second data child of the same item. It is made directly on the tree, so f.data[0] is
        // still the child without a string, and its id 200 has no definition in the list.
        LogicalNode* read = f.tree.Node(it, 1, 200);
        map.Put(f.tree.Cell(read, 110, 8, 150, 32, nullptr, "42"));
        LsParams2Match match{};
        match.spare[0] = direction;
        MetaNode item{}, data{};
        item.id = 10;
        data.id = 100;
        data.kind = 1;
        data.params.match = &match;
        MetaNode* list[2] = {&item, &data};
        MetaLogicalStructure meta{};
        meta.nodes = list;
        meta.node_count = 2;
        ASSERT_EQ(FU_FixDataLocation2(nullptr, map.get(), 1, nullptr, &f.defaults, &f.booking, f.tree.get(), &meta,
                                      nullptr, f.tree.get()->node_count),
                  0u);
        // The child that was read occupies the cell on the right, so the one still empty has to
        // get the cell below.
        ExpectCellString(f.data[0], map.Doc(1, 0), map.Doc(1, 0));
    }
}

TEST(LsDataLocation2, TablesAreFixedInOrderAndBadInputIsRefused) {
    Items2 f;
    // A missing map array is an error only when the count says there are maps; with a count of 0
    // the same null pointer is accepted and there is nothing to do.
    EXPECT_EQ(FU_FixDataLocation2(nullptr, nullptr, 1, nullptr, &f.defaults, &f.booking, f.tree.get(), nullptr, nullptr,
                                  0),
              kLsMissing);
    EXPECT_EQ(FU_FixDataLocation2(nullptr, nullptr, 0, nullptr, &f.defaults, &f.booking, f.tree.get(), nullptr, nullptr,
                                  0),
              0u);
    // The two shapes leave only one way each: a single row has a free cell on the right, a single
    // column has one below.
    lstest::Map2 a(1, 2, 100, 40, 16), b(2, 1, 100, 40, 16);
    LogicalNode* left = f.Item(a, 10, 8, 60, 32);
    f.Item(b, 10, 8, 60, 32);
    (void)left;
    // The call takes its maps as one array. Both belong to the same tree, so the first item and
    // data node go with map a and the second with map b.
    LsSubCellMap2 maps[2] = {*a.get(), *b.get()};
    ASSERT_EQ(FU_FixDataLocation2(nullptr, maps, 2, nullptr, &f.defaults, &f.booking, f.tree.get(), nullptr, nullptr,
                                  f.tree.get()->node_count),
              0u);
    ExpectCellString(f.data[0], a.Doc(0, 1), a.Doc(0, 1));
    ExpectCellString(f.data[1], b.Doc(1, 0), b.Doc(1, 0));
}

}  // namespace
