/*
 * Draws a synthetic page and keeps the exact corners of its document, so that measured corners can
 * be compared with them. DrawPage turns the four corners from document to page coordinates, then
 * takes each pixel the opposite way to choose between backing, ink and paper. CornerDistance reads
 * the stored corners, so it needs a page that DrawPage has filled.
 */
#include "imaging/QuasorDnC/tests/DnCPages.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dnctest {

namespace {

constexpr uint8_t kBacking[3] = {30, 34, 28};
// In paper and ink the first byte is the largest, so a grey page, drawn from that byte alone,
// matches a colour page reduced to its largest byte; the backing gives 30 against 34.
constexpr uint8_t kPaper[3] = {225, 205, 190};
constexpr uint8_t kZebraPaper[3] = {120, 112, 104};
constexpr uint8_t kInk[3] = {100, 95, 90};

}  // namespace

Page DrawPage(const PageSpec& s) {
    Page page;
    const int32_t bpp = s.colour ? 3 : 1;
    page.pixels.assign(static_cast<size_t>(s.width) * s.height * bpp, 0);
    page.info.kind = s.colour ? kDnCImageKindColour : kDnCImageKindGrey;
    page.info.bitsPerPixel = static_cast<uint16_t>(8 * bpp);
    page.info.resX = page.info.resY = s.dpi;
    page.info.width = static_cast<uint32_t>(s.width);
    page.info.height = static_cast<uint32_t>(s.height);
    page.info.reserved16 = 8;
    page.info.reserved18 = 8;
    // Not 0, so that a test can see the library write 0 in its output record.
    page.info.reserved19 = 7;
    page.info.reserved20[0] = 0x5A;
    page.zebra = DnCZebraInfo{1, s.firstZebraRow, s.period, 1};

    const double a = s.angle * std::numbers::pi / 180.0, ca = std::cos(a), sa = std::sin(a);
    const double hw = s.docWidth / 2, hh = s.docHeight / 2;
    const double us[4] = {-hw, -hw, hw, hw}, vs[4] = {-hh, hh, hh, -hh};
    for (int k = 0; k < 4; ++k) {
        page.cornerX[k] = s.cx + us[k] * ca + vs[k] * sa;
        page.cornerRow[k] = s.cy - us[k] * sa + vs[k] * ca;
    }
    for (int32_t y = 0; y < s.height; ++y) {
        // The lower bound is needed: with first row 6 and period 4, row 2 gives -4 % 4 == 0 and
        // would count as a zebra row.
        const bool zebraRow = y >= static_cast<int32_t>(s.firstZebraRow) &&
                              (y - static_cast<int32_t>(s.firstZebraRow)) % static_cast<int32_t>(s.period) == 0;
        uint8_t* row = page.pixels.data() + static_cast<size_t>(y) * s.width * bpp;
        for (int32_t x = 0; x < s.width; ++x) {
            // Document coordinates of the pixel centre.
            const double dx = x - s.cx, dy = y - s.cy;
            const double u = dx * ca - dy * sa, v = dx * sa + dy * ca;
            const bool paper = !s.blank && std::fabs(u) <= hw && std::fabs(v) <= hh;
            // A few text lines in the upper half of the document.
            const bool ink = paper && v < 0 && std::fmod(v + hh, 40.0) < 6 && std::fabs(u) < hw - 60;
            const uint8_t* colour = !paper ? kBacking : ink ? kInk : zebraRow ? kZebraPaper : kPaper;
            for (int32_t c = 0; c < bpp; ++c) row[x * bpp + c] = s.colour ? colour[c] : colour[0];
        }
    }
    return page;
}

// Negates p.y, which is minus the row, to compare it with the stored rows.
double CornerDistance(const Page& page, const DnCPoint& p) {
    double best = 1e9;
    for (int k = 0; k < 4; ++k)
        best = std::min(best, std::hypot(p.x - page.cornerX[k], -p.y - page.cornerRow[k]));
    return best;
}

}  // namespace dnctest
