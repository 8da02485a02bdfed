/*
 * Draws test pages whose extra features sit at known places, by repainting parts of a page that
 * DrawPage has already made. PaperAt sets the page geometry, and EdgeDiscs turns millimetre
 * positions into discs in document pixels. DrawExtrasPage maps the box of an extra onto the page
 * through DocumentToPage, then takes each pixel there back to document coordinates and chooses its
 * colour. Both directions must use the same angle and centre, or the extras would drift from the
 * drawn document.
 */
#include "plugins/OnxipDeskewCropping/tests/PageExtras.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace onxdc_test {

namespace {

// Compares squared distances, so no root is needed, and the rim counts as inside. With diameter 10
// the limit is 25, which a point 3 across and 4 down just meets.
bool InDisc(const Disc& d, double u, double v) {
    const double du = u - d.u, dv = v - d.v;
    return du * du + dv * dv <= d.diameter * d.diameter / 4;
}

}  // namespace

// Turns the point about the document's centre, then adds the margins. Rows grow downwards, so a
// positive angle turns the document clockwise as seen on the page.
void DocumentToPage(const PageSpec& spec, double u, double v, double* x, double* y) {
    const double a = spec.angleDegrees * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double du = u - spec.docWidth / 2, dv = v - spec.docHeight / 2;
    *x = spec.left + spec.docWidth / 2 + du * c - dv * s;
    *y = spec.top + spec.docHeight / 2 + du * s + dv * c;
}

PageSpec PaperAt(int32_t dpi, uint8_t bits, double angleDegrees, double widthMm, double heightMm) {
    PageSpec spec;
    spec.dpi = static_cast<uint16_t>(dpi);
    spec.bits = bits;
    spec.docWidth = std::round(widthMm * dpi / 25.4);
    spec.docHeight = std::round(heightMm * dpi / 25.4);
    // The margins are rounded before the page size is summed, so all sizes are whole pixels. A4 at
    // 200 dpi gives a width of 1654, margins of 79 and a page 1812 wide.
    spec.left = spec.top = std::round(10 * dpi / 25.4);
    spec.width = static_cast<uint32_t>(spec.docWidth + 2 * spec.left);
    spec.height = static_cast<uint32_t>(spec.docHeight + 2 * spec.top);
    spec.angleDegrees = angleDegrees;
    return spec;
}

std::vector<Disc> EdgeDiscs(const PageSpec& s, Edge edge, double d, double c, const std::vector<double>& along) {
    std::vector<Disc> out;
    for (double a : along) {
        // A positive distance runs down the left and right edges and rightwards along the top and
        // bottom ones. At 254 dpi, -40 on the left edge lies 400 pixels above its middle.
        const double p = Mm(s, a), in = Mm(s, c), size = Mm(s, d);
        switch (edge) {
        case Edge::Left: out.push_back({in, s.docHeight / 2 + p, size}); break;
        case Edge::Bottom: out.push_back({s.docWidth / 2 + p, s.docHeight - in, size}); break;
        case Edge::Right: out.push_back({s.docWidth - in, s.docHeight / 2 + p, size}); break;
        case Edge::Top: out.push_back({s.docWidth / 2 + p, in, size}); break;
        }
    }
    return out;
}

OnxipImageInfo DrawExtrasPage(const PageSpec& spec, const Extras& extras, DocTruth* truth) {
    OnxipImageInfo image = DrawPage(spec, truth);
    // Without pixel memory there is nothing to repaint, so the empty image goes back to the
    // caller.
    if (!image.data) return image;
    const double a = spec.angleDegrees * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double cx = spec.left + spec.docWidth / 2, cy = spec.top + spec.docHeight / 2;
    const uint8_t* backing = spec.whiteBacking ? kWhiteBacking : kBlackBacking;
    const size_t pixel = spec.bits / 8;
    // Only the page around each extra is drawn again: the rectangle of the
    // page that holds a document-space box.
    const auto redraw = [&](double u0, double v0, double u1, double v1) {
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (double u : {u0, u1})
            for (double v : {v0, v1}) {
                double x, y;
                DocumentToPage(spec, u, v, &x, &y);
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        // The box gets a small margin against rounding, and is clamped before the cast because a
        // negative double has no valid unsigned value. Bottom and right are exclusive.
        const auto top = static_cast<uint32_t>(std::clamp(y0 - 2, 0.0, double(spec.height)));
        const auto bottom = static_cast<uint32_t>(std::clamp(y1 + 3, 0.0, double(spec.height)));
        const auto left = static_cast<uint32_t>(std::clamp(x0 - 2, 0.0, double(spec.width)));
        const auto right = static_cast<uint32_t>(std::clamp(x1 + 3, 0.0, double(spec.width)));
        for (uint32_t y = top; y < bottom; ++y) {
            uint8_t* row = static_cast<uint8_t*>(image.data) + static_cast<size_t>(y) * image.bytesPerLine;
            const double dy = y + 0.5 - cy;
            for (uint32_t x = left; x < right; ++x) {
                const double dx = x + 0.5 - cx;
                // The inverse of the turn in DocumentToPage, taken at the pixel's centre.
                const double u = dx * c + dy * s + spec.docWidth / 2;
                const double v = -dx * s + dy * c + spec.docHeight / 2;
                const bool inside = u >= 0 && u < spec.docWidth && v >= 0 && v < spec.docHeight;
                bool onTab = false;
                for (const PaperRect& t : extras.tabs)
                    onTab = onTab || (u >= t.u0 && u < t.u1 && v >= t.v0 && v < t.v1);
                const uint8_t* colour = backing;
                const uint8_t shadow[3] = {extras.shadowLevel, extras.shadowLevel, extras.shadowLevel};
                // Later layers win: paper, then ink, then holes, so a hole punched through a mark
                // shows the backing. Shadow falls only outside both document and tabs.
                if (inside || onTab) {
                    colour = inside ? DocumentColour(spec, u, v) : kPaper;
                    for (const Disc& m : extras.marks)
                        if (InDisc(m, u, v)) colour = kInk;
                    for (const Disc& h : extras.holes)
                        if (InDisc(h, u, v)) colour = backing;
                } else if (extras.shadowWidth > 0) {
                    // Distance to the nearest point of the document, zero along an axis where the
                    // pixel lies within its span. At u = -3, v = -4 it is 5, so the shadow's
                    // corners are round.
                    const double du = std::max({0.0, -u, u - spec.docWidth});
                    const double dv = std::max({0.0, -v, v - spec.docHeight});
                    if (std::sqrt(du * du + dv * dv) < extras.shadowWidth) colour = shadow;
                }
                for (size_t k = 0; k < pixel; ++k) row[x * pixel + k] = colour[k];
            }
        }
    };
    // Boxes may overlap in any order, since redraw works out every layer afresh for each pixel.
    for (const PaperRect& t : extras.tabs) redraw(t.u0, t.v0, t.u1, t.v1);
    for (const auto* discs : {&extras.marks, &extras.holes})
        for (const Disc& d : *discs) redraw(d.u - d.diameter / 2, d.v - d.diameter / 2, d.u + d.diameter / 2, d.v + d.diameter / 2);
    if (extras.shadowWidth > 0) {
        const double w = spec.docWidth, h = spec.docHeight, e = extras.shadowWidth;
        // Four strips, one along each edge and reaching past the corners, cover the whole band
        // without repainting the middle of the page.
        redraw(-e, -e, w + e, e);
        redraw(-e, h - e, w + e, h + e);
        redraw(-e, -e, e, h + e);
        redraw(w - e, -e, w + e, h + e);
    }
    return image;
}

}  // namespace onxdc_test
