// The GorbCrop engine's tone table, rebuilt at the start of every entry call
// from the caller's LUT kind and LUT set, and the two tone routines of the
// carrier-sheet unit.
#pragma once

#include <cstdint>

namespace gorbcrop {

// LUT kind 3 or 0x83 builds the engine's tone table from the set; any other
// kind gives the plain table (i, or 255 - i on a white-is-zero page).
void SelectToneTable(uint8_t kind, const uint8_t* set);

// Builds the tone table from a LUT set, with the engine's white-is-zero flag
// and the background threshold of the settings: each stored level maps back
// to the level before the scanner's tone curve, levels below the threshold
// to black, the scale inverted on a white-is-zero page. Only a set of 256
// entries is converted; any other count leaves the table all zero. Without a
// set the plain table.
void BuildToneTable(const uint8_t* set);

// The same into a given table, for a given flag and threshold.
void BuildToneTableInto(uint8_t table[256], const uint8_t* set, bool whiteIsZero, int32_t threshold);

// Carrier-sheet gamma table: 0 below the black point, 255 from the white
// point on, and 255 x (i / (white - black))^(1 / gamma) + 0.5 between.
void BuildCarrierGammaTable(int32_t black, int32_t white, uint8_t table[256], double gamma);

// Maps the three bytes of every pixel of a 24-bit image through a table.
void ApplyToneTable(const uint8_t table[256], uint8_t* pixels, int32_t width, int32_t height, int32_t stride);

// The split for ApplySplitToneTable: pixels left of the column go through
// table B, the others through table A; side 2 swaps the tables.
struct ToneSplit {
    uint8_t side;
    int32_t column;
};
void ApplySplitToneTable(const uint8_t tableA[256], const uint8_t tableB[256], const ToneSplit& split,
                         uint8_t* pixels, int32_t width, int32_t height, int32_t stride);

}  // namespace gorbcrop
