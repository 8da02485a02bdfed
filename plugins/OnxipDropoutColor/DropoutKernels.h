// The pixel passes of the Dropout-Color unit: each fills an 8-bit grey
// image from a 24-bit colour image (R, G, B bytes) of the same size, row by
// row through each image's own bytes per line.
#pragma once

#include <cstdint>

namespace dropout {

// A colour (24-bit) or grey (8-bit) image: first pixel, bytes per line, size.
struct Plane {
    uint8_t* data;
    int32_t step;
    int32_t width;
    int32_t height;
};

// Modes 1-3: byte 0, 1 or 2 of every pixel.
void ExtractChannel(const Plane& colour, int32_t byteIndex, const Plane& grey);
// Mode 5: the darkest of the three bytes.
void DarkestChannel(const Plane& colour, const Plane& grey);
// Every other mode above 0: (306 R + 601 G + 117 B) >> 10.
void LuminanceGrey(const Plane& colour, const Plane& grey);

// ---- Key colours (mode 6).

// One key of the key-colour record: enable (not read for key 1), colour,
// neutral-zone flag and hue half-width in degrees.
struct KeyColor {
    uint8_t enable;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t neutralZone;
    uint8_t halfWidth;
};
static_assert(sizeof(KeyColor) == 6);

// The value of ONXIP_PARAM_DROPOUTCOLOR_KEY_COLORS.
struct KeyColorRecord {
    uint32_t size;  // 24
    KeyColor keys[3];
    uint8_t reserved[2];
};
static_assert(sizeof(KeyColorRecord) == 24);

inline constexpr int32_t kKeyTableSize = 4096;
inline constexpr uint8_t kDropCell = 127;
inline constexpr uint8_t kKeepCell = 128;

struct Hsv {
    int32_t saturation;
    int32_t hue;
    int32_t value;
};
Hsv RgbToHsv(int32_t r, int32_t g, int32_t b);
void YCbCrToRgb(int32_t y, int32_t cb, int32_t cr, int32_t* r, int32_t* g, int32_t* b);

// The 16 x 16 x 16 table over (Y, Cb, Cr) of one key: 127 drops the cell.
void BuildKeyColorLut(const KeyColor& key, uint8_t table[kKeyTableSize]);
// Key 1, and keys 2 and 3 when enabled, merged into one table.
void BuildKeyColorTable(const KeyColorRecord& record, uint8_t table[kKeyTableSize]);
// The grey value of one pixel: its luma, or 254 when its cell is dropped.
uint8_t KeyColorPixel(int32_t r, int32_t g, int32_t b, const uint8_t table[kKeyTableSize]);
// Mode 6 on a whole image.
void DropoutKeyColors(const Plane& grey, const KeyColorRecord& record, const Plane& colour);

// ---- Saturated colours (mode 7).

inline constexpr int32_t kSaturationWeights = 256 * 256;

// One cached table: its dropout level, use stamp and the weights indexed
// [saturation][value].
struct SaturationTable {
    uint32_t level;
    uint32_t stamp;
    uint8_t weight[kSaturationWeights];
};
static_assert(sizeof(SaturationTable) == 65544);

void BuildSaturationTable(SaturationTable* table, int32_t low0, int32_t low1, int32_t up0, int32_t up1,
                          double exponent);
// The weights of dropout level 0..100. 0.
int32_t SaturationTableForLevel(SaturationTable* table, int32_t level);
void ApplySaturationTable(const SaturationTable& table, const Plane& colour, const Plane& grey);

}  // namespace dropout
