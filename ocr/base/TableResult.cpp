/*
 * Collects the working images of extracted tables in a growing list and pastes them into a copy of
 * the page. The list owns a copy of each appended image, and the finished record owns its pixels,
 * so neither depends on the other's lifetime. A list must be initialised before the first append,
 * which reallocates items and indexes by count.
 */
#include "ocr/base/TableResult.h"

#include "ocr/base/LayoutResult.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>

void table_result_init(TableResultList* list) {
    list->items = nullptr;
    list->count = 0;
}

void table_result_free(TableResultList* list) {
    if (!list) return;
    for (int32_t i = 0; list->items && i < list->count; ++i) OCR_FREE(list->items[i].cell_map);
    OCR_FREE(list->items);
    // Resetting the list makes a second free harmless and lets it be filled again.
    table_result_init(list);
}

int kkcall_append_cells(TableResultList* list, const uint8_t* cell_map, int32_t width, int32_t height,
                        int32_t x_offset, int32_t y_offset) {
    const size_t bytes = width > 0 && height > 0 ? static_cast<size_t>(width) * height : 0;
    // At least one byte is requested, so a null return means failure and not an empty image.
    uint8_t* copy = static_cast<uint8_t*>(OCR_MALLOC(bytes ? bytes : 1));
    if (!copy) return 0;
    if (bytes && cell_map) std::memcpy(copy, cell_map, bytes);
    auto* items = static_cast<TableResultItem*>(
        OCR_REALLOC(list->items, (static_cast<size_t>(list->count) + 1) * sizeof(TableResultItem)));
    // A failed reallocation leaves the old block valid and still held by the list, so only the new
    // copy is dropped.
    if (!items) {
        OCR_FREE(copy);
        return 0;
    }
    items[list->count] = {copy, width, height, x_offset, y_offset};
    list->items = items;
    ++list->count;
    return 1;
}

LayoutTableRecord* kkcall_make_region_record(const TableResultList* list, const OcrBitImage& page) {
    if (!list || !list->items || list->count <= 0 || !page.pixels) return nullptr;
    const int row_bytes = static_cast<int16_t>(page.resolution_rowbytes >> 16);
    const int rows = static_cast<int16_t>(page.rows & 0xFFFF);
    if (row_bytes <= 0 || rows <= 0) return nullptr;
    const size_t bytes = static_cast<size_t>(row_bytes) * rows;
    auto* record = static_cast<LayoutTableRecord*>(OCR_CALLOC(1, sizeof(LayoutTableRecord)));
    auto* pixels = static_cast<uint8_t*>(OCR_MALLOC(bytes));
    if (!record || !pixels) {
        OCR_FREE(pixels);
        OCR_FREE(record);
        return nullptr;
    }
    std::memcpy(pixels, page.pixels, bytes);
    for (int32_t i = 0; i < list->count; ++i) {
        const TableResultItem& item = list->items[i];
        if (!item.cell_map || item.width <= 0 || item.x_offset < 0 || item.x_offset >= row_bytes) continue;
        // Widths and x offsets count bytes here. With rows of 100 bytes, an item 20 wide at offset
        // 90 gives a span of 10, while its own rows are still read 20 apart.
        const int span = std::min(item.width, row_bytes - item.x_offset);
        for (int32_t j = 0; j < item.height; ++j) {
            const int64_t y = static_cast<int64_t>(item.y_offset) + j;
            // Rows above the page are skipped one by one, but the first row below it ends the
            // item. Where items overlap, the later one wins.
            if (y < 0) continue;
            if (y >= rows) break;
            std::memcpy(pixels + static_cast<size_t>(y) * row_bytes + item.x_offset,
                        item.cell_map + static_cast<size_t>(j) * item.width, static_cast<size_t>(span));
        }
    }
    record->resolution_rowbytes = page.resolution_rowbytes;
    record->rows = page.rows & 0xFFFF;
    record->buffer = pixels;
    return record;
}

// A size of 0 also gives null, so null alone does not mean that memory ran out.
void* kkcall_alloc_block(uint32_t size) { return size ? OCR_CALLOC(size, 1) : nullptr; }

void kkcall_free_block(void* block) { OCR_FREE(block); }
