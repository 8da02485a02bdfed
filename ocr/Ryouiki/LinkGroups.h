// The connected groups of a link relation given as an n x n bit matrix.
#pragma once

#include <cstdint>

struct LinkGroup {
    int* items;  // item indexes, ascending
    int count;
};

// rows[i] points at (n + 7) / 8 bytes; bit 0x80 >> (j % 8) of byte j / 8 is
// set when item i is linked to item j (either direction links). Fills
// *groups (ordered by their smallest item) and *group_count; 0, or -1 when
// memory runs out (nothing left allocated). The caller frees every group's
// items and the array with OCR_FREE.
int make_group(uint8_t* const* rows, int n, LinkGroup** groups, int* group_count);
