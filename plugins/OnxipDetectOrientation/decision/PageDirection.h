// The page direction decision: in which of four quarter-turn directions the
// text of a grey page reads (0 as is, 1 a quarter turn clockwise, 2 a half
// turn, 3 a quarter turn counter-clockwise; -1 none), with a confidence and
// a difference rate. A second pass on the inverted page runs when the first
// is not convincing; a fixed table chooses between the two.
#pragma once

#include "plugins/OnxipDetectOrientation/decision/Stages.h"

#include <cstdint>

namespace orient {

inline constexpr int32_t kDecisionNoMemory = 0xFFFF;
inline constexpr int32_t kDecisionNoiseFilter = 0xFFFE;
inline constexpr int32_t kDecisionInconsistent = -10000;

// Decides on the context's engine and models; direction, confidence and
// difference rate are copied out whatever the result. A busy page is
// smoothed in place, unless keepPage: the page is then only read.
int32_t auto_page_direction_detection(uint8_t* pixels, int32_t width, int32_t height, int32_t bytesPerLine,
                                      int32_t resolution, int32_t* direction, int32_t* confidence, float* diffRate,
                                      bool keepPage = false);

// The decision itself: 0 on a decision; 0xFFFF out of memory (the noise
// filter's included); 0xFFFE when the noise filter fails otherwise; -10000 when the candidates collected differ from
// those kept; otherwise the failure of the line extraction or the layout
// vote. trials receives the number of recognition trials of the pass whose
// trials ran last. The page-size buffers come from a pool of workspaces
// kept from page to page.
int32_t detect_page_direction(const OcrEngineBinding* engine, const TextCascadeModel* cascade,
                              LineDirectionModel* lang, uint8_t* pixels, int32_t width, int32_t height,
                              int32_t bytesPerLine, int32_t resolution, PageDirectionResult* result, int32_t* trials,
                              const PageDirectionStages& stages = PageDirectionStages{}, bool keepPage = false);

// What one pass produced, as the decision rule reads it.
struct PassVerdict {
    int32_t m = 0;           // candidates with a score above 0 after the trials
    int32_t line_class = -1;
    int32_t direction = -1;  // of the trials
    int32_t confidence = -1;
    float diff_rate = -2.0f;
};

// kNone: no direction (the unit keeps the page as it is).
enum class PassChoice { kFirst, kSecond, kFirstVote, kSecondVote, kLayout, kNone };

// The decision rule between the passes (trials: the count of the second
// pass's trials when it ran).
PassChoice choose_pass(const PassVerdict& first, const PassVerdict& second, bool secondRan, int32_t trials);
// True when the first pass stands without the inverted pass.
bool first_pass_stands(int32_t direction, int32_t trials, float diffRate);
// The same, read with the class of the pass's lines: trials over lines the
// line model classes as no text decide only with a clear margin.
bool first_pass_stands(const PassVerdict& first, int32_t trials);

// The overlap of two closed intervals divided by their union (0 when they
// do not meet; the lengths and the shared length are then not written).
float interval_overlap_ratio(int32_t p1, int32_t p2, int32_t q1, int32_t q2, int32_t* lengthP, int32_t* lengthQ,
                             int32_t* shared);

}  // namespace orient
