// The logical tree's copy and release, the parameter records of both
// generations, the page facts, the work record's clearing and release, and
// the geometry and character routines, on trees and pages built by code.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsParams2.h"
#include "ocr/logstructure/LsSecondGen.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/tests/LsTestDoc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Makes n zeroed elements with the tracked allocator, so the release routines under test can free
// them. Fields that a test does not set are therefore 0 or null, which the tree builder below
// relies on for its counts and empty array entries.
template <typename T>
T* New(size_t n = 1) {
    return static_cast<T*>(tracked_calloc(n, sizeof(T), __FILE__, __LINE__));
}
char* Text(const char* s) {
    auto* out = New<char>(std::strlen(s) + 1);
    std::strcpy(out, s);
    return out;
}

// A built tree: an item node "No" with one string of two characters in one
// word, its data node with a string and a second candidate group; the
// connected arrays are the first groups' arrays, as the builders make them.
LogicalTree* BuiltTree() {
    auto* t = New<LogicalTree>();
    t->node_count = 3;
    t->nodes = New<LogicalNode*>(3);
    for (int i = 0; i < 3; ++i) {
        t->nodes[i] = New<LogicalNode>();
        t->nodes[i]->node_id = i;
        t->nodes[i]->meta_node_id = 10 + i;
        t->nodes[i]->link_id = -1;
    }
    t->root = t->nodes[0];
    t->reserved = 7;
    LogicalNode *root = t->nodes[0], *item = t->nodes[1], *data = t->nodes[2];
    root->children = New<LogicalNode*>(1);
    root->children[0] = item;
    root->child_count = 1;
    item->parent = root;
    item->meta_node_name = Text("number");
    item->children = New<LogicalNode*>(1);
    item->children[0] = data;
    item->child_count = 1;
    data->parent = item;
    data->kind = kLogicalNodeData;
    data->link_id = 4;
    data->link_name = Text("amount");
    data->flags = 1;
    t->string_count = 2;
    t->strings = New<LogicalString*>(2);
    for (int i = 0; i < 2; ++i) {
        LogicalString* s = t->strings[i] = New<LogicalString>();
        s->box = {static_cast<uint16_t>(10 + 100 * i), 20, static_cast<uint16_t>(80 + 100 * i), 50};
        s->text = Text(i == 0 ? "No" : "12");
        s->owners = New<LogicalNode*>(1);
        s->owners[0] = i == 0 ? item : data;
        s->owner_count = 1;
        // A one-entry array whose entry is null. Together with source_value 99 it gives the copy
        // something to leave out: the copy test expects null, 0 and 0 in these three fields.
        s->cells = New<DocNode*>(1);
        s->cell_count = 1;
        s->source_value = 99;
        s->meta_string_no = i;
        s->meta_id_no = 1;
        s->mark = 0;
    }
    LogicalString* s0 = t->strings[0];
    s0->keyword = Text("No");
    s0->keyword_length = 2;
    // Three entries for two characters: the hole at entry 1 makes the copy handle a null inside
    // the list, while the word's own list of two has no hole.
    s0->char_count = 3;
    s0->chars = New<DocChar*>(3);
    s0->word_count = 1;
    s0->words = New<DocLine*>(1);
    s0->words[0] = New<DocLine>();
    s0->words[0]->box = {10, 20, 80, 50};
    s0->words[0]->char_size = 2.5;
    s0->words[0]->char_count = 2;
    s0->words[0]->chars = New<DocChar*>(2);
    // i / 2 maps entries 0 and 2 of the string to places 0 and 1 of the word. Both lists point at
    // the same records, so a copy must keep that sharing and not make a character twice. The boxes
    // start at 10 + 30 * i, thus at x 10 and 70.
    for (int i : {0, 2}) {  // entry 1 stays null
        s0->chars[i] = New<DocChar>();
        s0->chars[i]->result[0] = static_cast<uint16_t>(i == 0 ? 'N' : 'o');
        s0->chars[i]->box = {static_cast<uint16_t>(10 + 30 * i), 20, static_cast<uint16_t>(35 + 30 * i), 50};
        s0->chars[i]->line = s0->words[0];
        s0->chars[i]->block = reinterpret_cast<DocBlock*>(s0);  // a link the copy does not keep
        s0->words[0]->chars[i / 2] = s0->chars[i];
    }
    // Adds one candidate group to a node: a longer pointer array takes over the old entries, the
    // old array is freed (null the first time), and the new group goes last. The group's count
    // starts at 0 from the zeroed record and serves as the write index.
    auto group = [&](LogicalNode* n, std::initializer_list<int> strings) {
        auto** grown = New<LogicalCandidate*>(n->candidate_count + 1);
        for (uint32_t g = 0; g < n->candidate_count; ++g) grown[g] = n->candidates[g];
        tracked_free(n->candidates, __FILE__, __LINE__);
        n->candidates = grown;
        auto* g = New<LogicalCandidate>();
        g->strings = New<LogicalString*>(strings.size());
        for (int s : strings) g->strings[g->count++] = t->strings[s];
        n->candidates[n->candidate_count++] = g;
    };
    group(item, {0});
    group(data, {1});
    group(data, {0, 1});
    // connected borrows the first group's array and is no allocation of its own, so releasing it
    // besides the group would free the same memory twice.
    item->connected = item->candidates[0]->strings;
    item->connected_count = 1;
    data->connected = data->candidates[0]->strings;
    data->connected_count = 1;
    return t;
}

void Free(LogicalTree* t) {
    // logical_tree_release empties the tree but leaves the record itself, so that has to be freed
    // separately.
    logical_tree_release(t);
    tracked_free(t, __FILE__, __LINE__);
}

// Checks the two things a deep copy must get right: the records are new (EXPECT_NE against the
// source), and the links between them lead to the copy's own records, not back to the source.
// Fields that the copy leaves out are checked for null or 0.
TEST(LogicalTreeCopy, CopiesEveryNodeAndStringIntoTheNewTree) {
    LogicalTree* src = BuiltTree();
    LogicalTree* copy = logical_tree_copy(src);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->node_count, 3);
    ASSERT_EQ(copy->string_count, 2);
    EXPECT_EQ(copy->root, copy->nodes[0]);
    EXPECT_EQ(copy->reserved, 7u);
    const LogicalNode *item = copy->nodes[1], *data = copy->nodes[2];
    EXPECT_NE(item, src->nodes[1]);
    EXPECT_EQ(item->parent, copy->nodes[0]);
    EXPECT_EQ(copy->nodes[0]->children[0], item);
    EXPECT_EQ(item->node_id, 1);
    EXPECT_EQ(item->meta_node_id, 11);
    EXPECT_STREQ(item->meta_node_name, "number");
    EXPECT_NE(item->meta_node_name, src->nodes[1]->meta_node_name);
    EXPECT_EQ(data->link_id, 4);
    EXPECT_STREQ(data->link_name, "amount");
    EXPECT_EQ(data->flags, 0u);  // the rebuild mark is not copied
    ASSERT_EQ(data->candidate_count, 2u);
    EXPECT_EQ(data->candidates[1]->strings[0], copy->strings[0]);
    EXPECT_EQ(data->candidates[1]->strings[1], copy->strings[1]);
    EXPECT_EQ(data->connected[0], copy->strings[1]);
    const LogicalString* s = copy->strings[0];
    EXPECT_EQ(s->box.x2, 80);
    EXPECT_STREQ(s->text, "No");
    EXPECT_STREQ(s->keyword, "No");
    EXPECT_EQ(s->keyword_length, 2u);
    EXPECT_EQ(s->owners[0], item);
    EXPECT_EQ(s->meta_string_no, 0);
    EXPECT_EQ(copy->strings[1]->meta_string_no, 1);
    // Cells and the builder's word are not copied.
    EXPECT_EQ(s->cells, nullptr);
    EXPECT_EQ(s->cell_count, 0u);
    EXPECT_EQ(s->source_value, 0u);
    // Characters: new records, a null entry stays null, linked to the new word.
    ASSERT_EQ(s->char_count, 3u);
    EXPECT_EQ(s->chars[1], nullptr);
    EXPECT_NE(s->chars[0], src->strings[0]->chars[0]);
    EXPECT_EQ(s->chars[2]->result[0], 'o');
    EXPECT_EQ(s->chars[2]->box.x1, 70);
    EXPECT_EQ(s->chars[0]->block, nullptr);
    ASSERT_EQ(s->word_count, 1);
    EXPECT_EQ(s->chars[0]->line, s->words[0]);
    EXPECT_EQ(s->words[0]->chars[1], s->chars[2]);
    EXPECT_EQ(s->words[0]->char_size, 2.5);
    // The first copy is released while the source lives on; the next copy from src would read
    // freed memory if the two shared any.
    Free(copy);
    // A copy of the copy is as good (its connected arrays are its own).
    LogicalTree* again = logical_tree_copy(src);
    LogicalTree* second = logical_tree_copy(again);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->strings[1]->text, "12");
    Free(second);
    Free(again);
    Free(src);
}

// The cases on a built tree break one link, expect null, and repair the link before the next, so a
// null result has one cause. The links must be whole again before the last Free, because stray and
// outside are locals that no release may touch.
TEST(LogicalTreeCopy, InconsistentSourcesCopyToNull) {
    LogicalTree empty{};
    EXPECT_EQ(logical_tree_copy(&empty), nullptr);  // no root to find
    EXPECT_EQ(logical_tree_copy(nullptr), nullptr);
    {
        LogicalTree* t = BuiltTree();
        // A word holding a character that is not among the string's.
        DocChar stray{};
        t->strings[0]->words[0]->chars[1] = &stray;
        EXPECT_EQ(logical_tree_copy(t), nullptr);
        t->strings[0]->words[0]->chars[1] = t->strings[0]->chars[2];
        // A parent outside the tree.
        LogicalNode outside{};
        t->nodes[2]->parent = &outside;
        EXPECT_EQ(logical_tree_copy(t), nullptr);
        t->nodes[2]->parent = t->nodes[1];
        // A root that is not among the nodes.
        t->root = &outside;
        EXPECT_EQ(logical_tree_copy(t), nullptr);
        t->root = t->nodes[0];
        Free(t);
    }
}

// A release sets the arrays to null and the counts to 0 but keeps the record, so t can be released
// again, refilled by hand and put into an array.
TEST(LogicalTreeRelease, ReleasedAndPartlyBuiltTreesAreSafe) {
    LogicalTree* t = BuiltTree();
    logical_tree_release(t);
    EXPECT_EQ(t->nodes, nullptr);
    EXPECT_EQ(t->node_count, 0);
    EXPECT_EQ(t->strings, nullptr);
    logical_tree_release(t);  // a second release finds nothing
    // Null entries in the arrays.
    t->node_count = 2;
    t->nodes = New<LogicalNode*>(2);
    t->nodes[1] = New<LogicalNode>();
    t->string_count = 1;
    t->strings = New<LogicalString*>(1);
    logical_tree_release(t);
    logical_tree_release(nullptr);
    // The caller's release of a tree array.
    auto** trees = New<LogicalTree*>(2);
    trees[0] = t;
    trees[1] = BuiltTree();
    // Takes over the whole set: the array, both tree records and the contents of the second tree.
    // No Free follows for t, since that would release its memory a second time.
    yobl_ocr_free_logical_tree(trees, 2);
}

// Building a std::string from a null pointer is undefined, so a missing string becomes readable
// text that fails the comparison and lets the test go on.
std::string Str(const char* s) { return s ? s : "(null)"; }

// p owns the defaults made first, c is a copy in a second stack record, and heap is a copy in an
// allocated one. The stack records end with ls_params_clear, which frees the contents only; the
// allocated one ends with ls_params_free, which frees the record too.
TEST(LsParams2Record, DefaultsCopyAndRelease) {
    LsParams2 p{};
    ASSERT_EQ(ls_make_params2(&p), 0u);
    EXPECT_EQ(p.chars->base_dpi, 400);
    ASSERT_EQ(p.chars->stroke_count, 14);
    EXPECT_EQ(Str(p.chars->stroke_chars[0]), "|");
    EXPECT_EQ(Str(p.chars->stroke_chars[8]), "\x87\x56");   // Roman three, two bytes
    EXPECT_EQ(Str(p.chars->stroke_chars[13]), "\x82\x68");  // full-width I
    EXPECT_FLOAT_EQ(p.chars->stroke_ratio, 0.7f);
    EXPECT_EQ(p.chars->stroke_min, 10);
    EXPECT_EQ(p.mode->words[0], 1);
    EXPECT_EQ(p.mode->words[2], 3);
    EXPECT_EQ(p.text->mode_rate, 1000);
    EXPECT_EQ(p.text->data_merge_param, 100);
    EXPECT_EQ(p.text->booking_min_height, 10);
    EXPECT_EQ(p.text->booking_bins, 150);
    EXPECT_EQ(p.text->booking_confidence, 700);
    EXPECT_EQ(p.text->dist_max, 1700);
    EXPECT_FLOAT_EQ(p.text->distance_scale, 48.0f);
    ASSERT_EQ(p.text->separator_count, 5);
    EXPECT_EQ(Str(p.text->separators[0]), "\x81\x44");
    ASSERT_EQ(p.text->counter_count, 12);
    EXPECT_EQ(Str(p.text->counter_chars[0]), "\x89\x7E");   // yen
    EXPECT_EQ(Str(p.text->counter_chars[11]), "\x81\xA7");  // postal mark
    EXPECT_EQ(p.text->gap_h_max, 400);
    EXPECT_EQ(p.geometry->col_merge_gap, 15);
    EXPECT_EQ(p.geometry->join_share, 800);
    EXPECT_EQ(p.match->levels, 2);
    EXPECT_EQ(p.match->dx_min, -500);
    EXPECT_EQ(p.match->closing_char_limit, 3);
    EXPECT_EQ(p.fix->word4, 15);
    EXPECT_FLOAT_EQ(p.fix->word5, 0.7f);
    EXPECT_EQ(p.spare->words[0], 0);
    // A missing block reads as the defaults.
    EXPECT_EQ(ls_params2_match(nullptr).trim_share, p.match->trim_share);
    EXPECT_EQ(ls_params2_text(nullptr).cands, p.text->cands);

    // The copy owns every array; the nodes of the lists are shared.
    MetaNode a{}, b{};
    MetaNode* forwards[2] = {&a, &b};
    p.match->forwards = {2, forwards};
    char one[] = "\x8B\xE0", two[] = "Total";
    char* strings[2] = {one, two};
    LsStringGroup group{strings, 2};
    p.text->groups2 = &group;
    p.text->group2_count = 1;
    LsParams2 c{};
    ASSERT_EQ(ls_params_copy(&p, &c), 0u);
    // The borrowed lists are taken out before p is cleared at the end, because ls_params_clear
    // frees what the record owns and these arrays are on the stack. The checks below then also
    // read c without any help from p's lists.
    p.match->forwards = {};
    p.text->groups2 = nullptr;
    p.text->group2_count = 0;
    EXPECT_NE(c.text, p.text);
    EXPECT_NE(c.text->separators, p.text->separators);
    EXPECT_EQ(Str(c.text->separators[2]), "\x81\x46");
    EXPECT_EQ(Str(c.chars->stroke_chars[3]), "l");
    EXPECT_EQ(c.text->groups, nullptr);  // an empty list stays null
    EXPECT_EQ(c.text->group_count, 0);
    ASSERT_EQ(c.text->group2_count, 1);
    EXPECT_NE(c.text->groups2[0].strings[1], two);
    EXPECT_EQ(Str(c.text->groups2[0].strings[1]), "Total");
    ASSERT_EQ(c.match->forwards.count, 2);
    // The array is new, but its entries still point at a and b, unlike the string groups, which
    // are copied down to their characters. The caller must keep such nodes alive as long as the
    // copy uses them.
    EXPECT_NE(c.match->forwards.nodes, forwards);
    EXPECT_EQ(c.match->forwards.nodes[1], &b);
    EXPECT_EQ(c.match->backwards.nodes, nullptr);
    EXPECT_EQ(ls_params_copy(&p, nullptr), kLsMissing);
    EXPECT_EQ(ls_make_params2(nullptr), kLsMissing);
    ls_params_clear(&c);
    EXPECT_EQ(c.text, nullptr);
    ls_params_clear(&c);
    // A record on the heap, released as a whole.
    auto* heap = New<LsParams2>();
    ASSERT_EQ(ls_params_copy(&p, heap), 0u);
    ls_params_free(heap);
    ls_params_free(nullptr);
    ls_params_clear(&p);
}

// In this generation the blocks are members of the record, not pointers, and the test ends without
// a release call. Wrapping the entries in std::string compares their characters, where two bare
// char pointers would be compared by address.
TEST(LsParamsRecord, FirstGenerationDefaults) {
    LsParams p{};
    ASSERT_EQ(ls_make_params(&p), 0u);
    EXPECT_EQ(p.chars.base_dpi, 400);
    EXPECT_EQ(p.mode.words[0], 1);
    EXPECT_EQ(p.mode.words[2], 3);
    EXPECT_EQ(p.limits.mode_rate, 1000);
    EXPECT_EQ(p.limits.booking_min_height, 10);
    EXPECT_EQ(p.limits.booking_bins, 150);
    EXPECT_EQ(p.limits.booking_confidence, 700);
    EXPECT_EQ(p.limits.boundary_color_scale, 30);
    EXPECT_EQ(std::string(p.limits.separators[0]), "\x81\x44");  // full-width full stop
    EXPECT_EQ(std::string(p.limits.separators[4]), "\x81\x45");
    EXPECT_EQ(std::string(p.limits.counter_chars[2]), "\x90\xE7");
    EXPECT_EQ(std::string(p.chars.bar_strings[10]), "\x87\x54");
    EXPECT_EQ(std::string(p.chars.bar_strings[2]), "1");
    EXPECT_EQ(p.area.underline_distance, 200);
    EXPECT_EQ(p.area.cover_min, 800);
    EXPECT_EQ(p.tree.char_area_share, 700);
    EXPECT_EQ(p.tree.word39, 1000);
    EXPECT_EQ(p.tree.word45, 3);
    EXPECT_FLOAT_EQ(p.score.pick_max, 0.085f);
    EXPECT_EQ(ls_make_params(nullptr), kLsMissing);
}

TEST(LsBookingRecord, MadeZeroedAndReleased) {
    LsBooking* b = nullptr;
    ASSERT_EQ(ls_make_booking(&b), 0u);
    EXPECT_EQ(b->char_height, 0u);
    EXPECT_EQ(b->bar_count, 0u);
    b->bar_boxes = New<uint32_t>(2);
    b->bar_count = 1;
    ls_free_booking(b);
    ls_free_booking(nullptr);
    EXPECT_EQ(ls_make_booking(nullptr), kLsMissing);
}

TEST(LsWorkRecord, ClearingKeepsTheCallersWordsAndReleaseIsRepeatable) {
    LsWork w{};
    w.extra_count = 2;
    w.extras = New<LsClassGroup*>(2);
    w.extras[1] = New<LsClassGroup>();
    w.extras[1]->count = 1;
    w.extras[1]->cands = New<LsCandidate*>(1);
    w.extras[1]->cands[0] = New<LsCandidate>();
    w.node_count = 3;
    // These counts are bare values with no arrays behind them. ls_work_init must set them to 0,
    // while extras, extra_count and node_count belong to the caller and survive.
    w.x_count = 9;
    w.item_count = 4;
    ASSERT_EQ(ls_work_init(&w), 0u);
    EXPECT_EQ(w.extra_count, 2);
    EXPECT_NE(w.extras, nullptr);
    EXPECT_EQ(w.node_count, 3);
    EXPECT_EQ(w.x_count, 0);
    EXPECT_EQ(w.item_count, 0);
    EXPECT_EQ(ls_work_init(nullptr), kLsMissing);
    // A table entry of the cells that is null is skipped.
    w.group_count = 2;
    // Group 0 has count 0 and a null list, group 1 has one cell with its own small arrays, so the
    // release has to go three levels down: the groups, their cells and the arrays of a cell.
    w.cell_counts = New<uint16_t>(2);
    w.cell_counts[1] = 1;
    w.groups = New<LsCell*>(2);
    w.groups[1] = New<LsCell>(1);
    w.groups[1][0].items = New<LsCandidate*>(1);
    w.groups[1][0].node_counts_a = New<uint16_t>(3);
    w.data_count = 1;
    w.data = New<LsCandidate*>(1);
    w.data[0] = New<LsCandidate>();
    w.data[0]->item_bookings = New<LsCandidate*>(1);
    // Frees the nested arrays and resets extra_count but keeps node_count at 3. With the arrays
    // null, the second call below has nothing left to free.
    EXPECT_EQ(ls_free(&w), 0u);
    EXPECT_EQ(w.extras, nullptr);
    EXPECT_EQ(w.extra_count, 0);
    EXPECT_EQ(w.groups, nullptr);
    EXPECT_EQ(w.node_count, 3);
    EXPECT_EQ(ls_free(&w), 0u);
    EXPECT_EQ(ls_free(nullptr), 0u);
    EXPECT_EQ(ls_free_sets(nullptr), 0u);
    uint16_t count = 5;
    void* list = New<int32_t>(5);
    EXPECT_EQ(ls_free_item_list1(&count, &list), 0u);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ls_free_item_list2(&count, &list), 0u);
}

TEST(LsGeometry, PerMilleOverlapsOfPageSizedRectangles) {
    // The page area is 4800 * 6600 = 31,680,000, so that area times 1000 no longer fits in 32
    // bits. Small boxes would not reach this range.
    const uint32_t page1 = ls_pack(0, 0), page2 = ls_pack(4800, 6600);  // A4 at 400 dpi
    struct Case {
        uint16_t b[4];
        int16_t of_page, of_b;
    } cases[] = {
        {{0, 0, 4800, 6600}, 1000, 1000},
        {{100, 100, 4700, 6500}, 929, 1000},  // inside: exactly 1000 for itself
        {{4800, 0, 9000, 6600}, 0, 0},        // shares an edge
        {{10, 10, 10, 6000}, 0, 0},           // zero width
        {{0, 0, 2400, 6600}, 500, 1000},
    };
    // In the second case 4600 * 6400 = 29,440,000 is 929.29 per mille of the page and gives 929;
    // the half page has 15,840,000 and gives exactly 500.
    for (const Case& c : cases) {
        int16_t sa = -1, sb = -1;
        ls_rect_overlap_permille(page1, page2, ls_pack(c.b[0], c.b[1]), ls_pack(c.b[2], c.b[3]), &sa, &sb);
        EXPECT_EQ(sa, c.of_page) << c.b[0] << "," << c.b[2];
        EXPECT_EQ(sb, c.of_b) << c.b[0] << "," << c.b[2];
    }
    // Zero width on one side only: the other side is still computed.
    int16_t sa = -1, sb = -1;
    // The first rectangle has no width, the second is 100 by 100. The shared area is 0, so both
    // shares are 0, and the first must come out without a division by its own area of 0.
    ls_rect_overlap_permille(ls_pack(10, 0), ls_pack(10, 100), ls_pack(0, 0), ls_pack(100, 100), &sa, &sb);
    EXPECT_EQ(sa, 0);
    EXPECT_EQ(sb, 0);
}

// One text line of the page: "No 12" with a region for each character but
// the marked ones.
struct Row {
    lstest::Doc doc;
    DocBlock* block;
    DocLine* line;
    std::vector<DocChar*> chars;
    Row() {
        block = doc.TextBlock(doc.root());
        line = doc.LineOf({100, 100, 400, 140});
    }
    DocChar* Add(uint16_t x1, uint16_t x2, uint16_t code, bool region = true, uint16_t y1 = 100, uint16_t y2 = 140) {
        // Without a region the character still joins the line but gets no block, which the area
        // collector tells apart. With the default heights, 100 to 140, it sits on the row.
        DocChar* c = doc.Char(region ? block : nullptr, line, {x1, y1, x2, y2}, {code});
        chars.push_back(c);
        return c;
    }
};

// Turns a result list into one short word to compare: the first code of each character, then * if
// flag value 1 is set and + if flag value 2 is set. The cast keeps one byte, so the tests use
// ASCII codes.
std::string Codes(DocChar* const* list, const uint16_t* flags, int32_t n) {
    std::string s;
    for (int32_t i = 0; i < n; ++i) {
        s += static_cast<char>(ls_cand_code(list[i], 0));
        if (flags[i] & 1) s += '*';
        if (flags[i] & 2) s += '+';
    }
    return s;
}

// The result runs from left to right: f at 20, a at 100, b at 140, c at 180, e at 300. Only a and
// c come from the row's own list and get the star; the others are found on the page.
TEST(LsGeometry, RowCharactersFitBetweenTheRowsOwn) {
    Row r;
    DocChar* a = r.Add(100, 130, 'a');
    r.Add(140, 170, 'b');
    DocChar* c = r.Add(180, 210, 'c');
    r.Add(101, 129, 'd');             // lies on a: dropped
    r.Add(300, 330, 'e');             // after the end
    r.Add(20, 50, 'f');               // in front
    r.Add(150, 160, 'g', true, 300, 340);  // another row
    r.Add(0, 0, 'h');                 // no box
    DocChar* own[2] = {a, c};
    DocLine row{};
    row.box = {100, 100, 210, 140};
    row.chars = own;
    row.char_count = 2;
    LsParams params{};
    ls_make_params(&params);
    DocChar* list[kLsCollectMax];
    uint16_t flags[kLsCollectMax];
    int32_t n = 0;
    ASSERT_EQ(ls_collect_row_chars(r.doc.get(), &params, nullptr, &row, list, flags, &n), 0u);
    EXPECT_EQ(Codes(list, flags, n), "fa*bc*e");
    // An empty own list still collects from the front.
    row.char_count = 0;
    // With no own characters, a and c are found on the page like the rest. a and d overlap, so one
    // of them is dropped, and the other makes 5 together with f, b, c and e.
    ASSERT_EQ(ls_collect_row_chars(r.doc.get(), &params, nullptr, &row, list, flags, &n), 0u);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(ls_collect_row_chars(r.doc.get(), &params, nullptr, nullptr, list, flags, &n), kLsMissing);
}

// The match covers a and b at x 100 to 170. Between neighbours from a to e the gaps are 10, but x
// lies 60 away and f 110, so m.percent decides whether the row stops before them.
TEST(LsGeometry, RowCharactersOfAMatchAreCutAtGapsAndRegions) {
    Row r;
    DocBlock* other = r.doc.TextBlock(r.doc.root());
    r.Add(10, 40, 'x');  // beyond a gap of 60
    DocChar* a = r.Add(100, 130, 'a');
    DocChar* b = r.Add(140, 170, 'b');
    r.Add(180, 210, 'c');
    DocChar* d = r.Add(220, 250, 'd');
    d->block = other;  // another region
    r.Add(260, 290, 'e');
    r.Add(400, 430, 'f');  // beyond a gap of 110
    DocChar* own[2] = {a, b};
    LsExtract e{};
    e.area[0] = 100;
    e.area[1] = 100;
    e.area[2] = 170;
    e.area[3] = 140;
    e.chars = own;
    e.num = 2;
    LsCandidate m{};
    m.extract = &e;
    m.percent = 50;
    LsParams params{};
    ls_make_params(&params);
    DocChar* list[kLsCollectMax];
    uint16_t flags[kLsCollectMax];
    int32_t n = 0;
    ASSERT_EQ(ls_collect_row_chars_gap(r.doc.get(), &params, nullptr, &m, list, flags, &n), 0u);
    EXPECT_EQ(Codes(list, flags, n), "a*b*cde");
    // A gap of 100 keeps x; the character of another region ends the list.
    ASSERT_EQ(ls_collect_row_chars_region(r.doc.get(), &params, nullptr, &m, list, flags, &n), 0u);
    // x comes in over its gap of 60 though percent is still 50. To the right d ends the row, and
    // e, which is in the first region again, is not picked up behind it.
    EXPECT_EQ(Codes(list, flags, n), "xa*b*c");
    m.percent = 200;
    ASSERT_EQ(ls_collect_row_chars_gap(r.doc.get(), &params, nullptr, &m, list, flags, &n), 0u);
    EXPECT_EQ(Codes(list, flags, n), "xa*b*cdef");
}

TEST(LsGeometry, AreaCharactersDropRegionlessDoubles) {
    Row r;
    DocChar* own = r.Add(100, 130, 'a');
    r.Add(100, 130, 'a', false);  // the own character's double without a region: same box and codes
    r.Add(140, 170, 'b');
    DocChar* ghost = r.Add(141, 169, 'g', false);  // lies on b, no region
    (void)ghost;
    r.Add(300, 330, 'v');
    r.Add(500, 530, 'w');  // outside both
    DocChar* owns[1] = {own};
    LsExtract ie{}, de{};
    const uint16_t item_area[4] = {90, 90, 200, 150}, data_area[4] = {290, 90, 400, 150};
    std::memcpy(ie.area, item_area, sizeof item_area);
    std::memcpy(de.area, data_area, sizeof data_area);
    ie.chars = owns;
    ie.num = 1;
    LsCandidate item{}, data{};
    item.extract = &ie;
    data.extract = &de;
    LsParams params{};
    ls_make_params(&params);
    DocChar* list[kLsCollectMax];
    uint16_t bits[kLsCollectMax];
    int32_t n = 0;
    ASSERT_EQ(ls_collect_area_cells(r.doc.get(), &params, nullptr, &item, &data, list, bits, &n), 0u);
    // The own character and its double (one kept), b without its ghost, v in the data area.
    EXPECT_EQ(Codes(list, bits, n), "a*b*v+");
    ASSERT_EQ(ls_collect_covering_chars(r.doc.get(), &params, nullptr, &item, &data, list, bits, &n), 0u);
    // A character covers 30 * 40 = 1200 of an area of 110 * 60 = 6600, about 181 per mille.
    EXPECT_EQ(n, 0);  // no character covers 700 per mille of an area
    // Now the data area is exactly v's box, which v covers to 1000 per mille. The item area is
    // unchanged, so a and b still fall short.
    const uint16_t tight[4] = {300, 100, 330, 140};
    std::memcpy(de.area, tight, sizeof tight);
    ASSERT_EQ(ls_collect_covering_chars(r.doc.get(), &params, nullptr, &item, &data, list, bits, &n), 0u);
    EXPECT_EQ(Codes(list, bits, n), "v+");
}

TEST(LsGeometry, RegionBelowAnArea) {
    lstest::Doc doc;
    auto region = [&](OcrBox box) {
        DocBlock* b = doc.TextBlock(doc.root());
        b->kind = kLsRegionRuledLine;
        b->box = box;
        doc.Attach(doc.root(), b);
        return b;
    };
    // The blocks list is filled from the tables and text blocks the helper made.
    DocBlock* near = region({100, 200, 300, 260});
    DocBlock* far = region({100, 500, 300, 560});
    (void)far;
    const uint16_t area[4] = {120, 100, 280, 150};
    LsParams params{};
    ls_make_params(&params);
    DocStructure* d = doc.get();
    std::vector<DocBlock*> blocks = {near, far};
    // The structure's block list is replaced by a local vector with just the two regions, so that
    // vector has to outlive the calls. It is set again after the second get().
    d->blocks = blocks.data();
    d->block_count = 2;
    DocRegion* out = nullptr;
    ASSERT_EQ(ls_region_below(area, d, &out, &params, nullptr), 0u);
    EXPECT_EQ(out, near);
    // A character between them hides it; the far one is out of reach.
    doc.Char(nullptr, nullptr, {150, 160, 180, 190}, {'x'});
    d = doc.get();
    d->blocks = blocks.data();
    d->block_count = 2;
    ASSERT_EQ(ls_region_below(area, d, &out, &params, nullptr), 0u);
    EXPECT_EQ(out, nullptr);
}

TEST(LsGeometry, CellsUnderARectangleAndBoxesOverEmptyCells) {
    lstest::Doc doc;
    DocBlock* t = doc.Table({0, 100, 200}, {0, 50, 100});
    int32_t cells = 0, over = 0;
    // The rectangle runs from x 90 to 150 at heights 10 to 40: it takes 10 of the upper left
    // cell's width and 50 of the upper right one's, and ends above the lower row at 50. So 2 of
    // the 4 cells are hit.
    ASSERT_EQ(ls_count_cells_over(t->cells, t->cell_count, &cells, ls_pack(90, 10), ls_pack(150, 40), &over), 0u);
    EXPECT_EQ(cells, 4);
    EXPECT_EQ(over, 2);
    // A work record over the same grid; the cells' contents are small boxes.
    LsWork w{};
    // Two columns and two rows need three lines each, hence x_count and y_count 3, while col_end
    // and row_end are 2, one past the last index.
    uint16_t xs[3] = {0, 100, 200}, ys[3] = {0, 50, 100};
    w.x_count = w.y_count = 3;
    w.x_lines = xs;
    w.y_lines = ys;
    w.col_end = w.row_end = 2;
    LsCell cell_recs[4]{};
    DocBlock* content[4]{};  // each cell's one region
    LsSubCell boxes[4]{};
    LsSubCell* row0[2] = {&boxes[0], &boxes[1]};
    LsSubCell* row1[2] = {&boxes[2], &boxes[3]};
    LsSubCell** grid[2] = {row0, row1};
    w.grid = grid;
    for (int i = 0; i < 4; ++i) {
        cell_recs[i] = {};
        cell_recs[i].used = 1;
        cell_recs[i].doc_cell = doc.Cell(t, static_cast<uint32_t>(i));
        cell_recs[i].col_first = static_cast<uint16_t>(i % 2);
        cell_recs[i].row_first = static_cast<uint16_t>(i / 2);
        cell_recs[i].col_end = static_cast<uint16_t>(i % 2 + 1);
        cell_recs[i].row_end = static_cast<uint16_t>(i / 2 + 1);
        boxes[i].owner = &cell_recs[i];
        content[i] = doc.Text(doc.Cell(t, static_cast<uint32_t>(i)), 1);
        content[i]->box = {static_cast<uint16_t>((i % 2) * 100 + 10), static_cast<uint16_t>((i / 2) * 50 + 10),
                           static_cast<uint16_t>((i % 2) * 100 + 20), static_cast<uint16_t>((i / 2) * 50 + 20)};
    }
    uint16_t flag = 9;
    ASSERT_EQ(ls_box_over_empty_cells(&w, 1, ls_pack(0, 0), ls_pack(200, 100), &flag), 0u);
    EXPECT_EQ(flag, 1);  // the grid covers the whole box, the contents 1/50 of it
    // The contents now fill their cells, 20,000 of 20,000 instead of 400, so the box no longer
    // counts as lying over empty cells.
    for (int i = 0; i < 4; ++i) content[i]->box = doc.Cell(t, static_cast<uint32_t>(i))->box;
    ASSERT_EQ(ls_box_over_empty_cells(&w, 1, ls_pack(0, 0), ls_pack(200, 100), &flag), 0u);
    EXPECT_EQ(flag, 0);
}

TEST(LsGeometry, ContainersHoldTheWholeBox) {
    lstest::Doc doc;
    DocBlock* outer = doc.Table({0, 400, 800}, {0, 300});
    DocBlock* inner = doc.Table({20, 200, 380}, {20, 280}, doc.Cell(outer, 0));
    DocStructure* d = doc.get();
    // The root is among the nodes searched but not among the results, which come with the outer
    // cell before the inner one. node_count below must match this list.
    std::vector<DocNode*> cells = {doc.root(), doc.Cell(outer, 0), doc.Cell(outer, 1), doc.Cell(inner, 0),
                                   doc.Cell(inner, 1)};
    d->nodes = cells.data();
    d->node_count = 5;
    DocNode** list = nullptr;
    int32_t n = 0;
    const uint16_t box[4] = {50, 50, 150, 100};
    ASSERT_EQ(ls_find_containers(d, box, &list, &n), 0u);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(list[0], doc.Cell(outer, 0));
    EXPECT_EQ(list[1], doc.Cell(inner, 0));
    // The call allocates the list and the caller frees it. When no cell holds the box the list
    // comes back null, so nothing is left to free after the second call.
    tracked_free(list, __FILE__, __LINE__);
    const uint16_t across[4] = {350, 50, 450, 100};  // over two cells: none holds it
    ASSERT_EQ(ls_find_containers(d, across, &list, &n), 0u);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(list, nullptr);
}

}  // namespace
