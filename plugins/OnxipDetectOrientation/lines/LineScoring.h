// Line character scoring with the text-window cascade: the normalised line
// image, its integral and gradient-direction images, the windows along it
// and the fields it leaves in each candidate's box.
#pragma once

#include "plugins/OnxipDetectOrientation/decision/LineRecords.h"

#include <cstdint>
#include <vector>

namespace orient {
struct TextCascadeModel;
struct CascadeStage;
}  // namespace orient

namespace orient::lines {

// A box in page pixels (inclusive).
struct PageBox {
    int32_t left, top, right, bottom;
};

// One window along the normalised line.
struct WindowRecord {
    int32_t start, end, top, bottom;
    float output;
};

// A cascade feature's corners relative to the window origin, for a row
// length N.
struct FeatureOffsets {
    int32_t tl, tr, bl, br, channel;
    float area;
};

// True when every window and feature of the cascade fits the 18-row line.
bool cascade_fits(const TextCascadeModel& m);
// The box resampled to 18 rows (out: N x 18 bytes, std::malloc'd), the line
// running along the rows (a vertical line turned clockwise, its bottom
// first): the scale 18 / thickness, or -1 without memory or for a direction
// other than 0 (horizontal) or 1 (vertical).
float normalize_line_height(const PageBox& box, const uint8_t* page, uint8_t** out, int32_t* length,
                            int32_t* rows, int32_t W, int32_t H, int32_t direction);
// Inclusive sums and sums of squares (32 bits, wrapping on long lines).
void build_integral_images(uint32_t* sum, const uint8_t* image, int32_t columns, int32_t rows, uint32_t* squares);
// The four gradient-direction integral images (0 horizontal gradient, 1
// diagonal of equal signs, 2 vertical, 3 diagonal of opposite signs).
void build_gradient_channels(float* const channels[4], const uint8_t* image, int32_t columns, int32_t rows);
// The leaf a stage reaches for the window at origin with contrast sigma.
float evaluate_cascade_stage(const float* const channels[4], const CascadeStage& stage,
                             const FeatureOffsets* offsets, int32_t origin, float sigma);
// The windows along the line with their outputs; false (no windows) when a
// working buffer is not available.
bool classify_line_windows(const TextCascadeModel& m, const uint8_t* image, int32_t N, int32_t rows,
                           std::vector<WindowRecord>* windows, int32_t* count, float* contrast);
// Scores the lines (fields 22 to 25): 0, or -1 without memory for a line
// image, for a direction other than 0 or 1, or for a cascade that does not
// fit the line.
int32_t score_candidate_lines(const TextCascadeModel* m, TextLineBox* const* lines, int32_t count,
                              const uint8_t* page, int32_t W, int32_t H, int32_t b, int32_t direction);

}  // namespace orient::lines
