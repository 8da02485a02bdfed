// The detection's working image (a low-resolution copy of the scan, or a
// full or half copy in strict detection), the tone table, the in-place
// vertical flip, the background reference and the smoothed profiles the
// edge searches read: 5 x 5 means for the scans, 3 x 3 means for the
// refinement. 24-bit profiles hold one plane per channel, each as long as
// the profile, in pixel byte order.
#pragma once

#include "imaging/include/Tz4ImageInfo.h"

#include <cstdint>

namespace tz4 {

inline int32_t Channels(const Tz4ImageInfo& image) { return image.bitsPerPixel == 24 ? 3 : 1; }

// A record with pixels of its own in a zero-filled global block, freed with
// the object.
class OwnedImage {
public:
    OwnedImage() = default;
    ~OwnedImage();
    OwnedImage(const OwnedImage&) = delete;
    OwnedImage& operator=(const OwnedImage&) = delete;

    // Sets the size (packed rows, full valid area) and allocates the
    // pixels; false when they cannot be had.
    bool Allocate(int32_t width, int32_t height);

    Tz4ImageInfo info{};
};

// Standard detection: the caller has set work->resX and resY (0 counts as
// 100) and bitsPerPixel / kind. Scans below 200 dpi both ways are resampled
// linearly; others are decimated by the integer steps resX / 100 and
// resY / 100. 0, -1 (bad resolution, or the resampler refused), -2 (no
// memory).
int32_t ReduceToWorkImage(OwnedImage* work, const Tz4ImageInfo& scanned);
// Resamples the whole scan into the work record (its size and pixels set).
// 0, -4 (no scratch memory), -6 (scan under 6 pixels wide or high) or the
// resampler's failure.
int32_t ResizeToWorkImage(const Tz4ImageInfo& scanned, Tz4ImageInfo* work);
// Strict detection: a full copy (0 or -2).
int32_t CopyImage(OwnedImage* work, const Tz4ImageInfo& scanned);
// Strict detection above 300 dpi: every second pixel of every second row,
// resolution halved (0 or -2).
int32_t HalveImage(const Tz4ImageInfo& scanned, OwnedImage* work);

// Passes every byte of every row through the fixed tone table.
void ApplyToneTable(Tz4ImageInfo* image);
extern const uint8_t kToneTable[256];

// Turns the image upside down in place; nothing when no row buffer can be
// had.
void FlipVertical(Tz4ImageInfo* image);

// The 5 x 5 mean of the pixel at centre (the channel byte, pixelBytes
// apart): (sum x 41) >> 10.
uint8_t Mean5x5(const uint8_t* centre, int32_t stride, int32_t pixelBytes);
// The 3 x 3 mean, rounded.
uint8_t Mean3x3(const uint8_t* centre, int32_t stride, int32_t pixelBytes);

// 5 x 5 means along row (x = 2 .. width - 3), the two values at each end
// copied from their neighbour; all zero for images 4 pixels wide or less.
void RowMeanProfile(const Tz4ImageInfo& image, int32_t row, int32_t channel, uint8_t* profile);
// The same down a column (height bytes). Columns within two pixels of a
// border take their missing neighbours from the border column.
void ColumnMeanProfile(const Tz4ImageInfo& image, int32_t column, int32_t channel, uint8_t* profile);

// The background reference: per channel, the row profile of row 2 (the
// means of the first five rows); width bytes per channel.
void BackgroundReference(const Tz4ImageInfo& work, uint8_t* reference);

// 3 x 3 means of n pixels along row from column first (or down column from
// row first), one plane of n bytes per channel.
void HorizontalProfile3x3(const Tz4ImageInfo& image, int32_t row, int32_t first, int32_t n, uint8_t* out);
void VerticalProfile3x3(const Tz4ImageInfo& image, int32_t column, int32_t first, int32_t n, uint8_t* out);

}  // namespace tz4
