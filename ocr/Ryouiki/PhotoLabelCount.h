// The component count of a whole 1-bit image, which decides whether a busy
// page gets its photographs handled before labelling.
#pragma once

#include <cstdint>

// The number of 8-connected components of the image (single pixels
// included; rows `row_bytes` apart) in *count. A page past the labeller's
// limit counts as kPadCountLabelsLimit + 1. 0, or 1 when memory runs out.
inline constexpr uint32_t kPadCountLabelsLimit = 0x60000;
int pad_count_labels(const uint8_t* image, int width, int height, int row_bytes, uint32_t* count);
