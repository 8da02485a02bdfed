// The parameter and working records of the automatic binarisation engine
// and the indexes of the fields its stages hand to each other.
#pragma once

#include <cstdint>

namespace orient {

// Parameter record: 16 signed words; the engine reads 0-4, 8 and 9.
struct AutoBinarizeParams {
    int32_t contrast = 0;        // contrast amount after a failed histogram analysis
    int32_t curve = 0;           // contrast-curve amount; 0 builds no curve
    int32_t gamma = 25;          // gamma amount after a failed histogram analysis
    int32_t sensitivity = 0;     // higher finds more edges
    int32_t threshold_bias = 0;  // -50..50
    int32_t unused5[3] = {0, 0, 0};
    int32_t edge_blend = 5;       // 0..8
    int32_t quantile_weight = 4;  // 0..16
    int32_t unused10[6] = {0, 1, 0, 10, 50, 50};
};
static_assert(sizeof(AutoBinarizeParams) == 64);

// Working record: 16 signed words, zeroed by the caller.
inline constexpr int kWorkContrastPivot = 0;
inline constexpr int kWorkContrastAmount = 1;
inline constexpr int kWorkTextAdjust = 2;
inline constexpr int kWorkGammaAmount = 4;
inline constexpr int kWorkThreshold = 10;
inline constexpr int kWorkWords = 16;

}  // namespace orient
