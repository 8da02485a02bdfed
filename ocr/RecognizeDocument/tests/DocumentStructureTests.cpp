// The document structure: building from a layout tree, the colour-boundary
// rules, and the release (leaks and double releases are caught by the
// sanitizer build).
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/TagSet.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Memory comes zeroed from OCR_CALLOC and no constructor runs, so T has to be a plain record in
// which zero is a valid start. Any pointer or count a test doesn't set is therefore null or 0.
template <class T>
T* New() {
    return static_cast<T*>(OCR_CALLOC(1, sizeof(T)));
}
// Copies the pointers in order into a heap array of their own. The array carries no length, so the
// caller must set the matching count field by hand.
template <class T>
T** List(std::initializer_list<T*> items) {
    // An empty list still asks for one slot, which avoids a zero-sized allocation.
    T** l = static_cast<T**>(OCR_CALLOC(items.size() ? items.size() : 1, sizeof(T*)));
    size_t i = 0;
    for (T* p : items) l[i++] = p;
    return l;
}
// The casts are needed because brace initialisation rejects narrowing an int to uint16_t. Values
// outside 0 to 65535 would wrap silently.
OcrBox B(int x1, int y1, int x2, int y2) {
    return {static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2), static_cast<uint16_t>(y2)};
}
ColorEntry* Colour(uint8_t r, uint8_t g, uint8_t b) {
    auto* e = New<ColorEntry>();
    e->red = r, e->green = g, e->blue = b, e->weight = 1.0f;
    return e;
}

// A page: the root holds a text block (one line of two characters) and a
// table block with two ruled lines, one cell and one cell node holding a
// text block with one character.
struct Page {
    DocNode* root;
    DocBlock *text, *table, *inner;
    DocLine* line;
    DocChar *c1, *c2, *c3;
    DocRuledLine *top, *left;
    DocCell* cell;
    DocNode* cell_node;
    ColorEntry* shared;  // the colours the test keeps owning
    ColorEntry* other;
};

// Everything linked below the root is on the heap and is handed over to the release function under
// test. The two colours stay outside the tree, so each test using a page must also call
// ReleaseColours.
Page MakePage() {
    Page p{};
    p.root = New<DocNode>();
    p.root->box = B(0, 0, 500, 700);
    p.root->exclusions = static_cast<OcrBox*>(OCR_CALLOC(1, sizeof(OcrBox)));
    p.root->exclusions[0] = B(1, 2, 3, 4);
    p.root->exclusion_count = 1;
    p.root->aux = New<DocNodeAux>();
    p.root->aux->objects = static_cast<DocTagObject**>(OCR_CALLOC(1, sizeof(DocTagObject*)));
    p.text = New<DocBlock>();
    p.text->node = p.root;
    p.text->box = B(10, 20, 30, 40);
    p.text->char_size = 7.5;
    p.line = New<DocLine>();
    p.line->block = p.text;
    p.line->box = B(10, 20, 30, 40);
    p.line->char_size = 12.5;
    p.c1 = New<DocChar>();
    p.c2 = New<DocChar>();
    p.c1->result[0] = 'A';
    p.c2->result[0] = 'B';
    p.c1->box = B(10, 20, 15, 40);
    // The extent box differs from the character's box, so a build that scales only one of them is
    // noticed.
    p.c1->extent_box = B(1, 1, 2, 2);
    p.c1->char_size = 3;
    p.line->chars = List<DocChar>({p.c1, p.c2});
    p.line->char_count = 2;
    p.text->lines = List<DocLine>({p.line});
    p.text->line_count = 1;
    // The block lists the same two characters as its line, through a separate array. Each
    // character is thus reachable twice but may be collected and freed only once.
    p.text->chars = List<DocChar>({p.c1, p.c2});
    p.text->char_count = 2;
    p.text->adjacent_borders = static_cast<DocRuledLine**>(OCR_CALLOC(4, sizeof(DocRuledLine*)));

    p.table = New<DocBlock>();
    p.table->node = p.root;
    p.table->kind = kDocBlockTable;
    p.table->box = B(100, 100, 300, 300);
    p.top = New<DocRuledLine>();
    p.left = New<DocRuledLine>();
    p.top->block = p.left->block = p.table;
    // The coordinates are deliberately reversed: y1 is 102 and y2 is 100, and the left line below
    // has x1 101 and x2 99. Taking the first coordinate instead of the smaller one would give the
    // cell a wrong box.
    p.top->box = B(100, 102, 300, 100);
    p.left->box = B(101, 100, 99, 300);
    p.cell = New<DocCell>();
    p.cell->block = p.table;
    // The box starts at zero and the right and bottom borders stay null, so it shows which
    // coordinates the build fills in.
    p.cell->box = B(0, 0, 0, 0);
    p.cell->border_top = p.top;
    p.cell->border_left = p.left;
    p.top->cells = List<DocCell>({p.cell});
    p.top->cell_count = 1;
    p.table->ruled_lines = List<DocRuledLine>({p.top, p.left});
    p.table->ruled_line_count = 2;
    p.table->cells = List<DocCell>({p.cell});
    p.table->cell_count = 1;
    p.table->image = New<OcrBitImage>();
    p.table->image->pixels = static_cast<uint8_t*>(OCR_CALLOC(16, 1));

    p.cell_node = New<DocNode>();
    // This node hangs from the table through owner, and is listed both in the table's sub_nodes
    // and in the cell's nodes. It must still be collected once.
    p.cell_node->owner = p.table;
    p.cell_node->box = B(102, 102, 298, 298);
    p.inner = New<DocBlock>();
    p.inner->node = p.cell_node;
    p.c3 = New<DocChar>();
    p.c3->result[0] = 'C';
    p.inner->chars = List<DocChar>({p.c3});
    p.inner->char_count = 1;
    p.cell_node->blocks = List<DocBlock>({p.inner});
    p.cell_node->block_count = 1;
    p.table->sub_nodes = List<DocNode>({p.cell_node});
    p.table->sub_node_count = 1;
    p.cell->nodes = List<DocNode>({p.cell_node});
    p.cell->node_count = 1;
    // These are the lines the table already lists; only the array holding them is new.
    p.cell->cell_lines = List<DocRuledLine>({p.top, p.left});
    p.cell->cell_line_count = 2;

    p.root->blocks = List<DocBlock>({p.text, p.table});
    p.root->block_count = 2;
    p.shared = Colour(200, 10, 10);
    p.other = Colour(10, 200, 10);
    return p;
}

// Call this after the tree is released, since lines and cells may still point at the colours. The
// release must leave such colours alone, or this would free them twice.
void ReleaseColours(Page& p) {
    OCR_FREE(p.shared);
    OCR_FREE(p.other);
}

TEST(BuildDocumentStructure, ListsTheTreeDepthFirstAndScales) {
    // Each scale needs a fresh page, because the build changes the boxes in place and the release
    // at the end takes the tree with it.
    for (int scale : {1, 2}) {
        Page p = MakePage();
        DocumentStructure* doc = build_document_structure(p.root, scale, nullptr);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->root, p.root);
        ASSERT_EQ(doc->node_count, 2u);
        EXPECT_EQ(doc->nodes[0], p.root);
        EXPECT_EQ(doc->nodes[1], p.cell_node);
        // A block follows everything collected from below it.
        ASSERT_EQ(doc->block_count, 3u);
        EXPECT_EQ(doc->blocks[0], p.text);
        EXPECT_EQ(doc->blocks[1], p.inner);
        EXPECT_EQ(doc->blocks[2], p.table);
        ASSERT_EQ(doc->char_count, 3u);
        EXPECT_EQ(doc->chars[0], p.c1);
        EXPECT_EQ(doc->chars[2], p.c3);
        // The build overwrites the result of the last collected character with the end marker, so
        // the 'C' is lost while the earlier 'A' survives.
        EXPECT_EQ(p.c3->result[0], kDocCodeEndOfList);
        EXPECT_EQ(p.c1->result[0], 'A');
        EXPECT_EQ(doc->line_count, 1u);
        EXPECT_EQ(doc->ruled_line_count, 2u);
        EXPECT_EQ(doc->cell_count, 1u);
        const int s = scale;
        EXPECT_EQ(p.text->box.x1, 10 * s);
        EXPECT_EQ(p.text->box.y2, 40 * s);
        EXPECT_EQ(p.root->exclusions[0].y2, 4 * s);
        EXPECT_EQ(p.c1->extent_box.x2, 2 * s);
        EXPECT_DOUBLE_EQ(p.line->char_size, 12.5 * s);
        EXPECT_DOUBLE_EQ(p.text->char_size, 7.5 * s);
        EXPECT_DOUBLE_EQ(p.c1->char_size, 3.0 * s);
        // The cell box follows its borders: smaller x of the left, smaller y
        // of the top; missing borders leave their coordinate.
        EXPECT_EQ(p.cell->box.x1, 99 * s);
        // The top line runs from y 102 to 100, so the cell starts at 100, or 200 at scale 2.
        EXPECT_EQ(p.cell->box.y1, 100 * s);
        EXPECT_EQ(p.cell->box.x2, 0);
        EXPECT_EQ(free_document_structure(doc, nullptr), 0);
        ReleaseColours(p);
    }
}

// A null root is valid input: the result is a real structure with null lists, which still has to
// be released.
TEST(BuildDocumentStructure, EmptyTreeGivesEmptyLists) {
    DocumentStructure* doc = build_document_structure(nullptr, 1, nullptr);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->root, nullptr);
    EXPECT_EQ(doc->nodes, nullptr);
    EXPECT_EQ(doc->blocks, nullptr);
    EXPECT_EQ(doc->lines, nullptr);
    EXPECT_EQ(doc->chars, nullptr);
    EXPECT_EQ(doc->ruled_lines, nullptr);
    EXPECT_EQ(doc->cells, nullptr);
    EXPECT_EQ(yobl_ocr_free_document_structure(doc, nullptr), 0);
}

// Each row gives the top line's kind before the build, the colours and flag set on the page, and
// the kind expected afterwards. Equal colours keep 6, while differing or missing ones turn 6, 7
// and 8 into 0, 1 and 4. The flag maps the other way, and 5 stays as it is.
TEST(BuildDocumentStructure, ColourBoundaryRules) {
    struct Case {
        uint32_t kind;
        bool cell_colour, line_colour, same, flag8;
        uint32_t expected;
    };
    const Case cases[] = {
        {6, true, true, true, false, 6},   // same colour on both sides: stays
        {7, true, true, false, false, 1},  // different colours: drawn again
        {8, false, true, true, false, 4},  // the cell has no colour
        {6, true, false, true, false, 0},  // the line has no colour
        {0, false, false, false, true, 6}, // flag 0x8 makes the borders boundaries
        {1, false, false, false, true, 7},
        {4, false, false, false, true, 8},
        {5, false, false, false, true, 5},
    };
    for (const Case& c : cases) {
        Page p = MakePage();
        p.top->kind = c.kind;
        if (c.cell_colour) p.cell->cell_color.color = p.shared;
        // The same column matters only when the line has a colour. In the row starting with 8 the
        // line gets the shared colour but the cell has none, so the kind still drops to 4.
        if (c.line_colour) p.top->color.color = c.same ? p.shared : p.other;
        if (c.flag8) p.cell->flags = 0x8;
        DocumentStructure* doc = build_document_structure(p.root, 1, nullptr);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(p.top->kind, c.expected) << c.kind << " " << c.cell_colour << c.line_colour << c.same << c.flag8;
        // With the flag set, the build also empties the cell's node and line lists, resetting
        // pointers and counts together. Without it the cell keeps its one node.
        if (c.flag8) {
            EXPECT_EQ(p.cell->nodes, nullptr);
            EXPECT_EQ(p.cell->node_count, 0u);
            EXPECT_EQ(p.cell->cell_lines, nullptr);
            EXPECT_EQ(p.cell->cell_line_count, 0u);
        } else {
            EXPECT_EQ(p.cell->node_count, 1u);
        }
        free_document_structure(doc, nullptr);
        ReleaseColours(p);
    }
}

TEST(FreeDocumentStructure, FlatStructureAndCharactersListedTwice) {
    // A flat structure (no tree): two blocks listed, one character in both
    // the block and twice in the list, one character only in the list.
    auto* doc = New<DocumentStructure>();
    DocBlock* a = New<DocBlock>();
    DocBlock* b = New<DocBlock>();
    DocChar* c = New<DocChar>();
    DocChar* loose = New<DocChar>();
    a->chars = List<DocChar>({c});
    a->char_count = 1;
    // Block a is listed twice, so three entries stand for two blocks, just as the four character
    // entries below stand for two characters. The release has to free each object once however
    // often it appears.
    doc->blocks = List<DocBlock>({a, b, a});
    doc->block_count = 3;
    doc->chars = List<DocChar>({c, loose, loose, c});
    doc->char_count = 4;
    // A colour in the structure's own list is released with it, unlike the page colours, so no
    // ReleaseColours follows.
    doc->colors = List<ColorEntry>({Colour(1, 2, 3)});
    doc->color_count = 1;
    doc->text_image = New<OcrBitImage>();
    doc->text_image->pixels = static_cast<uint8_t*>(OCR_CALLOC(8, 1));
    doc->page_dib = OCR_CALLOC(64, 1);
    auto* tags = New<TagSet>();
    tags->objects = static_cast<DocTagObject**>(OCR_CALLOC(1, sizeof(DocTagObject*)));
    tags->objects[0] = New<DocTagObject>();
    tags->objects[0]->text = static_cast<char*>(OCR_CALLOC(257, 1));
    // Only one buffer is set, and the second value below has no text, so the release also meets
    // null members inside the tag set.
    tags->objects[0]->buffers[1] = OCR_CALLOC(1, 4);
    tags->object_count = 1;
    tags->values = static_cast<DocTagValue**>(OCR_CALLOC(2, sizeof(DocTagValue*)));
    tags->values[0] = New<DocTagValue>();
    tags->values[0]->text = static_cast<char*>(OCR_CALLOC(257, 1));
    tags->values[1] = New<DocTagValue>();
    tags->value_count = 2;
    EXPECT_EQ(free_document_structure(doc, tags), 0);
    // Releasing nothing is allowed and reports success.
    EXPECT_EQ(free_document_structure(nullptr, nullptr), 0);
}

TEST(LayoutTree, FreedUnflattenedAndBlocksRemoved) {
    Page p = MakePage();
    // Removal closes the gap in the parent's list, moving the table from index 1 to 0. Nothing
    // else here frees the text block, so it must not be used after this call.
    remove_layout_block(p.text);
    ASSERT_EQ(p.root->block_count, 1u);
    EXPECT_EQ(p.root->blocks[0], p.table);
    // Starts at a wrong count so that the call has to write it.
    uint32_t n = 9;
    // The returned array belongs to the caller, but the cells in it still belong to the table.
    DocCell** around = cells_bordering_line(p.top, p.table->cells, p.table->cell_count, &n);
    ASSERT_NE(around, nullptr);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(around[0], p.cell);
    OCR_FREE(around);
    // A line that borders no cell must give a count of 0, and whatever comes back is still passed
    // to OCR_FREE.
    DocRuledLine stranger{};
    around = cells_bordering_line(&stranger, p.table->cells, p.table->cell_count, &n);
    EXPECT_EQ(n, 0u);
    OCR_FREE(around);
    // Frees a tree that was never built into a structure, hence the null first argument.
    free_layout_tree(nullptr, p.root);
    ReleaseColours(p);
}

TEST(DocumentRecords, VersionedRecordsReadTheirKnownPart) {
    DocumentOptions full{};
    // The size field tells the reader how many bytes of the record the caller filled in.
    full.size = sizeof full;
    full.categories = 0x1FFFF;
    full.flags = 0x7;
    DocumentOptions read{};
    ASSERT_TRUE(document_options_read(&full, &read));
    EXPECT_EQ(read.flags, 0x7u);
    DocumentOptions shorter = full;
    shorter.size = 8;  // size and categories only
    ASSERT_TRUE(document_options_read(&shorter, &read));
    EXPECT_EQ(read.categories, 0x1FFFFu);
    // The source still holds 0x7 and the target kept 0x7 from the first read, so 0 shows that
    // fields beyond the given size are cleared rather than copied or left over.
    EXPECT_EQ(read.flags, 0u);
    shorter.size = 0;
    EXPECT_FALSE(document_options_read(&shorter, &read));
    EXPECT_FALSE(document_options_read(nullptr, &read));
    DocumentImage image{};
    // Four bytes cover no more than the size field itself, so the 300 set below must be ignored
    // and read as 0.
    image.size = 4;
    image.resolution = 300;
    DocumentImage got{};
    ASSERT_TRUE(document_image_read(&image, &got));
    EXPECT_EQ(got.resolution, 0);
}

}  // namespace
