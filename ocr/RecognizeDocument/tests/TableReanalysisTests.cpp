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

template <class T>
void Append(T**& list, uint32_t& count, T* item) {
    list = static_cast<T**>(OCR_REALLOC(list, (count + 1) * sizeof(T*)));
    list[count++] = item;
}

// A ruled table's frames come along with its lines and nodes: each copied
// frame has its box and table words, its borders and lines among the copied
// lines, its nodes among the copied nodes; the copied lines and nodes point
// back at the copied frames. A node the table does not hold is not carried.
TEST(TableReanalysis, TableFramesCopyLinkedToTheCopiedLinesAndNodes) {
    DocNode* src_root = NewNode(B(0, 0, 500, 500));
    DocBlock* src = AddBlock(src_root, kDocBlockTable, B(10, 10, 300, 200));
    const OcrBox line_boxes[] = {B(10, 10, 300, 11), B(10, 199, 300, 200), B(10, 10, 11, 200), B(299, 10, 300, 200),
                                 B(150, 10, 151, 200)};
    for (const OcrBox& box : line_boxes) {
        auto* l = static_cast<DocRuledLine*>(OCR_CALLOC(1, sizeof(DocRuledLine)));
        l->box = box;
        l->kind = 1;
        l->block = src;
        Append(src->ruled_lines, src->ruled_line_count, l);
    }
    DocRuledLine* const* L = src->ruled_lines;
    DocNode* left = AddCellNode(src, B(12, 12, 149, 198));
    DocNode* right = AddCellNode(src, B(152, 12, 298, 198));
    DocNode* inner = AddCellNode(src, B(160, 20, 200, 60));
    inner->parent_cell = right;
    Append(right->children, right->child_count, inner);
    DocNode* foreign = NewNode(B(0, 0, 5, 5));
    auto* frame = static_cast<DocCell*>(OCR_CALLOC(1, sizeof(DocCell)));
    frame->block = src;
    frame->box = B(10, 10, 300, 200);
    frame->border_top = L[0], frame->border_bottom = L[1], frame->border_left = L[2], frame->border_right = L[3];
    frame->corner_flags = 0xF0, frame->corner_value = 7, frame->flags = 1, frame->frame_weight = 2.5f;
    for (DocNode* n : {left, right, inner, foreign}) Append(frame->nodes, frame->node_count, n);
    for (DocRuledLine* l : {L[0], L[1], L[2], L[3], L[4]}) {
        Append(frame->cell_lines, frame->cell_line_count, l);
        Append(l->cells, l->cell_count, frame);
    }
    Append(L[4]->nodes, L[4]->node_count, left);
    Append(L[4]->nodes, L[4]->node_count, right);
    for (DocNode* n : {left, right, inner}) n->frame = frame;
    Append(src->cells, src->cell_count, frame);

    auto* dst = static_cast<DocBlock*>(OCR_CALLOC(1, sizeof(DocBlock)));
    ASSERT_EQ(copy_block_tree(src, dst, nullptr), 0u);
    ASSERT_EQ(dst->ruled_line_count, 5u);
    ASSERT_EQ(dst->sub_node_count, 3u);
    ASSERT_EQ(dst->cell_count, 1u);
    DocRuledLine* const* D = dst->ruled_lines;
    const DocCell* f = dst->cells[0];
    EXPECT_NE(f, frame);
    EXPECT_EQ(f->block, dst);
    EXPECT_EQ(f->box.x2, 300);
    EXPECT_EQ(f->box.y2, 200);
    EXPECT_EQ(f->corner_flags, 0xF0u);
    EXPECT_EQ(f->corner_value, 7u);
    EXPECT_EQ(f->flags, 1u);
    EXPECT_FLOAT_EQ(f->frame_weight, 2.5f);
    EXPECT_EQ(f->border_top, D[0]);
    EXPECT_EQ(f->border_bottom, D[1]);
    EXPECT_EQ(f->border_left, D[2]);
    EXPECT_EQ(f->border_right, D[3]);
    ASSERT_EQ(f->node_count, 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(f->nodes[i], dst->sub_nodes[i]) << i;
        EXPECT_EQ(dst->sub_nodes[i]->frame, f) << i;
    }
    ASSERT_EQ(f->cell_line_count, 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(f->cell_lines[i], D[i]) << i;
        ASSERT_EQ(D[i]->cell_count, 1u) << i;
        EXPECT_EQ(D[i]->cells[0], f) << i;
    }
    ASSERT_EQ(D[4]->node_count, 2u);
    EXPECT_EQ(D[4]->nodes[0], dst->sub_nodes[0]);
    EXPECT_EQ(D[4]->nodes[1], dst->sub_nodes[1]);
    EXPECT_EQ(dst->sub_nodes[2]->parent_cell, dst->sub_nodes[1]);
    ASSERT_EQ(dst->sub_nodes[1]->child_count, 1u);
    EXPECT_EQ(dst->sub_nodes[1]->children[0], dst->sub_nodes[2]);

    DocNode* dst_root = NewNode(B(0, 0, 500, 500));
    Append(dst_root->blocks, dst_root->block_count, dst);
    dst->node = dst_root;
    free_layout_tree(nullptr, dst_root);
    free_layout_tree(nullptr, src_root);
    OCR_FREE(foreign);
}

}  // namespace
