// The smoothing passes of the background smoothing: after the colour
// cluster analysis every pixel of a new image is written either with its
// uniform colour area's representative colour (the main colour turned
// white in the second mode), or, on the binarisation path, with a smoothed
// value in colourful areas while neutral areas stay sharp.
#pragma once

#include "plugins/OnxipBackgroundSmoothing/ColorAnalysis.h"

#include <cstdint>
#include <vector>

namespace bg_smoothing {

// A writable 24-bit image of the source's size.
struct RgbTarget {
    uint8_t* data;
    int32_t step;
};

// The whole smoothing: 0 done; 3 no colour cluster (dst unwritten); 34 when
// the binarisation pass gets no memory for its mask.
int32_t onxColorSmoothing(const RgbImage& src, int32_t level, bool mainToWhite, bool binarization,
                          int32_t sensitivity, const RgbTarget& dst);

// The passes, for callers that hold the clusters already.
void SmoothToRepresentative(const RgbImage& src, const std::vector<ColorCluster>& clusters, const RgbTarget& dst);
void SmoothMainToWhite(const RgbImage& src, const RgbTarget& dst, const std::vector<ColorCluster>& clusters,
                       int32_t main);
// Fills the separation table (largest neutral spread per luma) and the
// clusters' separation flags. 0.
int32_t BuildSeparationLUT(std::vector<ColorCluster>& clusters, int32_t table[256], int32_t sensitivity);
// 0, or 34 when the mask cannot be allocated.
int32_t SmoothForBinarization(const RgbImage& src, const std::vector<ColorCluster>& clusters, const RgbTarget& dst,
                              const int32_t table[256]);

// The tests of one pixel against a cluster's box: all eight neighbours
// inside the image lie in the box; the pixel's channels keep the order of
// the representative colour's (gaps of 8 or less are not held to).
bool NeighboursInBox(const uint8_t* pixel, int32_t x, int32_t y, int32_t w, int32_t h, int32_t step,
                     const ColorCluster& cluster);
bool MatchesChannelOrder(const uint8_t* pixel, const ColorCluster& cluster);

}  // namespace bg_smoothing
