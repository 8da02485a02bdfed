// The out-of-memory paths of the logical-structure steps: this program runs
// beside a stand-in for the optional allocator library that fails one
// chosen allocation. Each step runs with its first, second, ... allocation
// failing until it runs through; a failing run must say so, and releasing
// what it built must leave no leak (the leak checker of the sanitizer
// build).
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"
#include "ocr/logstructure/tests/LsTestDoc.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

extern "C" void memctl_fail_at(long n);
extern "C" long memctl_allocations();

namespace {

template <class Make, class Step, class Release>
long EveryFailure(Make make, Step step, Release release) {
    for (long n = 0;; ++n) {
        auto fixture = make();
        memctl_fail_at(n);
        const uint32_t r = step(*fixture);
        const long made = memctl_allocations();
        memctl_fail_at(-1);
        release(*fixture);
        if (made <= n) {
            EXPECT_EQ(r, 0u) << "without a failure";
            return n;
        }
        EXPECT_EQ(r, kLsNoMemory) << "allocation " << n << " failing";
        if (n > 5000) {
            ADD_FAILURE() << "no end";
            return n;
        }
    }
}

class LsOom : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ocr::TrackedAllocatorBound()) << "the allocator stand-in is not beside the program"; }
};

struct Defs {
    std::deque<LsNodeDef> nodes;
    std::vector<LsNodeDef*> list;
    LsStringDef strings[1]{};
    char* texts[2] = {const_cast<char*>("No"), const_cast<char*>("No.")};
    LsNodeDef* rel[1]{};
    LsNodeDefSet set{};
    Defs() {
        for (int i = 0; i < 3; ++i) {
            LsNodeDef* d = &nodes.emplace_back();
            d->parent = i ? &nodes[0] : nullptr;
            d->name = const_cast<char*>("node");
            list.push_back(d);
        }
        strings[0].texts = texts;
        strings[0].text_count = 2;
        nodes[1].strings = strings;
        nodes[1].string_count = 1;
        rel[0] = &nodes[1];
        nodes[2].forwards = rel;
        nodes[2].forward_no = 1;
        set.nodes = list.data();
        set.node_count = 3;
        set.string_total = 1;
    }
};

struct NodeRun {
    Defs defs;
    uint16_t *parent = nullptr, *child = nullptr, *conv = nullptr;
    LsNodeInfo* infos = nullptr;
    LsStringInfo* strings = nullptr;
    LsNodeStrings* node_strings = nullptr;
    uint16_t links = 0;
    LsParams params{};
    LsTable table{};
    NodeRun() { ls_make_params(&params); }
};

TEST_F(LsOom, NodeInformationIsAllOrNothing) {
    const long points = EveryFailure([] { return std::make_unique<NodeRun>(); },
                 [](NodeRun& f) {
                     return ls_read_nodeinfo(&f.defs.set, &f.parent, &f.child, &f.infos, &f.strings, &f.conv,
                                             &f.node_strings, &f.links);
                 },
                 [](NodeRun& f) {
                     if (!f.infos) {
                         EXPECT_EQ(f.node_strings, nullptr);
                     }
                     ls_read_nodeinfo_free(&f.defs.set, &f.parent, &f.child, &f.infos, &f.strings, &f.conv,
                                           &f.node_strings);
                 });
    EXPECT_GT(points, 3);
}

TEST_F(LsOom, NodeWorkAndLinksLeaveWhatTheyMadeForTheirRelease) {
    auto make = [] {
        auto f = std::make_unique<NodeRun>();
        EXPECT_EQ(ls_read_nodeinfo(&f->defs.set, &f->parent, &f->child, &f->infos, &f->strings, &f->conv,
                                   &f->node_strings, &f->links),
                  0u);
        return f;
    };
    const long points = EveryFailure(make,
                 [](NodeRun& f) {
                     uint32_t r = ls_make_nodeinfo(&f.params, nullptr, &f.table, f.infos, 3);
                     if (!r) r = ls_nodeinfo_link(&f.params, nullptr, &f.table, 3, f.links, f.parent, f.child);
                     return r;
                 },
                 [](NodeRun& f) {
                     ls_nodeinfo_free(&f.params, nullptr, &f.table);
                     ls_read_nodeinfo_free(&f.defs.set, &f.parent, &f.child, &f.infos, &f.strings, &f.conv,
                                           &f.node_strings);
                 });
    EXPECT_GT(points, 3);
}

struct GridRun {
    lstest::Doc doc;
    LsParams params{};
    LsTable* tables = nullptr;
    uint16_t count = 0;
    GridRun() {
        ls_make_params(&params);
        DocBlock* outer = doc.Table({0, 100, 200, 300}, {0, 100, 200});
        doc.Text(doc.Inside(outer->cells[0]), 2);
        DocNode* inside = doc.Inside(outer->cells[1]);
        doc.Attach(inside, doc.Table({120, 150, 180}, {20, 60, 80}, inside));
    }
};

TEST_F(LsOom, TableRecordsAndTheirGridsAreReleasedOnEveryPath) {
    const long points = EveryFailure([] { return std::make_unique<GridRun>(); },
                 [](GridRun& f) { return ls_make_subcell(f.doc.get(), &f.params, nullptr, &f.tables, &f.count, 3); },
                 [](GridRun& f) {
                     for (uint16_t i = 0; f.tables && i < f.count; ++i) ls_free(&f.tables[i]);
                     tracked_free(f.tables, __FILE__, __LINE__);
                 });
    EXPECT_GT(points, 3);
}

struct TreeRun {
    NodeRun nodes;
    LsTable second{};
    DocChar chars[2]{};
    DocChar* list[2] = {&chars[0], &chars[1]};
    LsExtract extract{};
    LsItemWord word{};
    LsCandidate cand{};
    LsCandidate* picks[1] = {&cand};
    LsTree** trees = nullptr;
    int32_t count = 0;
    TreeRun() {
        EXPECT_EQ(ls_read_nodeinfo(&nodes.defs.set, &nodes.parent, &nodes.child, &nodes.infos, &nodes.strings,
                                   &nodes.conv, &nodes.node_strings, &nodes.links),
                  0u);
        for (LsTable* t : {&nodes.table, &second}) {
            EXPECT_EQ(ls_make_nodeinfo(&nodes.params, nullptr, t, nodes.infos, 3), 0u);
            EXPECT_EQ(ls_nodeinfo_link(&nodes.params, nullptr, t, 3, nodes.links, nodes.parent, nodes.child), 0u);
        }
        chars[0].result[0] = 'N';
        chars[1].result[0] = 0x826F;
        extract.chars = list;
        extract.num = 2;
        extract.rate = 1.0f;
        word.text = const_cast<char*>("No");
        cand.extract = &extract;
        cand.entry = &word;
        // Picks: the root's first table and node 2 of the second.
        for (auto [t, n] : {std::pair{&nodes.table, 1}, std::pair{&second, 2}}) {
            LsNodeWork* w = t->nodes[n];
            w->item_cands = static_cast<LsCandidate**>(tracked_calloc(1, sizeof(LsCandidate*), __FILE__, __LINE__));
            w->item_cands[0] = &cand;
            w->item_cand_count = 1;
            EXPECT_EQ(ls_nodeinfo_add_cell(w, 0), 0u);
        }
    }
    ~TreeRun() {
        ls_nodeinfo_free(&nodes.params, nullptr, &second);
        ls_nodeinfo_free(&nodes.params, nullptr, &nodes.table);
        ls_read_nodeinfo_free(&nodes.defs.set, &nodes.parent, &nodes.child, &nodes.infos, &nodes.strings, &nodes.conv,
                              &nodes.node_strings);
    }
};

TEST_F(LsOom, APartlyBuiltTreeIsReleasedByTheCallersFree) {
    const long points = EveryFailure([] { return std::make_unique<TreeRun>(); },
                 [](TreeRun& f) {
                     uint32_t r = ls_make_tree_grow(&f.trees, &f.count);
                     if (!r) r = ls_make_tree_root(&f.trees[0], &f.nodes.table);
                     if (!r) r = ls_make_tree_add_table(f.trees[0], &f.second);
                     if (!r) {
                         EXPECT_EQ(f.trees[0]->cell_count, 2);
                     }
                     return r;
                 },
                 [](TreeRun& f) { yobl_ocr_free_logical_tree(f.trees, f.count); });
    EXPECT_GT(points, 3);
}

}  // namespace
