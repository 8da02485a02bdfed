// Writers of the engine's debugging dumps: 1-bit rows as PBM, 8-bit rows as
// PGM, 24-bit rows as plain PPM, 1-bit rows as a BMP file, and box lists as
// text. Each returns 1, or 0 when the file cannot be made or a row cannot be
// written.
#pragma once

#include <cstdint>

struct LabelRect;
struct OcrBox;

int write_pbm(const char* path, const uint8_t* rows, int width, int height, int stride);
// Rows y1 .. y2 from the byte holding x1, (x2 - x1 + 8) / 8 bytes each.
int write_pbm_rect(const char* path, const uint8_t* rows, int x1, int x2, int y1, int y2, int stride);
int write_pgm(const char* path, const uint8_t* rows, int width, int height, int stride);
int write_pgm_rect(const char* path, const uint8_t* rows, int x1, int x2, int y1, int y2, int stride);
// 24-bit rows (B, G, R; stride 3 x width rounded up to 4) in storage order,
// and from the last storage row to the first.
int write_ppm(const char* path, const uint8_t* rows, int width, int height);
int write_ppm_bottom_up(const char* path, const uint8_t* rows, int width, int height);
// A 1-bit BMP (table black, white) of top-down rows of (width + 7) / 8 bytes.
int write_bmp_file(const uint8_t* rows, uint16_t width, uint16_t height, const char* path);
// The count, then "x1 y1 x2 y2" per box, each divided by the scale.
int write_rect_list(const OcrBox* boxes, int count, int16_t scale, const char* path);
int write_rect_list(const LabelRect* boxes, int count, int16_t scale, const char* path);
// Boxes given as origin and size.
struct OriginSizeBox {
    int16_t x, y, w, h;
};
int write_rect_list(const OriginSizeBox* boxes, int count, int16_t scale, const char* path);
