// Table frames of colour-page candidates: classification of extraction
// results into tables, frames and small tables, table blocks made from
// results, the extraction call's outcomes in this build, and the cut-outs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/TableFrame.h"
#include "ocr/RecognizeDocument/tests/DocTestPages.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/kkcall/ColorTableExtract.h"
#include "ocr/base/TableResult.h"
#include "ocr/tableocr/TableRecords.h"

namespace {

using doctest_pages::ColourPage;
using doctest_pages::NewNode;

// Packs a point into one word with x in the low and y in the high 16 bits: P(100, 100) is
// 0x00640064. Both values must lie in 0..65535, since a larger or negative x would spill into y.
uint32_t P(int x, int y) { return static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16; }

// A result whose cell insides have the given boxes (records allocated the
// way the extraction allocates them).
ColorTableResult Result(std::vector<OcrBox> nodes, uint32_t region = 0, int lines = 0, int cells = 0) {
    ColorTableResult r{};
    r.region = region;
    // The corners come from the first node alone, so a test that needs a certain table extent has
    // to put that box first. Without nodes both corners are 0.
    r.corner1 = P(nodes.empty() ? 0 : nodes[0].x1, nodes.empty() ? 0 : nodes[0].y1);
    r.corner2 = P(nodes.empty() ? 0 : nodes[0].x2, nodes.empty() ? 0 : nodes[0].y2);
    r.node_count = static_cast<uint32_t>(nodes.size());
    // The extra slot keeps the allocation non-empty for a result without nodes and leaves a null
    // pointer after the last entry.
    r.nodes = static_cast<DocNode**>(OCR_CALLOC(nodes.size() + 1, sizeof(DocNode*)));
    for (size_t i = 0; i < nodes.size(); ++i) {
        r.nodes[i] = NewNode(nodes[i]);
        auto* ex = static_cast<OcrBox*>(OCR_CALLOC(1, sizeof(OcrBox)));
        *ex = nodes[i];
        // The exclusion box is a separate allocation equal to the node's box, so a test can check
        // that both are moved by the same offset.
        r.nodes[i]->exclusions = ex;
        r.nodes[i]->exclusion_count = 1;
    }
    r.line1_count = static_cast<uint32_t>(lines);
    r.lines1 = static_cast<DocRuledLine**>(OCR_CALLOC(lines + 1, sizeof(DocRuledLine*)));
    for (int i = 0; i < lines; ++i) {
        r.lines1[i] = static_cast<DocRuledLine*>(OCR_CALLOC(1, sizeof(DocRuledLine)));
        // Line i is horizontal at y = 10 * i, so the second line lies at 10 before any offset is
        // added.
        r.lines1[i]->box = OcrBox{0, static_cast<uint16_t>(10 * i), 100, static_cast<uint16_t>(10 * i)};
    }
    r.cell_count = static_cast<uint32_t>(cells);
    r.cells = static_cast<DocCell**>(OCR_CALLOC(cells + 1, sizeof(DocCell*)));
    for (int i = 0; i < cells; ++i) {
        r.cells[i] = static_cast<DocCell*>(OCR_CALLOC(1, sizeof(DocCell)));
        r.cells[i]->box = OcrBox{1, 1, 9, 9};
    }
    return r;
}

struct ClassCase {
    const char* name;
    std::vector<std::vector<OcrBox>> records;  // the nodes of each result
    // 0 stands for a frame, 1 for a table and 2 for a small table. The list is shorter than the
    // records where a result is dropped.
    std::vector<int> kinds;                    // kinds of the records left
};

// With areas taken as products of coordinate differences, like R, the first case gives 90 * 85 =
// 7650, or 76.5 %. The third has a node of 95 * 95 = 9025, over 85 %. In the fourth each node has
// 49 * 90 = 4410, so neither dominates, but their sum of 8820 is above 64 %.
TEST(TableFrame, ClassifiesTablesFramesAndSmallTables) {
    // Region 0..100 x 0..100: R = 10000.
    const ClassCase cases[] = {
        {"one node over 70 % is a frame", {{{5, 5, 95, 90}}}, {0}},
        {"one node of 64 % is a small table", {{{0, 0, 80, 80}}}, {2}},
        {"several nodes over 85 % in the largest: frame", {{{0, 0, 95, 95}, {10, 10, 20, 20}}}, {0}},
        {"several nodes side by side over 64 %: table", {{{0, 0, 49, 90}, {50, 0, 99, 90}}}, {1}},
        {"a record without nodes is dropped", {{}, {{0, 0, 49, 90}, {50, 0, 99, 90}}}, {1}},
        {"nothing left", {{}}, {}},
    };
    for (const ClassCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ColorTableResult> results;
        for (const auto& nodes : c.records) results.push_back(Result(nodes, 7));
        // The preset 99 shows that the count is written even when no record is left.
        uint32_t n = 99;
        TableFrameRecord* recs = nullptr;
        ASSERT_EQ(make_table_frame_records(&n, &recs, results.data(), static_cast<uint32_t>(results.size()), P(0, 0),
                                           P(100, 100), 1),
                  1);
        // This has to be fatal, because the loop below uses n to index the expected kinds.
        ASSERT_EQ(n, c.kinds.size());
        EXPECT_EQ(recs == nullptr, c.kinds.empty());
        for (uint32_t i = 0; i < n; ++i) {
            EXPECT_EQ(recs[i].kind, c.kinds[i]);
            // A frame carries no nodes and gets direction 15. The other kinds keep the region
            // number given to Result and nodes with their exclusion boxes.
            if (c.kinds[i] == 0) {
                EXPECT_EQ(recs[i].direction, 15);
                EXPECT_EQ(recs[i].node_count, 0u);
            } else {
                EXPECT_EQ(recs[i].region, 7u);
                EXPECT_NE(recs[i].nodes[0].exclusions, nullptr);
            }
        }
        // The case with nothing left passes a count of 0 and a null pointer here. The results are
        // still released below, so this call must not free what they own.
        free_table_frame_records(n, recs);
        ColorTableExtraction all{static_cast<uint32_t>(results.size()), nullptr, {}, {}};
        all.tables = static_cast<ColorTableResult*>(OCR_CALLOC(results.size() + 1, sizeof(ColorTableResult)));
        // The copy is shallow and hands the nested allocations to the extraction, which frees them
        // once. The vector's own elements are plain records whose destruction releases nothing.
        std::memcpy(all.tables, results.data(), results.size() * sizeof(ColorTableResult));
        free_colour_table_result(&all);
    }
}

TEST(TableFrame, OtherRecordsOfTheSameRegionWidenTheUnion) {
    // Each table alone covers 40 %, both together more than 64 %.
    std::vector<ColorTableResult> results{Result({{0, 0, 40, 100}}, 3), Result({{50, 0, 99, 100}}, 3)};
    uint32_t n = 0;
    TableFrameRecord* recs = nullptr;
    ASSERT_EQ(make_table_frame_records(&n, &recs, results.data(), 2, P(0, 0), P(100, 100), 1), 1);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(recs[0].kind, 1);
    EXPECT_EQ(recs[1].kind, 1);
    // The next call overwrites the pointer, so the first set of records has to be released before
    // it.
    free_table_frame_records(n, recs);
    results[1].region = 4;  // another region: each is small now
    ASSERT_EQ(make_table_frame_records(&n, &recs, results.data(), 2, P(0, 0), P(100, 100), 1), 1);
    EXPECT_EQ(recs[0].kind, 2);
    EXPECT_EQ(recs[1].kind, 2);
    free_table_frame_records(n, recs);
    ColorTableExtraction all{2, static_cast<ColorTableResult*>(OCR_CALLOC(2, sizeof(ColorTableResult))), {}, {}};
    std::memcpy(all.tables, results.data(), 2 * sizeof(ColorTableResult));
    free_colour_table_result(&all);
}

TEST(TableFrame, TableBlocksTakeTheRecordsAtTheOffset) {
    DocNode* root = NewNode({0, 0, 999, 999});
    ColorTableExtraction all{2, static_cast<ColorTableResult*>(OCR_CALLOC(2, sizeof(ColorTableResult))), {}, {}};
    all.tables[0] = Result({{10, 20, 60, 70}}, 0, 2, 1);
    all.tables[1] = Result({{100, 20, 160, 70}});
    all.tables[1].nodes[0]->flags = 0x80000000u;  // closing entry: not moved
    std::vector<uint8_t> image(4 * 3, 0xA5);
    all.image = ColorTableImage{static_cast<uint8_t*>(OCR_MALLOC(image.size())), 4, 3};
    std::memcpy(all.image.pixels, image.data(), image.size());
    // The offset (8, 100) is added throughout: the node's x1 10 becomes 18 and its y1 20 becomes
    // 120, the second line's y 10 becomes 110, and the cell's x1 1 becomes 9.
    ASSERT_EQ(add_table_blocks(root, all.tables, all.count, all.image, 8, 100), 1);
    ASSERT_EQ(root->block_count, 2u);
    const DocBlock* b = root->blocks[0];
    EXPECT_EQ(b->kind, kDocBlockTable);
    EXPECT_EQ(b->direction, 2);
    EXPECT_EQ(b->box.x1, 18);
    EXPECT_EQ(b->box.y1, 120);
    ASSERT_EQ(b->ruled_line_count, 2u);
    EXPECT_EQ(b->ruled_lines[1]->box.y1, 110);
    // Lines and nodes must point back at the new block, as the results had no block to refer to
    // when they were built.
    EXPECT_EQ(b->ruled_lines[1]->block, b);
    ASSERT_EQ(b->sub_node_count, 1u);
    EXPECT_EQ(b->sub_nodes[0]->owner, b);
    EXPECT_EQ(b->sub_nodes[0]->box.x2, 68);
    EXPECT_EQ(b->sub_nodes[0]->exclusions[0].y2, 170);
    EXPECT_EQ(b->cells[0]->box.x1, 9);
    ASSERT_NE(b->image, nullptr);
    // The block gets its own copy of the pixels, so the extraction's image can be released
    // separately without leaving the block a dangling pointer.
    EXPECT_NE(b->image->pixels, all.image.pixels);
    EXPECT_EQ(std::memcmp(b->image->pixels, image.data(), image.size()), 0);
    // The flagged node stays at 100; had the offset been applied it would be at 108.
    EXPECT_EQ(root->blocks[1]->sub_nodes[0]->box.x1, 100);
    free_colour_table_result(&all);  // the blocks keep their records
    // Reading the node after the extraction is gone shows that ownership moved to the block. The
    // tree release below then frees these records, and a second owner would mean a double release.
    EXPECT_EQ(root->blocks[0]->sub_nodes[0]->box.x1, 18);
    free_layout_tree(nullptr, root);
}

TEST(TableFrame, AZeroSizedResultImageGivesAnAllZeroBlockImage) {
    OcrBitImage* img = table_frame_create(nullptr, 0, 10);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->pixels, nullptr);
    // The row count is 0 although 10 was passed, so a zero size clears the whole header. Joining
    // both fields with OR checks them in one comparison.
    EXPECT_EQ(img->resolution_rowbytes | img->rows, 0u);
    OCR_FREE(img);
}

TEST(TableFrame, ExtractionOutcomesOfThisBuild) {
    ColourPage page(200, 100);
    page.Fill(20, 20, 120, 21, 0, true);
    DocNode* root = NewNode({0, 0, 199, 99});
    uint32_t n = 5;
    // The count of 5 and the non-null pointer are deliberately stale values: the checks after the
    // second call pass only if a failing extraction resets both. The pointer must not be
    // dereferenced or freed.
    TableFrameRecord* recs = reinterpret_cast<TableFrameRecord*>(1);
    TableResultList cells{};
    // The grid engine needs the table library's "FreeGrid".
    EXPECT_EQ(get_table_frame(page.dib.data(), page.ink.data(), page.ink_bytes * 8, page.h, 300, P(10, 10), P(150, 90),
                              &n, &recs, 1, 0, 0, root, &cells, 1, nullptr),
              kTableFrameNoFreeGrid);
    // The first generation needs "TableMain" and "FreeHYOUALL": without
    // them the extraction fails and nothing is added.
    EXPECT_EQ(get_table_frame(page.dib.data(), page.ink.data(), page.ink_bytes * 8, page.h, 300, P(10, 10), P(999, 999),
                              &n, &recs, 1, 0, 0, root, &cells, 0, nullptr),
              0x20010u);
    // The failure code comes back bare here, whereas table_figure_color adds 0x40000 to it. A
    // caller of this function has to compare with 0x20010 itself.
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(recs, nullptr);
    EXPECT_EQ(root->block_count, 0u);
    EXPECT_EQ(cells.count, 0);
    free_layout_tree(nullptr, root);
}

TEST(TableFrame, CutsOutColourSelectionsOnWhite) {
    ColourPage page(20, 10);  // rows stored bottom-up for the cut-out
    // Rows are stored from the bottom, so page row 3 of a page 10 rows high is stored row 9 - 3 =
    // 6.
    page.Set(5, 9 - 3, 0x112233);  // page pixel (5, 3)
    void* out = nullptr;
    ASSERT_EQ(cut_out_color_image(page.dib.data(), 4, 2, 9, 5, 64, 3, 2, 0, &out), 0);
    const auto* h = static_cast<const uint8_t*>(out);
    int32_t w, hh;
    std::memcpy(&w, h + 4, 4);
    std::memcpy(&hh, h + 8, 4);
    // The selection has inclusive corners: columns 4..9 are 6 wide and rows 2..5 are 4 high.
    // Margins of 3 and 2 columns make the width 11, and 64 rows above and below make the height
    // 132.
    EXPECT_EQ(w, 6 + 3 + 2);
    EXPECT_EQ(hh, 4 + 128);
    // Rows are padded to a multiple of four bytes: 11 * 3 = 33 becomes 36.
    const int stride = (w * 3 + 3) & ~3;
    // The pixels start after the 40-byte header. Pixel (5, 3) is one row and one column into the
    // selection, hence stored row 65 and column 4 of the result. Its bytes run blue, green, red,
    // so 0x112233 begins with 0x33.
    const uint8_t* px = h + 40 + static_cast<size_t>(64 + 1) * stride + (3 + 1) * 3;  // (5, 3)
    EXPECT_EQ(px[0], 0x33);
    EXPECT_EQ(px[2], 0x11);
    EXPECT_EQ(h[40], 255);  // margin
    OCR_FREE(out);
    // An all-zero selection means the whole page, and the margins are then ignored: the result is
    // 20 x 10 again.
    ASSERT_EQ(cut_out_color_image(page.dib.data(), 0, 0, 0, 0, 64, 3, 2, 0, &out), 0);
    std::memcpy(&w, static_cast<uint8_t*>(out) + 4, 4);
    std::memcpy(&hh, static_cast<uint8_t*>(out) + 8, 4);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(hh, 10);
    // Stored row 6 comes out as row 9 - 6 = 3, and column 5 starts at byte 15.
    const uint8_t* whole = static_cast<uint8_t*>(out) + 40 + 3 * page.stride + 15;  // reversed rows
    EXPECT_EQ(whole[0], 0x33);
    OCR_FREE(out);
    // The whole page keeps the page's header, a top-down height too.
    const int32_t negative = -page.h;
    // Only the height field in the header changes sign; the pixel rows stay where they are. The
    // pixel is therefore expected at stored row 6 in the copy.
    std::memcpy(page.dib.data() + 8, &negative, 4);
    ASSERT_EQ(cut_out_color_image(page.dib.data(), 0, 0, 0, 0, 64, 3, 2, 1, &out), 0);
    std::memcpy(&hh, static_cast<uint8_t*>(out) + 8, 4);
    EXPECT_EQ(hh, -10);
    EXPECT_EQ(static_cast<uint8_t*>(out)[40 + 6 * page.stride + 15], 0x33);  // rows as stored
    OCR_FREE(out);
}

TEST(TableFrame, CutsOutBinarySelectionsAndClampsTables) {
    ColourPage page(64, 16);
    page.Ink(10, 4);
    page.Ink(20, 8);
    uint8_t* out = nullptr;
    int w = 0, h = 0;
    ASSERT_EQ(cut_out_bin_image(page.ink.data(), page.ink_bytes * 8, 10, 4, 20, 8, 64, 64, 64, &out, &w, &h), 0);
    // 20 + 128 - 10 = 138 rounds down to 136, and 8 more give 144. The width is thus a multiple of
    // 8 and a row fills 18 whole bytes.
    EXPECT_EQ(w, ((20 + 128 - 10) & ~7) + 8);
    EXPECT_EQ(h, ((128 + 4 + 8) / 8) * 8);
    const int stride = (w + 7) / 8;
    // The leftmost pixel of a byte is its highest bit, so x = 10 is bit 5 of byte 1.
    const auto at = [&](int x, int y) { return (out[y * stride + x / 8] >> (7 - x % 8)) & 1; };
    EXPECT_EQ(at(64, 64), 1);
    // The selection's first corner lands at the margin (64, 64), so ink at (20, 8) moves to (20 -
    // 10 + 64, 8 - 4 + 64) = (74, 68).
    EXPECT_EQ(at(74, 68), 1);
    EXPECT_EQ(at(65, 64), 0);
    OCR_FREE(out);

    HyouBox rects[] = {{0, 0, 500, 500}};
    HYOUCell cell{{10, 70, 300, 90}, 0, 0, rects, 1, 0, {-1, -1, -1, -1}};
    HyouCornerRecord corner{};
    corner.box = HyouBox{70, 70, 80, 80};
    // Corner values alternate between x and y: even indexes are limited by the width, odd ones by
    // the height.
    corner.corners[0] = 5, corner.corners[1] = 400;
    corner.corners[14] = 299, corner.corners[15] = 3;  // the left side's second point
    HYOU table{&cell, 1, nullptr, 0, nullptr, 0, &corner, 1};
    // Margins of 64 in a 300 x 200 image leave x in 64..235 (300 - 64 - 1) and y in 64..135 (200 -
    // 64 - 1). The records are changed in place, down to the rectangles inside a cell, so the
    // stack objects above show the result.
    clip_table_results(&table, 1, 64, 64, 300, 200);
    EXPECT_EQ(cell.box.x1, 64);
    EXPECT_EQ(cell.box.x2, 235);
    EXPECT_EQ(cell.box.y1, 70);
    EXPECT_EQ(rects[0].y2, 135);
    EXPECT_EQ(corner.corners[0], 64);
    EXPECT_EQ(corner.corners[1], 135);
    EXPECT_EQ(corner.corners[14], 235);
    EXPECT_EQ(corner.corners[15], 64);
    // Values already within the limits stay as they are.
    EXPECT_EQ(corner.box.x1, 70);
}

}  // namespace
