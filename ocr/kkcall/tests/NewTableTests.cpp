// The second generation's grid into table blocks, on extractions made by
// hand with their truth known: one block per table number with its frames,
// their cells and their distinct lines, linked both ways and moved into
// page coordinates; frames whose cells disagree, missing frame numbers,
// lines the grid does not keep, nested cells, and the failures that leave
// the node as it was.
#include "ocr/kkcall/tests/GridFixture.h"

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/kkcall/ColorTableExtract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using kktest::GridFixture;

template <class T>
int Count(T* const* list, uint32_t n, const T* item) {
    return static_cast<int>(std::count(list, list + n, item));
}

struct Root {
    DocNode* node = static_cast<DocNode*>(OCR_CALLOC(1, sizeof(DocNode)));
    ~Root() { free_layout_tree(nullptr, node); }
};

bool SameBox(const OcrBox& a, const OcrBox& b, int dx = 0, int dy = 0) {
    return a.x1 == b.x1 + dx && a.y1 == b.y1 + dy && a.x2 == b.x2 + dx && a.y2 == b.y2 + dy;
}

// Two rows of three cells, one frame a row, one table: one block with both
// frames, the six cells in frame order and the seven distinct lines, every
// record moved by the offsets and linked both ways.
TEST(NewTableExtract, OneTableNumberGivesOneBlockWithEveryFrame) {
    GridFixture f(2, 3, 2, [](int r, int, GridCell& g) { g.blockIndex = r; });
    ASSERT_TRUE(f.Build());
    Root root;
    const int dx = 13, dy = 21;
    ASSERT_EQ(call_new_table_extract(root.node, &f.grid, &f.result, dx, dy), 1);
    EXPECT_EQ(f.row_y[1], 150 + dy);
    EXPECT_EQ(f.column_x[3], 700 + dx);
    ASSERT_EQ(root.node->block_count, 1u);
    const DocBlock* b = root.node->blocks[0];
    EXPECT_EQ(b->node, root.node);
    EXPECT_EQ(b->kind, kDocBlockTable);
    const ColorTableResult& t = f.Table();
    EXPECT_TRUE(SameBox(b->box, kktest::GBox(102, 52, 698, 248), dx, dy));
    ASSERT_EQ(b->cell_count, 2u);
    ASSERT_EQ(b->sub_node_count, 6u);
    ASSERT_EQ(b->ruled_line_count, 7u);
    ASSERT_NE(b->image, nullptr);
    ASSERT_NE(b->image->pixels, nullptr);
    EXPECT_EQ(std::memcmp(b->image->pixels, f.patch.data(), f.patch.size()), 0);
    for (uint32_t i = 0; i < 6; ++i) {
        const DocNode* n = b->sub_nodes[i];
        EXPECT_EQ(n->owner, b);
        EXPECT_TRUE(SameBox(n->box, t.nodes[i]->box, dx, dy)) << i;
        ASSERT_EQ(n->exclusion_count, 1);
        EXPECT_TRUE(SameBox(n->exclusions[0], t.nodes[i]->exclusions[0], dx, dy)) << i;
        EXPECT_EQ(n->frame, b->cells[i / 3]);
        // Its lines: the grid's entries, as new records in page coordinates.
        ASSERT_TRUE(n->border_left && n->border_top && n->border_right && n->border_bottom) << i;
        EXPECT_EQ(n->border_left->box.x1, f.column_x[i % 3]);
        EXPECT_EQ(n->border_right->box.x1, f.column_x[i % 3 + 1]);
        EXPECT_EQ(n->border_top->box.y1, f.row_y[i / 3]);
        EXPECT_EQ(n->border_bottom->box.y1, f.row_y[i / 3 + 1]);
        EXPECT_NE(n->border_left, t.lines2[i % 3]);
    }
    for (uint32_t k = 0; k < 2; ++k) {
        const DocCell* fr = b->cells[k];
        EXPECT_EQ(fr->block, b);
        EXPECT_TRUE(SameBox(fr->box, t.cells[k]->box, dx, dy));
        EXPECT_EQ(fr->flags, 1u);
        EXPECT_EQ(fr->frame_weight, 2.5f);
        EXPECT_EQ(fr->corner_flags, 3u);
        EXPECT_EQ(fr->corner_value, 7u);
        ASSERT_EQ(fr->node_count, 3u);
        for (uint32_t c = 0; c < 3; ++c) EXPECT_EQ(fr->nodes[c], b->sub_nodes[3 * k + c]);
        // Sides: the outermost lines of its cells.
        EXPECT_EQ(fr->border_left, fr->nodes[0]->border_left);
        EXPECT_EQ(fr->border_right, fr->nodes[2]->border_right);
        EXPECT_EQ(fr->border_top, fr->nodes[0]->border_top);
        EXPECT_EQ(fr->border_bottom, fr->nodes[0]->border_bottom);
        EXPECT_EQ(fr->cell_line_count, 6u);
    }
    // The line between the rows: once in the block, with both frames.
    const DocRuledLine* middle = b->cells[0]->border_bottom;
    ASSERT_EQ(middle, b->cells[1]->border_top);
    EXPECT_EQ(Count(b->ruled_lines, b->ruled_line_count, middle), 1);
    EXPECT_EQ(middle->cell_count, 2u);
    EXPECT_EQ(middle->kind, 1u);
    EXPECT_EQ(middle->weight, 3.0f);
    EXPECT_EQ(middle->style, 1u);
    for (uint32_t i = 0; i < b->ruled_line_count; ++i) EXPECT_EQ(b->ruled_lines[i]->block, b);
}

// A frame whose valid cells carry two table numbers belongs to no block;
// the block of the other number is there, empty; the line the frames share
// forgets the frame that went.
TEST(NewTableExtract, AFrameWhoseCellsDisagreeBelongsToNoBlock) {
    GridFixture f(2, 2, 2, [](int r, int c, GridCell& g) {
        g.blockIndex = r;
        g.region = r == 1 && c == 1 ? 1 : 0;
    });
    ASSERT_TRUE(f.Build());
    Root root;
    ASSERT_EQ(call_new_table_extract(root.node, &f.grid, &f.result, 0, 0), 1);
    ASSERT_EQ(root.node->block_count, 2u);
    const DocBlock* b = root.node->blocks[0];
    ASSERT_EQ(b->cell_count, 1u);
    EXPECT_EQ(b->sub_node_count, 2u);
    EXPECT_EQ(b->ruled_line_count, 5u);
    EXPECT_EQ(b->cells[0]->border_bottom->cell_count, 1u);
    EXPECT_EQ(root.node->blocks[1]->cell_count, 0u);
    EXPECT_EQ(root.node->blocks[1]->sub_node_count, 0u);
}

// An invalid cell's table number does not count; frame numbers 0, 1, 3:
// frame 3 gets no cells, as the numbering stops at 2.
TEST(NewTableExtract, InvalidCellsAndAMissingFrameNumber) {
    GridFixture f(4, 2, 4, [](int r, int c, GridCell& g) {
        g.blockIndex = r == 2 ? 3 : r == 3 ? 2 : r;
        if (r == 0 && c == 1) g.cornerCount = 0, g.region = 5;
        if (r == 3) g.blockIndex = 4;  // no such frame
    });
    ASSERT_TRUE(f.Build());
    Root root;
    ASSERT_EQ(call_new_table_extract(root.node, &f.grid, &f.result, 0, 0), 1);
    ASSERT_EQ(root.node->block_count, 6u);  // table numbers 0 to 5
    const DocBlock* b = root.node->blocks[0];
    ASSERT_EQ(b->cell_count, 2u);
    EXPECT_EQ(b->sub_node_count, 4u);
    EXPECT_EQ(b->cells[0]->node_count, 2u);
    EXPECT_EQ(b->cells[1]->node_count, 2u);
    for (uint32_t i = 1; i < 6; ++i) EXPECT_EQ(root.node->blocks[i]->cell_count, 0u) << i;
}

// A line entry the grid does not keep gets no line; the kept entries take
// the table's lines in order. A cell that has children lists the cells
// that name it, in grid order, and owns them; they stay in the block's
// node list, and the document made of the node releases every cell once
// (the sanitizer build catches a second release).
TEST(NewTableExtract, DroppedLinesAndNestedCells) {
    GridFixture f(3, 2, 1, [](int r, int c, GridCell& g) {
        if (r == 0 && c == 0) g.hasChildren = 1;
        if (r == 2) g.parent = 0;
    });
    f.h[1].present = 0;
    ASSERT_TRUE(f.Build());
    Root root;
    ASSERT_EQ(call_new_table_extract(root.node, &f.grid, &f.result, 0, 0), 1);
    const DocBlock* b = root.node->blocks[0];
    ASSERT_EQ(b->sub_node_count, 6u);
    EXPECT_EQ(b->sub_nodes[0]->border_bottom, nullptr);
    EXPECT_EQ(b->sub_nodes[2]->border_top, nullptr);
    ASSERT_NE(b->sub_nodes[2]->border_bottom, nullptr);
    EXPECT_EQ(b->sub_nodes[2]->border_bottom->box.y1, f.Table().lines1[1]->box.y1);
    EXPECT_EQ(b->ruled_line_count, 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b->sub_nodes[i]->parent_cell, i >= 4 ? b->sub_nodes[0] : nullptr) << i;
    const DocNode* parent = b->sub_nodes[0];
    ASSERT_EQ(parent->child_count, 2u);
    EXPECT_EQ(parent->children[0], b->sub_nodes[4]);
    EXPECT_EQ(parent->children[1], b->sub_nodes[5]);
    for (int i = 1; i < 6; ++i) EXPECT_EQ(b->sub_nodes[i]->child_count, 0u) << i;
    DocumentStructure* doc = build_document_structure(root.node, 1, nullptr);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->node_count, 7u);  // the root and each cell once
    root.node = nullptr;
    free_document_structure(doc, nullptr);
}

// A nested cell whose frame belongs to no block goes with its frame: its
// parent's child list keeps only the children that stay.
TEST(NewTableExtract, AChildThatGoesLeavesItsParentsList) {
    GridFixture f(2, 2, 2, [](int r, int c, GridCell& g) {
        g.blockIndex = r;
        g.region = r == 1 && c == 1 ? 1 : 0;  // frame 1 disagrees
        if (r == 0 && c == 0) g.hasChildren = 1;
        if (r == 0 && c == 1) g.parent = 0;
        if (r == 1) g.parent = 0;
    });
    ASSERT_TRUE(f.Build());
    Root root;
    ASSERT_EQ(call_new_table_extract(root.node, &f.grid, &f.result, 0, 0), 1);
    const DocBlock* b = root.node->blocks[0];
    ASSERT_EQ(b->sub_node_count, 2u);
    ASSERT_EQ(b->sub_nodes[0]->child_count, 1u);
    EXPECT_EQ(b->sub_nodes[0]->children[0], b->sub_nodes[1]);
    EXPECT_EQ(b->sub_nodes[1]->parent_cell, b->sub_nodes[0]);
}

// Failures: 0, the node unchanged, nothing left allocated.
TEST(NewTableExtract, FailuresLeaveTheNodeAsItWas) {
    struct Case {
        const char* what;
        std::function<void(GridFixture&)> spoil;
    };
    const Case cases[] = {
        {"no cell", [](GridFixture& f) { f.grid.cellCount = 0; }},
        {"no table number", [](GridFixture& f) { for (GridCell& g : f.cells) g.region = -1; }},
        {"more cells than the table's", [](GridFixture& f) { --f.result.tables[0].node_count; }},
        {"more kept lines than the table's", [](GridFixture& f) { --f.result.tables[0].line1_count; }},
        {"more frames than the table's", [](GridFixture& f) { f.grid.blockCount = 2; }},
        {"no table", [](GridFixture& f) { f.result.count = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridFixture f(2, 2, 1);
        ASSERT_TRUE(f.Build());
        c.spoil(f);
        Root root;
        EXPECT_EQ(call_new_table_extract(root.node, &f.grid, &f.result, 0, 0), 0);
        EXPECT_EQ(root.node->block_count, 0u);
        EXPECT_EQ(root.node->blocks, nullptr);
        // The counts the fixture's release walks stay the table's own.
        f.result.count = 1;
        f.result.tables[0].node_count = 5, f.result.tables[0].line1_count = 3;
    }
    GridFixture f(1, 1, 1);
    ASSERT_TRUE(f.Build());
    Root root;
    EXPECT_EQ(call_new_table_extract(nullptr, &f.grid, &f.result, 0, 0), 0);
    EXPECT_EQ(call_new_table_extract(root.node, nullptr, &f.result, 0, 0), 0);
    EXPECT_EQ(call_new_table_extract(root.node, &f.grid, nullptr, 0, 0), 0);
}

}  // namespace
