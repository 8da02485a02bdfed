// The decision stages of the second generation on drawn boxes and ruled
// grids: pair pruning, selection by belief propagation, character
// trimming, and the conversion into a logical tree.
#include "ocr/logstructure/LsPairDistance.h"
#include "ocr/logstructure/LsSelect2.h"
#include "ocr/logstructure/LsTree2.h"
#include "ocr/logstructure/LsWeighting.h"
#include "ocr/logstructure/tests/LsConvertFixture.h"

namespace lsconv {

inline LsObject* Sure(LsObject* o, float rate = 0.9f) {
    o->rate = rate;
    return o;
}

// A conversion record over item and data hits, carried through the stages
// up to the selection.
struct Decisions {
    Definition def;
    LsHitSet** hits = nullptr;
    LsConvert conv{};
    LsBooking booking{20, 0, nullptr};
    LsWork* works = nullptr;
    Decisions(std::vector<LsObject*> items, std::vector<LsObject*> data, Grid* grid = nullptr) {
        hits = Sets({Set({}), Set(std::move(items)), Set(std::move(data))});
        works = grid ? &grid->work : nullptr;
        EXPECT_EQ(ls_link_hit_cells(nullptr, def.m, nullptr, hits, works, works ? 1 : 0), 0u);
        LogicalTreeRequest request{2, 0, nullptr, def.m};
        EXPECT_EQ(ls_make_convert(&request, &booking, &conv, nullptr, hits), 0u);
        EXPECT_EQ(ls_pair_reset2(def.m, &booking, &conv), 0u);
        EXPECT_EQ(ls_pair_distance2(nullptr, 400, 400, def.m, &conv, &booking, works, works ? 1 : 0), 0u);
    }
    ~Decisions() {
        ls_free_convert(&conv);
        ls_free_hitsets(hits, 3);
    }
    uint32_t Select() {
        uint32_t r = ls_prune_pairs2(nullptr, &conv);
        if (!r) r = ls_counting_booking2(nullptr, def.m, &conv, &booking, works, works ? 1 : 0);
        if (!r) r = ls_select2(nullptr, &conv, conv.root, def.m, &booking, works, works ? 1 : 0);
        if (!r) r = ls_fix_unique2(nullptr, &conv);
        return r;
    }
    LsPair* Pair(int h) const { return conv.nodes[2]->levels[1]->groups[0]->pairs[h]; }
    LsCandidate2* Cand(int node, int i) const { return conv.nodes[node]->levels[0]->cands[i]; }
};

TEST(LsPrune, TheFartherOfTwoValuesInALineLosesItsPair) {
    Decisions d({Sure(Hit(0, {}, {100, 100, 180, 120}))},
                {Sure(Hit(0, {}, {200, 100, 260, 120})), Sure(Hit(0, {}, {300, 100, 360, 120}))});
    ASSERT_EQ(d.Pair(0)->alive, 1);
    ASSERT_EQ(d.Pair(1)->alive, 1);
    ASSERT_EQ(ls_prune_pairs2(nullptr, &d.conv), 0u);
    EXPECT_EQ(d.Pair(0)->alive, 1);
    EXPECT_EQ(d.Pair(1)->alive, 0);
}

TEST(LsPrune, RegionCrossingNeedsASecondRegion) {
    Decisions d({Sure(Hit(0, {}, {100, 100, 180, 120}))}, {Sure(Hit(0, {}, {100, 300, 180, 320}))});
    DocBlock page{}, other{};
    page.box = {0, 0, 1000, 1000};
    other.box = {50, 200, 400, 250};  // between the item and its value
    DocBlock* one[] = {&page};
    DocumentStructure doc{};
    doc.blocks = one;
    doc.block_count = 1;
    ASSERT_EQ(d.Pair(0)->alive, 1);
    ASSERT_EQ(ls_kill_region_crossing2(&doc, &d.conv), 0u);
    EXPECT_EQ(d.Pair(0)->alive, 1);
    DocBlock* two[] = {&page, &other};
    doc.blocks = two;
    doc.block_count = 2;
    ASSERT_EQ(ls_kill_region_crossing2(&doc, &d.conv), 0u);
    EXPECT_EQ(d.Pair(0)->alive, 0);
}

// The regions holding the pair's own characters are not crossed, whether
// one holds both or each holds one; a region between them is.
TEST(LsPrune, TheRegionsOfThePairItselfAreNotCrossed) {
    DocBlock page{}, left{}, right{}, both{}, between{};
    page.box = {0, 0, 1000, 1000};
    left.box = {50, 50, 300, 200};
    right.box = {350, 50, 600, 200};
    both.box = {50, 50, 600, 200};
    between.box = {310, 90, 340, 130};
    DocumentStructure doc{};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        Decisions d({Sure(Hit(0, {}, {100, 100, 180, 120}))}, {Sure(Hit(0, {}, {400, 100, 460, 120}))});
        d.Cand(1, 0)->object->chars[0]->block = k == 1 ? &both : &left;
        d.Cand(2, 0)->object->chars[0]->block = k == 1 ? &both : &right;
        DocBlock* two[] = {&page, &left, &right};
        DocBlock* one[] = {&page, &both};
        DocBlock* three[] = {&page, &left, &between, &right};
        doc.blocks = k == 0 ? two : k == 1 ? one : three;
        doc.block_count = k == 0 ? 3 : k == 1 ? 2 : 4;
        ASSERT_EQ(d.Pair(0)->alive, 1);
        ASSERT_EQ(ls_kill_region_crossing2(&doc, &d.conv), 0u);
        EXPECT_EQ(d.Pair(0)->alive, k == 2 ? 0 : 1);
    }
}

// Of two items over one value, the one whose line to the value runs over
// the other item, with the other's line clear of it, loses the value.
TEST(LsPrune, AnItemBehindAnotherLosesTheSharedValue) {
    Decisions d({Sure(Hit(0, {}, {100, 100, 160, 120})), Sure(Hit(0, {}, {200, 100, 260, 120}))},
                {Sure(Hit(0, {}, {300, 100, 360, 120}))});
    LsLevel* level = d.conv.nodes[2]->levels[1];
    ASSERT_EQ(level->group_count, 2);
    LsPairGroup* far = level->groups[0]->ancestor == d.Cand(1, 0) ? level->groups[0] : level->groups[1];
    LsPairGroup* near = far == level->groups[0] ? level->groups[1] : level->groups[0];
    ASSERT_EQ(far->pairs[0]->alive, 1);
    ASSERT_EQ(near->pairs[0]->alive, 1);
    ASSERT_EQ(ls_kill_covered_groups2(&d.conv), 0u);
    EXPECT_EQ(far->pairs[0]->alive, 0);
    EXPECT_EQ(near->pairs[0]->alive, 1);
}

TEST(LsPrune, AValueSplitOverTwoCellsOfARowIsJoined) {
    // The item in the first cell, its value over the two cells right of it.
    Grid grid({0, 100, 200, 300}, {0, 50});
    LsObject* left = Sure(Hit(0, {grid.At(1, 0)}, {110, 10, 190, 30}));
    LsObject* right = Sure(Hit(0, {grid.At(2, 0)}, {210, 10, 290, 30}));
    left->origin = right->origin = 1;
    Decisions d({Sure(Hit(0, {grid.At(0, 0)}, {10, 10, 80, 30}))}, {left, right}, &grid);
    // Both placements count as good here: the join decides between them.
    d.Pair(0)->alive = d.Pair(1)->alive = 1;
    ASSERT_EQ(ls_join_row_data2(&d.conv), 0u);
    EXPECT_EQ(d.Pair(0)->alive, 0);
    ASSERT_EQ(d.Pair(1)->alive, 1);
    const LsObject* joined = d.Cand(2, 1)->object;
    ASSERT_EQ(joined->cell_count, 2);
    EXPECT_EQ(joined->cell_extra[0]->col_first, 1);
    EXPECT_EQ(joined->cell_extra[1]->col_first, 2);
    EXPECT_EQ(joined->area[0], 100);
    EXPECT_EQ(joined->area[2], 300);
    EXPECT_EQ(joined->e_area[0], 100);
}

TEST(LsPrune, ABlockCrossedByACellOfTheRowAboveStaysSplit) {
    Grid grid({0, 100, 200, 300}, {0, 50, 100});
    // The cell of column 2 in the first row reaches down into the block.
    grid.rows[0][2] = grid.rows[1][2];
    LsObject* left = Sure(Hit(0, {grid.At(1, 1)}, {110, 60, 190, 80}));
    LsObject* right = Sure(Hit(0, {grid.At(2, 1)}, {210, 60, 290, 80}));
    left->origin = right->origin = 1;
    Decisions d({Sure(Hit(0, {grid.At(0, 1)}, {10, 60, 80, 80}))}, {left, right}, &grid);
    d.Pair(0)->alive = d.Pair(1)->alive = 1;
    ASSERT_EQ(ls_join_row_data2(&d.conv), 0u);
    EXPECT_EQ(d.Pair(0)->alive, 1);
    EXPECT_EQ(d.Cand(2, 1)->object->cell_count, 1);
}

TEST(LsSelect, AnItemAndItsValueAreDecidedInTwoIterations) {
    Decisions d({Sure(Hit(0, {}, {100, 100, 180, 120}))}, {Sure(Hit(0, {}, {200, 100, 260, 120}), 0.8f)});
    ASSERT_EQ(d.Select(), 0u);
    EXPECT_EQ(d.conv.nodes[1]->state.state, kLsDecidedByLoop);
    EXPECT_EQ(d.conv.nodes[1]->state.chosen, d.Cand(1, 0));
    EXPECT_EQ(d.conv.nodes[2]->state.state, kLsDecidedByLoop);
    EXPECT_EQ(d.conv.nodes[2]->state.chosen, d.Cand(2, 0));
    // The item's belief: its own score times the value's over the pair.
    const LsCandidate2* i = d.Cand(1, 0);
    const LsCandidate2* v = d.Cand(2, 0);
    const float ci = 0.9f * i->state.weight, cv = 0.8f * v->state.weight;
    EXPECT_NEAR(i->state.belief, ci + ci * cv / d.Pair(0)->distance, 1e-3f * i->state.belief);
    EXPECT_EQ(i->state.top_support, 1);  // one data child below it
}

TEST(LsSelect, TheNearerOfTwoValuesWins) {
    Decisions d({Sure(Hit(0, {}, {100, 100, 180, 120}))},
                {Sure(Hit(0, {}, {200, 100, 260, 120})), Sure(Hit(0, {}, {300, 100, 360, 120}))});
    ASSERT_EQ(d.Select(), 0u);
    EXPECT_EQ(d.conv.nodes[2]->state.chosen, d.Cand(2, 0));
    EXPECT_EQ(d.Cand(2, 1)->state.flags & kLsLostToSibling, kLsLostToSibling);
}

TEST(LsSelect, BeliefAtTheThresholdIsNeverChosen) {
    // One item alone: its belief is its own score, set here to exactly 0.01.
    Decisions d({Sure(Hit(0, {}, {100, 100, 180, 120}), 0.01f)}, {});
    ASSERT_EQ(ls_counting_booking2(nullptr, d.def.m, &d.conv, &d.booking, nullptr, 0), 0u);
    d.Cand(1, 0)->state.weight = 1.0f;
    ASSERT_EQ(ls_select2(nullptr, &d.conv, d.conv.root, d.def.m, &d.booking, nullptr, 0), 0u);
    EXPECT_EQ(d.conv.nodes[1]->state.state, 0);
    // The unique pass then takes it.
    ASSERT_EQ(ls_fix_unique2(nullptr, &d.conv), 0u);
    EXPECT_EQ(d.conv.nodes[1]->state.state, kLsDecidedUnique);
}

TEST(LsSelect, PagePositionPicksTheItemNearTheTopLeft) {
    LsCandidate2 a{}, b{};
    LsObject oa{}, ob{};
    oa.area[0] = 500, oa.area[1] = 400, oa.area[2] = 560, oa.area[3] = 420;
    ob.area[0] = 100, ob.area[1] = 100, ob.area[2] = 160, ob.area[3] = 120;
    oa.rate = ob.rate = 0.9f;
    a.object = &oa;
    b.object = &ob;
    a.state.belief = 5.0f;
    b.state.belief = 1.0f;
    LsCandidate2* cands[] = {&a, &b};
    const uint16_t extent[4] = {50, 50, 1000, 1000};
    int32_t best = -1;
    float belief = 0.0f;
    // Without an owner node both are out of the race.
    ASSERT_EQ(ls_bp2(cands, 2, &best, &belief, extent), 0u);
    EXPECT_EQ(best, -1);
    int16_t dx = 0, dy = 0;
    ls_anchor_offset(extent, ob.area, 0x002, &dx, &dy);
    EXPECT_EQ(dx, 50);
    EXPECT_EQ(dy, 50);
    ls_anchor_offset(extent, oa.area, 0x800, &dx, &dy);
    EXPECT_EQ(dx, 440);
    EXPECT_EQ(dy, 580);
    ls_anchor_offset(extent, oa.area, 0x003, &dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}

TEST(LsSelect, ADecidedItemKillsPairsOverAnUnrelatedChoice) {
    Decisions d({Sure(Hit(0, {}, {100, 100, 180, 120}))}, {Sure(Hit(0, {}, {100, 300, 180, 320}))});
    ASSERT_EQ(d.Pair(0)->alive, 1);
    // Another decided node (the root) with a chosen object between them.
    LsObject between{};
    between.area[0] = 100, between.area[1] = 200, between.area[2] = 180, between.area[3] = 220;
    LsCandidate2 blocker{};
    blocker.object = &between;
    d.conv.nodes[1]->state.state = 1;
    d.conv.nodes[1]->state.chosen = d.Cand(1, 0);
    d.conv.nodes[0]->state.state = 1;
    d.conv.nodes[0]->state.chosen = &blocker;
    // The root is the item's ancestor, not its descendant: the pair dies.
    ASSERT_EQ(ls_kill_crossing_decided2(&d.conv), 0u);
    EXPECT_EQ(d.Pair(0)->alive, 0);
    d.conv.nodes[0]->state.chosen = nullptr;
}

TEST(LsSelect, AChoiceOfADescendantLeavesThePairAlive) {
    Definition def;
    MetaNode* below = nullptr;
    LogicalNode none{};
    ASSERT_EQ(ls_meta_add_node(def.m, def.m->nodes[2], &none, 1, &below), 0u);
    LsHitSet** hits = Sets({Set({}), Set({Sure(Hit(0, {}, {100, 100, 180, 120}))}),
                            Set({Sure(Hit(0, {}, {100, 300, 180, 320}))}), Set({Sure(Hit(0, {}, {100, 200, 180, 220}))})});
    LogicalTreeRequest request{2, 0, nullptr, def.m};
    LsConvert conv{};
    ASSERT_EQ(ls_make_convert(&request, nullptr, &conv, nullptr, hits), 0u);
    ASSERT_EQ(ls_pair_reset2(def.m, nullptr, &conv), 0u);
    ASSERT_EQ(ls_pair_distance2(nullptr, 400, 400, def.m, &conv, nullptr, nullptr, 0), 0u);
    LsPair* pair = conv.nodes[2]->levels[1]->groups[0]->pairs[0];
    ASSERT_EQ(pair->alive, 1);
    conv.nodes[1]->state.state = 1;
    conv.nodes[1]->state.chosen = conv.nodes[1]->levels[0]->cands[0];
    // The node below the value chose the object between the item and the value.
    conv.nodes[3]->state.state = 1;
    conv.nodes[3]->state.chosen = conv.nodes[3]->levels[0]->cands[0];
    ASSERT_EQ(ls_kill_crossing_decided2(&conv), 0u);
    EXPECT_EQ(pair->alive, 1);
    ls_free_convert(&conv);
    ls_free_hitsets(hits, 4);
}

TEST(LsChar, ACoexistingValueGivesUpTheCharactersInsideTheItem) {
    Decisions d({Sure(Hit(0, {}, {100, 100, 200, 120}))}, {Sure(Hit(0, {}, {100, 100, 300, 120}))});
    LsObject* v = d.Cand(2, 0)->object;
    // Five characters, the first two under the item.
    for (int i = 0; i < v->num; ++i) OCR_FREE(v->chars[i]);
    OCR_FREE(v->chars);
    v->num = 5;
    v->chars = static_cast<DocChar**>(OCR_CALLOC(5, sizeof(DocChar*)));
    const uint16_t xs[] = {110, 150, 200, 230, 260};
    for (int i = 0; i < 5; ++i) {
        v->chars[i] = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
        v->chars[i]->box = {xs[i], 100, static_cast<uint16_t>(xs[i] + 20), 120};
    }
    MetaLogicalData* def = &d.def.m->nodes[2]->strings[0]->data[0];
    LsStringHits2 group{def, nullptr, 0};
    v->data_group = &group;
    for (int n = 1; n <= 2; ++n) {
        d.conv.nodes[n]->state.state = 1;
        d.conv.nodes[n]->state.chosen = d.Cand(n, 0);
    }
    // Not listed: nothing is trimmed.
    ASSERT_EQ(ls_char(nullptr, &d.conv), 0u);
    EXPECT_EQ(v->num, 5);
    MetaNode* item = d.def.m->nodes[1];
    ASSERT_NE(def->params.match, nullptr);
    def->params.match->eliminates.count = 1;
    def->params.match->eliminates.nodes = static_cast<MetaNode**>(OCR_CALLOC(1, sizeof(MetaNode*)));
    def->params.match->eliminates.nodes[0] = item;
    ASSERT_EQ(ls_char(nullptr, &d.conv), 0u);
    ASSERT_EQ(v->num, 3);
    EXPECT_EQ(v->chars[0]->box.x1, 200);
    EXPECT_EQ(v->area[0], 200);
    EXPECT_EQ(v->area[2], 280);
    v->data_group = nullptr;
}

TEST(LsChar, CompactingAllAwayKeepsEverything) {
    LsObject o{};
    o.num = 2;
    o.chars = static_cast<DocChar**>(OCR_CALLOC(2, sizeof(DocChar*)));
    for (int i = 0; i < 2; ++i) o.chars[i] = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
    const void* none[2] = {nullptr, nullptr};
    ASSERT_EQ(ls_char_compact(&o, none), 0u);
    EXPECT_EQ(o.num, 2);
    const void* second[2] = {nullptr, o.chars[1]};
    ASSERT_EQ(ls_char_compact(&o, second), 0u);
    EXPECT_EQ(o.num, 1);
    ls_object_free(&o);
}

TEST(LsConvertTree, DecisionsBecomeATreeAndAnUpdateRebuildsFlaggedNodes) {
    Decisions d({Sure(Hit(0, {}, {100, 100, 180, 120}))},
                {Sure(Hit(0, {}, {200, 100, 260, 120})), Sure(Hit(0, {}, {300, 100, 360, 120}))});
    ASSERT_EQ(d.Select(), 0u);
    d.Cand(2, 1)->object->flags |= 0x80;  // never written
    LogicalTree tree{};
    ASSERT_EQ(ls_convert(&d.conv, &tree), 0u);
    ASSERT_EQ(tree.node_count, 3);
    EXPECT_EQ(tree.root, tree.nodes[0]);
    const LogicalNode* item = tree.nodes[1];
    const LogicalNode* data = tree.nodes[2];
    EXPECT_EQ(item->parent, tree.root);
    EXPECT_EQ(data->parent, item);
    ASSERT_EQ(item->child_count, 1u);
    EXPECT_EQ(item->children[0], data);
    EXPECT_EQ(data->kind, kLogicalNodeData);
    ASSERT_EQ(data->candidate_count, 1u);  // the chosen one; the other is never written
    EXPECT_EQ(data->connected, data->candidates[0]->strings);
    EXPECT_EQ(data->connected[0]->box.x1, 200);
    EXPECT_EQ(data->connected[0]->keyword, nullptr);
    EXPECT_EQ(data->connected[0]->owners[0], data);
    EXPECT_EQ(tree.string_count, 2);
    // An update with no node flagged changes nothing; a flagged node is rebuilt.
    ASSERT_EQ(ls_convert_update(&d.conv, &tree), 0u);
    EXPECT_EQ(tree.string_count, 2);
    tree.nodes[2]->flags = 1;
    ASSERT_EQ(ls_convert_update(&d.conv, &tree), 0u);
    EXPECT_EQ(tree.string_count, 2);
    EXPECT_EQ(tree.nodes[2]->flags, 0u);
    ASSERT_EQ(tree.nodes[2]->connected_count, 1);
    EXPECT_NE(tree.nodes[2]->connected[0], nullptr);
    logical_tree_release(&tree);
}

TEST(LsConvertTree, AnUndecidedNodeGetsItsWrittenCandidatesAndNoConnection) {
    Decisions d({Sure(Hit(0, {}, {100, 100, 180, 120}))},
                {Hit(0, {}, {200, 100, 260, 120}), Hit(0, {}, {300, 100, 360, 120}), Hit(0, {}, {400, 100, 460, 120})});
    d.Cand(2, 2)->object->flags = 0x80;
    LogicalTree tree{};
    ASSERT_EQ(ls_convert(&d.conv, &tree), 0u);
    EXPECT_EQ(tree.nodes[2]->candidate_count, 2u);
    EXPECT_EQ(tree.nodes[2]->connected, nullptr);
    logical_tree_release(&tree);
}

TEST(LsDataRecord, StackedItemOccurrencesTakeTheirNearestValues) {
    // A record item printed twice, one above the other, and one value.
    Decisions d({Sure(Hit(0, {}, {100, 100, 180, 120})), Sure(Hit(0, {}, {100, 200, 180, 220}))},
                {Sure(Hit(0, {}, {200, 200, 260, 220}))});
    d.def.m->nodes[1]->attribute = 1;
    // One item definition for both (its first word names it).
    LsStringHits2 same{&d.def.m->nodes[2]->strings[0]->data[0], nullptr, 0};
    d.Cand(1, 0)->object->item_group = d.Cand(1, 1)->object->item_group = &same;
    d.Cand(2, 0)->state.down = 0.5f;
    ASSERT_EQ(ls_datarecord_pairs(nullptr, &d.conv, nullptr), 0u);
    const LsStateBlock& item = d.conv.nodes[1]->state;
    EXPECT_EQ(item.state, kLsDecidedRecord);
    EXPECT_EQ(item.chosen, d.Cand(1, 1));  // the one on the value's line
    ASSERT_EQ(item.record_count, 1);       // the other finds no free value
    EXPECT_EQ(d.conv.nodes[2]->state.chosen, d.Cand(2, 0));
    EXPECT_EQ(d.Cand(1, 0)->state.flags & 2, 2);
    // The next round of the selection loop decides the same pair once more
    // and lists each occurrence once.
    ASSERT_EQ(ls_datarecord_pairs(nullptr, &d.conv, nullptr), 0u);
    EXPECT_EQ(item.chosen, d.Cand(1, 1));
    ASSERT_EQ(item.record_count, 1);
    EXPECT_EQ(item.records[0], d.Cand(1, 1));
    ASSERT_EQ(d.conv.nodes[2]->state.record_count, 1);
    EXPECT_EQ(d.conv.nodes[2]->state.records[0], d.Cand(2, 0));
    for (int i = 0; i < 2; ++i) d.Cand(1, i)->object->item_group = nullptr;
}

TEST(LsDataRecord, AnItemPrintedOnceIsNoRecord) {
    Decisions d({Sure(Hit(0, {}, {100, 100, 180, 120}))}, {Sure(Hit(0, {}, {200, 100, 260, 120}))});
    d.def.m->nodes[1]->attribute = 1;
    d.Cand(2, 0)->state.down = 0.5f;
    ASSERT_EQ(ls_datarecord_pairs(nullptr, &d.conv, nullptr), 0u);
    EXPECT_EQ(d.conv.nodes[1]->state.state, 0);
    EXPECT_EQ(d.conv.nodes[1]->state.record_count, 0);
}

TEST(LsDataRecord, RowsHoldingACompleteRecordSuppressTheirValues) {
    // Three columns of values over the two lower rows of a four-row table,
    // and one value in the top row.
    Grid grid({0, 100, 200, 300}, {0, 50, 100, 150, 200});
    std::vector<LsObject*> data;
    for (int r = 2; r <= 3; ++r)
        for (int c = 0; c < 3; ++c)
            data.push_back(Sure(Hit(0, {grid.At(c, r)},
                                    {static_cast<uint16_t>(100 * c + 10), static_cast<uint16_t>(50 * r + 10),
                                     static_cast<uint16_t>(100 * c + 80), static_cast<uint16_t>(50 * r + 30)})));
    data.push_back(Sure(Hit(0, {grid.At(1, 0)}, {110, 10, 180, 30})));
    Decisions d({Sure(Hit(0, {}, {10, 300, 80, 320}))}, std::move(data), &grid);
    d.def.m->nodes[1]->attribute = 1;
    for (int i = 0; i < 7; ++i) d.Cand(2, i)->object->cell_tables[0] = &grid.work;
    ASSERT_EQ(ls_datarecord_rows(nullptr, &d.conv, &grid.work), 0u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(d.Cand(2, i)->state.flags, 0x2000) << i;
        EXPECT_EQ(d.Cand(2, i)->state.weight, 0.0f);
    }
    EXPECT_EQ(d.Cand(2, 6)->state.flags, 0);
}

// A document cell holding one text line of the given character boxes.
struct CellText {
    std::vector<DocChar> chars;
    std::vector<DocChar*> list;
    DocLine line{};
    DocLine* lines[1] = {&line};
    DocBlock block{};
    DocBlock* blocks[1] = {&block};
    CellText(DocNode* cell, std::vector<OcrBox> boxes) {
        chars.resize(boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) chars[i].box = boxes[i];
        for (DocChar& c : chars) list.push_back(&c);
        line.chars = list.data();
        line.char_count = static_cast<uint32_t>(list.size());
        block.lines = lines;
        block.line_count = 1;
        cell->blocks = blocks;  // the cell holds its text region itself
        cell->block_count = 1;
    }
};

TEST(LsClose, ALoneValueWithLittleElseInItsCellTakesTheCell) {
    Grid grid({0, 100, 300}, {0, 50});
    // The value and two unrelated characters in the right cell.
    CellText text(grid.At(1, 0), {{120, 10, 160, 30}, {250, 10, 260, 30}, {270, 10, 280, 30}});
    Decisions d({Sure(Hit(0, {grid.At(0, 0)}, {10, 10, 80, 30}))}, {Sure(Hit(0, {grid.At(1, 0)}, {120, 10, 160, 30}))},
                &grid);
    ASSERT_EQ(d.Select(), 0u);
    LogicalTree tree{};
    ASSERT_EQ(ls_convert(&d.conv, &tree), 0u);
    ASSERT_EQ(tree.nodes[2]->connected_count, 1);
    LogicalString* s = tree.nodes[2]->connected[0];
    ASSERT_EQ(s->cell_count, 1u);
    ASSERT_EQ(ls_close_data_areas(&tree, &d.conv, nullptr), 0u);
    EXPECT_EQ(s->area_kind, kLogicalAreaCell);
    EXPECT_EQ(s->box.x1, 100);
    EXPECT_EQ(s->box.x2, 300);
    EXPECT_EQ(s->box.y2, 50);
    logical_tree_release(&tree);
}

TEST(LsClose, AValueAmongMoreTextKeepsItsCharacters) {
    Grid grid({0, 100, 400}, {0, 50});
    CellText text(grid.At(1, 0), {{120, 10, 160, 30}, {250, 10, 260, 30}, {270, 10, 280, 30}, {290, 10, 300, 30},
                                  {310, 10, 320, 30}});
    Decisions d({Sure(Hit(0, {grid.At(0, 0)}, {10, 10, 80, 30}))}, {Sure(Hit(0, {grid.At(1, 0)}, {120, 10, 160, 30}))},
                &grid);
    ASSERT_EQ(d.Select(), 0u);
    LogicalTree tree{};
    ASSERT_EQ(ls_convert(&d.conv, &tree), 0u);
    ASSERT_EQ(ls_close_data_areas(&tree, &d.conv, nullptr), 0u);
    EXPECT_EQ(tree.nodes[2]->connected[0]->area_kind, kLogicalAreaChars);
    EXPECT_EQ(tree.nodes[2]->connected[0]->box.x1, 120);
    logical_tree_release(&tree);
}

TEST(LsItemless, AnOpenValueNodeTakesTheCandidateNearestItsPlace) {
    // No item on the page: two values, one near the expected top-right corner.
    Decisions d({}, {Sure(Hit(0, {}, {900, 60, 1000, 80})), Sure(Hit(0, {}, {100, 900, 200, 920}))});
    LsParams2Match* m = d.def.m->nodes[2]->params.match;
    ASSERT_NE(m, nullptr);
    m->independent_flag = 1;
    LogicalTree tree{};
    ASSERT_EQ(ls_convert(&d.conv, &tree), 0u);
    ASSERT_EQ(tree.nodes[2]->candidate_count, 2u);
    DocPageImage page{400, {0, 0, 1100, 1000}, nullptr, 0};
    // The data records have no position flags: the page centre is expected,
    // and both lie about as far; give the first the top-right flag.
    MetaLogicalData* def = &d.def.m->nodes[2]->strings[0]->data[0];
    ASSERT_NE(def->params.match, nullptr);
    def->params.match->position_flag = 0x008;
    LsStringHits2 group{def, nullptr, 0};
    for (int i = 0; i < 2; ++i) d.Cand(2, i)->object->data_group = &group;
    ASSERT_EQ(ls_itemless2(&page, &d.conv, &tree, &d.booking), 0u);
    EXPECT_EQ(d.conv.nodes[2]->state.state, 32);
    EXPECT_EQ(d.conv.nodes[2]->state.chosen, d.Cand(2, 0));
    ASSERT_EQ(tree.nodes[2]->candidate_count, 3u);
    ASSERT_EQ(tree.nodes[2]->connected_count, 1);
    EXPECT_EQ(tree.nodes[2]->connected, tree.nodes[2]->candidates[0]->strings);
    EXPECT_EQ(tree.nodes[2]->connected[0]->box.x1, 900);
    // Nothing is left for the second pass: no childless item node.
    ASSERT_EQ(ls_itemless2_leaves(&page, &d.conv, &tree, &d.booking), 0u);
    EXPECT_EQ(tree.nodes[2]->candidate_count, 3u);
    for (int i = 0; i < 2; ++i) d.Cand(2, i)->object->data_group = nullptr;
    logical_tree_release(&tree);
}

}  // namespace lsconv
