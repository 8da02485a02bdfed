// Background contrast analysis of the binarisation engine ("iTVQ BkAna"):
// edge contrasts of isolated marks and of connected strokes on a sampled
// copy of the page decide how far the final edge detection is desensitised.
#pragma once

#include "plugins/OnxipDetectOrientation/services/BinarizeRecords.h"

#include <cstdint>

namespace orient {

// Writes work[kWorkTextAdjust] (0..25) and returns 0; -1 when its working
// memory cannot be had or the histograms are too weak.
int32_t analyze_background(const AutoBinarizeParams& params, int32_t* work, const uint8_t* image, int32_t height,
                           int32_t width);

// The edge-contrast histograms of a sampled grid (SubH x SubW grey levels
// 0..255 in 16-bit words): text (connected edge points) and iso (isolated ones), 64 bins.
// Works on A and fills B (the 5 x 5 response), C (edge flags) and D (edge
// contrasts), all SubH x SubW.
void background_edge_histograms(const int16_t* A, int16_t* B, uint8_t* C, uint8_t* D, int32_t subH, int32_t subW,
                                int32_t text[64], int32_t iso[64]);

// The judgement from the two histograms (text, iso) of a grid of subH x
// subW samples and the contrast amount of the tone stage: the
// text-sensitivity adjustment 0..25, or -1 for weak histograms.
int32_t judge_background(const int32_t text[64], const int32_t iso[64], int32_t subH, int32_t subW,
                         int32_t contrastAmount);

}  // namespace orient
