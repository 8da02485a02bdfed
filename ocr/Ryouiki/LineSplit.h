// Splitting a region's text lines where the line builder linked across a
// column gap, a separator line or a ruled line, then putting the pieces in
// reading order. Direction 1 is horizontal text, 2 vertical text.
#pragma once

#include <cstdint>

struct LabelRect;
struct LineOrder;
struct SeparatorSet;
struct TextLineNode;

// The gap scale of a dominant size s: 4 s below 5, 2 s + 10 below 14, else s.
int ryoiki_adjusted_size(int s);

// Histograms (tracked blocks, the caller's) with their largest extent and
// peak: line lengths along the direction (|x2 - x1| + 1 for direction 1,
// |y2 - y1| + 1 otherwise), and character widths (direction 1) or heights.
// 0, or 1 when memory runs out.
int line_length_histogram(const TextLineNode* lines, int count, int direction, uint16_t** histogram,
                          uint16_t* largest, uint16_t* peak);
int char_size_histogram(const TextLineNode* lines, int count, int direction, uint16_t** histogram,
                        uint16_t* largest, uint16_t* peak);

// Cuts the *count lines of *lines (one tracked block) at wide gaps, at the
// vertical (direction 1) or horizontal (direction 2) separators of the set
// and, for vertical text, at the ruled lines; trims every piece to the
// characters inside it; and orders the pieces into line groups, which go to
// `order` (its earlier size array released). Returns 0 (also when the
// ordering finds nothing), -1 when there is no line, 1 when memory runs out
// (the caller's lines unchanged), or a failed step's code; a failed split
// leaves order->leading at the line count and no groups.
int ryoiki_split_lines(TextLineNode** lines, int32_t* count, int direction, const SeparatorSet* separators,
                       const LabelRect* ruled, int ruled_count, LineOrder* order);
