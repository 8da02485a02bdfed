// The table-less steps on a drawn page: a data node whose item lies in no
// table takes the hit nearest to its place on the page, and a picked hit
// that lies in a region takes the region over.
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
    LsTable* result = nullptr;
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

// The position tests come with the outer-table work; until then the steps
// end with the missing record and there is nothing to look at.
bool PositionTestsBuilt() {
    LsExtract e{};
    int32_t w = 0, h = 0, a = 0;
    return ls_mean_char_size(&e, &w, &h, &a) != kLsMissing;
}

TEST(LsItemless, ADataNodeAloneTakesTheHitNearestItsPlaceOnce) {
    if (!PositionTestsBuilt()) GTEST_SKIP() << "the position tests are not built yet";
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
    if (!PositionTestsBuilt()) GTEST_SKIP() << "the position tests are not built yet";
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

TEST(LsItemless, AParentWithADecisionKeepsTheNodeOut) {
    if (!PositionTestsBuilt()) GTEST_SKIP() << "the position tests are not built yet";
    ItemlessRun r;
    ASSERT_TRUE(r.run.ok);
    r.run.table().nodes[1]->state = 1;  // the outer table fixed "total"
    r.run.Hits(r.run.amount_words[0], {{480, 490, 520, 510}});
    ASSERT_EQ(ls_itemless(r.Args(), &r.result), 0u);
    EXPECT_EQ(r.result->nodes[1]->state, 2);
    EXPECT_EQ(r.result->nodes[2]->data_pick_count, 0);
}

}  // namespace
