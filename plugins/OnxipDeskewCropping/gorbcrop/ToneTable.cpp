/*
 * Builds 256-entry lookup tables and runs 24-bit pixels through them. SelectToneTable picks
 * between the plain table and one inverted from a LUT set, and leaves the result in the shared
 * engine state; the engine's white-is-zero flag must be set before, as it decides the direction of
 * the scale. The carrier gamma table and the two apply routines work on tables the caller passes
 * in.
 */
#include "plugins/OnxipDeskewCropping/gorbcrop/ToneTable.h"

#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gorbcrop {

namespace {

void PlainTable(uint8_t table[256], bool whiteIsZero) {
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(whiteIsZero ? 255 - i : i);
}

// The first index whose data byte is at least level; 255 when none is.
int FirstAtLeast(const uint8_t* data, int level) {
    // The scan acts as an inverse of the curve, which presumes that the data bytes do not fall as
    // the index grows.
    for (int j = 0; j < 256; ++j)
        if (data[j] >= level) return j;
    return 255;
}

void MapRow(const uint8_t table[256], uint8_t* p, int32_t pixels) {
    for (int32_t n = 3 * pixels; n > 0; --n, ++p) *p = table[*p];
}

}  // namespace

void BuildToneTableInto(uint8_t table[256], const uint8_t* set, bool whiteIsZero, int32_t threshold) {
    if (!set) {
        PlainTable(table, whiteIsZero);
        return;
    }
    // Entry 0 relies on this clearing, since the first loop below starts at 1.
    std::memset(table, 0, 256);
    if (LutBigEndian(set, kLutCountOffset) != 256) return;
    const uint8_t* data = set + kLutDataOffset;
    if (!whiteIsZero) {
        for (int i = 1; i < 256; ++i) {
            // The search is for i - 1, so a set with data[j] = j maps 100 to 99; the inverted
            // branch below searches for c itself and maps 100 to 100.
            int j = FirstAtLeast(data, i - 1);
            if (threshold != 0 && i < threshold) j = 0;
            table[i] = static_cast<uint8_t>(j);
        }
        return;
    }
    for (int i = 0; i < 256; ++i) {
        const int c = 255 - i;
        int j = FirstAtLeast(data, c);
        // With threshold 30 the entries from 226 up have c below 30 and become 255, which is black
        // on this scale. A threshold of 0 turns the cut off.
        if (threshold != 0 && c < threshold) j = 0;
        table[i] = static_cast<uint8_t>(255 - j);
    }
}

void BuildToneTable(const uint8_t* set) {
    EnsureEngineIniPath();
    EngineState& e = Engine();
    BuildToneTableInto(e.toneTable, set, e.whiteIsZero, set ? ReadBackgroundThreshold() : 0);
}

void SelectToneTable(uint8_t kind, const uint8_t* set) {
    if (kind == 3 || kind == 0x83) {
        BuildToneTable(set);
        return;
    }
    PlainTable(Engine().toneTable, Engine().whiteIsZero);
}

void BuildCarrierGammaTable(int32_t black, int32_t white, uint8_t table[256], double gamma) {
    black = std::clamp(black, 0, 256);
    white = std::clamp(white, black, 256);
    for (int32_t i = 0; i < black; ++i) table[i] = 0;
    for (int32_t i = white; i < 256; ++i) table[i] = 255;
    // Equal points leave a hard step from 0 to 255 and would divide by zero below.
    if (white <= black) return;
    const double k = 255.0 / (white - black);
    for (int32_t i = 0; i < white - black; ++i) {
        // With black 0, white 255 and gamma 2, entry 64 becomes 128. Gamma must not be 0.
        const double v = 255.0 * std::pow(i * k / 255.0, 1.0 / gamma) + 0.5;
        const auto t = static_cast<int32_t>(v);
        table[black + i] = static_cast<uint8_t>(t >= 255 ? 255 : t);
    }
}

void ApplyToneTable(const uint8_t table[256], uint8_t* pixels, int32_t width, int32_t height, int32_t stride) {
    for (int32_t y = 0; y < height; ++y) MapRow(table, pixels + static_cast<ptrdiff_t>(y) * stride, width);
}

void ApplySplitToneTable(const uint8_t tableA[256], const uint8_t tableB[256], const ToneSplit& split,
                         uint8_t* pixels, int32_t width, int32_t height, int32_t stride) {
    const uint8_t* right = split.side == 2 ? tableB : tableA;
    const uint8_t* left = split.side == 2 ? tableA : tableB;
    // A column outside the row gives the whole row to one table instead of running past its ends.
    const int32_t column = std::clamp(split.column, 0, width);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * stride;
        MapRow(left, row, column);
        MapRow(right, row + 3 * column, width - column);
    }
}

}  // namespace gorbcrop
