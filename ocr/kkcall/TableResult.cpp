/*
 * Keeps a growing list of table results in which each item owns a copy of its cell map, so one
 * call releases them all.
 */
#include "ocr/kkcall/TableResult.h"

#include "ocr/base/TrackedAlloc.h"

#include <cstring>

void table_result_init(TableResultList* list) {
    list->items = nullptr;
    list->count = 0;
}

void table_result_free(TableResultList* list) {
    if (!list) return;
    for (int32_t i = 0; list->items && i < list->count; ++i) OCR_FREE(list->items[i].cell_map);
    OCR_FREE(list->items);
    table_result_init(list);
}

int kkcall_append_cells(TableResultList* list, const uint8_t* cell_map, int32_t width, int32_t height,
                        int32_t x_offset, int32_t y_offset) {
    // An empty size still adds an item, with a one-byte block, so a null copy means only that
    // memory ran out.
    const size_t bytes = width > 0 && height > 0 ? static_cast<size_t>(width) * height : 0;
    uint8_t* copy = static_cast<uint8_t*>(OCR_MALLOC(bytes ? bytes : 1));
    if (!copy) return 0;
    if (bytes && cell_map) std::memcpy(copy, cell_map, bytes);
    auto* items = static_cast<TableResultItem*>(
        OCR_REALLOC(list->items, (static_cast<size_t>(list->count) + 1) * sizeof(TableResultItem)));
    // The list is untouched when growing fails; just the new copy, which no item owns yet, has to
    // go.
    if (!items) {
        OCR_FREE(copy);
        return 0;
    }
    items[list->count] = {copy, width, height, x_offset, y_offset};
    list->items = items;
    ++list->count;
    return 1;
}

void* kkcall_alloc_block(uint32_t size) { return size ? OCR_CALLOC(size, 1) : nullptr; }

void kkcall_free_block(void* block) { OCR_FREE(block); }
