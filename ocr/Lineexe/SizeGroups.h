// Size groups of a line list (neighbouring lines of similar height share a
// group and its estimated character height and width), the sort of a line's
// boxes into reading order, and the merge of the fragments between two
// full-size characters of a vertical line.
#pragma once

#include "ocr/base/LineRecords.h"

#include <cstdint>

// Groups the lines of the list and estimates each group's character width
// and height from the modes of its box sizes (heights for horizontal lists,
// widths for vertical ones give the band). Allocates the three arrays, one
// entry per line (the size arrays are indexed by group number; the caller
// frees all three, also on failure). REC_OK or REC_NO_MEMORY.
int32_t size_groups_estimate(const TextLineNode* first, int vertical, uint16_t** group_width,
                             uint16_t** group_height, SizeGroup** groups);
// The same grouping; every group gets the fixed sizes.
int32_t size_groups_fixed(const TextLineNode* first, int vertical, uint16_t** group_width, uint16_t** group_height,
                          SizeGroup** groups, int fixed_height, int fixed_width);

// The number of lines of the list.
int line_list_length(const TextLineNode* first);
// Fills one SizeGroup per line of a horizontal (vertical) list.
void line_groups_h(const TextLineNode* first, SizeGroup* groups);
void line_groups_v(const TextLineNode* first, SizeGroup* groups);
// The mean box height (width) over the lines first_index..last_index; 0
// when they hold no box. Returns the number of boxes.
int group_mean_box_height(const TextLineNode* first, uint16_t* mean, int first_index, int last_index);
int group_mean_box_width(const TextLineNode* first, uint16_t* mean, int first_index, int last_index);

// Sorts count boxes by x (by y when vertical) and links next and prev in the
// new order. Returns the array; *status REC_OK.
CharBoxNode* boxes_sort_link(CharBoxNode* boxes, int vertical, int count, int32_t* status);

// Vertical lines: copies the chain from `first` into `out` (room for *count
// boxes), the fragments between two full-size characters of size a merged
// where they form one character; *count becomes the number copied.
void vertical_merge_fragments(CharBoxNode* first, uint16_t a, int* count, CharBoxNode* out);
// True when the n - 1 boxes between the full-size boxes k and m form one
// character of size a.
bool fragments_form_one_char(const CharBoxNode& k, const CharBoxNode& m, uint16_t a, int n);
