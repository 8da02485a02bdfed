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

// One component (character box) of the memo extraction. The caller passes
// count + 1 records: element 0 is not used, element i has id i and starts
// as its own line (parent i).
struct MemoComponent {
    uint16_t id;  // 0 once the component is dropped
    uint16_t x1, y1, x2, y2;
    int32_t parent;
    uint16_t result[20];  // ten candidates: code, value
    uint32_t source_word;
};
// One text line found: its members, kind (0 not decided, 1 regular printed
// line, 2 irregular line) and box.
struct MemoLine {
    uint16_t count;
    int16_t kind;
    uint16_t x1, y1, x2, y2;
};
static_assert(sizeof(MemoLine) == 12);
// Lines and kinds of the components 1..count: 0 on success, 16 for 2500
// components or more, 1 out of memory, else the failing step's code. A new
// array of the lines (tracked block, the caller frees it) whenever at least
// one line was made, also after a failing step. In this build the
// extraction is not available: 14 (16 for 2500 or more), no lines.
int memo_extract(int count, MemoComponent* components, MemoLine** lines, int* line_count);
