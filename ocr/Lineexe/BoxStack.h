// Boxes of a group of lines stacked across the writing direction combined
// into character boxes, and the cut of a rectangle of a 1-bit image into a
// window image of its own.
#pragma once

#include <cstdint>

// One box of a group of lines.
struct GroupCharItem {
    int32_t box_index;
    int32_t line_index;
    GroupCharItem* next;
    GroupCharItem* prev;
    int16_t x, y, width, height;
};

// A group of two or more items that overlap along the direction.
struct CombinedBox {
    int32_t group;
    int16_t x, y, width, height;
    int32_t member_count;
    GroupCharItem* members;  // copies, as they were before the merge
};

// Sorts the items along the direction (y for direction 2, else x), groups
// those that overlap along it, gives each group's first item the union box
// and links the first items through `next`; every group of two or more
// adds a CombinedBox (*combined, *combined_count; the caller frees each
// member array and the array). 0, or 1 out of memory.
int up_down_rect_integrate(GroupCharItem* items, int count, int direction, int* combined_count,
                           CombinedBox** combined);

// Copies the pixels of x1..x2, y1..y2 (inclusive) of the image (rows of
// (width + 7) / 8 bytes) into a new window whose rows are x2/8 - x1/8 + 1
// bytes, the bits outside the columns cleared. *window_width is in pixels
// (row bytes x 8). 0, 1 out of memory, 8 when the rectangle leaves the image.
int cut_line_window(const uint8_t* image, int image_width, int image_height, int x1, int y1, int x2, int y2,
                    uint8_t** window, int* window_width, int* window_height);
