// The field services of the table side that the data-area recognition
// calls: erasing a ruled line from a window of a 1-bit image and the memo
// extraction over character entries. Neither is in this build yet: the
// eraser reports that it could not work (0) and the memo extraction fails
// (14), so callers take their failure paths; nothing is changed.
#pragma once

#include <cstdint>

// Kinds of erase_ruled_line_window.
inline constexpr int kEraseHorizontal = 1, kEraseVertical = 3;

// Clears the ruled line's pixels inside the window x1..y2 of a 1-bit image
// (rows of row_bytes, most significant bit first); parameters are six
// words. Non-zero on success, 0 when it cannot work.
int erase_ruled_line_window(int kind, uint8_t* pixels, int width, int row_bytes, int height, int x1, int y1, int x2,
                            int y2, const int32_t* parameters);

// One character entry of the memo extraction (numbered from 1).
struct MemoEntry {
    int32_t number;
    uint16_t x1, y1, x2, y2;
    uint16_t result[20];  // code and candidates
    uint32_t result_word;
};
// The memo items found: each starts with its 16-bit kind. 0 on success, 16
// for 2500 entries or more, 1 out of memory; 14 in this build (not
// supported), no items.
int memo_extract(int count, const MemoEntry* entries, void** items, int* item_count);
