// Cleaning of the labelled components of an edge mask: small components of
// little grey contrast are dropped (grey and three-plane forms), and long
// straight runs inside large components are erased. Masks are 1-bit with
// rows of (width + 7) / 8 bytes, most significant bit first; grey planes
// one byte a pixel, stride = width. The status of each input component (1
// kept, 0 dropped) is written into its 32-bit value. Out masks and arrays
// are the caller's (tracked_free); on a failed allocation the out mask is
// freed and cleared and 1 is returned.
#pragma once

#include <cstdint>

struct LabelRect;

int remove_small_labels(const uint8_t* grey, const uint8_t* mask, int width, int height, LabelRect* rects,
                        uint16_t count, int size, int contrast, uint8_t** out_mask, LabelRect** out_rects,
                        uint16_t* out_count, int drop_isolated);
int remove_small_labels_colour(const uint8_t* plane1, const uint8_t* plane2, const uint8_t* plane3,
                               const uint8_t* mask, int width, int height, LabelRect* rects, uint16_t count,
                               int size, int contrast, uint8_t** out_mask, LabelRect** out_rects,
                               uint16_t* out_count);
int remove_long_lines(const uint8_t* mask, int width, int height, const LabelRect* rects, uint16_t count,
                      double f1, double f2, uint8_t** out_mask);
