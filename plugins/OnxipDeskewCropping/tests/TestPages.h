// Scanned pages drawn by code with their truth known: a document of a given
// size at a given skew and position on a black or a white backing, with
// lines of text and a colour patch on it.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace onxdc_test {

struct PageSpec {
    uint32_t width = 0;       // image size, pixels
    uint32_t height = 0;
    uint16_t dpi = 300;
    uint8_t bits = 24;        // 8 or 24
    bool whiteBacking = false;
    double docWidth = 0;      // document size, pixels
    double docHeight = 0;
    double left = 0;          // top-left corner of the unskewed document, pixels
    double top = 0;
    double angleDegrees = 0;  // skew about the document's centre, clockwise on the page
    // A tab sticking out of the document's right side: tabDepth pixels deep,
    // from tabTop for tabLength pixels down the side (none when 0).
    double tabDepth = 0;
    double tabTop = 0;
    double tabLength = 0;
};

// Colours of the drawing (grey pages take the first byte).
inline constexpr uint8_t kBlackBacking[3] = {12, 12, 12};
inline constexpr uint8_t kWhiteBacking[3] = {250, 250, 250};
inline constexpr uint8_t kPaper[3] = {236, 234, 228};
inline constexpr uint8_t kInk[3] = {24, 24, 30};
inline constexpr uint8_t kPatch[3] = {200, 40, 36};

// The document's four corners on the page (column, row): top-left,
// top-right, bottom-right, bottom-left.
struct DocTruth {
    double corners[4][2];
};

// The colour at document position (u, v) (pixels from its top-left corner,
// unskewed): paper, a line of text, or the colour patch.
const uint8_t* DocumentColour(const PageSpec& spec, double u, double v);

// Draws the page into a new image of pipeline memory (OnxipCommonAllocImage,
// line alignment 4); the truth goes to *truth when given.
OnxipImageInfo DrawPage(const PageSpec& spec, DocTruth* truth = nullptr);

// What a cropped output shows of the document drawn by DrawPage, measured on
// its first byte: the skew left in it (degrees, from the top edge of the
// first line of text near both ends) and the offset of the document's
// top-left corner in it (pixels, from the colour patch, positive when the
// document lies right of or below where it should). NaN where the feature
// is not found.
struct CropMeasure {
    double skewDegrees;
    double cornerX;
    double cornerY;
};
CropMeasure MeasureCrop(const PageSpec& spec, const uint8_t* pixels, uint32_t bytesPerLine, uint8_t bits,
                        uint32_t width, uint32_t height);

// An A4 page at 300 dpi on a black backing with the document skewed by the
// angle about its centre, 2 cm of backing all round before the skew (so
// that up to about 7 degrees the whole document lies in the scan).
PageSpec A4Page(uint8_t bits, double angleDegrees);

}  // namespace onxdc_test
