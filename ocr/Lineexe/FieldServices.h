// The field services of the table side that the data-area recognition
// calls: erasing a ruled line from a window of a 1-bit image while keeping
// the strokes that cross it, and the memo extraction over character
// entries (MemoExtract.cpp).
#pragma once

#include <cstdint>

// Line directions of ep_restore_strokes.
inline constexpr int kEraseHorizontal = 1, kEraseVertical = 3;

// Erases the band x0..x1, y0..y1 (inclusive; rows clamped to the image) of
// a 1-bit image (rows of row_bytes, bit 7 the left-most pixel, 1 black)
// and redraws, column by column, the pixels of any stroke that runs
// through the band's middle row in another direction, taken from the image
// as it was. lanes: three {forward, backward} step counts of the run
// windows (with a stroke width B: {1, 2B - 1}, {B, B}, {2B - 1, 1}); a
// direction counts when its run reaches the first lane's length (2B + 1).
// 1 on success; 0 when that length is below 2, memory runs out or the
// band's columns leave the image (then nothing is changed).
int ep_restore_strokes(int line_direction, uint8_t* pixels, int width, int row_bytes, int height, int x0, int y0,
                       int x1, int y1, const int32_t* lanes);

// One ruled line as a list of points: the mode byte says which hiding
// rules of ep_redraw_line_points apply (1 exclusions, 2 crossings, 3 both).
struct LinePoint {
    int16_t x, y;
};
struct LinePointRecord {
    const LinePoint* points;
    int point_count;
    uint8_t mode;
    int16_t x1, x2;  // x range
    int16_t y1, y2;  // y range
};
// A crossing's y extent, or an exclusion's x extent with its identifier
// (0 or less: no entry).
struct LineExtent {
    int16_t start, end;
};
struct LineExclusion {
    int32_t id;
    int16_t start, end;
};

// Draws the points of lines[index] black into a 1-bit image (as
// ep_restore_strokes), less those hidden by the crossings lying near the
// line's ends and by the valid exclusions, then erases each band of a
// crossing in the middle third of the line keeping the strokes across it.
// 1, or 0 when a point or a band leaves the image or memory runs out.
int ep_redraw_line_points(uint8_t* pixels, int width, int row_bytes, int height, int crossing_count,
                          const LineExtent* crossings, int exclusion_count, const LineExclusion* exclusions,
                          const LinePointRecord* lines, int index);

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
// one line was made, also after a failing step. The failing steps' codes:
// 112 a component 3000 pixels or more wide or high, 144 no memory for the
// box copy, 80 a 301st line, 81 a 201st member of a line, 48 to 51 a
// centre, bottom edge, height or pitch of 3000 or more in a line of 5 or
// more members.
int memo_extract(int count, MemoComponent* components, MemoLine** lines, int* line_count);
