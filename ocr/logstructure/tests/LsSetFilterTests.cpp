// Keyword-object filters of the second generation's set stage on drawn
// lines and cells: overlap between item objects, counts, noise lines,
// heights, containers, the extension of data objects and contained
// candidates.
#include "ocr/logstructure/LsSetFilters.h"
#include "ocr/logstructure/LsKeywordStep2.h"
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
    DocNode* left = doc.Cell(table, 0);
    DocNode* right = doc.Cell(table, 1);
    DocBlock* in_left = doc.Text(left, 0);
    DocBlock* in_right = doc.Text(right, 0);
    doc.Char(in_left, nullptr, {130, 100, 148, 120}, {'.'});
    doc.Char(in_right, nullptr, {210, 100, 228, 120}, {'.'});
    DocStructure* d = doc.get();
    std::vector<DocNode*> cells = {doc.root(), left, right};
    d->nodes = cells.data();
    d->node_count = 3;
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

// The candidate that lies inside another node's candidate is marked, in
// either node order; the one that holds it, an object both nodes found
// (the same box) and anything beside a rejected object keep their flags.
TEST(LsSetFilters, ACandidateInsideAnotherNodesCandidateIsMarked) {
    struct Case {
        const char* name;
        uint16_t first_x;
        int first_n;
        uint16_t second_x;
        int second_n;
        int32_t second_flags;  // set before the stage
        int32_t want_first, want_second;
    } cases[] = {
        {"a later node's fragment", 100, 4, 120, 2, 0, 0, kLsRejectContained},
        {"inside a later node's candidate", 120, 2, 100, 4, 0, kLsRejectContained, 0},
        {"the same object for both nodes", 100, 4, 100, 4, 0, 0, 0},
        {"inside a rejected candidate", 120, 2, 100, 4, 0x80, 0, 0x80},
        {"apart", 100, 2, 300, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Definition def;
        LsHitSet** hits = Sets({Set({}), Set({Word(c.first_x, c.first_n)}), Set({Word(c.second_x, c.second_n)})});
        LogicalTreeRequest request{2, 0, nullptr, def.m};
        LsConvert conv{};
        ASSERT_EQ(ls_make_convert(&request, nullptr, &conv, nullptr, hits), 0u);
        for (int32_t l = 0; l < conv.nodes[2]->level_count; ++l)
            for (int32_t i = 0; i < conv.nodes[2]->levels[l]->cand_count; ++i)
                conv.nodes[2]->levels[l]->cands[i]->object->flags = c.second_flags;
        ASSERT_EQ(ls_set_mark_contained(&conv), 0u);
        EXPECT_EQ(conv.nodes[1]->levels[0]->cands[0]->object->flags, c.want_first);
        EXPECT_EQ(conv.nodes[2]->levels[0]->cands[0]->object->flags, c.want_second);
        ls_free_convert(&conv);
        ls_free_hitsets(hits, 3);
    }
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

// A value grows over a counter character or separator after it, never over
// a character of no class (a digit that follows after a gap of one letter).
TEST(LsSetFilters, DataGrowsOnlyOverCountersAndSeparators) {
    struct Case {
        uint16_t code;
        uint16_t want_x2;
    } cases[] = {{0x897E, 148}, {'.', 148}, {'5', 120}, {'A', 120}};  // the yen sign is a counter character
    for (const Case& k : cases) {
        Definition def;
        LsStringHits2 group{&def.m->nodes[2]->strings[0]->data[0], nullptr, 0};
        lstest::Doc doc;
        DocBlock* b = doc.TextBlock(doc.root());
        doc.Char(b, nullptr, {130, 100, 148, 120}, {k.code});
        LsBooking booking{20, 0, nullptr};
        LsObject* o = Word(60, 3);
        o->data_group = &group;
        LsHitSet** sets = Sets({Set({}), Set({}), Set({o})});
        ASSERT_EQ(ls_set_extend_data(doc.get(), def.m, &booking, sets), 0u);
        EXPECT_EQ(o->area[2], k.want_x2) << std::hex << k.code;
        ls_free_hitsets(sets, 3);
    }
}

// The keyword stage's item extension: an unflagged label takes the colon
// after it, not the value beyond; a flagged one stays.
TEST(LsSetFilters, AnItemExtractGrowsOverTheSeparatorAfterIt) {
    Definition def;
    lstest::Doc doc;
    DocBlock* b = doc.TextBlock(doc.root());
    doc.Char(b, nullptr, {142, 100, 150, 120}, {':'});
    doc.Char(b, nullptr, {155, 100, 173, 120}, {'7'});
    LsBooking booking{20, 0, nullptr};
    LsObject* label = Word(100, 2);  // 100 .. 140
    LsObject* flagged = Word(100, 2);
    flagged->flags = kLsRejectOverlap;
    LsHitSet** sets = Sets({Set({}), ItemSet({label, flagged}), Set({})});
    ASSERT_EQ(ls_extend_item_extracts2(doc.get(), def.m, &booking, sets), 0u);
    EXPECT_EQ(label->area[2], 150);
    EXPECT_EQ(label->e_area[2], 150);
    EXPECT_EQ(flagged->area[2], 140);
    ls_free_hitsets(sets, 3);
}

// The keyword stage's cell lists: an extract takes its cells by its
// characters, a given area keeps the cells it was added with.
TEST(LsSetFilters, CellsOfExtractsAndOfGivenAreas) {
    Definition def;
    LsStringHits2 group{&def.m->nodes[2]->strings[0]->data[0], nullptr, 0};
    lstest::Doc doc;
    DocBlock* table = doc.Table({0, 200, 400}, {80, 140});
    DocNode* left = doc.Cell(table, 0);
    DocNode* right = doc.Cell(table, 1);
    DocBlock* in_left = doc.Text(left, 0);
    DocStructure* d = doc.get();
    std::vector<DocNode*> cells = {doc.root(), left, right};
    d->nodes = cells.data();
    d->node_count = 3;
    LsObject* hit = Word(60, 2);
    hit->data_group = &group;
    hit->chars[0]->block = in_left;
    LsObject* given = Word(220, 2);
    given->data_group = &group;
    given->origin = 2;
    given->cells = static_cast<DocNode**>(OCR_CALLOC(1, sizeof(DocNode*)));
    given->cells[0] = right;
    given->cell_count = 1;
    LsHitSet** sets = Sets({Set({}), Set({}), Set({hit, given})});
    ASSERT_EQ(ls_collect_data_cells2(d, def.m, sets), 0u);
    ASSERT_EQ(hit->cell_count, 1);
    EXPECT_EQ(hit->cells[0], left);
    EXPECT_NE(hit->cell_extra, nullptr);
    ASSERT_EQ(given->cell_count, 1);
    EXPECT_EQ(given->cells[0], right);
    // By box: exactly one entry, empty when no cell is overlapped.
    LsObject* outside = Word(500, 2);
    outside->data_group = &group;
    outside->container_mode = 1;
    LsHitSet** more = Sets({Set({}), Set({}), Set({outside})});
    ASSERT_EQ(ls_set_containers_data(d, def.m, more), 0u);
    ASSERT_EQ(outside->cell_count, 1);
    EXPECT_EQ(outside->cells[0], nullptr);
    ls_free_hitsets(more, 3);
    ls_free_hitsets(sets, 3);
}

// Density: an item box that holds more page characters than its keyword
// can account for.
TEST(LsSetFilters, AnItemBoxCrowdedWithOtherCharactersIsFlagged) {
    // 0.33 x (others + 2 own) against (int)(1.0 x 2 + 0.01) + 1 = 3: eight
    // others is too many, seven is not.
    for (int others : {0, 7, 8}) {
        Definition def;
        lstest::Doc doc;
        DocBlock* b = doc.TextBlock(doc.root());
        for (int i = 0; i < others; ++i)
            doc.Char(b, nullptr, {static_cast<uint16_t>(101 + 4 * i), 130, static_cast<uint16_t>(103 + 4 * i), 150}, {'x'});
        doc.Char(b, nullptr, {104, 101, 108, 119}, {'x'});  // under an own character: not counted
        LsObject* o = Word(100, 2);  // the own copies stand on no region
        o->area[3] = 160;            // the box reaches below the keyword
        LsHitSet** sets = Sets({Set({}), ItemSet({o}), Set({})});
        ASSERT_EQ(ls_set_filter_items(doc.get(), def.m, nullptr, sets), 0u);
        EXPECT_EQ(o->flags & kLsRejectDense, others == 8 ? kLsRejectDense : 0) << others;
        ls_free_hitsets(sets, 3);
    }
}

TEST(LsSetFilters, ACandidateOnALaterLevelIsComparedToo) {
    Definition def;
    // Node 1's candidate lies inside node 2's.
    LsHitSet** hits = Sets({Set({}), Set({Word(120, 2)}), Set({Word(100, 4)})});
    LogicalTreeRequest request{2, 0, nullptr, def.m};
    LsConvert conv{};
    ASSERT_EQ(ls_make_convert(&request, nullptr, &conv, nullptr, hits), 0u);
    LsConvertNode* node = conv.nodes[1];
    ASSERT_GE(node->level_count, 2);
    // Node 1's candidates stand on its second level, its first is empty.
    std::swap(node->levels[0], node->levels[1]);
    const int32_t kept = node->levels[0]->cand_count;
    node->levels[0]->cand_count = 0;
    ASSERT_GT(node->levels[1]->cand_count, 0);
    ASSERT_EQ(ls_set_mark_contained(&conv), 0u);
    EXPECT_EQ(node->levels[1]->cands[0]->object->flags, kLsRejectContained);
    node->levels[0]->cand_count = kept;
    std::swap(node->levels[0], node->levels[1]);
    ls_free_convert(&conv);
    ls_free_hitsets(hits, 3);
}

// A value over objects of other classes only is of a foreign class; one of
// its own class among them, or only flagged foreign ones, keep it.
TEST(LsSetFilters, AValueOverOnlyOtherClassesIsForeign) {
    struct Case {
        bool own, other, other_flagged;
        int32_t want;
    } cases[] = {
        {false, true, false, kLsRejectForeignClass},
        {true, true, false, 0},
        {false, false, false, 0},
        {false, true, true, 0},
    };
    for (const Case& k : cases) {
        Definition def;
        MetaClass own{}, other{};
        MetaClass* classes[] = {&own, &other};
        def.m->classes = classes;
        def.m->class_count = 2;
        def.m->nodes[2]->link = &own;
        LsStringHits2 group{&def.m->nodes[2]->strings[0]->data[0], nullptr, 0};
        lstest::Doc doc;
        LsObject* o = Word(100, 3);
        o->data_group = &group;
        LsObject* mine = Word(k.own ? 120 : 400, 1);
        LsObject* theirs = Word(k.other ? 110 : 400, 2);
        if (k.other_flagged) theirs->flags = kLsRejectNoise;
        LsHitSet** sets = Sets({Set({}), Set({}), Set({o}), Set({mine}), Set({theirs})});
        ASSERT_EQ(ls_set_filter_data(doc.get(), def.m, nullptr, sets), 0u);
        EXPECT_EQ(o->flags, k.want) << k.own << k.other << k.other_flagged;
        ls_free_hitsets(sets, 5);
        def.m->nodes[2]->link = nullptr;
        def.m->classes = nullptr;
        def.m->class_count = 0;
    }
}

// Two overlapping values of one node: the weight times the other's share
// decides, then the weight, then the one covered more of its own area, and
// on a full tie the second.
TEST(LsSetFilters, OverlappingValuesOfOneNodeKeepTheStronger) {
    struct Case {
        float rate_a, rate_b;
        uint16_t b_x2;  // A is 100 .. 160, B from 100
        bool a_loses;
    } cases[] = {
        {1.0f, 2.0f, 160, true},    // 1 x 1000 against 2 x 1000
        {1.0f, 2.0f, 130, true},    // 1 x 1000 against 2 x 500: equal, the lower weight loses
        {2.0f, 1.0f, 130, false},   // 2 x 1000 against 1 x 500
        {0.0f, 0.0f, 190, true},    // nothing weighs: A lies wholly in B
        {0.0f, 0.0f, 130, false},   // B lies wholly in A
        {1.0f, 1.0f, 160, false},   // a full tie: the second loses
    };
    for (const Case& k : cases) {
        Definition def;
        LsStringHits2 group{&def.m->nodes[2]->strings[0]->data[0], nullptr, 0};
        lstest::Doc doc;
        LsObject* a = Word(100, 3, k.rate_a);
        LsObject* b = Word(100, 3, k.rate_b);
        b->area[2] = b->e_area[2] = k.b_x2;
        a->data_group = b->data_group = &group;
        LsHitSet** sets = Sets({Set({}), Set({}), Set({a, b})});
        ASSERT_EQ(ls_set_filter_data(doc.get(), def.m, nullptr, sets), 0u);
        EXPECT_EQ(a->flags, k.a_loses ? kLsRejectOverlap : 0) << k.rate_a << " " << k.rate_b << " " << k.b_x2;
        EXPECT_EQ(b->flags, k.a_loses ? 0 : kLsRejectOverlap) << k.rate_a << " " << k.rate_b << " " << k.b_x2;
        ls_free_hitsets(sets, 3);
    }
}

// By characters, for a character on no region: the cell that covers it
// most, a nested cell before the cell holding its table, in either order.
TEST(LsSetFilters, ACharacterOnNoRegionTakesTheCellCoveringItMost) {
    Definition def;
    LsStringHits2 group{&def.m->nodes[2]->strings[0]->data[0], nullptr, 0};
    lstest::Doc doc;
    DocNode* outer = doc.Cell(doc.Table({0, 400}, {0, 200}), 0);
    DocNode* inner = doc.Cell(doc.Table({100, 300}, {50, 150}, outer), 0);
    DocBlock* pair = doc.Table({500, 700, 900}, {0, 200});
    DocStructure* d = doc.get();
    struct Case {
        OcrBox box;
        std::vector<DocNode*> order;
        DocNode* want;
    } cases[] = {
        {{150, 80, 170, 100}, {outer, inner}, inner},
        {{150, 80, 170, 100}, {inner, outer}, inner},
        {{20, 10, 40, 30}, {outer, inner}, outer},
        {{650, 80, 760, 100}, {doc.Cell(pair, 0), doc.Cell(pair, 1)}, doc.Cell(pair, 1)},  // 50 against 60 pixels
    };
    for (Case& k : cases) {
        k.order.insert(k.order.begin(), doc.root());
        d->nodes = k.order.data();
        d->node_count = static_cast<uint32_t>(k.order.size());
        LsObject* o = Word(k.box.x1, 1);
        o->chars[0]->box = k.box;
        o->data_group = &group;
        LsHitSet** sets = Sets({Set({}), Set({}), Set({o})});
        ASSERT_EQ(ls_set_containers_data(d, def.m, sets), 0u);
        ASSERT_EQ(o->cell_count, 1) << k.box.x1;
        EXPECT_EQ(o->cells[0], k.want) << k.box.x1;
        ls_free_hitsets(sets, 3);
    }
    d->nodes = nullptr;
    d->node_count = 0;
}

}  // namespace lsconv
