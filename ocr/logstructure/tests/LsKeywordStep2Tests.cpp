// The second generation's keyword sets, hits and extracts, given areas and
// given tree cells.
#include "ocr/KeyWord/KeywordStages.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsKeywordStep2.h"
#include "ocr/logstructure/LsServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace ls3test {

// An item node "number" with two labels and a data node with one pattern,
// and an extra definition with one data record.
struct Form {
    MetaLogicalItem items[2]{};
    MetaString item_group{}, data_group{};
    MetaString* item_groups[1] = {&item_group};
    MetaString* data_groups[1] = {&data_group};
    DataCharInfo pattern{};
    MetaDataPatterns patterns{};
    MetaLogicalData data[1]{}, extra_data[1]{};
    MetaNode item{}, value{};
    MetaNode* nodes[2] = {&item, &value};
    MetaClass extra{};
    MetaClass* classes[1] = {&extra};
    MetaLogicalStructure defs{};
    Form() {
        items[0].text = const_cast<char*>("No");
        items[1].text = const_cast<char*>("Number");
        item_group.items = items;
        item_group.item_count = 2;
        item_group.owner = &item;
        item.strings = item_groups;
        item.string_count = 1;
        item.id = 5;
        pattern.pattern = const_cast<char*>("*");
        patterns.patterns = &pattern;
        patterns.pattern_count = 1;
        data[0].patterns = &patterns;
        data[0].owner = &data_group;
        data_group.data = data;
        data_group.data_count = 1;
        data_group.flags = 1 | 8;
        data_group.owner = &value;
        value.kind = 1;
        value.parent = &item;
        value.strings = data_groups;
        value.string_count = 1;
        extra_data[0].patterns = &patterns;
        extra.data = extra_data;
        extra.data_count = 1;
        extra.id = 9;
        defs.nodes = nodes;
        defs.node_count = 2;
        defs.classes = classes;
        defs.class_count = 1;
    }
};

TEST(LsKeywordSets2, OneSetPerNodeThenPerExtraDefinition) {
    Form f;
    LsKeywordSet2* sets = nullptr;
    int32_t nodes = 0, extras = 0;
    ASSERT_EQ(ext_set_keywords2(&f.defs, &sets, &nodes, &extras, 0), 0u);
    ASSERT_EQ(nodes, 2);
    ASSERT_EQ(extras, 1);
    ASSERT_EQ(sets[0].item_count, 2);
    EXPECT_STREQ(sets[0].items[1].text, "Number");
    EXPECT_EQ(sets[0].items[0].node_id, 5);
    EXPECT_EQ(sets[0].data_count, 0);
    ASSERT_EQ(sets[1].data_count, 1);
    EXPECT_EQ(sets[1].data[0].flag, 1u);
    EXPECT_EQ(sets[1].data[0].data_kind, 2);
    EXPECT_EQ(sets[1].data[0].percent, 100);
    EXPECT_EQ(sets[1].data[0].patterns, &f.pattern);
    EXPECT_EQ(sets[2].data_count, 1);
    EXPECT_EQ(sets[2].data[0].node_id, 9);
    ls_free_keyword_sets2(sets, nodes + extras);
}

// Each word carries its own search settings and verification switch into
// the keyword set: words 5 and 6 of an item's text block, word 33 of an
// item's or data record's match block; missing blocks read as the defaults.
TEST(LsKeywordSets2, WordsCarryTheirOwnSettingsAndVerification) {
    Form f;
    LsParams2Text text{};
    text.mode_rate = 900;
    text.word6 = 650;
    LsParams2Match off{};
    off.word33 = 0;
    f.items[0].params.text = &text;
    f.items[0].params.match = &off;
    f.data[0].params.match = &off;
    LsKeywordSet2* sets = nullptr;
    int32_t nodes = 0, extras = 0;
    ASSERT_EQ(ext_set_keywords2(&f.defs, &sets, &nodes, &extras, 0), 0u);
    ASSERT_EQ(sets[0].item_count, 2);
    EXPECT_EQ(sets[0].items[0].consistency_param, 900);
    EXPECT_EQ(sets[0].items[0].min_match_permille, 650);
    EXPECT_EQ(sets[0].items[0].verify, 0);
    EXPECT_EQ(sets[0].items[1].consistency_param, 1000);
    EXPECT_EQ(sets[0].items[1].min_match_permille, 500);
    EXPECT_EQ(sets[0].items[1].verify, 1);
    ASSERT_EQ(sets[1].data_count, 1);
    EXPECT_EQ(sets[1].data[0].verify, 0);
    ASSERT_EQ(sets[2].data_count, 1);
    EXPECT_EQ(sets[2].data[0].verify, 1);
    ls_free_keyword_sets2(sets, nodes + extras);
}

// A hit of three slots: a linked character, an unlinked one and an empty slot.
struct Hit {
    DocBlock block{};
    DocChar source{};
    LsHitChar chars[3]{};
    int32_t marks[2] = {1, 0};
    int32_t kinds[3] = {1, 1, 1};
    LsHit2 hit{};
    Hit() {
        source.block = &block;
        chars[0].copy.box = {10, 20, 26, 40};
        chars[0].copy.result[0] = 'A';
        chars[0].word_no = 5;
        chars[0].source = &source;
        chars[1].copy.box = {30, 20, 46, 40};
        chars[1].no_link = 1;
        chars[1].word_no = 7;
        chars[2].empty = 1;
        hit.area[0] = ls_pack(10, 20);
        hit.area[1] = ls_pack(46, 40);
        hit.e_area[0] = ls_pack(8, 18);
        hit.e_area[1] = ls_pack(50, 42);
        hit.chars = chars;
        hit.num = 3;
        hit.w_num = 1;
        hit.marks = marks;
        hit.mark_count = 2;
        hit.char_kinds = kinds;
        hit.char_kind_count = 3;
        hit.rate = 0.5f;
        hit.lineage = 2;
    }
};

TEST(LsExtract2, HitsBecomeExtractsWithOwnCopiesAndCopiesAreDeep) {
    Hit h;
    LsExtract2* e = nullptr;
    ASSERT_EQ(ls_extract2_from_hit(nullptr, &h.hit, &e), 0u);
    EXPECT_EQ(e->area[2], 46);
    EXPECT_EQ(e->e_area[0], 8);
    EXPECT_EQ(e->e_area[3], 42);
    ASSERT_EQ(e->num, 3);
    EXPECT_EQ(e->chars[0]->block, &h.block);
    EXPECT_EQ(e->chars[0]->result[0], 'A');
    EXPECT_EQ(e->char_words[0], 5);
    EXPECT_EQ(e->chars[1]->block, nullptr);
    EXPECT_EQ(e->char_words[1], 0);
    EXPECT_EQ(e->chars[2], nullptr);
    EXPECT_EQ(e->char_words[2], 0xFFFF);
    EXPECT_EQ(e->mark_count, 2);
    EXPECT_NE(e->marks, h.marks);
    EXPECT_EQ(e->lineage, 2);
    EXPECT_EQ(e->flags, 0);
    DocNode cell{};
    e->cells = static_cast<DocNode**>(tracked_calloc(1, sizeof(DocNode*), __FILE__, __LINE__));
    e->cells[0] = &cell;
    e->cell_count = 1;
    LsExtract2* copy = nullptr;
    ASSERT_EQ(ls_extract2_copy(e, &copy), 0u);
    EXPECT_NE(copy->chars[0], e->chars[0]);
    EXPECT_EQ(copy->chars[0]->box.x1, 10);
    EXPECT_EQ(copy->chars[2], nullptr);
    EXPECT_NE(copy->cells, e->cells);
    EXPECT_EQ(copy->cells[0], &cell);
    EXPECT_EQ(copy->cell_tables, nullptr);
    EXPECT_EQ(copy->char_words[0], 5);
    ls_free_extract2(copy);
    ls_free_extract2(e);
}

TEST(LsGivenHits, TreeCellsOfUnchangedNodesBecomeTheirWordsOnlyHit) {
    Form f;
    LsKeywordSet2* sets = nullptr;
    int32_t nodes = 0, extras = 0;
    ASSERT_EQ(ext_set_keywords2(&f.defs, &sets, &nodes, &extras, 0), 0u);
    DocChar a{}, b{};
    a.box = {100, 10, 116, 30};
    b.box = {120, 12, 136, 34};
    DocChar* list[3] = {&a, nullptr, &b};
    LogicalString cell{};
    cell.box = {90, 5, 140, 40};
    cell.chars = list;
    cell.char_count = 3;
    cell.meta_string_no = 1;
    cell.meta_id_no = 1;  // "Number"
    LogicalString* cells[1] = {&cell};
    LogicalNode item{}, value{};
    item.connected = cells;
    item.connected_count = 1;
    value.flags = 1;
    LogicalNode* tree_nodes[2] = {&item, &value};
    LogicalTree tree{};
    tree.nodes = tree_nodes;
    tree.node_count = 2;
    ASSERT_EQ(ls_fix_given_items(&f.defs, &tree, sets), 0u);
    EXPECT_EQ(sets[0].items[0].hit_count, 0);
    ASSERT_EQ(sets[0].items[1].hit_count, 1);
    const LsHit2& hit = sets[0].items[1].hits[0];
    EXPECT_EQ(hit.area[0], ls_pack(90, 5));
    EXPECT_EQ(hit.e_area[0], ls_pack(100, 10));
    EXPECT_EQ(hit.e_area[1], ls_pack(136, 34));
    EXPECT_EQ(hit.num, 3);
    EXPECT_EQ(hit.rate, 1.0f);
    EXPECT_EQ(hit.lineage, 1);
    EXPECT_EQ(hit.chars[0].no_link, 1);
    EXPECT_EQ(hit.chars[1].empty, 1);
    EXPECT_EQ(hit.marks[2], 1);
    // Its extract: the node set of the item node.
    LsNodeSet2* node_sets[3] = {};
    ASSERT_EQ(ls_make_node_sets2(nullptr, &f.defs, sets, 3, node_sets), 0u);
    ASSERT_EQ(node_sets[0]->item_group_count, 2);
    ASSERT_EQ(node_sets[0]->extract_count, 1);
    EXPECT_EQ(node_sets[0]->extracts[0]->item_group, node_sets[0]->item_groups[1]);
    EXPECT_EQ(node_sets[0]->item_groups[1]->count, 1);
    EXPECT_EQ(node_sets[1]->extract_count, 0);
    // Two cells for an unchanged node are refused.
    item.connected_count = 2;
    LogicalString* two[2] = {&cell, &cell};
    item.connected = two;
    EXPECT_EQ(ls_fix_given_items(&f.defs, &tree, sets), kLsMissing);
    auto** heap_sets = static_cast<LsNodeSet2**>(tracked_calloc(3, sizeof(LsNodeSet2*), __FILE__, __LINE__));
    std::memcpy(heap_sets, node_sets, sizeof node_sets);
    ls_free_node_sets2(heap_sets, 3);
    ls_free_keyword_sets2(sets, 3);
}

TEST(LsDataHits2, DataWordsHitsJoinTheirGroupsSearchAfterSearch) {
    Form f;
    LsKeywordSet2* sets = nullptr;
    int32_t nodes = 0, extras = 0;
    ASSERT_EQ(ext_set_keywords2(&f.defs, &sets, &nodes, &extras, 0), 0u);
    auto** node_sets = static_cast<LsNodeSet2**>(tracked_calloc(3, sizeof(LsNodeSet2*), __FILE__, __LINE__));
    ASSERT_EQ(ls_make_node_sets2(nullptr, &f.defs, sets, 3, node_sets), 0u);
    for (int search = 0; search < 2; ++search) {
        Hit h;
        LsHit2* hits = static_cast<LsHit2*>(tracked_calloc(1, sizeof(LsHit2), __FILE__, __LINE__));
        hits[0] = h.hit;
        hits[0].chars = static_cast<LsHitChar*>(tracked_calloc(3, sizeof(LsHitChar), __FILE__, __LINE__));
        std::memcpy(hits[0].chars, h.chars, sizeof h.chars);
        hits[0].marks = hits[0].char_kinds = nullptr;
        hits[0].mark_count = hits[0].char_kind_count = 0;
        sets[1].data[0].hits = hits;
        sets[1].data[0].hit_count = 1;
        ASSERT_EQ(ls_add_data_hits2(nullptr, &f.value, &sets[1], node_sets[1]), 0u);
        ls_free_data_word_hits(sets[1].data, sets[1].data_count);
        EXPECT_EQ(sets[1].data[0].hits, nullptr);
    }
    ASSERT_EQ(node_sets[1]->data_group_count, 1);
    EXPECT_EQ(node_sets[1]->data_groups[0]->string, &f.data[0]);
    EXPECT_EQ(node_sets[1]->data_groups[0]->count, 2);
    EXPECT_EQ(node_sets[1]->extract_count, 2);
    EXPECT_EQ(node_sets[1]->extracts[1]->data_group, node_sets[1]->data_groups[0]);
    EXPECT_EQ(ls_add_extra_hits2(nullptr, &f.extra, &sets[2], node_sets[2]), 0u);
    EXPECT_EQ(node_sets[2]->data_group_count, 1);
    ls_free_node_sets2(node_sets, 3);
    ls_free_keyword_sets2(sets, 3);
}

struct Page {
    DocNode cells[4]{};
    DocNode* list[4] = {&cells[0], &cells[1], &cells[2], &cells[3]};
    DocumentStructure doc{};
    Page() {
        cells[1].box = {100, 100, 200, 150};  // in the area, its top-left corner on the area's
        cells[2].box = {0, 0, 1000, 1000};    // holds the area
        cells[3].box = {600, 600, 700, 700};  // elsewhere
        doc.nodes = list;  // the first entry stands for the page
        doc.node_count = 4;
    }
};

TEST(LsGivenAreas, CellsInAnAreaAndCornerBoxes) {
    Page p;
    uint16_t area[4] = {90, 95, 300, 300};
    DocNode** cells = nullptr;
    int32_t count = 0;
    ASSERT_EQ(ls_collect_cells_in_area(&p.doc, area, &cells, &count), 0u);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(cells[0], &p.cells[1]);
    EXPECT_EQ(cells[1], &p.cells[2]);
    EXPECT_EQ(area[0], 100);
    EXPECT_EQ(area[3], 150);
    tracked_free(cells, __FILE__, __LINE__);
}

TEST(LsGivenAreas, ModeThreeAddsAreasAsExtractsAndFlagsThoseInside) {
    Page p;
    Form f;
    LsKeywordSet2* sets = nullptr;
    int32_t nodes = 0, extras = 0;
    ASSERT_EQ(ext_set_keywords2(&f.defs, &sets, &nodes, &extras, 0), 0u);
    auto** node_sets = static_cast<LsNodeSet2**>(tracked_calloc(3, sizeof(LsNodeSet2*), __FILE__, __LINE__));
    ASSERT_EQ(ls_make_node_sets2(nullptr, &f.defs, sets, 3, node_sets), 0u);
    Hit h;
    h.hit.area[0] = ls_pack(610, 610);
    h.hit.area[1] = ls_pack(650, 650);
    sets[1].data[0].hits = &h.hit;
    sets[1].data[0].hit_count = 1;
    ASSERT_EQ(ls_add_data_hits2(nullptr, &f.value, &sets[1], node_sets[1]), 0u);
    sets[1].data[0].hits = nullptr;
    sets[1].data[0].hit_count = 0;
    const uint16_t areas[8] = {590, 590, 720, 720, 2000, 2000, 2100, 2100};
    ASSERT_EQ(ls_add_given_areas(&p.doc, &f.defs, nullptr, node_sets, areas, 2, 0), 0u);
    EXPECT_EQ(node_sets[1]->extract_count, 1);
    ASSERT_EQ(ls_add_given_areas(&p.doc, &f.defs, nullptr, node_sets, areas, 2, 3), 0u);
    ASSERT_EQ(node_sets[1]->extract_count, 3);
    EXPECT_EQ(node_sets[1]->extracts[0]->flags, 0x80);
    const LsExtract2* given = node_sets[1]->extracts[1];
    EXPECT_EQ(given->origin, 2);
    EXPECT_EQ(given->rate, 10000.0f);
    EXPECT_EQ(given->cell_count, 2);  // the cell inside and the page cell
    EXPECT_EQ(given->area[0], 600);   // the corner box of the cell inside
    EXPECT_EQ(node_sets[1]->extracts[2]->no_cell, 1);
    // A re-recognised tree node whose cell covers an extract marks it.
    LogicalString cell{};
    cell.box = {600, 600, 700, 700};
    LogicalString* cells[1] = {&cell};
    LogicalNode item{}, value{};
    value.flags = 1;
    value.connected = cells;
    value.connected_count = 1;
    LogicalNode* tree_nodes[2] = {&item, &value};
    LogicalTree tree{};
    tree.nodes = tree_nodes;
    tree.node_count = 2;
    ASSERT_EQ(ls_mark_given_data(&tree, node_sets), 0u);
    EXPECT_EQ(node_sets[1]->extracts[0]->flags, 0x80 | 0x1000);
    EXPECT_EQ(node_sets[1]->extracts[2]->flags, 0);
    ls_free_node_sets2(node_sets, 3);
    ls_free_keyword_sets2(sets, 3);
}

}  // namespace ls3test
