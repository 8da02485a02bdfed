// The dynamic thresholds of black-and-white pages: a local threshold (Sauvola's
// mean and deviation rule over sliding window sums) joined with a floor that
// follows the paper's own brightness, so that text stays crisp, faint strokes
// are found on unevenly lit paper, and solid dark areas (filled boxes, bold
// glyphs, a dark backing) stay solid instead of turning into outlines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace outside_units {

// The source's values of one dynamic threshold: kind 1 (the default), 2 or 4
// of the binarisation kinds, and the ranges the source offers.
struct DynamicThresholdValues {
    int32_t kind = 1;                 // 1 and 2 remove small or weak marks; 4 also marks by size
    int32_t sensitivity = 0;          // -50..50: higher makes more of the page black
    int32_t characterWidth = 0;       // -5..5: wider strokes want a larger window
    int32_t backgroundThreshold = 0;  // -50..50: higher keeps fainter marks of the background
    int32_t fadingCompensation = 0;   // 0..5: higher keeps fainter strokes
    int32_t noiseFilter = 0;          // 0..20: larger specks are removed
    int32_t variance = 1;             // kind 2: 0..2, the window
    int32_t atvqThreshold = 83;       // kind 2: 0..255, the least contrast of a mark
    int32_t dpi = 300;
};

// What the kernel works with, made from the values.
struct ThresholdSettings {
    int window;          // odd, pixels: the local mean and deviation window
    int strokeRadius;    // pixels: a locally found mark must be darker than its surroundings this close
    float k;             // Sauvola factor: higher asks for more contrast
    float floorFactor;   // a pixel below this share of the paper's brightness is black
    int darkLevel;       // a pixel at or below this level is black wherever it lies
    int minContrast;     // least grey difference of a mark and its surroundings
    int blockSize;       // pixels: cells of the paper-brightness map
    int paperReach;      // cells: how far the paper's brightness reaches into a dark area unchanged
    int paperFall;       // levels per cell: how fast it fades beyond that
    int speckPixels;     // black marks of at most this many pixels are noise
};
ThresholdSettings ThresholdSettingsFor(const DynamicThresholdValues& values);

// The memory one thread's thresholding reuses from page to page: it grows to
// the largest page seen and is never given back while the thread lives.
struct ThresholdWorkspace {
    std::vector<uint32_t> colSum, colSq, colSmall;  // per column, over the windows' rows
    // Prefix sums along a line (modulo 2^32 where the windows' sums fit 32
    // bits, wide where they do not), repeating their end values past both
    // edges so that every pixel's window is one difference.
    std::vector<uint32_t> sumPrefix, sqPrefix, smallPrefix;
    std::vector<uint64_t> sumPrefixWide, sqPrefixWide;
    std::vector<int32_t> columns, columnsSmall;     // per pixel: the windows' columns inside the page
    std::vector<uint8_t> zeroLine;                  // stands for a line outside the page
    std::vector<uint8_t> cells, spread;             // paper brightness per cell, and a pass of it
    std::vector<float> floorRow, cellRow, stepRow;  // the floor of one line; its band's cells and their steps
    std::vector<uint32_t> cellOfX, cellStart;       // x -> cell index (left neighbour), cell -> first x
    std::vector<float> weightOfX;
    std::vector<uint8_t> visited;                   // speck removal: one byte per pixel
    std::vector<uint32_t> stack;
    std::vector<uint8_t> flattened;                 // the page after background pattern removal
};

// The calling thread's workspace.
ThresholdWorkspace& ThreadWorkspace();

// Result codes.
inline constexpr int32_t kThresholdOk = 0;
inline constexpr int32_t kThresholdNoMemory = 3;

// Writes the 1-bit image (bit 1 white, leftmost pixel the high bit, unused
// low bits of a line 0) of the width x height 8-bit grey image into dst
// (lines dstStride bytes apart), with the workspace given (or the calling
// thread's own). kThresholdNoMemory when the workspace cannot grow.
int32_t DynamicThreshold(const DynamicThresholdValues& values, const uint8_t* grey, size_t greyStride, uint32_t width,
                         uint32_t height, uint8_t* dst, size_t dstStride, ThresholdWorkspace* workspace = nullptr);

// Which form of the kernel runs: the vector form where the processor has
// AVX2 (the default), or the portable form on any processor. Both give the
// same bits; tests compare them.
enum class ThresholdPath { Fastest, Portable };

// The kernel itself, with settings made elsewhere (tests and benchmarks).
int32_t BinariseLocal(const ThresholdSettings& s, const uint8_t* grey, size_t greyStride, uint32_t width,
                      uint32_t height, uint8_t* dst, size_t dstStride, ThresholdWorkspace& ws,
                      ThresholdPath path = ThresholdPath::Fastest);

}  // namespace outside_units
