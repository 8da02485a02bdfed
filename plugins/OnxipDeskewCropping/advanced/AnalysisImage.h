// The analysis image of the advanced engine: an 8-bit image at 150-299 dpi
// with the background cancelled or a 16-pixel black border added, on which
// every search of the engine runs. Every image made here takes its pixels
// from pipeline memory (OnxipCommonAllocMem).
#pragma once

#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"

namespace advanced {

// Border the analysis image gets outside background-cancel mode.
inline constexpr int32_t kOverScanBorder = 16;

// Makes the analysis image of the input (page flags bit 0: background-cancel
// mode) and gives the scale s (4, 2, 1 or 0.5: analysis coordinates = input
// coordinates x s) and whether an image was made (else the engine works on
// the input). 0, 34 no memory, 52 below 50 dpi. The caller owns a made
// image's pixel data.
int32_t GetAnalyticalImage(OnxipImageInfo* analysis, const OnxipImageInfo& input, uint32_t pageFlags, double* scale,
                           bool* made);

// Brings the resolution into 150-299 dpi: x4 (50-74 dpi, linear), x2
// (75-149, repetition), none (150-299: *resized stays false), x0.5 (300 and
// above, every second pixel of every second row). 0, 34, or 52 below 50 dpi.
int32_t ResizeImage(double* scale, OnxipImageInfo* copy, const OnxipImageInfo& input, bool* resized);

// Subtracts the background row (the mean of the first 16 rows, per byte
// position) from every row, never below 0; a page of fewer than 16 rows
// keeps its values. The output has the input's record. 0 or 34.
int32_t CancelBackground(const OnxipImageInfo& input, OnxipImageInfo* output);

// The background row (one stride): per byte position the sum of rows 0-15
// shifted right by 4. 0, or 52 for fewer than 16 rows.
int32_t GetBackgroundData(const OnxipImageInfo& input, uint8_t* background);

// The input on a black border of 16 pixels all round. 0 or 34.
int32_t OverScanImage(OnxipImageInfo* output, const OnxipImageInfo& input);

// 8-bit image of the largest of each 24-bit pixel's three bytes. 0 or 34.
int32_t GetMaxImage(const OnxipImageInfo& input, OnxipImageInfo* output);

}  // namespace advanced
