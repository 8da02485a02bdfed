// The table side's calls into the table library on ruled grids drawn with
// their truth known: the table set in region coordinates, the numbering of
// rows and columns, the table-region records in page coordinates with their
// image patch, and the fourth generation's linked and tagged cells. The
// engine is started with the tree's dictionaries, so the table library is
// the one installed beside it.
#include "ocr/base/CompanionModules.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/TableResult.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/StartedEngine.h"
#include "ocr/kkcall/CellTagging.h"
#include "ocr/kkcall/RowColumn.h"
#include "ocr/kkcall/TableExtraction.h"
#include "ocr/kkcall/TableRegion4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kDpi = 300;
constexpr int kThick = 3;

int X(uint32_t p) { return static_cast<int>(p & 0xFFFF); }
int Y(uint32_t p) { return static_cast<int>(p >> 16); }

// A white page with a ruled grid: vertical lines at xs, horizontal at ys,
// each kThick pixels wide and centred on its coordinate.
struct GridPage {
    ocrtest::DrawnPage page;
    std::vector<int> xs, ys;
    GridPage(int w, int h, std::vector<int> x, std::vector<int> y) : xs(std::move(x)), ys(std::move(y)) {
        page.width = w;
        page.height = h;
        page.dpi = kDpi;
        page.row_bytes = (w + 31) / 32 * 4;
        page.bits.assign(static_cast<size_t>(page.row_bytes) * h, 0);
        for (int yy : ys) page.Fill(xs.front() - 1, yy - 1, xs.back() + 1, yy + 1);
        for (int xx : xs) page.Fill(xx - 1, ys.front() - 1, xx + 1, ys.back() + 1);
    }
    const uint8_t* At(int x, int y) const { return page.bits.data() + static_cast<size_t>(y) * page.row_bytes + x / 8; }
    int PageWidth() const { return page.row_bytes * 8; }
    // A character-like blob in the middle of grid cell (r, c).
    void Blob(int r, int c) {
        const int cx = (xs[c] + xs[c + 1]) / 2, cy = (ys[r] + ys[r + 1]) / 2;
        page.Fill(cx - 12, cy - 15, cx + 12, cy + 15);
    }
};

class TableCall : public ocrtest::StartedEngine {
protected:
    void SetUp() override {
        ASSERT_EQ(started_, 0u);
        ASSERT_NE(tableocr_module, nullptr);
    }
};

// The interior of grid cell (r, c) as the grid was drawn, shifted by (dx, dy).
OcrBox Interior(const GridPage& g, int r, int c, int dx, int dy) {
    return {static_cast<uint16_t>(g.xs[c] + 2 - dx), static_cast<uint16_t>(g.ys[r] + 2 - dy),
            static_cast<uint16_t>(g.xs[c + 1] - 2 - dx), static_cast<uint16_t>(g.ys[r + 1] - 2 - dy)};
}

// The box within the library's tolerance of the interior (a few pixels at
// 300 dpi: the cells are the labelling of the reduced page).
::testing::AssertionResult Near(const OcrBox& got, const OcrBox& want, int tolerance = 6) {
    if (std::abs(got.x1 - want.x1) <= tolerance && std::abs(got.y1 - want.y1) <= tolerance &&
        std::abs(got.x2 - want.x2) <= tolerance && std::abs(got.y2 - want.y2) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got.x1 << "," << got.y1 << "," << got.x2 << "," << got.y2
                                         << " want " << want.x1 << "," << want.y1 << "," << want.x2 << "," << want.y2;
}

const OcrBox* FindCell(const KkTable& t, const OcrBox& want) {
    const auto* cells = static_cast<const KkCell*>(t.cells);
    for (int32_t i = 0; i < t.cell_count; ++i)
        if (Near(cells[i].box, want)) return &cells[i].box;
    return nullptr;
}

TEST_F(TableCall, ARuledGridComesBackAsOneTableInRegionCoordinates) {
    GridPage g(1200, 800, {100, 400, 700, 1000}, {100, 250, 400, 550});
    // The region starts inside a byte (x 53 lies in byte 6) and row 40.
    const int x0 = 48, y0 = 40, width = 1100, rows = 600;
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        KkTableSet set{};
        KkImagePatch patch{};
        ASSERT_EQ(kkcallsub_SEL_kkcall(g.At(x0, y0), g.PageWidth(), rows, width, kDpi, &set, mode, &patch, 1, 1), 0);
        ASSERT_EQ(set.table_count, 1);
        const KkTable& t = set.tables[0];
        EXPECT_EQ(set.total_cells, 9);
        EXPECT_EQ(t.cell_count, 9);
        EXPECT_EQ(t.frame_count, 1);
        EXPECT_EQ(set.total_hlines, t.hline_count);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_NE(FindCell(t, Interior(g, r, c, x0, y0)), nullptr) << r << "," << c;
        // Horizontal lines lie on their centre row, vertical on their column.
        ASSERT_GE(t.hline_count, 4);
        ASSERT_GE(t.vline_count, 4);
        for (int32_t i = 0; i < t.hline_count; ++i) {
            EXPECT_EQ(Y(t.hlines[i].start), Y(t.hlines[i].end));
            EXPECT_LE(X(t.hlines[i].end), width - 1);
        }
        for (int32_t i = 0; i < t.vline_count; ++i) EXPECT_EQ(X(t.vlines[i].start), X(t.vlines[i].end));
        EXPECT_TRUE(Near(t.box, {100 - x0 - 1, 100 - y0 - 1, 1000 - x0 + 1, 550 - y0 + 1}));
        EXPECT_EQ(t.source_index, 0);
        // The patch is the region as the library's working image holds it.
        EXPECT_EQ(patch.row_bytes, (width + 7) / 8);
        EXPECT_EQ(patch.rows, rows);
        ASSERT_NE(patch.pixels, nullptr);
        OCR_FREE(patch.pixels);
        kkcall_free_table_set(&set);
        EXPECT_EQ(set.tables, nullptr);
        EXPECT_EQ(set.total_cells, 0);
    }
}

// The bits of the last byte beyond the region's width reach the library
// white: the grid's right line, drawn just past the width inside that byte,
// is not seen, so the region holds no closed table.
TEST_F(TableCall, BitsBeyondTheRegionWidthAreWhite) {
    GridPage g(1200, 800, {100, 400, 700, 1003}, {100, 250, 400, 550});
    KkTableSet set{};
    const int width = 1001;  // the line covers x 1002 to 1004, in the byte of x 1000
    const int rc = kkcallsub_SEL_kkcall(g.At(0, 0), g.PageWidth(), 700, width, kDpi, &set, 1, nullptr, 1, 1);
    if (rc == 0) {
        for (int32_t t = 0; t < set.table_count; ++t)
            for (int32_t i = 0; i < set.tables[t].vline_count; ++i) EXPECT_LT(X(set.tables[t].vlines[i].start), 1000);
        kkcall_free_table_set(&set);
    } else {
        EXPECT_EQ(rc, 8);
    }
    // The same grid seen whole has its third column.
    ASSERT_EQ(kkcallsub_SEL_kkcall(g.At(0, 0), g.PageWidth(), 700, 1100, kDpi, &set, 1, nullptr, 1, 1), 0);
    EXPECT_EQ(set.total_cells, 9);
    kkcall_free_table_set(&set);
}

TEST_F(TableCall, AWhiteRegionOrAMissingLibraryGivesNoTable) {
    GridPage g(800, 600, {100, 400, 700}, {100, 300, 500});
    std::vector<uint8_t> white(static_cast<size_t>(g.page.row_bytes) * 600, 0);
    KkTableSet set{};
    KkImagePatch patch{};
    EXPECT_EQ(kkcallsub_SEL_kkcall(white.data(), g.PageWidth(), 600, 800, kDpi, &set, 1, &patch, 1, 1), 8);
    EXPECT_EQ(set.tables, nullptr);
    EXPECT_EQ(patch.pixels, nullptr);
    const plat::HMODULE kept = tableocr_module;
    tableocr_module = nullptr;
    EXPECT_EQ(kkcallsub_SEL_kkcall(g.At(0, 0), g.PageWidth(), 600, 800, kDpi, &set, 1, &patch, 1, 1), 0x20010);
    EXPECT_EQ(kkcall_extract_table(g.At(0, 0), g.PageWidth(), 600, 800, kDpi, &set), 0x20010);
    tableocr_module = kept;
    EXPECT_EQ(set.table_count, 0);
    EXPECT_EQ(patch.pixels, nullptr);
}

// yobl_ocr_table's extraction: the cells come numbered in row order.
TEST_F(TableCall, TheExtractedTableCarriesRowAndColumnNumbers) {
    GridPage g(1200, 800, {100, 400, 700, 1000}, {100, 250, 400, 550});
    KkTableSet set{};
    ASSERT_EQ(kkcall_extract_table(g.At(0, 0), g.PageWidth(), 700, 1100, kDpi, &set), 0);
    ASSERT_EQ(set.table_count, 1);
    ASSERT_EQ(set.total_cells, 9);
    const auto* cells = static_cast<const KkCell*>(set.tables[0].cells);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(cells[i].row, i / 3 + 1);
        EXPECT_EQ(cells[i].column, i % 3 + 1);
        EXPECT_TRUE(Near(cells[i].box, Interior(g, i / 3, i % 3, 0, 0)));
        EXPECT_EQ(cells[i].source_kind, 2);
    }
    TableCellRecord record{};
    ASSERT_EQ(kkcall_table_cells(set, &record), 0);
    ASSERT_EQ(record.cell_count, 9u);
    // Each cell has the horizontal lines above and below it and the
    // vertical lines on both sides.
    for (uint32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(record.cells[i].lines1_count, 2u) << i;
        EXPECT_EQ(record.cells[i].lines2_count, 2u) << i;
        EXPECT_EQ(record.cells[i].row, i / 3 + 1);
    }
    free_table_cells(&record);
    kkcall_free_table_set_copy(set);
}

// The first generation's numbering on a table built by hand: a cell
// spanning two rows is numbered in the upper row only, a cell no grid
// centre falls in is dropped.
TEST(RowColumn, CellsAreNumberedFromTheGridOfTheirLines) {
    const auto line = [](int x0, int y0, int x1, int y1) {
        return KkLine{static_cast<uint32_t>(x0 | y0 << 16), static_cast<uint32_t>(x1 | y1 << 16), 1, 0, 3.0f};
    };
    KkLine h[] = {line(0, 100, 300, 100)};
    KkLine v[] = {line(200, 0, 200, 200), line(100, 0, 100, 200)};  // out of order
    const OcrBox boxes[] = {{40, 40, 60, 60},  // hit by no centre once the tall cell follows
                            {0, 0, 100, 200},  {100, 0, 200, 100}, {200, 0, 300, 100},
                            {100, 100, 200, 200}, {200, 100, 300, 200}};
    auto* cells = static_cast<KkCell*>(OCR_CALLOC(6, sizeof(KkCell)));
    for (int i = 0; i < 6; ++i) cells[i].box = boxes[i];
    cells[0].boxes = static_cast<OcrBox*>(OCR_CALLOC(1, sizeof(OcrBox)));
    cells[0].box_count = 1;
    KkTable t{{0, 0, 300, 200}, 0, cells, 6, h, 1, v, 2, nullptr, 0};
    ASSERT_EQ(kkcall_number_cells(&t), 1);
    ASSERT_EQ(t.cell_count, 5);
    const auto* got = static_cast<const KkCell*>(t.cells);
    const int want[5][3] = {{1, 1, 1}, {2, 1, 2}, {3, 1, 3}, {4, 2, 1}, {5, 2, 2}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(got[i].box.x1, boxes[want[i][0]].x1) << i;
        EXPECT_EQ(got[i].box.y1, boxes[want[i][0]].y1) << i;
        EXPECT_EQ(got[i].row, want[i][1]) << i;
        EXPECT_EQ(got[i].column, want[i][2]) << i;
    }
    // Without inner lines the table is one position: its last cell holding
    // the centre is the only one kept.
    KkTable bare{{0, 0, 300, 200}, 0, t.cells, t.cell_count, nullptr, 0, nullptr, 0, nullptr, 0};
    ASSERT_EQ(kkcall_number_cells(&bare), 1);
    ASSERT_EQ(bare.cell_count, 1);
    EXPECT_EQ(static_cast<KkCell*>(bare.cells)[0].box.x1, 100);
    EXPECT_EQ(static_cast<KkCell*>(bare.cells)[0].row, 1);
    EXPECT_EQ(static_cast<KkCell*>(bare.cells)[0].column, 1);
    OCR_FREE(bare.cells);
    EXPECT_LT(compare_line_position(v[1], v[0]), 0);
    EXPECT_GT(compare_line_position(h[0], h[0]), 0);  // never equal
}

// A skewed page: the top row's right cell reaches above the top rule (laid
// level on its middle) into the border's band, and the rule under the row
// is broken in two pieces laid at their own middles, the right piece
// higher. Each sliver between them holds only cells of the next grid row,
// which number them with their row: numbered in the slivers, the top right
// cell was row 1 column 1 alone and every other cell a row too far down.
TEST(RowColumn, ASkewedRowIsNumberedAsOneRow) {
    const auto line = [](int x0, int y0, int x1, int y1) {
        return KkLine{static_cast<uint32_t>(x0 | y0 << 16), static_cast<uint32_t>(x1 | y1 << 16), 1, 0, 3.0f};
    };
    KkLine h[] = {line(0, 6, 300, 6), line(0, 104, 100, 104), line(100, 96, 300, 96)};
    KkLine v[] = {line(100, 0, 100, 200), line(200, 0, 200, 200)};
    const OcrBox boxes[] = {{200, 2, 300, 94},   {0, 8, 100, 102},    {100, 6, 200, 98},
                            {200, 96, 300, 200}, {100, 98, 200, 200}, {0, 106, 100, 200}};
    auto* cells = static_cast<KkCell*>(OCR_CALLOC(6, sizeof(KkCell)));
    for (int i = 0; i < 6; ++i) cells[i].box = boxes[i];
    KkTable t{{0, 0, 300, 200}, 0, cells, 6, h, 3, v, 2, nullptr, 0};
    ASSERT_EQ(kkcall_number_cells(&t), 1);
    ASSERT_EQ(t.cell_count, 6);
    const auto* got = static_cast<const KkCell*>(t.cells);
    const int want[6] = {1, 2, 0, 5, 4, 3};  // the boxes in numbering order
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(got[i].box.x1, boxes[want[i]].x1) << i;
        EXPECT_EQ(got[i].box.y1, boxes[want[i]].y1) << i;
        EXPECT_EQ(got[i].row, i / 3 + 1) << i;
        EXPECT_EQ(got[i].column, i % 3 + 1) << i;
    }
    OCR_FREE(t.cells);
}

// The layout flow's records: page coordinates, the region cut to the page,
// the patch appended at its byte column and row.
TEST_F(TableCall, TableRegionsComeInPageCoordinatesWithTheirPatch) {
    GridPage g(1200, 800, {100, 400, 700, 1000}, {100, 250, 400, 550});
    TableResultList list;
    table_result_init(&list);
    uint32_t n = 7;
    TableRegion* records = nullptr;
    const uint32_t tl = 53u | 60u << 16, br = 5000u | 5000u << 16;  // far corner past the page
    ASSERT_EQ(kkcall_table_region(g.page.bits.data(), g.page.row_bytes, g.page.height, kDpi, tl, br, &n, &records, 1,
                                  16, 4, &list, 1u | 1u << 16),
              0);
    ASSERT_EQ(n, 1u);
    const TableRegion& r = records[0];
    // Its cells cover less than 64 % of the region (the rest of the page).
    EXPECT_EQ(r.kind_word & 0xFFFF, 2u);
    EXPECT_EQ(r.word4, 0u);
    ASSERT_EQ(r.cell_count, 9u);
    for (int i = 0; i < 9; ++i) {
        bool found = false;
        for (uint32_t c = 0; c < r.cell_count && !found; ++c) found = Near(r.cells[c].box, Interior(g, i / 3, i % 3, 0, 0));
        EXPECT_TRUE(found) << i;
    }
    EXPECT_EQ(r.corner_count, 1u);
    EXPECT_TRUE(Near(r.box, {99, 99, 1001, 551}));
    EXPECT_GE(r.line_count, 8u);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.items[0].x_offset, 53 / 8 + 16 / 8);
    EXPECT_EQ(list.items[0].y_offset, 60 + 4);
    EXPECT_EQ(list.items[0].height, 800 - 60);
    free_table_regions(n, records);
    table_result_free(&list);
}

// A region that is one frame holding nothing else is no table: kind 0,
// class 15, no arrays. Without the post filter it stays a table.
TEST_F(TableCall, ARegionThatIsOneFrameIsNoTable) {
    GridPage g(800, 600, {60, 740}, {60, 540});
    for (uint32_t filter : {1u, 0u}) {
        SCOPED_TRACE(filter);
        uint32_t n = 0;
        TableRegion* records = nullptr;
        ASSERT_EQ(kkcall_table_region(g.page.bits.data(), g.page.row_bytes, 600, kDpi, 40u | 40u << 16,
                                      760u | 560u << 16, &n, &records, filter, 0, 0, nullptr, 1u | 1u << 16),
                  0);
        ASSERT_EQ(n, 1u);
        if (filter) {
            EXPECT_EQ(records[0].kind_word & 0xFFFF, 0u);
            EXPECT_EQ(records[0].word4, 15u);
            EXPECT_EQ(records[0].cells, nullptr);
            EXPECT_EQ(records[0].lines, nullptr);
            EXPECT_EQ(records[0].corners, nullptr);
        } else {
            EXPECT_EQ(records[0].kind_word & 0xFFFF, 1u);
            EXPECT_EQ(records[0].cell_count, 1u);
        }
        free_table_regions(n, records);
    }
}

// The fourth generation: cells linked to their lines by running numbers,
// tagged, and numbered; the blank cells under a filled header row get it
// as their column head, those right of a filled first column their row head.
TEST_F(TableCall, FourthGenerationCellsAreLinkedTaggedAndNumbered) {
    GridPage g(1200, 800, {100, 400, 700, 1000}, {100, 250, 400, 550});
    for (int c = 0; c < 3; ++c) g.Blob(0, c);
    for (int r = 1; r < 3; ++r) g.Blob(r, 0);
    uint32_t n = 0;
    TableRegion4* records = nullptr;
    ASSERT_EQ(kkcall_table_region4(g.page.bits.data(), g.page.row_bytes, 800, kDpi, 0u, 1199u | 799u << 16, &n,
                                   &records, 1, 0, 0, nullptr),
              0);
    ASSERT_EQ(n, 1u);
    const TableRegion4& t = records[0];
    ASSERT_EQ(t.cell_count, 9u);
    const auto at = [&](int r, int c) -> const LinkedCell* {
        for (uint32_t i = 0; i < t.cell_count; ++i)
            if (Near(t.cells[i].box, Interior(g, r, c, 0, 0))) return &t.cells[i];
        return nullptr;
    };
    const auto number = [&](const LinkedCell* cell) { return static_cast<int32_t>(cell - t.cells) + 1; };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const LinkedCell* cell = at(r, c);
            ASSERT_NE(cell, nullptr) << r << "," << c;
            SCOPED_TRACE(::testing::Message() << r << "," << c);
            EXPECT_EQ(cell->row, r + 1);
            EXPECT_EQ(cell->column, c + 1);
            for (uintptr_t link : cell->links) {
                EXPECT_GE(link, 1u);
                EXPECT_LE(link, t.line_count);
            }
            const bool filled = r == 0 || c == 0;
            EXPECT_EQ(cell->type, filled ? 3 : 0);
            if (filled) continue;
            EXPECT_EQ(cell->column_heads[0], number(at(0, c)));
            EXPECT_EQ(cell->column_heads[1], 0);
            EXPECT_EQ(cell->row_heads[0], number(at(r, 0)));
            EXPECT_EQ(cell->row_heads[1], 0);
        }
    free_table_regions4(n, records);
}

// Cell tagging's limits: 5999 cells pass, 6000 are refused unchanged, and
// so is a record without cells whose first frame is a closed table area.
TEST(CellTagging, RefusesRecordsOverItsLimits) {
    std::vector<LinkedCell> cells(6000);
    for (LinkedCell& c : cells) c.row = -1;  // slots without a cell: nothing to tag
    cells[0].row = 5;
    cells[0].box = {0, 0, 9, 9};
    cells[0].type = 1;
    KkFrame frame{};
    TableRegion4 r{1, 0, {}, 0, cells.data(), 6000, nullptr, 0, &frame, 1};
    std::vector<uint8_t> page(16 * 16, 0);
    EXPECT_EQ(cell_tagging(page.data(), 128, 16, 1, &r), 14);
    EXPECT_EQ(cells[0].row, 5);
    r.cell_count = 5999;
    EXPECT_EQ(cell_tagging(page.data(), 128, 16, 1, &r), 0);
    EXPECT_EQ(cells[0].type, 0);
    TableRegion4 empty{1, 0, {}, 0, nullptr, 0, nullptr, 0, &frame, 1};
    EXPECT_EQ(cell_tagging(page.data(), 128, 16, 1, &empty), 14);
    frame.kind = 1;
    EXPECT_EQ(cell_tagging(page.data(), 128, 16, 1, &empty), 0);
}

// The window cut of the tagging: any start bit, the bits past the width
// clear, bad rectangles refused.
TEST(BitWindow, CutsARectangleAtAnyBit) {
    std::vector<uint8_t> page(4 * 3, 0);
    page[4 + 1] = 0xFF;  // row 1, x 8..15
    page[4 + 2] = 0x80;  // row 1, x 16
    uint8_t* out = nullptr;
    int bytes = 0, rows = 0;
    ASSERT_EQ(bitimage_cut_window(page.data(), 4, 3, 11, 1, 20, 2, &out, &bytes, &rows), 0);
    EXPECT_EQ(bytes, 2);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(out[0], 0xFC);  // x 11..15 and 16
    EXPECT_EQ(out[1], 0x00);
    EXPECT_EQ(out[2] | out[3], 0);
    OCR_FREE(out);
    EXPECT_EQ(bitimage_cut_window(page.data(), 4, 3, 5, 0, 40, 1, &out, &bytes, &rows), 9);
    EXPECT_EQ(bitimage_cut_window(page.data(), 4, 3, 5, 2, 6, 1, &out, &bytes, &rows), 9);
    EXPECT_EQ(bitimage_cut_window(nullptr, 4, 3, 0, 0, 1, 1, &out, &bytes, &rows), 2);
    EXPECT_EQ(out, nullptr);
}

}  // namespace

namespace {

extern "C" uint32_t yobl_ocr_table(OcrBitImage, uint32_t, uint32_t, const uint16_t*, OcrProgressFn, OcrTextCounts*);
extern "C" uint32_t yobl_ocr_result(OcrResultSet*);

char Ascii(uint16_t c) {
    if (c >= 0x8260 && c <= 0x8279) return static_cast<char>('A' + (c - 0x8260));
    if (c >= 0x824F && c <= 0x8258) return static_cast<char>('0' + (c - 0x824F));
    return c < 0x80 ? static_cast<char>(c) : '#';
}

// The text of each cell of yobl_ocr_table's one result by its row and
// column (characters of words only, a full-width space left out).
std::map<std::pair<int, int>, std::string> TableExportText(const OcrBitImage& image) {
    std::map<std::pair<int, int>, std::string> text;
    OcrTextCounts counts{};
    EXPECT_EQ(yobl_ocr_table(image, 0, 0x00010380, nullptr, nullptr, &counts), 0u);
    std::vector<OcrCharResult> chars(1024);
    std::vector<OcrLineResult> lines(64);
    std::vector<OcrTextMark> marks(256);
    OcrResultSet set{nullptr, 0, chars.data(), 1024, lines.data(), 64, marks.data(), 256};
    EXPECT_EQ(yobl_ocr_result(&set), 0u);
    for (uint32_t l = 0; l < set.line_count; ++l) {
        const OcrLineResult& line = lines[l];
        if (line.cell_word_a == 0xFFFF || !line.char_link) continue;
        const auto* c = reinterpret_cast<const OcrCharResult*>(line.char_link);
        std::string& s = text[{line.cell_word_a, line.cell_word_b}];
        for (; c < chars.data() + set.char_count && c->candidates[0].code != 11 && c->candidates[0].code != 0xFFFE; ++c)
            if (c->candidates[0].code > 0x20 && c->candidates[0].code != 0x8140) s += Ascii(c->candidates[0].code);
    }
    return text;
}

// yobl_ocr_table on a drawn table of two rows and two columns of words, its
// frame's corners square or rounded: one result whose lines carry each
// cell's row and column and whose characters are the cell's text. At a
// rounded corner the library cuts the corner's patch off the cell; it is
// not the cell's text (read alone, the cell gave the arc without its word).
TEST_F(TableCall, TheTableExportReadsTheTextOfEachCell) {
    const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR "/DejaVuSans.ttf"));
    ASSERT_TRUE(drawer.ok());
    for (const int radius : {0, 40}) {
        SCOPED_TRACE(radius ? "rounded corners" : "square corners");
        ocrtest::DrawnPage page = drawer.Draw({U"NAME      42", U"CODE      7"}, 12, kDpi, false);
        const auto& l0 = page.lines[0];
        const auto& l1 = page.lines[1];
        const int left = std::min(l0.x1, l1.x1) - 50, right = std::max(l0.x2, l1.x2) + 50;
        const int mid_x = (page.chars[0][3].x2 + page.chars[0][4].x1) / 2;
        const int top = l0.y1 - 50, mid_y = (l0.y2 + l1.y1) / 2, bottom = l1.y2 + 50;
        // The frame's sides stop short of the corners by the radius, and a
        // quarter circle 3 pixels thick joins them.
        page.Fill(left + radius, top - 1, right - radius, top + 1);
        page.Fill(left + radius, bottom - 1, right - radius, bottom + 1);
        page.Fill(left - 1, top + radius, left + 1, bottom - radius);
        page.Fill(right - 1, top + radius, right + 1, bottom - radius);
        page.Fill(left, mid_y - 1, right, mid_y + 1);
        page.Fill(mid_x - 1, top, mid_x + 1, bottom);
        for (int dy = -radius; radius && dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
                if (d < radius - 1.5 || d > radius + 1.5) continue;
                const int x = dx < 0 ? left + radius + dx : right - radius + dx;
                const int y = dy < 0 ? top + radius + dy : bottom - radius + dy;
                if ((dx < 0) == (x < left + radius) && (dy < 0) == (y < top + radius) && dx != 0 && dy != 0)
                    page.Fill(x, y, x, y);
            }
        const std::map<std::pair<int, int>, std::string> text = TableExportText(page.Image());
        const std::map<std::pair<int, int>, std::string> truth{
            {{1, 1}, "NAME"}, {{1, 2}, "42"}, {{2, 1}, "CODE"}, {{2, 2}, "7"}};
        ASSERT_EQ(text.size(), truth.size());
        for (const auto& [cell, want] : truth) {
            SCOPED_TRACE(::testing::Message() << cell.first << "," << cell.second);
            const std::string& got = text.at(cell);
            int same = 0;
            for (size_t i = 0; i < got.size() && i < want.size(); ++i) same += got[i] == want[i];
            // A face the dictionaries were made from: at most one slip a cell.
            EXPECT_GE(same + 1, static_cast<int>(want.size())) << got;
        }
    }
}

}  // namespace

namespace {

KkCell* Cells(std::initializer_list<OcrBox> boxes) {
    auto* cells = static_cast<KkCell*>(OCR_CALLOC(boxes.size(), sizeof(KkCell)));
    size_t i = 0;
    for (const OcrBox& b : boxes) {
        cells[i].box = b;
        cells[i].boxes = static_cast<OcrBox*>(OCR_CALLOC(1, sizeof(OcrBox)));
        cells[i++].box_count = 1;
    }
    return cells;
}
template <typename T>
T* One(const T& v) {
    auto* p = static_cast<T*>(OCR_CALLOC(1, sizeof(T)));
    *p = v;
    return p;
}

// A table inside another's box is merged into it behind the outer table's
// own records; a cell holding another cell is removed, of two equal cells
// one stays.
TEST(TableCleaning, NestedTablesMergeAndContainingCellsGo) {
    KkTableSet set{};
    set.tables = static_cast<KkTable*>(OCR_CALLOC(3, sizeof(KkTable)));
    set.table_count = 3;
    const KkLine inner_line{10 | 30u << 16, 50 | 30u << 16, 1, 0, 2.0f};
    const KkLine outer_line{0 | 60u << 16, 100 | 60u << 16, 1, 0, 2.0f};
    set.tables[0] = {{10, 10, 50, 50}, 0, Cells({{10, 10, 50, 29}, {10, 31, 50, 50}}), 2, One(inner_line), 1,
                     nullptr, 0, One(KkFrame{{10, 10, 50, 50}, {}, 0, 0, 0, 0}), 1};
    set.tables[1] = {{0, 0, 100, 100}, 1, Cells({{0, 0, 100, 59}, {0, 61, 100, 100}}), 2, One(outer_line), 1,
                     nullptr, 0, One(KkFrame{{0, 0, 100, 100}, {}, 0, 0, 0, 0}), 1};
    set.tables[2] = {{200, 0, 300, 100}, 2, Cells({{200, 0, 300, 100}, {200, 0, 300, 100}}), 2, nullptr, 0,
                     nullptr, 0, nullptr, 0};
    ASSERT_TRUE(kkcall_merge_nested_tables(&set));
    ASSERT_EQ(set.table_count, 2);
    const KkTable& outer = set.tables[0];
    EXPECT_EQ(outer.source_index, 1);
    ASSERT_EQ(outer.cell_count, 4);
    EXPECT_EQ(static_cast<KkCell*>(outer.cells)[2].box.y2, 29);  // the inner table's cells behind
    ASSERT_EQ(outer.hline_count, 2);
    EXPECT_EQ(outer.hlines[1].start, inner_line.start);
    EXPECT_EQ(outer.frame_count, 2);
    // The outer table's upper cell holds both inner cells: it goes.
    ASSERT_TRUE(kkcall_remove_containing_cells(&set.tables[0]));
    EXPECT_EQ(set.tables[0].cell_count, 3);
    EXPECT_EQ(static_cast<KkCell*>(set.tables[0].cells)[0].box.y1, 61);
    ASSERT_TRUE(kkcall_remove_containing_cells(&set.tables[1]));
    EXPECT_EQ(set.tables[1].cell_count, 1);
    kkcall_free_table_set(&set);
}

// The tables made from the frames of one library table are joined into the
// first (cells, lines and frames behind its own, the box their union) only
// when all their ruled lines are dotted or dashed (kinds 1 and 7) and there
// are at least four; a table of another library table stays as it is.
TEST(TableCleaning, TheFramesOfADottedTableJoinIntoOne) {
    const auto line = [](int x0, int y0, int x1, int y1, uint16_t kind) {
        return KkLine{static_cast<uint32_t>(x0 | y0 << 16), static_cast<uint32_t>(x1 | y1 << 16), kind, 0, 2.0f};
    };
    const auto lines = [](std::initializer_list<KkLine> l) {
        auto* p = static_cast<KkLine*>(OCR_CALLOC(l.size(), sizeof(KkLine)));
        std::copy(l.begin(), l.end(), p);
        return p;
    };
    struct Case {
        const char* name;
        uint16_t left_kind, right_kind;
        bool right_vertical;  // the right frame's vertical line given
        int tables;           // after joining
    } const cases[] = {
        {"dotted", 1, 1, true, 2},
        {"dashed", 7, 7, true, 2},
        {"dotted and dashed", 1, 7, true, 2},
        {"solid", 0, 0, true, 3},
        {"one solid line", 7, 0, true, 3},
        {"three lines", 7, 7, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KkTableSet set{};
        set.tables = static_cast<KkTable*>(OCR_CALLOC(3, sizeof(KkTable)));
        set.table_count = 3;
        set.tables[0] = {{0, 0, 100, 100}, 0, Cells({{0, 0, 100, 100}}), 1,
                         lines({line(0, 50, 100, 50, c.left_kind)}), 1, lines({line(50, 0, 50, 100, c.left_kind)}), 1,
                         One(KkFrame{{0, 0, 100, 100}, {}, 0, 0, 0, 0}), 1};
        set.tables[1] = {{100, 20, 200, 120}, 0, Cells({{100, 20, 200, 120}}), 1,
                         lines({line(100, 70, 200, 70, c.right_kind)}), 1,
                         c.right_vertical ? lines({line(150, 20, 150, 120, c.right_kind)}) : nullptr,
                         c.right_vertical ? 1 : 0, One(KkFrame{{100, 20, 200, 120}, {}, 0, 0, 0, 0}), 1};
        set.tables[2] = {{300, 0, 400, 100}, 1, Cells({{300, 0, 400, 100}}), 1,
                         lines({line(300, 50, 400, 50, 1)}), 1, lines({line(350, 0, 350, 100, 1)}), 1,
                         One(KkFrame{{300, 0, 400, 100}, {}, 0, 0, 0, 0}), 1};
        ASSERT_TRUE(kkcall_join_dotted_frames(&set));
        ASSERT_EQ(set.table_count, c.tables);
        EXPECT_EQ(set.tables[c.tables - 1].source_index, 1);
        EXPECT_EQ(set.tables[c.tables - 1].box.x1, 300);
        const KkTable& t = set.tables[0];
        if (c.tables == 2) {
            EXPECT_TRUE(t.box.x1 == 0 && t.box.y1 == 0 && t.box.x2 == 200 && t.box.y2 == 120);
            ASSERT_EQ(t.cell_count, 2);
            EXPECT_EQ(static_cast<KkCell*>(t.cells)[1].box.x1, 100);
            ASSERT_EQ(t.hline_count, 2);
            EXPECT_EQ(t.hlines[1].start, line(100, 70, 200, 70, 0).start);
            EXPECT_EQ(t.vline_count, 2);
            ASSERT_EQ(t.frame_count, 2);
            EXPECT_EQ(t.frames[1].box.x1, 100);
        } else {
            EXPECT_TRUE(t.box.x1 == 0 && t.box.x2 == 100 && t.cell_count == 1 && t.frame_count == 1);
        }
        kkcall_free_table_set(&set);
    }
}

}  // namespace

namespace {

// A blank cell under a filled header spanning two columns gets it through
// the spanning search, the header having cells below it on both its sides.
TEST(CellTagging, AHeaderOverTwoColumnsHeadsBoth) {
    ocrtest::DrawnPage page;
    page.width = 256;
    page.height = 128;
    page.row_bytes = 32;
    page.bits.assign(32 * 128, 0);
    page.Fill(80, 15, 120, 35);  // the header's text
    LinkedCell cells[3] = {};
    const OcrBox boxes[3] = {{0, 0, 200, 50}, {0, 50, 100, 100}, {100, 50, 200, 100}};
    const uintptr_t links[3][4] = {{1, 4, 3, 5}, {1, 5, 2, 6}, {2, 5, 3, 6}};
    for (int i = 0; i < 3; ++i) {
        cells[i].box = boxes[i];
        for (int k = 0; k < 4; ++k) cells[i].links[k] = links[i][k];
        cells[i].type = 0;  // the library's kind: not empty
    }
    TableRegion4 r{1, 0, {0, 0, 200, 100}, 0, cells, 3, nullptr, 0, nullptr, 0};
    ASSERT_EQ(cell_tagging(page.bits.data(), 256, 128, 1, &r), 0);
    EXPECT_EQ(cells[0].type, 3);
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cells[i].type, 0);
        EXPECT_EQ(cells[i].column_heads[0], 1);  // running number of the header
        EXPECT_EQ(cells[i].column_heads[1], 0);
        EXPECT_EQ(cells[i].row_heads[0], 0);
    }
    // The provisional numbers: the low halves of the top and left lines.
    EXPECT_EQ(cells[1].row, 5);
    EXPECT_EQ(cells[1].column, 1);
}

}  // namespace
