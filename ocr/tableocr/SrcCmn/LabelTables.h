// The per-label tables of the nesting analysis of a labelled page: which
// labels are isolated and what each container label's box holds besides the
// label's own pixels. The table step builds them; drawing one component
// reads them.
#pragma once

#include <cstdint>

struct LblInfo {
    int32_t no;
    uint8_t done;     // put on the isolated list or analysed as a container
    uint8_t no_list;  // isolated, or a container whose analysis found nothing
    uint8_t spare[2];
    uint16_t x1, y1, x2, y2;
};
static_assert(sizeof(LblInfo) == 16);

// Which other labels' boxes meet a label's box: first the inner_count labels
// whose box lies inside (equality counts), then those that only intersect,
// then 0. list is null for a label without overlaps; the caller frees it.
struct LblOverlap {
    uint32_t no;
    uint8_t has_overlap;
    uint8_t spare;
    uint16_t inner_count;
    int32_t* list;
};

// An isolated label: its box meets no other label's box.
struct LblSolo {
    uint32_t no;
    uint16_t x1, y1, x2, y2;
};
static_assert(sizeof(LblSolo) == 12);

// One entry of a container's list. Kinds: 0 a component inside the box, 1 a
// frame piece of the container, 2 a reference to another label (number in
// x1), 3 the end of the list.
struct LblRegion {
    int16_t x1, y1, x2, y2;
    uint8_t kind;
    uint8_t flag;
    uint8_t level;
    uint8_t spare;
};
static_assert(sizeof(LblRegion) == 12);

// A container label: its box meets at least one other label's box.
struct LblNest {
    uint32_t no;
    uint16_t x1, y1, x2, y2;
    LblRegion* regions;  // ends with a kind-3 entry; null when nothing was found
};
