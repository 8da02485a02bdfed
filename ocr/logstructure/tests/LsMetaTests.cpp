// The meta logical structure's editing exports and the position ranges a
// definition learns from an item and data pair, on cell layouts drawn by
// code.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsMetaStructure.h"
#include "ocr/logstructure/LsParams2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace lsmeta {

// Releases a whole structure the way a caller does: every node under the
// root, then the root and the lists.
void FreeMeta(MetaLogicalStructure* meta) {
    if (!meta) return;
    while (meta->root && meta->root->child_count > 0)
        ASSERT_EQ(yobl_ocr_meta_logical_structure_partial_delete_node(meta, meta->root->children[0]->id), 0u);
    if (MetaNode* root = meta->root) {
        ls_params_clear(&root->params);
        OCR_FREE(root->name);
        OCR_FREE(root->children);
        OCR_FREE(root);
    }
    OCR_FREE(meta->nodes);
    OCR_FREE(meta->strings);
    ls_params_clear(&meta->defaults);
    OCR_FREE(meta);
}

struct Meta {
    MetaLogicalStructure* m = nullptr;
    LsParams2 defaults{};
    Meta() {
        EXPECT_EQ(ls_make_params2(&defaults), 0u);
        EXPECT_EQ(yobl_ocr_meta_logical_structure_make_root_node(&m, &defaults), 0u);
    }
    ~Meta() {
        FreeMeta(m);
        ls_params_clear(&defaults);
    }
};

// A node of a recognised tree with one string.
struct Recognised {
    LogicalString s{};
    LogicalString* strings[1] = {&s};
    LogicalCandidate group{strings, 1};
    LogicalCandidate* groups[1] = {&group};
    LogicalNode node{};
    Recognised(OcrBox box, const char* keyword) {
        s.box = box;
        s.keyword = const_cast<char*>(keyword);
        node.candidates = groups;
        node.candidate_count = 1;
    }
};

TEST(LsMetaStructure, RootAndPairsGetTheirIdentifiersAndRecords) {
    Meta meta;
    MetaLogicalStructure* m = meta.m;
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->root->name, "root");
    EXPECT_EQ(m->root->id, 0);
    EXPECT_EQ(m->node_count, 1);
    EXPECT_EQ(ls_meta_next_id(m), 10);
    ASSERT_NE(m->root->params.match, nullptr);

    Recognised item({100, 100, 180, 120}, "Total"), data({200, 100, 300, 120}, nullptr);
    ASSERT_EQ(yobl_ocr_meta_logical_structure_partial_adding_tuple(nullptr, m, &item.node, &data.node, 0), 0u);
    ASSERT_EQ(m->node_count, 3);
    MetaNode* in = m->nodes[1];
    MetaNode* dn = m->nodes[2];
    EXPECT_EQ(in->id, 10);
    EXPECT_EQ(dn->id, 11);
    EXPECT_STREQ(in->name, "Total");
    EXPECT_STREQ(dn->name, "Total(Data)");
    EXPECT_EQ(in->parent, m->root);
    EXPECT_EQ(dn->parent, in);
    ASSERT_EQ(in->string_count, 1);
    EXPECT_EQ(in->strings[0]->flags, 1u);
    ASSERT_EQ(in->strings[0]->item_count, 1);
    EXPECT_STREQ(in->strings[0]->items[0].text, "Total");
    ASSERT_EQ(dn->strings[0]->data_count, 1);
    const DataCharInfo& p = dn->strings[0]->data[0].patterns->patterns[0];
    EXPECT_STREQ(p.pattern, "*");
    ASSERT_EQ(p.kind_count, 1);
    EXPECT_EQ(p.kinds[0], 8);
    EXPECT_EQ(m->string_count, 2);
    EXPECT_NE(dn->strings[0]->data[0].params.match, nullptr);

    ASSERT_EQ(yobl_ocr_meta_logical_structure_partial_adding_tuple(nullptr, m, &item.node, &data.node, 10), 0u);
    EXPECT_EQ(m->nodes[3]->id, 20);
    EXPECT_EQ(m->nodes[4]->id, 21);
    EXPECT_EQ(m->nodes[3]->parent, in);

    // Refused: no such parent, an item string without a keyword, a node
    // without strings; nothing changes.
    Recognised bare({0, 0, 10, 10}, nullptr);
    LogicalNode empty{};
    EXPECT_EQ(yobl_ocr_meta_logical_structure_partial_adding_tuple(nullptr, m, &item.node, &data.node, 99), 0x10000u);
    EXPECT_EQ(yobl_ocr_meta_logical_structure_partial_adding_tuple(nullptr, m, &bare.node, &data.node, 0), 0x10000u);
    EXPECT_EQ(yobl_ocr_meta_logical_structure_partial_adding_tuple(nullptr, m, &item.node, &empty, 0), 0x10000u);
    EXPECT_EQ(m->node_count, 5);
    EXPECT_EQ(yobl_ocr_meta_logical_structure_partial_delete_node(m, 0), 0x10000u);  // the root stays
    EXPECT_EQ(yobl_ocr_meta_logical_structure_partial_delete_node(m, 77), 0x10000u);

    // Deleting the only child leaves its parent without a children array.
    ASSERT_EQ(yobl_ocr_meta_logical_structure_partial_delete_node(m, 20), 0u);
    EXPECT_EQ(in->child_count, 1);
    ASSERT_EQ(yobl_ocr_meta_logical_structure_partial_delete_node(m, 10), 0u);
    EXPECT_EQ(m->root->child_count, 0);
    EXPECT_EQ(m->root->children, nullptr);
    EXPECT_EQ(m->node_count, 1);
    EXPECT_EQ(m->string_count, 0);
    EXPECT_EQ(m->strings, nullptr);
}

TEST(LsMetaStructure, StringsItemsAndDataAreDeepCopiesAndGoOnce) {
    Meta meta;
    MetaLogicalStructure* m = meta.m;
    auto* s = static_cast<MetaString*>(OCR_CALLOC(1, sizeof(MetaString)));
    ASSERT_EQ(yobl_ocr_meta_logical_structure_add_string(m, m->root, s), 0u);
    char text[] = "Date";
    ASSERT_EQ(yobl_ocr_meta_logical_structure_add_logical_item(s, text), 0u);
    text[0] = 'X';
    EXPECT_STREQ(s->items[0].text, "Date");
    EXPECT_EQ(s->items[0].owner, s);
    uint8_t kinds[] = {1, 2};
    uint16_t codes[] = {0x824F};
    char pattern[] = "99/99";
    DataCharInfo patterns[2] = {{pattern, kinds, 2, codes, 1, 1, 8}, {nullptr, nullptr, 0, nullptr, 0, 1, 0}};
    ASSERT_EQ(yobl_ocr_meta_logical_structure_add_logical_data(s, patterns, 2), 0u);
    ASSERT_EQ(s->data_count, 1);
    const MetaDataPatterns* copy = s->data[0].patterns;
    ASSERT_EQ(copy->pattern_count, 2);
    EXPECT_NE(copy->patterns[0].pattern, pattern);
    EXPECT_STREQ(copy->patterns[0].pattern, "99/99");
    EXPECT_EQ(copy->patterns[0].kinds[1], 2);
    EXPECT_EQ(copy->patterns[0].codes[0], 0x824F);
    EXPECT_EQ(copy->patterns[0].max_length, 8);
    EXPECT_EQ(copy->patterns[1].pattern, nullptr);
    // Replacing a block keeps the record's own copy.
    LsParams2 edit{};
    ASSERT_EQ(ls_make_params2(&edit), 0u);
    edit.text->prior = 250;
    ASSERT_EQ(yobl_ocr_meta_logical_structure_edit_string_attribute(s, &edit), 0u);
    ASSERT_EQ(yobl_ocr_meta_logical_structure_edit_logical_item_attribute(&s->items[0], &edit), 0u);
    ASSERT_EQ(yobl_ocr_meta_logical_structure_edit_default_attribute(m, &edit), 0u);
    ls_params_clear(&edit);
    EXPECT_EQ(s->params.text->prior, 250);
    EXPECT_EQ(m->defaults.text->prior, 250);
    // The only string of the only node: both lists end empty.
    ASSERT_EQ(yobl_ocr_meta_logical_structure_delete_string(m, m->root, s), 0u);
    EXPECT_EQ(m->root->string_count, 0);
    EXPECT_EQ(m->root->strings, nullptr);
    EXPECT_EQ(m->string_count, 0);
    EXPECT_EQ(m->strings, nullptr);
}

TEST(LsMetaStructure, GraftedNodesTakeTheNextTens) {
    Meta meta, sub;
    MetaLogicalStructure* m = meta.m;
    Recognised item({0, 0, 10, 10}, "No"), data({20, 0, 40, 10}, nullptr);
    ASSERT_EQ(yobl_ocr_meta_logical_structure_partial_adding_tuple(nullptr, m, &item.node, &data.node, 0), 0u);
    ASSERT_EQ(yobl_ocr_meta_logical_structure_partial_adding_tuple(nullptr, m, &item.node, &data.node, 0), 0u);
    ASSERT_EQ(ls_meta_next_id(m), 30);
    ASSERT_EQ(yobl_ocr_meta_logical_structure_partial_adding_tuple(nullptr, sub.m, &item.node, &data.node, 0), 0u);
    sub.m->nodes[1]->id = 1;
    sub.m->nodes[2]->id = 2;
    ASSERT_EQ(yobl_ocr_meta_logical_structure_add_subtree(m, sub.m, 20), 0u);
    ASSERT_EQ(m->node_count, 7);
    EXPECT_EQ(m->nodes[5]->id, 31);
    EXPECT_EQ(m->nodes[6]->id, 32);
    EXPECT_EQ(m->nodes[5]->parent, m->nodes[3]);
    EXPECT_EQ(m->string_count, 6);
    EXPECT_EQ(sub.m->root, nullptr);
    EXPECT_EQ(sub.m->node_count, 0);
    EXPECT_EQ(yobl_ocr_meta_logical_structure_add_subtree(m, sub.m, 20), 0x10000u);  // nothing left to graft
}

// A grid layout of cells cols x rows of 100 x 50 pixels; the vertical line
// at column c has id 100 + c, the horizontal one at row r 200 + r. Entry 0
// is the whole layout.
struct Layout {
    std::vector<LsLayoutCell> cells;
    LsCellLayout layout{};
    static uint32_t P(int x, int y) { return static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16; }
    Layout(int cols, int rows) {
        cells.push_back({P(0, 0), P(100 * cols, 50 * rows), nullptr, 0, {100, 200, 100 + cols, 200 + rows}});
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) Add(c, r, c + 1, r + 1);
    }
    void Add(int c1, int r1, int c2, int r2) {
        cells.push_back({P(100 * c1, 50 * r1), P(100 * c2, 50 * r2), nullptr, 0, {100 + c1, 200 + r1, 100 + c2, 200 + r2}});
    }
    const LsCellLayout* get() {
        layout = {cells.data(), static_cast<int32_t>(cells.size())};
        return &layout;
    }
};
// A box inside the cell at column c, row r.
std::vector<uint16_t> In(int c, int r) {
    return {static_cast<uint16_t>(100 * c + 10), static_cast<uint16_t>(50 * r + 10),
            static_cast<uint16_t>(100 * c + 60), static_cast<uint16_t>(50 * r + 30)};
}

TEST(LsPairPosition, RelationOfItemAndDataCells) {
    Layout grid(4, 4);
    struct Case {
        std::vector<uint16_t> item, data;
        int32_t kind, rows, cols;
    } cases[] = {
        {In(1, 1), In(1, 1), 4, 0, 0},
        {In(1, 1), In(2, 1), 8, 0, 1},
        {In(1, 3), In(1, 1), 8, -2, 0},
        {In(2, 1), In(0, 1), 8, 0, -2},
        {In(0, 0), In(1, 1), 8, 1, 1},
        {In(0, 0), In(2, 3), 8, 3, 2},
        {{500, 500, 520, 520}, In(1, 1), 1, 0, 0},
        {In(1, 1), {500, 500, 520, 520}, 2, 0, 0},
        {{500, 500, 520, 520}, {600, 600, 620, 620}, 0, 0, 0},
    };
    for (const Case& k : cases) {
        LsCellRelation rel{};
        ASSERT_EQ(ls_layout_relation(grid.get(), k.item.data(), k.data.data(), &rel), 0u);
        EXPECT_EQ(rel.kind, k.kind) << k.data[0] << "," << k.data[1];
        EXPECT_EQ(rel.rows, k.rows) << k.data[0] << "," << k.data[1];
        EXPECT_EQ(rel.cols, k.cols) << k.data[0] << "," << k.data[1];
    }
    // A cell spanning two columns above two cells: no shared side line, so
    // the step goes to the cells across the line under its span.
    Layout merged(2, 1);
    merged.cells.resize(1);
    merged.cells[0].bottom_right = Layout::P(200, 100);
    merged.Add(0, 0, 2, 1);
    merged.cells.back().lines[0] = 150;  // its own side lines
    merged.cells.back().lines[2] = 151;
    merged.Add(1, 1, 2, 2);
    LsCellRelation rel{};
    const std::vector<uint16_t> top = {20, 10, 60, 30};
    ASSERT_EQ(ls_layout_relation(merged.get(), top.data(), In(1, 1).data(), &rel), 0u);
    EXPECT_EQ(rel.kind, 8);
    EXPECT_EQ(rel.rows, 1);
    EXPECT_EQ(rel.cols, 0);
    // A sub-box that takes the area out of its cell leaves no best cell.
    Layout holed(1, 1);
    uint32_t sub[2] = {Layout::P(0, 0), Layout::P(100, 50)};
    holed.cells[1].sub_boxes = sub;
    holed.cells[1].sub_box_count = 1;
    int32_t best = -1;
    ASSERT_EQ(ls_layout_best_cell(holed.get(), Layout::P(10, 10), Layout::P(60, 30), &best), 0u);
    EXPECT_EQ(best, 0);
}

TEST(LsPairPosition, TheDataNodeLearnsItsRanges) {
    Meta meta;
    MetaLogicalStructure* m = meta.m;
    // Narrow defaults, so that the learning shows.
    LsParams2Match& d = *m->defaults.match;
    d.dx_min = 100;
    d.dy_min = 100;
    d.dx_max = 0;
    d.dy_max = 0;
    d.word28 = d.word29 = d.word30 = d.word31 = 0;
    Layout grid(4, 3);
    // The value two cells to the right of its label, 250 px from its left edge.
    Recognised item({110, 60, 150, 80}, "Amount"), data({360, 62, 390, 84}, nullptr);
    ASSERT_EQ(yobl_ocr_meta_logical_structure_partial_adding_tuple(grid.get(), m, &item.node, &data.node, 0), 0u);
    MetaNode* dn = m->nodes[2];
    for (const LsParams2* p : {&dn->params, &dn->strings[0]->params, &dn->strings[0]->data[0].params}) {
        EXPECT_EQ(p->match->dx_min, 100);  // 250 is not below it
        EXPECT_EQ(p->match->dx_max, 280);
        EXPECT_EQ(p->match->dy_min, 2);
        EXPECT_EQ(p->match->dy_max, 24);
        EXPECT_EQ(p->match->word28, 0);  // columns 0 .. 2
        EXPECT_EQ(p->match->word30, 2);
        EXPECT_EQ(p->match->word29, 0);  // rows 0 .. 0
        EXPECT_EQ(p->match->word31, 0);
    }
    // The item node itself learns nothing.
    EXPECT_EQ(m->nodes[1]->params.match->dx_max, 0);
    // A record without blocks gets a match block of the defaults, widened.
    LsParams2& bare = dn->strings[0]->data[0].params;
    ls_params_clear(&bare);
    Recognised far({110, 60, 150, 80}, "Amount"), value({1700, 62, 1800, 84}, nullptr);
    ASSERT_EQ(ls_learn_pair_position(grid.get(), dn, &far.node, &value.node), 0u);
    ASSERT_NE(bare.match, nullptr);
    EXPECT_EQ(bare.match->dx_max, 1690);
    EXPECT_EQ(bare.match->dx_min, -500);
    EXPECT_EQ(bare.match->dy_max, 400);
}

}  // namespace lsmeta
