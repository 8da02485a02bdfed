// Local binarisation of a grey page (width x height bytes, 0 black, 255
// white) that tests pixels only along line seeds: a short run that looks like
// part of a horizontal or vertical line is followed in runs of 10 pixels.
// The results are 1-bit images (rows of (width + 7) / 8 bytes, most
// significant bit leftmost, set = black); the binarisers only set bits.
#pragma once

#include <cstdint>

// A window around the tested pixel, inclusive, at most 5 x 5.
struct GreyWindow {
    int x0, y0, x1, y1;
};

// 1 when the pixel is black by the mean and deviation of the window and of
// its background part (k the deviation factor), else 0.
int niblack_pixel_test(const uint8_t* grey, int width, int height, const GreyWindow& window, float k, int x, int y);
// The same question with a contrast requirement: an all-black window does
// not pass, nor one whose background is less than 30 % brighter than its
// darker part.
int contrast_pixel_test(const uint8_t* grey, int width, int height, const GreyWindow& window, float k, int x, int y);

// Tests the pixels first..last of a row (rightwards or leftwards) or of a
// column (downwards or upwards) with a windowSize x windowSize window and
// sets the bits of those that pass (a set bit passes untested). Each failing
// pixel uses up one of the misses; the run stops with 0 when the last one is
// used up, else returns 1.
int run_test_right(const uint8_t* grey, int width, int height, int first, int last, int row, int windowSize,
                   int misses, float k, uint8_t* bits);
int run_test_left(const uint8_t* grey, int width, int height, int first, int last, int row, int windowSize,
                  int misses, float k, uint8_t* bits);
int run_test_down(const uint8_t* grey, int width, int height, int column, int first, int last, int windowSize,
                  int misses, float k, uint8_t* bits);
int run_test_up(const uint8_t* grey, int width, int height, int column, int first, int last, int windowSize,
                int misses, float k, uint8_t* bits);

// Sets the bit of every pixel of the box (clipped to the page) that passes
// the contrast test with a windowWidth x windowHeight window.
void binarize_box(const uint8_t* grey, int width, int height, int windowWidth, int windowHeight, int x0, int y0,
                  int x1, int y1, float k, uint8_t* bits);

// Walks the page in blocks, seeds runs and follows them along lines. 1, or 0
// when its reach tables cannot be allocated.
int binarize_along_lines(const uint8_t* grey, int width, int height, int windowSize, float k, uint8_t* bits);
