/*
 * Damages a drawn page: one function lists the damage as polygons in document coordinates, and
 * another paints them into the image's pixels. Painting maps each pixel centre back into the
 * unskewed document and asks the polygon test about that point, so the outlines need no rotation.
 * The page must have been drawn from the same spec, since skew, position, backing and pixel size
 * are taken from there.
 */
#include "plugins/OnxipDeskewCropping/tests/TornPages.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace onxdc_test {

// Counts how often a ray towards larger u crosses the outline; an odd count means inside. An empty
// polygon gives false, since the loop never runs.
bool InPolygon(const std::vector<DocPoint>& polygon, double u, double v) {
    bool in = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const DocPoint& a = polygon[i];
        const DocPoint& b = polygon[j];
        // An end exactly at v counts as not above it, so a vertex shared by two edges is not
        // counted twice. Horizontal edges fail the first test, which keeps the division from
        // having a zero divisor.
        if ((a.v > v) != (b.v > v) && u < (b.u - a.u) * (v - a.v) / (b.v - a.v) + a.u) in = !in;
    }
    return in;
}

void PaintPatches(const PageSpec& spec, OnxipImageInfo* image, const std::vector<Patch>& patches) {
    const double a = spec.angleDegrees * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double cx = spec.left + spec.docWidth / 2, cy = spec.top + spec.docHeight / 2;
    const uint8_t* backing = spec.whiteBacking ? kWhiteBacking : kBlackBacking;
    const size_t pixel = spec.bits / 8;
    for (const Patch& p : patches) {
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (const DocPoint& d : p.outline) {
            double x, y;
            DocumentToPage(spec, d.u, d.v, &x, &y);
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
        // The box is widened by a few pixels against rounding and clamped to the image, because
        // outlines may reach beyond the page.
        const auto top = static_cast<uint32_t>(std::clamp(y0 - 2, 0.0, double(spec.height)));
        const auto bottom = static_cast<uint32_t>(std::clamp(y1 + 3, 0.0, double(spec.height)));
        const auto left = static_cast<uint32_t>(std::clamp(x0 - 2, 0.0, double(spec.width)));
        const auto right = static_cast<uint32_t>(std::clamp(x1 + 3, 0.0, double(spec.width)));
        const uint8_t* colour = p.colour ? p.colour : backing;
        for (uint32_t y = top; y < bottom; ++y) {
            uint8_t* row = static_cast<uint8_t*>(image->data) + static_cast<size_t>(y) * image->bytesPerLine;
            const double dy = y + 0.5 - cy;
            for (uint32_t x = left; x < right; ++x) {
                const double dx = x + 0.5 - cx;
                const double u = dx * c + dy * s + spec.docWidth / 2;
                const double v = -dx * s + dy * c + spec.docHeight / 2;
                if (!InPolygon(p.outline, u, v)) continue;
                for (size_t k = 0; k < pixel; ++k) row[x * pixel + k] = colour[k];
            }
        }
    }
}

std::vector<Patch> DamagedEdges(const PageSpec& spec, double s, double depth, double f,
                                std::vector<std::vector<DocPoint>>* cuts) {
    const double w = spec.docWidth, h = spec.docHeight;
    std::vector<Patch> patches;
    // The cut corner, reaching a little beyond the document.
    patches.push_back({{{w - s, -5}, {w + 5, -5}, {w + 5, s}}, nullptr});
    // The tear: a zigzag of uneven teeth.
    std::vector<DocPoint> tear{{0.3 * w, h + 5}};
    const double teeth[] = {0.35, 0.8, 0.55, 1.0, 0.7, 0.9, 0.4, 0.75, 0.5};
    const int n = static_cast<int>(std::size(teeth));
    // The tips stand evenly between 30% and 70% of the width: the fourth, of full depth, at 0.3 w
    // + 4 * 0.04 w = 0.46 w.
    for (int i = 0; i < n; ++i)
        tear.push_back({0.3 * w + (i + 1) * 0.4 * w / (n + 1), h - depth * teeth[i]});
    tear.push_back({0.7 * w, h + 5});
    patches.push_back({tear, nullptr});
    // The dog-ear: the corner gone, its back lying folded on the document.
    patches.push_back({{{-5, h - f - 5}, {-5, h + 5}, {f + 5, h + 5}}, nullptr});
    // The flap is the missing corner mirrored across the fold from (0, h - f) to (f, h).
    patches.push_back({{{0, h - f}, {f, h}, {f, h - f}}, kFlap});
    if (cuts) {
        cuts->clear();
        // The first three patches are the ones without a colour, so the flap must stay behind them
        // in the list.
        for (int i = 0; i < 3; ++i) cuts->push_back(patches[static_cast<size_t>(i)].outline);
    }
    return patches;
}

}  // namespace onxdc_test
