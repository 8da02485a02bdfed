// Outline following of connected components in 1-bit images (rows of width /
// 8 bytes, most significant bit leftmost, 1 = black). Directions 0-7 step
// (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1), (1, 0), (1, 1) (y
// grows downwards); the sense is +1 or -1.
#pragma once

#include <cstdint>

// One step of neighbour tracing on a 3 x 3 grid (0 white, 1 black) around
// the current pixel: moves x, y and sets direction to the way back. 1 moved;
// 0 for an isolated pixel (direction -1).
int contour_step(const uint8_t* grid, int gridRowLength, int* x, int* y, int* direction, int sense);
// The same on an image (pixels outside it white), or inside a box (pixels
// outside the box x1, y1, x2, y2 white).
int contour_step_in_image(const uint8_t* image, int width, int height, int* x, int* y, int* direction, int sense);
int contour_step_in_box(const uint8_t* image, int width, int* x, int* y, int* direction, int sense, int x1, int y1,
                        int x2, int y2);
// A single step on a byte image (non-zero black) in the given direction only:
// the next direction, or -1 when the step cannot be made.
int contour_step_bytes(const uint8_t* image, int rowLength, int* position, int* row, int direction, int sense);
// Follows an outline from a start pixel until it closes; box receives the
// bounding box of the visited pixels (x1, y1, x2, y2).
void trace_outline_in_box(const uint8_t* image, int width, int sx, int sy, int startDirection, int sense,
                          uint16_t box[4], int x1, int y1, int x2, int y2);
// The same on the whole image; an outline that is not an outer one is traced
// again from the right end of the black run at its point of largest x.
void trace_outline(const uint8_t* image, int width, int height, int sx, int sy, int startDirection, int sense,
                   uint16_t box[4]);
// One trace; 1 when the outline is an outer one, else 0.
int trace_outline_checked(const uint8_t* image, int width, int height, int sx, int sy, int startDirection, int sense,
                          uint16_t box[4]);
// The start x on the box's top row of the component whose outline has the
// box (left of x1 when none has).
int find_outline_start(const uint8_t* image, int width, int x1, int y1, int x2, int y2);
