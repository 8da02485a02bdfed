/*
 * Fills a page with letter-like blobs laid out on upright text lines and turns each one about the
 * page centre as it is drawn. A letter's box is turned forward to find the pixels it may cover,
 * and each of these is turned back and tested against the upright box, which leaves no holes from
 * rounding. The number generator starts from the same seed in every call, so the same spec and
 * page size give the same pixels.
 */
#include "plugins/OnxipDeskewCropping/bitmap/tests/TextPages.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace textpages {

void DrawText(Page& page, const TextSpec& spec) {
    const double a = spec.degrees * std::numbers::pi / 180.0, c = std::cos(a), s = std::sin(a);
    const double cx = page.w / 2.0, cy = page.h / 2.0;
    const int32_t right = page.w + spec.right, bottom = page.h + spec.bottom;
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int32_t v0 = spec.top; v0 + spec.charHeight <= bottom; v0 += spec.lineSpacing) {
        int32_t u = spec.left;
        while (true) {
            const int32_t cw = 10 + static_cast<int32_t>(next(14));
            if (u + cw > right) break;
            // A letter: its box less a notch, so blobs are not plain bars.
            // Letters with ascenders and descenders; their edges vary by a
            // row or two, as printed and scanned letters do.
            const int32_t kind = static_cast<int32_t>(next(4));
            // With a charHeight of 24, kind 1 starts 0 to 2 rows below v0 and the others 8 to 10.
            // Kind 2 ends 24 to 26 rows below v0, the others 18 to 20.
            const int32_t top = v0 + (kind == 1 ? 0 : spec.charHeight / 3) + static_cast<int32_t>(next(3));
            const int32_t v1 = v0 + spec.charHeight - (kind == 2 ? 0 : spec.charHeight / 4) + static_cast<int32_t>(next(3));
            const double us[4] = {static_cast<double>(u), static_cast<double>(u + cw), static_cast<double>(u),
                                  static_cast<double>(u + cw)};
            const double vs[4] = {static_cast<double>(top), static_cast<double>(top), static_cast<double>(v1),
                                  static_cast<double>(v1)};
            double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
            for (int i = 0; i < 4; ++i) {
                const double x = cx + (us[i] - cx) * c - (vs[i] - cy) * s;
                const double y = cy + (us[i] - cx) * s + (vs[i] - cy) * c;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
            // The extra pixel on each side makes up for the cast's truncation. Positions off the
            // page are dropped by Set.
            for (int32_t y = static_cast<int32_t>(minY) - 1; y <= static_cast<int32_t>(maxY) + 1; ++y)
                for (int32_t x = static_cast<int32_t>(minX) - 1; x <= static_cast<int32_t>(maxX) + 1; ++x) {
                    const double pu = cx + (x - cx) * c + (y - cy) * s;
                    const double pv = cy - (x - cx) * s + (y - cy) * c;
                    if (pu < u || pu >= u + cw || pv < top || pv >= v1) continue;
                    // The notch: the middle third of the upper half is paper.
                    if (pu >= u + cw / 3.0 && pu < u + 2 * cw / 3.0 && pv < (top + v1) / 2.0) continue;
                    page.Set(x, y);
                }
            // Letters stand 5 pixels apart, and about one in five is followed by a word gap of 25.
            u += cw + 5 + (next(5) == 0 ? 20 : 0);
        }
    }
}

}  // namespace textpages
