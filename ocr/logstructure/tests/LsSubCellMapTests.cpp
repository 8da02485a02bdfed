// The sub-cell map of the second generation over drawn grids: groups by
// cell or by region, the chosen definitions of the cells, and the match
// counters that connected strings of the tree hold back.
#include "ocr/logstructure/LsSubCellMap2.h"
#include "ocr/logstructure/tests/LsConvertFixture.h"

namespace lsconv {

// Builds small grids with known line positions, runs the sub-cell map over them and checks how
// boxes fall into groups and what each group carries. The input record ties together the table's
// work record, the map to fill and the optional tree, page and document, with null for those a
// test does not use. Each map that was filled is released by its own free call. The last test
// takes another path: hits are linked to cells and turned into a convert record, whose chosen
// candidate then marks the cells it covers.
TEST(LsSubCellMap, OneBoxOneCellIsOneGroup) {
    Grid grid({100, 300}, {100, 150});
    grid.cells[0].used = 1;
    // The map only hands this link on and the test compares it as a pointer, so the address of any
    // object will do.
    void* chosen = &grid;  // any definition link
    grid.cells[0].item_links = &chosen;
    grid.cells[0].item_count = 1;
    LsSubCellMap2 map{};
    LsSubCellMapInput in{&grid.work, &map, nullptr, nullptr, nullptr};
    ASSERT_EQ(ls_SetSubCellMap2(&in), 0u);
    EXPECT_EQ(map.rows, 1);
    EXPECT_EQ(map.cols, 1);
    EXPECT_EQ(map.x2, 300);
    ASSERT_EQ(map.group_count, 1);
    EXPECT_EQ(map.groups[0].doc_cell, grid.At(0, 0));
    ASSERT_EQ(map.boxes[0].item_count, 1);
    EXPECT_EQ(map.boxes[0].items[0], chosen);
    EXPECT_EQ(map.groups[0].has_text, 0);
    // The link array is a local declared after grid and ends before it, so it is taken off the
    // cell to leave no dangling pointer while grid is torn down.
    grid.cells[0].item_links = nullptr;
    ls_SetSubCellMap2_free(&map);
    EXPECT_EQ(map.boxes, nullptr);
    EXPECT_EQ(map.rows, 0);
}

TEST(LsSubCellMap, OneCellOverTheAreaGroupsByRegion) {
    Grid grid({0, 100, 200}, {0, 50, 100});
    grid.cells[0].col_end = 2;
    grid.cells[0].row_end = 2;
    // All four grid positions belong to the one merged cell, so the cell cannot tell them apart
    // and the page's regions have to split them.
    for (LsSubCell& s : grid.subs) s.owner = &grid.cells[0];
    // Two regions on the page: the left and the right half.
    DocBlock left{}, right{};
    left.box = {0, 0, 100, 100};
    right.box = {100, 0, 200, 100};
    DocBlock* blocks[] = {&left, &right};
    DocNode page{};
    page.blocks = blocks;
    page.block_count = 2;
    LsSubCellMap2 map{};
    LsSubCellMapInput in{&grid.work, &map, nullptr, &page, nullptr};
    ASSERT_EQ(ls_SetSubCellMap2(&in), 0u);
    ASSERT_EQ(map.group_count, 2);
    // Positions are numbered row by row: 0 and 2 are the left column, 1 and 3 the right. Each
    // region therefore gathers one position from each row.
    EXPECT_EQ(map.group_of[0], 0);
    EXPECT_EQ(map.group_of[1], 1);
    EXPECT_EQ(map.group_of[2], 0);
    EXPECT_EQ(map.group_of[3], 1);
    EXPECT_EQ(map.groups[0].gy2, 100);  // grown over the second row
    ls_SetSubCellMap2_free(&map);
}

TEST(LsSubCellMap, MatchesUnderConnectedStringsAreNotCounted) {
    Grid grid({0, 200, 400}, {0, 100});
    grid.work.node_count = 2;
    LsExtract under{}, free_one{};
    // Both matches lie in the left cell, which ends at x = 200, and belong to node 1. Only the
    // first lies inside the string's box of 0 to 90 by 0 to 40; the second starts at x = 100, y =
    // 50.
    const uint16_t under_box[4] = {10, 10, 80, 30}, free_box[4] = {100, 50, 180, 80};
    std::copy(under_box, under_box + 4, under.area);
    std::copy(free_box, free_box + 4, free_one.area);
    LsCandidate m1{}, m2{};
    m1.extract = &under;
    m1.node_no = 1;
    m2.extract = &free_one;
    m2.node_no = 1;
    LsCandidate* items[] = {&m1, &m2};
    grid.work.items = items;
    grid.work.item_count = 2;
    // A tree whose only node has one connected string over the first match.
    LogicalString s{};
    s.box = {0, 0, 90, 40};
    DocNode* covered[] = {grid.At(0, 0)};
    s.cells = covered;
    s.cell_count = 1;
    LogicalString* connected[] = {&s};
    LogicalNode node{};
    node.connected = connected;
    node.connected_count = 1;
    LogicalNode* nodes[] = {&node};
    LogicalTree tree{};
    tree.nodes = nodes;
    tree.node_count = 1;
    DocChar glyph{};
    // The glyph spans x 250 to 270, inside the right cell, so only the second group may report
    // text.
    glyph.box = {250, 20, 270, 40};
    DocChar* chars[] = {&glyph};
    DocStructure doc{};
    doc.chars = chars;
    doc.char_count = 1;
    LsSubCellMap2 map{};
    LsSubCellMapInput in{&grid.work, &map, &tree, nullptr, &doc};
    ASSERT_EQ(ls_SetSubCellMap2(&in), 0u);
    ASSERT_EQ(map.group_count, 2);
    EXPECT_EQ(map.groups[0].node_counts[1], 1);  // only the match outside the string
    EXPECT_EQ(map.groups[0].has_text, 0);
    EXPECT_EQ(map.groups[1].has_text, 1);
    ASSERT_EQ(map.boxes[0].string_count, 1);
    EXPECT_EQ(map.boxes[0].strings[0], &s);
    EXPECT_EQ(map.boxes[1].string_count, 0);
    ls_SetSubCellMap2_free(&map);
    // The candidate list is a local array declared after grid, so the work record lets go of it
    // before both go out of scope.
    grid.work.items = nullptr;
}

TEST(LsSubCellMap, ChosenObjectsMarkTheirCells) {
    Definition def;
    Grid grid({0, 200, 400}, {0, 100});
    LsStringHits2 group{&def.m->nodes[2]->strings[0]->data[0], nullptr, 0};
    // One hit covers both cells, so a single chosen candidate has to mark the two of them. It sits
    // in the third set because sets are matched to nodes by position and the value belongs to node
    // 2.
    LsObject* value = Hit(0, {grid.At(0, 0), grid.At(1, 0)}, {10, 10, 300, 30});
    value->data_group = &group;
    LsHitSet** hits = Sets({Set({}), Set({}), Set({value})});
    // The hits get their cell links before the convert record is built from them, and marking
    // needs both: the record supplies the chosen candidate, the links its cells.
    ASSERT_EQ(ls_link_hit_cells(nullptr, def.m, nullptr, hits, &grid.work, 1), 0u);
    LogicalTreeRequest request{2, 0, nullptr, def.m};
    LsConvert conv{};
    ASSERT_EQ(ls_make_convert(&request, nullptr, &conv, nullptr, hits), 0u);
    // The choice is made by hand: node 2's first candidate on its first level, which comes from
    // the only hit.
    conv.nodes[2]->state.chosen = conv.nodes[2]->levels[0]->cands[0];
    ASSERT_EQ(ls_mark_chosen_cells(0, 0, &conv), 0u);
    for (LsCell& c : grid.cells) {
        ASSERT_EQ(c.data_count, 1);
        EXPECT_EQ(c.data_links[0], &def.m->nodes[2]->strings[0]->data[0]);
        EXPECT_EQ(c.data[0], nullptr);
        // Marking gives each cell its own two arrays, and the test releases them per cell.
        OCR_FREE(c.data_links);
        OCR_FREE(c.data);
    }
    ls_free_convert(&conv);
    ls_free_hitsets(hits, 3);
}

}  // namespace lsconv
