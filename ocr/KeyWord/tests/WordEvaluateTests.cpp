// The area routines and the tree building of the word evaluation on
// records made here: which region boxes keep data words out, the layout page
// area that covers a reference string, and the nodes and strings of words.
#include "ocr/KeyWord/ExtractRecords.h"
#include "ocr/KeyWord/VerifiedWords.h"
#include "ocr/KeyWord/WordEvaluate.h"
#include "ocr/KeyWord/tests/WordEvaluateFixture.h"
#include "ocr/base/LogicalTreeRecords.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

bool Equal(const OcrBox& a, const OcrBox& b) { return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2; }

// A table (kind 1) with two cells, regions of kinds 0, 2, 5 and 6.
TEST(WordEvaluateAreas, RegionsGiveTheirBoxesAndTablesTheirCells) {
    DocCell cells[2]{};
    cells[0].box = {10, 10, 50, 30};
    cells[1].box = {51, 10, 90, 30};
    DocCell* cell_list[2] = {&cells[0], &cells[1]};
    DocBlock blocks[5]{};
    const uint32_t kinds[5] = {0, 1, 2, 5, 6};
    std::vector<DocBlock*> list;
    for (int i = 0; i < 5; ++i) {
        blocks[i].kind = kinds[i];
        blocks[i].box = {static_cast<uint16_t>(100 * i), 0, static_cast<uint16_t>(100 * i + 40), 40};
        list.push_back(&blocks[i]);
    }
    blocks[1].cells = cell_list;
    blocks[1].cell_count = 2;
    DocumentStructure doc{};
    doc.blocks = list.data();
    doc.block_count = 5;
    OcrBox* boxes = nullptr;
    int32_t count = -1;
    ASSERT_EQ(ewe_SetOutArea(&doc, &boxes, &count), 0);
    ASSERT_EQ(count, 4);
    EXPECT_TRUE(Equal(boxes[0], cells[0].box));
    EXPECT_TRUE(Equal(boxes[1], cells[1].box));
    EXPECT_TRUE(Equal(boxes[2], blocks[2].box));
    EXPECT_TRUE(Equal(boxes[3], blocks[3].box));
    OCR_FREE(boxes);
    // No regions: no boxes.
    DocumentStructure empty{};
    EXPECT_EQ(ewe_SetOutArea(&empty, &boxes, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(boxes, nullptr);
}

// The page (0..999) holds a table whose two nested pages split it; a box in
// the left nested page is covered by it, a box across both by their union,
// a box outside the table by the page.
TEST(WordEvaluateAreas, TheCoverIsTheNestedPageAreaAroundTheBox) {
    DocNode root{}, left{}, right{}, inner{};
    root.box = {0, 0, 999, 999};
    left.box = {100, 100, 299, 299};
    right.box = {300, 100, 499, 299};
    inner.box = {110, 110, 150, 150};
    DocBlock table{}, inner_table{};
    table.kind = 1;
    DocNode* pages[2] = {&left, &right};
    table.sub_nodes = pages;
    table.sub_node_count = 2;
    DocBlock* root_blocks[1] = {&table};
    root.blocks = root_blocks;
    root.block_count = 1;
    // Inside the left page, a nested table with one page of its own.
    inner_table.kind = 1;
    DocNode* inner_pages[1] = {&inner};
    inner_table.sub_nodes = inner_pages;
    inner_table.sub_node_count = 1;
    DocBlock* left_blocks[1] = {&inner_table};
    left.blocks = left_blocks;
    left.block_count = 1;
    const struct {
        OcrBox box;
        OcrBox cover;
    } cases[] = {
        {{200, 200, 220, 220}, left.box},
        {{120, 120, 140, 140}, inner.box},
        {{140, 140, 160, 160}, left.box},      // across the inner page's edge
        {{280, 150, 320, 170}, {100, 100, 499, 299}},  // across both nested pages
        {{600, 600, 620, 620}, root.box},
    };
    for (const auto& c : cases) {
        OcrBox cover{};
        EXPECT_EQ(layout_cover_area(&root, &c.box, &cover), 0);
        EXPECT_TRUE(Equal(cover, c.cover)) << c.box.x1 << "," << c.box.y1 << " -> " << cover.x1 << "," << cover.y1
                                           << "," << cover.x2 << "," << cover.y2;
    }
}

// Words into nodes: a double-byte code as two bytes, a single-byte one as
// one, a missing character skipped; items first, then data words.
TEST(WordEvaluateTree, EveryWordBecomesANodeWithItsOwnString) {
    DocChar chars[3]{};
    chars[0].result[0] = 0x8D87;  // 合
    chars[1].result[0] = '7';
    void* item_chars[3] = {&chars[0], nullptr, &chars[1]};
    int32_t scores[3] = {};
    ExtractedWord item_word{};
    item_word.box[0] = 10, item_word.box[1] = 20, item_word.box[2] = 30, item_word.box[3] = 40;
    item_word.chars = item_chars;
    item_word.scores = scores;
    item_word.char_count = 3;
    void* none[2] = {nullptr, nullptr};
    ExtractedWord data_words[2]{};
    data_words[0].chars = none;
    data_words[0].char_count = 2;
    data_words[1].chars = item_chars + 2;
    data_words[1].char_count = 1;
    ItemExtractInfo item{};
    item.words = &item_word;
    item.word_count = 1;
    item.node_id = 7;
    DataExtractInfo data{};
    data.words = data_words;
    data.word_count = 2;
    data.node_id = 8;
    YOBLOCR_KEYWORD items{&item, 1, nullptr, 0}, datas{nullptr, 0, &data, 1};
    LogicalTree tree{};
    ASSERT_EQ(ewe_SetLogicalTree(&items, 1, &datas, 1, &tree), 0);
    ASSERT_EQ(tree.node_count, 3);
    ASSERT_EQ(tree.string_count, 3);
    const struct {
        uint32_t kind;
        int32_t meta;
        std::string text;
        uint32_t count;
    } want[] = {{kLogicalNodeItem, 7, "\x8d\x87" "7", 2}, {kLogicalNodeData, 8, "", 0}, {kLogicalNodeData, 8, "7", 1}};
    for (int n = 0; n < 3; ++n) {
        const LogicalNode* node = tree.nodes[n];
        EXPECT_EQ(node->kind, want[n].kind);
        EXPECT_EQ(node->meta_node_id, want[n].meta);
        EXPECT_EQ(node->node_id, 0);
        ASSERT_EQ(node->candidate_count, 1u);
        ASSERT_EQ(node->candidates[0]->count, 1u);
        const LogicalString* s = node->candidates[0]->strings[0];
        EXPECT_EQ(s, tree.strings[n]);
        EXPECT_EQ(node->connected_count, 1);
        EXPECT_EQ(node->connected[0], s);
        EXPECT_EQ(s->text, want[n].text);
        EXPECT_EQ(s->char_count, want[n].count);
        EXPECT_EQ(s->chars, nullptr);
        EXPECT_EQ(s->area_kind, kLogicalAreaChars);
    }
    EXPECT_TRUE(Equal(tree.strings[0]->box, OcrBox{10, 20, 30, 40}));
    logical_tree_release(&tree);
}

// Only item nodes' strings keep data words out, in node, group and string
// order.
TEST(WordEvaluateAreas, ItemBoxesOfTheReference) {
    LogicalString s[3]{};
    s[0].box = {1, 1, 5, 5};
    s[1].box = {6, 6, 9, 9};
    s[2].box = {20, 20, 30, 30};
    LogicalString* g0[2] = {&s[0], &s[1]};
    LogicalString* g1[1] = {&s[2]};
    LogicalCandidate groups[2] = {{g0, 2}, {g1, 1}};
    LogicalCandidate* item_groups[1] = {&groups[0]};
    LogicalCandidate* data_groups[1] = {&groups[1]};
    LogicalNode nodes[2]{};
    nodes[0].kind = kLogicalNodeItem;
    nodes[0].candidates = item_groups;
    nodes[0].candidate_count = 1;
    nodes[1].kind = kLogicalNodeData;
    nodes[1].candidates = data_groups;
    nodes[1].candidate_count = 1;
    LogicalNode* list[2] = {&nodes[0], &nodes[1]};
    LogicalTree tree{};
    tree.nodes = list;
    tree.node_count = 2;
    OcrBox* boxes = nullptr;
    int32_t count = 0;
    ASSERT_EQ(ewe_SetOutAreaItem(&tree, &boxes, &count), 0);
    ASSERT_EQ(count, 2);
    EXPECT_TRUE(Equal(boxes[0], s[0].box));
    EXPECT_TRUE(Equal(boxes[1], s[1].box));
    OCR_FREE(boxes);
}

// The data step on a page made by hand: a character area is searched over
// the layout page around it (here the page) and finds every number, a cell
// area only its own; the item boxes of the reference keep their characters
// out, in the first generation only.
TEST(WordEvaluateData, AreasAndExclusionsOfTheReference) {
    evaltest::DigitPage page({"31415", "2718", "1414"});
    evaltest::NumberDefinition def;
    const auto found = [&](const evaltest::AreaReference& ref) {
        YOBLOCR_KEYWORD* lists = nullptr;
        int32_t count = -1;
        EXPECT_EQ(ewe_extract_data(&page.input, &page.options, &def.defs, &page.doc, &ref.tree, 0, 0, 0, &lists,
                                   &count),
                  0u);
        std::vector<std::vector<OcrBox>> boxes(static_cast<size_t>(count));
        for (int32_t n = 0; n < count; ++n)
            for (int32_t d = 0; d < lists[n].data_count; ++d)
                for (int32_t w = 0; w < lists[n].data[d].word_count; ++w) {
                    const uint16_t* b = lists[n].data[d].words[w].box;
                    boxes[static_cast<size_t>(n)].push_back(OcrBox{b[0], b[1], b[2], b[3]});
                }
        ext_FreeKeyWord(lists, count);
        return boxes;
    };
    evaltest::AreaReference chars(page.line_boxes);
    auto boxes = found(chars);
    ASSERT_EQ(boxes.size(), 3u);
    for (const auto& per_node : boxes) {
        ASSERT_EQ(per_node.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(Equal(per_node[i], page.line_boxes[i]));
    }
    evaltest::AreaReference cells(page.line_boxes);
    for (auto& s : cells.strings) s.area_kind = kLogicalAreaCell;
    boxes = found(cells);
    for (size_t n = 0; n < 3; ++n) {
        ASSERT_EQ(boxes[n].size(), 1u);
        EXPECT_TRUE(Equal(boxes[n][0], page.line_boxes[n]));
    }
    // The second line as an item area: the numbers searched around the first
    // line no longer see it.
    evaltest::AreaReference with_item({page.line_boxes[0], page.line_boxes[1]});
    with_item.nodes[1].kind = kLogicalNodeItem;
    boxes = found(with_item);
    ASSERT_EQ(boxes.size(), 2u);
    ASSERT_EQ(boxes[0].size(), 2u);
    EXPECT_TRUE(Equal(boxes[0][0], page.line_boxes[0]));
    EXPECT_TRUE(Equal(boxes[0][1], page.line_boxes[2]));
    EXPECT_TRUE(boxes[1].empty());
    // Without data nodes: one empty keyword per node.
    with_item.nodes[0].kind = kLogicalNodeItem;
    boxes = found(with_item);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].empty() && boxes[1].empty());
}

// The boxes of the words found for each data word of the first keyword.
std::vector<std::vector<OcrBox>> WordBoxes(const YOBLOCR_KEYWORD& key) {
    std::vector<std::vector<OcrBox>> out;
    for (int32_t d = 0; d < key.data_count; ++d) {
        out.emplace_back();
        for (int32_t w = 0; w < key.data[d].word_count; ++w) {
            const uint16_t* b = key.data[d].words[w].box;
            out.back().push_back(OcrBox{b[0], b[1], b[2], b[3]});
        }
    }
    return out;
}

// A character area inside a nested layout page is searched over that page,
// not the whole one; the regions beside the string keep their characters
// out, one that overlaps the string does not.
TEST(WordEvaluateData, ACoverSmallerThanThePageExcludesOnlyTheRegionsBesideTheString) {
    struct Case {
        const char* what;
        OcrBox cell;  // x2 0: no cell
        size_t found;
    };
    for (const Case c : {Case{"no cell", {0, 0, 0, 0}, 2}, Case{"cell over the second line", {90, 95, 700, 145}, 1},
                         Case{"cell over both lines", {90, 35, 700, 145}, 2}}) {
        SCOPED_TRACE(c.what);
        evaltest::DigitPage page({"31415", "2718", "1414"});
        DocNode nested{};
        nested.box = OcrBox{90, 30, 700, 150};
        DocNode* nested_list[1] = {&nested};
        DocCell cell{};
        cell.box = c.cell;
        DocCell* cells[1] = {&cell};
        DocBlock table{};
        table.kind = kDocBlockTable;
        table.node = &page.root;
        table.box = nested.box;
        table.sub_nodes = nested_list;
        table.sub_node_count = 1;
        table.cells = cells;
        table.cell_count = c.cell.x2 ? 1 : 0;
        page.block_list.push_back(&table);
        page.root.blocks = page.doc.blocks = page.block_list.data();
        page.root.block_count = page.doc.block_count = static_cast<uint32_t>(page.block_list.size());
        evaltest::NumberDefinition def;
        evaltest::AreaReference ref({page.line_boxes[0]});
        YOBLOCR_KEYWORD* lists = nullptr;
        int32_t count = 0;
        ASSERT_EQ(ewe_extract_data(&page.input, &page.options, &def.defs, &page.doc, &ref.tree, 0, 0, 0, &lists,
                                   &count),
                  0u);
        ASSERT_EQ(count, 1);
        const auto boxes = WordBoxes(lists[0]);
        ext_FreeKeyWord(lists, count);
        ASSERT_EQ(boxes.size(), 1u);
        // The third line lies outside the nested page: never found.
        ASSERT_EQ(boxes[0].size(), c.found);
        for (size_t i = 0; i < c.found; ++i) EXPECT_TRUE(Equal(boxes[0][i], page.line_boxes[i]));
    }
}

// A data node whose identifier two definition nodes carry, the first with
// two candidates (digits; a code the page lacks), the second with one: its
// data words go definition node by definition node, then area by area, then
// candidate by candidate, each cell area searched in its own box.
TEST(WordEvaluateData, SeveralDefinitionNodesAndCandidatesPerDataNode) {
    evaltest::DigitPage page({"31415", "2718"});
    evaltest::NumberDefinition first, second;
    uint16_t absent[1] = {'Z'};
    LsPatternPiece none{const_cast<char*>("Z"), nullptr, 0, absent, 1, 1, 0};
    LsPatternDef groups[2] = {first.group, {&none, 1}};
    first.string.patterns = groups;
    first.string.pattern_count = 2;
    LsNodeDef* nodes[2] = {&first.node, &second.node};
    LsNodeDefSet defs{};
    defs.nodes = nodes;
    defs.node_count = 2;
    evaltest::AreaReference ref({page.line_boxes[0], page.line_boxes[1]});
    for (auto& s : ref.strings) s.area_kind = kLogicalAreaCell;
    // Both areas as strings of the first node's group.
    LogicalString* both[2] = {&ref.strings[0], &ref.strings[1]};
    LogicalCandidate group{both, 2};
    LogicalCandidate* group_list[1] = {&group};
    ref.nodes[0].candidates = group_list;
    ref.tree.node_count = 1;
    YOBLOCR_KEYWORD* lists = nullptr;
    int32_t count = 0;
    ASSERT_EQ(ewe_extract_data(&page.input, &page.options, &defs, &page.doc, &ref.tree, 0, 0, 0, &lists, &count),
              0u);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(lists[0].data_count, 6);
    for (int32_t d = 0; d < 6; ++d) EXPECT_EQ(lists[0].data[d].node_id, evaltest::kNumberNode);
    const auto boxes = WordBoxes(lists[0]);
    ext_FreeKeyWord(lists, count);
    const int want[6] = {0, -1, 1, -1, 0, 1};  // the line found, -1 none
    for (size_t d = 0; d < 6; ++d) {
        SCOPED_TRACE(d);
        if (want[d] < 0) {
            EXPECT_TRUE(boxes[d].empty());
            continue;
        }
        ASSERT_EQ(boxes[d].size(), 1u);
        EXPECT_TRUE(Equal(boxes[d][0], page.line_boxes[static_cast<size_t>(want[d])]));
    }
}

// A data word that asks for verification on a page without pixels: the
// verification cannot make the document's text pattern, the code comes
// back and no record of the call keeps words; without verification both
// records find their number.
TEST(WordEvaluateData, AFailingVerificationLeavesNoWords) {
    evaltest::DigitPage page({"31415"});
    char pattern[] = "*";
    uint8_t digits[] = {1};
    DataCharInfo alt{pattern, digits, 1, nullptr, 0, 1, 0};
    const OcrBox area = page.line_boxes[0];
    for (const int32_t verify : {0, 1}) {
        SCOPED_TRACE(verify);
        ExDataExtractInfo infos[2]{};
        ExDataExtractInfo* list[2] = {&infos[0], &infos[1]};
        for (ExDataExtractInfo& info : infos) {
            info.alternatives = &alt;
            info.alternative_count = 1;
            info.consistency_param = 500;
        }
        infos[1].verify = verify;
        const uint32_t rc =
            extract_data_for_item(&page.input, &page.options, &page.doc, nullptr, nullptr, &area, 1, nullptr, 0, list,
                                  2, 1);
        EXPECT_EQ(rc != 0, verify != 0);
        for (const ExDataExtractInfo& info : infos) {
            EXPECT_EQ(info.word_count, verify ? 0 : 1);
            EXPECT_EQ(info.words == nullptr, verify != 0);
            ewe_FreeExWords(info.words, info.word_count);
        }
        EXPECT_EQ(page.doc.text_image, nullptr);
    }
}

}  // namespace
