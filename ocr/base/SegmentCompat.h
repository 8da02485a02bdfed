// The compatibility of word pieces (segments) in the multi-line search of
// the keyword matching: a segment continues another on the next line
// (horizontal writing) or in the next column (vertical writing).
#pragma once

#include <cstdint>

// members: count rows of row_length candidate positions, each ended by -1;
// candidate_counts: per pattern character its candidates (positions run
// character after character); boxes: per segment x1, y1, x2, y2. Fills the
// symmetric count x count 0/1 matrix: t continues s when it lies below s
// overlapping it horizontally (right of s overlapping vertically in
// vertical writing), the gap is at most gap_factor times the cross extent of
// either (no limit for 0), their extents along the reading direction are
// within size_ratio of each other (no test for 0), and every pattern
// character t matches comes after those of s.
void segment_compat_horizontal(int32_t char_count, const uint16_t* candidate_counts, const int32_t* members,
                               int32_t row_length, int32_t count, const int32_t (*boxes)[4], int32_t gap_factor,
                               int32_t size_ratio, int32_t* matrix);
void segment_compat_vertical(int32_t char_count, const uint16_t* candidate_counts, const int32_t* members,
                             int32_t row_length, int32_t count, const int32_t (*boxes)[4], int32_t gap_factor,
                             int32_t size_ratio, int32_t* matrix);
