// Size histograms over the boxes of a run of text lines, limited to a band
// around a mean size, and the mode of such a histogram: the character size
// estimates of the line recognisers.
#pragma once

#include <cstdint>

struct TextLineNode;

// The boxes of `line_count` lines from line number `first_index` of the list
// at `first`. Mode 1 (heights): largest height + 2 counters, every box with
// 2m/3 < h < 4m/3 adding 2 at h and 1 at h - 1 and h + 1, *length = largest
// height + 1. Mode 2 (widths): largest width + 1 counters, a box with
// 2m/3 < w < 4m/3 adding 1 at w, *length = largest width. *peak is the
// largest counter. 0, or 1 when the histogram cannot be allocated (the
// caller frees it otherwise).
int size_histogram_line_boxes(const TextLineNode* first, uint16_t** histogram, uint16_t* length, uint16_t* peak,
                              int mode, int first_index, int line_count, uint16_t mean);

// The first index of the largest entry among 0..n, or n - 1 when that index
// is 0 (0 for n 0). *status is always 0.
uint16_t histogram_mode(const uint16_t* histogram, uint16_t n, int unused, int* status);
