// The constant tables of the halftone methods: the four dither matrices and
// the two base tables of the random dither.
#pragma once

#include <cstdint>

namespace mondrel {

extern const uint8_t kDitherMatrices[4][8][8];
extern const uint8_t kRandomBaseTables[2][8][8];

}  // namespace mondrel
