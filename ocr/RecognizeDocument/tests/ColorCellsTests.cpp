// Colour cells of a 2 x 2 table whose nodes carry coloured backgrounds.
#include <gtest/gtest.h>

#include "ocr/RecognizeDocument/ColorCells.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/ColorPalette.h"

namespace {

struct TwoByTwo {
    ColorPalette palette{};
    DocRuledLine h[3] = {}, v[3] = {};
    DocNode nodes[4] = {};
    DocNode* node_ptrs[4][1];
    DocCell cells[4] = {};
    DocBlock table{};
    DocBlock* blocks[1] = {&table};
    DocNode root{};
    // colours: 0 for a node without a coloured area, else 0xRRGGBB.
    explicit TwoByTwo(const uint32_t colours[4]) {
        color_palette_init(&palette, 0, 0, nullptr);
        for (int i = 0; i < 3; ++i) {
            h[i].box = {0, uint16_t(100 * i), 202, uint16_t(100 * i + 2)};
            v[i].box = {uint16_t(100 * i), 0, uint16_t(100 * i + 2), 202};
            h[i].number = 1 + i, v[i].number = 4 + i;
        }
        table.kind = kDocBlockTable;
        table.cells = static_cast<DocCell**>(OCR_CALLOC(4, sizeof(DocCell*)));
        for (int i = 0; i < 4; ++i) {
            const int r = i / 2, c = i % 2;
            DocNode& n = nodes[i];
            n.border_left = &v[c], n.border_right = &v[c + 1], n.border_top = &h[r], n.border_bottom = &h[r + 1];
            n.box = {uint16_t(100 * c + 3), uint16_t(100 * r + 3), uint16_t(100 * c + 99), uint16_t(100 * r + 99)};
            const uint32_t k = colours[i] ? colours[i] : 0xFFFFFF;
            color_clusters_add_rgb(&palette, reinterpret_cast<ColorSlot*>(&n.background_color), k >> 16,
                                   k >> 8 & 0xFF, k & 0xFF);
            if (colours[i]) n.flags |= 0x4;
            node_ptrs[i][0] = &n;
            cells[i].nodes = node_ptrs[i], cells[i].node_count = 1;
            cells[i].corner_flags = 0xF0;
            table.cells[i] = &cells[i];
        }
        table.cell_count = 4;
        root.blocks = blocks, root.block_count = 1;
    }
    ~TwoByTwo() {
        for (uint32_t i = 4; i < table.cell_count; ++i) OCR_FREE(table.cells[i]);
        OCR_FREE(table.cells);
        color_palette_free(&palette);
    }
};

TEST(ColorCells, NeighbouringNodesOfOneColourFormACell) {
    struct Case {
        const char* name;
        uint32_t colours[4];
        std::vector<OcrBox> boxes;  // the colour cells made
    };
    const Case cases[] = {
        {"a yellow row and a blue cell", {0xFFF080, 0xFFF080, 0x80A0FF, 0}, {{0, 0, 202, 102}, {0, 100, 102, 202}}},
        {"a yellow column", {0xFFF080, 0x80A0FF, 0xFFF080, 0}, {{0, 0, 102, 202}, {100, 0, 202, 102}}},
        {"one colour everywhere", {0xFFF080, 0xFFF080, 0xFFF080, 0xFFF080}, {{0, 0, 202, 202}}},
        {"no coloured area", {0, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoByTwo t(c.colours);
        ASSERT_EQ(build_color_cells(&t.root, &t.palette), 1);
        ASSERT_EQ(t.table.cell_count, 4 + c.boxes.size());
        for (size_t k = 0; k < c.boxes.size(); ++k) {
            const DocCell* cell = t.table.cells[4 + k];
            EXPECT_EQ(cell->flags, 0x4u);
            EXPECT_EQ(cell->box.x1, c.boxes[k].x1);
            EXPECT_EQ(cell->box.y1, c.boxes[k].y1);
            EXPECT_EQ(cell->box.x2, c.boxes[k].x2);
            EXPECT_EQ(cell->box.y2, c.boxes[k].y2);
            EXPECT_EQ(cell->node_count, 0u);
            EXPECT_EQ(cell->border_left, nullptr);
            ASSERT_NE(cell->area_color.color, nullptr);
            EXPECT_NE(cell->corner_flags, 0u);
        }
    }
}

}  // namespace
