// Cell distances over a hand-laid grid, the box tests of hits, and the
// score weights of related, aligned, sibling and well-placed items.
#include "ocr/logstructure/tests/LsTestDoc.h"
#include "ocr/logstructure/tests/LsTestForest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A grid laid out by letters, one letter per sub-cell; `.` leaves a slot
// without owner. Widths of the document cells come from `widths`.
struct Grid {
    // The vectors form one pointer chain: table.grid points into row_ptrs, those into slot_ptrs,
    // those into slots, and each owner into cells, which point on into doc_cells. Growing one of
    // them after construction, or copying a Grid, would leave pointers aimed at other storage.
    std::vector<std::string> rows;
    std::vector<LsCell> cells;
    std::vector<DocNode> doc_cells;
    std::vector<LsSubCell> slots;
    std::vector<LsSubCell*> slot_ptrs;
    std::vector<LsSubCell**> row_ptrs;
    LsWork table{};
    // Rows must not be empty, must be as long as the first one and may hold only A to Z and the
    // dot, because the letter is used directly as an index into 26 cells.
    Grid(std::vector<std::string> layout, const std::string& narrow = "") : rows(std::move(layout)) {
        const int R = static_cast<int>(rows.size()), C = static_cast<int>(rows[0].size());
        cells.resize(26);
        doc_cells.resize(26);
        for (int k = 0; k < 26; ++k) {
            // The first indexes start at the highest value so that the first slot found lowers
            // them through min. A letter missing from the layout keeps 0xFFFF and an end of 0.
            cells[k].col_first = cells[k].row_first = 0xFFFF;
            const bool thin = narrow.find(static_cast<char>('A' + k)) != std::string::npos;
            doc_cells[k].box = {0, 0, static_cast<uint16_t>(thin ? 10 : 100), 50};
            cells[k].doc_cell = &doc_cells[k];
            cells[k].used = 1;
        }
        slots.resize(static_cast<size_t>(R * C));
        slot_ptrs.resize(slots.size());
        for (int r = 0; r < R; ++r)
            for (int c = 0; c < C; ++c) {
                LsSubCell& s = slots[static_cast<size_t>(r * C + c)];
                slot_ptrs[static_cast<size_t>(r * C + c)] = &s;
                const char ch = rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
                if (ch == '.') continue;
                LsCell& sc = cells[static_cast<size_t>(ch - 'A')];
                s.owner = &sc;
                sc.col_first = std::min<uint16_t>(sc.col_first, static_cast<uint16_t>(c));
                sc.row_first = std::min<uint16_t>(sc.row_first, static_cast<uint16_t>(r));
                // Ends are exclusive. In the first layout below, C fills column 1 of rows 1 to 3
                // and so gets col_first 1, col_end 2, row_first 1 and row_end 4.
                sc.col_end = std::max<uint16_t>(sc.col_end, static_cast<uint16_t>(c + 1));
                sc.row_end = std::max<uint16_t>(sc.row_end, static_cast<uint16_t>(r + 1));
            }
        for (int r = 0; r < R; ++r) row_ptrs.push_back(&slot_ptrs[static_cast<size_t>(r * C)]);
        // Taken only after the last push_back, since a growing row_ptrs may move its storage.
        table.grid = row_ptrs.data();
        table.col_end = static_cast<uint16_t>(C);
        table.row_end = static_cast<uint16_t>(R);
    }
    LsCell* operator[](char ch) { return &cells[static_cast<size_t>(ch - 'A')]; }
};

TEST(LsCellDistance, DistinctCellsCrossedDownAndRight) {
    Grid g({"AA", "BC", "DC", "DC", "EE"});
    // Where two paths lead down, the shorter one is expected: A to E is A, C, E in column 1,
    // giving 2, while A, B, D, E in column 0 would give 3. A target that cannot be reached in the
    // asked direction gives kLsFarCell.
    const struct {
        char from, to;
        int16_t down, right;
    } cases[] = {
        {'A', 'A', 0, 0},
        {'A', 'B', 1, kLsFarCell},
        {'A', 'E', 2, kLsFarCell},  // two cells in one column, three in the other
        {'C', 'E', 1, kLsFarCell},  // a tall cell counts once
        {'B', 'E', 2, kLsFarCell},
        {'B', 'C', kLsFarCell, 1},  // beside, not below
        {'E', 'A', kLsFarCell, kLsFarCell},
        {'D', 'C', kLsFarCell, 1},
    };
    for (const auto& c : cases) {
        // No case expects -1, so a call that leaves its output unwritten fails.
        int16_t down = -1, right = -1, wide = -1;
        ls_cell_distance_down(&g.table, g[c.from], g[c.to], &down);
        ls_cell_distance_right(&g.table, g[c.from], g[c.to], &right);
        // Each cell in this grid is 100 wide, above the limit of 50, so the wide form must agree
        // with the plain one.
        ls_cell_distance_right_wide(&g.table, g[c.from], g[c.to], 50, &wide);
        EXPECT_EQ(down, c.down) << c.from << c.to;
        EXPECT_EQ(right, c.right) << c.from << c.to;
        EXPECT_EQ(wide, c.right) << c.from << c.to;
    }
    // Narrow cells are crossed without counting in the wide form.
    Grid row({"XYWZ"}, "Y");
    // The steps are Y, W and Z, so 3. Y is only 10 wide, below 50, and drops out of the wide
    // count, leaving 2.
    int16_t plain = 0, wide = 0;
    ls_cell_distance_right(&row.table, row['X'], row['Z'], &plain);
    ls_cell_distance_right_wide(&row.table, row['X'], row['Z'], 50, &wide);
    EXPECT_EQ(plain, 3);
    EXPECT_EQ(wide, 2);
}

TEST(LsBoxTests, AdjacencyNearnessAndItemSize) {
    // Boxes are left, top, right, bottom. The gap must lie strictly between 0 and the threshold,
    // with the boxes overlapping on the other axis: 25 - 20 = 5 passes, 0 and 10 do not, and the
    // diagonal box overlaps on neither axis.
    const struct {
        std::vector<uint16_t> a, b;
        uint16_t gap, flag;
    } adjacent[] = {
        {{0, 0, 100, 20}, {10, 25, 90, 45}, 10, 1},   // below
        {{0, 0, 100, 20}, {10, 20, 90, 45}, 10, 0},   // touching
        {{0, 0, 100, 20}, {10, 30, 90, 45}, 10, 0},   // a gap equal to the threshold
        {{0, 0, 100, 20}, {105, 5, 150, 25}, 10, 1},  // right
        {{0, 0, 100, 20}, {105, 25, 150, 45}, 10, 0}, // diagonal
    };
    for (const auto& c : adjacent) {
        uint16_t flag = 9;
        EXPECT_EQ(ls_boxes_adjacent(c.a.data(), c.b.data(), c.gap, &flag), 0u);
        EXPECT_EQ(flag, c.flag) << c.b[0] << "," << c.b[1];
    }
    // The list gives each node's parent by index: 1 and 3 hang under 0, and 2 under 1. Node 2 is
    // therefore the item's child in the cases below, and node 3 its sibling.
    lstest::Forest f({-1, 0, 1, 0}, 1);
    ASSERT_TRUE(f.ok());
    LsParams params{};
    ls_make_params(&params);
    LsCandidate* item = f.Cands(0, 1, {0.5f}, false, {{100, 100, 200, 120}})[0];
    // Both boxes of the extract are made equal, so the distances below hold whichever one is read.
    std::copy(item->extract->area, item->extract->area + 4, item->extract->e_area);
    // Down, the plain gap is compared with 20; to the right, the squared gap over 48 is, which
    // allows a longer reach. The last two cases share one box and differ only in the node, so
    // parentage alone decides them.
    const struct {
        int node;
        std::vector<uint16_t> area;
        uint16_t flag;
    } near[] = {
        {3, {120, 130, 180, 150}, 1},  // 10 below
        {3, {120, 140, 180, 160}, 0},  // 20 below: not less than the gap 20
        {3, {230, 100, 280, 120}, 1},  // 30 right: 900 / 48 < 20
        {3, {231, 100, 280, 120}, 0},  // 31 right: 961 / 48 > 20
        {2, {150, 105, 260, 125}, 1},  // the child's data beginning inside its item's line
        {3, {150, 105, 260, 125}, 0},
    };
    for (const auto& c : near) {
        LsCandidate* data = f.Cands(0, c.node, {0.5f}, true, {c.area})[0];
        uint16_t flag = 9;
        EXPECT_EQ(ls_data_near_item(&params, item, data, 20, &flag), 0u);
        EXPECT_EQ(flag, c.flag) << c.area[0] << "," << c.area[1];
    }
    // 30 x 30 against 48: 900 / 48 = 18.75 is near for a gap of 19, not for 18.
    LsCandidate* right = f.Cands(0, 3, {0.5f}, true, {{230, 100, 280, 120}})[0];
    uint16_t flag = 0;
    ls_data_near_item(&params, item, right, 18, &flag);
    EXPECT_EQ(flag, 0);
    const uint16_t cell[4] = {0, 0, 400, 100};
    // Half of the cell is 200 by 50. The item called wide is only 191 wide and the tall one 41
    // high; it is their right edge 201 and bottom edge 51 that pass the half. Each breaks one
    // limit, so one is enough to set the flag.
    const uint16_t small[4] = {10, 10, 150, 40}, wide[4] = {10, 10, 201, 40}, tall[4] = {10, 10, 100, 51};
    ls_item_size_test(small, cell, &flag);
    EXPECT_EQ(flag, 0);
    ls_item_size_test(wide, cell, &flag);
    EXPECT_EQ(flag, 1);
    ls_item_size_test(tall, cell, &flag);
    EXPECT_EQ(flag, 1);
}

TEST(LsWeights, DistanceToRelatedItems) {
    lstest::Forest f({-1, 0, 0, 0}, 1);
    ASSERT_TRUE(f.ok());
    LsNodeInfo* related[2] = {&f.info(2), &f.info(3)};
    f.info(1).extras = related;
    f.info(1).extra_count = 2;
    LsCandidate* a = f.Cands(0, 1, {0.5f}, false, {{100, 100, 200, 120}})[0];
    // The gap is 210 - 200 = 10, and d is its square.
    f.Cands(0, 2, {0.5f}, false, {{210, 100, 260, 120}});  // 10 to the right: d = 100
    auto flagged = f.Cands(0, 3, {0.5f, 0.5f}, false, {{100, 300, 200, 320}, {100, 400, 200, 420}});
    for (LsCandidate* c : flagged) c->flags = kLsCandChecked;
    ASSERT_EQ(ls_weight_by_distance(f.params(), nullptr, &f.table(0)), 0u);
    EXPECT_FLOAT_EQ(a->link_weight, 10.0f * 0.5f * 0.5f);
    // A decided set does not count either.
    a->link_weight = 1.0f;
    f.w(0, 2)->state = kLsNodeFixed;
    // The list is cut to node 2, so the 0.5 expected next comes from the fixed set alone.
    f.info(1).extra_count = 1;
    ASSERT_EQ(ls_weight_by_distance(f.params(), nullptr, &f.table(0)), 0u);
    EXPECT_FLOAT_EQ(a->link_weight, 0.5f);
    // The local array is destroyed before the forest, which was declared earlier, so the forest
    // must not keep pointing at it.
    f.info(1).extras = nullptr;
}

TEST(LsWeights, AlignedAndSiblingItemsInTheGrid) {
    Grid g({"AB", "CD", "EF"});
    lstest::Forest f({-1, 0, 0, 0, 0}, 1);
    ASSERT_TRUE(f.ok());
    LsWork& t = f.table(0);
    t.grid = g.table.grid;
    t.row_end = g.table.row_end;
    t.col_end = g.table.col_end;
    // Letters are consecutive in the cells vector, so a pointer to A with a count of 6 covers A to
    // F as one group.
    LsCell* group = g['A'];
    uint16_t sizes[1] = {6};
    t.groups = &group;
    t.cell_counts = sizes;
    t.group_count = 1;
    // Places a new candidate of a node in exactly one grid cell. The array of cell pointers is
    // allocated per candidate, but the cell itself stays owned by the grid.
    auto in = [&](int node, char cell) {
        LsCandidate* c = f.Cands(0, node, {0.5f}, false, {{0, 0, 10, 10}})[0];
        c->subcells = static_cast<LsCell**>(OCR_CALLOC(1, sizeof(LsCell*)));
        c->subcells[0] = g[cell];
        c->subcell_count = 1;
        return c;
    };
    // Only node 1 names node 2 as related, yet both candidates are expected to reach 3.0: the pair
    // is weighted at both ends.
    LsNodeInfo* related[1] = {&f.info(2)};
    f.info(1).extras = related;
    f.info(1).extra_count = 1;
    LsCandidate* a = in(1, 'A');
    LsCandidate* b = in(2, 'B');  // right next to A, same rows
    ASSERT_EQ(ls_weight_by_alignment(&t), 0u);
    EXPECT_FLOAT_EQ(a->link_weight, 3.0f);
    EXPECT_FLOAT_EQ(b->link_weight, 3.0f);
    // The relation is dropped before the sibling pass, so the weights below rest on the common
    // parent and the grid. The expected values are products, which is why the weights also go back
    // to 1.0.
    f.info(1).extras = nullptr;
    f.info(1).extra_count = 0;
    // Siblings under the root (four children): one cell apart 1.5, the same cell 1.7.
    a->link_weight = b->link_weight = 1.0f;
    LsCandidate* c = in(3, 'C');
    LsCandidate* e = in(4, 'E');
    ASSERT_EQ(ls_weight_siblings(f.params(), nullptr, &t), 0u);
    EXPECT_FLOAT_EQ(a->link_weight, 1.5f * 1.5f * 1.2f);  // with B (right), C (down) and E (two down)
    // C lies diagonally from B, and E is two rows down in the other column, so neither adds a
    // factor.
    EXPECT_FLOAT_EQ(b->link_weight, 1.5f);           // with A; D is nobody's
    EXPECT_FLOAT_EQ(c->link_weight, 1.5f * 1.5f);    // with A and E
    EXPECT_FLOAT_EQ(e->link_weight, 1.2f * 1.5f);    // with A (two down) and C
    // The table borrowed these from the grid and from locals that die before the forest does, so
    // they are detached first.
    t.grid = nullptr;
    t.groups = nullptr;
    t.cell_counts = nullptr;
    t.group_count = 0;
}

TEST(LsWeights, ItemsThatShareOrFillTheirCell) {
    // The text has 8 characters under the two items plus the rest, 17 or 18 in all. The two values
    // sit on either side of the limit for leftover characters.
    for (const uint32_t rest : {9u, 10u}) {
        lstest::Doc doc;
        DocBlock* table = doc.Table({0, 400}, {0, 100});
        DocNode* cell = doc.Cell(table, 0);
        DocBlock* text = doc.Text(cell, 8 + rest);
        std::vector<DocChar*> chars;
        for (uint32_t i = 0; i < 8 + rest; ++i)
            chars.push_back(doc.Char(text, nullptr, {static_cast<uint16_t>(10 + 20 * i), 10, static_cast<uint16_t>(28 + 20 * i), 30}, {'a'}));
        // Set after the loop, because push_back may move the array.
        text->chars = chars.data();
        LsCell sc{};
        sc.used = 1;
        sc.doc_cell = cell;
        LsCell* list[1] = {&sc};
        lstest::Forest f({-1, 0, 1}, 1);
        ASSERT_TRUE(f.ok());
        // Characters are 18 wide and start every 20 from x = 10, so the first box covers
        // characters 0 to 3 and the second 4 to 7.
        auto two = f.Cands(0, 1, {0.5f, 0.5f}, false, {{10, 10, 88, 30}, {90, 10, 168, 30}});
        LsCandidate* child = f.Cands(0, 2, {0.5f}, false, {{200, 10, 260, 30}})[0];
        for (LsCandidate* c : {two[0], two[1], child}) {
            c->subcells = static_cast<LsCell**>(OCR_CALLOC(1, sizeof(LsCell*)));
            c->subcells[0] = list[0];
            c->subcell_count = 1;
            c->extract->num = 4;
            std::copy(c->extract->area, c->extract->area + 4, c->extract->e_area);
        }
        ASSERT_EQ(ls_weight_shared_cell(f.params(), nullptr, &f.table(0)), 0u);
        // With 9 characters left over the two items raise each other by 1.5; with 10 they do not.
        // The factor between an item and the child's item stays in both rounds, so the child gets
        // 1.5 twice, once from each.
        const float pair = rest == 9 ? 1.5f : 1.0f;
        EXPECT_FLOAT_EQ(two[0]->link_weight, pair * 1.5f) << rest;  // and beside the child's item
        EXPECT_FLOAT_EQ(two[1]->link_weight, pair * 1.5f) << rest;
        EXPECT_FLOAT_EQ(child->link_weight, 1.5f * 1.5f) << rest;
        // The fill: characters outside the item's cell box.
        for (LsCandidate* c : {two[0], two[1], child}) c->link_weight = 1.0f;
        // Widens the first item until exactly 10 characters lie outside. For 9 the edge is 148 and
        // 7 of 17 are covered; for 10 it is 168 and 8 of 18 are covered. The second item still
        // covers 4, leaving 13 or 14 outside, and keeps 1.0.
        two[0]->extract->e_area[2] = static_cast<uint16_t>(28 + 20 * (7 + rest - 10));
        ASSERT_EQ(ls_weight_cell_fill(f.params(), nullptr, &f.table(0)), 0u);
        EXPECT_FLOAT_EQ(two[0]->link_weight, 5.0f) << rest;  // exactly 10 outside
        EXPECT_FLOAT_EQ(two[1]->link_weight, 1.0f) << rest;
    }
}

TEST(LsWeights, PagePositionZones) {
    // Page extent 0-900 by 0-900 from two tall characters.
    const struct {
        // The thirds of the page meet at 300 and 600. A hit gives 20, and two flags hit together
        // multiply to 400; a near hit leaves 1.0 and a miss gives 0.05. The last case starts at
        // 601, just inside the bottom third, and its x does not matter.
        const char* name;
        uint32_t flags;
        uint16_t x, y;
        float weight;
    } cases[] = {
        {"top third and top left", 0x001 | 0x002, 100, 100, 400.0f},
        {"top right", 0x008, 700, 100, 20.0f},
        {"top right, loosely", 0x008, 100, 350, 1.0f},
        {"middle centre, loosely", 0x040, 400, 620, 1.0f},
        {"bottom left, missed", 0x200, 700, 100, 0.05f},
        {"bottom third", 0x100, 10, 601, 20.0f},
    };
    for (const auto& c : cases) {
        for (const bool tall : {true, false}) {
            lstest::Doc doc;
            DocBlock* block = doc.TextBlock(doc.root());
            // Only the character height changes between the rounds; the outer corners stay at 0
            // and 900.
            const uint16_t h = tall ? 20 : 9;
            doc.Char(block, nullptr, {0, 0, 20, h}, {'a'});
            doc.Char(block, nullptr, {880, static_cast<uint16_t>(900 - h), 900, 900}, {'a'});
            lstest::Forest f({-1, 0}, 1);
            ASSERT_TRUE(f.ok());
            f.info(1).position_flag = c.flags;
            LsCandidate* item =
                f.Cands(0, 1, {0.5f}, false, {{c.x, c.y, static_cast<uint16_t>(c.x + 50), static_cast<uint16_t>(c.y + 20)}})[0];
            LsBooking stats{20, 0, nullptr};
            ASSERT_EQ(ls_weight_page_position(doc.get(), f.params(), &stats, &f.table(0)), 0u);
            // With characters 9 high each case falls to 0.05, even those that hit. The case with
            // two flags also expects a single 0.05, not 0.05 squared.
            EXPECT_FLOAT_EQ(item->link_weight, tall ? c.weight : 0.05f) << c.name << tall;
        }
    }
}

}  // namespace
