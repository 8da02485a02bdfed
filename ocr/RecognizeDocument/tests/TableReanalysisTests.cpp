// The node merge and the block-tree copies of the table re-analysis, on
// trees built with the engine's allocator (leaks and double releases are
// caught by the sanitizer build).
#include "ocr/RecognizeDocument/TableReanalysis.h"

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/tests/DocTestPages.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

namespace {

using doctest_pages::AddBlock;
using doctest_pages::NewNode;

OcrBox B(int x1, int y1, int x2, int y2) {
    return {static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2), static_cast<uint16_t>(y2)};
}

DocNode* AddCellNode(DocBlock* table, OcrBox box) {
    DocNode* n = NewNode(box, table);
    table->sub_nodes = static_cast<DocNode**>(OCR_REALLOC(table->sub_nodes, (table->sub_node_count + 1) * sizeof(DocNode*)));
    table->sub_nodes[table->sub_node_count++] = n;
    return n;
}

void AddChar(DocBlock* b, uint16_t code, OcrBox box) {
    auto* c = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
    c->block = b;
    c->result[0] = code;
    c->box = c->extent_box = box;
    c->char_size = box.y2 - box.y1 + 1;
    b->chars = static_cast<DocChar**>(OCR_REALLOC(b->chars, (b->char_count + 1) * sizeof(DocChar*)));
    b->chars[b->char_count++] = c;
}

// A structure whose root holds one table block with two cell nodes side by
// side; the second starts `overlap` pixels inside the first.
struct TwoCells {
    DocumentStructure* doc;
    DocBlock* table;
    DocNode *left, *right;
    explicit TwoCells(int overlap) {
        doc = static_cast<DocumentStructure*>(OCR_CALLOC(1, sizeof(DocumentStructure)));
        doc->root = NewNode(B(0, 0, 999, 999));
        table = AddBlock(doc->root, kDocBlockTable, B(0, 0, 400, 200));
        left = AddCellNode(table, B(0, 0, 200, 200));
        right = AddCellNode(table, B(201 - overlap, 0, 400, 200));
    }
    ~TwoCells() { free_document_structure(doc, nullptr); }
};

// At 300 dpi an intersection 6 pixels across stays apart (300 / 6 = 50),
// one of 7 pixels (300 / 7 = 42) is merged.
TEST(TableReanalysis, OverlappingCellNodesMergeBeyondTheResolutionShare) {
    for (const auto& [overlap, merged] : {std::pair{6, false}, std::pair{7, true}, std::pair{0, false}}) {
        SCOPED_TRACE(overlap);
        TwoCells t(overlap);
        DocBlock* inside = AddBlock(t.right, kDocBlockText, B(210, 10, 250, 40));
        AddChar(inside, 'A', B(210, 10, 220, 40));
        ASSERT_EQ(merge_overlapping_nodes(300, t.doc, t.table), 0u);
        if (!merged) {
            EXPECT_EQ(t.table->sub_node_count, 2u);
            continue;
        }
        ASSERT_EQ(t.table->sub_node_count, 1u);
        EXPECT_EQ(t.table->sub_nodes[0], t.left);
        // The right node's block lies outside the left node: it is deleted.
        EXPECT_EQ(t.left->block_count, 0u);
    }
}

// A block of the merged node that lies partly outside the surviving node
// is deleted, but the blocks of its own nodes inside the survivor stay.
TEST(TableReanalysis, BlocksInsideTheSurvivorOutliveTheirDeletedTable) {
    TwoCells t(0);
    t.right->box = B(0, 0, 300, 100);  // overlaps all of the left node's top
    t.left->box = B(0, 0, 200, 200);
    DocBlock* kept = AddBlock(t.right, kDocBlockText, B(10, 10, 50, 40));
    DocBlock* inner_table = AddBlock(t.right, kDocBlockTable, B(100, 10, 290, 90));
    DocNode* inner = AddCellNode(inner_table, B(100, 10, 190, 90));
    DocBlock* deep = AddBlock(inner, kDocBlockText, B(110, 20, 150, 60));
    AddChar(deep, 'Z', B(110, 20, 120, 60));
    DocBlock* deep_out = AddBlock(inner, kDocBlockText, B(150, 20, 250, 60));
    (void)deep_out;
    ASSERT_EQ(merge_overlapping_nodes(300, t.doc, t.table), 0u);
    ASSERT_EQ(t.table->sub_node_count, 1u);
    ASSERT_EQ(t.left->block_count, 2u);
    EXPECT_EQ(t.left->blocks[0], kept);
    EXPECT_EQ(t.left->blocks[1], deep);
    EXPECT_EQ(deep->node, t.left);
    EXPECT_EQ(deep->chars[0]->result[0], 'Z');
}

// A table copies with its characters, ruled lines and nodes; the node
// borders point at the copied lines, a sentinel node keeps only its flags.
TEST(TableReanalysis, TableTreesCopyWithTheirLinesAndNodes) {
    DocNode* src_root = NewNode(B(0, 0, 500, 500));
    DocBlock* src = AddBlock(src_root, kDocBlockTable, B(10, 10, 300, 200));
    src->direction = 1;
    src->char_size = 12.5;
    AddChar(src, 'T', B(20, 20, 30, 40));
    src->ruled_lines = static_cast<DocRuledLine**>(OCR_CALLOC(2, sizeof(DocRuledLine*)));
    for (int i = 0; i < 2; ++i) {
        auto* l = static_cast<DocRuledLine*>(OCR_CALLOC(1, sizeof(DocRuledLine)));
        l->box = B(10, 10 + 100 * i, 300, 11 + 100 * i);
        l->kind = 1;
        l->weight = 2.0f;
        l->style = 3;
        l->number = 9;
        l->block = src;
        src->ruled_lines[src->ruled_line_count++] = l;
    }
    DocNode* cell = AddCellNode(src, B(10, 12, 300, 109));
    cell->border_top = src->ruled_lines[0];
    cell->border_bottom = src->ruled_lines[1];
    AddChar(AddBlock(cell, kDocBlockText, B(20, 20, 60, 50)), 'c', B(20, 20, 30, 50));
    DocNode* sentinel = AddCellNode(src, B(1, 1, 2, 2));
    sentinel->flags = 0x80000000u;

    auto* dst = static_cast<DocBlock*>(OCR_CALLOC(1, sizeof(DocBlock)));
    ASSERT_EQ(copy_block_tree(src, dst, nullptr), 0u);
    EXPECT_EQ(dst->kind, kDocBlockTable);
    EXPECT_EQ(dst->direction, 1);
    EXPECT_DOUBLE_EQ(dst->char_size, 12.5);
    ASSERT_EQ(dst->char_count, 1u);
    EXPECT_NE(dst->chars[0], src->chars[0]);
    EXPECT_EQ(dst->chars[0]->block, dst);
    EXPECT_EQ(dst->chars[0]->result[0], 'T');
    ASSERT_EQ(dst->ruled_line_count, 2u);
    EXPECT_EQ(dst->ruled_lines[1]->box.y1, 110);
    EXPECT_EQ(dst->ruled_lines[1]->style, 3u);
    EXPECT_EQ(dst->ruled_lines[1]->number, 0);  // page numbering is not carried over
    ASSERT_EQ(dst->sub_node_count, 2u);
    const DocNode* c = dst->sub_nodes[0];
    EXPECT_EQ(c->owner, dst);
    EXPECT_EQ(c->border_top, dst->ruled_lines[0]);
    EXPECT_EQ(c->border_bottom, dst->ruled_lines[1]);
    EXPECT_EQ(c->border_left, nullptr);
    ASSERT_EQ(c->block_count, 1u);
    EXPECT_EQ(c->blocks[0]->node, c);
    EXPECT_EQ(c->blocks[0]->chars[0]->result[0], 'c');
    EXPECT_EQ(dst->sub_nodes[1]->flags, 0x80000000u);
    EXPECT_EQ(dst->sub_nodes[1]->box.x2, 0);

    DocNode* dst_root = NewNode(B(0, 0, 500, 500));
    dst_root->blocks = static_cast<DocBlock**>(OCR_CALLOC(1, sizeof(DocBlock*)));
    dst_root->blocks[0] = dst;
    dst_root->block_count = 1;
    dst->node = dst_root;
    free_node_blocks(dst_root);
    EXPECT_EQ(dst_root->blocks, nullptr);
    OCR_FREE(dst_root);
    free_layout_tree(nullptr, src_root);
}

}  // namespace
