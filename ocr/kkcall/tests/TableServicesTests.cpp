// The table side's cell-map list, region records and unique lists.
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/kkcall/ColorTableLists.h"
#include "ocr/kkcall/TableRegion.h"
#include "ocr/kkcall/TableResult.h"

#include <gtest/gtest.h>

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
