// The conversion record of the second generation: its levels, candidates and
// pairs built from a definition and keyword objects, the links of the
// objects to the work cells, and its release (the leak checker of the
// sanitizer build watches every test).
#include "ocr/logstructure/tests/LsConvertFixture.h"

namespace lsconv {

TEST(LsConvertRecord, LevelsCandidatesAndAncestorPairs) {
    Definition def;
    LsHitSet** hits = Sets({Set({}), Set({Hit(0), Hit(100)}), Set({Hit(200), Hit(300), Hit(400)})});
    LogicalTreeRequest request{2, 0, nullptr, def.m};
    LsBooking booking{};
    LsConvert conv{};
    ASSERT_EQ(ls_make_convert(&request, &booking, &conv, nullptr, hits), 0u);
    ASSERT_EQ(conv.node_count, 3);
    EXPECT_EQ(conv.root, conv.nodes[0]);
    EXPECT_EQ(conv.booking, &booking);
    LsConvertNode* root = conv.nodes[0];
    LsConvertNode* item = conv.nodes[1];
    LsConvertNode* data = conv.nodes[2];
    EXPECT_EQ(item->parent, root);
    EXPECT_EQ(data->parent, item);
    ASSERT_EQ(item->child_count, 1);
    EXPECT_EQ(item->children[0], data);
    EXPECT_NE(item->state.per_child, nullptr);
    // One level more than the default two ancestor levels of the records.
    ASSERT_EQ(item->level_count, 3);
    ASSERT_EQ(data->level_count, 3);
    EXPECT_EQ(root->level_count, 1);  // the root has no records
    // The item's ancestors have no candidates: its higher levels stay empty.
    EXPECT_EQ(item->levels[0]->cand_count, 2);
    EXPECT_EQ(item->levels[1]->cand_count, 0);
    EXPECT_EQ(item->levels[1]->group_count, 0);
    EXPECT_EQ(item->levels[2]->cand_count, 0);
    // The data node pairs each item candidate with each of its hits.
    LsLevel* d0 = data->levels[0];
    LsLevel* d1 = data->levels[1];
    ASSERT_EQ(d0->cand_count, 3);
    EXPECT_EQ(d0->group_count, 0);
    ASSERT_EQ(d1->group_count, 2);
    EXPECT_EQ(d1->cand_count, 3);
    for (int g = 0; g < 2; ++g) {
        EXPECT_EQ(d1->groups[g]->ancestor, item->levels[0]->cands[g]);
        ASSERT_EQ(d1->groups[g]->pair_count, 3);
        for (int h = 0; h < 3; ++h) {
            const LsPair* p = d1->groups[g]->pairs[h];
            EXPECT_EQ(p->own, d0->cands[h]);
            EXPECT_EQ(p->owner, d1->groups[g]);
            EXPECT_NE(p->object, hits[2]->extracts[h]);  // a private copy
            EXPECT_EQ(p->object->area[0], hits[2]->extracts[h]->area[0]);
        }
    }
    EXPECT_EQ(d0->cands[1]->hit, hits[2]->extracts[1]);
    EXPECT_NE(d0->cands[1]->object->chars[0], hits[2]->extracts[1]->chars[0]);
    EXPECT_EQ(data->levels[2]->cand_count, 0);  // the root has none

    // Appending a candidate copies the template's state and conflict lists.
    LsCandidate2* model = d0->cands[0];
    LsCandidate2* conflicts[2] = {d0->cands[1], d0->cands[2]};
    model->state.item_conflicts = static_cast<LsCandidate2**>(OCR_MALLOC(sizeof conflicts));
    std::copy(conflicts, conflicts + 2, model->state.item_conflicts);
    model->state.item_conflict_count = 2;
    model->state.weight = 0.25f;
    ASSERT_EQ(ls_level_add_candidate(d0, model, hits[1]->extracts[0]), 0u);
    ASSERT_EQ(d0->cand_count, 4);
    LsCandidate2* added = d0->cands[3];
    EXPECT_EQ(added->hit, model->hit);
    EXPECT_EQ(added->state.weight, 0.25f);
    ASSERT_EQ(added->state.item_conflict_count, 2);
    EXPECT_NE(added->state.item_conflicts, model->state.item_conflicts);
    EXPECT_EQ(added->state.item_conflicts[1], d0->cands[2]);
    EXPECT_EQ(added->state.data_conflicts, nullptr);
    EXPECT_EQ(added->object->area[0], 0);
    LsPair* pm = d1->groups[0]->pairs[0];
    pm->distance = 0.1f;
    pm->alive = 1;
    ASSERT_EQ(ls_group_add_pair(d1->groups[0], added, pm), 0u);
    ASSERT_EQ(d1->groups[0]->pair_count, 4);
    EXPECT_EQ(d1->groups[0]->pairs[3]->own, added);
    EXPECT_EQ(d1->groups[0]->pairs[3]->distance, 0.1f);
    EXPECT_EQ(d1->groups[0]->pairs[3]->alive, 1);

    ls_free_convert(&conv);
    EXPECT_EQ(conv.nodes, nullptr);
    EXPECT_EQ(conv.node_count, 0);
    EXPECT_EQ(conv.root, nullptr);
    ls_free_hitsets(hits, 3);
    ls_free_convert(&conv);  // twice is harmless

    // An object's own release leaves the record empty for reuse.
    LsObject* o = Hit(5, {nullptr});
    ls_object_free(o);
    EXPECT_EQ(o->chars, nullptr);
    EXPECT_EQ(o->num, 0);
    EXPECT_EQ(o->cells, nullptr);
    EXPECT_EQ(o->cell_count, 0);
    ls_free_extract2(o);
}

TEST(LsConvertRecord, ClassesAndABrokenDefinition) {
    Definition def;
    MetaClass cls{};
    MetaClass* classes[] = {&cls};
    def.m->classes = classes;
    def.m->class_count = 1;
    LsHitSet** hits = Sets({Set({Hit(0)}), nullptr, nullptr, Set({Hit(10), Hit(20)})});
    LogicalTreeRequest request{2, 0, nullptr, def.m};
    LsConvert conv{};
    ASSERT_EQ(ls_make_convert(&request, nullptr, &conv, nullptr, hits), 0u);
    ASSERT_EQ(conv.class_count, 1);
    EXPECT_EQ(conv.classes[0]->meta, &cls);
    ASSERT_EQ(conv.classes[0]->member_count, 2);
    EXPECT_EQ(conv.classes[0]->members[1]->object->area[0], 20);
    EXPECT_EQ(conv.nodes[0]->levels[0]->cand_count, 1);  // the root's own hit
    ls_free_convert(&conv);
    // A node whose parent is not among the definition's nodes.
    MetaNode stranger{};
    MetaNode* orphan = def.m->nodes[1];
    orphan->parent = &stranger;
    EXPECT_EQ(ls_make_convert(&request, nullptr, &conv, nullptr, hits), 0x10000u);
    orphan->parent = def.m->root;
    ls_free_convert(&conv);
    def.m->classes = nullptr;
    def.m->class_count = 0;
    ls_free_hitsets(hits, 4);
}

TEST(LsConvertRecord, HitsAreLinkedToTheWorkCellsThatCarryThem) {
    Definition def;
    DocNode in_table{}, other{}, nowhere{};
    // One work with one table of two cells.
    LsCell cells[2]{};
    cells[0].doc_cell = &in_table;
    cells[1].doc_cell = &other;
    LsCell* tables[] = {cells};
    uint16_t counts[] = {2};
    LsWork work{};
    work.group_count = 1;
    work.groups = tables;
    work.cell_counts = counts;
    LsHitSet** hits = Sets({Set({}), Set({Hit(0, {&nowhere, &in_table, &nowhere, &other})}), Set({Hit(50, {&nowhere})})});
    ASSERT_EQ(ls_link_hit_cells(nullptr, def.m, nullptr, hits, &work, 1), 0u);
    const LsObject* a = hits[1]->extracts[0];
    ASSERT_EQ(a->cell_count, 2);
    EXPECT_EQ(a->cells[0], &in_table);
    EXPECT_EQ(a->cells[1], &other);
    EXPECT_EQ(a->cell_tables[1], &work);
    EXPECT_EQ(a->cell_extra[0], &cells[0]);
    EXPECT_EQ(a->cell_extra[1], &cells[1]);
    EXPECT_EQ(a->no_cell, 0);
    const LsObject* b = hits[2]->extracts[0];
    EXPECT_EQ(b->cell_count, 0);
    EXPECT_EQ(b->no_cell, 1);

    // The distinct works of each hit, and the candidates' links.
    ASSERT_EQ(ls_collect_hit_tables(0, def.m, 0, hits, &work, 1), 0u);
    EXPECT_EQ(a->cell_tables[0], &work);
    EXPECT_EQ(a->cell_tables[1], nullptr);
    EXPECT_EQ(a->cell_extra[0], &cells[0]);
    EXPECT_EQ(a->cell_extra[1], nullptr);  // its work is listed already
    LogicalTreeRequest request{2, 0, nullptr, def.m};
    LsConvert conv{};
    ASSERT_EQ(ls_make_convert(&request, nullptr, &conv, nullptr, hits), 0u);
    ASSERT_EQ(ls_link_candidate_cells(&other, 0, 0, &conv, &work, 1), 0u);
    const LsObject* c = conv.nodes[1]->levels[0]->cands[0]->object;
    EXPECT_EQ(c->cell_extra[1], &cells[1]);
    EXPECT_EQ(c->no_cell, 1);  // it holds the wanted cell
    ls_free_convert(&conv);
    ls_free_hitsets(hits, 3);
}

}  // namespace lsconv
