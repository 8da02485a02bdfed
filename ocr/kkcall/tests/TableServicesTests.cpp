// The table side's cell-map list, region records, unique lists and the
// colour extraction's conversion of one library table.
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/LayoutResult.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/kkcall/ColorTableExtract.h"
#include "ocr/kkcall/ColorTableLists.h"
#include "ocr/tableocr/TableRecords.h"
#include "ocr/base/TableRegion.h"
#include "ocr/base/TableResult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

TEST(TableResultList, AppendsCopiesOfCellMaps) {
    TableResultList list;
    table_result_init(&list);
    uint8_t map[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(kkcall_append_cells(&list, map, 3, 2, 8, 16), 1);
    ASSERT_EQ(kkcall_append_cells(&list, map, 1, 1, 0, 0), 1);
    map[0] = 9;
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.items[0].cell_map[0], 1);
    EXPECT_EQ(list.items[0].cell_map[5], 6);
    EXPECT_EQ(list.items[0].x_offset, 8);
    EXPECT_EQ(list.items[0].y_offset, 16);
    EXPECT_EQ(list.items[1].width, 1);
    table_result_free(&list);
    EXPECT_EQ(list.items, nullptr);
    EXPECT_EQ(kkcall_alloc_block(0), nullptr);
    void* block = kkcall_alloc_block(12);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(block)[11], 0);
    kkcall_free_block(block);
}

// The table-region record is the page copy with the cell maps pasted in
// list order (a later map over an earlier one, cut at the page's edges) and
// the page's image words; the page itself stays as it was. No record for
// an empty list.
TEST(TableResultList, RegionRecordPastesTheCellMapsIntoAPageCopy) {
    std::vector<uint8_t> page(4 * 3, 0x11);  // 4 row bytes, 3 rows
    const OcrBitImage image{300u | 4u << 16, 3, page.data(), 0, 31u | 2u << 16, nullptr, 0};
    TableResultList list;
    table_result_init(&list);
    EXPECT_EQ(kkcall_make_region_record(&list, image), nullptr);
    const uint8_t first[4] = {0xA1, 0xA2, 0xA3, 0xA4};  // 2 bytes x 2 rows at byte 1, row 0
    const uint8_t second[6] = {0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6};  // 3 x 2 at byte 2, row 2: cut at both edges
    ASSERT_EQ(kkcall_append_cells(&list, first, 2, 2, 1, 0), 1);
    ASSERT_EQ(kkcall_append_cells(&list, second, 3, 2, 2, 2), 1);
    LayoutTableRecord* record = kkcall_make_region_record(&list, image);
    table_result_free(&list);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->resolution_rowbytes, image.resolution_rowbytes);
    EXPECT_EQ(record->rows, 3u);
    EXPECT_EQ(record->region_start | record->region_end | record->exclusion_count, 0u);
    const auto* got = static_cast<const uint8_t*>(record->buffer);
    const std::vector<uint8_t> want{0x11, 0xA1, 0xA2, 0x11,  //
                                    0x11, 0xA3, 0xA4, 0x11,  //
                                    0x11, 0x11, 0xB1, 0xB2};
    EXPECT_EQ(std::vector<uint8_t>(got, got + 12), want);
    EXPECT_EQ(page, std::vector<uint8_t>(12, 0x11));
    OCR_FREE(record->buffer);
    OCR_FREE(record);
}

TEST(TableRegions, ReleaseEverythingTheyHold) {
    auto* regions = static_cast<TableRegion*>(OCR_CALLOC(2, sizeof(TableRegion)));
    regions[0].cells = static_cast<TableRegionCell*>(OCR_CALLOC(2, sizeof(TableRegionCell)));
    regions[0].cell_count = 2;
    regions[0].cells[1].boxes = static_cast<OcrBox*>(OCR_CALLOC(3, sizeof(OcrBox)));
    regions[0].cells[1].box_count = 3;
    regions[1].lines = static_cast<TableRegionLine*>(OCR_CALLOC(1, sizeof(TableRegionLine)));
    regions[1].corners = static_cast<TableRegionCorner*>(OCR_CALLOC(1, sizeof(TableRegionCorner)));
    free_table_regions(2, regions);
    free_table_regions(0, nullptr);
}

TEST(ColourTableLists, EachEntryOnce) {
    DocBlock** tables = nullptr;
    uint32_t n = 0;
    DocBlock a{}, b{};
    EXPECT_EQ(kkcall_color_add_table_unique(&tables, &n, &a), 1);
    EXPECT_EQ(kkcall_color_add_table_unique(&tables, &n, &b), 1);
    EXPECT_EQ(kkcall_color_add_table_unique(&tables, &n, &a), 1);
    EXPECT_EQ(kkcall_color_add_table_unique(&tables, &n, nullptr), 1);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(tables[1], &b);
    OCR_FREE(tables);
    DocRuledLine line{};
    DocCell cell{};
    EXPECT_EQ(kkcall_color_add_cell_unique(&line, &cell), 1);
    EXPECT_EQ(kkcall_color_add_cell_unique(&line, &cell), 1);
    EXPECT_EQ(line.cell_count, 1u);
    OCR_FREE(line.cells);
}

}  // namespace

namespace {

HyouLine Line(int x1, int y1, int x2, int y2) { return HyouLine{{uint16_t(x1), uint16_t(y1), uint16_t(x2), uint16_t(y2)}, 1, 2.0f}; }

}  // namespace

// A cell whose library links name its right and bottom lines first gets
// them ordered by position; a frame takes the lines crossing it and those
// touching it one pixel beyond its edge, not two.
TEST(ColourTableConversion, OrdersTheCellsLinesAndGathersTheFramesLines) {
    HyouLine h[] = {Line(100, 100, 300, 100), Line(100, 200, 300, 200), Line(100, 150, 300, 150),
                    Line(100, 400, 300, 400)};
    HyouLine v[] = {Line(300, 100, 300, 200), Line(100, 100, 100, 200), Line(301, 120, 301, 180),
                    Line(302, 120, 302, 180)};
    HYOUCell cell{{102, 102, 298, 198}, 0, 0, nullptr, 0, 5, {0, 1, 1, 0}};
    CellArea frame{};
    frame.box = {100, 100, 300, 200};
    const uint16_t corners[16] = {100, 100, 300, 100, 300, 100, 300, 200, 100, 200, 300, 200, 100, 100, 100, 200};
    std::copy(std::begin(corners), std::end(corners), frame.corners);
    frame.lines[0] = 0, frame.lines[1] = 1, frame.lines[2] = 1, frame.lines[3] = 0;  // top, bottom, left, right
    frame.words[0] = 0x1234A5F0u;  // corner bits in both bytes of the low half
    frame.words[1] = 1;
    frame.meanThickness = 2.5f;
    HYOU table{&cell, 1, h, 4, v, 4, &frame, 1};
    ColorTableExtraction set{};
    set.tables = static_cast<ColorTableResult*>(OCR_CALLOC(1, sizeof(ColorTableResult)));
    set.count = 1;
    ASSERT_TRUE(color_table_extract_impl::convert_table(table, 3, &set.tables[0]));
    const ColorTableResult& t = set.tables[0];
    EXPECT_EQ(t.region, 3u);
    ASSERT_EQ(t.node_count, 2u);
    EXPECT_EQ(t.nodes[1]->flags, 0x80000000u);
    const DocNode* c = t.nodes[0];
    EXPECT_EQ(c->flags, 5u);
    EXPECT_EQ(c->border_left, t.lines2[1]);
    EXPECT_EQ(c->border_right, t.lines2[0]);
    EXPECT_EQ(c->border_top, t.lines1[0]);
    EXPECT_EQ(c->border_bottom, t.lines1[1]);
    ASSERT_EQ(t.cell_count, 1u);
    const DocCell* f = t.cells[0];
    EXPECT_EQ(f->border_top, t.lines1[0]);
    EXPECT_EQ(f->border_left, t.lines2[1]);
    EXPECT_EQ(f->flags, 1u);
    EXPECT_FLOAT_EQ(f->frame_weight, 2.5f);
    EXPECT_EQ(f->corner_flags, 0xA5F0u);
    EXPECT_EQ(f->corner_value, 0x1234u);
    ASSERT_EQ(f->node_count, 1u);
    EXPECT_EQ(f->nodes[0], c);
    EXPECT_EQ(c->frame, f);
    EXPECT_EQ(t.nodes[1]->frame, nullptr);  // the end marker lies in no frame
    // Its four sides, the crossing line and the one at x1 + 1; not the one
    // at x1 + 2 nor the line far below.
    const std::vector<const DocRuledLine*> lines(f->cell_lines, f->cell_lines + f->cell_line_count);
    EXPECT_EQ(lines.size(), 6u);
    for (const DocRuledLine* l : {t.lines1[2], t.lines2[2]}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), l), lines.end());
        ASSERT_EQ(l->cell_count, 1u);
        EXPECT_EQ(l->cells[0], f);
    }
    for (const DocRuledLine* l : {t.lines1[3], t.lines2[3]}) {
        EXPECT_EQ(std::find(lines.begin(), lines.end(), l), lines.end());
        EXPECT_EQ(l->cell_count, 0u);
    }
    EXPECT_EQ(t.corner1, 100u | 100u << 16);
    EXPECT_EQ(t.corner2, 300u | 200u << 16);
    kkcall_color_free_tables(&set);
    EXPECT_EQ(set.tables, nullptr);
}

namespace {

// Two frames side by side over one row of cells, each cell with a content
// box: each cell is the frame's that holds it, and the frame a cell names
// holds it.
HYOU TwoFrames(HYOUCell (&cells)[3], HyouLine (&h)[2], HyouLine (&v)[3], CellArea (&frames)[2], HyouBox& content) {
    h[0] = Line(100, 100, 500, 100), h[1] = Line(100, 200, 500, 200);
    v[0] = Line(100, 100, 100, 200), v[1] = Line(300, 100, 300, 200), v[2] = Line(500, 100, 500, 200);
    content = {120, 120, 140, 140};
    cells[0] = HYOUCell{{102, 102, 198, 198}, 0, 0, &content, 1, 0, {0, 0, 1, 1}};
    cells[1] = HYOUCell{{202, 102, 298, 198}, 0, 0, &content, 1, 0, {0, 0, 1, 1}};
    cells[2] = HYOUCell{{302, 102, 498, 198}, 0, 0, &content, 1, 0, {1, 0, 2, 1}};
    for (int f = 0; f < 2; ++f) {
        const uint16_t x0 = f ? 300 : 100, x1 = f ? 500 : 300;
        frames[f] = CellArea{};
        frames[f].box = {x0, 100, x1, 200};
        const uint16_t corners[16] = {x0, 100, x1, 100, x1, 100, x1, 200, x0, 200, x1, 200, x0, 100, x0, 200};
        std::copy(std::begin(corners), std::end(corners), frames[f].corners);
        frames[f].lines[0] = 0, frames[f].lines[1] = 1, frames[f].lines[2] = f, frames[f].lines[3] = f + 1;
    }
    return HYOU{cells, 3, h, 2, v, 3, frames, 2};
}

}  // namespace

TEST(ColourTableConversion, EachCellBelongsToTheFrameThatHoldsIt) {
    HYOUCell cells[3];
    HyouLine h[2], v[3];
    CellArea frames[2];
    HyouBox content{};
    const HYOU table = TwoFrames(cells, h, v, frames, content);
    ColorTableExtraction set{};
    set.tables = static_cast<ColorTableResult*>(OCR_CALLOC(1, sizeof(ColorTableResult)));
    set.count = 1;
    ASSERT_TRUE(color_table_extract_impl::convert_table(table, 0, &set.tables[0]));
    const ColorTableResult& t = set.tables[0];
    ASSERT_EQ(t.node_count, 4u);
    ASSERT_EQ(t.cell_count, 2u);
    for (uint32_t i = 0; i < 3; ++i) {
        const DocCell* expected = t.cells[i < 2 ? 0 : 1];
        EXPECT_EQ(t.nodes[i]->frame, expected) << i;
        EXPECT_NE(std::find(expected->nodes, expected->nodes + expected->node_count, t.nodes[i]),
                  expected->nodes + expected->node_count)
            << i;
    }
    EXPECT_EQ(t.cells[0]->node_count, 2u);
    EXPECT_EQ(t.cells[1]->node_count, 1u);
    kkcall_color_free_tables(&set);
}

// A later stage that takes over single records (a cell, a line, a frame)
// keeps them through the set's release, which frees every other record:
// under the sanitizer a kept record freed would be a use after free or a
// double free below, a record left unfreed a leak.
TEST(ColourTableConversion, TheReleaseLeavesTheRecordsTakenOverAndFreesTheRest) {
    HYOUCell cells[3];
    HyouLine h[2], v[3];
    CellArea frames[2];
    HyouBox content{};
    const HYOU table = TwoFrames(cells, h, v, frames, content);
    ColorTableExtraction set{};
    set.tables = static_cast<ColorTableResult*>(OCR_CALLOC(1, sizeof(ColorTableResult)));
    set.count = 1;
    ASSERT_TRUE(color_table_extract_impl::convert_table(table, 0, &set.tables[0]));
    const ColorTableResult& t = set.tables[0];
    ASSERT_EQ(t.node_count, 4u);
    ASSERT_EQ(t.line2_count, 3u);
    ASSERT_EQ(t.cell_count, 2u);
    DocBlock holder{};
    DocNode* cell = t.nodes[1];
    DocRuledLine* line = t.lines2[1];  // the side the two frames share
    DocCell* frame = t.cells[1];
    cell->owner = &holder;
    line->block = &holder;
    frame->block = &holder;
    kkcall_color_free_tables(&set);
    EXPECT_EQ(set.tables, nullptr);
    EXPECT_EQ(set.count, 0u);
    // The kept records are whole.
    EXPECT_EQ(cell->box.x1, 202);
    ASSERT_EQ(cell->exclusion_count, 1);
    EXPECT_EQ(cell->exclusions[0].x1, 120);
    EXPECT_EQ(line->box.x1, 300);
    ASSERT_EQ(line->cell_count, 2u);
    EXPECT_EQ(line->cells[1], frame);
    EXPECT_EQ(frame->box.x1, 300);
    ASSERT_EQ(frame->node_count, 1u);
    EXPECT_EQ(frame->cell_line_count, 4u);
    OCR_FREE(cell->exclusions);
    OCR_FREE(cell);
    OCR_FREE(line->cells);
    OCR_FREE(line->nodes);
    OCR_FREE(line);
    OCR_FREE(frame->nodes);
    OCR_FREE(frame->cell_lines);
    OCR_FREE(frame);
}
