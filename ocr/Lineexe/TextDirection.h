// The writing direction of a region from its component boxes and their
// pruned neighbour links: 1 horizontal lines, 2 vertical lines.
#pragma once

#include <cstdint>

struct BoxNeighbours;
struct LabelRect;

// Histogram of the widths and heights of the boxes of at least 16 x 16
// pixels (each such box counts twice), its largest extent and peak count.
// 0, or 1 out of memory. The caller frees *histogram.
int detect_o_size_histogram(const LabelRect* rects, uint16_t count, uint16_t** histogram, uint16_t* largest,
                            uint16_t* peak);

// Always decides: 1 or 2. On failure *error is nonzero: a histogram failure
// returns the low 16 bits of its folded code, a profile allocation failure
// returns 0 with *error 1. `size` is not used.
int detect_o_text_direction(const BoxNeighbours* records, const LabelRect* rects, uint16_t count, int size,
                            int* error);
// 1, 2, or -1 when the evidence is weak (or on failure, *error nonzero).
int detect_o_text_direction2(const BoxNeighbours* records, const LabelRect* rects, uint16_t count, int size,
                             int* error);
