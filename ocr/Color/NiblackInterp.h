// Local Niblack thresholds of a bilinearly magnified grey image, computed at
// one sample of the reduced image from the reduced samples alone: the mean
// and deviation of the W x W full-resolution pixels around the sample, with
// integer interpolation weights prepared once per scale and window.
#pragma once

#include <cstdint>

// The weights of one scale and window (callers pass it by value).
struct NiblackWeights {
    int32_t scale;   // s: one sample stands for s x s pixels
    int32_t window;  // W, odd
    double k;        // Niblack weight, set by the caller
    uint32_t mean_divisor;        // (mu W)^2
    uint32_t mean_weights[6];     // in.in, in.edge, edge.edge, in.out, edge.out, out.out
    uint32_t moment_divisor;      // (sigma W)^2
    uint32_t moment_weights[15];  // squares, pairs and diagonals; layout by d
    int32_t two_q;                // 2 (r div s)
    int32_t d;                    // r mod s
};

// Fills the weights from scale and window. 0, or 14 (record unchanged) when
// W <= 1, W is even, s is 0 or W < 2s.
int niblack_weights_prepare(NiblackWeights* weights);

// The general computation at sample (x, y): trunc(mean + k sd) of the window,
// the mean alone when the variance is negative. Returns 0.
int interp_niblack_threshold(const uint8_t* grey, int width, int height, NiblackWeights weights, int x, int y,
                             int32_t* threshold);
// Fixed-weight forms: scale 3 with W 7, 9, 11 or 13 (by W alone), and scale 6
// with W 13. 14 (nothing written) for another window.
int interp_niblack_threshold_s3(const uint8_t* grey, int width, int height, NiblackWeights weights, int x, int y,
                                int32_t* threshold);
int interp_niblack_threshold_s6w13(const uint8_t* grey, int width, int height, NiblackWeights weights, int x, int y,
                                   int32_t* threshold);
// The selector's code of a combination: 80, 90, 100, 150, 200, else 0.
int interp_niblack_fast_path(const NiblackWeights& weights);
// Threshold through the selector (100: scale-6 form, 150: scale-3 form,
// otherwise the general one). Returns 0.
int interp_niblack_threshold_at(const uint8_t* grey, int width, int height, NiblackWeights weights, int x, int y,
                                int32_t* threshold);

// Scale 1: the magnified image is the grey image itself and every window
// weight is equal, so the window sums are box sums (the border replicated,
// as the computations above do). They are kept for one centre row at a
// time: per column of the box widened by the window's reach, the sums over
// the window's rows, moved down a row by adding one row and taking one
// away, and their running sums along the row; memory grows with the box's
// width only. threshold() is the one of interp_niblack_threshold for scale
// 1, in the same arithmetic; its centre rows must not go up (a row above
// the current one starts the sums again).
struct NiblackBoxSums {
    const uint8_t* grey = nullptr;
    int width = 0, height = 0;
    uint64_t* col_sum = nullptr;  // per widened column: sum and sum of squares over the window's rows
    uint64_t* col_sq = nullptr;
    uint64_t* run_sum = nullptr;  // running sums of the two along the row (one more entry)
    uint64_t* run_sq = nullptr;
    int x0 = 0, span = 0, reach = 0, row = 0;
    bool have_row = false;
    NiblackBoxSums() = default;
    NiblackBoxSums(const NiblackBoxSums&) = delete;
    NiblackBoxSums& operator=(const NiblackBoxSums&) = delete;
    ~NiblackBoxSums();
    // Sums for centres within (bx0, by0)-(bx1, by1) and window W; false
    // when memory runs out.
    bool make(const uint8_t* grey, int width, int height, int bx0, int by0, int bx1, int by1, int window);
    int32_t threshold(int x, int y, int window, double k);

private:
    void move_to(int y);
};
