#include "plugins/OnxipDeskewCropping/tests/TestPages.h"

#include "pipeline/include/OnxipCommon.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>

namespace onxdc_test {

const uint8_t* DocumentColour(const PageSpec& spec, double u, double v) {
    const double mm = spec.dpi / 25.4;
    // A patch 15 mm square, 10 mm in from the top-left corner.
    if (u >= 10 * mm && u < 25 * mm && v >= 10 * mm && v < 25 * mm) return kPatch;
    // Lines of text: 2 mm high every 8 mm, from 35 mm down to 25 mm before
    // the bottom, 15 mm in from either side, broken into words.
    if (u >= 15 * mm && u < spec.docWidth - 15 * mm && v >= 35 * mm && v < spec.docHeight - 25 * mm) {
        const double line = std::fmod(v - 35 * mm, 8 * mm);
        const double word = std::fmod(u - 15 * mm, 14 * mm);
        if (line < 2 * mm && word < 11 * mm) return kInk;
    }
    return kPaper;
}

OnxipImageInfo DrawPage(const PageSpec& spec, DocTruth* truth) {
    OnxipImageInfo image{};
    image.size = kOnxipImageInfoSize;
    image.bitsPerPixel = spec.bits;
    image.alignment = 4;
    image.dpi = spec.dpi;
    image.width = spec.width;
    image.height = spec.height;
    if (spec.bits == 8) image.margin = 3;
    if (OnxipCommonAllocImage(&image) != ONXIP_OK) return OnxipImageInfo{};

    const double a = spec.angleDegrees * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double cx = spec.left + spec.docWidth / 2, cy = spec.top + spec.docHeight / 2;
    if (truth) {
        const double local[4][2] = {{0, 0}, {spec.docWidth, 0}, {spec.docWidth, spec.docHeight}, {0, spec.docHeight}};
        for (int i = 0; i < 4; ++i) {
            const double dx = local[i][0] - spec.docWidth / 2, dy = local[i][1] - spec.docHeight / 2;
            truth->corners[i][0] = cx + dx * c - dy * s;
            truth->corners[i][1] = cy + dx * s + dy * c;
        }
    }
    const uint8_t* backing = spec.whiteBacking ? kWhiteBacking : kBlackBacking;
    const size_t pixel = spec.bits / 8;
    for (uint32_t y = 0; y < spec.height; ++y) {
        uint8_t* row = static_cast<uint8_t*>(image.data) + static_cast<size_t>(y) * image.bytesPerLine;
        const double dy = y + 0.5 - cy;
        for (uint32_t x = 0; x < spec.width; ++x) {
            const double dx = x + 0.5 - cx;
            // The page point back in the unskewed document.
            const double u = dx * c + dy * s + spec.docWidth / 2;
            const double v = -dx * s + dy * c + spec.docHeight / 2;
            const bool inside = u >= 0 && u < spec.docWidth && v >= 0 && v < spec.docHeight;
            const bool onTab = u >= spec.docWidth && u < spec.docWidth + spec.tabDepth && v >= spec.tabTop &&
                               v < spec.tabTop + spec.tabLength;
            const uint8_t* colour = inside ? DocumentColour(spec, u, v) : onTab ? kPaper : backing;
            for (size_t k = 0; k < pixel; ++k) row[x * pixel + k] = colour[k];
        }
    }
    return image;
}

namespace {

// Where the first byte crosses the level between from and to (a column along
// a row or a row along a column), interpolated; NaN when it does not.
double Crossing(const uint8_t* first, ptrdiff_t stride, int32_t from, int32_t to, double level) {
    for (int32_t i = from; i < to; ++i) {
        const double a = first[i * stride], b = first[(i + 1) * stride];
        if ((a - level) * (b - level) <= 0 && a != b) return i + (a - level) / (a - b);
    }
    return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

CropMeasure MeasureCrop(const PageSpec& spec, const uint8_t* pixels, uint32_t bytesPerLine, uint8_t bits,
                        uint32_t width, uint32_t height) {
    const double mm = spec.dpi / 25.4;
    const ptrdiff_t pixel = bits / 8;
    const auto w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    const auto at = [&](double x, double y) {
        return pixels + static_cast<ptrdiff_t>(y) * bytesPerLine + static_cast<ptrdiff_t>(x) * pixel;
    };
    CropMeasure m{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(),
                  std::numeric_limits<double>::quiet_NaN()};
    // The patch (first byte 200 on paper 236) from 10 mm, looked for
    // through its middle from 3 mm (past the cut edge).
    const double patchLevel = (kPatch[0] + kPaper[0]) / 2.0;
    if (17.5 * mm < h && 30 * mm < w)
        m.cornerX = Crossing(at(0, 17.5 * mm), pixel, 3 * mm, 30 * mm, patchLevel) - 10 * mm;
    if (17.5 * mm < w && 30 * mm < h)
        m.cornerY = Crossing(at(17.5 * mm, 0), bytesPerLine, 3 * mm, 30 * mm, patchLevel) - 10 * mm;
    // The first line of text from 35 mm: 5 mm into its first and last words.
    const double lastWord = 15 * mm + std::floor((spec.docWidth - 30 * mm - 11 * mm) / (14 * mm)) * 14 * mm;
    const double u0 = 20 * mm, u1 = lastWord + 5 * mm;
    const double textLevel = (kInk[0] + kPaper[0]) / 2.0;
    if (u1 < w && 45 * mm < h && u1 > u0) {
        const double y0 = Crossing(at(u0, 0), bytesPerLine, 25 * mm, 45 * mm, textLevel);
        const double y1 = Crossing(at(u1, 0), bytesPerLine, 25 * mm, 45 * mm, textLevel);
        m.skewDegrees = std::atan2(y1 - y0, u1 - u0) * 180 / std::numbers::pi;
    }
    return m;
}

PageSpec A4Page(uint8_t bits, double angleDegrees) {
    PageSpec spec;
    spec.dpi = 300;
    spec.bits = bits;
    spec.docWidth = 2480;   // 210 mm
    spec.docHeight = 3508;  // 297 mm
    spec.left = 236;        // 2 cm
    spec.top = 236;
    spec.width = 2480 + 2 * 236;
    spec.height = 3508 + 2 * 236;
    spec.angleDegrees = angleDegrees;
    return spec;
}

}  // namespace onxdc_test
