// The colour cluster analysis of the background smoothing: the dominant
// colours of a 24-bit page image, found on a coarse sample grid by splitting
// the samples at one-dimensional histogram peaks, first by B, then each B
// cluster by G, then each (B, G) cluster by R. Every final cluster is a box
// in RGB space with a representative colour; the one holding the most
// samples is the main colour, normally the paper.
#pragma once

#include <cstdint>
#include <vector>

namespace bg_smoothing {

// A 24-bit image (R, G, B bytes): first pixel, bytes per line, size and
// resolution in dots per inch.
struct RgbImage {
    const uint8_t* data;
    int32_t step;
    int32_t width;
    int32_t height;
    int32_t dpi;
};

// One histogram cluster of a stage: its ends and its peak value.
struct RangeRecord {
    int32_t min;
    int32_t max;
    int32_t rpr;
};

// One final cluster: per channel min, max and representative value, the
// samples in the box, the luma and spread of the representative colour and
// of the three minima, and the separation flag (-1 until the binarisation
// pass's table sets it to 0 or 1).
struct ColorCluster {
    int32_t rMin, rMax, rRpr;
    int32_t gMin, gMax, gRpr;
    int32_t bMin, bMax, bRpr;
    int32_t elements;
    int32_t yRpr, sRpr, yMin, sMin;
    int32_t flg;
};

inline constexpr int32_t kNoCluster = 3;

// Finds the clusters of the image: 0 with at least one cluster (main is the
// index of the main one in clusters), 3 with none. level (-5..5) widens (>0)
// or narrows (<0) the clusters; binarization selects the stages of the
// binarisation path.
int32_t ColorAnalysis(const RgbImage& image, int32_t* main, int32_t level, bool binarization,
                      std::vector<ColorCluster>* clusters);

// The histogram steps of a stage, for 256 values.
void SmoothHistogram(const int32_t* h, int32_t* s);
void MarkHistogramPeaks(const int32_t* s, bool* marked);
void ThinPeakRuns(bool* marked);

// The range merges of the binarisation path over the smoothed histogram s:
// ranges whose peaks lie close (8, less a positive level) are joined, in
// pass 2 only when the first starts at 20 or above; the number of merges.
int MergeNearPeaks(std::vector<RangeRecord>& ranges, const int32_t* s, int32_t level, int pass);
// Overlapping neighbours meet just after the histogram's lowest point
// between them.
void SetClusterBorders(std::vector<RangeRecord>& ranges, const int32_t* s);

}  // namespace bg_smoothing
