// Item-data pair distances of the second generation on drawn boxes, free
// text and ruled grids: which placements make a pair alive.
#include "ocr/logstructure/LsPairDistance.h"
#include "ocr/logstructure/tests/LsConvertFixture.h"

#include <cmath>

namespace lsconv {

// A conversion record over one item hit and the given data hits, with the
// distances computed at the given resolution.
struct Distances {
    Definition def;
    LsHitSet** hits = nullptr;
    LsConvert conv{};
    LsBooking booking{20, 0, nullptr};
    Distances(LsObject* item, std::vector<LsObject*> data, int32_t dpi = 400, Grid* grid = nullptr) {
        hits = Sets({Set({}), Set({item}), Set(std::move(data))});
        LsWork* works = grid ? &grid->work : nullptr;
        EXPECT_EQ(ls_link_hit_cells(nullptr, def.m, nullptr, hits, works, works ? 1 : 0), 0u);
        LogicalTreeRequest request{2, 0, nullptr, def.m};
        EXPECT_EQ(ls_make_convert(&request, &booking, &conv, nullptr, hits), 0u);
        EXPECT_EQ(ls_pair_reset2(def.m, &booking, &conv), 0u);
        EXPECT_EQ(ls_pair_distance2(nullptr, dpi, 400, def.m, &conv, &booking, works, works ? 1 : 0), 0u);
    }
    ~Distances() {
        ls_free_convert(&conv);
        ls_free_hitsets(hits, 3);
    }
    const LsPair* Pair(int h) const { return conv.nodes[2]->levels[1]->groups[0]->pairs[h]; }
};

TEST(LsPairDistance, FreeTextValuesBelowAndBesideTheirItem) {
    Distances d(Hit(0, {}, {100, 100, 180, 120}),
                {Hit(0, {}, {120, 150, 200, 170}),    // 30 below, a little right
                 Hit(0, {}, {120, 480, 200, 500}),    // its bottom 400 below the item's top
                 Hit(0, {}, {200, 50, 260, 70}),      // 50 above, to the right
                 Hit(0, {}, {200, 10, 260, 30}),      // 90 above
                 Hit(0, {}, {110, 105, 170, 118})});  // inside the item
    EXPECT_FLOAT_EQ(d.Pair(0)->distance, 0.1f);
    EXPECT_EQ(d.Pair(0)->alive, 1);
    EXPECT_EQ(d.Pair(1)->alive, 0);
    EXPECT_FLOAT_EQ(d.Pair(1)->distance, 1000000.0f);
    EXPECT_EQ(d.Pair(2)->alive, 1);
    EXPECT_EQ(d.Pair(3)->alive, 1);
    EXPECT_EQ(d.Pair(4)->alive, 0);
    // The item's own level has no item ancestor: its pairs stay dead.
    EXPECT_EQ(d.conv.nodes[1]->levels[1]->group_count, 0);
}

TEST(LsPairDistance, OffsetsScaleWithTheResolution) {
    // At 300 dpi the up offset -100 becomes -75: 50 above still fits, 90 does not.
    Distances d(Hit(0, {}, {100, 100, 180, 120}), {Hit(0, {}, {200, 50, 260, 70}), Hit(0, {}, {200, 10, 260, 30})},
                300);
    EXPECT_EQ(d.Pair(0)->alive, 1);
    EXPECT_EQ(d.Pair(1)->alive, 0);
}

TEST(LsPairDistance, CellsDownTheColumnOfTheItem) {
    std::vector<uint16_t> ys;
    for (int r = 0; r <= 7; ++r) ys.push_back(static_cast<uint16_t>(50 * r));
    Grid grid({0, 200}, ys);
    Distances d(Hit(0, {grid.At(0, 0)}, {10, 10, 80, 30}),
                {Hit(0, {grid.At(0, 1)}, {10, 60, 80, 80}), Hit(0, {grid.At(0, 6)}, {10, 310, 80, 330})}, 400, &grid);
    EXPECT_FLOAT_EQ(d.Pair(0)->distance, 0.1f);
    EXPECT_EQ(d.Pair(0)->alive, 1);
    EXPECT_EQ(d.Pair(1)->alive, 0);  // six cells down
}

TEST(LsPairDistance, ATextItemAboveTableCells) {
    // The cells' left edge 5 px right of the item's; the first row starts 10
    // px below the item, the second 30 px.
    Grid grid({105, 300}, {130, 150, 200});
    Distances d(Hit(0, {}, {100, 100, 180, 120}),
                {Hit(0, {grid.At(0, 0)}, {110, 132, 150, 148}), Hit(0, {grid.At(0, 1)}, {110, 160, 150, 180})}, 400,
                &grid);
    EXPECT_NEAR(d.Pair(0)->distance, 0.1f, 1e-6);
    EXPECT_EQ(d.Pair(0)->alive, 1);
    EXPECT_EQ(d.Pair(1)->alive, 0);
}

TEST(LsPairDistance, ANodeUnderADataNodeGetsNoDistances) {
    Definition def;
    MetaNode* below = nullptr;
    LogicalNode none{};
    ASSERT_EQ(ls_meta_add_node(def.m, def.m->nodes[2], &none, 1, &below), 0u);
    LsHitSet** hits = Sets({Set({}), Set({Hit(0, {}, {100, 100, 180, 120})}), Set({Hit(0, {}, {120, 150, 200, 170})}),
                            Set({Hit(0, {}, {120, 150, 200, 170})})});
    LogicalTreeRequest request{2, 0, nullptr, def.m};
    LsConvert conv{};
    ASSERT_EQ(ls_make_convert(&request, nullptr, &conv, nullptr, hits), 0u);
    ASSERT_EQ(ls_pair_reset2(def.m, nullptr, &conv), 0u);
    ASSERT_EQ(ls_pair_distance2(nullptr, 400, 400, def.m, &conv, nullptr, nullptr, 0), 0u);
    const LsLevel* l1 = conv.nodes[3]->levels[1];
    ASSERT_EQ(l1->group_count, 1);
    EXPECT_EQ(l1->groups[0]->pairs[0]->alive, 0);
    EXPECT_EQ(conv.nodes[2]->levels[1]->groups[0]->pairs[0]->alive, 1);
    ls_free_convert(&conv);
    ls_free_hitsets(hits, 4);
}

TEST(LsPairDistance, AWildcardValueThatBeginsInsideItsItemIsCut) {
    Definition def;
    // Four characters: two under the item's label, two after it.
    LsObject* data = Hit(0, {}, {110, 100, 250, 120});
    OCR_FREE(data->chars[0]);
    OCR_FREE(data->chars);
    data->num = 4;
    data->chars = static_cast<DocChar**>(OCR_CALLOC(4, sizeof(DocChar*)));
    const uint16_t xs[] = {110, 150, 210, 230};
    for (int i = 0; i < 4; ++i) {
        data->chars[i] = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
        data->chars[i]->box = {xs[i], 100, static_cast<uint16_t>(xs[i] + 18), 120};
    }
    LsStringHits2 group{&def.m->nodes[2]->strings[0]->data[0], nullptr, 0};
    data->data_group = &group;
    LsHitSet** hits = Sets({Set({}), Set({Hit(0, {}, {100, 100, 200, 120})}), Set({data})});
    LogicalTreeRequest request{2, 0, nullptr, def.m};
    LsConvert conv{};
    ASSERT_EQ(ls_make_convert(&request, nullptr, &conv, nullptr, hits), 0u);
    ASSERT_EQ(ls_pair_reset2(def.m, nullptr, &conv), 0u);
    ASSERT_EQ(ls_pair_distance2(nullptr, 400, 400, def.m, &conv, nullptr, nullptr, 0), 0u);
    LsConvertNode* node = conv.nodes[2];
    for (int l = 0; l < node->level_count; ++l) EXPECT_EQ(node->levels[l]->cand_count, l == 2 ? 1 : 2) << l;
    const LsPairGroup* g = node->levels[1]->groups[0];
    ASSERT_EQ(g->pair_count, 2);
    EXPECT_EQ(g->pairs[0]->object->num, 4);  // given back its candidate's characters
    const LsObject* cut = g->pairs[1]->object;
    ASSERT_EQ(cut->num, 2);
    EXPECT_EQ(cut->area[0], 210);
    EXPECT_EQ(g->pairs[1]->own, node->levels[0]->cands[1]);
    EXPECT_EQ(node->levels[0]->cands[1]->object->num, 2);
    EXPECT_EQ(g->pairs[1]->alive, 1);  // right after its label
    ls_free_convert(&conv);
    ls_free_hitsets(hits, 3);
}

}  // namespace lsconv
