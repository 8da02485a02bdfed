// Characters recognised earlier regrouped into text lines and text blocks
// by their boxes alone: the consumed ones and the spaces are left out.
#pragma once

#include <cstdint>

struct OcrCharResult;
struct Segment4Result;

// The text blocks of the characters whose flag is not 1 (flags may be
// null), each with its characters in reading order, line ends (code 10)
// between its lines and the closing record (code 12); block directions 0
// horizontal, 1 vertical. The result is released with
// segment4_free_blocks. 0, 1 out of memory, or the grouping's code.
int segline_regroup_chars_to_lines(const OcrCharResult* chars, int count, const uint32_t* consumed,
                                   Segment4Result* result);
