// The pixel loops of the general worker, over plain pointers: the gamma
// lookup of the input stage, the filter-less centre row, the fixed
// threshold and the packing of output rows with the clip's left edge.
#pragma once

#include <cstdint>

namespace mondrel {

// grey[x] = table[source[x]] for x < width.
void GammaRow(const uint8_t* source, const uint8_t* table, uint16_t* grey, int width);

// The centre row unchanged, held as value - 128.
void CentreRow(const uint16_t* grey, int8_t* filtered, int width);

// 1-bit row of a fixed threshold: bit 1 (white) where value - 128 > limit.
// The bits from width on, and the next five bytes, are set to 1.
void ThresholdRow(const int8_t* filtered, int8_t limit, uint8_t* bits, int width);

// Copies rowBytes bytes of the 1-bit row starting at bit position first.
void PackOutputRow(const uint8_t* bits, int first, uint8_t* out, int rowBytes);

}  // namespace mondrel
