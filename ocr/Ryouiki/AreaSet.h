// The typed area lists of a region's segmentation: list 0 framed candidate
// areas, 1 other candidate areas, 2 areas without text and figures, 3
// framed areas with text, 4 photographs. Each entry is a box and two words
// (the block index or area kind, then edge flags or 0).
#pragma once

#include <cstdint>

struct AreaEntry {
    uint16_t x1, y1, x2, y2;
    uint16_t index;  // block index (lists 0, 1, 4) or area kind (lists 2, 3)
    uint16_t flags;  // edge flags (lists 0 to 3), 0 in list 4
};
static_assert(sizeof(AreaEntry) == 12);

struct AreaList {
    uint16_t kind;
    uint16_t count;
    AreaEntry* entries;
};

struct AreaSet {
    AreaList lists[5];
};

// A new set of five empty lists of kinds 0 to 4; null when memory runs out.
AreaSet* area_set_new();
// Frees the five entry arrays and the set (null accepted).
void area_set_free(AreaSet* set);
