// Size histograms of boxes and characters and the dominant-size search that
// sets the engine's size thresholds.
//
// A histogram is an array of 16-bit counts indexed by extent in pixels
// (largest extent + 1 entries) from the tracked allocator, freed by the
// caller; with it come the largest extent and the peak (the largest count).
// Mode 1 counts heights (y2 - y1 + 1), any other mode widths. Each builder
// returns 0, or 1 when memory runs out (outputs then not set).
#pragma once

#include "ocr/base/tools/Label.h"

#include <cstdint>

struct TextLineNode;

inline constexpr int kHistogramHeights = 1;

// All boxes.
int size_histogram_rects(const LabelRect* rects, int32_t count, uint16_t** histogram, uint16_t* largest,
                         uint16_t* peak, int mode);
// Boxes whose extent is 8 or more; all boxes when none is.
int size_histogram_rects_min8(const LabelRect* rects, int32_t count, uint16_t** histogram, uint16_t* largest,
                              uint16_t* peak, int mode);
// Boxes whose extent is 16 or more, without a fallback.
int size_histogram_rects_min16(const LabelRect* rects, int32_t count, uint16_t** histogram, uint16_t* largest,
                               uint16_t* peak, int mode);

// Every character of every line of a list followed through `next`.
int line_list_char_size_histogram(const TextLineNode* lines, uint16_t** histogram, uint16_t* largest,
                                  uint16_t* peak, int mode);
// Every character of one line.
int line_char_size_histogram(const TextLineNode* line, uint16_t** histogram, uint16_t* largest, uint16_t* peak,
                             int mode);
// The characters of `take` lines after the first `skip` lines of a list.
int line_range_char_size_histogram(const TextLineNode* lines, int skip, int take, uint16_t** histogram,
                                   uint16_t* largest, uint16_t* peak, int mode);
// The same, counting only extents e with 2R/3 < e < 4R/3 (integer bounds).
int line_range_char_size_histogram_band(const TextLineNode* lines, int skip, int take, int reference,
                                        uint16_t** histogram, uint16_t* largest, uint16_t* peak, int mode);
// As the band variant; for heights each qualifying h adds 2 to count h and 1
// to h - 1 and h + 1, and the reported largest extent is the largest height
// + 1 (the array has one entry more).
int line_range_char_size_histogram_smoothed(const TextLineNode* lines, int skip, int take, int reference,
                                            uint16_t** histogram, uint16_t* largest, uint16_t* peak, int mode);

// The dominant size of a histogram with largest extent S and peak P, sizes
// below 10 ignored: the size where the right flank falls most steeply across
// the count levels (upper bound), walked left while the counts do not fall
// (lower bound), and the first largest count between the two. *error is 1
// when memory runs out (result 0), else 0.
uint16_t histogram_dominant_size(const uint16_t* histogram, uint16_t largest, uint16_t peak, uint16_t* lower,
                                 uint16_t* upper, int* error);

// The first index in 0..S with the largest count; S - 1 when that is 0 (also
// for an all-zero histogram). *error is always 0.
uint16_t histogram_peak_index(const uint16_t* histogram, uint16_t largest, int unused, int* error);

// The smallest factor f >= 1 with a / f < limitA and b / f < limitB, and the
// sizes divided by it. A limit of 0 or less sets no bound.
int reduction_factor(int a, int b, int limitA, int limitB, int* reducedA, int* reducedB);
