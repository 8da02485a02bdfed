/*
 * Fills grey planes from colour planes. The simple passes work on the three bytes alone; the other
 * two use tables, so that hues and powers are worked out per table and not per pixel. For key
 * colours, BuildKeyColorTable marks the cells of a coarse Y, Cb, Cr cube that vanish, and
 * KeyColorPixel looks a pixel's cell up. For saturated colours, SaturationTableForLevel turns a
 * level into weights, by which ApplySaturationTable blends each pixel between its luma and its
 * brightest byte.
 */
#include "plugins/OnxipDropoutColor/DropoutKernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace dropout {

namespace {

// Saturation (max - min) * 255 / max of every (max, min) pair, so that the
// pixel passes divide nothing.
struct SaturationOf {
    // Indexed max << 8 | min. Row 0 stays zero, which avoids a division by zero for black; max 200
    // and min 50 give 150 * 255 / 200 = 191.
    std::array<uint8_t, 256 * 256> s{};
    SaturationOf() {
        for (int32_t mx = 1; mx < 256; ++mx)
            for (int32_t mn = 0; mn <= mx; ++mn) s[static_cast<size_t>(mx) << 8 | mn] = static_cast<uint8_t>((mx - mn) * 255 / mx);
    }
};
const SaturationOf& Saturations() {
    // Built at the first call; the language makes concurrent first calls wait, so this needs no
    // lock of its own.
    static const SaturationOf table;
    return table;
}

template <class PixelFn>
void ForEachPixel(const Plane& colour, const Plane& grey, PixelFn fn) {
    const int32_t w = std::min(colour.width, grey.width), h = std::min(colour.height, grey.height);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = colour.data + static_cast<std::ptrdiff_t>(y) * colour.step;
        uint8_t* d = grey.data + static_cast<std::ptrdiff_t>(y) * grey.step;
        for (int32_t x = 0; x < w; ++x, s += 3) d[x] = fn(s[0], s[1], s[2]);
    }
}

inline int32_t ClampByte(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// ((sum) >> 8) + 128, limited as the chroma of a pixel.
inline int32_t Chroma(int32_t sum) {
    // The result stays in 0..255, which KeyColorPixel needs for its cell index. The shift rounds
    // down: -8170 gives -32 + 128 = 96.
    if (sum < -32768) return 0;
    if (sum >= 32768) return 255;
    return (sum >> 8) + 128;
}

}  // namespace

void ExtractChannel(const Plane& colour, int32_t byteIndex, const Plane& grey) {
    const int32_t w = std::min(colour.width, grey.width), h = std::min(colour.height, grey.height);
    const int32_t c = std::clamp(byteIndex, 0, 2);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = colour.data + static_cast<std::ptrdiff_t>(y) * colour.step + c;
        uint8_t* d = grey.data + static_cast<std::ptrdiff_t>(y) * grey.step;
        for (int32_t x = 0; x < w; ++x) d[x] = s[3 * x];
    }
}

void DarkestChannel(const Plane& colour, const Plane& grey) {
    ForEachPixel(colour, grey, [](uint8_t r, uint8_t g, uint8_t b) { return std::min(r, std::min(g, b)); });
}

void LuminanceGrey(const Plane& colour, const Plane& grey) {
    ForEachPixel(colour, grey, [](uint8_t r, uint8_t g, uint8_t b) {
        // The weights add up to 1024, so white stays 255 without clamping.
        return static_cast<uint8_t>((306 * r + 601 * g + 117 * b) >> 10);
    });
}

Hsv RgbToHsv(int32_t r, int32_t g, int32_t b) {
    const int32_t mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
    Hsv out{mx == 0 ? 0 : (mx - mn) * 255 / mx, 0, mx};
    if (mx == mn) return out;
    const double span = mx - mn;
    const double dr = (mx - r) / span, dg = (mx - g) / span, db = (mx - b) / span;
    double hue = r == mx ? 60.0 * (db - dg) : g == mx ? 60.0 * (dr + 2.0 - db) : 60.0 * (dg + 4.0 - dr);
    if (hue < 0) hue += 360.0;
    out.hue = static_cast<int32_t>(hue);
    return out;
}

// The constants are 128 times the chroma factors (45952 = 359 * 128), so Cb = Cr = 128 gives R = G
// = B = Y.
void YCbCrToRgb(int32_t y, int32_t cb, int32_t cr, int32_t* r, int32_t* g, int32_t* b) {
    *r = ClampByte((359 * cr + 256 * y - 45952) / 256);
    *g = ClampByte((256 * y - 88 * cb - 183 * cr + 34688) / 256);
    *b = ClampByte((454 * cb + 256 * y - 58112) / 256);
}

void BuildKeyColorLut(const KeyColor& key, uint8_t table[kKeyTableSize]) {
    const int32_t h0 = RgbToHsv(key.red, key.green, key.blue).hue;
    const int32_t half = key.halfWidth;
    int32_t lower = h0 - half;
    // A window through 0 degrees ends up with lower above upper: hue 0 with half-width 20 gives
    // 340 and 20, and the test below then takes h >= 340 or h <= 20.
    if (half >= h0) lower += 360;
    int32_t upper = h0 + half;
    if (upper >= 360) upper -= 360;
    // Cell centres lie at 8, 24 and so on, with 120 and 136 in the middle. The box 112..144 holds
    // those two, while 128..128 meets no centre and keeps nothing.
    const int32_t boxLow = key.neutralZone ? 112 : 128, boxHigh = key.neutralZone ? 144 : 128;
    for (int32_t y = 8; y < 256; y += 16)
        for (int32_t cb = 8; cb < 256; cb += 16)
            for (int32_t cr = 8; cr < 256; cr += 16) {
                // KeyColorPixel computes the same index, so the two layouts must change together.
                uint8_t& cell = table[(y >> 4) * 256 + (cb >> 4) * 16 + (cr >> 4)];
                if (cb >= boxLow && cb <= boxHigh && cr >= boxLow && cr <= boxHigh) {
                    cell = kKeepCell;
                    continue;
                }
                int32_t r = 0, g = 0, b = 0;
                YCbCrToRgb(y, cb, cr, &r, &g, &b);
                const int32_t h = RgbToHsv(r, g, b).hue;
                const bool in = lower < upper ? (h >= lower && h <= upper) : (h >= lower || h <= upper);
                cell = in ? kDropCell : kKeepCell;
            }
}

void BuildKeyColorTable(const KeyColorRecord& record, uint8_t table[kKeyTableSize]) {
    BuildKeyColorLut(record.keys[0], table);
    uint8_t more[kKeyTableSize];
    for (int k = 1; k < 3; ++k) {
        if (record.keys[k].enable == 0) continue;
        BuildKeyColorLut(record.keys[k], more);
        // Only drops are merged, so a cell in one key's neutral zone still vanishes if another key
        // drops it.
        for (int32_t i = 0; i < kKeyTableSize; ++i)
            if (more[i] == kDropCell) table[i] = kDropCell;
    }
}

uint8_t KeyColorPixel(int32_t r, int32_t g, int32_t b, const uint8_t table[kKeyTableSize]) {
    const int32_t y = (77 * r + 150 * g + 29 * b) >> 8;
    const int32_t cb = Chroma(128 * b - 85 * g - 43 * r);
    const int32_t cr = Chroma(128 * r - 107 * g - 21 * b);
    // (230, 40, 40) has Y 97, Cb 96 and Cr 223, so its cell is 6 * 256 + 6 * 16 + 13 = 1645. That
    // cell's hue is 355, which a pure red key of half-width 20 drops.
    const int32_t cell = ((y & 0xF0) << 4) | (cb & 0xF0) | (cr >> 4);
    return table[cell] == kDropCell ? 254 : static_cast<uint8_t>(y);
}

void DropoutKeyColors(const Plane& grey, const KeyColorRecord& record, const Plane& colour) {
    uint8_t table[kKeyTableSize];
    BuildKeyColorTable(record, table);
    ForEachPixel(colour, grey, [&table](uint8_t r, uint8_t g, uint8_t b) { return KeyColorPixel(r, g, b, table); });
}

void BuildSaturationTable(SaturationTable* table, int32_t low0, int32_t low1, int32_t up0, int32_t up1,
                          double exponent) {
    const double p = 1.0 / exponent;
    const double e = std::pow(255.0, p);
    const double lowSlope = (low1 - low0) / e, upSlope = (up1 - up0) / e;
    for (int32_t s = 0; s < 256; ++s) {
        // f falls to 0 as saturation reaches 255, so the limits move from about low1 and up1 for
        // greys to low0 and up0 for full colours.
        const double f = std::pow(static_cast<double>(255 - s), p);
        const int32_t low = low0 + static_cast<int32_t>(f * lowSlope);
        const int32_t up = up0 + static_cast<int32_t>(f * upSlope);
        uint8_t* row = table->weight + static_cast<size_t>(s) * 256;
        for (int32_t v = 0; v < 256; ++v) {
            // The division is reached only when low < v < up, so equal limits cannot make it
            // divide by zero.
            if (v <= low) row[v] = 0;
            else if (v >= up) row[v] = 255;
            else row[v] = static_cast<uint8_t>((255 * v - 255 * low) / (up - low));
        }
    }
}

int32_t SaturationTableForLevel(SaturationTable* table, int32_t level) {
    const int32_t v = 10 * std::clamp(level, 0, 100);
    int32_t low0, low1, up0, up1;
    // Both branches meet at level 50 with limits 60, 160, 90, 210. Level 0 puts all four at 255,
    // so every weight is 0 and the result is plain luma; level 100 lowers them to 30, 128, 30,
    // 128.
    if (1000 - v >= 500) {
        const int32_t a = 1000 - 2 * v;
        low0 = 60 + a * 195 / 1000;
        low1 = 160 + a * 95 / 1000;
        up0 = 90 + a * 165 / 1000;
        up1 = 210 + a * 45 / 1000;
    } else {
        const int32_t b = 2 * (1000 - v);
        low0 = 30 + b * 30 / 1000;
        low1 = 128 + b * 32 / 1000;
        up0 = 30 + b * 60 / 1000;
        up1 = 128 + b * 82 / 1000;
    }
    BuildSaturationTable(table, low0, low1, up0, up1, 1.5);
    return 0;
}

void ApplySaturationTable(const SaturationTable& table, const Plane& colour, const Plane& grey) {
    const uint8_t* sat = Saturations().s.data();
    const uint8_t* weight = table.weight;
    ForEachPixel(colour, grey, [sat, weight](uint8_t r, uint8_t g, uint8_t b) {
        const int32_t mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
        const int32_t s = sat[mx << 8 | mn];
        const int32_t w = weight[s << 8 | mx];
        const int32_t y = (77 * r + 150 * g + 29 * b) >> 8;
        // A grey pixel has y equal to mx, so it keeps its value at any weight.
        if (w == 0) return static_cast<uint8_t>(y);
        if (w == 255) return static_cast<uint8_t>(mx);
        // At level 50, (120, 20, 20) has saturation 212, limits 90 and 126 and weight 212; its
        // luma 50 rises by 212 * 70 / 255 = 58 to 108.
        return static_cast<uint8_t>(ClampByte(y + w * (mx - y) / 255));
    });
}

}  // namespace dropout
