// One-dimensional barcodes on a 1-bit image, through the decoder beneath the
// engine (zxing-cpp).
#pragma once

#include "recognition/barreader/BarReader.h"
#include "recognition/barreader/PatchCodeReader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace barreader {

struct LinearCode {
    std::string text;
    BAR_POINT corners[4];  // image coordinates
    uint32_t symbology;    // BAR_KIND_*
    uint32_t direction;    // 0 upright, 1 turned 90, 2 turned 180, 3 turned 270 degrees clockwise
};

// What to look for: symbology bits (BAR_SYM_*), check-character flags
// (BAR_FLAG_*), direction bits (BAR_DIR_*), and the most codes to return.
struct LinearSearch {
    uint32_t symbologies;
    uint32_t flags;
    uint32_t directions;
    int32_t maxCodes;
};

// The codes found in the view's rectangle, in the directions asked, at most
// maxCodes. Throws std::bad_alloc when memory runs out.
std::vector<LinearCode> ReadLinearCodes(const MonoView& view, const LinearSearch& search);

// Expands a 1-bit rectangle (set bits black) into 8-bit grey, black 0 and
// white 255: width x height pixels from bit column left of the rows that
// begin at src, into dst rows of width bytes.
void MonoToGrey(const uint8_t* src, int32_t srcStep, int32_t left, int32_t width, int32_t height, uint8_t* dst);

// The reading direction of a code from its corners (in reading order:
// start top, end top, end bottom, start bottom): 0 upright, 1, 2, 3 turned
// 90, 180, 270 degrees clockwise.
uint32_t CodeDirection(const BAR_POINT corners[4]);

// True when a code of the same text lies where this one lies.
bool AlreadyFound(const std::vector<LinearCode>& codes, const LinearCode& code);

// Turns a width x height grey image a quarter turn counter-clockwise into
// dst (height x width): dst(x, y) = src(y, height - 1 - x).
void TurnGreyQuarter(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst);

}  // namespace barreader
