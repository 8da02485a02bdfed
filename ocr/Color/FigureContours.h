// Removal of figure contours by recognition (flag 0x01 of the text-image
// conversions): the components that recognition does not read as text are
// taken out of the kept regions.
#pragma once

#include <cstdint>

struct LabelRect;

// Gives the regions left after the check and their mask (the caller's).
// Not built yet: answers 14 (not supported) and gives nothing.
int remove_figure_contours(const uint8_t* grey, int width, int height, const uint8_t* mask, LabelRect* rects,
                           uint16_t count, int scale, double k_shift, double window_factor, double niblack_k,
                           uint8_t** out_mask, LabelRect** out_rects, uint16_t* out_count);
