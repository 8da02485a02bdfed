// Node information, node work records with their matching matrices, the
// logical tree and the release of all of them.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

namespace {

// A definition: root (item) -> "No." item with two strings (one of three
// text variants) -> data node with two patterns; and a second item child
// of the root that names the first in its relation lists.
struct Defs {
    // A deque keeps its elements in place as it grows, so the parent pointers and the addresses in
    // list stay good while nodes are added.
    std::deque<LsNodeDef> nodes;
    std::vector<LsNodeDef*> list;
    LsStringDef item_strings[2]{};
    LsStringDef data_string{};
    // Both item strings point at this array, the first using all three texts and the second only
    // "No". The record holds pointers into itself, so it must be used in place and not copied.
    char* texts[3] = {const_cast<char*>("No"), const_cast<char*>("No."), const_cast<char*>("Number")};
    LsPatternDef patterns[2]{};
    LsNodeDef* rel[1]{};
    // Reaches the tree as the link id and link name of the data node.
    LsExtraDef extra{7, const_cast<char*>("amount")};
    LsNodeDefSet set{};
    Defs() {
        LsNodeDef* root = Add(nullptr, 0, "root");
        LsNodeDef* item = Add(root, 0, "number");
        LsNodeDef* data = Add(item, 1, "value");
        LsNodeDef* other = Add(root, 0, "other");
        item_strings[0].texts = texts;
        item_strings[0].text_count = 3;
        item_strings[0].prior = 800;
        item_strings[1].texts = texts;
        item_strings[1].text_count = 1;
        item->strings = item_strings;
        item->string_count = 2;
        data_string.patterns = patterns;
        data_string.pattern_count = 2;
        data_string.flags = kLsStringInOneCell;
        data_string.data_merge_param = 100;
        data->strings = &data_string;
        data->string_count = 1;
        data->extra = &extra;
        rel[0] = item;
        other->backwards = rel;
        other->backward_no = 1;
        other->forwards = rel;
        other->forward_no = 1;
        // Taken after the last Add, because a further push_back could move the list's storage.
        set.nodes = list.data();
        set.node_count = static_cast<int32_t>(list.size());
        // Counts string definitions, not their variants: two on the item and one on the data node.
        set.string_total = 3;
    }
    LsNodeDef* Add(LsNodeDef* parent, uint32_t kind, const char* name) {
        LsNodeDef* d = &nodes.emplace_back();
        d->parent = parent;
        d->kind = kind;
        // The size is read after the node was added, so the ids run 101, 102, 103, 104 in the
        // order of the Add calls.
        d->id = 100 + static_cast<uint32_t>(nodes.size());
        d->name = const_cast<char*>(name);
        list.push_back(d);
        return d;
    }
};

// Owns the arrays that one ls_read_nodeinfo call hands out. The definitions must outlive it, since
// the records point back into them and the release is given the same set; each test therefore
// declares its Defs first.
struct NodeInfo {
    uint16_t* parent = nullptr;
    uint16_t* child = nullptr;
    LsNodeInfo* infos = nullptr;
    LsStringInfo* strings = nullptr;
    uint16_t* conv = nullptr;
    LsNodeStrings* node_strings = nullptr;
    uint16_t links = 0;
    const LsNodeDefSet* set = nullptr;
    uint32_t Read(const LsNodeDefSet* s) {
        // Stored before the call, so the destructor passes the same set even when the read is
        // refused.
        set = s;
        return ls_read_nodeinfo(s, &parent, &child, &infos, &strings, &conv, &node_strings, &links);
    }
    ~NodeInfo() { ls_read_nodeinfo_free(set, &parent, &child, &infos, &strings, &conv, &node_strings); }
};

TEST(LsNodeInfo, DefinitionsBecomeFlatNodeAndStringRecords) {
    Defs d;
    NodeInfo ni;
    ASSERT_EQ(ni.Read(&d.set), 0u);
    // Each node but the root gives one link, so four nodes give three. Link i joins parent[i] to
    // child[i]: link 1 starts at node 1, and link 2 joins root 0 to node 3.
    EXPECT_EQ(ni.links, 3);
    EXPECT_EQ(ni.parent[0], 0);
    EXPECT_EQ(ni.parent[1], 1);
    EXPECT_EQ(ni.parent[2], 0);
    EXPECT_EQ(ni.child[2], 3);
    EXPECT_EQ(ni.conv[3], 3);
    EXPECT_STREQ(ni.infos[1].name, "number");
    // The attribute is the definition's id, 102 for the second node added.
    EXPECT_EQ(ni.infos[1].attr, 102);
    EXPECT_EQ(ni.infos[2].extra_def, &d.extra);
    EXPECT_EQ(ni.infos[3].back_count, 1);
    // Relations are turned from definition pointers into pointers to the flat records, so they
    // lead to infos[1] and not to the definition of "number".
    EXPECT_EQ(ni.infos[3].backs[0], &ni.infos[1]);
    EXPECT_EQ(ni.infos[3].fores[0], &ni.infos[1]);
    EXPECT_EQ(ni.infos[3].elim_count, 0);
    // Item strings once per text variant; data strings once per pattern.
    const LsNodeStrings& item = ni.node_strings[1];
    // Three variants of string 0 and one of string 1 make the entries 0, 0, 0, 1. The entries are
    // string numbers, so variants of one string repeat its number.
    ASSERT_EQ(item.item_string_count, 4);
    EXPECT_EQ(item.item_strings[0], 0);
    EXPECT_EQ(item.item_strings[2], 0);
    EXPECT_EQ(item.item_strings[3], 1);
    EXPECT_EQ(item.data_string_count, 0);
    // A list with no entries is still allocated; readers must go by the count and not by a null
    // pointer.
    EXPECT_NE(item.data_strings, nullptr);
    EXPECT_EQ(ni.node_strings[2].data_string_count, 2);
    EXPECT_NE(ni.node_strings[2].item_strings, nullptr);
    EXPECT_EQ(ni.strings[0].weight, 800u);
    // The flat string records run through the nodes in order: the item's two strings take 0 and 1,
    // the data node's string takes 2. string_no counts within the node.
    EXPECT_EQ(ni.strings[1].string_no, 1);
    EXPECT_EQ(ni.strings[2].node_no, 2);
    EXPECT_EQ(ni.strings[2].flags, kLsStringInOneCell);
}

TEST(LsNodeInfo, SingleNodeSetHasNoLinks) {
    Defs d;
    // The list still holds four nodes, but only the root lies within the count. It has no strings,
    // hence the total of 0.
    d.set.node_count = 1;
    d.set.string_total = 0;
    NodeInfo ni;
    ASSERT_EQ(ni.Read(&d.set), 0u);
    EXPECT_EQ(ni.links, 0);
}

TEST(LsNodeInfo, SetsThatNameNodesOutsideThemAreRefused) {
    struct Case {
        const char* what;
        // Each case damages one thing in a fresh, otherwise valid set, so a refusal can only come
        // from that damage.
        void (*spoil)(Defs&);
    } cases[] = {
        {"parent outside", [](Defs& d) { d.nodes[2].parent = &d.nodes[2] + 100; }},
        {"relation outside", [](Defs& d) { d.rel[0] = nullptr; }},
        {"more strings than the total", [](Defs& d) { d.set.string_total = 2; }},
        {"no nodes", [](Defs& d) { d.set.node_count = 0; }},
    };
    for (const Case& c : cases) {
        Defs d;
        c.spoil(d);
        NodeInfo ni;
        EXPECT_EQ(ni.Read(&d.set), kLsMissing) << c.what;
        // A refused read leaves the outputs null, so no half-built records reach the caller.
        EXPECT_EQ(ni.infos, nullptr) << c.what;
    }
}

TEST(LsNodeInfo, LongNamesAreCutToTheRecord) {
    Defs d;
    std::string name(300, 'n');
    d.nodes[1].name = name.data();
    NodeInfo ni;
    ASSERT_EQ(ni.Read(&d.set), 0u);
    // 300 characters are cut to 255 and the terminator is kept; without it strlen would run past
    // the name.
    EXPECT_EQ(std::strlen(ni.infos[1].name), 255u);
}

// Node work records of one table, with candidate counts per node.
struct Work {
    LsParams params{};
    LsWork table{};
    std::vector<LsCandidate> cands;
    Work() {
        ls_make_params(&params);
        // Sized once, because Give hands out addresses of the elements. Four slots for each of the
        // four nodes make 16.
        cands.resize(16);
    }
    ~Work() {
        // The node records go first: ls_free leaves the node count as it is and only clears the
        // rest of the table, as a later test checks.
        ls_nodeinfo_free(&params, nullptr, &table);
        ls_free(&table);
    }
    // Needs the node records of ls_make_nodeinfo, and must come before linking, which sizes the
    // matrices from these counts. Call it once per node, as it overwrites the list pointers, and
    // with at most two candidates of each sort.
    void Give(int node, int items, int data) {
        LsNodeWork* w = table.nodes[node];
        // The extra slot makes the allocation nonempty even for a count of 0. Tracked allocation
        // is used because the library's own release frees the lists.
        w->item_cands = static_cast<LsCandidate**>(tracked_calloc(items + 1, sizeof(LsCandidate*), __FILE__, __LINE__));
        w->data_cands = static_cast<LsCandidate**>(tracked_calloc(data + 1, sizeof(LsCandidate*), __FILE__, __LINE__));
        // Node n uses slots 4n and 4n + 1 for items and 4n + 2 and 4n + 3 for data. Node 1 with
        // two items and one data candidate takes 4, 5 and 6; a third item would land on the data
        // slot.
        for (int i = 0; i < items; ++i) w->item_cands[i] = &cands[static_cast<size_t>(node * 4 + i)];
        for (int i = 0; i < data; ++i) w->data_cands[i] = &cands[static_cast<size_t>(node * 4 + 2 + i)];
        w->item_cand_count = static_cast<uint16_t>(items);
        w->data_cand_count = static_cast<uint16_t>(data);
    }
};

TEST(LsNodeWork, LinkingGivesEachNodeItsMatricesAndChildren) {
    Defs d;
    NodeInfo ni;
    ASSERT_EQ(ni.Read(&d.set), 0u);
    Work w;
    ASSERT_EQ(ls_make_nodeinfo(&w.params, nullptr, &w.table, ni.infos, 4), 0u);
    EXPECT_EQ(w.table.nodes[2]->none_allowed, 1);
    EXPECT_EQ(w.table.nodes[2]->info, &ni.infos[2]);
    // Node 1 gets 2 + 1 = 3 candidates and its child, node 2, gets 2. Node 3 is given none and
    // still has to link.
    w.Give(0, 1, 0);
    w.Give(1, 2, 1);
    w.Give(2, 0, 2);
    ASSERT_EQ(ls_nodeinfo_link(&w.params, nullptr, &w.table, 4, ni.links, ni.parent, ni.child), 0u);
    LsNodeWork* root = w.table.nodes[0];
    ASSERT_EQ(root->child_count, 2);
    EXPECT_EQ(root->children[0], w.table.nodes[1]);
    EXPECT_EQ(root->children[1], w.table.nodes[3]);
    // The root has no parent to be matched against, so it has no matrix.
    EXPECT_EQ(root->matrices[0], nullptr);
    // The data node under a parent of 3 candidates: 4 x 3.
    LsNodeWork* data = w.table.nodes[2];
    EXPECT_EQ(data->parent, w.table.nodes[1]);
    // Rows stand for the parent's candidates and columns for the node's own, each with one more at
    // the end for choosing none: 3 + 1 rows and 2 + 1 columns. The sizes are asserted before the
    // matrix is read.
    ASSERT_EQ(data->matrix_rows[0], 4);
    ASSERT_EQ(data->matrix_cols[0], 3);
    float** m = data->matrices[0];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) EXPECT_EQ(m[r][c], kLsNoLink);
    // Pairs of real candidates start unlinked. The last row, no parent candidate, starts at 7.5,
    // the last column, no own candidate, at 2.5, and the corner where both are absent at 2/3.
    EXPECT_EQ(m[3][0], 7.5f);
    EXPECT_EQ(m[3][1], 7.5f);
    EXPECT_EQ(m[1][2], 2.5f);
    EXPECT_EQ(m[3][2], 2.0f / 3.0f);
    // Level 1: the grandparent's item candidates only.
    EXPECT_EQ(data->matrix_rows[1], 2);
    EXPECT_EQ(data->matrix_cols[1], 3);
    // Node 1 hangs directly under the root, so there is no grandparent to give it a second matrix.
    EXPECT_EQ(w.table.nodes[1]->matrices[1], nullptr);
}

TEST(LsNodeWork, PicksAreAppendedFromTheCandidateLists) {
    Defs d;
    NodeInfo ni;
    ASSERT_EQ(ni.Read(&d.set), 0u);
    Work w;
    ASSERT_EQ(ls_make_nodeinfo(&w.params, nullptr, &w.table, ni.infos, 4), 0u);
    w.Give(1, 2, 1);
    LsNodeWork* n = w.table.nodes[1];
    // ls_nodeinfo_add_cell fills the item picks and ls_nodeinfo_add_item the data picks. Picks
    // keep the order of the calls, so candidate 1 comes first here.
    ASSERT_EQ(ls_nodeinfo_add_cell(n, 1), 0u);
    ASSERT_EQ(ls_nodeinfo_add_cell(n, 0), 0u);
    ASSERT_EQ(ls_nodeinfo_add_item(n, 0), 0u);
    // There is only one data candidate, so index 1 is out of range and is refused.
    EXPECT_EQ(ls_nodeinfo_add_item(n, 1), kLsMissing);
    ASSERT_EQ(n->item_pick_count, 2);
    EXPECT_EQ(n->item_picks[0], n->item_cands[1]);
    EXPECT_EQ(n->data_picks[0], n->data_cands[0]);
}

// Characters with first candidates spelling a text (two-byte codes as they
// come, lead byte high).
struct Hit {
    // A deque, so that the addresses collected in list survive further characters.
    std::deque<DocChar> chars;
    std::vector<DocChar*> list;
    LsExtract extract{};
    LsItemWord word{};
    LsCell sub[1]{};
    LsCell* subs[1] = {&sub[0]};
    DocNode cell{};
    LsStringInfo info{};
    LsCandidate cand{};
    // Builds a complete candidate whose parts point at one another inside this object, so it must
    // stay where it was built. The rate is the share of the characters that count towards the
    // text.
    Hit(std::vector<uint16_t> codes, float rate, const char* keyword) {
        for (uint16_t c : codes) {
            DocChar& ch = chars.emplace_back();
            ch.result[0] = c;
            list.push_back(&ch);
        }
        extract.chars = list.data();
        extract.num = static_cast<int32_t>(list.size());
        extract.rate = rate;
        // The two areas differ on purpose, 10 to 60 against 5 to 70, so a test can tell from a
        // string's box which one was used.
        extract.area[0] = 10;
        extract.area[2] = 60;
        extract.e_area[0] = 5;
        extract.e_area[2] = 70;
        word.text = const_cast<char*>(keyword);
        sub[0].doc_cell = &cell;
        info.string_no = 3;
        cand.extract = &extract;
        cand.entry = &word;
        cand.subcells = subs;
        cand.subcell_count = 1;
        cand.string_info = &info;
        cand.repeat_no = 1;
    }
};

// Lets the library make a one-tree array, fills the tree from the table, then releases only the
// array and returns the tree. It uses EXPECT because ASSERT needs a function that returns nothing.
LogicalTree* Root(LsWork* table) {
    LogicalTree** trees = nullptr;
    int32_t count = 0;
    EXPECT_EQ(ls_make_tree_grow(&trees, &count), 0u);
    EXPECT_EQ(ls_make_tree_root(&trees[0], table), 0u);
    LogicalTree* t = trees[0];
    tracked_free(trees, __FILE__, __LINE__);
    return t;
}

// The export releases the array along with the trees in it, so the array must come from the
// tracked allocator and not from the stack.
void FreeTree(LogicalTree* t) {
    LogicalTree** trees = static_cast<LogicalTree**>(tracked_calloc(1, sizeof(LogicalTree*), __FILE__, __LINE__));
    trees[0] = t;
    yobl_ocr_free_logical_tree(trees, 1);
}

TEST(LsMakeTree, FirstTableBuildsTheNodesAndLaterTablesFillEmptyOnes) {
    Defs d;
    NodeInfo ni;
    ASSERT_EQ(ni.Read(&d.set), 0u);
    Work first, second, outer;
    Hit item({'N', 'o', 0x8250}, 1.0f, "N\x82\x8D"), data({'4', '2'}, 0.998f, ""), other({'X'}, 1.0f, "X"),
        late({'Y'}, 1.0f, "Y");
    for (Work* w : {&first, &second, &outer}) {
        ASSERT_EQ(ls_make_nodeinfo(&w->params, nullptr, &w->table, ni.infos, 4), 0u);
        ASSERT_EQ(ls_nodeinfo_link(&w->params, nullptr, &w->table, 4, ni.links, ni.parent, ni.child), 0u);
    }
    // Appends directly to a pick list, since these candidates live in the Hit objects and not in
    // the node's candidate lists. Tracked reallocation keeps the list releasable by the Work
    // destructor.
    auto pick = [](Work& w, int node, LsCandidate* c, bool item) {
        LsNodeWork* n = w.table.nodes[node];
        LsCandidate*** list = item ? &n->item_picks : &n->data_picks;
        uint16_t* count = item ? &n->item_pick_count : &n->data_pick_count;
        *list = static_cast<LsCandidate**>(tracked_realloc(*list, (*count + 1) * sizeof(LsCandidate*), __FILE__, __LINE__));
        (*list)[(*count)++] = c;
    };
    // The first table fills nodes 1 and 2. The second offers one string to a filled node and one
    // to a node marked as taken over, and neither may be added. The third reaches node 3, which is
    // still empty.
    pick(first, 1, &item.cand, true);
    pick(first, 2, &data.cand, false);
    pick(second, 1, &other.cand, true);  // node 1 has cells already
    pick(second, 3, &other.cand, true);
    second.table.nodes[3]->state = kLsNodeTakenOver;  // taken over: no cells
    pick(outer, 3, &late.cand, true);
    outer.table.nodes[3]->mode = 8;
    late.cand.region_grown = 1;

    LogicalTree* tree = Root(&first.table);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->node_count, 4);
    EXPECT_EQ(tree->root, tree->nodes[0]);
    // Depth-first pre-order: root, number, value, other.
    EXPECT_STREQ(tree->nodes[2]->meta_node_name, "value");
    EXPECT_EQ(tree->nodes[2]->parent, tree->nodes[1]);
    EXPECT_EQ(tree->nodes[2]->link_id, 7);
    EXPECT_STREQ(tree->nodes[2]->link_name, "amount");
    // A definition without an extra record gets -1 in place of a link id.
    EXPECT_EQ(tree->nodes[3]->link_id, -1);
    EXPECT_EQ(tree->nodes[0]->parent, nullptr);
    EXPECT_EQ(tree->nodes[0]->connected_count, 0);
    ASSERT_EQ(tree->nodes[1]->connected_count, 1);
    const LogicalString* ic = tree->nodes[1]->connected[0];
    // An item string takes its box from e_area, 5 to 70, while the data string below takes area,
    // which starts at 10.
    EXPECT_EQ(ic->box.x1, 5);
    EXPECT_EQ(ic->box.x2, 70);
    EXPECT_STREQ(ic->keyword, "N\x82\x8D");
    // The length counts characters, not bytes: one single-byte and one two-byte character fill
    // three bytes. In the text, the code 0x8250 is written high byte first.
    EXPECT_EQ(ic->keyword_length, 2);
    EXPECT_STREQ(ic->text, "No\x82\x50");
    EXPECT_EQ(ic->char_count, 3);
    EXPECT_EQ(ic->meta_string_no, 3);
    EXPECT_EQ(ic->cells[0], &item.cell);
    EXPECT_EQ(ic->owners[0], tree->nodes[1]);
    const LogicalString* dc = tree->nodes[2]->connected[0];
    EXPECT_EQ(dc->box.x1, 10);
    EXPECT_EQ(dc->keyword, nullptr);
    // Without the added 0.01 the product 1.996 would be cut to 1 and a character lost.
    EXPECT_EQ(dc->char_count, 2);  // 0.998 x 2 + 0.01 = 2.006

    ASSERT_EQ(ls_make_tree_add_table(tree, &second.table), 0u);
    EXPECT_EQ(tree->nodes[1]->candidate_count, 1u);
    EXPECT_EQ(tree->nodes[3]->connected_count, 0);
    ASSERT_EQ(ls_make_tree_add_table(tree, &outer.table), 0u);
    ASSERT_EQ(tree->nodes[3]->connected_count, 1);
    EXPECT_EQ(tree->nodes[3]->connected[0]->area_kind, kLogicalAreaCell);
    // One string each for nodes 1, 2 and 3; the two refused picks left no string behind.
    EXPECT_EQ(tree->string_count, 3);
    EXPECT_EQ(ls_make_tree_add_table(nullptr, &outer.table), kLsMissing);
    FreeTree(tree);
}

TEST(LsMakeTree, CharacterCountsRoundAsTheSinglePrecisionProduct) {
    struct Case {
        float rate;
        int32_t num;
        int32_t count;
    } cases[] = {{2.996f / 4, 4, 3}, {2.98f / 4, 4, 2}, {0.0f, 5, 0}};
    // The product plus 0.01 is cut to a whole number: 2.996 gives 3.006 and so 3, 2.98 gives 2.99
    // and so 2, and a rate of 0 gives 0.
    for (const Case& c : cases) {
        LogicalString cell{};
        // Starts at the unset value, so the check can tell whether the call wrote the string
        // number; with no characters counted it must stay -1.
        cell.meta_string_no = cell.meta_id_no = -1;
        Hit h(std::vector<uint16_t>(static_cast<size_t>(c.num), 'a'), c.rate, "");
        ASSERT_EQ(ls_make_tree_cell_data(&cell, &h.cand), 0u);
        EXPECT_EQ(cell.char_count, c.count) << c.rate;
        // No characters counted: no text and no string.
        EXPECT_EQ(cell.text == nullptr, c.count == 0);
        EXPECT_EQ(cell.meta_string_no, c.count ? 3 : -1);
        // The string record is on the stack and belongs to no tree, so what it holds is released
        // by hand.
        tracked_free(cell.text, __FILE__, __LINE__);
        tracked_free(cell.cells, __FILE__, __LINE__);
    }
}

TEST(LsMakeTree, AppendPutsTheNewestGroupFirst) {
    LogicalTree tree{};
    LogicalNode* node = nullptr;
    ASSERT_EQ(ls_make_tree_node(&tree, &node), 0u);
    EXPECT_EQ(node->attribute, kLsTreeUnfilled);
    LogicalString** cells = nullptr;
    int32_t count = 0;
    // Appending no strings succeeds but makes no group.
    ASSERT_EQ(ls_make_tree_append(&tree, &node->candidates, &node->candidate_count, &cells, &count, 0), 0u);
    EXPECT_EQ(node->candidate_count, 0u);
    ASSERT_EQ(ls_make_tree_append(&tree, &node->candidates, &node->candidate_count, &cells, &count, 2), 0u);
    ASSERT_EQ(ls_make_tree_append(&tree, &node->candidates, &node->candidate_count, &cells, &count, 1), 0u);
    ASSERT_EQ(node->candidate_count, 2u);
    // The tree numbers its strings in order of creation, 0 and 1 for the first group and 2 for the
    // second, while the node lists the second group first.
    EXPECT_EQ(node->candidates[0]->count, 1u);
    EXPECT_EQ(node->candidates[0]->strings[0], tree.strings[2]);
    EXPECT_EQ(node->candidates[1]->strings[1], tree.strings[1]);
    EXPECT_EQ(tree.strings[2]->meta_string_no, -1);
    // The release also frees the tree record itself, which cannot be done for one on the stack.
    // The copy takes over all that the tree holds, so the original must not be used afterwards.
    LogicalTree* copy = static_cast<LogicalTree*>(tracked_malloc(sizeof(LogicalTree), __FILE__, __LINE__));
    *copy = tree;
    FreeTree(copy);
}

TEST(LsMakeTree, CopiesOfCharactersKeepGapsAsNull) {
    DocChar a{};
    a.result[0] = 'a';
    DocChar* src[3] = {&a, nullptr, &a};
    DocChar** out = nullptr;
    ASSERT_EQ(ls_make_tree_chars(&out, src, 3), 0u);
    EXPECT_EQ(out[1], nullptr);
    EXPECT_EQ(out[2]->result[0], 'a');
    // Each character is copied into an allocation of its own, even when the source names one
    // record twice, so the copies are released one by one.
    EXPECT_NE(out[2], &a);
    for (DocChar* c : {out[0], out[2]}) tracked_free(c, __FILE__, __LINE__);
    tracked_free(out, __FILE__, __LINE__);
    // The pointer still holds the released array here; a count of 0 must set it to null.
    EXPECT_EQ(ls_make_tree_chars(&out, src, 0), 0u);
    EXPECT_EQ(out, nullptr);
}

TEST(LsServices, OverlapIsInPerMilleOfEachBox) {
    struct Case {
        uint16_t a[4], b[4];
        int16_t sa, sb;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 0, 15, 10}, 500, 500},
        {{0, 0, 10, 10}, {0, 0, 20, 20}, 1000, 250},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, 0, 0},  // touching
        {{0, 0, 10, 10}, {20, 20, 30, 30}, 0, 0},
        {{5, 5, 5, 9}, {0, 0, 10, 10}, 0, 0},  // no area
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that a result of 0 was really written.
        int16_t sa = -1, sb = -1;
        // In the first case the boxes share 5 x 10 = 50 of 100 each, so 500. In the second the
        // shared 100 is all of the smaller box and a quarter of the larger one's 400.
        ls_box_overlap(c.a, c.b, &sa, &sb);
        EXPECT_EQ(sa, c.sa);
        EXPECT_EQ(sb, c.sb);
    }
}

TEST(LsServices, FreeingAPartlyBuiltTableReleasesWhatItHolds) {
    LsWork t{};
    ASSERT_EQ(ls_work_init(&t), 0u);
    EXPECT_EQ(ls_work_init(nullptr), kLsMissing);
    t.items = static_cast<LsCandidate**>(tracked_calloc(2, sizeof(LsCandidate*), __FILE__, __LINE__));
    t.items[0] = static_cast<LsCandidate*>(tracked_calloc(1, sizeof(LsCandidate), __FILE__, __LINE__));
    t.items[0]->subcells = static_cast<LsCell**>(tracked_calloc(1, sizeof(LsCell*), __FILE__, __LINE__));
    // The count claims two items while only the first exists, as after a build that stopped
    // halfway; the release has to pass over the null slot.
    t.item_count = 2;  // the second slot was never filled
    t.x_lines = static_cast<uint16_t*>(tracked_calloc(3, sizeof(uint16_t), __FILE__, __LINE__));
    t.node_count = 4;
    ls_free(&t);
    EXPECT_EQ(t.items, nullptr);
    EXPECT_EQ(t.item_count, 0);
    // The node count is left alone, unlike the item count, which goes back to 0.
    EXPECT_EQ(t.node_count, 4);
    ls_free(nullptr);
}

TEST(LsServices, CharacterCandidatesSpellCellTexts) {
    LsParams params{};
    ls_make_params(&params);
    struct Case {
        uint16_t codes[5];
        uint16_t dist;
        const char* text;
        int16_t found;
    } cases[] = {
        {{'x', '|'}, 100, "|", 1},
        {{0x8250}, 100, "\x82\x50", 1},
        {{0x8250}, 100, "1", 0},              // a two-byte code against a one-byte text
        {{'|'}, 1700, "|", 0},                // at the distance bound
        {{'a', 'b', 'c', 'd', '|'}, 100, "|", 0},  // beyond the candidates tried
    };
    for (const Case& c : cases) {
        DocChar ch{};
        for (int k = 0; k < 5; ++k) {
            // Candidates lie in pairs, the code at 2k and its distance at 2k + 1; codes a case
            // does not give stay 0.
            ch.result[2 * k] = c.codes[k];
            ch.result[2 * k + 1] = c.dist;
        }
        int16_t found = 0;
        EXPECT_EQ(ls_char_in_cell_text(&params, nullptr, &ch, c.text, &found), 0u);
        EXPECT_EQ(found, c.found) << c.text;
        // A caller can run several texts over one flag, because a text that does not match leaves
        // an earlier find standing.
        found = 1;
        ls_char_in_cell_text(&params, nullptr, &ch, "?", &found);
        EXPECT_EQ(found, 1);  // never cleared
    }
    int16_t found = 0;
    EXPECT_EQ(ls_char_in_cell_text(&params, nullptr, nullptr, "|", &found), 0u);
    EXPECT_EQ(found, 0);
}

TEST(LsServices, SingleBytesHaveTheirFullWidthForms) {
    // No single offset serves all letters: 'z' lies 57 above 'A', but its full-width form lies 58
    // above that of 'A'.
    EXPECT_EQ(ls_mbbtombc('A'), 0x8260);
    EXPECT_EQ(ls_mbbtombc('z'), 0x829A);
    EXPECT_EQ(ls_mbbtombc('0'), 0x824F);
    EXPECT_EQ(ls_mbbtombc(' '), 0x8140);
    EXPECT_EQ(ls_mbbtombc(':'), 0x8146);
    EXPECT_EQ(ls_mbbtombc('~'), 0x8160);
    EXPECT_EQ(ls_mbbtombc(0xB1), 0x8341);  // half-width katakana a
    // The katakana are not evenly spaced either: 0xDD is 44 above 0xB1, its full-width form 82
    // above.
    EXPECT_EQ(ls_mbbtombc(0xDD), 0x8393);
    EXPECT_EQ(ls_mbbtombc(0x81), 0x81);    // a lead byte has none
}

}  // namespace
