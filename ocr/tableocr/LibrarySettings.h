// The table library's process-wide settings: nine tuning integers, the
// worker count of the threaded stages and the label limit of the ruled-line
// labelling. Plain module variables: the caller sets them between calls,
// never while a table call runs.
#pragma once

#include <cstdint>

struct HyouResultSet;

namespace tableocr {

struct LibrarySettings {
    int32_t extract[9];  // extract parameters 1-9
    int32_t workers;
    int32_t labelLimit;
};

// The settings in force; their defaults hold until a setter changes them.
LibrarySettings& Settings();

// Extract parameter n (1-9).
inline int32_t ExtractParam(int n) { return Settings().extract[n - 1]; }

}  // namespace tableocr

// The exported setters and the first generation's entry.
extern "C" {
__attribute__((visibility("default"))) void SetTableExtractParam(int32_t p1, int32_t p2, int32_t p3, int32_t p4,
                                                                 int32_t p5, int32_t p6, int32_t p7, int32_t p8,
                                                                 int32_t p9);
__attribute__((visibility("default"))) int32_t SetTableEnableThread(int32_t n);
__attribute__((visibility("default"))) int32_t SetTableMaxLabel(int32_t n);
// The first-generation extraction: TableMain1 with the same fifteen values
// and caller flag 0; its result.
__attribute__((visibility("default"))) int32_t TableMain(const uint8_t* firstGenPage, uint8_t* page, int32_t width,
                                                         int32_t height, int32_t firstGenWidth, int32_t resolution,
                                                         HyouResultSet* result, int32_t firstGenFlag,
                                                         const void* colourHeader, const void* colourPixels,
                                                         const void* second, int32_t secondA, int32_t secondB,
                                                         int32_t secondC, int32_t mode);
}
