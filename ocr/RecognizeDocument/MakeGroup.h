// Grouping of items from a square link matrix: items whose rows are
// connected through shared bits fall into one group.
#pragma once

#include <cstdint>

// One group: ascending item indices.
struct ItemGroup {
    int32_t* items;
    int32_t count;
};

// Partitions `count` items by their link rows (row i: (count + 7) / 8 bytes,
// bit j = byte j / 8, mask 0x80 >> j % 8; each item's own bit must be set).
// 0 with a new group array in *groups and its length in *group_count (groups
// in order of their lowest item), or -1 when memory runs out (nothing
// stored, nothing kept).
int make_group(const uint8_t* const* rows, int count, ItemGroup** groups, int* group_count);
// Releases what make_group handed out.
void free_groups(ItemGroup* groups, int group_count);
