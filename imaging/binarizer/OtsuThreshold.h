// Otsu's threshold over a rectangle, globally or per square block.
#pragma once

#include <cstdint>

namespace binarizer {

// Otsu threshold of the inclusive rectangle: the first grey level with the
// largest between-class score; 0 when every score is 0. Pixels below it are
// foreground.
int OtsuThreshold(const uint8_t* grey, int greyStride, int x0, int y0, int x1, int y1);
// The same threshold, and the rectangle's standard deviation in `sd`.
int BlockOtsu(const uint8_t* grey, int greyStride, int x0, int y0, int x1, int y1, int& sd);
// Sets the output bit of every pixel of the rectangle below t, clears the others.
void ApplyBlockThreshold(const uint8_t* grey, int greyStride, int x0, int y0, int x1, int y1, int t, uint8_t* out,
                         int outStride);
// The coarse image of the block family: every block of side `block` whose
// standard deviation is above minDeviation thresholded with its own Otsu
// threshold into `coarse` (w x h, cleared beforehand); other pixels stay
// background. 0, or 4 when the block arrays cannot be allocated.
int BlockOtsuCoarse(const uint8_t* grey, int w, int h, int greyStride, int block, int minDeviation, uint8_t* coarse,
                    int coarseStride);

}  // namespace binarizer
