// Set building over a drawn two-by-two ruled table: the acceptance test of
// keyword hits, candidates of items, data and extra definitions with their
// sub-cells, the conflict resolution between candidates and the rescue of
// rejected items near the table.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"
#include "ocr/logstructure/tests/LsTestDoc.h"
#include "ocr/logstructure/tests/LsTestSet.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// Each row aims at one rule and keeps its other values within bounds, so a refusal can be traced
// to the limit the row names. A limit of 0 means no limit: the plain row passes 4 characters under
// three zeros. The maximum is inclusive, with 5 of 5 accepted and 6 refused.
TEST(LsAcceptExtract, CharacterCountsBarsAndHeight) {
    LsParams params{};
    ls_make_params(&params);
    // A bar takes two packed corners, here (0, 900) and (1000, 910). The last row's box spans y
    // 895 to 915 and x 10 to 90, so it crosses the bar, while its height of 20 passes the height
    // rule and leaves the bar as the only ground for refusal.
    uint32_t bars[2] = {ls_pack(0, 900), ls_pack(1000, 910)};
    // The character height of 20 puts the height limit at 10: a box from 100 to 110 is accepted,
    // one from 100 to 109 is not.
    LsBooking stats{20, 1, bars};
    const uint16_t list[] = {0, 1};
    const struct {
        const char* name;
        uint16_t max_no, min_no, fixed_no;
        int32_t num;
        uint16_t y1, y2;
        int32_t accepted;
    } cases[] = {
        {"plain", 0, 0, 0, 4, 100, 120, 1},
        {"over the maximum", 5, 0, 0, 6, 100, 120, 0},
        {"at the maximum", 5, 0, 0, 5, 100, 120, 1},
        {"under the minimum", 0, 3, 0, 2, 100, 120, 0},
        {"fixed - 3", 0, 0, 8, 5, 100, 120, 1},
        {"fixed - 2", 0, 0, 8, 6, 100, 120, 0},
        {"fixed - 1", 0, 0, 8, 7, 100, 120, 0},
        {"fixed", 0, 0, 8, 8, 100, 120, 0},
        {"fixed + 1", 0, 0, 8, 9, 100, 120, 0},
        {"fixed + 2", 0, 0, 8, 10, 100, 120, 1},
        {"half a character high", 0, 0, 0, 4, 100, 110, 1},
        {"a pixel lower", 0, 0, 0, 4, 100, 109, 0},
        {"on a bar line", 0, 0, 0, 4, 895, 915, 0},
    };
    for (const auto& c : cases) {
        LsStringInfo infos[2]{};
        // Were this record the one used, its minimum of 9 would refuse the 4 characters of the
        // plain row.
        infos[0] = {1, 0, 9, 9, 9, 0, 0, 0};  // an earlier record of the same string: the last one counts
        infos[1] = {1, 0, c.max_no, c.min_no, c.fixed_no, 0, 0, 0};
        LsExtract e{};
        e.area[0] = 10;
        e.area[1] = c.y1;
        e.area[2] = 90;
        e.area[3] = c.y2;
        e.num = c.num;
        // Neither 0 nor 1, so the comparison below also shows that the call wrote a result.
        int32_t flag = -1;
        ASSERT_EQ(ls_accept_extract(&params, &stats, infos, list, 2, &e, 1, 0, &flag), 0u) << c.name;
        EXPECT_EQ(flag, c.accepted) << c.name;
        // The records stand for the pair (1, 0). Asking for (1, 1), or passing an empty index
        // list, finds no record, and that is reported as an error code rather than as a refused
        // hit.
        EXPECT_EQ(ls_accept_extract(&params, &stats, infos, list, 2, &e, 1, 1, &flag), kLsMissing) << c.name;
        EXPECT_EQ(ls_accept_extract(&params, &stats, infos, list, 0, &e, 1, 0, &flag), kLsMissing) << c.name;
    }
}

TEST(LsMakeSet, LinesOfBarLikeCharactersAreRecorded) {
    lstest::Doc doc;
    DocBlock* block = doc.TextBlock(doc.root());
    std::vector<DocLine*> lines;
    std::deque<std::vector<DocChar*>> chars;
    for (int l = 0; l < 3; ++l) {
        const uint16_t y = static_cast<uint16_t>(100 + 50 * l);
        DocLine* line = doc.LineOf({20, y, 400, static_cast<uint16_t>(y + 20)});
        auto& list = chars.emplace_back();
        for (int i = 0; i < 12; ++i)
            list.push_back(doc.Char(block, line,
                                    {static_cast<uint16_t>(20 + 30 * i), y, static_cast<uint16_t>(40 + 30 * i),
                                     static_cast<uint16_t>(y + 20)},
                                    {static_cast<uint16_t>(l == 1 ? 'A' : '|')}));
        // The line keeps a bare pointer into the vector's buffer, so it is taken only after the
        // last push_back, and the vectors must outlive the ls_make_set calls.
        line->chars = list.data();
        line->char_count = static_cast<uint32_t>(list.size());
        lines.push_back(line);
    }
    DocStructure* d = doc.get();
    LsParams params{};
    ls_make_params(&params);
    LsBooking stats{20, 0, nullptr};
    // A document without lines is not an error: the call succeeds and records no bars.
    ASSERT_EQ(ls_make_set(d, &params, &stats), 0u);  // no line list yet
    EXPECT_EQ(stats.bar_count, 0u);
    d->lines = lines.data();
    d->line_count = 3;
    ASSERT_EQ(ls_make_set(d, &params, &stats), 0u);
    ASSERT_EQ(stats.bar_count, 2u);
    // Each bar line fills two entries, top left then bottom right, so entry 2 starts the second
    // bar line at y 200. The right edge is 400, the line's own box, not 370, where its last
    // character ends.
    EXPECT_EQ(stats.bar_boxes[0], ls_pack(20, 100));
    EXPECT_EQ(stats.bar_boxes[1], ls_pack(400, 120));
    EXPECT_EQ(stats.bar_boxes[2], ls_pack(20, 200));
    // The array is allocated by ls_make_set and belongs to the caller, here the test.
    OCR_FREE(stats.bar_boxes);
}

TEST(LsMakeItemSet, AcceptedHitsBecomeCandidatesOfTheirNodeAndSubCell) {
    lstest::SetRun r;
    ASSERT_TRUE(r.ok);
    // The second box is 25 pixels wide with 20 of them, 800 per mille, in the left cell. That
    // share is not enough, so the candidate ends up without a sub-cell.
    r.Hits(r.total_words[0], {{120, 120, 220, 150}, {280, 120, 305, 150}});  // inside a cell; 800 in it
    r.Hits(r.total_words[1], {{320, 220, 420, 250}});
    r.Hits(r.tax_words[0], {{120, 220, 180, 250}, {250, 150, 350, 250}});  // the second straddles four cells
    ASSERT_EQ(r.Items(true), 0u);
    LsWork& t = r.table();
    // Candidates follow the order of nodes, texts and hits: 0 and 1 are the hits of the first
    // total text, 2 that of the second, 3 and 4 those of the tax text. Hits that fit no cell stay
    // in this list and only carry a flag.
    ASSERT_EQ(t.item_count, 5);
    const LsCandidate* first = t.items[0];
    EXPECT_EQ(first->node_no, 1);
    EXPECT_EQ(first->entry, &r.total_words[0]);
    EXPECT_EQ(first->keyword_set, &r.sets[1]);
    EXPECT_EQ(first->extract, &r.total_words[0].extracts[0]);
    EXPECT_EQ(first->node, t.nodes[1]);
    EXPECT_EQ(first->repeat_no, 0);
    EXPECT_EQ(t.items[2]->repeat_no, 1);  // the second text of the string
    // The extract number starts again at 0 for each text, so it identifies a hit only together
    // with the text it belongs to.
    EXPECT_EQ(t.items[2]->extract_no, 0);
    EXPECT_EQ(t.items[1]->extract_no, 1);
    ASSERT_NE(first->string_info, nullptr);
    EXPECT_EQ(first->string_info->node_no, 1);
    EXPECT_FLOAT_EQ(first->weight, 0.8f);
    EXPECT_FLOAT_EQ(first->link_weight, 0.8f);
    EXPECT_FLOAT_EQ(t.items[3]->weight, 1.0f);  // no weight given
    ASSERT_EQ(first->subcell_count, 1);
    EXPECT_EQ(first->subcells[0]->doc_cell->box.x1, 100);
    EXPECT_EQ(first->subcells[0]->item_count, 1);
    EXPECT_EQ(t.items[1]->flags, kLsCandNoSubCell);
    EXPECT_EQ(t.items[1]->subcell_count, 0);
    EXPECT_EQ(t.items[4]->flags, kLsCandNoSubCell);
    // Only unflagged candidates reach their node: 0 and 2 for node 1, and 3 for node 3. The
    // flagged 1 and 4 are missing from the counts.
    EXPECT_EQ(t.nodes[1]->item_cand_count, 2);
    EXPECT_EQ(t.nodes[3]->item_cand_count, 1);
}

// The same straddling box as in the test above now keeps flags 0 and counts for its node, because
// no sub-cells are asked for.
TEST(LsMakeItemSet, WithoutSubCellsEveryActiveCandidateGoesToItsNode) {
    lstest::SetRun r;
    ASSERT_TRUE(r.ok);
    r.Hits(r.total_words[0], {{120, 120, 220, 150}, {280, 120, 305, 150}});
    // This hit is 9 pixels high and fails the acceptance test, so no candidate is made at all.
    // That differs from a hit without a sub-cell, which is listed with a flag.
    r.Hits(r.tax_words[0], {{120, 220, 180, 229}});  // under half a character high
    ASSERT_EQ(r.Items(false), 0u);
    EXPECT_EQ(r.table().item_count, 2);
    EXPECT_EQ(r.table().nodes[1]->item_cand_count, 2);
    EXPECT_EQ(r.table().items[1]->flags, 0);
    EXPECT_EQ(r.table().items[1]->subcell_count, 0);
    EXPECT_EQ(r.table().nodes[3]->item_cand_count, 0);
    // A table without candidates resolves nothing.
    lstest::SetRun empty;
    ASSERT_TRUE(empty.ok);
    EXPECT_EQ(empty.Items(true), 0u);
    EXPECT_EQ(empty.table().item_count, 0);
}

// The box from 250 to 350 reaches into two cells of the upper row. With the one-cell flag it is
// marked and withheld from its node; without it, the candidate joins both cells but still counts
// once for the node.
TEST(LsMakeDataSet, OneCellStringsMustLieInsideOthersTouchEveryCell) {
    for (const uint32_t flags : {0u, kLsStringInOneCell}) {
        lstest::SetRun r;
        r.strings[1].flags = flags;
        r.strings[1].data_merge_param = 0;
        ASSERT_TRUE(r.ok);
        // The flag is held in the definition's string and in the string record, so both are set to
        // keep them in agreement.
        r.string_infos[1].flags = flags;
        r.Hits(r.amount_words[0], {{250, 120, 350, 150}});
        ASSERT_EQ(r.Data(true), 0u);
        LsWork& t = r.table();
        ASSERT_EQ(t.data_count, 1);
        const LsCandidate* c = t.data[0];
        EXPECT_EQ(c->percent, 100);
        EXPECT_FLOAT_EQ(c->weight, 0.5f);
        if (flags) {
            EXPECT_EQ(c->flags, kLsCandNoSubCell);
            EXPECT_EQ(t.nodes[2]->data_cand_count, 0);
        } else {
            EXPECT_EQ(c->flags, 0);
            EXPECT_EQ(c->subcell_count, 2);
            EXPECT_EQ(t.nodes[2]->data_cand_count, 1);
            EXPECT_EQ(c->subcells[0]->data_count, 1);
            EXPECT_EQ(c->subcells[1]->data_count, 1);
        }
    }
}

// Three pairs, matched by position: equal boxes, the first group's box inside the second's, and
// the reverse. The contained candidate loses whichever group it is in; for equal boxes, where each
// contains the other, the later group's loses.
TEST(LsMakeExtraSets, CandidatesLyingInAnotherGroupsAreSuppressed) {
    lstest::SetRun r;
    ASSERT_TRUE(r.ok);
    // The count must be set before the call, which builds one candidate list per extra definition.
    r.table().extra_count = 2;
    r.Hits(r.extra_words[0], {{10, 10, 50, 30}, {100, 10, 120, 30}, {300, 10, 400, 30}});
    r.Hits(r.extra_words[1], {{10, 10, 50, 30}, {90, 5, 130, 35}, {320, 12, 350, 28}});
    ASSERT_EQ(ls_make_extra_sets(&r.defs, &r.params, &r.stats, &r.table(), r.sets), 0u);
    const LsWork& t = r.table();
    ASSERT_NE(t.extras, nullptr);
    // Rejection only sets a flag; the candidate stays in its list, so the count remains 3 and
    // positions do not shift.
    ASSERT_EQ(t.extras[0]->count, 3);
    EXPECT_EQ(t.extras[0]->def, &r.extra_defs[0]);
    EXPECT_EQ(t.extras[1]->cands[0]->flags, kLsCandRejected);  // same area: the later group's
    EXPECT_EQ(t.extras[0]->cands[0]->flags, 0);
    EXPECT_EQ(t.extras[0]->cands[1]->flags, kLsCandRejected);  // lies in the other
    EXPECT_EQ(t.extras[1]->cands[1]->flags, 0);
    EXPECT_EQ(t.extras[1]->cands[2]->flags, kLsCandRejected);
    EXPECT_EQ(t.extras[0]->cands[2]->flags, 0);
    EXPECT_EQ(t.extras[1]->cands[2]->node_no, 1);
    EXPECT_FLOAT_EQ(t.extras[1]->cands[2]->link_weight, 1.0f);
    EXPECT_EQ(t.extras[1]->cands[2]->percent, 100);
}

// Candidates made by hand for the resolution rules.
LsCandidate* Cand(LsWork& t, int16_t node, int16_t entry, std::vector<uint16_t> area, float rate, int32_t num,
                  std::deque<LsExtract>& store, bool data = false) {
    // The zeroed allocation starts the candidate with no flags and no inner characters. The new
    // candidate joins only the table's list; the node's own candidate list is not touched, so a
    // test that needs it must fill it.
    auto* c = static_cast<LsCandidate*>(OCR_CALLOC(1, sizeof(LsCandidate)));
    // The candidate keeps the address of this element. A deque leaves existing elements in place
    // when it grows at the end, whereas a growing vector would leave earlier candidates with
    // dangling pointers. The store must live as long as the candidates are used.
    LsExtract& e = store.emplace_back();
    for (int k = 0; k < 4; ++k) e.area[k] = area[static_cast<size_t>(k)];
    e.rate = rate;
    e.num = num;
    c->extract = &e;
    c->node_no = node;
    c->entry_no = entry;
    c->node = t.nodes[node];
    LsCandidate*** list = data ? &t.data : &t.items;
    uint16_t* count = data ? &t.data_count : &t.item_count;
    *list = static_cast<LsCandidate**>(OCR_REALLOC(*list, (*count + 1u) * sizeof(LsCandidate*)));
    (*list)[(*count)++] = c;
    return c;
}

TEST(LsResolveItemCands, CrowdingContainmentAndCoverDecide) {
    lstest::SetRun r;
    ASSERT_TRUE(r.ok);
    // Fills the text similarities in r.ns that the resolution is given, so it has to run first,
    // and after any change to the keyword texts.
    ASSERT_EQ(ls_alltbl(r.infos, r.string_infos, r.sets, nullptr, r.conv, 4, r.ns, 3), 0u);
    std::deque<LsExtract> store;
    LsWork& t = r.table();
    // d = 4: 12 boxes keep the candidate, 13 reject it.
    LsCandidate* crowded_ok = Cand(t, 3, 0, {600, 0, 640, 20}, 1.0f, 4, store);
    // The two crowding candidates stand at x 600 and 700, clear of each other and of the rest, so
    // that no overlap rule can affect their flags.
    crowded_ok->inner_char_count = 12;
    LsCandidate* crowded = Cand(t, 3, 0, {700, 0, 740, 20}, 1.0f, 4, store);
    crowded->inner_char_count = 13;
    // Two equal hits of one node on each other: the later loses.
    LsCandidate* a = Cand(t, 1, 0, {100, 100, 200, 120}, 1.0f, 5, store);
    LsCandidate* b = Cand(t, 1, 0, {100, 100, 200, 120}, 1.0f, 5, store);
    // Of one node, the hit with the worse rate loses when the cover is equal.
    LsCandidate* worse = Cand(t, 1, 1, {100, 300, 200, 320}, 0.5f, 6, store);
    LsCandidate* better = Cand(t, 1, 0, {150, 300, 250, 320}, 1.0f, 5, store);
    ASSERT_EQ(ls_resolve_item_cands(&r.params, &r.stats, &t, r.ns), 0u);
    EXPECT_EQ(crowded_ok->flags, 0);
    EXPECT_EQ(crowded->flags, kLsCandConflict);
    EXPECT_EQ(a->flags, 0);
    EXPECT_EQ(b->flags, kLsCandConflict);
    EXPECT_EQ(worse->flags, kLsCandConflict);
    EXPECT_EQ(better->flags, 0);
}

TEST(LsResolveItemCands, AWordInsideALongerWordOfAnotherNodeLosesUnlessRelated) {
    for (const bool related : {false, true}) {
        lstest::SetRun r;
        ASSERT_TRUE(r.ok);
        r.total_words[1].text = const_cast<char*>("Taxes");
        ASSERT_EQ(ls_alltbl(r.infos, r.string_infos, r.sets, nullptr, r.conv, 4, r.ns, 3), 0u);
        // "Tax" (3 matches of 3) inside "Taxes" (3 of 5).
        ASSERT_EQ(r.ns[3].similarity[0].per_node[1].counts[1].matches, 3);
        // Listing node 3 under node 1 is what makes the two related; the boxes and texts are the
        // same in both rounds.
        LsNodeInfo* listed[1] = {&r.infos[3]};
        if (related) {
            r.infos[1].elims = listed;
            r.infos[1].elim_count = 1;
        }
        std::deque<LsExtract> store;
        LsWork& t = r.table();
        // The box from 100 to 160 lies wholly inside the one from 100 to 200, and the shorter word
        // is the one given up.
        LsCandidate* tax = Cand(t, 3, 0, {100, 100, 160, 120}, 1.0f, 3, store);
        LsCandidate* taxes = Cand(t, 1, 1, {100, 100, 200, 120}, 1.0f, 5, store);
        ASSERT_EQ(ls_resolve_item_cands(&r.params, &r.stats, &t, r.ns), 0u);
        EXPECT_EQ(tax->flags, related ? 0 : kLsCandConflict) << related;
        EXPECT_EQ(taxes->flags, 0);
        // The list is a local array that is destroyed before r, so the pointer is cleared while
        // both still exist.
        r.infos[1].elims = nullptr;
        r.infos[1].elim_count = 0;
    }
}

// Both hits belong to node 1 and do not overlap, so containment of the boxes cannot decide; the
// shorter loses because its text is part of the longer one's.
TEST(LsResolveItemCands, ANestedStringApartGoesOnlyWhenTheLongerTouchesNothing) {
    for (const bool touched : {false, true}) {
        lstest::SetRun r;
        ASSERT_TRUE(r.ok);
        r.total_words[0].text = const_cast<char*>("Tax");
        r.total_words[1].text = const_cast<char*>("Taxes");
        ASSERT_EQ(ls_alltbl(r.infos, r.string_infos, r.sets, nullptr, r.conv, 4, r.ns, 3), 0u);
        std::deque<LsExtract> store;
        LsWork& t = r.table();
        // Expected lengths 2 and 5 around the 3 shared characters.
        LsCandidate* shorter = Cand(t, 1, 0, {100, 100, 160, 120}, 1.0f, 2, store);
        LsCandidate* longer = Cand(t, 1, 1, {300, 100, 400, 120}, 1.0f, 5, store);
        // The box from 390 to 450 shares 10 pixels with the longer hit. That contact is enough to
        // keep the shorter hit, and too little to cost the longer one its place.
        if (touched) Cand(t, 3, 0, {390, 100, 450, 120}, 1.0f, 4, store);  // neither contains the other
        ASSERT_EQ(ls_resolve_item_cands(&r.params, &r.stats, &t, r.ns), 0u);
        EXPECT_EQ(shorter->flags, touched ? 0 : kLsCandConflict) << touched;
        EXPECT_EQ(longer->flags, 0) << touched;
    }
}

TEST(LsResolveDataCands, ExtraContactAndWeightsDecide) {
    lstest::SetRun r;
    ASSERT_TRUE(r.ok);
    LsWork& t = r.table();
    t.extra_count = 2;
    r.Hits(r.extra_words[0], {{100, 400, 200, 420}});
    r.Hits(r.extra_words[1], {{300, 400, 400, 420}});
    // Data hits are judged against the extra candidates, so these lists must exist before the
    // resolution runs.
    ASSERT_EQ(ls_make_extra_sets(&r.defs, &r.params, &r.stats, &t, r.sets), 0u);
    std::deque<LsExtract> store;
    // The box from 150 to 350 meets the extra hits at 100 to 200 and at 300 to 400. Contact with
    // its own definition outweighs the foreign contact; the next candidate, 320 to 380, meets only
    // the foreign one and is marked.
    LsCandidate* own = Cand(t, 2, 0, {150, 405, 350, 415}, 1.0f, 4, store, true);      // own and foreign
    LsCandidate* foreign = Cand(t, 2, 0, {320, 405, 380, 415}, 1.0f, 4, store, true);  // foreign only
    // Two overlapping data hits: the better rate times cover wins.
    LsCandidate* low = Cand(t, 2, 0, {100, 100, 200, 120}, 0.6f, 4, store, true);
    // Both boxes are equal, so cover cancels out and 0.9 beats 0.6.
    LsCandidate* high = Cand(t, 2, 0, {100, 100, 200, 120}, 0.9f, 4, store, true);
    ASSERT_EQ(ls_resolve_data_cands(&r.params, &r.stats, &t, r.ns), 0u);
    EXPECT_EQ(own->flags, 0);
    EXPECT_EQ(foreign->flags, kLsCandForeignExtra);
    EXPECT_EQ(low->flags, kLsCandConflict);
    EXPECT_EQ(high->flags, 0);
}

// The gap is measured up from y 100. At 39 the item ends at y 61 and returns; at 40 it ends at 60
// and is too far away. At 0 it ends on y 100 itself and is not rescued either.
TEST(LsRescueItems, ARejectedItemJustAboveTheTableComesBack) {
    const struct {
        uint16_t gap;
        bool back;
    } cases[] = {{39, true}, {40, false}, {0, false}};
    for (const auto& c : cases) {
        lstest::SetRun r;
        ASSERT_TRUE(r.ok);
        LsWork& t = r.table();
        std::deque<LsExtract> store;
        const uint16_t y2 = static_cast<uint16_t>(100 - c.gap);
        LsCandidate* item = Cand(t, 1, 0, {150, static_cast<uint16_t>(y2 - 20), 250, y2}, 1.0f, 5, store);
        item->flags = kLsCandConflict;
        Cand(t, 2, 0, {150, 120, 250, 140}, 1.0f, 4, store, true);
        LsNodeWork* amount = t.nodes[2];
        // The helper adds the value only to the table's list, so node 2's own list is filled by
        // hand. The value shares the item's x range, 150 to 250.
        amount->data_cands = static_cast<LsCandidate**>(OCR_CALLOC(1, sizeof(LsCandidate*)));
        amount->data_cands[0] = t.data[0];
        amount->data_cand_count = 1;
        ASSERT_EQ(ls_rescue_items(&r.params, &r.stats, &t, r.string_infos, r.sets, r.conv, r.ns), 0u);
        // A rescue clears the flag and also enters the item at its node; both must change
        // together.
        EXPECT_EQ(item->flags == 0, c.back) << c.gap;
        EXPECT_EQ(t.nodes[1]->item_cand_count, c.back ? 1 : 0) << c.gap;
        // Settled by a decided ancestor: stays out.
        if (!c.back) continue;
        // The flag is put back to repeat the same rescue with node 0 fixed as the only relevant
        // change.
        item->flags = kLsCandConflict;
        t.nodes[0]->state = kLsNodeFixed;
        ASSERT_EQ(ls_rescue_items(&r.params, &r.stats, &t, r.string_infos, r.sets, r.conv, r.ns), 0u);
        EXPECT_EQ(item->flags, kLsCandConflict);
    }
}

}  // namespace
