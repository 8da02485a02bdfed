// Number conversions of the GorbCrop engine: truncation toward zero (so
// that v + 0.5 rounds half up only for v of 0 or more) and rounding half
// away from zero, both kept inside the int32 range.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace gorbcrop {

inline int32_t TruncToInt(double v) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -2147483520.0, 2147483520.0));
}

inline int32_t RoundHalfAway(double v) { return TruncToInt(v < 0 ? v - 0.5 : v + 0.5); }

}  // namespace gorbcrop
