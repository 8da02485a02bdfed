// Steps of the segment-colour flow on structures built by hand: the
// removal of text blocks that repeat a table cell's text.
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/SegmentColorRecognition.h"
#include "ocr/RecognizeDocument/tests/DocTestPages.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

namespace {

using doctest_pages::AddBlock;
using doctest_pages::NewNode;

DocBlock* NewBlock(uint32_t kind, OcrBox box) {
    auto* b = static_cast<DocBlock*>(OCR_CALLOC(1, sizeof(DocBlock)));
    b->kind = kind;
    b->box = box;
    return b;
}

// Top-level text blocks sharing even one pixel with a text block inside a
// table cell (also one in a table nested in a cell) go; others stay.
TEST(SegmentColorSteps, TextBlocksOverTableCellTextAreRemoved) {
    auto* doc = static_cast<DocumentStructure*>(OCR_CALLOC(1, sizeof(DocumentStructure)));
    DocBlock* table = NewBlock(kDocBlockTable, {100, 100, 500, 500});
    DocNode* cell = NewNode({100, 100, 300, 300}, table);
    table->sub_nodes = static_cast<DocNode**>(OCR_CALLOC(1, sizeof(DocNode*)));
    table->sub_nodes[table->sub_node_count++] = cell;
    AddBlock(cell, kDocBlockText, {120, 120, 200, 160});
    DocBlock* inner = AddBlock(cell, kDocBlockTable, {210, 200, 290, 290});
    DocNode* inner_cell = NewNode({210, 200, 290, 290}, inner);
    inner->sub_nodes = static_cast<DocNode**>(OCR_CALLOC(1, sizeof(DocNode*)));
    inner->sub_nodes[inner->sub_node_count++] = inner_cell;
    AddBlock(inner_cell, kDocBlockText, {220, 210, 280, 240});
    DocBlock* corner = NewBlock(kDocBlockText, {200, 160, 205, 170});   // shares the pixel (200, 160)
    DocBlock* apart = NewBlock(kDocBlockText, {201, 120, 209, 159});    // next to it, no pixel shared
    DocBlock* nested = NewBlock(kDocBlockText, {270, 230, 400, 260});   // over the nested table's text
    DocBlock* figure = NewBlock(kDocBlockFigure, {120, 120, 200, 160});  // not text: kept
    DocBlock* list[] = {corner, table, apart, nested, figure};
    doc->blocks = static_cast<DocBlock**>(OCR_CALLOC(5, sizeof(DocBlock*)));
    for (DocBlock* b : list) doc->blocks[doc->block_count++] = b;
    ASSERT_EQ(remove_overlapping_text_blocks(doc), 1);
    ASSERT_EQ(doc->block_count, 3u);
    EXPECT_EQ(doc->blocks[0], table);
    EXPECT_EQ(doc->blocks[1], apart);
    EXPECT_EQ(doc->blocks[2], figure);
    free_document_structure(doc, nullptr);
}

}  // namespace
