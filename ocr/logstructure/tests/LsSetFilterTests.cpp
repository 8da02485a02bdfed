// Keyword-object filters of the second generation's set stage on drawn
// lines and cells: overlap between item objects, counts, noise lines,
// heights, containers, the extension of data objects and contained
// candidates.
#include "ocr/logstructure/LsSetFilters.h"
#include "ocr/logstructure/tests/LsConvertFixture.h"
#include "ocr/logstructure/tests/LsTestDoc.h"

#include <cstring>
#include <string>

namespace lsconv {

// An item node's hit set whose objects name the node's first item record.
LsHitSet* ItemSet(std::vector<LsObject*> hits) {
    LsHitSet* s = Set(hits);
    auto* g = static_cast<LsStringHits2*>(OCR_CALLOC(1, sizeof(LsStringHits2)));
    s->item_groups = static_cast<LsStringHits2**>(OCR_CALLOC(1, sizeof(LsStringHits2*)));
    s->item_groups[0] = g;
    s->item_group_count = 1;
    for (LsObject* o : hits) o->item_group = g;
    return s;
}

// An object over n characters of 20 pixels from x.
LsObject* Word(uint16_t x, int n, float weight = 1.0f) {
    const uint16_t x2 = static_cast<uint16_t>(x + 20 * n);
    LsObject* o = Hit(0, {}, {x, 100, x2, 120});
    OCR_FREE(o->chars[0]);
    OCR_FREE(o->chars);
    o->chars = static_cast<DocChar**>(OCR_CALLOC(n, sizeof(DocChar*)));
    o->num = n;
    for (int i = 0; i < n; ++i) {
        o->chars[i] = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
        o->chars[i]->box = {static_cast<uint16_t>(x + 20 * i), 100, static_cast<uint16_t>(x + 20 * i + 18), 120};
    }
    o->rate = weight;
    return o;
}

TEST(LsSetFilters, EditDistanceLimitAndCounts) {
    const std::string a(1000, 'a'), b(1001, 'a');
    LsEditCounts x{}, y{};
    EXPECT_EQ(ls_edit_distance(a.c_str(), "ab", 1000, 2, &x, &y), 0u);
    EXPECT_EQ(x.matches, 1);
    EXPECT_EQ(ls_edit_distance(b.c_str(), "ab", 1001, 2, &x, &y), 1u);
    ASSERT_EQ(ls_edit_distance("No", "No.", 2, 3, &x, &y), 0u);
    EXPECT_EQ(x.matches, 2);
    EXPECT_EQ(x.distance, 1);
    EXPECT_EQ(x.insertions, y.deletions);
}

// A root with two item nodes "No" (10) and "No." (20).
struct TwoItems {
    Definition def;  // its pair (10, 11) is dropped
    TwoItems() {
        EXPECT_EQ(yobl_ocr_meta_logical_structure_partial_delete_node(def.m, 10), 0u);
        for (const char* k : {"No", "No."}) {
            LogicalString s{};
            s.keyword = const_cast<char*>(k);
            LogicalString* strings[] = {&s};
            LogicalCandidate g{strings, 1};
            LogicalCandidate* groups[] = {&g};
            LogicalNode n{};
            n.candidates = groups;
            n.candidate_count = 1;
            EXPECT_EQ(ls_meta_add_node(def.m, def.m->root, &n, 0, nullptr), 0u);
        }
        def.m->nodes[2]->id = 10;  // for the fixture's release
    }
};

TEST(LsSetFilters, TheShorterOverlappingKeywordLosesUnlessRelated) {
    for (bool related : {false, true}) {
        TwoItems t;
        MetaLogicalStructure* m = t.def.m;
        if (related) {
            LsNodeList& fw = m->nodes[2]->strings[0]->items[0].params.match->forwards;
            fw.nodes = static_cast<MetaNode**>(OCR_MALLOC(sizeof(MetaNode*)));
            fw.nodes[0] = m->nodes[1];
            fw.count = 1;
        }
        lstest::Doc doc;
        LsHitSet** sets = Sets({Set({}), ItemSet({Word(100, 2)}), ItemSet({Word(100, 3)})});
        ASSERT_EQ(ls_set_filter_items(doc.get(), m, nullptr, sets), 0u);
        EXPECT_EQ(sets[1]->extracts[0]->flags, related ? 0 : kLsRejectOverlap) << related;
        EXPECT_EQ(sets[2]->extracts[0]->flags, 0) << related;
        ls_free_hitsets(sets, 3);
    }
}

TEST(LsSetFilters, CountsNoiseLinesAndHeight) {
    Definition def;
    MetaLogicalData& rec = def.m->nodes[2]->strings[0]->data[0];
    LsStringHits2 group{&rec, nullptr, 0};
    lstest::Doc doc;
    uint32_t bars[2] = {ls_pack(500, 95), ls_pack(700, 125)};
    LsBooking booking{50, 1, bars};
    struct Case {
        int32_t fix;
        uint16_t x;
        int32_t want;
    } cases[] = {
        {-1, 100, kLsRejectLow},   // no count rule; 20 px is below half of 50
        {2, 100, kLsRejectLow},    // the count is wrong, then the height decides the word
        {-1, 520, kLsRejectLow},   // over a noise line, then too low
    };
    for (const Case& k : cases) {
        rec.params.text->fix_char_no = k.fix;
        LsObject* o = Word(k.x, 3);
        o->data_group = &group;
        LsHitSet** sets = Sets({Set({}), Set({}), Set({o})});
        ASSERT_EQ(ls_set_filter_data(doc.get(), def.m, &booking, sets), 0u);
        EXPECT_EQ(o->flags, k.want) << k.fix << " " << k.x;
        ls_free_hitsets(sets, 3);
    }
    // With a booking height of 30 the height passes and the earlier rules show.
    booking.char_height = 30;
    for (auto [fix, x, want] : {std::tuple{-1, 100, 0}, {2, 100, kLsRejectCount}, {3, 100, 0}, {-1, 520, kLsRejectNoise}}) {
        rec.params.text->fix_char_no = fix;
        LsObject* o = Word(static_cast<uint16_t>(x), 3);
        o->data_group = &group;
        LsHitSet** sets = Sets({Set({}), Set({}), Set({o})});
        ASSERT_EQ(ls_set_filter_data(doc.get(), def.m, &booking, sets), 0u);
        EXPECT_EQ(o->flags, want) << fix << " " << x;
        ls_free_hitsets(sets, 3);
    }
}

TEST(LsSetFilters, DataGrowsOverItsCellButNotIntoTheNext) {
    Definition def;
    LsStringHits2 group{&def.m->nodes[2]->strings[0]->data[0], nullptr, 0};
    lstest::Doc doc;
    DocBlock* table = doc.Table({0, 200, 400}, {80, 140});
    DocCell* left = table->cells[0];
    DocCell* right = table->cells[1];
    DocBlock* in_left = doc.Text(doc.Inside(left), 0);
    DocBlock* in_right = doc.Text(doc.Inside(right), 0);
    doc.Char(in_left, nullptr, {130, 100, 148, 120}, {'5'});
    doc.Char(in_right, nullptr, {210, 100, 228, 120}, {'7'});
    DocStructure* d = doc.get();
    std::vector<DocCell*> cells = {left, right};
    d->cells = cells.data();
    d->cell_count = 2;
    LsBooking booking{20, 0, nullptr};
    LsObject* near = Word(60, 3);  // 60 .. 120, then '5' in the same cell
    near->data_group = &group;
    LsObject* edge = Word(140, 3);  // 140 .. 200, then '7' in the next cell
    edge->data_group = &group;
    LsHitSet** sets = Sets({Set({}), Set({}), Set({near, edge})});
    for (LsObject* o : {near, edge}) o->container_mode = 1;
    ASSERT_EQ(ls_set_containers_data(d, def.m, sets), 0u);
    ASSERT_EQ(near->cell_count, 1);
    EXPECT_EQ(near->cells[0], left);
    ASSERT_EQ(ls_set_extend_data(d, def.m, &booking, sets), 0u);
    EXPECT_EQ(near->area[2], 148);
    EXPECT_EQ(near->e_area[2], 148);
    EXPECT_EQ(edge->area[2], 200);  // unchanged
    std::vector<DocChar*> right_of(kLsCollectMax);
    int32_t count = 0;
    ASSERT_EQ(ls_set_chars_right_of(d, near, right_of.data(), &count), 0u);
    ASSERT_EQ(count, 1);  // its own characters are copies without a region
    EXPECT_EQ(right_of[0]->box.x1, 210);
    ls_free_hitsets(sets, 3);
}

TEST(LsSetFilters, ACandidateInsideAnotherNodesCandidateIsMarked) {
    Definition def;
    LsHitSet** hits = Sets({Set({}), Set({Word(100, 4)}), Set({Word(120, 2), Word(300, 2)})});
    LogicalTreeRequest request{2, 0, nullptr, def.m};
    LsConvert conv{};
    ASSERT_EQ(ls_make_convert(&request, nullptr, &conv, nullptr, hits), 0u);
    ASSERT_EQ(ls_set_mark_contained(&conv), 0u);
    EXPECT_EQ(conv.nodes[1]->levels[0]->cands[0]->object->flags, kLsRejectContained);
    EXPECT_EQ(conv.nodes[2]->levels[0]->cands[0]->object->flags, 0);
    EXPECT_EQ(conv.nodes[2]->levels[0]->cands[1]->object->flags, 0);
    ls_free_convert(&conv);
    ls_free_hitsets(hits, 3);
}

// One owned string group of a parameter block.
LsStringGroup* Group(std::vector<const char*> texts) {
    auto* g = static_cast<LsStringGroup*>(OCR_CALLOC(1, sizeof(LsStringGroup)));
    g->strings = static_cast<char**>(OCR_CALLOC(texts.size(), sizeof(char*)));
    for (size_t k = 0; k < texts.size(); ++k) {
        g->strings[k] = static_cast<char*>(OCR_MALLOC(std::strlen(texts[k]) + 1));
        std::strcpy(g->strings[k], texts[k]);
    }
    g->string_count = static_cast<int32_t>(texts.size());
    return g;
}

TEST(LsSetFilters, EssentialAndProhibitedTexts) {
    struct Case {
        std::vector<const char*> essential, prohibited;
        int32_t want;
    } cases[] = {
        {{"No", "Yes"}, {}, 0},
        {{"Yes"}, {}, kLsRejectNoEssential},
        {{}, {"X"}, kLsRejectProhibited},  // the X beside the label on its line
        {{}, {"Q"}, 0},
    };
    for (const Case& k : cases) {
        Definition def;
        LsParams2Text& t = *def.m->nodes[1]->strings[0]->items[0].params.text;
        if (!k.essential.empty()) t.groups2 = Group(k.essential), t.group2_count = 1;
        if (!k.prohibited.empty()) t.groups = Group(k.prohibited), t.group_count = 1;
        lstest::Doc doc;
        DocBlock* b = doc.TextBlock(doc.root());
        DocChar* n = doc.Char(b, nullptr, {100, 100, 118, 120}, {'N'});
        DocChar* o = doc.Char(b, nullptr, {120, 100, 138, 120}, {'o'});
        doc.Char(b, nullptr, {160, 100, 178, 120}, {'X'});
        LsObject* obj = Word(100, 2);
        obj->chars[0]->block = b;
        obj->chars[1]->block = b;
        std::memcpy(obj->chars[0]->result, n->result, sizeof n->result);
        std::memcpy(obj->chars[1]->result, o->result, sizeof o->result);
        LsHitSet** sets = Sets({Set({}), ItemSet({obj}), Set({})});
        ASSERT_EQ(ls_set_filter_items(doc.get(), def.m, nullptr, sets), 0u);
        EXPECT_EQ(obj->flags, k.want) << (k.essential.empty() ? "" : k.essential[0]) << (k.prohibited.empty() ? "" : k.prohibited[0]);
        ls_free_hitsets(sets, 3);
    }
}

}  // namespace lsconv
