// The table-cell result list of the table side of the engine: the cell maps
// that table extractions leave, each copied with its size and its offset in
// the page.
#pragma once

#include <cstdint>

struct LayoutTableRecord;
struct OcrBitImage;

// One item: a copied cell map (width x height bytes) and its offsets.
struct TableResultItem {
    uint8_t* cell_map;
    int32_t width;
    int32_t height;
    int32_t x_offset;  // bytes
    int32_t y_offset;  // rows
};

// The list record stays with its owner; only its items are allocated.
struct TableResultList {
    TableResultItem* items;
    int32_t count;
};

// Empties a list without releasing anything (items null, count 0).
void table_result_init(TableResultList* list);
// Releases each item's cell map and the item array; items null, count 0.
// A null list is accepted.
void table_result_free(TableResultList* list);

// Appends one item holding a copy of the width x height bytes of the map,
// with its offsets (bytes and rows). 0 when memory runs out (the list is
// unchanged), else 1.
int kkcall_append_cells(TableResultList* list, const uint8_t* cell_map, int32_t width, int32_t height,
                        int32_t x_offset, int32_t y_offset);
// The table-region record of a non-empty list: a copy of the page's pixels
// (image words of the page) with every item's rows pasted at its byte
// column and row, later items over earlier ones; parts outside the page are
// cut off. Null for an empty list or when memory runs out. The owner frees
// the record's buffer, then the record.
LayoutTableRecord* kkcall_make_region_record(const TableResultList* list, const OcrBitImage& page);
// A zeroed block of the table side, null for size 0 or without memory; and
// its release (null accepted).
void* kkcall_alloc_block(uint32_t size);
void kkcall_free_block(void* block);
