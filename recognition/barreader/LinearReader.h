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
// (BAR_FLAG_*), direction bits (BAR_DIR_*), the most codes to return, and
// whether NW7 codes must carry a right check character.
struct LinearSearch {
    uint32_t symbologies;
    uint32_t flags;
    uint32_t directions;
    int32_t maxCodes;
    bool nw7Check = false;
};

// The modulus-16 check of an NW7 code given with its start and stop
// characters: the values of all its characters (digits 0-9, then - $ : / .
// + as 10 to 15, the start and stop characters A to D as 16 to 19) add up
// to a multiple of 16, the check character standing just before the stop
// character. True when they do; the text without start, stop and check
// character goes to `data`.
bool CheckNw7Modulus16(const std::string& withStartStop, std::string* data);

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
