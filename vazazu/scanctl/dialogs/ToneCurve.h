// The tone curves of the Color page's preview: the tone value of one input
// level, the three 256-entry tables (red, green, blue) built from the page's
// values, the sample picture (a bottom-up 24-bit DIB) made from a bitmap of
// 16, 24 or 32 bits, and the "After" copy of the sample run through the
// tables. The tables serve only the preview; the scanner and the image chain
// receive the settings themselves.
#pragma once

#include "platform/base/Types.h"

#include <cstddef>
#include <vector>

namespace plat {
struct BITMAPINFOHEADER;
}

// The output level (0-255) of input level x: brightness and contrast 0-100
// with 50 neutral, shadow and highlight levels, gamma in tenths (10
// neutral). Unless the model's tone end points are free, 0 and 255 map to
// themselves.
int ComputeToneValue(int x, int brightness, int shadow, int contrast, int highlight, int gamma);

// The page's tone values per colour (red, green, blue).
struct ToneValues {
    int shadow[3] = {0, 0, 0};
    int highlight[3] = {255, 255, 255};
    int contrast[3] = {128, 128, 128};
    int brightness[3] = {128, 128, 128};
    int gamma[3] = {10, 10, 10};  // tenths
    int threshold = 128;
};
using ToneTables = BYTE[3][256];

// The three tables for an image mode: colour i's values for modes 6 and 7
// and for mode 5 with per-colour settings, else colour 0's; brightness and
// contrast scaled from 1-255 to percent (brightness mirrored unless the
// stored brightness is reversed). Modes other than 2 and 5-8 binarise the
// curve at the threshold (128 when it is 0).
void BuildToneTables(const ToneValues& values, WORD imageMode, int colourSelect, bool brightnessReversed,
                     ToneTables& tables);

// The sample picture: a 40-byte header (width, positive height, 24 bits)
// and its bottom-up rows of (width x 3 rounded up to 4) bytes.
struct SampleImage {
    std::vector<BYTE> block;
    LONG Width() const;
    LONG Height() const;
    size_t Stride() const;
    BYTE* Rows();
    const BYTE* Rows() const;
    bool Empty() const { return block.size() < 40; }
};
// The bytes of a bitmap row of `width` pixels at `bitCount` bits, 4-aligned.
size_t DibStride(LONG width, int bitCount);
// Makes the sample from a bitmap of 16 (5-5-5), 24 or 32 bits whose rows
// (4-aligned) are bottom-up for a positive height and top-down for a
// negative one; rows of other bit counts stay black. False when the header
// is unusable or no memory can be had (the sample then stays as it was).
bool MakeSampleImage(const plat::BITMAPINFOHEADER& header, const BYTE* bits, SampleImage* sample);

// The built-in sample (the 200 x 200 picture of the page's resources): a
// grey ramp above bands of colour.
void MakeBuiltInSample(SampleImage* sample);

// The pixels of `after` (a copy of the sample's size) from the sample's
// through the tables: blue, green and red through tables 2, 1 and 0 for
// the colour modes 5-7, otherwise the grey (blue + green + red) / 3 through
// table 0 into all three bytes. Whole 3-byte pixels over each full row.
void ApplyToneTables(const BYTE* source, BYTE* destination, size_t stride, LONG rows, const ToneTables& tables,
                     bool colour);
