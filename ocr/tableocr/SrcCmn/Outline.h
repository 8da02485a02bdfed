// Following the outline of a connected component of a 1-bit image (rows of
// width / 8 bytes, width a multiple of 8, most significant bit leftmost,
// 1 = black) by 8-neighbour tracing. Directions 0..7 step (0, 1), (-1, 1),
// (-1, 0), (-1, -1), (0, -1), (1, -1), (1, 0), (1, 1); y grows downwards.
#pragma once

#include <cstdint>

struct OutlineBox {
    uint16_t x1, y1, x2, y2;
};

// One tracing step on a 3 x 3 grid (0 white, 1 black; centre at row 1,
// column 1, rows of rowLength bytes): turns from the direction by the sense
// (+1 / -1) to the first black neighbour whose predecessor in turning order
// is white, moves there and makes the direction the way back. 1 moved; 0 an
// isolated pixel (direction -1).
int contour_step(const uint8_t* grid, int rowLength, int* x, int* y, int* direction, int sense);
// The step on an image (pixels outside it are white), and the step that also
// treats the pixels outside the box x1..x2, y1..y2 as white.
int contour_step_in_image(const uint8_t* image, int width, int height, int* x, int* y, int* direction, int sense);
int contour_step_in_box(const uint8_t* image, int width, int height, int* x, int* y, int* direction, int sense,
                        int x1, int y1, int x2, int y2);

// Traces the outline from a black start pixel until it closes; the bounding
// box of the visited pixels. A white start pixel gives the pixel itself.
void trace_outline_in_box(const uint8_t* image, int width, int height, int x, int y, int direction, int sense,
                          int bx1, int by1, int bx2, int by2, OutlineBox* box);
// The same on the whole image; an outline found to be an inner one (a hole's
// edge) is traced again from the right end of the black run at its largest
// x, start direction 6.
void trace_outline(const uint8_t* image, int width, int height, int x, int y, int direction, int sense,
                   OutlineBox* box);

// The start column, on the box's top row, of the component whose outline
// box is the given box: the candidates are the black runs of that row from
// the right; the result is left of x1 when none qualifies.
int find_outline_start(const uint8_t* image, int width, int height, int x1, int y1, int x2, int y2);
