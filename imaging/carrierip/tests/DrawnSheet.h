// Carrier-sheet sides drawn by code: a 24-bit side (red, green, blue) of a
// sheet a little below the image's top, with the carrier sheet's print (the
// band of 4 mm rectangles, the mark near the left or right edge and the
// black line below the band, as the simulated scanner prints it) and dark
// content rectangles, all turned by a known skew.
#pragma once

#include "imaging/carrierip/UniteImage.h"
#include "simscanner/CarrierSheetPrint.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace drawn {

inline constexpr double kTopMargin = simscanner::carrier::kPrintTop;

struct MmRect {
    double left, top, right, bottom;  // millimetres from the sheet's top-left corner
};

struct SheetSpec {
    int32_t dpi = 100;
    double widthMm = 215, heightMm = 300;
    bool markLeft = true;
    double skew = 0;  // degrees, positive descending to the right
    std::vector<MmRect> content;
    bool printed = true;  // the sheet's band, mark and line
    // Rows above the print: the carrier sheet's own leading margin. A
    // camera's image holds its sensor offset above the sheet too, which the
    // deskew plug-in cuts off before the engine sees the side.
    double topMarginMm = kTopMargin;
};

struct Side {
    std::vector<uint8_t> bits;
    UniteImage image{};
};

// Whether the sheet point (x, y) in millimetres is black print, and
// whether it is content.
inline int Ink(const SheetSpec& s, double x, double y) {
    if (s.printed && simscanner::carrier::PrintAt(s.widthMm, s.markLeft, x, y)) return 1;
    for (const MmRect& r : s.content)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return 2;
    return 0;
}

inline Side Draw(const SheetSpec& s) {
    Side side;
    const double k = s.dpi / 25.4;
    const int32_t w = static_cast<int32_t>(s.widthMm * k), h = static_cast<int32_t>((s.heightMm + s.topMarginMm) * k);
    const int32_t stride = (w * 3 + 3) / 4 * 4;
    side.bits.assign(static_cast<size_t>(stride) * h, 255);
    const double t = s.skew * 3.141592653589793 / 180, c = std::cos(t), sn = std::sin(t);
    const double cx = w / 2.0, cy = h / 2.0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // The sheet turned clockwise by the skew: undo the turn.
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double sx = (dx * c + dy * sn + cx) / k, sy = (-dx * sn + dy * c + cy) / k - s.topMarginMm;
            const int ink = Ink(s, sx, sy);
            if (!ink) continue;
            uint8_t* p = &side.bits[static_cast<size_t>(y) * stride + 3 * static_cast<size_t>(x)];
            if (ink == 1) p[0] = p[1] = p[2] = 0;
            else p[0] = 20, p[1] = 30, p[2] = 120;  // dark blue ink
        }
    side.image = {side.bits.data(), 24, 0, w, h, stride, stride * h, s.dpi, s.dpi, 0, 0, w - 1, h - 1};
    return side;
}

}  // namespace drawn
