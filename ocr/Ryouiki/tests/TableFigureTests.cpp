// Tables and figures of a region on drawn pages: the large-component limit,
// ruled lines becoming line regions in page coordinates, a candidate area
// handed to the table extraction (whose failure ends the run), a stop
// request, and the copies of table records with their end records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ocr/Ryouiki/TableFigure.h"
#include "ocr/Ryouiki/tests/LineFixtures.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/ResultFree.h"

namespace {

class TableFigure : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(global_data_init(), 1); }
    void TearDown() override { free_segment_result(&out_); }
    static std::vector<uint8_t> Packed(const ocrtest::DrawnPage& p) {
        const int rb = (p.width + 7) / 8;
        std::vector<uint8_t> rows(static_cast<size_t>(rb) * p.height);
        for (int y = 0; y < p.height; ++y)
            std::copy_n(p.bits.begin() + static_cast<long>(y) * p.row_bytes, rb,
                        rows.begin() + static_cast<long>(y) * rb);
        return rows;
    }
    int Run(const ocrtest::DrawnPage& p, int dx, int dy, OcrCancelFn cancel = nullptr) {
        const std::vector<uint8_t> rows = Packed(p);
        const std::vector<LabelRect> comps = ryotest::Components(p);
        return doc_tablefigure_run(rows.data(), p.width, p.height, comps.data(), static_cast<int>(comps.size()),
                                   p.dpi, dx, dy, &out_, nullptr, cancel, 600, &stop_);
    }
    static ocrtest::DrawnPage Text() {
        const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR "/DejaVuSans.ttf"));
        EXPECT_TRUE(drawer.ok());
        return ryotest::Embed(drawer.Draw({U"Ruled lines and text", U"of a small region"}, 10, 300, false), 120);
    }
    OcrLayoutResult out_{};
    int stop_ = -1;
};

TEST_F(TableFigure, LargeComponentLimit) {
    auto box = [](int s) { return LabelRect{0, 10, 10, static_cast<uint16_t>(10 + s - 1), 10, 0, 0}; };
    struct Case {
        int small_size, small_n, large_n, want_rc, want_kept;
    } cases[] = {
        {3, 10, 0, 8, 0},         // 3 pixels or smaller only: nothing
        {4, 10, 2, 0, 12},        // limit 3: both sizes kept
        {5, 70000, 2, 0, 2},      // too many of size 5 and more: limit 5
        {11, 65536, 0, 8, 0},     // 65536 kept at the limit of 10: too many
    };
    for (const Case& c : cases) {
        std::vector<LabelRect> v(static_cast<size_t>(c.small_n), box(c.small_size));
        for (int i = 0; i < c.large_n; ++i) v.push_back(box(40));
        LabelRect* kept = nullptr;
        uint16_t n = 0;
        EXPECT_EQ(doc_tablefigure_keep_large(v.data(), static_cast<int>(v.size()), &kept, &n), c.want_rc)
            << c.small_size << " x " << c.small_n;
        EXPECT_EQ(n, c.want_kept) << c.small_size << " x " << c.small_n;
        OCR_FREE(kept);
    }
}

TEST_F(TableFigure, SpecksOnlyGiveNothing) {
    ocrtest::DrawnPage p;
    p.dpi = 300;
    p.width = 400;
    p.height = 300;
    p.row_bytes = (p.width + 31) / 32 * 4;
    p.bits.assign(static_cast<size_t>(p.row_bytes) * p.height, 0);
    for (int y = 20; y < 280; y += 17)
        for (int x = 20; x < 380; x += 23) p.Fill(x, y, x + 2, y + 2);
    EXPECT_EQ(Run(p, 0, 0), 8);
    EXPECT_EQ(out_.block_count, 0);
    EXPECT_EQ(stop_, 0);
}

TEST_F(TableFigure, RuledLinesBecomeLineRegionsInPageCoordinates) {
    ocrtest::DrawnPage p = Text();
    const int y = p.height - 80;  // below the text, inside the region
    p.Fill(60, y, p.width - 60, y + 2);
    ASSERT_EQ(Run(p, 64, 200), 0);
    ASSERT_GE(out_.block_count, 1);
    bool found = false;
    for (int i = 0; i < out_.block_count; ++i) {
        const LayoutBlock& b = out_.blocks[i];
        EXPECT_NE(b.kind, kTableFigureTable);
        EXPECT_EQ(b.kind_byte, 3);
        EXPECT_EQ(b.cell, nullptr);
        if (b.kind == kTableFigureHorizontal && b.box.y1 == y + 200 && b.box.x1 == 60 + 64 &&
            b.box.x2 == p.width - 60 + 64)
            found = true;
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(out_.cells, nullptr);
}

TEST_F(TableFigure, CandidateAreaReachesTheTableExtraction) {
    // A large framed area is a candidate: without the table library loaded
    // the table extraction answers 0x20010, which ends the run with nothing
    // left allocated.
    ocrtest::DrawnPage p = Text();
    ryotest::Frame(p, 20, 20, p.width - 20, p.height - 20, 3);
    EXPECT_EQ(Run(p, 0, 0), 0x20010);
    EXPECT_EQ(out_.blocks, nullptr);
    EXPECT_EQ(out_.block_count, 0);
}

int StopNow() { return 0; }

TEST_F(TableFigure, StopRequestReleasesAndSucceeds) {
    ocrtest::DrawnPage p = Text();
    ryotest::Frame(p, 20, 20, p.width - 20, p.height - 20, 3);
    EXPECT_EQ(Run(p, 0, 0, StopNow), 0);
    EXPECT_EQ(stop_, 1);
    EXPECT_EQ(out_.blocks, nullptr);
}

TEST_F(TableFigure, TableCopiesShiftBoxesAndEndEachSequence) {
    OcrBox cell_boxes[2] = {{1, 2, 3, 4}, {0, 0, 0, 0}};
    TableRegionCell cells[2] = {};
    cells[0].box = {10, 10, 50, 30};
    cells[0].boxes = cell_boxes;
    cells[0].box_count = 2;
    cells[1].box = {0, 0, 0, 0};
    TableRegionLine lines[1] = {};
    lines[0].box = {10, 10, 90, 12};
    TableRegionCorner corners[1] = {};
    corners[0].box = {0, 0, 0, 0};
    corners[0].rects[0] = {5, 5, 6, 6};
    TableRegion t{};
    t.kind_word = 1;
    t.box = {10, 10, 90, 60};
    t.cells = cells;
    t.cell_count = 2;
    t.lines = lines;
    t.line_count = 1;
    t.corners = corners;
    t.corner_count = 1;

    OcrLayoutResult& r = out_;
    r.blocks = static_cast<LayoutBlock*>(OCR_CALLOC(1, sizeof(LayoutBlock)));
    r.cells = static_cast<LayoutCell*>(OCR_CALLOC(3, sizeof(LayoutCell)));
    r.ruled_lines = static_cast<LayoutRuledLine*>(OCR_CALLOC(2, sizeof(LayoutRuledLine)));
    r.figures = static_cast<LayoutFigure*>(OCR_CALLOC(2, sizeof(LayoutFigure)));
    uint16_t next = 0;
    ASSERT_EQ(tablefigure_copy_tables(&t, 1, 100, 1000, &r, &next), 0);
    r.block_count = next;
    ASSERT_EQ(next, 1);
    const LayoutBlock& b = r.blocks[0];
    EXPECT_EQ(b.kind, kTableFigureTable);
    EXPECT_EQ(b.box.x1, 110);
    EXPECT_EQ(b.box.y2, 1060);
    // Walk the sequences from the block without counts.
    int n = 0;
    for (const LayoutCell* c = b.cell; !table_cell_is_end(*c); ++c) ++n;
    EXPECT_EQ(n, 2);
    EXPECT_EQ(b.cell[0].box.x1, 110);
    EXPECT_NE(b.cell[0].boxes, cell_boxes);  // own storage
    EXPECT_EQ(b.cell[0].boxes[0].x1, 101);
    EXPECT_EQ(b.cell[0].boxes[0].y2, 1004);
    EXPECT_EQ(b.cell[0].boxes[1].x2, 0);  // all-zero box left as it is
    EXPECT_EQ(b.cell[1].box.x1, 0);
    EXPECT_EQ(cell_boxes[0].x1, 1);  // the source untouched
    EXPECT_EQ(b.ruled_line[0].box.x2, 190);
    EXPECT_TRUE(table_line_is_end(b.ruled_line[1]));
    EXPECT_EQ(b.figure[0].box.x1, 0);  // all-zero first box left as it is
    OcrBox first_rect;
    std::memcpy(&first_rect, b.figure[0].words, sizeof(first_rect));
    EXPECT_EQ(first_rect.y1, 1005);
    EXPECT_TRUE(table_corner_is_end(b.figure[1]));
    EXPECT_EQ(r.cell_count, 3);
    EXPECT_EQ(r.ruled_line_count, 2);
    EXPECT_EQ(r.figure_count, 2);
}

}  // namespace
