// Scanned pages drawn by code with their truth known, for the cropping
// library: a document of a given size at a given skew and position on a
// white backing (with the shadow a sheet casts at its top and bottom edges)
// or a black one, with lines of text and a colour patch on it, and if asked
// punch holes, a torn-off corner or a tab.
#pragma once

#include "imaging/include/Tz4ImageInfo.h"

#include <cstdint>
#include <vector>

namespace tz4_test {

struct CropPage {
    int32_t dpi = 300;
    int32_t bits = 8;  // 8 or 24
    bool whiteBacking = true;
    double imageWidthMm = 140;
    double imageHeightMm = 185;
    double docWidthMm = 105;  // A6
    double docHeightMm = 148;
    double leftMm = 18;  // top-left corner of the unskewed document
    double topMm = 16;
    double angle = 0;  // degrees, clockwise on the page, about the document's centre
    // White backing: the shadow band the sheet casts beside its top or its
    // bottom edge (the edge that faces away from the lamp).
    bool shadowAtTop = false;
    bool shadowAtBottom = true;
    double shadowMm = 0.5;
    double runOnMm = 0;  // the shadow goes on this far past both corners of its edge
    bool content = true;    // text lines and a colour patch
    bool punchHoles = false;   // two holes of 6 mm, 12 mm in from the left side, 80 mm apart
    double tornCornerMm = 0;   // the top-right corner missing, a triangle with legs this long
    double tabMm = 0;          // a tab 20 mm long standing this far out of the right side, 30 mm down
};

// The document's corners in pixel coordinates (column, row of pixel
// centres): top-left, top-right, bottom-right, bottom-left.
struct PageTruth {
    double corners[4][2];
};

// An image record with its own pixels.
struct TestImage {
    std::vector<uint8_t> pixels;
    Tz4ImageInfo info{};
};

// Draws the page; rows packed to 4 bytes.
TestImage DrawCropPage(const CropPage& page, PageTruth* truth = nullptr);

// The row (pixel coordinates) of the line through two corners at column x.
double RowOnEdge(const double a[2], const double b[2], double x);

}  // namespace tz4_test
