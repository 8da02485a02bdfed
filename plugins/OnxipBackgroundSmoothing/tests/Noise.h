// Scanner-like noise for the drawn pages of the smoothing's tests and
// benchmark: every byte moved by a repeatable value in -amplitude ..
// amplitude.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace bg_test {

inline void AddNoise(std::vector<uint8_t>& bytes, int amplitude, uint32_t seed) {
    const auto span = static_cast<uint32_t>(2 * amplitude + 1);
    for (uint8_t& v : bytes) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<uint8_t>(std::clamp(v + static_cast<int>((seed >> 24) % span) - amplitude, 0, 255));
    }
}

}  // namespace bg_test
