#include "plugins/OnxipDeskewCropping/tests/TestPages.h"

#include "pipeline/include/OnxipCommon.h"

#include <cmath>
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
            const uint8_t* colour = inside ? DocumentColour(spec, u, v) : backing;
            for (size_t k = 0; k < pixel; ++k) row[x * pixel + k] = colour[k];
        }
    }
    return image;
}

PageSpec A4Page(uint8_t bits, double angleDegrees) {
    PageSpec spec;
    spec.dpi = 300;
    spec.bits = bits;
    spec.docWidth = 2480;   // 210 mm
    spec.docHeight = 3508;  // 297 mm
    spec.left = 118;        // 1 cm
    spec.top = 118;
    spec.width = 2480 + 2 * 236;
    spec.height = 3508 + 2 * 236;
    spec.angleDegrees = angleDegrees;
    return spec;
}

}  // namespace onxdc_test
