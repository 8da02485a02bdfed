/*
 * Merges character boxes that overlap along the writing direction, and cuts a rectangle out of a
 * 1-bit image. The merge sorts the caller's array in place, widens the first item of each group to
 * the union box and chains those first items, while groups of several boxes also keep copies of
 * their members. The cut copies whole bytes and masks the edges, so it needs no bit shifting.
 */
#include "ocr/Lineexe/BoxStack.h"

#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>

int up_down_rect_integrate(GroupCharItem* items, int count, int direction, int* combined_count,
                           CombinedBox** combined) {
    *combined_count = 0;
    *combined = nullptr;
    // With no items one element is still requested, so success hands back an array to free even
    // when the count is 0.
    auto* scratch = static_cast<GroupCharItem*>(OCR_CALLOC(count ? count : 1, sizeof(GroupCharItem)));
    auto* boxes = static_cast<CombinedBox*>(OCR_CALLOC(count ? count : 1, sizeof(CombinedBox)));
    if (!scratch || !boxes) {
        OCR_FREE(scratch);
        OCR_FREE(boxes);
        return 1;
    }
    const bool vertical = direction == 2;
    // A group takes in only neighbours in this order. Ties keep their input order, which settles
    // which item stands for the group.
    std::stable_sort(items, items + count, [vertical](const GroupCharItem& a, const GroupCharItem& b) {
        return vertical ? a.y < b.y : a.x < b.x;
    });
    int made = 0, group = 0;
    GroupCharItem* previous_first = nullptr;
    // Single boxes use up a group number too, so the numbers in the combined records can have
    // gaps.
    for (int start = 0; start < count; ++group) {
        int end = start + 1;
        int lo_x = items[start].x, lo_y = items[start].y;
        int hi_x = items[start].x + items[start].width - 1, hi_y = items[start].y + items[start].height - 1;
        // The edge is inclusive and grows with the group: x 10, width 5 reaches 14, so a box at 14
        // joins and one at 15 starts a new group.
        while (end < count && (vertical ? items[end].y <= hi_y : items[end].x <= hi_x)) {
            lo_x = std::min<int>(lo_x, items[end].x);
            lo_y = std::min<int>(lo_y, items[end].y);
            hi_x = std::max(hi_x, items[end].x + items[end].width - 1);
            hi_y = std::max(hi_y, items[end].y + items[end].height - 1);
            ++end;
        }
        const int members = end - start;
        // Taken before the first item is overwritten with the union; the members handed out come
        // from here.
        std::memcpy(scratch, items + start, sizeof(GroupCharItem) * static_cast<size_t>(members));
        GroupCharItem& first = items[start];
        if (vertical) {
            first.x = static_cast<int16_t>(lo_x);
        } else {
            first.y = static_cast<int16_t>(lo_y);
        }
        first.width = static_cast<int16_t>(hi_x - first.x + 1);
        first.height = static_cast<int16_t>(hi_y - first.y + 1);
        first.next = nullptr;
        if (previous_first) previous_first->next = &first;
        previous_first = &first;
        if (members >= 2) {
            auto* copy = static_cast<GroupCharItem*>(OCR_CALLOC(members, sizeof(GroupCharItem)));
            if (!copy) {
                for (int k = 0; k < made; ++k) OCR_FREE(boxes[k].members);
                OCR_FREE(boxes);
                OCR_FREE(scratch);
                return 1;
            }
            std::memcpy(copy, scratch, sizeof(GroupCharItem) * static_cast<size_t>(members));
            boxes[made++] = {group, first.x, first.y, first.width, first.height, members, copy};
        }
        start = end;
    }
    OCR_FREE(scratch);
    *combined_count = made;
    *combined = boxes;
    return 0;
}

int cut_line_window(const uint8_t* image, int image_width, int image_height, int x1, int y1, int x2, int y2,
                    uint8_t** window, int* window_width, int* window_height) {
    *window = nullptr;
    if (x1 < 0 || y1 < 0 || x1 > x2 || y1 > y2 || x2 >= image_width || y2 >= image_height) return 8;
    const int stride = (image_width + 7) / 8;
    const int first = x1 / 8, row_bytes = x2 / 8 - first + 1, rows = y2 - y1 + 1;
    auto* out = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(row_bytes) * rows, 1));
    if (!out) return 1;
    // For x1 = 10 and x2 = 20 a row is bytes 1 to 2, the masks are 0x3F and 0xF8, and column 10
    // lands at window column 2.
    const uint8_t left_mask = static_cast<uint8_t>(0xFF >> (x1 % 8));
    const uint8_t right_mask = static_cast<uint8_t>(0xFF << (7 - x2 % 8));
    for (int r = 0; r < rows; ++r) {
        uint8_t* dst = out + static_cast<size_t>(r) * row_bytes;
        std::memcpy(dst, image + static_cast<size_t>(y1 + r) * stride + first, static_cast<size_t>(row_bytes));
        // Both masks are ANDed in, so a rectangle within a single byte is trimmed on both sides.
        dst[0] &= left_mask;
        dst[row_bytes - 1] &= right_mask;
    }
    *window = out;
    *window_width = row_bytes * 8;
    *window_height = rows;
    return 0;
}
