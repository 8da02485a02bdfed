// The engine's colour space (luma, a normalised chroma radius and a hue
// angle) and its one distance rule, with nearness thresholds chosen by the
// colours' kinds and the call mode.
#pragma once

#include <cstdint>

// A colour as the distance rule takes it: its bytes (not used by the rule)
// and its hue (degrees), chroma (0-1) and luma (0-1).
struct ColorHcl {
    uint8_t red, green, blue;
    float hue, chroma, luma;
};

// Hue, chroma and luma of red, green, blue given from 0 to 1.
void rgb_to_luma_chroma(float red, float green, float blue, float* hue, float* chroma, float* luma);
// Converts bytes to a ColorHcl.
ColorHcl color_hcl_from_rgb(uint8_t red, uint8_t green, uint8_t blue);
// The chroma corrected by the luma's chroma floor (the hue is not used).
float chroma_weight(float hue, float chroma, float luma);
// Writes the distance of A and B and returns 1 when they count as near for
// the kinds and the mode, else 0.
int color_distance(const ColorHcl& a, int kindA, const ColorHcl& b, int kindB, int mode, float* distance);
// The nearness threshold of a class.
float color_threshold(int thresholdClass);
