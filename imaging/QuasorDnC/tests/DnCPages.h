// Zebra-row pages drawn with their truth known: a document of known size at
// a known angle and centre on a dark backing. On the zebra rows the paper
// reads darker than on the rows around them; the backing reads the same.
#pragma once

#include "imaging/QuasorDnC/QuasorDnC.h"

#include <cstdint>
#include <vector>

namespace dnctest {

struct PageSpec {
    int32_t width = 900;
    int32_t height = 1200;
    uint16_t dpi = 100;
    bool colour = false;
    // The document: centre, size and the angle it is turned by on the page
    // (degrees, counter-clockwise on screen).
    double cx = 450, cy = 600;
    double docWidth = 600, docHeight = 800;
    double angle = 0.0;
    uint32_t firstZebraRow = 2;
    uint32_t period = 4;
    bool blank = false;  // backing only
};

struct Page {
    std::vector<uint8_t> pixels;
    DnCImageInfo info{};
    DnCZebraInfo zebra{};
    // The document's corners (x, row): left-top, left-bottom, right-bottom,
    // right-top before the turn.
    double cornerX[4] = {}, cornerRow[4] = {};
};

Page DrawPage(const PageSpec& spec);

// Grey level of a drawn page pixel: the backing is below this, the paper
// above it on every row.
inline constexpr uint8_t kBackingLimit = 80;

// The document's corner k nearest to (x, Y) in measured coordinates.
double CornerDistance(const Page& page, const DnCPoint& p);

}  // namespace dnctest
