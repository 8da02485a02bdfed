// Candidate weighting of the second generation: starting weights, conflict
// lists, the bonuses of cells, lines and page position, on drawn boxes.
#include "ocr/logstructure/LsWeighting.h"
#include "ocr/logstructure/tests/LsConvertFixture.h"
#include "ocr/logstructure/tests/LsTestDoc.h"

namespace lsconv {

// A record over hits of the definition's nodes (root first).
struct Record {
    LsHitSet** hits = nullptr;
    int32_t sets = 0;
    LsConvert conv{};
    Record(MetaLogicalStructure* m, std::vector<LsHitSet*> s, LsWork* work = nullptr) {
        sets = static_cast<int32_t>(s.size());
        hits = Sets(std::move(s));
        EXPECT_EQ(ls_link_hit_cells(nullptr, m, nullptr, hits, work, work ? 1 : 0), 0u);
        LogicalTreeRequest request{2, 0, nullptr, m};
        EXPECT_EQ(ls_make_convert(&request, nullptr, &conv, nullptr, hits), 0u);
    }
    ~Record() {
        ls_free_convert(&conv);
        ls_free_hitsets(hits, sets);
    }
    LsCandidate2* Cand(int node, int k) { return conv.nodes[node]->levels[0]->cands[k]; }
};

// A data object over the data record of a definition node.
LsObject* DataHit(LsStringHits2* group, OcrBox box) {
    LsObject* o = Hit(0, {}, box);
    o->data_group = group;
    return o;
}

TEST(LsWeighting, StartingWeightsAndInkConflicts) {
    Definition def;
    MetaLogicalData& rec = def.m->nodes[2]->strings[0]->data[0];
    rec.params.text->prior = 250;
    LsStringHits2 group{&rec, nullptr, 0};
    // The item's label and a value whose box overlaps it: first without
    // shared ink, then with a character under the label.
    LsObject* shared = DataHit(&group, {150, 100, 260, 120});
    shared->chars[0]->box = {150, 100, 170, 120};
    LsObject* apart = DataHit(&group, {150, 100, 260, 120});
    apart->chars[0]->box = {230, 100, 250, 120};
    LsObject* item = Hit(0, {}, {100, 100, 180, 120});
    item->chars[0]->box = {140, 100, 175, 120};
    Record r(def.m, {Set({}), Set({item}), Set({shared, apart})});
    ASSERT_EQ(ls_link_overlaps2(&r.conv), 0u);
    ASSERT_EQ(ls_init_weights2(&r.conv), 0u);
    EXPECT_FLOAT_EQ(r.Cand(1, 0)->state.weight, 1.0f);  // the item's record has weight 0
    EXPECT_FLOAT_EQ(r.Cand(2, 0)->state.weight, 0.25f);
    const LsStateBlock& s = r.Cand(1, 0)->state;
    ASSERT_EQ(s.data_conflict_count, 1);
    EXPECT_EQ(s.data_conflicts[0], r.Cand(2, 0));
    EXPECT_EQ(s.item_conflict_count, 0);
    ASSERT_EQ(r.Cand(2, 0)->state.item_conflict_count, 1);
    EXPECT_EQ(r.Cand(2, 0)->state.item_conflicts[0], r.Cand(1, 0));
    EXPECT_EQ(r.Cand(2, 1)->state.item_conflict_count, 0);
}

// A root with five item children made from recognised keywords.
struct FiveItems {
    Definition def;
    FiveItems(int children = 5) {
        EXPECT_EQ(yobl_ocr_meta_logical_structure_partial_delete_node(def.m, 10), 0u);
        LogicalString s{};
        s.keyword = const_cast<char*>("Item");
        LogicalString* strings[] = {&s};
        LogicalCandidate g{strings, 1};
        LogicalCandidate* groups[] = {&g};
        LogicalNode n{};
        n.candidates = groups;
        n.candidate_count = 1;
        for (int i = 0; i < children; ++i) EXPECT_EQ(ls_meta_add_node(def.m, def.m->root, &n, 0, nullptr), 0u);
        // The fixture's release deletes node 10 and its subtree: hang the rest under it.
        for (int i = 2; i <= children; ++i) def.m->nodes[i]->id = 10;
    }
};

TEST(LsWeighting, CellsOfOneColumnUnderOneParent) {
    std::vector<uint16_t> ys;
    for (int r = 0; r <= 5; ++r) ys.push_back(static_cast<uint16_t>(50 * r));
    for (int children : {5, 3}) {
        Grid grid({0, 200}, ys);
        FiveItems items(children);
        std::vector<LsHitSet*> sets = {Set({}), Set({Hit(0, {grid.At(0, 0)}, {10, 10, 60, 30})}),
                                       Set({Hit(0, {grid.At(0, 3)}, {10, 160, 60, 180})})};
        for (int i = 3; i <= children; ++i) sets.push_back(Set({}));
        Record r(items.def.m, sets, &grid.work);
        ASSERT_EQ(ls_init_weights2(&r.conv), 0u);
        ASSERT_EQ(ls_same_line_bonus2(&r.conv, &grid.work, 1), 0u);
        const float want = children == 5 ? 1.1f : 1.0f;  // three cells apart
        EXPECT_FLOAT_EQ(r.Cand(1, 0)->state.weight, want) << children;
        EXPECT_FLOAT_EQ(r.Cand(2, 0)->state.weight, want) << children;
    }
}

TEST(LsWeighting, PositionOnThePage) {
    Definition def;
    MetaLogicalItem& rec = def.m->nodes[1]->strings[0]->items[0];
    rec.params.match->position_flag = 0x002;  // top left
    LsStringHits2* group = nullptr;
    LsHitSet* items = Set({Hit(0, {}, {10, 10, 60, 30}), Hit(0, {}, {800, 800, 860, 820}), Hit(0, {}, {310, 10, 360, 30})});
    // The item objects name their record through the set's item group.
    group = static_cast<LsStringHits2*>(OCR_CALLOC(1, sizeof(LsStringHits2)));
    items->item_groups = static_cast<LsStringHits2**>(OCR_CALLOC(1, sizeof(LsStringHits2*)));
    items->item_groups[0] = group;
    items->item_group_count = 1;
    for (int k = 0; k < 3; ++k) items->extracts[k]->item_group = group;
    Record r(def.m, {Set({}), items, Set({})});
    ASSERT_EQ(ls_init_weights2(&r.conv), 0u);
    const uint16_t extent[4] = {0, 0, 900, 900};
    ASSERT_EQ(ls_position_bonus2(&r.conv, extent), 0u);
    EXPECT_FLOAT_EQ(r.Cand(1, 0)->state.weight, 20.0f);
    EXPECT_FLOAT_EQ(r.Cand(1, 1)->state.weight, 0.25f);
    EXPECT_FLOAT_EQ(r.Cand(1, 2)->state.weight, 1.0f);  // near the top left: neither
}

TEST(LsWeighting, LineNeighboursNeedAGapLimit) {
    Definition def;
    LogicalString s{};
    s.keyword = const_cast<char*>("Tax");
    LogicalString* strings[] = {&s};
    LogicalCandidate g{strings, 1};
    LogicalCandidate* groups[] = {&g};
    LogicalNode n{};
    n.candidates = groups;
    n.candidate_count = 1;
    ASSERT_EQ(yobl_ocr_meta_logical_structure_partial_adding_tuple(nullptr, def.m, &n, &n, 10), 0u);
    MetaNode* d1 = def.m->nodes[2];
    MetaNode* d2 = def.m->nodes[4];
    LsParams2Match& m = *d1->params.match;
    m.backwards.nodes = static_cast<MetaNode**>(OCR_MALLOC(sizeof(MetaNode*)));
    m.backwards.nodes[0] = d2;
    m.backwards.count = 1;
    LsStringHits2 g1{&d1->strings[0]->data[0], nullptr, 0}, g2{&d2->strings[0]->data[0], nullptr, 0};
    for (int32_t gap : {500, 0}) {
        d1->strings[0]->params.match->word16 = gap;
        d2->strings[0]->params.match->word16 = gap;
        Record r(def.m, {Set({}), Set({}), Set({DataHit(&g1, {300, 100, 360, 120})}), Set({}),
                         Set({DataHit(&g2, {100, 100, 160, 120})})});
        ASSERT_EQ(ls_init_weights2(&r.conv), 0u);
        const uint32_t code = ls_neighbour_bonus2(&r.conv);
        if (gap) {
            ASSERT_EQ(code, 0u);
            EXPECT_FLOAT_EQ(r.Cand(2, 0)->state.weight, 1.3f);
            EXPECT_FLOAT_EQ(r.Cand(4, 0)->state.weight, 1.3f);
        } else {
            EXPECT_EQ(code, 0x10000u);
        }
    }
}

TEST(LsWeighting, CellRelationFactors) {
    LsCell r{}, s{}, t{};
    r.col_first = 0, r.col_end = 1, r.row_first = 0, r.row_end = 1;
    s.col_first = 1, s.col_end = 2, s.row_first = 0, s.row_end = 1;  // right beside r
    t.col_first = 0, t.col_end = 1, t.row_first = 0, t.row_end = 2;  // shares r's first column and row
    LsCell* rs[] = {&r};
    auto cand = [](LsCell** cells) {
        auto* o = static_cast<LsObject*>(OCR_CALLOC(1, sizeof(LsObject)));
        o->cell_count = 1;
        o->cell_extra = cells;
        LsCandidate2 c{};
        c.object = o;
        c.state.weight = 1.0f;
        return c;
    };
    LsCandidate2 a = cand(rs);
    for (auto [other, want] : {std::pair{&r, 100.0f}, {&s, 9.0f}, {&t, 100.0f}}) {
        LsCell* os[] = {other};
        LsCandidate2 b = cand(os);
        a.state.weight = 1.0f;
        ls_cell_relation_bonus(&a, &b);
        EXPECT_FLOAT_EQ(a.state.weight, want);
        OCR_FREE(b.object);
    }
    OCR_FREE(a.object);
}

// The coexistence list: a value lying mostly inside the label raises both,
// the label once however many values do; a value beside it raises nothing.
TEST(LsWeighting, CoexistingCandidatesAreRaisedOnce) {
    Definition def;
    LsNodeList& list = def.m->nodes[1]->params.match->eliminates;
    list.nodes = static_cast<MetaNode**>(OCR_MALLOC(sizeof(MetaNode*)));
    list.nodes[0] = def.m->nodes[2];
    list.count = 1;
    LsStringHits2 group{&def.m->nodes[2]->strings[0]->data[0], nullptr, 0};
    LsObject* label = Hit(0, {}, {100, 100, 200, 120});
    LsObject* inside = DataHit(&group, {110, 100, 150, 120});
    LsObject* mostly = DataHit(&group, {150, 100, 205, 120});  // 50 of 55 inside
    LsObject* beside = DataHit(&group, {300, 100, 340, 120});
    Record r(def.m, {Set({}), Set({label}), Set({inside, mostly, beside})});
    for (LsCandidate2* c : {r.Cand(1, 0), r.Cand(2, 0), r.Cand(2, 1), r.Cand(2, 2)}) c->state.weight = 1.0f;
    ASSERT_EQ(ls_overlap_bonus2(&r.conv), 0u);
    EXPECT_FLOAT_EQ(r.Cand(1, 0)->state.weight, 1.3f);  // an object without an item link: x1.3
    EXPECT_FLOAT_EQ(r.Cand(2, 0)->state.weight, 1.3f);
    EXPECT_FLOAT_EQ(r.Cand(2, 1)->state.weight, 1.3f);
    EXPECT_FLOAT_EQ(r.Cand(2, 2)->state.weight, 1.0f);
    // A listed node that is not in the record.
    MetaNode stranger{};
    list.nodes[0] = &stranger;
    EXPECT_EQ(ls_overlap_bonus2(&r.conv), kLsMissing);
    list.nodes[0] = def.m->nodes[2];
}

// The text extent takes the characters taller than half the booking
// height that have a box.
TEST(LsWeighting, TheTextExtent) {
    Definition def;
    lstest::Doc doc;
    DocBlock* b = doc.TextBlock(doc.root());
    doc.Char(b, nullptr, {100, 100, 130, 140}, {'A'});
    doc.Char(b, nullptr, {400, 300, 430, 321}, {'B'});  // 21 high: above 20
    doc.Char(b, nullptr, {10, 10, 40, 30}, {'.'});      // 20 high: not above
    doc.Char(b, nullptr, {5, 5, 0, 0}, {'x'});          // no box
    LsBooking booking{40, 0, nullptr};
    uint16_t box[4] = {};
    ASSERT_EQ(ls_text_extent(doc.get(), &def.m->defaults, &booking, box), 0u);
    EXPECT_EQ(std::vector<uint16_t>(box, box + 4), (std::vector<uint16_t>{100, 100, 430, 321}));
    booking.char_height = 200;
    ASSERT_EQ(ls_text_extent(doc.get(), &def.m->defaults, &booking, box), 0u);
    EXPECT_EQ(std::vector<uint16_t>(box, box + 4), (std::vector<uint16_t>{65535, 65535, 0, 0}));
}

// A one-cell table whose cell holds one text line of n characters 20
// pixels apart from x.
struct TextCell {
    Grid grid{{0, 1000}, {0, 40}};
    std::vector<DocChar> chars;
    std::vector<DocChar*> list;
    DocLine line{};
    DocLine* lines[1] = {&line};
    DocBlock block{};
    DocBlock* blocks[1] = {&block};
    DocNode& cell = *grid.At(0, 0);
    TextCell(int n, uint16_t x) : chars(static_cast<size_t>(n)) {
        for (int i = 0; i < n; ++i) {
            chars[static_cast<size_t>(i)].box = {static_cast<uint16_t>(x + 20 * i), 10, static_cast<uint16_t>(x + 20 * i + 15), 30};
            list.push_back(&chars[static_cast<size_t>(i)]);
        }
        line.chars = list.data();
        line.char_count = static_cast<uint32_t>(n);
        block.lines = lines;
        block.line_count = 1;
        cell.blocks = blocks;  // the cell holds its text region itself
        cell.block_count = 1;
    }
};

// A label alone in a cell but for at most the sparse-cell limit (10) of
// other characters is raised five-fold.
TEST(LsWeighting, ALabelInASparseCell) {
    for (auto [others, want] : {std::pair{10, 5.0f}, {11, 1.0f}}) {
        Definition def;
        TextCell text(others, 100);  // the others from x 100, the label at 10 .. 60
        LsObject* label = Hit(0, {&text.cell}, {10, 10, 60, 30});
        Record r(def.m, {Set({}), Set({label}), Set({})}, &text.grid.work);
        r.Cand(1, 0)->state.weight = 1.0f;
        ASSERT_EQ(ls_sparse_text_bonus2(&r.conv), 0u);
        EXPECT_FLOAT_EQ(r.Cand(1, 0)->state.weight, want) << others;
    }
}

// Two labels of one node in one cell: raised when the cell's characters
// less their own are below the sparse-cell limit.
TEST(LsWeighting, TwoLabelsOfANodeInOneCell) {
    for (auto [chars, want] : {std::pair{11, 1.5f}, {12, 1.0f}}) {
        Definition def;
        TextCell text(chars, 100);
        LsObject* a = Hit(0, {&text.cell}, {10, 10, 30, 30});
        LsObject* b = Hit(0, {&text.cell}, {40, 10, 60, 30});
        Record r(def.m, {Set({}), Set({a, b}), Set({})}, &text.grid.work);
        r.Cand(1, 0)->state.weight = r.Cand(1, 1)->state.weight = 1.0f;
        ASSERT_EQ(ls_same_cell_bonus2(&r.conv), 0u);
        EXPECT_FLOAT_EQ(r.Cand(1, 0)->state.weight, want) << chars;
        EXPECT_FLOAT_EQ(r.Cand(1, 1)->state.weight, want) << chars;
    }
}

// The relation list of a label's record: related values in free text get
// the distance factor (x10 beside it, x0.5 far below it); a listed node
// that is not in the record fails.
TEST(LsWeighting, RelatedValuesInFreeText) {
    Definition def;
    LsNodeList& rel = def.m->nodes[1]->strings[0]->items[0].params.match->extras;
    rel.nodes = static_cast<MetaNode**>(OCR_MALLOC(sizeof(MetaNode*)));
    rel.nodes[0] = def.m->nodes[2];
    rel.count = 1;
    LsStringHits2 group{&def.m->nodes[2]->strings[0]->data[0], nullptr, 0};
    LsObject* label = Hit(0, {}, {100, 100, 160, 120});
    LsHitSet* items = Set({label});
    auto* g = static_cast<LsStringHits2*>(OCR_CALLOC(1, sizeof(LsStringHits2)));
    items->item_groups = static_cast<LsStringHits2**>(OCR_CALLOC(1, sizeof(LsStringHits2*)));
    items->item_groups[0] = g;
    items->item_group_count = 1;
    label->item_group = g;
    Record r(def.m, {Set({}), items, Set({DataHit(&group, {170, 100, 200, 120}), DataHit(&group, {100, 300, 140, 320})})});
    for (LsCandidate2* c : {r.Cand(1, 0), r.Cand(2, 0), r.Cand(2, 1)}) c->state.weight = 1.0f;
    ASSERT_EQ(ls_relation_bonus2(&r.conv), 0u);
    EXPECT_FLOAT_EQ(r.Cand(1, 0)->state.weight, 1.0f);
    EXPECT_FLOAT_EQ(r.Cand(2, 0)->state.weight, 10.0f);
    EXPECT_FLOAT_EQ(r.Cand(2, 1)->state.weight, 0.5f);
    // The whole stage: the starting weights (the value's record weighs 250
    // per mille) come first, the factors multiply them.
    def.m->nodes[2]->strings[0]->data[0].params.text->prior = 250;
    ASSERT_EQ(ls_counting_booking2(nullptr, def.m, &r.conv, nullptr, nullptr, 0), 0u);
    EXPECT_FLOAT_EQ(r.Cand(1, 0)->state.weight, 1.0f);
    EXPECT_FLOAT_EQ(r.Cand(2, 0)->state.weight, 2.5f);
    EXPECT_FLOAT_EQ(r.Cand(2, 1)->state.weight, 0.125f);
    MetaNode stranger{};
    rel.nodes[0] = &stranger;
    EXPECT_EQ(ls_relation_bonus2(&r.conv), kLsMissing);
    // The stage stops at the failing step, after the starting weights.
    EXPECT_EQ(ls_counting_booking2(nullptr, def.m, &r.conv, nullptr, nullptr, 0), kLsMissing);
    EXPECT_FLOAT_EQ(r.Cand(2, 0)->state.weight, 0.25f);
    rel.nodes[0] = def.m->nodes[2];
}

}  // namespace lsconv
