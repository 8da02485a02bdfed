// Small numeric helpers both cropping engines share.
#pragma once

#include <cmath>
#include <cstdint>

namespace onxdc {

// {sin, cos} pairs for the angles k x step, k = 0..count-1.
inline void FillSinCosPairs(double* pairs, int32_t count, double step) {
    for (int32_t k = 0; k < count; ++k) {
        pairs[2 * k] = std::sin(k * step);
        pairs[2 * k + 1] = std::cos(k * step);
    }
}

// The diagonal of an image: sqrt(width^2 + height^2) + 0.5, truncated, the
// squares summed in 64 bits.
inline int32_t Diagonal(int64_t width, int64_t height) {
    return static_cast<int32_t>(std::sqrt(static_cast<double>(width * width + height * height)) + 0.5);
}

}  // namespace onxdc
