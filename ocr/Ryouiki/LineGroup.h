// The records of text-line segmentation: LineGroup, one record type for
// component and character boxes, text lines, blocks, regions and ruled-line
// separators, held in PtrLists (growable arrays of record pointers with a
// 16-bit count, grown by exactly one element per append). Coordinates are
// pixels of the region image, inclusive at both ends.
#pragma once

#include <cstdint>

struct LineGroup;

struct PtrList {
    uint16_t count;
    void** items;  // exactly count entries; null when empty without storage
};

struct LineGroup {
    uint32_t id;
    uint16_t kind;  // 1 component, 2 character, 3 line, 4 block; region and separator kinds above
    int16_t state;  // 1 free, 2 taken into a line, 3 being built
    LineGroup* parent;
    PtrList members;
    uint16_t x1, y1, x2, y2;
    uint16_t lim_x1, lim_y1, lim_x2, lim_y2;
    int16_t lim_ok;
    uint16_t free_x1, free_y1, free_x2, free_y2;
    int16_t free_ok;
    uint16_t dir;  // 0 not set, 1 horizontal, 2 vertical
    uint16_t order;
    uint16_t gap;
    uint16_t stat_x, stat_y;
    int16_t spare;
    uint16_t size;
    LineGroup* link;
    LineGroup* link2;
    LineGroup* back;
    PtrList touching;
    PtrList owners;
    uint16_t mark;
};

inline constexpr uint16_t kGroupComponent = 1;
inline constexpr uint16_t kGroupCharacter = 2;
inline constexpr uint16_t kGroupLine = 3;
inline constexpr uint16_t kGroupBlock = 4;
inline constexpr int16_t kGroupFree = 1;
inline constexpr int16_t kGroupTaken = 2;
inline constexpr int16_t kGroupBuilding = 3;

// The element i of a list of records.
inline LineGroup* group_at(const PtrList& list, int i) { return static_cast<LineGroup*>(list.items[i]); }

// List operations: 0, or 1 when memory runs out (the list as described).
PtrList* ptrlist_init(PtrList* list);
// Appends one element; unchanged on failure.
int ptrlist_push(PtrList* list, void* element);
// Appends every source element the target does not hold, in source order.
int ptrlist_append_missing(const PtrList* source, PtrList* target);
// Removes the first occurrence (absent: 0, unchanged).
int ptrlist_remove(PtrList* list, const void* element);
// Removes every record whose mark equals the value (records not freed).
int ptrlist_remove_marked(PtrList* list, uint16_t mark);
// Frees the array and empties the list (elements not freed).
void ptrlist_free(PtrList* list);

// Predicates and small operations on records.
void group_copy_rects(const LineGroup* source, LineGroup* target);
int group_boxes_overlap(const LineGroup* a, const LineGroup* b);
int group_x_overlap(const LineGroup* a, const LineGroup* b);
int group_y_overlap(const LineGroup* a, const LineGroup* b);
int group_box_contains(const LineGroup* outer, const LineGroup* inner);
// 0 when a record of the list other than a and b overlaps their joint box.
int group_pair_span_clear(const LineGroup* a, const LineGroup* b, const PtrList* list);
// The same, only records with more than two members blocking.
int group_pair_span_clear_lines(const LineGroup* a, const LineGroup* b, const PtrList* list);
// The record nearest to the box (x gap plus y gap; state 3 passed over;
// the first of equals), or null.
LineGroup* group_find_nearest(const LineGroup* box, const PtrList* list);
// 1 when the group has no link or the other's centre is strictly nearer
// than the link's.
int group_closer_than_link(const LineGroup* group, const LineGroup* other);
// qsort comparisons over the items of a list.
int group_cmp_order(const void* a, const void* b);
int group_cmp_x1(const void* a, const void* b);
int group_cmp_y1(const void* a, const void* b);

// Record operations. A new zero-filled record with its id from the calling
// thread's group counter; null without thread state or memory.
LineGroup* group_create(uint16_t kind, int16_t state, uint16_t dir);
LineGroup* group_create_box(uint16_t kind, int16_t state, uint16_t dir, uint16_t x1, uint16_t y1, uint16_t x2,
                            uint16_t y2);
// Frees the record's three list arrays and the record (null accepted).
void group_free(LineGroup* group);
// group_free on every non-null element, then the array (null list accepted).
void free_line_groups(PtrList* list);
void free_line_group_lists(PtrList* lists, int n);
// The target emptied, then the source's elements appended: 0 or 1.
int ptrlist_copy(const PtrList* source, PtrList* target);
// New records copied whole from the source's (lists shared with them): 0
// with *count and *array, or 1 (nothing left allocated).
int groups_clone_array(const PtrList* source, uint16_t* count, LineGroup*** array);
// Removes and frees every record whose mark equals the value: 0 or 1.
int groups_remove_marked(PtrList* list, uint16_t mark);
// target's box = the union of a's and b's (target may be either).
void group_box_union(LineGroup* target, const LineGroup* a, const LineGroup* b);
