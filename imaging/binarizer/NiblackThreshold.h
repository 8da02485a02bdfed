// Niblack's local threshold T = mean + k x standard deviation combined with
// the grey-difference test (mean of the window's pixels at or above T minus
// the mean of those below), on a grid of windows or at every pixel.
#pragma once

#include <cstdint>

namespace binarizer {

// Measures windows only at grid points every n pixels and interpolates
// thresholds and grey differences bilinearly between them. Clears h rows of
// the output and sets the foreground bits. 0, or 3 when its work arrays
// cannot be allocated (the output then stays white).
int NiblackGridBinarize(const uint8_t* grey, int w, int h, int greyStride, int n, float k, float ignored,
                        float minDeltaG, uint8_t* out, int outStride);

// Binarises the inclusive tile x0..x1, y0..y1 with a window measured at every
// pixel against the whole w x h image; sets or clears every bit of the tile.
void NiblackPixelBinarize(const uint8_t* grey, int w, int h, int greyStride, int n, float k, float minRatio,
                          float minDeltaG, uint8_t* out, int outStride, int x0, int y0, int x1, int y1);

// The grid method's square root: exact below 1024, a table of 256 steps up to
// 65024, 255 above.
int NiblackIntSqrt(unsigned x);

inline constexpr int kNiblackGridNoMemory = 3;

}  // namespace binarizer
