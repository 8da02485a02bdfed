// Steps of the segment-colour flow on structures built by hand: the
// removal of text blocks that repeat a table cell's text, and the flat
// lists of a page with a table nested in a table cell.
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/SegmentColorRecognition.h"
#include "ocr/RecognizeDocument/tests/DocTestPages.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

namespace {

using doctest_pages::AddBlock;
using doctest_pages::NewNode;

// Builds small page structures from zeroed records, runs one step of the flow over them and
// compares the outcome mostly by pointer, so that a test sees which block, node or frame is left
// and in what order. The Add helpers append to a block's arrays and set the link back to it, while
// a block from NewBlock has no owner until the test puts it in doc->blocks. Each test ends by
// handing the whole structure to free_document_structure.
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
    // One slot is enough for this table; its count starts at 0 in the zeroed block, so the
    // post-increment below fills slot 0 and leaves the count at 1.
    table->sub_nodes = static_cast<DocNode**>(OCR_CALLOC(1, sizeof(DocNode*)));
    table->sub_nodes[table->sub_node_count++] = cell;
    AddBlock(cell, kDocBlockText, {120, 120, 200, 160});
    DocBlock* inner = AddBlock(cell, kDocBlockTable, {210, 200, 290, 290});
    DocNode* inner_cell = NewNode({210, 200, 290, 290}, inner);
    inner->sub_nodes = static_cast<DocNode**>(OCR_CALLOC(1, sizeof(DocNode*)));
    inner->sub_nodes[inner->sub_node_count++] = inner_cell;
    AddBlock(inner_cell, kDocBlockText, {220, 210, 280, 240});
    // Box corners are inclusive: the cell text covers x 120..200 and y 120..160, so a block
    // starting at (200, 160) meets it, while one starting at x 201 does not, although its rows
    // 120..159 all lie beside the text.
    DocBlock* corner = NewBlock(kDocBlockText, {200, 160, 205, 170});   // shares the pixel (200, 160)
    DocBlock* apart = NewBlock(kDocBlockText, {201, 120, 209, 159});    // next to it, no pixel shared
    // Meets the inner text in x 270..280 and y 230..240, an overlap that is found only by going
    // down into the table inside the cell.
    DocBlock* nested = NewBlock(kDocBlockText, {270, 230, 400, 260});   // over the nested table's text
    DocBlock* figure = NewBlock(kDocBlockFigure, {120, 120, 200, 160});  // not text: kept
    // The blocks to be removed stand first and fourth, so the list has to close up at its front
    // and in its middle without changing the order of the rest.
    DocBlock* list[] = {corner, table, apart, nested, figure};
    doc->blocks = static_cast<DocBlock**>(OCR_CALLOC(5, sizeof(DocBlock*)));
    for (DocBlock* b : list) doc->blocks[doc->block_count++] = b;
    // The 1 is a status and not the number removed: two of the five blocks go.
    ASSERT_EQ(remove_overlapping_text_blocks(doc), 1);
    ASSERT_EQ(doc->block_count, 3u);
    EXPECT_EQ(doc->blocks[0], table);
    EXPECT_EQ(doc->blocks[1], apart);
    EXPECT_EQ(doc->blocks[2], figure);
    free_document_structure(doc, nullptr);
}

// Grows the array by one for each character. In a zeroed block chars is null, so the first call
// relies on OCR_REALLOC to allocate from a null pointer.
void AddChar(DocBlock* b, uint16_t code) {
    auto* c = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
    c->block = b;
    c->result[0] = code;
    b->chars = static_cast<DocChar**>(OCR_REALLOC(b->chars, (b->char_count + 1) * sizeof(DocChar*)));
    b->chars[b->char_count++] = c;
}

// The line's box stays zero, since the test looks at how many ruled lines are gathered and not at
// where they lie.
void AddRuledLine(DocBlock* table) {
    auto* l = static_cast<DocRuledLine*>(OCR_CALLOC(1, sizeof(DocRuledLine)));
    l->block = table;
    table->ruled_lines =
        static_cast<DocRuledLine**>(OCR_REALLOC(table->ruled_lines, (table->ruled_line_count + 1) * sizeof(DocRuledLine*)));
    table->ruled_lines[table->ruled_line_count++] = l;
}

// Returns the frame so that the test can check its place in the page's list by address.
DocCell* AddFrame(DocBlock* table, OcrBox box) {
    auto* f = static_cast<DocCell*>(OCR_CALLOC(1, sizeof(DocCell)));
    f->block = table;
    f->box = box;
    table->cells = static_cast<DocCell**>(OCR_REALLOC(table->cells, (table->cell_count + 1) * sizeof(DocCell*)));
    table->cells[table->cell_count++] = f;
    return f;
}

// A flags value of 0x80000000 makes the node a closing entry of the table's cell list.
DocNode* AddCell(DocBlock* table, OcrBox box, uint32_t flags = 0) {
    DocNode* n = NewNode(box, table);
    n->flags = flags;
    table->sub_nodes = static_cast<DocNode**>(OCR_REALLOC(table->sub_nodes, (table->sub_node_count + 1) * sizeof(DocNode*)));
    table->sub_nodes[table->sub_node_count++] = n;
    return n;
}

TEST(SegmentColorSteps, FlatListsOfANestedTable) {
    auto* doc = static_cast<DocumentStructure*>(OCR_CALLOC(1, sizeof(DocumentStructure)));
    DocBlock* text = NewBlock(kDocBlockText, {10, 10, 90, 30});
    AddChar(text, 'A');
    AddChar(text, 'B');
    AddChar(text, kDocCodeEndOfList);
    DocBlock* table = NewBlock(kDocBlockTable, {10, 40, 390, 390});
    AddRuledLine(table);
    AddRuledLine(table);
    DocCell* f1 = AddFrame(table, {10, 40, 200, 390});
    DocCell* f2 = AddFrame(table, {200, 40, 390, 390});
    DocNode* n1 = AddCell(table, {10, 40, 200, 390});
    DocBlock* c1 = AddBlock(n1, kDocBlockText, {20, 50, 100, 70});
    // Unlike the top-level text block, c1 gets no end record here, so the builder has to supply
    // it.
    AddChar(c1, 'x');
    DocBlock* nested = AddBlock(n1, kDocBlockTable, {20, 100, 190, 380});
    AddRuledLine(nested);
    DocCell* f3 = AddFrame(nested, {20, 100, 190, 380});
    DocNode* n3 = AddCell(nested, {20, 100, 190, 380});
    DocBlock* c3 = AddBlock(n3, kDocBlockText, {30, 110, 100, 130});
    DocNode* closing = AddCell(table, {0, 0, 0, 0}, 0x80000000u);
    AddBlock(closing, kDocBlockText, {0, 0, 1, 1});  // behind a closing entry: not listed
    DocBlock* figure = NewBlock(kDocBlockFigure, {200, 10, 300, 30});
    DocBlock* top[] = {text, table, figure};
    doc->blocks = static_cast<DocBlock**>(OCR_CALLOC(3, sizeof(DocBlock*)));
    for (DocBlock* b : top) doc->blocks[doc->block_count++] = b;
    DocumentImage image{};
    image.region[2] = 399, image.region[3] = 399;
    ASSERT_EQ(build_flat_lists(doc, image), 0u);

    ASSERT_NE(doc->root, nullptr);
    EXPECT_EQ(doc->root->box.x2, 399);
    ASSERT_EQ(doc->root->block_count, 3u);
    // The closing cell is listed although its block is not. The fifth entry is none of the nodes
    // made above but the end mark of the page's own list, with the same flag.
    const DocNode* nodes[] = {doc->root, n1, n3, closing};
    ASSERT_EQ(doc->node_count, 5u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(doc->nodes[i], nodes[i]) << i;
    EXPECT_EQ(doc->nodes[4]->flags, 0x80000000u);
    EXPECT_EQ(doc->ruled_line_count, 3u);
    // The tables' frames, the nested table's after its holder's.
    const DocCell* frames[] = {f1, f2, f3};
    ASSERT_EQ(doc->cell_count, 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(doc->cells[i], frames[i]) << i;
    // Top-level blocks come first, then the contents of the cells, each table ahead of what it
    // holds.
    const DocBlock* blocks[] = {text, table, figure, c1, nested, c3};
    ASSERT_EQ(doc->block_count, 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(doc->blocks[i], blocks[i]) << i;
    EXPECT_EQ(c1->kind, kDocBlockTableText);
    EXPECT_EQ(c3->kind, kDocBlockTableText);
    // Every text-bearing block ends with an end record; the figure gets none.
    for (const DocBlock* b : {text, table, c1, nested, c3}) {
        // Checked before the index below, because with a count of 0 the unsigned subtraction would
        // wrap round.
        ASSERT_GE(b->char_count, 1u);
        EXPECT_EQ(b->chars[b->char_count - 1]->result[0], kDocCodeEndOfList);
    }
    EXPECT_EQ(figure->char_count, 0u);
    // Five blocks carry an end record. In the flat list the first four of these become separators
    // (12) and the last stays: A, B and 12 from text, 12 each for table, c1 and nested, then the
    // end from c3. The 'x' of c1, which came without an end record, does not appear.
    const uint16_t flat[] = {'A', 'B', 12, 12, 12, 12, kDocCodeEndOfList};
    ASSERT_EQ(doc->char_count, 7u);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(doc->chars[i]->result[0], flat[i]) << i;
    EXPECT_EQ(doc->chars[6]->result[1], 1);
    free_document_structure(doc, nullptr);
}

}  // namespace
