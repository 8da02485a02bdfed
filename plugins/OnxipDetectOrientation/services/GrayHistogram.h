// Grey-histogram analysis of the binarisation engine: from the 256-bin
// histogram of a sampled page it decides the contrast pivot, the contrast
// amount and the gamma amount of the tone tables.
#pragma once

#include <cstdint>

namespace orient {

// Writes work[kWorkContrastPivot], [kWorkContrastAmount] and
// [kWorkGammaAmount]: 0. With fewer than 2500 pixels: pivot 127, amount 0,
// gamma left alone, -1.
int32_t analyze_gray_histogram(int32_t* work, const uint32_t histogram[256]);

}  // namespace orient
