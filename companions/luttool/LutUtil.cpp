/*
 * Turns dropout colours into the 4096-cell table and applies that table to pictures. BuildLut runs
 * BuildColourLut for each colour in use, which converts the centre of every cell back to RGB and
 * marks the cell by hue alone; saturation and brightness play no part. CellIndex and
 * DropoutPreviewRows find a pixel's cell with the same integer formulas and the same index order,
 * so a change to one must be made in all of them.
 */
#include "companions/luttool/LutUtil.h"

#include "companions/luttool/LutRecords.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

inline int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// The hue bounds of a dropout colour of the given hue and sensitivity.
void HueBounds(int hue, int sensitivity, int* lower, int* upper) {
    *lower = hue - sensitivity + (hue <= sensitivity ? 360 : 0);
    // Hue 350 with sensitivity 15 gives lower 335 and upper 5; a lower bound above the upper one
    // tells ClassifyCellColour that the arc runs through 0.
    const int sum = hue + sensitivity;
    *upper = sum >= 360 ? sum - 360 : sum;
}

}  // namespace

// BuildLut and DropoutPreviewRows compare cells with kLutDropMark itself, so dropMark must keep
// that value.
CLUTUtil::CLUTUtil() : dropMark(kLutDropMark) {}
CLUTUtil::~CLUTUtil() = default;

// The luminance weights add up to 256 and each chroma row's weights to 0, so any grey lands on cb
// = cr = 128.
void CLUTUtil::RgbToYcc(int r, int g, int b, int* y, int* cb, int* cr) {
    *y = Clamp255((77 * r + 150 * g + 29 * b) / 256);
    *cb = Clamp255((128 * b - 85 * g - 43 * r) / 256 + 128);
    *cr = Clamp255((128 * r - 107 * g - 21 * b) / 256 + 128);
}

// 34688 is (88 + 183) * 128, the chroma offsets of the green line taken out of the brackets.
// Clamping matters because many cell centres lie outside the RGB range.
void CLUTUtil::YccToRgb(int y, int cb, int cr, int* r, int* g, int* b) {
    *r = Clamp255((256 * y + 359 * (cr - 128)) / 256);
    *g = Clamp255((256 * y - 88 * cb - 183 * cr + 34688) / 256);
    *b = Clamp255((256 * y + 454 * (cb - 128)) / 256);
}

void CLUTUtil::RgbToHsv(int r, int g, int b, int* hue, int* saturation, int* value) {
    const int max = (r > g && r > b) ? r : (g > b ? g : b);
    const int min = (r < g && r < b) ? r : (g < b ? g : b);
    // A grey leaves these at 0 and so gets hue 0, the same as pure red.
    double rc = 0, gc = 0, bc = 0;
    if (max != min) {
        const double span = max - min;
        rc = (max - r) / span;
        gc = (max - g) / span;
        bc = (max - b) / span;
    }
    double h;
    if (r == max) {
        h = bc - gc;
    } else if (g == max) {
        h = 2 + rc - bc;
    } else {
        h = 4 + gc - rc;
    }
    h *= 60;
    if (h < 0) h += 360;
    if (hue) *hue = static_cast<int>(h);
    if (saturation) *saturation = max == 0 ? 0 : (max - min) * 255 / max;
    if (value) *value = max;
}

int CLUTUtil::CellIndex(int r, int g, int b) {
    int y, cb, cr;
    RgbToYcc(r, g, b, &y, &cb, &cr);
    return (y / 16) * 256 + (cb / 16) * 16 + cr / 16;
}

int CLUTUtil::ClassifyCellColour(int r, int g, int b, int lower, int upper) const {
    int hue = 0;
    RgbToHsv(r, g, b, &hue, nullptr, nullptr);
    // The comparison is strict because sensitivity 180 can make the bounds meet: hue 100 gives 280
    // and 280, and the wrapping branch then takes in every hue.
    const bool inside = lower < upper ? (hue >= lower && hue <= upper) : (hue >= lower || hue <= upper);
    return inside ? dropMark : kLutKeepMark;
}

void CLUTUtil::BuildColourLut(uint8_t* table, int red, int green, int blue, int sensitivity,
                              bool priorityBlack) const {
    int hue = 0;
    RgbToHsv(red, green, blue, &hue, nullptr, nullptr);
    int lower, upper;
    HueBounds(hue, sensitivity, &lower, &upper);
    // Cell centres are 8, 24 and so on up to 248. The band 112 to 144 therefore holds the centres
    // 120 and 136, four chroma cells at every luminance, while 128 to 128 holds none and switches
    // the exception off.
    const int bandLow = priorityBlack ? 112 : 128;
    const int bandHigh = priorityBlack ? 144 : 128;
    int i = 0;
    for (int yc = 8; yc <= 248; yc += 16) {
        for (int cbc = 8; cbc <= 248; cbc += 16) {
            const bool cbNeutral = cbc >= bandLow && cbc <= bandHigh;
            for (int crc = 8; crc <= 248; crc += 16, ++i) {
                if (cbNeutral && crc >= bandLow && crc <= bandHigh) {
                    table[i] = kLutKeepMark;
                    continue;
                }
                int r, g, b;
                YccToRgb(yc, cbc, crc, &r, &g, &b);
                table[i] = static_cast<uint8_t>(ClassifyCellColour(r, g, b, lower, upper));
            }
        }
    }
}

// The first colour fills the whole table whatever its dropout flag says. Later colours only add
// drop marks, so a cell kept as near-neutral for one colour can still be dropped by another. A
// count below 1 leaves the table untouched.
int CLUTUtil::BuildLut(uint8_t* table, const LUT_PARAM* params, int count) const {
    if (count < 1) return count;
    const LUT_PARAM& first = params[0];
    BuildColourLut(table, first.red, first.green, first.blue, first.sensitivity, first.priorityBlack == 1);
    uint8_t scratch[kLutTableSize];
    for (int c = 1; c < count; ++c) {
        const LUT_PARAM& p = params[c];
        if (p.dropout == 0) continue;
        BuildColourLut(scratch, p.red, p.green, p.blue, p.sensitivity, p.priorityBlack == 1);
        for (int i = 0; i < kLutTableSize; ++i) {
            if (scratch[i] == kLutDropMark) table[i] = kLutDropMark;
        }
    }
    return count;
}

int CLUTUtil::MedianIndex(const int* values, int count) {
    if (count < 2) return 0;
    std::vector<int> sorted(values, values + count);
    std::sort(sorted.begin(), sorted.end());
    const int median = sorted[count / 2];
    for (int i = 0; i < count - 1; ++i) {
        if (values[i] == median) return i;
    }
    // No earlier value matched, so the last one is the median: 200, 10, 90 gives index 2.
    return count - 1;
}

bool CLUTUtil::IsNearGrey(int r, int g, int b) {
    const int channels[3] = {r, g, b};
    const int m = channels[MedianIndex(channels, 3)];
    const int lo = m < 10 ? 0 : m - 10;
    const int hi = std::min(m + 10, 360);
    return r >= lo && r <= hi && g >= lo && g <= hi && b >= lo && b <= hi;
}

// The channels change only on acceptance: 200, 120, 40 has hue 30 and becomes 200, 120, 0.
int CLUTUtil::CheckPickedColour(int* red, int* green, int* blue) const {
    if (IsNearGrey(*red, *green, *blue)) return kPickRejected;
    int hue = 0;
    RgbToHsv(*red, *green, *blue, &hue, nullptr, nullptr);
    if (hue >= 1 && hue < 120) {
        *blue = 0;
    } else if (hue >= 120 && hue < 240) {
        *red = 0;
    } else {
        *green = 0;
    }
    return 0;
}

void DropoutPreviewRows(const uint8_t* bgr, int bgrStep, int width, int height, const uint8_t* table, uint8_t* grey,
                        int greyStep) {
    for (int row = 0; row < height; ++row) {
        const uint8_t* s = bgr + static_cast<ptrdiff_t>(row) * bgrStep;
        uint8_t* d = grey + static_cast<ptrdiff_t>(row) * greyStep;
        for (int x = 0; x < width; ++x, s += 3) {
            const int b = s[0], g = s[1], r = s[2];
            // Luminance is never negative; the chroma numerators are, and
            // divide toward zero as the table's cells were defined.
            const int y = (77 * r + 150 * g + 29 * b) >> 8;
            const int cbn = 128 * b - 85 * g - 43 * r;
            const int crn = 128 * r - 107 * g - 21 * b;
            // A numerator of -300 gives -1, as the division in RgbToYcc does; a plain shift would
            // give -2 and could put the pixel in a neighbouring cell.
            const int cb = Clamp255((cbn < 0 ? -((-cbn) >> 8) : cbn >> 8) + 128);
            const int cr = Clamp255((crn < 0 ? -((-crn) >> 8) : crn >> 8) + 128);
            const int cell = (std::min(y, 255) >> 4) * 256 + (cb >> 4) * 16 + (cr >> 4);
            d[x] = table[cell] == kLutDropMark ? 255 : static_cast<uint8_t>((306 * r + 601 * g + 117 * b) >> 10);
        }
    }
}
