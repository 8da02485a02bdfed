// One-dimensional barcodes on a 1-bit image, through the decoder beneath the
// engine (zxing-cpp).
#pragma once

#include "recognition/barreader/BarReader.h"
#include "recognition/barreader/PatchCodeReader.h"

#include <cstdint>
#include <string>
#include <vector>

class CImpImage;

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

// The view's rectangle (set bits black) as an 8-bit image of the image
// library, black 0 and white 255, rows padded to 4 bytes. Raises the
// library's CImpException when memory runs out.
CImpImage GreyImage(const MonoView& view);

// The reading direction of a code from its corners (in reading order:
// start top, end top, end bottom, start bottom): 0 upright, 1, 2, 3 turned
// 90, 180, 270 degrees clockwise.
uint32_t CodeDirection(const BAR_POINT corners[4]);

// True when a code of the same text lies where this one lies.
bool AlreadyFound(const std::vector<LinearCode>& codes, const LinearCode& code);

}  // namespace barreader
