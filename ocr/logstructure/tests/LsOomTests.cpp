// The out-of-memory paths of the logical-structure steps: this program runs
// beside a stand-in for the optional allocator library that fails one
// chosen allocation. Each step runs with its first, second, ... allocation
// failing until it runs through; a failing run must say so, and releasing
// what it built must leave no leak (the leak checker of the sanitizer
// build).
#include "ocr/KeyWord/ExtractRecords.h"
#include "ocr/KeyWord/KeywordStages.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsConvert.h"
#include "ocr/logstructure/LsDataLocation2.h"
#include "ocr/logstructure/LsMetaStructure.h"
#include "ocr/logstructure/LsParams2.h"
#include "ocr/logstructure/LsMain.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSubCellMap2.h"
#include "ocr/logstructure/tests/LsConvertFixture.h"
#include "ocr/logstructure/LsSteps.h"
#include "ocr/logstructure/tests/LsTestDoc.h"
#include "ocr/logstructure/tests/LsTestForest.h"
#include "ocr/logstructure/tests/LsTestForms.h"
#include "ocr/logstructure/tests/LsTestList2.h"
#include "ocr/logstructure/tests/LsTestMap2.h"
#include "ocr/logstructure/tests/LsTestTree.h"
#include "ocr/logstructure/tests/LsTestSet.h"
#include "ocr/logstructure/tests/LsRowsPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

// The allocation hooks as the loops below use them: n is the zero-based index of the allocation to
// refuse, counted from the call itself, and -1 refuses none. With n = 2 the first two allocations
// succeed and the third fails.
extern "C" void memctl_fail_at(long n);
// The number of allocations asked for since arming, the refused one included. The loops depend on
// that: a step that stops at its refused allocation n has asked for n + 1, so made <= n can only
// mean that the refusal was not reached.
extern "C" long memctl_allocations();

namespace {

// Makes a new fixture for each round and refuses one allocation while step runs. The result is the
// n of the first round without a refusal, which is the step's number of allocations: a step that
// needs three is refused at 0, 1 and 2, and round 3 counts made = 3 and ends the loop. A step must
// report each refusal, because one that swallows it and returns 0 fails the check for kLsNoMemory.
// Steps that may swallow one need their own loop, as the table drivers have further down.
template <class Make, class Step, class Release>
long EveryFailure(Make make, Step step, Release release) {
    for (long n = 0;; ++n) {
        // Made before arming, so the fixture's own allocations are neither refused nor counted. It
        // stays at one heap address because many fixtures hold pointers into themselves, which a
        // copy or a move would leave pointing at the old object.
        auto fixture = make();
        memctl_fail_at(n);
        const uint32_t r = step(*fixture);
        const long made = memctl_allocations();
        // Disarmed before release and before the fixture's destructor, so that cleaning up runs
        // with a working allocator. The count is taken just before, while it still covers the step
        // alone.
        memctl_fail_at(-1);
        release(*fixture);
        if (made <= n) {
            EXPECT_EQ(r, 0u) << "without a failure";
            return n;
        }
        EXPECT_EQ(r, kLsNoMemory) << "allocation " << n << " failing";
        // Ends the loop with a test failure if a step's allocations keep pace with n, where the
        // clean round would otherwise never come.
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

// A small definition: root 0 with nodes 1 and 2 under it, one string with two spellings on node 1,
// and a forward relation from node 2 to node 1. Its members point at one another, so it has to be
// used where it was constructed.
struct Defs {
    // A deque keeps its elements in place when it grows at the end. With a vector, a later
    // emplace_back could move the nodes and leave the parent pointers and the entries of list
    // dangling.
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
        // The relation gives the reading step something to record beside the parent tree; the
        // tests pass the resulting links value on to ls_nodeinfo_link.
        nodes[2].forward_no = 1;
        set.nodes = list.data();
        set.node_count = 3;
        set.string_total = 1;
    }
};

// The definition together with the outputs of ls_read_nodeinfo and a work table to build from
// them. There is no destructor for these outputs: the release function of each test, or the
// destructor of TreeRun, has to hand them back.
struct NodeRun {
    Defs defs;
    uint16_t *parent = nullptr, *child = nullptr, *conv = nullptr;
    LsNodeInfo* infos = nullptr;
    LsStringInfo* strings = nullptr;
    LsNodeStrings* node_strings = nullptr;
    uint16_t links = 0;
    LsParams params{};
    LsWork table{};
    NodeRun() { ls_make_params(&params); }
};

TEST_F(LsOom, NodeInformationIsAllOrNothing) {
    const long points = EveryFailure([] { return std::make_unique<NodeRun>(); },
                 [](NodeRun& f) {
                     return ls_read_nodeinfo(&f.defs.set, &f.parent, &f.child, &f.infos, &f.strings, &f.conv,
                                             &f.node_strings, &f.links);
                 },
                 [](NodeRun& f) {
                     // After a refusal, a missing infos array must mean that node_strings is
                     // missing too, so a caller can test one pointer for both. The release below
                     // runs in either case and has to cope with whatever outputs were left.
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
        // The node information is read while nothing is refused, so the rounds count and refuse
        // only the allocations of ls_make_nodeinfo and ls_nodeinfo_link.
        auto f = std::make_unique<NodeRun>();
        EXPECT_EQ(ls_read_nodeinfo(&f->defs.set, &f->parent, &f->child, &f->infos, &f->strings, &f->conv,
                                   &f->node_strings, &f->links),
                  0u);
        return f;
    };
    const long points = EveryFailure(make,
                 [](NodeRun& f) {
                     uint32_t r = ls_make_nodeinfo(&f.params, nullptr, &f.table, f.infos, 3);
                     // Linking needs complete node work, so it is skipped after a failed make. As
                     // n grows past the allocations of the first call, the refusals move on into
                     // the second one.
                     if (!r) r = ls_nodeinfo_link(&f.params, nullptr, &f.table, 3, f.links, f.parent, f.child);
                     return r;
                 },
                 [](NodeRun& f) {
                     // The node work was made from the infos array and is released before it. The
                     // same call has to accept a table that was filled only in part or not linked
                     // yet.
                     ls_nodeinfo_free(&f.params, nullptr, &f.table);
                     ls_read_nodeinfo_free(&f.defs.set, &f.parent, &f.child, &f.infos, &f.strings, &f.conv,
                                           &f.node_strings);
                 });
    EXPECT_GT(points, 3);
}

// A table of three columns and two rows with text in cell 0 and a second table inside cell 1. The
// inner one spans x 120 to 180 and y 20 to 80, within the cell's 100 to 200 and 0 to 100, so the
// step has to make records for nested tables as well.
struct GridRun {
    lstest::Doc doc;
    LsParams params{};
    LsWork* tables = nullptr;
    uint16_t count = 0;
    GridRun() {
        ls_make_params(&params);
        DocBlock* outer = doc.Table({0, 100, 200, 300}, {0, 100, 200});
        doc.Text(doc.Cell(outer, 0), 2);
        DocNode* inside = doc.Cell(outer, 1);
        doc.Attach(inside, doc.Table({120, 150, 180}, {20, 60, 80}, inside));
    }
};

TEST_F(LsOom, TableRecordsAndTheirGridsAreReleasedOnEveryPath) {
    const long points = EveryFailure([] { return std::make_unique<GridRun>(); },
                 [](GridRun& f) { return ls_make_subcell(f.doc.get(), &f.params, nullptr, &f.tables, &f.count, 3); },
                 [](GridRun& f) {
                     // Each record gives up its contents before the array that holds the records
                     // goes. The test of f.tables covers a refusal that left no array, whatever
                     // the count says.
                     for (uint16_t i = 0; f.tables && i < f.count; ++i) ls_free(&f.tables[i]);
                     tracked_free(f.tables, __FILE__, __LINE__);
                 });
    EXPECT_GT(points, 3);
}

// Two work tables over the same node information, each with one picked candidate, ready to be
// turned into a tree. The tree itself is not released by the destructor but by the test, through
// the export a caller would use.
struct TreeRun {
    NodeRun nodes;
    LsWork second{};
    DocChar chars[2]{};
    DocChar* list[2] = {&chars[0], &chars[1]};
    LsExtract extract{};
    LsItemWord word{};
    LsCandidate cand{};
    LsCandidate* picks[1] = {&cand};
    LogicalTree** trees = nullptr;
    int32_t count = 0;
    TreeRun() {
        EXPECT_EQ(ls_read_nodeinfo(&nodes.defs.set, &nodes.parent, &nodes.child, &nodes.infos, &nodes.strings,
                                   &nodes.conv, &nodes.node_strings, &nodes.links),
                  0u);
        for (LsWork* t : {&nodes.table, &second}) {
            EXPECT_EQ(ls_make_nodeinfo(&nodes.params, nullptr, t, nodes.infos, 3), 0u);
            EXPECT_EQ(ls_nodeinfo_link(&nodes.params, nullptr, t, 3, nodes.links, nodes.parent, nodes.child), 0u);
        }
        chars[0].result[0] = 'N';
        // The two codes differ in width: 'N' fits in one byte while 0x826F takes two.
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
            // The array comes from the tracked allocator because nothing in this fixture frees it
            // directly: it goes with the node work in ls_nodeinfo_free. The candidate it points at
            // is a member of the fixture and stays the fixture's own.
            w->item_cands = static_cast<LsCandidate**>(tracked_calloc(1, sizeof(LsCandidate*), __FILE__, __LINE__));
            w->item_cands[0] = &cand;
            w->item_cand_count = 1;
            EXPECT_EQ(ls_nodeinfo_add_cell(w, 0), 0u);
        }
    }
    ~TreeRun() {
        // Both tables go before the node information that they were made from and share.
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
                         // One string for each picked candidate: node 1 from the first table
                         // through ls_make_tree_root, and node 2 from the second through
                         // ls_make_tree_add_table.
                         EXPECT_EQ(f.trees[0]->string_count, 2);
                     }
                     return r;
                 },
                 [](TreeRun& f) { yobl_ocr_free_logical_tree(f.trees, f.count); });
    // The release above receives the tree as the failed step left it, so a tree whose root or
    // second table is incomplete has to be recognisable from its own counts and pointers.
    EXPECT_GT(points, 3);
}

// Four nodes given by their parents: 1 and 3 under the root, 2 under 1. Node 1 has two item
// candidates and node 2 one data candidate, while node 3 has none, so the snapshot meets filled
// and empty nodes.
struct FlagRun {
    lstest::Forest forest{{-1, 0, 1, 0}, 1};
    LsNodeSnapshot* snaps = nullptr;
    LsTableGroup* groups = nullptr;
    int32_t group_count = 0;
    FlagRun() {
        forest.Cands(0, 1, {0.5f, 0.6f});
        forest.Cands(0, 2, {0.5f}, true);
    }
};

TEST_F(LsOom, SnapshotsAndGroupsAreAllOrNothing) {
    const long snapshots = EveryFailure([] { return std::make_unique<FlagRun>(); },
                 [](FlagRun& f) { return ls_push_flag(&f.forest.table(0), &f.snaps); },
                 [](FlagRun& f) {
                     // The node count is passed in because the snapshot pointer alone does not
                     // tell how many nodes it covers. The call is made after failed rounds too.
                     ls_push_flag_free(&f.snaps, f.forest.table(0).node_count);
                 });
    EXPECT_GT(snapshots, 6);
    const long groups = EveryFailure([] { return std::make_unique<FlagRun>(); },
                 [](FlagRun& f) {
                     const int32_t order[] = {2, 0, 1};
                     const uint32_t r = ls_group_table(3, order, &f.groups, &f.group_count);
                     if (r) {
                         // A refusal must leave neither groups nor a count. The release below
                         // relies on this: with group_count 0 its loop does not touch the array,
                         // and with leftovers it would free members of groups that were never
                         // completed.
                         EXPECT_EQ(f.groups, nullptr);
                         EXPECT_EQ(f.group_count, 0);
                     }
                     return r;
                 },
                 [](FlagRun& f) {
                     // Each group owns its list of members, which has to go before the array of
                     // groups.
                     for (int32_t g = 0; g < f.group_count; ++g) tracked_free(f.groups[g].members, __FILE__, __LINE__);
                     tracked_free(f.groups, __FILE__, __LINE__);
                 });
    EXPECT_GT(groups, 2);
}

struct SpotRun {
    // root 0 -> 1 -> 2..6 (each over a leaf 7..11); node 1 repeating.
    lstest::Forest forest{{-1, 0, 1, 1, 1, 1, 1, 2, 3, 4, 5, 6}, 1};
    // The list has room for kLsSpotMax entries, the same size as the drops array in the test.
    int32_t list[kLsSpotMax] = {}, count = 0;
    SpotRun() {
        forest.info(1).node_type = 1;
        for (int n = 2; n <= 6; ++n) {
            // The five boxes stand under one another at a step of 50 with a height of 20: node 2
            // takes y 100 to 120 and node 6 takes y 300 to 320, so none overlaps its neighbour.
            forest.Cands(0, n, {0.6f}, false, {{100, static_cast<uint16_t>(50 * n), 200, static_cast<uint16_t>(50 * n + 20)}});
            forest.w(0, n)->state = kLsNodeFixed;
        }
        forest.Cands(0, 1, {0.6f});
    }
};

TEST_F(LsOom, SpotNodeStepsReportTheirScratchArrays) {
    int32_t members[] = {0};
    LsTableGroup group{members, 1};
    const long points = EveryFailure([] { return std::make_unique<SpotRun>(); },
                 [&](SpotRun& f) {
                     // Four steps run in one round, each only if the one before succeeded. A
                     // growing n therefore walks through the scratch arrays of the first step,
                     // then of the second, and so on, and the number of points is the sum over all
                     // four.
                     uint32_t r = ls_spot_nodes(f.forest.params(), nullptr, f.forest.tables(), &group, f.list, &f.count, 1);
                     if (!r) {
                         EXPECT_EQ(f.count, 1);
                     }
                     const int32_t spots[] = {1};
                     int32_t drops[kLsSpotMax] = {}, drop_count = 0;
                     f.forest.w(0, 1)->state = kLsNodeResolved;  // unconfirmed: the crowding check runs
                     if (!r) r = ls_spot_filter(f.forest.params(), nullptr, f.forest.tables(), &group, spots, 1, drops, &drop_count);
                     // One flag for each of the forest's twelve nodes, 0 to 11; a larger forest
                     // needs a larger array here.
                     uint16_t flags[12] = {};
                     if (!r) r = ls_spot_flag_nodes(f.forest.params(), nullptr, &f.forest.table(0), flags);
                     int32_t order[1] = {};
                     if (!r) r = ls_spot_node(f.forest.tables(), 1, order);
                     return r;
                 },
                 [](SpotRun&) {});
    // The release is empty because these steps hand nothing back: results go into the caller's
    // arrays, so a scratch array still held on an error path shows up as a leak.
    EXPECT_GT(points, 8);
}

struct SimilarityRun {
    lstest::SetRun set;
};

TEST_F(LsOom, ItemStringSimilarityLeavesWhatItMadeForTheRelease) {
    const long points = EveryFailure([] { return std::make_unique<SimilarityRun>(); },
                 [](SimilarityRun& f) {
                     // The set was built before arming, so a false ok here is a broken fixture and
                     // not an effect of the refusal.
                     EXPECT_TRUE(f.set.ok);
                     return ls_alltbl(f.set.infos, f.set.string_infos, f.set.sets, nullptr, f.set.conv, 4, f.set.ns, 3);
                 },
                 [](SimilarityRun&) {});
    // What the step made is left in the set, partial or not, and goes with the fixture's
    // destructor. That is why no release function is needed.
    EXPECT_GT(points, 10);
}

// Hits chosen so that they compete for the same ground: the second hit of total_words, x 280 to
// 305, lies inside the amount_words hit, x 250 to 350, and both extra words have a hit in the box
// 10, 10, 50, 30. Overlaps of this kind give the rescue and booking steps work to allocate for.
struct SetsRun {
    lstest::SetRun r;
    SetsRun() {
        r.Hits(r.total_words[0], {{120, 120, 220, 150}, {280, 120, 305, 150}});
        r.Hits(r.tax_words[0], {{120, 220, 180, 250}});
        r.Hits(r.amount_words[0], {{250, 120, 350, 150}});
        r.Hits(r.extra_words[0], {{10, 10, 50, 30}});
        r.Hits(r.extra_words[1], {{10, 10, 50, 30}, {90, 5, 130, 35}});
        r.table().extra_count = 2;
    }
};

TEST_F(LsOom, SetBuildingKeepsWhatItMadeOnTheTable) {
    const long points = EveryFailure([] { return std::make_unique<SetsRun>(); },
                 [](SetsRun& f) {
                     EXPECT_TRUE(f.r.ok);
                     // The order matters: the sets of items, extra words and data are built first,
                     // then rescuing works on them, and the booking lists must exist before their
                     // neighbours are looked up. The first error skips all the rest and leaves the
                     // table as it stands for the fixture to release.
                     uint32_t r = f.r.Items(true);
                     if (!r) r = ls_make_extra_sets(&f.r.defs, &f.r.params, &f.r.stats, &f.r.table(), f.r.sets);
                     if (!r) r = f.r.Data(true);
                     if (!r) r = ls_rescue_items(&f.r.params, &f.r.stats, &f.r.table(), f.r.string_infos, f.r.sets,
                                                 f.r.conv, f.r.ns);
                     if (!r) r = ls_booking_lists(&f.r.table());
                     if (!r) r = ls_booking_neighbours(&f.r.params, &f.r.stats, &f.r.table());
                     return r;
                 },
                 [](SetsRun&) {});
    EXPECT_GT(points, 20);
}

// The table drivers ignore the results of their assignment passes, so a
// failing allocation there lets them run on; every path must still release
// what it made (the leak checker) and nothing else may be reported.
struct DriversRun {
    // The outer work table is separate from the tables of the SetRun, because the run first works
    // table by table and then once more over the whole page's table.
    lstest::SetRun r;
    LsWork outer{};
    DriversRun() {
        r.Hits(r.total_words[0], {{120, 130, 200, 170}, {120, 430, 200, 470}});
        r.Hits(r.amount_words[0], {{320, 130, 400, 170}, {320, 430, 400, 470}});
        for (LsItemWord* w : {&r.total_words[0]})
            for (int32_t i = 0; i < w->extract_count; ++i)
                std::copy(w->extracts[i].area, w->extracts[i].area + 4, w->extracts[i].e_area);
        // The table drops the node work it came with, since ls_innertable is given the node
        // information and links to build that work from. Leaving the old work in place would risk
        // losing it when the new one is stored.
        ls_nodeinfo_free(&r.params, &r.stats, &r.table());
        ls_work_init(&outer);
        // These are the same sizes, 4 nodes and 3 strings, that Run passes to ls_outertable. They
        // have to change together.
        outer.node_count = 4;
        outer.string_total = 3;
    }
    ~DriversRun() {
        // Runs before the members are destroyed, so the node information and parameters in r are
        // still there while the outer table is taken apart.
        ls_free(&outer);
        ls_nodeinfo_free(&r.params, &r.stats, &outer);
    }
    // The picks follow the driver that makes their candidates: inner tables, their picks, the
    // outer table, its picks, and the item step last. Only errors that a driver reports stop the
    // chain; a refusal that it ignores lets the later steps run on incomplete data, which the test
    // wants to see survive.
    uint32_t Run() {
        const int32_t order[1] = {0};
        uint32_t e = ls_innertable(nullptr, r.doc.get(), &r.defs, &r.params, &r.stats, r.tables, 1, order, r.infos, 4,
                                   r.sets, nullptr, r.string_infos, r.conv, r.ns, r.parent, r.child, r.links);
        if (!e) e = ls_pick_inner(r.tables, 1, order);
        if (!e)
            e = ls_outertable(nullptr, r.doc.get(), &r.defs, &r.params, &r.stats, r.tables, 1, &outer, r.infos,
                              r.string_infos, 4, 3, r.sets, nullptr, r.conv, r.ns, r.parent, r.child, r.links);
        if (!e) e = ls_pick_outer(&outer);
        if (!e) e = ls_polate_items(r.doc.get(), r.tables, 1, r.ns);
        return e;
    }
};

// This loop is written out because EveryFailure demands an error for each refusal, and here 0 is
// allowed as well. The end is still recognised by the allocation count and not by the result, so a
// swallowed refusal does not end the search early.
TEST_F(LsOom, TableDriversReleaseTheirWorkOnEveryPath) {
    long n = 0;
    for (;; ++n) {
        auto f = std::make_unique<DriversRun>();
        ASSERT_TRUE(f->r.ok);
        // Armed only after the fixture has been checked, so the early return of a failed assertion
        // cannot leave a refusal waiting for a later test.
        memctl_fail_at(n);
        const uint32_t r = f->Run();
        const long made = memctl_allocations();
        memctl_fail_at(-1);
        if (made <= n) {
            EXPECT_EQ(r, 0u) << "without a failure";
            break;
        }
        EXPECT_TRUE(r == 0 || r == kLsNoMemory) << "allocation " << n << " failing: " << r;
        if (n > 5000) {
            ADD_FAILURE() << "no end";
            break;
        }
    }
    EXPECT_GT(n, 30);
}

// The whole run after the keyword step on the drawn table; the tree it
// leaves goes back through the caller's free.
struct MainStepsRun {
    // The tree is handed back in the destructor body, while r, with the document and definitions
    // that the run worked on, still exists.
    lstest::SetRun r;
    DocPageImage page{400, {0, 0, 1000, 1000}, nullptr, 0};
    LogicalTree** trees = nullptr;
    int32_t tree_count = 0;
    MainStepsRun() {
        r.Hits(r.total_words[0], {{120, 130, 200, 170}});
        r.Hits(r.amount_words[0], {{320, 130, 400, 170}});
        // The hit's second box is set equal to its first. The test fills it by hand because the
        // run starts after the step that looks for keywords.
        for (int k = 0; k < 4; ++k) r.total_words[0].extracts[0].e_area[k] = r.total_words[0].extracts[0].area[k];
        r.infos[2].clique_flag = 1;
    }
    ~MainStepsRun() { yobl_ocr_free_logical_tree(trees, tree_count); }
    uint32_t Run() {
        LsMainInput in{&page, r.doc.get(), &r.defs, &r.params, &r.stats, r.sets, 2, 4, 3, r.parent, r.child, r.links,
                       r.infos, r.string_infos, r.conv, r.ns};
        return ls_main_steps(in, &trees, &tree_count);
    }
};

// Steps whose results the run ignores may swallow a failure; every path
// ends with 0 or 0x10001 and releases what it made.
TEST_F(LsOom, TheRunReleasesItsWorkOnEveryPath) {
    long n = 0;
    // The whole run makes many allocations, so the stride grows with n: up to 64 every index is
    // tried, from 64 it goes on to 66, and around 640 it skips ahead by 11. Later indexes are thus
    // sampled, and the final n is only an upper bound of the allocation count.
    for (;; n += 1 + n / 64) {
        auto f = std::make_unique<MainStepsRun>();
        ASSERT_TRUE(f->r.ok);
        memctl_fail_at(n);
        const uint32_t r = f->Run();
        const long made = memctl_allocations();
        memctl_fail_at(-1);
        if (made <= n) {
            EXPECT_EQ(r, 0u) << "without a failure";
            break;
        }
        EXPECT_TRUE(r == 0 || r == kLsNoMemory) << "allocation " << n << " failing: " << r;
        // The limit is higher than in the other loops to leave room for the longer run, and the
        // growing stride keeps the number of rounds small.
        if (n > 20000) {
            ADD_FAILURE() << "no end";
            break;
        }
    }
    EXPECT_GT(n, 30);
}

// A header row of two items over empty rows, and an item column beside
// empty cells: pairing, growing and the appended strings all allocate.
struct DataLocation2Run {
    lstest::Tree tree;
    lstest::Map2 map{4, 3, 100, 40, 16};
    LsParams2 defaults{};
    LsBooking booking{30, 0, nullptr};
    DataLocation2Run() {
        LogicalNode* root = tree.Node(nullptr, 0, 1);
        // With cells of 100 by 40, the first two items fall into columns 0 and 1 of row 0, and the
        // third, at 210 and 88, into column 2 of row 2. Each box is 50 by 24, which keeps it
        // inside its cell.
        const int16_t at[3][2] = {{10, 8}, {110, 8}, {210, 88}};
        for (int i = 0; i < 3; ++i) {
            LogicalNode* it = tree.Node(root, 0, 10 + i);
            // Each item gets a data node without a string, so there is a value left for the step
            // to place.
            tree.Node(it, 1, 100 + i);
            map.Put(tree.Cell(it, at[i][0], at[i][1], static_cast<int16_t>(at[i][0] + 50),
                              static_cast<int16_t>(at[i][1] + 24), nullptr, "item"));
        }
    }
    uint32_t Run() {
        return FU_FixDataLocation2(nullptr, map.get(), 1, nullptr, &defaults, &booking, tree.get(), nullptr, nullptr,
                                   tree.get()->node_count);
    }
};

TEST_F(LsOom, TableDataLocationKeepsWhatItPlacedForTheTreesRelease) {
    long n = 0;
    for (;; ++n) {
        auto f = std::make_unique<DataLocation2Run>();
        memctl_fail_at(n);
        const uint32_t r = f->Run();
        const long made = memctl_allocations();
        memctl_fail_at(-1);
        if (made <= n) {
            EXPECT_EQ(r, 0u) << "without a failure";
            break;
        }
        // The working lists answer 0x10000, the strings of the tree 0x10001.
        EXPECT_TRUE(r == kLsMissing || r == kLsNoMemory) << "allocation " << n << " failing: " << r;
        // Unlike the table drivers, a refused allocation may not end in 0 here. What was already
        // placed belongs to the tree and goes with the fixture at the end of the round.
        if (n > 5000) {
            ADD_FAILURE() << "no end";
            break;
        }
    }
    EXPECT_GT(n, 8);
}

// A list of three header items over its data rows and an item of the form
// whose value is on its line: the block's strings, the placement and the
// filling from the value's object all allocate.
TEST_F(LsOom, ListDataPlacementKeepsWhatItPlacedForTheTreesRelease) {
    long n = 0;
    for (;; ++n) {
        auto f = std::make_unique<lstest::ListForm2>(std::vector<uint16_t>{100, 140, 180, 220, 260}, false);
        ASSERT_TRUE(f->ok);
        f->Headers();
        f->cnode_list[8]->state.chosen = f->Cand(8, 2, 0, {110, 185, 160, 210});
        f->cnode_list[8]->state.state = 1;
        f->tree.Cell(f->nodes[8], 110, 185, 160, 210, nullptr, "Total");
        DocBlock* b = f->doc.TextBlock(f->doc.root());
        DocChar* five = f->doc.Char(b, nullptr, {300, 186, 320, 208}, {'5'});
        LsCandidate2* value = f->Cand(9, 2, 1, {300, 186, 320, 208});
        DocChar* chars[1] = {five};
        // The object only borrows this local array. It has to stay alive until Run has returned
        // and must not be freed through the object.
        value->object->chars = chars;
        value->object->num = 1;
        memctl_fail_at(n);
        const uint32_t r = f->Run();
        const long made = memctl_allocations();
        memctl_fail_at(-1);
        if (made <= n) {
            EXPECT_EQ(r, 0u) << "without a failure";
            break;
        }
        EXPECT_TRUE(r == kLsNoMemory || r == kLsMissing) << "allocation " << n << " failing: " << r;
        if (n > 5000) {
            ADD_FAILURE() << "no end";
            break;
        }
    }
    EXPECT_GT(n, 4);
}

// Three hits in one line that overlap sideways: x 100 to 200, 150 to 250 and 180 to 230 all share
// the stretch from 180 to 200. The first belongs to node 1, the other two to node 2 as an item and
// a data candidate. Each has a character of its own, so they clash by their boxes and not by a
// shared character.
struct BookingRun {
    lstest::Forest forest{{-1, 0, 0}, 1};
    DocBlock block{};
    DocChar chars[3]{};
    DocChar* lists[3][1] = {{&chars[0]}, {&chars[1]}, {&chars[2]}};
    BookingRun() {
        const std::vector<std::vector<uint16_t>> boxes = {{100, 100, 200, 120}, {150, 100, 250, 120}, {180, 100, 230, 120}};
        for (int i = 0; i < 3; ++i) {
            LsCandidate* c = forest.Cands(0, i == 0 ? 1 : 2, {0.5f}, i == 2, {boxes[static_cast<size_t>(i)]})[0];
            chars[i].block = &block;
            chars[i].box = {boxes[static_cast<size_t>(i)][0], 100, boxes[static_cast<size_t>(i)][2], 120};
            c->extract->chars = lists[i];
            c->extract->num = 1;
        }
    }
};

TEST_F(LsOom, BookingListsKeepTheEntriesAlreadyAdded) {
    const long points = EveryFailure([] { return std::make_unique<BookingRun>(); },
                 [](BookingRun& f) {
                     LsNodeInfo* backs[1] = {&f.forest.info(2)};
                     f.forest.info(1).backs = backs;
                     f.forest.info(1).back_count = 1;
                     uint32_t r = ls_booking_lists(&f.forest.table(0));
                     if (!r) r = ls_booking_neighbours(f.forest.params(), nullptr, &f.forest.table(0));
                     // The back reference points at an array local to this step. It is taken out
                     // on success and failure alike, because the forest outlives the step and
                     // would otherwise keep a dangling pointer; an early return above would break
                     // that.
                     f.forest.info(1).backs = nullptr;
                     f.forest.info(1).back_count = 0;
                     return r;
                 },
                 [](BookingRun&) {});
    EXPECT_GT(points, 4);
}

// A repeating item node with three labels at y 100, 150 and 200, and its data node with a value on
// each of the three lines at x 250. The first label rates 0.9 against 0.5 for the others, and its
// value also has a down rate.
struct CheckRun {
    lstest::Forest forest{{-1, 0, 1}, 1};
    CheckRun() {
        forest.info(1).node_type = 1;
        const std::vector<std::vector<uint16_t>> labels = {{100, 100, 200, 120}, {100, 150, 200, 170}, {100, 200, 200, 220}};
        for (LsCandidate* c : forest.Cands(0, 1, {0.9f, 0.5f, 0.5f}, false, labels))
            std::copy(c->extract->area, c->extract->area + 4, c->extract->e_area);
        auto data = forest.Cands(0, 2, {0.5f, 0.5f, 0.5f}, true,
                                 {{250, 100, 300, 120}, {250, 150, 300, 170}, {250, 200, 300, 220}});
        data[0]->down = 0.8f;
        forest.w(0, 1)->state = kLsNodeFixed;
    }
};

TEST_F(LsOom, ItemChecksReleaseTheirWorkArrays) {
    const long points = EveryFailure([] { return std::make_unique<CheckRun>(); },
                 [](CheckRun& f) {
                     // Node 1 is the only one listed for checking; its data node comes in through
                     // the tree.
                     const int32_t listed[] = {1};
                     uint16_t changed = 0;
                     return ls_check_items(nullptr, f.forest.params(), nullptr, &f.forest.table(0), listed, 1, 1,
                                           &changed);
                 },
                 [](CheckRun&) {});
    EXPECT_GT(points, 6);
}

// The steps after tree building: their failing runs say so and leave
// nothing behind. The data location reports a missing merge list or merge
// grid as a missing record, and a failed growth scratch list as a limit.
template <class Make, class Step>
void EveryFailureOf(Make make, Step step, std::vector<uint32_t> codes) {
    // Fixtures release their own contents in their destructors, so there is no release function.
    // Every refusal must give one of the listed codes, and 0 is accepted only in the round that
    // was not refused.
    for (long n = 0; n <= 5000; ++n) {
        auto fixture = make();
        memctl_fail_at(n);
        const uint32_t r = step(*fixture);
        const long made = memctl_allocations();
        memctl_fail_at(-1);
        if (made <= n) {
            EXPECT_EQ(r, 0u) << "without a failure";
            return;
        }
        bool known = false;
        for (uint32_t c : codes) known = known || r == c;
        EXPECT_TRUE(known) << "allocation " << n << " failing gave " << r;
    }
    // Reached only when 5001 rounds, n from 0 to 5000, have passed without a clean one.
    ADD_FAILURE() << "no end";
}

// A label at x 110 to 200 and y 110 to 130 with one value below it, at y 220, and one to its
// right, at x 310, so that locating the data has both directions to consider. The map is freed in
// the destructor whether or not Build completed.
struct LocationMapRun {
    lstest::Form form;
    LsSubCellMap map{};
    LocationMapRun() {
        form.tree.Cell(form.item, 110, 110, 200, 130, form.page.cell(0));
        form.page.Data(2, 0, {120, 220, 200, 240});
        form.page.Data(3, 0, {310, 110, 400, 130});
    }
    ~LocationMapRun() { ls_SetSubCellMap_free(&map); }
};

TEST_F(LsOom, StepsAfterTreeBuilding) {
    EveryFailureOf(
        [] {
            auto p = std::make_unique<lstest::Page>(std::vector<uint16_t>{0, 100, 200, 300}, std::vector<uint16_t>{0, 100});
            // Two of the three cells in the row lose their owner, which leaves them for
            // ls_cell_fill to fill in.
            p->t().grid[0][1]->owner = nullptr;
            p->t().grid[0][2]->owner = nullptr;
            return p;
        },
        [](lstest::Page& p) { return ls_cell_fill(&p.t()); }, {kLsNoMemory});
    EveryFailureOf([] { return std::make_unique<LocationMapRun>(); },
                   [](LocationMapRun& m) { return m.form.Build(&m.map); }, {kLsNoMemory});
    EveryFailureOf(
        [] {
            auto m = std::make_unique<LocationMapRun>();
            // The map is built before arming, so only the allocations of FU_FixDataLocation are
            // refused; those of Build have their own case above.
            m->form.Build(&m->map);
            return m;
        },
        [](LocationMapRun& m) {
            return FU_FixDataLocation(&m.map, 1, &m.form.page.params, &m.form.page.stats, m.form.tree.get(),
                                      &m.form.defs);
        },
        {kLsNoMemory, kLsMissing, kLsOverLimit});
    EveryFailureOf([] { return std::make_unique<lstest::Line>(); }, [](lstest::Line& l) { return l.Run(); },
                   {kLsNoMemory});
    EveryFailureOf(
        [] {
            auto f = std::make_unique<lstest::ListForm>(std::vector<uint16_t>{100, 140, 400});
            f->Headers();
            DocBlock* b = f->doc.TextBlock(f->doc.root());
            // Both digits fall into the tall row from 140 to 400, one at y 150 and the other at y
            // 300, so the step meets two separate lines of text inside one row.
            f->doc.Char(b, nullptr, {120, 150, 135, 170}, {'1'});
            f->doc.Char(b, nullptr, {120, 300, 135, 320}, {'2'});
            return f;
        },
        [](lstest::ListForm& f) { return f.Run(); }, {kLsNoMemory});
}

// A small tree: a root and a data node holding one string of two characters
// in one word.
struct TreeCopy {
    LogicalTree* source = nullptr;
    LogicalTree* copy = nullptr;
    template <typename T>
    static T* New(size_t n = 1) {
        // Every part comes zeroed from the tracked allocator, because logical_tree_release frees
        // the source the same way as a tree made by the engine. A member or a string literal put
        // in here instead would be freed wrongly.
        return static_cast<T*>(tracked_calloc(n, sizeof(T), __FILE__, __LINE__));
    }
    TreeCopy() {
        source = New<LogicalTree>();
        source->node_count = 2;
        source->nodes = New<LogicalNode*>(2);
        for (int i = 0; i < 2; ++i) source->nodes[i] = New<LogicalNode>();
        source->root = source->nodes[0];
        LogicalNode* data = source->nodes[1];
        data->parent = source->root;
        source->root->children = New<LogicalNode*>(1);
        source->root->children[0] = data;
        source->root->child_count = 1;
        data->meta_node_name = New<char>(4);
        data->link_name = New<char>(4);
        source->string_count = 1;
        source->strings = New<LogicalString*>(1);
        LogicalString* s = source->strings[0] = New<LogicalString>();
        s->text = New<char>(3);
        s->keyword = New<char>(3);
        s->owners = New<LogicalNode*>(1);
        s->owners[0] = data;
        s->owner_count = 1;
        s->char_count = 2;
        s->chars = New<DocChar*>(2);
        s->word_count = 1;
        s->words = New<DocLine*>(1);
        s->words[0] = New<DocLine>();
        s->words[0]->chars = New<DocChar*>(2);
        s->words[0]->char_count = 2;
        for (int i = 0; i < 2; ++i) {
            s->chars[i] = New<DocChar>();
            // The characters are reachable twice, from the string and from its word, and point
            // back at the word. A copy has to keep this sharing, and a release may free each
            // character only once.
            s->chars[i]->line = s->words[0];
            s->words[0]->chars[i] = s->chars[i];
        }
        auto* g = New<LogicalCandidate>();
        g->strings = New<LogicalString*>(1);
        g->strings[0] = s;
        g->count = 1;
        data->candidates = New<LogicalCandidate*>(1);
        data->candidates[0] = g;
        data->candidate_count = 1;
        // The connected strings are the candidate's own array and not a second one, so the release
        // must not free it through both pointers.
        data->connected = g->strings;
        data->connected_count = 1;
    }
    ~TreeCopy() {
        for (LogicalTree* t : {source, copy}) {
            // The release empties the tree but leaves the record itself, which is freed on the
            // next line. After a refused copy the second pointer is null and both calls receive
            // it.
            logical_tree_release(t);
            tracked_free(t, __FILE__, __LINE__);
        }
    }
};

TEST_F(LsOom, ATreeCopyFailsWholeAndLeavesNothing) {
    const long points = EveryFailure([] { return std::make_unique<TreeCopy>(); },
                                     [](TreeCopy& f) {
                                         f.copy = logical_tree_copy(f.source);
                                         // The copy has no error code of its own, so a null result
                                         // is turned into the code that EveryFailure expects.
                                         return f.copy ? 0u : kLsNoMemory;
                                     },
                                     [](TreeCopy&) {});
    // The source takes 21 allocations, counting the tree, its two nodes and all their arrays and
    // strings, so a full copy stays well above this bound.
    EXPECT_GT(points, 15);
}

// Both records start zeroed and are cleared in the destructor, so a record that was only half
// made, or not made at all, goes through the same ls_params_clear.
struct ParamsRun {
    LsParams2 made{};
    LsParams2 copy{};
    ~ParamsRun() {
        ls_params_clear(&made);
        ls_params_clear(&copy);
    }
};

TEST_F(LsOom, ParameterRecordsReleaseWhatWasMadeBeforeAFailure) {
    const long made = EveryFailure([] { return std::make_unique<ParamsRun>(); },
                                   [](ParamsRun& f) { return ls_make_params2(&f.made); }, [](ParamsRun&) {});
    EXPECT_GT(made, 30);  // seven blocks and 31 strings
    const long copied = EveryFailure(
        [] {
            auto f = std::make_unique<ParamsRun>();
            // Made in full before arming, so that the refusals hit the copying alone.
            EXPECT_EQ(ls_make_params2(&f->made), 0u);
            return f;
        },
        [](ParamsRun& f) { return ls_params_copy(&f.made, &f.copy); }, [](ParamsRun&) {});
    EXPECT_GT(copied, 30);
}

// A definition with its root, and a recognised item and data pair to add.
struct MetaRun {
    MetaLogicalStructure* m = nullptr;
    LsParams2 defaults{};
    LogicalString s{};
    LogicalString* strings[1] = {&s};
    LogicalCandidate group{strings, 1};
    LogicalCandidate* groups[1] = {&group};
    LogicalNode node{};
    MetaRun() {
        EXPECT_EQ(ls_make_params2(&defaults), 0u);
        EXPECT_EQ(yobl_ocr_meta_logical_structure_make_root_node(&m, &defaults), 0u);
        s.keyword = const_cast<char*>("Total");
        s.box = {10, 10, 50, 30};
        node.candidates = groups;
        node.candidate_count = 1;
    }
    // The nodes under the root go through the export, which takes a child together with its
    // subtree; the root cannot be deleted that way and is taken apart by hand. The root's children
    // array is not freed here, since deleting the last child already leaves none.
    void Release() {
        while (m->root->child_count > 0)
            EXPECT_EQ(yobl_ocr_meta_logical_structure_partial_delete_node(m, m->root->children[0]->id), 0u);
        ls_params_clear(&m->root->params);
        OCR_FREE(m->root->name);
        OCR_FREE(m->root);
        OCR_FREE(m->nodes);
        OCR_FREE(m->strings);
        ls_params_clear(&m->defaults);
        OCR_FREE(m);
        ls_params_clear(&defaults);
    }
};

TEST_F(LsOom, APairJoinsTheDefinitionWholeOrNotAtAll) {
    const long points = EveryFailure([] { return std::make_unique<MetaRun>(); },
                                     [](MetaRun& f) {
                                         return yobl_ocr_meta_logical_structure_partial_adding_tuple(
                                             nullptr, f.m, &f.node, &f.node, 0);
                                     },
                                     [](MetaRun& f) {
                                         // The root alone, or the root with both the item and the
                                         // data node. A count of 2 would mean that half of the
                                         // pair had been joined.
                                         EXPECT_TRUE(f.m->node_count == 1 || f.m->node_count == 3);
                                         f.Release();
                                     });
    EXPECT_GT(points, 10);
}

// A definition with a pair and hits for each of its nodes.
struct ConvertRun : MetaRun {
    LsHitSet** hits = nullptr;
    LsConvert conv{};
    ConvertRun() {
        EXPECT_EQ(yobl_ocr_meta_logical_structure_partial_adding_tuple(nullptr, m, &node, &node, 0), 0u);
        hits = static_cast<LsHitSet**>(OCR_CALLOC(3, sizeof(LsHitSet*)));
        for (int n = 1; n < 3; ++n) {
            hits[n] = static_cast<LsHitSet*>(OCR_CALLOC(1, sizeof(LsHitSet)));
            hits[n]->extracts = static_cast<LsExtract2**>(OCR_CALLOC(2, sizeof(LsExtract2*)));
            hits[n]->extract_count = 2;
            for (int h = 0; h < 2; ++h) {
                auto* e = static_cast<LsExtract2*>(OCR_CALLOC(1, sizeof(LsExtract2)));
                // Each hit has its own character array and its own character, all from the tracked
                // allocator, because ls_free_hitsets is the only thing that frees them.
                e->chars = static_cast<DocChar**>(OCR_CALLOC(1, sizeof(DocChar*)));
                e->chars[0] = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
                e->num = 1;
                hits[n]->extracts[h] = e;
            }
        }
    }
};

TEST_F(LsOom, APartConversionRecordIsReleasedWhole) {
    const long points = EveryFailure([] { return std::make_unique<ConvertRun>(); },
                                     [](ConvertRun& f) {
                                         LogicalTreeRequest request{2, 0, nullptr, f.m};
                                         return ls_make_convert(&request, nullptr, &f.conv, nullptr, f.hits);
                                     },
                                     [](ConvertRun& f) {
                                         // The conversion record was made from the hits and the
                                         // definition, so it goes first, then the hits, and the
                                         // definition last.
                                         ls_free_convert(&f.conv);
                                         ls_free_hitsets(f.hits, 3);
                                         f.Release();
                                     });
    EXPECT_GT(points, 10);
}

// A three-by-two grid whose cells carry chosen definitions, under a tree
// string, with a match in one cell.
struct MapRun {
    lsconv::Grid grid{{0, 100, 200, 300}, {0, 50, 100}};
    void* chosen[1] = {&grid};
    LsExtract area{};
    LsCandidate match{};
    LsCandidate* matches[1] = {&match};
    LogicalString s{};
    DocNode* covered[1];
    LogicalString* connected[1] = {&s};
    LogicalNode node{};
    LogicalNode* nodes[1] = {&node};
    LogicalTree tree{};
    LsSubCellMap2 map{};
    MapRun() {
        // All cells share the one array chosen, whose entry only has to be a non-null pointer. The
        // array belongs to the fixture and not to the cells.
        for (LsCell& c : grid.cells) {
            c.used = 1;
            c.item_links = chosen;
            c.item_count = 1;
        }
        grid.work.node_count = 2;
        area.area[2] = 40;
        area.area[3] = 40;
        // The match covers 0 to 40 in both directions and thus lies inside the first cell, which
        // ends at 100 and 50. The tree's string covers a different cell, the one at 1, 1, so both
        // sources have to reach the map.
        match.extract = &area;
        grid.work.items = matches;
        grid.work.item_count = 1;
        covered[0] = grid.At(1, 1);
        s.cells = covered;
        s.cell_count = 1;
        node.connected = connected;
        node.connected_count = 1;
        tree.nodes = nodes;
        tree.node_count = 1;
    }
    ~MapRun() {
        // The borrowed arrays are taken out before the grid is destroyed, so that its cleaning up
        // does not try to free members of this fixture.
        for (LsCell& c : grid.cells) c.item_links = nullptr;
        grid.work.items = nullptr;
    }
};

TEST_F(LsOom, APartSubCellMapIsReleasedWhole) {
    const long points = EveryFailure([] { return std::make_unique<MapRun>(); },
                                     [](MapRun& f) {
                                         LsSubCellMapInput in{&f.grid.work, &f.map, &f.tree, nullptr, nullptr};
                                         return ls_SetSubCellMap2(&in);
                                     },
                                     [](MapRun& f) { ls_SetSubCellMap2_free(&f.map); });
    EXPECT_GT(points, 10);
}


// The second-generation driver: a run that fails at any allocation says so,
// releases every working record and leaves a tree that releases whole.
struct Main2Run {
    lsrows::RowsPage page{3};
    lsrows::Definition def;
    LogicalTree tree{};
    // Only the contents are released, as the tree record is a member here and not an allocation.
    ~Main2Run() { logical_tree_release(&tree); }
};

TEST_F(LsOom, TheSecondGenerationDriverReleasesEverythingOnEveryPath) {
    EveryFailureOf([] { return std::make_unique<Main2Run>(); },
                   [](Main2Run& f) {
                       EXPECT_TRUE(f.def.ok);
                       // The keyword function passed below gets its page through this global. It
                       // has to be set in every round, because each round has a new fixture and
                       // the previous page is gone.
                       lsrows::g_page = &f.page;
                       LogicalTreeRequest request{2, 0, nullptr, f.def.m};
                       DocPageImage image{400, {0, 0, 2000, 3000}, nullptr, 0};
                       return ls_main2_run_with(&image, nullptr, f.page.doc.get(), &request, &f.tree, nullptr, 0, 0,
                                                lsrows::RowKeywords);
                   },
                   {kLsMissing, kLsNoMemory});
}

// The keyword sets of a definition (an item "Total" over a digits data
// word, searched chained, with the string's bit 4 as the whole area or
// with bit 8 per table cell) made and searched on a row of characters;
// with bit 8 "Total" and "420" stand in two cells of a table.
struct KeywordSetRun {
    Defs defs;
    uint8_t digits[1] = {1};
    LsPatternPiece piece{const_cast<char*>("*"), digits, 1, nullptr, 0, 1, 0};
    LsPatternDef group{&piece, 1};
    LsStringDef data_string{};
    DocBlock block{};
    DocChar chars[8]{};
    DocChar* list[8]{};
    DocumentStructure doc{};
    DocNode page{}, cells[2]{};
    DocNode* cell_list[2] = {&cells[0], &cells[1]};
    DocBlock table{};
    DocBlock* page_blocks[1] = {&table};
    LsKeywordSet* sets = nullptr;
    int32_t count = 0;
    explicit KeywordSetRun(uint32_t string_flags = 0) {
        // Only the first spelling changes. The second, "No.", stays and does not occur in the row,
        // which is why the test finds two item words but looks for a hit on the first alone.
        defs.texts[0] = const_cast<char*>("Total");
        data_string.flags = string_flags;
        data_string.patterns = &group;
        data_string.pattern_count = 1;
        defs.nodes[2].kind = 1;
        defs.nodes[2].parent = &defs.nodes[1];
        defs.nodes[2].strings = &data_string;
        defs.nodes[2].string_count = 1;
        const uint16_t codes[8] = {'T', 'o', 't', 'a', 'l', '4', '2', '0'};
        for (int k = 0; k < 8; ++k) {
            // Characters are 30 wide at a step of 40, with a further gap of 60 before the digits:
            // 'l' ends at 290 and '4' starts at 360. With bit 8 the first cell, 90 to 330,
            // therefore holds "Total" and the second, 340 to 480, holds "420".
            const uint16_t x = static_cast<uint16_t>(100 + 40 * k + (k >= 5 ? 60 : 0));
            chars[k].block = &block;
            chars[k].result[0] = codes[k];
            chars[k].box = chars[k].extent_box = {x, 100, static_cast<uint16_t>(x + 30), 140};
            list[k] = &chars[k];
        }
        doc.chars = list;
        doc.char_count = 8;
        if (string_flags & 8) {
            page.box = {0, 0, 1000, 1000};
            cells[0].box = {90, 90, 330, 150};
            cells[1].box = {340, 90, 480, 150};
            table.kind = kDocBlockTable;
            table.sub_nodes = cell_list;
            table.sub_node_count = 2;
            page.blocks = page_blocks;
            page.block_count = 1;
            doc.root = &page;
        }
    }
    uint32_t Run() {
        YOBLOCR_KEYWORD* keys = nullptr;
        int32_t nodes = 0, classes = 0;
        uint32_t r = ext_set_YOBLOCR_KEYWORD(&defs.set, &keys, &nodes, &classes);
        if (!r) {
            // Stored before the sets are made, because the destructor passes count along with sets
            // even when making them failed halfway.
            count = nodes + classes;
            r = ext_keyword_sets_from(&defs.set, keys, count, &sets);
        }
        // The keyword list is freed on every path and before the search, so the sets must not keep
        // pointers into it.
        ext_FreeKeyWord(keys, nodes + classes);
        if (!r) r = extract_word_run(400, 0, ls_pack(1000, 1000), nullptr, 0, &doc, sets, count, doc.char_count);
        return r;
    }
    ~KeywordSetRun() {
        ls_ext_free_list(sets, count);
        OCR_FREE(sets);
    }
};

TEST_F(LsOom, KeywordSetsAndTheirSearchReleaseOnEveryPath) {
    {
        KeywordSetRun f;
        ASSERT_EQ(f.Run(), 0u);
        ASSERT_EQ(f.count, 3);
        ASSERT_EQ(f.sets[1].item_count, 2);
        EXPECT_EQ(f.sets[1].items[0].extract_count, 1);
        ASSERT_EQ(f.sets[2].data_count, 1);
        EXPECT_GE(f.sets[2].data[0].extract_count, 1);
    }
    {
        // The whole area as one hit: its characters are the hit's own copies
        // of the eight, readable after the keyword definition is gone.
        KeywordSetRun f(4);
        ASSERT_EQ(f.Run(), 0u);
        ASSERT_EQ(f.sets[2].data_count, 1);
        const LsDataWord& w = f.sets[2].data[0];
        EXPECT_EQ(w.mode, 1);
        ASSERT_EQ(w.extract_count, 1);
        const LsExtract& e = w.extracts[0];
        ASSERT_EQ(e.num, 8);
        EXPECT_EQ(e.area[0], 100);
        // The right edge of the last character, k = 7: 100 + 280 + 60 + 30 = 470.
        EXPECT_EQ(e.area[2], 100 + 40 * 7 + 60 + 30);
        for (int k = 0; k < 8; ++k) {
            ASSERT_NE(e.chars[k], nullptr);
            // The hit must hold a different character object with the same code, while the block
            // it points at remains the document's.
            EXPECT_NE(e.chars[k], &f.chars[k]);
            EXPECT_EQ(e.chars[k]->result[0], f.chars[k].result[0]);
            EXPECT_EQ(e.chars[k]->block, &f.block);
        }
    }
    {
        // One hit per cell, each of the cell's characters in copies.
        KeywordSetRun f(8);
        ASSERT_EQ(f.Run(), 0u);
        const LsDataWord& w = f.sets[2].data[0];
        EXPECT_EQ(w.mode, 2);
        ASSERT_EQ(w.extract_count, 2);
        ASSERT_EQ(w.extracts[0].num, 5);
        ASSERT_EQ(w.extracts[1].num, 3);
        for (int k = 0; k < 8; ++k) {
            // The first five characters are looked up in the hit of the first cell and the last
            // three in the second: k = 6 is character 1 of hit 1.
            const DocChar* c = w.extracts[k < 5 ? 0 : 1].chars[k < 5 ? k : k - 5];
            ASSERT_NE(c, nullptr);
            EXPECT_NE(c, &f.chars[k]);
            EXPECT_EQ(c->result[0], f.chars[k].result[0]);
        }
        EXPECT_EQ(w.extracts[1].area[0], 360);
        EXPECT_EQ(w.extracts[1].area[2], 470);
    }
    // Each way of searching allocates differently, so the refusals are run for the chained search,
    // the whole area and the single cells in turn. A result of 0 is accepted for a refused round
    // as well.
    for (const uint32_t flags : {0u, 4u, 8u}) {
        long n = 0;
        for (;; ++n) {
            auto f = std::make_unique<KeywordSetRun>(flags);
            memctl_fail_at(n);
            const uint32_t r = f->Run();
            const long made = memctl_allocations();
            memctl_fail_at(-1);
            if (made <= n) {
                EXPECT_EQ(r, 0u) << "without a failure";
                break;
            }
            EXPECT_TRUE(r == 0 || r == kLsNoMemory) << "allocation " << n << " failing: " << r;
            if (n > 5000) {
                ADD_FAILURE() << "no end";
                break;
            }
        }
        EXPECT_GT(n, 10) << flags;
    }
}

}  // namespace
