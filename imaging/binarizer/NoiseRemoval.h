// The Sobel operators with which the noise removal measures the contrast of
// a component's outline in the grey region.
#pragma once

#include <cstdint>

namespace binarizer {

// |G| of the centred Sobel operator at (x, y); rows y - 1 and y + 1 must lie
// in the region, the outer columns are replicated at its left and right edge.
double SobelEdgeAt(const uint8_t* grey, int w, int stride, int x, int y);
// The same operator centred half a pixel right (hx) and down (hy): it sees
// the edge of a stroke one pixel wide that the centred one misses.
double SobelEdgeShiftedAt(const uint8_t* grey, int w, int stride, int x, int y);
// (int)(|G| x 0.16) of every inner pixel, 0 on the border, in a w x h byte
// image with the grey region's row size (tracked allocator), or null.
uint8_t* SobelEdgeImage(const uint8_t* grey, int w, int h, int stride);

}  // namespace binarizer
