// The table-less steps on a drawn page: a data node whose item lies in no
// table takes the hit nearest to its place on the page, and a picked hit
// that lies in a region takes the region over; an item without children
// takes its item hit the same way.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"
#include "ocr/logstructure/tests/LsTestSet.h"
#include "ocr/logstructure/tests/LsTestTree.h"

#include <gtest/gtest.h>

namespace {

// The set-building form with the whole page as the request; "amount"
// (node 2) stands on its own, anchored at the middle of the page.
struct ItemlessRun {
    lstest::SetRun run;
    lstest::Tree tree;
    DocPageImage page{400, {0, 0, 1000, 1000}, nullptr, 0};
    LsWork* result = nullptr;
    ItemlessRun() {
        tree.Node(nullptr, 0, 0);
        run.infos[2].independent_flag = 1;
        run.nodes[2].independent_flag = 1;
    }
    ~ItemlessRun() {
        if (!result) return;
        ls_free(result);
        ls_nodeinfo_free(&run.params, &run.stats, result);
        OCR_FREE(result);
    }
    LsItemlessArgs Args() {
        LsItemlessArgs a{};
        a.page = &page;
        a.doc = run.doc.get();
        a.defs = &run.defs;
        a.tree = tree.get();
        a.params = &run.params;
        a.stats = &run.stats;
        a.outer = &run.table();
        a.inner = run.tables;
        a.inner_count = 0;
        a.infos = run.infos;
        a.node_count = 4;
        a.node_strings = run.ns;
        a.string_total = 3;
        a.sets = run.sets;
        a.string_infos = run.string_infos;
        a.node_list = run.conv;
        a.parent_index = run.parent;
        a.child_index = run.child;
        a.link_count = run.links;
        a.extra_count = 2;
        return a;
    }
};

TEST(LsItemless, ADataNodeAloneTakesTheHitNearestItsPlaceOnce) {
    ItemlessRun r;
    ASSERT_TRUE(r.run.ok);
    r.run.Hits(r.run.amount_words[0], {{10, 10, 50, 30}, {480, 490, 520, 510}});
    ASSERT_EQ(ls_itemless(r.Args(), &r.result), 0u);
    ASSERT_NE(r.result, nullptr);
    const LsNodeWork* w = r.result->nodes[2];
    ASSERT_EQ(w->data_pick_count, 1);  // the later passes leave it picked once
    EXPECT_EQ(w->data_picks[0]->extract->area[0], 480);
    EXPECT_EQ(w->state, 0);  // no region around it
    EXPECT_EQ(w->data_picks[0]->region_grown, 0);
}

TEST(LsItemless, APickInARegionTakesItOverAndSettlesTheNode) {
    ItemlessRun r;
    ASSERT_TRUE(r.run.ok);
    r.run.doc.Table({470, 530}, {480, 520});  // a region of the page around the hit
    r.run.Hits(r.run.amount_words[0], {{480, 490, 520, 510}});
    ASSERT_EQ(ls_itemless(r.Args(), &r.result), 0u);
    const LsNodeWork* w = r.result->nodes[2];
    ASSERT_EQ(w->data_pick_count, 1);
    const LsCandidate* c = w->data_picks[0];
    EXPECT_EQ(c->region_grown, 1);
    EXPECT_EQ(c->extract->area[0], 470);
    EXPECT_EQ(c->extract->area[3], 520);
    EXPECT_EQ(w->state, 1);
    EXPECT_EQ(w->mode, 8);
}

TEST(LsItemless, TheGrownAreaTakesOverARegionBesideATakenOne) {
    ItemlessRun r;
    ASSERT_TRUE(r.run.ok);
    r.run.doc.Table({470, 530}, {480, 520});  // around the hit
    r.run.doc.Table({525, 600}, {480, 520});  // beside the first region, clear of the hit
    r.run.Hits(r.run.amount_words[0], {{480, 490, 520, 510}});
    ASSERT_EQ(ls_itemless(r.Args(), &r.result), 0u);
    const LsNodeWork* w = r.result->nodes[2];
    ASSERT_EQ(w->data_pick_count, 1);
    EXPECT_EQ(w->data_picks[0]->extract->area[0], 470);
    EXPECT_EQ(w->data_picks[0]->extract->area[2], 600);
    EXPECT_EQ(w->mode, 8);
}

TEST(LsItemless, AParentWithADecisionKeepsTheNodeOut) {
    ItemlessRun r;
    ASSERT_TRUE(r.run.ok);
    r.run.table().nodes[1]->state = 1;  // the outer table fixed "total"
    r.run.Hits(r.run.amount_words[0], {{480, 490, 520, 510}});
    ASSERT_EQ(ls_itemless(r.Args(), &r.result), 0u);
    EXPECT_EQ(r.result->nodes[1]->state, 2);
    EXPECT_EQ(r.result->nodes[2]->data_pick_count, 0);
}

TEST(LsItemless, ARecognitionRateAtTheFloorIsNeverPicked) {
    ItemlessRun r;
    ASSERT_TRUE(r.run.ok);
    r.run.Hits(r.run.amount_words[0], {{480, 490, 520, 510}}, 0.01f);
    ASSERT_EQ(ls_itemless(r.Args(), &r.result), 0u);
    EXPECT_EQ(r.result->nodes[2]->data_pick_count, 0);
}

TEST(LsItemlessAlt, AnItemWithoutChildrenTakesTheItemHitNearestItsPlace) {
    ItemlessRun r;
    ASSERT_TRUE(r.run.ok);
    r.run.Hits(r.run.tax_words[0], {{900, 900, 960, 930}, {470, 490, 530, 510}});
    ASSERT_EQ(ls_itemless_alt(r.Args(), &r.result), 0u);
    const LsNodeWork* tax = r.result->nodes[3];
    ASSERT_EQ(tax->item_pick_count, 1);
    EXPECT_EQ(tax->item_picks[0]->extract->area[0], 470);
    // "total" has a child and is left to the tables.
    EXPECT_EQ(r.result->nodes[1]->item_pick_count, 0);
}

}  // namespace
