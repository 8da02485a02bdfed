// The orientation trial's own routines beside run_direction_trials
// (decision/Stages.h): the ranking of four view scores and the stripe test.
#pragma once

#include "plugins/OnxipDetectOrientation/decision/LineRecords.h"

#include <cstdint>

namespace orient {

// Statuses of run_direction_trials besides 0 (a direction was decided).
inline constexpr int32_t kTrialNoVote = 0xFFFB;
inline constexpr int32_t kTrialNoMemory = 0xFFFF;

// Best view, runner-up and (s1 - s0) / s0 of the four scores (lower is
// better); when the best score is 0 the margin is 0 and the views stay.
void rank_direction_scores(const float scores[4], int32_t* best, int32_t* second, float* margin);
// 1 when the line's page pixels show narrow, tall white gaps as stripe
// patterns do (direction 0 horizontal, 1 vertical), else 0.
int32_t is_striped_line(int32_t direction, const TextLineBox& box, int32_t factor, const uint8_t* page, int32_t W);

}  // namespace orient
