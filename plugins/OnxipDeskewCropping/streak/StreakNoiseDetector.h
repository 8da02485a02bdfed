// The streak-noise detector: dust or dirt on the scanner's glass leaves
// vertical streaks, columns brighter or darker than their neighbours on
// every line. The detector finds them in a band of rows where the scanner
// sees only its backing (the top of the page, failing that its bottom),
// measures each streak's width and removes the streaks from the whole image
// by interpolating their columns from the columns beside them. It keeps no
// state between calls, so pages may be cleaned on several threads at once.
#pragma once

#include <cstdint>
#include <memory>

struct OnxipImageInfo;
struct OnxipPageInfo;

// The values one detection works with, all signed 32-bit, in this order.
struct StreakSettings {
    int32_t width;             // pixels
    int32_t height;            // rows
    int32_t firstRow;          // the band: rows firstRow, firstRow + rowStep, ... up to lastRow
    int32_t lastRow;
    int32_t rowStep;
    int32_t edgeThreshold;     // a vertical change (rows y and y + 2) above it is an edge
    int32_t edgeLimitFactor;   // edges allowed: factor x samples / 26000
    int32_t stabilityThreshold;  // the channel averages may differ by no more
    int32_t nearThreshold;     // second difference over neighbours at distance 1
    int32_t farThreshold;      // ... at distance 2
    int32_t voteThreshold;     // rows that must agree on a column
    int32_t pairingWindow;     // W: columns within which edges of a streak pair
    int32_t slopeLimit;        // a streak ends where the profile stops falling faster
    int32_t weight;            // per mille of a streak's level in its threshold
    int32_t noiseCount;        // output: streak runs found, -1 until a band is accepted
};

// Column marks of the three channels. During voting a signed counter per
// column (127: both signs seen); then -1, 0 or +1 (a dark or bright streak
// edge); at the end a streak of n columns carries n, n - 1, ..., 1 (bright)
// or -n, ..., -1 (dark) from its first column on.
struct StreakMarks {
    static constexpr int32_t kMinCapacity = 8000;
    bool valid = false;  // set once a band has been accepted
    int32_t capacity = 0;
    std::unique_ptr<int8_t[]> channel[3];  // R, G, B
};

// Detection results besides 0 (band accepted).
inline constexpr int32_t kStreakTooManyEdges = 1;  // too many vertical changes in some channel
inline constexpr int32_t kStreakUnstable = 2;      // channel averages too far apart (added to 1)

// Removes vertical streaks from a 24-bit page image (R, G, B) in place. The
// backing is black when the page record's background code (byte 62) is 1,
// white otherwise. An image of fewer than 33 rows or not of 24 bits is not
// examined: result 0 and *noiseCount untouched. Otherwise *noiseCount is the
// number of streak runs found (one per channel and streak), or -1 when both
// bands were rejected; the result is 0 when a band was accepted, else the
// rejection code (1, 2 or 3) of the bottom band, or 34 when the working
// arrays cannot be had.
int32_t RemoveStreakNoiseImage(const OnxipImageInfo* image, const OnxipPageInfo* page, int32_t* noiseCount);

// Examines one band of the image (rows addressed at stride bytes): 0 with
// the marks valid and settings->noiseCount set, or kStreakTooManyEdges plus
// kStreakUnstable as they apply (marks freed, noiseCount -1), or 34 when
// memory runs out. The marks hold max(8000, width) columns.
int32_t DetectStreakColumns(const uint8_t* pixels, int64_t stride, StreakMarks* marks, StreakSettings* settings);

// Replaces every marked streak run, in every row of the image, by the
// interpolation between the columns on its two sides. 0, or 1 when the marks
// are not valid or the width exceeds their capacity (image unchanged).
int32_t InterpolateStreakColumns(const StreakMarks& marks, const StreakSettings& settings, uint8_t* pixels,
                                 int64_t stride);
