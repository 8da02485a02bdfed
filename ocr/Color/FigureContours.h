// Removal of figure contours by recognition (flag 0x01 of the text-image
// conversions): a region whose box encloses recognisable text is taken to be
// a frame, box or balloon around that text and is removed, while the text
// inside stays as regions of its own.
#pragma once

#include <cstdint>

struct LabelRect;

// Region statuses, kept in the 32-bit value of each entry.
inline constexpr uint32_t kFigureKept = 100;
inline constexpr uint32_t kFigureText = 101;
inline constexpr uint32_t kFigureRemoved = 102;
inline constexpr uint32_t kFigureUnclassified = 103;
inline constexpr uint32_t kFigureIsolated = 104;
inline constexpr uint32_t kFigureInsideCharacter = 105;

// Regions larger than this (max of width and height) are never recognised.
inline constexpr int kFigureMaxExtent = 300;

// True when recognition of figure fragments commonly yields the code, so
// that reading it is no proof of text.
bool is_confusable_code(uint16_t code);

// Binarises the region alone at the text-image scale and recognises it:
// *valid counts the characters read with a first-candidate score below 1001
// (and not 1), *text is 1 when one of them is not a confusable code. A
// failed recognition counts as no text. 0, the binarisation's code, or
// 0x10001 when the result array cannot be had.
int region_text_check(const uint8_t* grey, int width, int height, const LabelRect& region, int scale,
                      double k_shift, double window_factor, double niblack_k, int* text, int* valid);

// The grey form, one pass in array order. Out regions: those not removed,
// numbered 1 .. n; out mask (rows of (width + 7) / 8 bytes): the input mask
// inside the kept boxes. Both the caller's. 0, 1 when memory runs out, or a
// check's code; on failure the outputs are cleared.
int remove_figure_contours(const uint8_t* grey, int width, int height, const uint8_t* mask, LabelRect* rects,
                           uint16_t count, int scale, double k_shift, double window_factor, double niblack_k,
                           uint8_t** out_mask, LabelRect** out_rects, uint16_t* out_count);

// The same check on the colour planes, the region binarised on its chosen
// plane; adds its elapsed milliseconds to *elapsed_ms (may be null).
int region_text_check_colour(const uint8_t* plane1, const uint8_t* plane2, const uint8_t* plane3, int width,
                             int height, const LabelRect& region, int scale, double k_shift, double window_factor,
                             double niblack_k, int* text, int* valid, double* elapsed_ms);

// The colour form over the nesting tree of the regions of extent up to 300
// (larger ones are dropped at once). Outputs as the grey form: the regions
// not removed (statuses in their 32-bit values) and the mask inside them.
int remove_figure_contours_colour(const uint8_t* plane1, const uint8_t* plane2, const uint8_t* plane3,
                                  const uint8_t* mask, int width, int height, const LabelRect* rects, uint16_t count,
                                  int scale, double k_shift, double window_factor, double niblack_k,
                                  uint8_t** out_mask, LabelRect** out_rects, uint16_t* out_count);
