// Tone-table stage of the binarisation engine: a sampled grey histogram is
// analysed and the image is mapped through the gamma, contrast-curve and
// linear-contrast tables built from the result.
#pragma once

#include "plugins/OnxipDetectOrientation/services/BinarizeRecords.h"

#include <cstdint>

namespace orient {

// Table flags.
inline constexpr int32_t kToneGamma = 4, kToneCurve = 2, kToneContrast = 1;

// Maps source into destination (width x height bytes each, rows at a pitch
// of the width): 0; -1 when no table applies (destination not written).
int32_t build_tone_table(uint8_t* destination, int32_t* work, const uint8_t* source, int32_t height, int32_t width,
                         const AutoBinarizeParams& params);

// The histogram of a grid of samples (50-pixel margin on large images, a
// step that keeps 320 to 639 samples across the shorter side), added to h.
void sample_gray_histogram(const uint8_t* source, int32_t height, int32_t width, uint32_t histogram[256]);

// The sampling grid both the tone and background stages use.
struct SampleGrid {
    int32_t margin;
    int32_t step;
};
SampleGrid sample_grid(int32_t height, int32_t width);

void build_gamma_table(int32_t g, uint8_t table[256]);
void build_curve_table(int32_t c, uint8_t table[256]);
// False when the two points of the line coincide (no table built).
bool build_contrast_table(int32_t pivot, int32_t c, uint8_t table[256]);
// The table in effect for the flags (1..7); identity for 0.
void compose_for_flags(int32_t flags, const uint8_t G[256], const uint8_t C[256], const uint8_t K[256],
                       uint8_t table[256]);

}  // namespace orient
