// Form discrimination on logical trees made by code: the template whose
// nodes are displaced consistently wins and is moved onto the page (boxes
// stopping at 0), a template below the share does not qualify, equal
// scores keep the first template, corners in mode 1, the meta-id list, a
// template up-left of the page and cell strings fitted to the containers.
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/LogicalTreeRecords.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/FormDiscrimination.h"
#include "ocr/logstructure/tests/LsTestTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Placed {
    int32_t id;
    int16_t x1, y1, x2, y2;
};

// A tree of a root and one data node per box.
std::unique_ptr<lstest::Tree> MakeTree(const std::vector<Placed>& nodes, int dx = 0, int dy = 0,
                                       const char* text = nullptr) {
    auto t = std::make_unique<lstest::Tree>();
    LogicalNode* root = t->Node(nullptr, kLogicalNodeItem, 0);
    for (const Placed& p : nodes) {
        LogicalNode* n = t->Node(root, kLogicalNodeData, static_cast<uint32_t>(p.id));
        t->Cell(n, static_cast<int16_t>(p.x1 + dx), static_cast<int16_t>(p.y1 + dy), static_cast<int16_t>(p.x2 + dx),
                static_cast<int16_t>(p.y2 + dy), nullptr, text);
    }
    return t;
}

const std::vector<Placed> kPage = {{1, 100, 100, 300, 140}, {2, 400, 100, 600, 140}, {3, 100, 300, 300, 340},
                                   {4, 400, 300, 600, 340}};

struct Outcome {
    LogicalTree* result = nullptr;
    uint32_t rc = 0;
    ~Outcome() {
        if (result) {
            logical_tree_release(result);
            OCR_FREE(result);
        }
    }
};

uint32_t Discriminate(Outcome& run, LogicalTree* page, std::vector<FormTemplate*> templates, uint32_t mode = 0,
                      const std::vector<uint16_t>& ids = {}, DocumentStructure* document = nullptr) {
    run.rc = yobl_ocr_form_discrimination_by_logical_structure(
        nullptr, nullptr, document, 0, page, templates.data(), static_cast<uint32_t>(templates.size()),
        ids.empty() ? nullptr : ids.data(), static_cast<uint32_t>(ids.size()), mode, &run.result);
    return run.rc;
}

TEST(FormDiscrimination, TheConsistentTemplateWinsAndIsMovedOntoThePage) {
    auto page = MakeTree(kPage);
    // Template A: every node 30 right and 10 down, and a node the page lacks.
    std::vector<Placed> a_nodes = kPage;
    auto a = MakeTree(a_nodes, 30, 10, "A");
    LogicalNode* extra = a->Node(a->get()->root, kLogicalNodeData, 9);
    a->Cell(extra, 10, 5, 60, 40, nullptr, "A");
    // Template B: two nodes agree, two are elsewhere.
    auto b = MakeTree({{1, 130, 110, 330, 150}, {2, 430, 110, 630, 150}, {3, 300, 300, 500, 340},
                       {4, 200, 500, 400, 540}},
                      0, 0, "B");
    std::vector<int16_t> flags_a(6, -1), flags_b(5, -1);
    FormTemplate ta{a->get(), {}, 0, flags_a.data()}, tb{b->get(), {}, 0, flags_b.data()};
    Outcome run;
    ASSERT_EQ(Discriminate(run, page->get(), {&tb, &ta}), 0u);
    EXPECT_EQ(ta.match_count, 4);  // 4 of 5 usable nodes
    EXPECT_EQ(tb.match_count, 2);  // 2 of 4: not enough
    EXPECT_EQ(flags_a, (std::vector<int16_t>{0, 1, 1, 1, 1, 0}));
    ASSERT_NE(run.result, nullptr);
    LogicalTree* r = run.result;
    ASSERT_EQ(r->node_count, 6);
    for (int i = 0; i < 4; ++i) {
        const OcrBox& box = r->nodes[i + 1]->connected[0]->box;
        EXPECT_EQ(box.x1, kPage[i].x1);
        EXPECT_EQ(box.y1, kPage[i].y1);
        EXPECT_EQ(box.x2, kPage[i].x2);
        EXPECT_EQ(box.y2, kPage[i].y2);
        EXPECT_STREQ(r->nodes[i + 1]->connected[0]->text, "A");
    }
    // The node the page lacks moves too; its left and top edges stop at 0.
    const OcrBox& moved = r->nodes[5]->connected[0]->box;
    EXPECT_EQ(moved.x1, 0);
    EXPECT_EQ(moved.y1, 0);
    EXPECT_EQ(moved.x2, 30);
    EXPECT_EQ(moved.y2, 30);
}

TEST(FormDiscrimination, ShareThresholdTiesAndErrors) {
    auto page = MakeTree(kPage);
    // Two of three usable nodes agree (0.67): qualifies.
    auto two_of_three = MakeTree({{1, 110, 100, 310, 140}, {2, 410, 100, 610, 140}, {3, 500, 600, 700, 640}}, 0, 0,
                                 "first");
    auto same = MakeTree({{1, 110, 100, 310, 140}, {2, 410, 100, 610, 140}, {3, 500, 600, 700, 640}}, 0, 0, "second");
    std::vector<int16_t> f1(4), f2(4);
    FormTemplate t1{two_of_three->get(), {}, 0, f1.data()}, t2{same->get(), {}, 0, f2.data()};
    {
        Outcome run;
        ASSERT_EQ(Discriminate(run, page->get(), {&t1, &t2}), 0u);
        ASSERT_NE(run.result, nullptr);
        EXPECT_STREQ(run.result->nodes[1]->connected[0]->text, "first");  // equal scores: the first
    }
    // One of two (0.5): no result, success.
    auto half = MakeTree({{1, 110, 100, 310, 140}, {2, 900, 900, 1000, 940}});
    std::vector<int16_t> f3(3);
    FormTemplate t3{half->get(), {}, 0, f3.data()};
    {
        Outcome run;
        ASSERT_EQ(Discriminate(run, page->get(), {&t3}), 0u);
        EXPECT_EQ(run.result, nullptr);
        EXPECT_EQ(t3.match_count, 1);
    }
    {
        Outcome run;
        EXPECT_EQ(Discriminate(run, page->get(), {}), kFormNoTemplate);
        EXPECT_EQ(run.result, nullptr);
    }
}

TEST(FormDiscrimination, CornersInModeOne) {
    auto page = MakeTree(kPage);
    // Every box grows 10 to the right: centres move by 5, corners agree.
    auto grown = MakeTree({{1, 100, 100, 310, 140}, {2, 400, 100, 610, 140}, {3, 100, 300, 310, 340},
                           {4, 400, 300, 610, 340}});
    std::vector<int16_t> flags(5);
    FormTemplate t{grown->get(), {}, 0, flags.data()};
    {
        Outcome run;
        ASSERT_EQ(Discriminate(run, page->get(), {&t}, 1), 0u);
        EXPECT_EQ(t.match_count, 4);
        ASSERT_NE(run.result, nullptr);
        // dx = (mean x1 0 + mean x2 10) / 2 = 5.
        EXPECT_EQ(run.result->nodes[1]->connected[0]->box.x1, 95);
    }
}

// With a meta-id list the caller's flags hold one entry per listed id, but
// the move takes every flagged node: ids 2 and 4 sit at positions 2 and 4
// and still move the template by their displacement; nodes 1 and 3, not
// listed, lie elsewhere and count for nothing.
TEST(FormDiscrimination, ListedIdsMoveTheTemplateFromAnyPosition) {
    auto page = MakeTree(kPage);
    auto t = MakeTree({{1, 700, 700, 900, 740}, {2, 430, 110, 630, 150}, {3, 10, 10, 50, 50},
                       {4, 430, 310, 630, 350}});
    std::vector<int16_t> few(2, -1);
    FormTemplate listed{t->get(), {}, 0, few.data()};
    Outcome run;
    ASSERT_EQ(Discriminate(run, page->get(), {&listed}, 0, {2, 4}), 0u);
    EXPECT_EQ(listed.match_count, 2);
    EXPECT_EQ(few, (std::vector<int16_t>{0, 0}));  // positions 0 and 1: the root and node 1
    ASSERT_NE(run.result, nullptr);
    for (int i : {1, 3}) {
        const OcrBox& box = run.result->nodes[i + 1]->connected[0]->box;
        EXPECT_EQ(box.x1, kPage[static_cast<size_t>(i)].x1) << i;
        EXPECT_EQ(box.y1, kPage[static_cast<size_t>(i)].y1) << i;
        EXPECT_EQ(box.x2, kPage[static_cast<size_t>(i)].x2) << i;
        EXPECT_EQ(box.y2, kPage[static_cast<size_t>(i)].y2) << i;
    }
    const OcrBox& unlisted = run.result->nodes[1]->connected[0]->box;
    EXPECT_EQ(unlisted.x1, 670);
    EXPECT_EQ(unlisted.y1, 690);
    // Three ids: the caller's three entries are the flags of positions 0 to
    // 2, node 2 in the set, node 1 not.
    std::vector<int16_t> three(3, -1);
    FormTemplate more{t->get(), {}, 0, three.data()};
    Outcome again;
    ASSERT_EQ(Discriminate(again, page->get(), {&more}, 0, {2, 4, 1}), 0u);
    EXPECT_EQ(more.match_count, 2);
    EXPECT_EQ(three, (std::vector<int16_t>{0, 0, 1}));
    ASSERT_NE(again.result, nullptr);
    EXPECT_EQ(again.result->nodes[4]->connected[0]->box.x1, kPage[3].x1);
}

// A template up-left of the page has negative displacements: a mean of
// exactly -30 moves by -30, not -29, in both modes.
TEST(FormDiscrimination, ATemplateUpLeftOfThePageMovesByTheWholeDisplacement) {
    auto page = MakeTree(kPage);
    auto t = MakeTree(kPage, -30, -10);
    for (uint32_t mode : {0u, 1u}) {
        SCOPED_TRACE(mode);
        std::vector<int16_t> flags(5);
        FormTemplate form{t->get(), {}, 0, flags.data()};
        Outcome run;
        ASSERT_EQ(Discriminate(run, page->get(), {&form}, mode), 0u);
        ASSERT_NE(run.result, nullptr);
        for (size_t i = 0; i < kPage.size(); ++i) {
            const OcrBox& box = run.result->nodes[i + 1]->connected[0]->box;
            EXPECT_EQ(box.x1, kPage[i].x1);
            EXPECT_EQ(box.y1, kPage[i].y1);
            EXPECT_EQ(box.x2, kPage[i].x2);
            EXPECT_EQ(box.y2, kPage[i].y2);
        }
    }
}

// A cell-based string of the moved copy takes the union of the containers
// that it covers for more than half of their area and that share a corner
// with it within 20 pixels; a character-based data string is not fitted.
TEST(FormDiscrimination, CellStringsFitToTheContainersAtTheirCorners) {
    auto page = MakeTree(kPage);
    auto t = MakeTree(kPage);
    t->get()->nodes[1]->connected[0]->area_kind = kLogicalAreaCell;  // 100 100 300 140
    DocNode boxes[5]{};
    boxes[0].box = {95, 95, 310, 150};    // covered, top-left corner 5 away
    boxes[1].box = {150, 110, 250, 130};  // covered, no corner within 20
    boxes[2].box = {90, 90, 600, 600};    // a corner within 20, hardly covered
    boxes[3].box = {80, 80, 305, 145};    // covered, top-left corner 20 away
    boxes[4].box = {79, 100, 250, 140};   // covered, left corners 21 away
    DocNode* list[5] = {&boxes[0], &boxes[1], &boxes[2], &boxes[3], &boxes[4]};
    DocumentStructure doc{};
    doc.nodes = list;
    doc.node_count = 5;
    std::vector<int16_t> flags(5);
    FormTemplate form{t->get(), {}, 0, flags.data()};
    Outcome run;
    ASSERT_EQ(Discriminate(run, page->get(), {&form}, 0, {}, &doc), 0u);
    ASSERT_NE(run.result, nullptr);
    const OcrBox& fitted = run.result->nodes[1]->connected[0]->box;
    EXPECT_EQ(fitted.x1, 80);
    EXPECT_EQ(fitted.y1, 80);
    EXPECT_EQ(fitted.x2, 310);
    EXPECT_EQ(fitted.y2, 150);
    // A data node's character string keeps its box over the same containers.
    const OcrBox& kept = run.result->nodes[2]->connected[0]->box;
    EXPECT_EQ(kept.x1, kPage[1].x1);
    EXPECT_EQ(kept.x2, kPage[1].x2);
}

}  // namespace
