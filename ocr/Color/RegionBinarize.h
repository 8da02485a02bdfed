// Region binarisation of the grey text-image conversion: each kept component
// box is binarised on its own, by its Otsu threshold or by a local Niblack
// threshold whose window follows the stroke width, and drawn bilinearly
// interpolated at the text-image scale.
#pragma once

#include <cstdint>

struct LabelRect;

// Otsu threshold t of the box (inclusive), and the thresholds moved by
// k_shift from t toward the upper and the lower class mean.
int otsu_region_thresholds(const uint8_t* grey, int width, int height, int x0, int y0, int x1, int y1,
                           double k_shift, int* upper, int* lower);
// Mean run length of the 1-bytes of a mask over rows and columns, long runs
// dropped in up to three passes. 0 with *no_runs set when there is no run;
// 0 with *error set when the counters cannot be allocated.
float estimate_stroke_width(const uint8_t* mask, int width, int height, int* no_runs, int* error);
// The Niblack window of a region from its stroke width at scale s (odd, at
// least 7 and above 2s), and whether the region takes the Niblack path
// (window <= 29 or the smaller magnified side m <= 100) rather than Otsu.
int niblack_window_for(int scale, float stroke_width, double window_factor);
bool region_uses_niblack(int window, int m);
// Draws every region into the text image (rows of ((W' + 31) / 32) x 4
// bytes, W' = (width - 1) s + 1); pixels are only set. 0, or 1 when an
// allocation fails. times: Otsu, stroke, Otsu and Niblack drawing (ms x
// 1000), any may be null.
int binarize_regions_to_text(const uint8_t* grey, int width, int height, double k_shift, int scale,
                             const LabelRect* regions, uint16_t count, double window_factor, double niblack_k,
                             uint8_t* text, int* text_width, int* text_height, int* otsu_time, int* stroke_time,
                             int* otsu_draw_time, int* niblack_time);
// One region into a new image of its own ((wc - 1) s + 1 wide, rows of
// (width + 7) / 8 bytes). 0 or 1.
int binarize_region_image(const uint8_t* grey, int width, int height, double k_shift, int scale,
                          const LabelRect& region, double window_factor, double niblack_k, uint8_t** image,
                          int* image_width, int* image_height);
