// Line classification with the line-direction model: the classifiers, the
// line image cut out of the full-resolution page and its class. The vote
// over the candidates is vote_line_classes (decision/Stages.h).
#pragma once

#include "plugins/OnxipDetectOrientation/lines/LineStages.h"

#include <cstdint>

namespace orient::lines {

// What the classification answers when a buffer is not available or the
// model's arrays do not hold what its classifier reads.
inline constexpr int32_t kClassFailed = -2;

// The three classifiers on a vector of class_input_dims values: the class
// index (-1 when no prototype is nearer than 10^10).
int32_t classify_nearest_prototype(const float* v, const LineDirectionModel& m);
int32_t classify_logistic(const float* v, LineDirectionModel& m);
void mlp_forward(const float* v, LineDirectionModel& m);
int32_t classify_mlp(const float* v, LineDirectionModel& m);
// Projects the feature vector when the model asks for it and classifies it
// (under the model's scratch lock).
int32_t classify_feature_vector(const float* features, LineDirectionModel& m);
// Features of a line image (running left to right) and their class.
int32_t classify_line_image(const uint8_t* image, int32_t width, int32_t height, LineDirectionModel& m);
// The line's box in page pixels, widened across the line by one reduced
// pixel on each side; false for an orientation other than 0 or 1.
bool text_line_region(int32_t s, int32_t W, int32_t H, const TextLineBox& box, Region* r);
// The box's pixels (std::malloc'd), a vertical line turned to run left to
// right; null without memory.
uint8_t* extract_line_image(int32_t orientation, const Region& r, const uint8_t* page, int32_t W, int32_t* width,
                            int32_t* height);
// 0 with the class in cls, or -1 on failure.
int32_t classify_text_line(int32_t s, const uint8_t* page, int32_t W, int32_t H, LineDirectionModel& m,
                           const TextLineBox& box, int32_t* cls);

}  // namespace orient::lines
