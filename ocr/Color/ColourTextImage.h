// Text images of colour pages: the page is split into a lightness plane Y
// and two colour-difference planes C1 (red against blue) and C2 (green
// against blue); edges are found in Y and C1, and each region is binarised
// on whichever plane separates it best. Planes are one byte a pixel,
// stride = width, rows in the bitmap's memory order.
#pragma once

#include <cstdint>

struct LabelRect;
struct TextImgPara;

// Otsu threshold t of the box (inclusive) of a plane, as
// otsu_region_thresholds, with the largest between-class variance.
int otsu_region_thresholds_colour(const uint8_t* plane, int width, int height, int x0, int y0, int x1, int y1,
                                  double k_shift, int* upper, int* lower, float* variance);

// The same with the thresholds moved by k_shift2 too, and the separability
// (largest between-class variance over the box's variance; 0 for a flat box).
int otsu_region_thresholds_ext(const uint8_t* plane, int width, int height, int x0, int y0, int x1, int y1,
                               double k_shift, float k_shift2, int* t, int* upper, int* lower, int* upper2,
                               int* lower2, float* variance, float* separability);
// |Gy| of the vertical Sobel difference, clamped to 255, border 0. 0 or 1.
int sobel_vertical_abs(const uint8_t* grey, int width, int height, uint8_t** edge);
// Whether any byte of the inclusive box of a byte map is 1.
bool mask_has_mark(const uint8_t* marks, int width, int x0, int y0, int x1, int y1);

// The planes of a 1-, 4-, 8- or 24-bit bitmap (header, palette, then the
// rows apart, padded to 4 bytes). Palette pixels take the lightness of
// their entry and C1 = C2 = 0. 0, or 8 for another bit count.
int bitmap_to_planes(const void* bitmap_info, const uint8_t* bits, uint8_t* y, uint8_t* c1, uint8_t* c2);

// Keeps pixel (g x, g y) for x < ceil(width / g), y < ceil(height / g) in a
// new plane (the caller's). 0 or 1.
int subsample_plane(const uint8_t* plane, int width, int height, int g, uint8_t** out);
// Boxes of the reduced planes back to the full size, clamped to it.
void scale_label_rects_up(LabelRect* rects, uint16_t count, int g, int width, int height);

// Draws every region into the text image (rows of ((W' + 31) / 32) x 4
// bytes, W' = (width - 1) s + 1), each on the plane chosen for it. 0, 1
// when memory runs out, or the stroke estimate's or labeller's code. With
// edge assistance (switch and enable both set) cells on vertical edges of
// weakly separated regions take the wider thresholds, and tiny components
// made there are cleared afterwards.
int binarize_regions_to_text_colour(const uint8_t* y, const uint8_t* c1, const uint8_t* c2, int width, int height,
                                    double k_shift, int scale, const LabelRect* regions, uint16_t count,
                                    double window_factor, double niblack_k, uint8_t* text, int* text_width,
                                    int* text_height, int* time1, int* time2, int* time3, int* time4,
                                    int edge_assist, int unused, int force_normal, int edge_enable);
// One region alone into a new image ((wc - 1) s + 1 wide, rows of
// (width + 7) / 8 bytes), on its chosen plane. 0 or a failure code.
int binarize_region_image_colour(const uint8_t* y, const uint8_t* c1, const uint8_t* c2, int width, int height,
                                 double k_shift, int scale, const LabelRect& region, double window_factor,
                                 double niblack_k, uint8_t** image, int* image_width, int* image_height);

// The colour-plane route of yobl_ocr_BitmapToTextImg with the edge stage on
// planes reduced by g and its rows shared among `threads` workers. 0 or
// 0x60000 | a step's code.
uint32_t bitmap_to_text_image(const void* bitmap_info, const uint8_t* bits, uint32_t flags, const TextImgPara& para,
                              uint8_t* text, int g, int threads);
// The body of the document flows: the single-threaded edge stage with the
// optional border cleanup, no reduction, and edge-assisted binarisation on
// request. `passthrough` is not used.
uint32_t bitmap_to_text_image_doc(const void* bitmap_info, const uint8_t* bits, uint32_t flags,
                                  const TextImgPara& para, uint8_t* text, int edge_assist, int passthrough,
                                  int border_cleanup);
