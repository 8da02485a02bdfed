// The colour-document table extraction on ruled grids drawn with their
// truth known, through the table library installed beside the engine: the
// pointer-linked cells, ruled lines and frames of either generation in
// region coordinates, the cells' bounding lines in order, the frames' cells
// and lines, the image patch and the grid record's boundaries.
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/CompanionModules.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/StartedEngine.h"
#include "ocr/kkcall/ColorTableExtract.h"
#include "ocr/tableocr/TableRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kDpi = 300;

uint32_t P(int x, int y) { return static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16; }

// A white 1-bit page with a ruled grid of 3-pixel lines centred on xs and ys.
struct Grid {
    ocrtest::DrawnPage page;
    std::vector<int> xs, ys;
    Grid(int w, int h, std::vector<int> x, std::vector<int> y) : xs(std::move(x)), ys(std::move(y)) {
        page.width = w, page.height = h, page.dpi = kDpi;
        page.row_bytes = (w + 7) / 8;
        page.bits.assign(static_cast<size_t>(page.row_bytes) * h, 0);
        for (int yy : ys) page.Fill(xs.front() - 1, yy - 1, xs.back() + 1, yy + 1);
        for (int xx : xs) page.Fill(xx - 1, ys.front() - 1, xx + 1, ys.back() + 1);
    }
    const uint8_t* At(int x, int y) const { return page.bits.data() + static_cast<size_t>(y) * page.row_bytes + x / 8; }
};

bool Near(const OcrBox& b, int x1, int y1, int x2, int y2, int tolerance = 6) {
    return std::abs(b.x1 - x1) <= tolerance && std::abs(b.y1 - y1) <= tolerance && std::abs(b.x2 - x2) <= tolerance &&
           std::abs(b.y2 - y2) <= tolerance;
}

template <class T>
bool Holds(T* const* list, uint32_t count, const T* item) {
    return std::find(list, list + count, item) != list + count;
}

class ColorTable : public ocrtest::StartedEngine {
protected:
    void SetUp() override {
        ASSERT_EQ(started_, 0u);
        ASSERT_NE(tableocr_module, nullptr);
    }
};

// Both generations: one table of nine cells (and the end marker), each cell
// with its four lines in order and owned by a frame whose line list holds
// its sides; everything in region coordinates (the region starts inside a
// byte), the patch the size of the region.
TEST_F(ColorTable, ARuledGridBecomesLinkedRecordsInRegionCoordinates) {
    const Grid g(1200, 800, {100, 400, 700, 1000}, {100, 250, 400, 550});
    const int x0 = 53, y0 = 40, x1 = 1100, y1 = 639;
    const int bx = x0 & ~7;  // the records are relative to the region's first byte
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "second generation" : "first generation");
        GridInfo grid{};
        ColorTableExtraction out{};
        ASSERT_EQ(kkcall_color_table_extract(tableocr_module, nullptr, g.At(x0, y0), g.page.width, y1 - y0 + 1, kDpi,
                                             nullptr, 0, 0, 0, &out, &out.image, P(x0, y0), P(x1, y1), 0, 0,
                                             second ? &grid : nullptr, 0),
                  0);
        ASSERT_EQ(out.count, 1u);
        EXPECT_EQ(out.totals[0], 9);
        EXPECT_EQ(out.image.row_bytes, x1 / 8 - x0 / 8 + 1);
        EXPECT_EQ(out.image.height, y1 - y0 + 1);
        ASSERT_NE(out.image.pixels, nullptr);
        const ColorTableResult& t = out.tables[0];
        EXPECT_EQ(t.region, 0u);
        const OcrBox box{static_cast<uint16_t>(t.corner1 & 0xFFFF), static_cast<uint16_t>(t.corner1 >> 16),
                         static_cast<uint16_t>(t.corner2 & 0xFFFF), static_cast<uint16_t>(t.corner2 >> 16)};
        EXPECT_TRUE(Near(box, 100 - bx, 100 - y0, 1000 - bx, 550 - y0)) << box.x1 << "," << box.y1 << "," << box.x2;
        ASSERT_EQ(t.node_count, 10u);
        EXPECT_EQ(t.nodes[9]->flags, 0x80000000u);
        ASSERT_GE(t.cell_count, 1u);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                const DocNode* n = nullptr;
                for (uint32_t i = 0; i < 9; ++i)
                    if (Near(t.nodes[i]->box, g.xs[c] - bx, g.ys[r] - y0, g.xs[c + 1] - bx, g.ys[r + 1] - y0))
                        n = t.nodes[i];
                ASSERT_NE(n, nullptr) << r << "," << c;
                ASSERT_TRUE(n->border_left && n->border_right && n->border_top && n->border_bottom) << r << "," << c;
                EXPECT_LT(n->border_left->box.x1, n->border_right->box.x1);
                EXPECT_LT(n->border_top->box.y1, n->border_bottom->box.y1);
                EXPECT_NEAR(n->border_left->box.x1, g.xs[c] - bx, 4);
                EXPECT_NEAR(n->border_top->box.y1, g.ys[r] - y0, 4);
                EXPECT_EQ(n->border_left->style, 2u);
                EXPECT_EQ(n->border_top->style, 1u);
                int owners = 0;
                for (uint32_t f = 0; f < t.cell_count; ++f) owners += Holds(t.cells[f]->nodes, t.cells[f]->node_count, n);
                EXPECT_EQ(owners, 1) << r << "," << c;
            }
        for (uint32_t f = 0; f < t.cell_count; ++f) {
            const DocCell* fr = t.cells[f];
            for (const DocRuledLine* side : {fr->border_top, fr->border_bottom, fr->border_left, fr->border_right}) {
                if (!side) continue;
                EXPECT_TRUE(Holds(fr->cell_lines, fr->cell_line_count, side));
                EXPECT_TRUE(Holds(side->cells, side->cell_count, fr));
            }
        }
        // The inner lines of a one-frame table cross its frame: the frame
        // lists every line of the table.
        if (t.cell_count == 1) {
            EXPECT_EQ(t.cells[0]->cell_line_count, t.line1_count + t.line2_count);
        }
        if (second) {
            // The grid's boundaries come back in region coordinates.
            ASSERT_EQ(grid.rowCount, 4);
            ASSERT_EQ(grid.columnCount, 4);
            for (int i = 0; i < 4; ++i) {
                EXPECT_NEAR(grid.rowY[i], g.ys[i] - y0, 6) << i;
                EXPECT_NEAR(grid.columnX[i], g.xs[i] - bx, 6) << i;
            }
            reinterpret_cast<FreeGridFn>(plat::GetProcAddress(tableocr_module, "FreeGrid"))(&grid);
        }
        kkcall_color_free_tables(&out);
        EXPECT_EQ(out.tables, nullptr);
        EXPECT_EQ(out.image.pixels, nullptr);
    }
}

// The second generation's grid of a drawn 3 x 4 grid, cut as a region that
// starts inside a byte, into a table block of a page node: its twelve
// cells at their drawn places in page coordinates, each in one of its
// frames, their rows and columns told by their lines (three distinct top
// lines, four distinct left lines), the block box the grid's and the grid
// boundaries in page coordinates.
TEST_F(ColorTable, TheSecondGenerationsGridBecomesATableBlockInPageCoordinates) {
    const Grid g(1400, 800, {100, 400, 700, 1000, 1300}, {100, 250, 400, 550});
    const int x0 = 53, y0 = 40, x1 = 1350, y1 = 639;
    const int ox = (x0 & ~7) + 17, oy = y0 + 5;  // placement as the document flow computes it, plus an offset
    GridInfo grid{};
    ColorTableExtraction out{};
    ASSERT_EQ(kkcall_color_table_extract(tableocr_module, nullptr, g.At(x0, y0), g.page.width, y1 - y0 + 1, kDpi,
                                         nullptr, 0, 0, 0, &out, &out.image, P(x0, y0), P(x1, y1), 0, 0, &grid, 0),
              0);
    auto* root = static_cast<DocNode*>(OCR_CALLOC(1, sizeof(DocNode)));
    ASSERT_EQ(call_new_table_extract(root, &grid, &out, ox, oy), 1);
    const int dx = ox - (x0 & ~7), dy = oy - y0;  // page = drawn + (dx, dy)
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(grid.rowY[i], g.ys[i] + dy, 6) << i;
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(grid.columnX[i], g.xs[i] + dx, 6) << i;
    ASSERT_EQ(root->block_count, 1u);
    const DocBlock* b = root->blocks[0];
    EXPECT_TRUE(Near(b->box, 100 + dx, 100 + dy, 1300 + dx, 550 + dy)) << b->box.x1 << "," << b->box.y1;
    ASSERT_EQ(b->sub_node_count, 12u);
    EXPECT_EQ(b->ruled_line_count, 9u);
    ASSERT_NE(b->image, nullptr);
    EXPECT_EQ(b->image->rows, static_cast<uint32_t>(y1 - y0 + 1));
    std::vector<const DocRuledLine*> tops, lefts;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            const DocNode* n = nullptr;
            for (uint32_t i = 0; i < b->sub_node_count; ++i)
                if (Near(b->sub_nodes[i]->box, g.xs[c] + dx, g.ys[r] + dy, g.xs[c + 1] + dx, g.ys[r + 1] + dy))
                    n = b->sub_nodes[i];
            ASSERT_NE(n, nullptr) << r << "," << c;
            ASSERT_TRUE(n->border_left && n->border_top && n->border_right && n->border_bottom) << r << "," << c;
            EXPECT_NEAR(n->border_left->box.x1, g.xs[c] + dx, 4);
            EXPECT_NEAR(n->border_right->box.x1, g.xs[c + 1] + dx, 4);
            EXPECT_NEAR(n->border_top->box.y1, g.ys[r] + dy, 4);
            EXPECT_NEAR(n->border_bottom->box.y1, g.ys[r + 1] + dy, 4);
            ASSERT_NE(n->frame, nullptr);
            EXPECT_EQ(n->frame->block, b);
            EXPECT_TRUE(Holds(n->frame->nodes, n->frame->node_count, n));
            if (std::find(tops.begin(), tops.end(), n->border_top) == tops.end()) tops.push_back(n->border_top);
            if (std::find(lefts.begin(), lefts.end(), n->border_left) == lefts.end()) lefts.push_back(n->border_left);
        }
    EXPECT_EQ(tops.size(), 3u);
    EXPECT_EQ(lefts.size(), 4u);
    for (uint32_t f = 0; f < b->cell_count; ++f)
        for (uint32_t k = 0; k < b->cells[f]->cell_line_count; ++k) {
            const DocRuledLine* l = b->cells[f]->cell_lines[k];
            EXPECT_EQ(l->block, b);
            EXPECT_TRUE(Holds(l->cells, l->cell_count, b->cells[f]));
        }
    free_layout_tree(nullptr, root);
    reinterpret_cast<FreeGridFn>(plat::GetProcAddress(tableocr_module, "FreeGrid"))(&grid);
    kkcall_color_free_tables(&out);
}

TEST_F(ColorTable, AWhiteRegionOrAMissingLibraryGivesNothing) {
    const Grid g(800, 600, {100, 400, 700}, {100, 300, 500});
    const std::vector<uint8_t> white(g.page.bits.size(), 0);
    ColorTableExtraction out{};
    EXPECT_EQ(kkcall_color_table_extract(tableocr_module, nullptr, white.data(), 800, 600, kDpi, nullptr, 0, 0, 0, &out,
                                         &out.image, P(0, 0), P(799, 599), 0, 0, nullptr, 0),
              8);
    EXPECT_EQ(out.tables, nullptr);
    EXPECT_EQ(out.image.pixels, nullptr);
    EXPECT_EQ(kkcall_color_table_extract(nullptr, nullptr, g.At(0, 0), 800, 600, kDpi, nullptr, 0, 0, 0, &out,
                                         &out.image, P(0, 0), P(799, 599), 0, 0, nullptr, 0),
              0x20010);
    EXPECT_EQ(out.count, 0u);
}

// The bits left of x0 and right of x1 in the region's end bytes reach the
// library white: a grid whose right line lies past x1 in x1's byte is cut
// there, its rows end at x1 and its third column is closed by the border
// the library adds where rows end without a column line (four vertical
// lines, none past x1, where the drawn line would lie); with that line
// inside the region all nine cells come back on the drawn lines.
TEST_F(ColorTable, BitsOutsideTheRegionInItsEndBytesAreWhite) {
    const Grid g(1200, 800, {100, 400, 700, 1003}, {100, 250, 400, 550});
    ColorTableExtraction out{};
    ASSERT_EQ(kkcall_color_table_extract(tableocr_module, nullptr, g.At(0, 0), 1200, 700, kDpi, nullptr, 0, 0, 0, &out,
                                         nullptr, P(0, 0), P(1001, 699), 0, 0, nullptr, 0),
              0);
    ASSERT_EQ(out.count, 1u);
    EXPECT_EQ(out.totals[0], 9);
    const ColorTableResult& t = out.tables[0];
    EXPECT_EQ(t.node_count, 10u);
    EXPECT_EQ(t.line2_count, 4u);
    for (uint32_t i = 0; i < t.line2_count; ++i) EXPECT_LT(t.lines2[i]->box.x1, 1002);
    kkcall_color_free_tables(&out);
    ASSERT_EQ(kkcall_color_table_extract(tableocr_module, nullptr, g.At(0, 0), 1200, 700, kDpi, nullptr, 0, 0, 0, &out,
                                         nullptr, P(0, 0), P(1100, 699), 0, 0, nullptr, 0),
              0);
    EXPECT_EQ(out.totals[0], 9);
    kkcall_color_free_tables(&out);
}

}  // namespace
