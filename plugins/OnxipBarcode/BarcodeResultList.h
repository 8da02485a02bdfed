// The barcode result list that the barcode units hand to the data source,
// and that the optional two-dimensional library appends to.
#pragma once

#include "pipeline/include/OnxipCommon.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// One code (4120 bytes).
struct BarcodeResultEntry {
    int16_t length;     // text length, at most 1024
    int8_t direction;   // 1 upright, 2 turned 90, 3 turned 180, 4 turned 270 degrees
    int8_t kind;        // 1 EAN8 .. 7 CODE128; 17 QR, 18 PDF417, 19 other two-dimensional codes
    int32_t top, bottom, left, right;  // pixels of the page image
    char text[4100];
};
static_assert(sizeof(BarcodeResultEntry) == 4120);

// A block from OnxipCommonAllocMem: its size, the count, then the entries.
struct BarcodeResultList {
    uint32_t size;
    int32_t count;
    BarcodeResultEntry entries[1];
};
static_assert(offsetof(BarcodeResultList, entries) == 8);

// Size of a list grown to hold n entries.
inline constexpr uint32_t BarcodeListSize(int32_t entries) { return 4384u + 4120u * static_cast<uint32_t>(entries - 1); }

// Appends a copy of the entry to *list (null: a new list), the old list
// copied into a new block and freed. 0, or the allocation's status (the
// list is then left as it was).
inline int32_t BarcodeListAppend(BarcodeResultList** list, const BarcodeResultEntry& entry) {
    const int32_t entries = *list ? (*list)->count : 0;
    const uint32_t newSize = BarcodeListSize(entries + 1);
    void* grown = nullptr;
    const int32_t status = OnxipCommonAllocMem(&grown, newSize);
    if (status != ONXIP_OK) return status;
    std::memset(grown, 0, newSize);
    auto* newList = static_cast<BarcodeResultList*>(grown);
    if (*list) {
        std::memcpy(newList, *list, std::min((*list)->size, newSize));
        OnxipCommonFreeMem(*list);
    }
    newList->size = newSize;
    newList->count = entries + 1;
    newList->entries[entries] = entry;
    *list = newList;
    return ONXIP_OK;
}
