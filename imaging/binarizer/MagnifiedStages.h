// The second stages that produce a binarisation on a grid magnified s times
// (source pixel (x, y) on output pixel (s x, s y); W = s (w - 1) + 1 columns,
// H = s (h - 1) + 1 rows), so that stroke edges get sub-pixel precision.
#pragma once

#include <cstdint>

namespace binarizer {

// Magnified size of a w x h region and the row size of its BinImg.
struct MagnifiedSize {
    int w = 0;
    int h = 0;
    int stride = 0;
};
MagnifiedSize MagnifiedSizeOf(int w, int h, int s);

// Magnifies the grey region by bilinear interpolation and runs the grid
// Niblack method on it (the coarse image is not read). 1 when window <= 1 or
// s < 1, 3 when the magnified image cannot be allocated, else 0. `out` holds
// H x S bytes.
int SubPixelNiblackBinarize(const uint8_t* grey, int greyStride, const uint8_t* coarse, int w, int h,
                            int coarseStride, int window, float k, float minDeltaG, float ignored, int s, uint8_t* out,
                            int* outW, int* outH, int* outS);

// For every cell with a coarse foreground corner, thresholds its s x s
// bilinear values against the local Otsu threshold + weight x deviation of a
// window around the cell, into the pixels one column right and one row down
// of the cell's corner. 1 when window <= 1, else 0. `out` is zero-filled.
int SubPixelOtsuBinarize(const uint8_t* grey, int greyStride, const uint8_t* coarse, int w, int h, int coarseStride,
                         int window, double weight, int s, uint8_t* out, int* outW, int* outH, int* outS);

// Niblack thresholds of the magnified image computed in closed form from the
// source pixels (the magnified image is never built).
struct TSubNibParams {
    int scale = 0;
    int window = 0;  // magnified pixels, odd
    double k = 0.0;
    // Column (and row) weights of the window's source pixels by distance
    // class (inner, ring q, outer ring q + 1): [0..2] of the plain sum,
    // [3..5] of the squares, [6..8] of the products of neighbours (inner and
    // inner, inner and ring, ring and outer); [23] = 2q, [24] = r.
    int weights[25] = {};
};
static_assert(sizeof(TSubNibParams) == 120);

// 0, or 1 when window <= 1, s = 0, the window is even or below 2s.
int TSubNibPrepareWeights(TSubNibParams& params);
// The threshold at source pixel (x, y) of the w x h region. Returns 0.
int TSubNibThresholdAt(const uint8_t* grey, int w, int h, int greyStride, const TSubNibParams& params, int x, int y,
                       int* result);
// Thresholds every magnified pixel of a cell with a coarse foreground corner
// by interpolating grey values and the corner thresholds. 1 when window <= 1
// or the parameters are rejected, 3 without memory, else 0. `out` is
// zero-filled.
int TSubNibBinarize(const uint8_t* grey, int greyStride, const uint8_t* coarse, int w, int h, int coarseStride,
                    int window, double k, int s, uint8_t* out, int* outW, int* outH, int* outS);

}  // namespace binarizer

namespace binarizer {

// Removes the components of a magnified output whose bounding box has
// (width - 1) + (height - 1) <= 4, over the whole image and then, with
// `tiles`, within each 128 x 128 tile (a component crossing a tile border is
// judged piece by piece). 0, or 1 when the whole-image labelling runs out of
// memory (the image is still the caller's).
int RemoveTinyBlobs(uint8_t* image, int w, int h, int stride, bool tiles);

// A copy of the grey region in which every pixel that is foreground in the
// coarse image is averaged with its foreground 8-neighbours (its own value
// weighing 5). 0, or 4 when the copy cannot be allocated; the caller frees
// *result with tracked_free.
int SmoothForeground(const uint8_t* grey, const uint8_t* coarse, int w, int h, int greyStride, int coarseStride,
                     uint8_t** result);

}  // namespace binarizer
