// Frame colours of table cells on a drawn 3 x 3 table: one colour, a black
// grid inside a red frame, and a grid that is not clean.
#include <gtest/gtest.h>

#include <vector>

#include "ocr/RecognizeDocument/ColorCorner.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/tools/ColorPalette.h"

namespace {

struct Grid {
    ColorPalette palette{};
    DocRuledLine h[4] = {}, v[4] = {}, split{};
    DocNode nodes[9] = {};
    DocNode* node_ptrs[9][1];
    DocCell cells[9] = {};
    DocCell* cell_ptrs[9];
    DocBlock table{};
    DocBlock* blocks[1] = {&table};
    DocNode root{};
    // Lines at 0, 100, 200, 300 (3 pixels thick); the outer four in `outer`,
    // the inner ones in `inner` (packed 0xRRGGBB).
    Grid(uint32_t outer, uint32_t inner, int gap = 0) {
        color_palette_init(&palette, 0, 0, nullptr);
        for (int i = 0; i < 4; ++i) {
            h[i].box = {0, uint16_t(100 * i), 302, uint16_t(100 * i + 2)};
            v[i].box = {uint16_t(100 * i), 0, uint16_t(100 * i + 2), 302};
            h[i].number = 1 + i, v[i].number = 5 + i;
            for (DocRuledLine* l : {&h[i], &v[i]}) {
                const uint32_t c = (i == 0 || i == 3) ? outer : inner;
                color_clusters_add_rgb(&palette, reinterpret_cast<ColorSlot*>(&l->color), c >> 16, c >> 8 & 0xFF,
                                       c & 0xFF);
            }
        }
        // With a gap, the cells of the middle column start on a line of their
        // own, `gap` pixels right of the line that ends the first column.
        split = v[1];
        split.color = ColorRef{};
        split.number = 9;
        split.box.x1 = static_cast<uint16_t>(split.box.x1 + gap);
        color_clusters_add_rgb(&palette, reinterpret_cast<ColorSlot*>(&split.color), inner >> 16, inner >> 8 & 0xFF,
                               inner & 0xFF);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                DocNode& n = nodes[3 * r + c];
                n.border_left = &v[c], n.border_right = &v[c + 1], n.border_top = &h[r], n.border_bottom = &h[r + 1];
                n.box = {uint16_t(100 * c + 3), uint16_t(100 * r + 3), uint16_t(100 * c + 99), uint16_t(100 * r + 99)};
                if (gap && c == 1) n.border_left = &split;
                node_ptrs[3 * r + c][0] = &n;
                cells[3 * r + c].nodes = node_ptrs[3 * r + c];
                cells[3 * r + c].node_count = 1;
                cell_ptrs[3 * r + c] = &cells[3 * r + c];
            }
        table.kind = kDocBlockTable;
        table.cells = cell_ptrs, table.cell_count = 9;
        root.blocks = blocks, root.block_count = 1;
    }
    ~Grid() { color_palette_free(&palette); }
};

TEST(ColorCorner, OneColourGivesEveryCellTheFirstSlot) {
    Grid g(0x000000, 0x000000);
    CellFrameColors* r = nullptr;
    ASSERT_EQ(assign_cell_frame_colors(&g.root, &g.palette, &r), 0);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->cell_count, 9);
    ASSERT_EQ(r->color_count, 1);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(r->cells[i].values[0], 1);
    free_cell_frame_colors(r);
}

TEST(ColorCorner, BlackGridInsideARedFrame) {
    Grid g(0xD00000, 0x000000);
    CellFrameColors* r = nullptr;
    ASSERT_EQ(assign_cell_frame_colors(&g.root, &g.palette, &r), 0);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->color_count, 2);
    // Red was found first (id 1), black second (id 2); black peels first.
    EXPECT_EQ(r->colors[0].id, 2);
    EXPECT_EQ(r->colors[0].peel_order, 1);
    EXPECT_EQ(r->colors[1].id, 1);
    EXPECT_EQ(r->colors[1].peel_order, 2);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(r->cells[i].values[0], 2) << i;  // black in every first slot
        // The red frame's walk marks the cells along its inside edge.
        EXPECT_EQ(r->cells[i].values[1], i == 4 ? 0 : 1) << i;
    }
    free_cell_frame_colors(r);
}

TEST(ColorCorner, TableWithAGapIsSkipped) {
    Grid g(0xD00000, 0x000000, 1);
    CellFrameColors* r = nullptr;
    ASSERT_EQ(assign_cell_frame_colors(&g.root, &g.palette, &r), 0);
    ASSERT_NE(r, nullptr);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(r->cells[i].values[0], 0) << i;
    free_cell_frame_colors(r);
    // A page without cells gives nothing.
    DocNode empty{};
    EXPECT_EQ(assign_cell_frame_colors(&empty, &g.palette, &r), 0);
    EXPECT_EQ(r, nullptr);
}

}  // namespace
