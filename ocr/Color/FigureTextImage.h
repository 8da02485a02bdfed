// The text part of a figure region of a 1-bit page as a 1-bit image of its
// own, with a measure of how much of the figure reads as text; the
// high-resolution form serves pages above 200 dpi. Both run inside the
// thread's texture block registry (figure_texture_reset and
// figure_texture_free around the call).
#pragma once

#include <cstdint>

// pixels: the page (rows of width / 8 bytes); the region x1, y1, x2, y2
// (inclusive). On success *text is a tracked image of rows of
// ((x2 / 8 - x1 / 8 + 4) / 4) x 4 bytes and y2 - y1 + 1 rows (the caller
// releases it) and *measure its text measure. 0, or nonzero with *text
// null. They forward to the figure text extraction (FigureText.h).
int figure_text_image(const uint8_t* pixels, int width, int rows, int x1, int y1, int x2, int y2, uint8_t** text,
                      int resolution, int32_t* measure);
int figure_text_image_hires(const uint8_t* pixels, int width, int rows, int x1, int y1, int x2, int y2,
                            uint8_t** text, int resolution, int32_t* measure);
