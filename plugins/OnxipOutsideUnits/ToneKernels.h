// The pixel work of the tone and threshold units: a 256-entry tone table
// built once per page and applied to 8-bit and 24-bit lines, and the fixed
// threshold that turns an 8-bit grey image into a 1-bit one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace outside_units {

// The values of one tone set as the pipeline holds them: brightness and
// contrast 1..100 (50 neutral), shadow and highlight 0..255, gamma in
// thousandths (1000 neutral).
struct ToneValues {
    int32_t brightness = 50;
    int32_t contrast = 50;
    int32_t shadow = 0;
    int32_t highlight = 255;
    int32_t gammaThousandths = 1000;
};

// The gamma in thousandths from the gamma parameter and its divisor (the
// parameter holds gamma x divisor), limited to 0..9999; 1000 for a divisor
// that is not positive.
int32_t GammaThousandths(int32_t gamma, int32_t divisor);

// Fills the tone table of the values (the pipeline's common tone curve,
// without black and white input points). False when the values are outside
// their ranges.
bool BuildToneTable(const ToneValues& values, uint8_t table[256]);

// The four fixed tone curves of the presets 2..5 (tone set value; the
// source's preset buttons 0..3): 2 Normal leaves the scanner's tones as they
// are, 3 Soft flattens the curve (contrast 35), 4 Sharp steepens it
// (contrast 70), 5 Bright lightens the page (brightness 35, that is, the
// mirrored 65). False for any other preset.
bool BuildPresetTable(int32_t preset, uint8_t table[256]);

// Counts the first rowBytes bytes of every lineStep-th of the height lines
// (from the first) into a 256-entry histogram (every byte of a colour line
// counts on its own).
void CountValues(const uint8_t* data, size_t stride, size_t rowBytes, uint32_t height, uint64_t histogram[256],
                 uint32_t lineStep = 1);

// The line step of the page histograms: every fourth line describes a
// scanned page's tones as well as all of them, at a quarter of the reading.
inline constexpr uint32_t kHistogramLineStep = 4;

// The automatic-brightness stretch of a page's histogram: the level below
// which 0.5 % of the pixels lie becomes black, the level above which 0.5 %
// lie becomes white, linearly in between. A page whose two levels are closer
// than 32 apart (flat, blank) is left as it is (identity); a page that the
// stretch would darken at its median and that has no level at least 64
// below that median (plain paper with its noise: nothing printed) gets no
// black point, so that it is only ever lightened.
void BuildAutoBrightTable(const uint64_t histogram[256], uint8_t table[256]);

// out[i] = second[first[i]].
void ComposeTables(const uint8_t first[256], const uint8_t second[256], uint8_t out[256]);

// True when the table maps every value to itself.
bool IsIdentity(const uint8_t table[256]);

// Maps the first rowBytes bytes of each of the height lines through the
// table, in place (one table serves grey and every colour channel).
void ApplyTable(uint8_t* data, size_t stride, size_t rowBytes, uint32_t height, const uint8_t table[256]);

// Writes the 1-bit image of an 8-bit grey image: a pixel at or above the
// threshold is white (bit 1), below it black (bit 0); the leftmost pixel is
// the high bit of the first byte, and the unused low bits of a line's last
// byte are 0. dst lines are dstStride bytes apart, each at least
// (width + 7) / 8 bytes long.
void ThresholdToBits(const uint8_t* src, size_t srcStride, uint32_t width, uint32_t height, uint8_t threshold,
                     uint8_t* dst, size_t dstStride);

}  // namespace outside_units
