#include "imaging/Tz4Crppr/tests/CropTestPages.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tz4_test {

namespace {

struct Colour {
    uint8_t rgb[3];
    uint8_t grey;
};

constexpr Colour kWhiteBacking{{244, 245, 246}, 245};
constexpr Colour kBlackBacking{{14, 15, 16}, 15};
constexpr Colour kPaper{{226, 222, 214}, 222};
constexpr Colour kInk{{28, 28, 34}, 29};
constexpr Colour kPatch{{200, 40, 36}, 95};
constexpr double kShadowDark = 110;

// The colour of the document at (u, v) mm from its top-left corner.
const Colour& DocumentColour(const CropPage& page, double u, double v) {
    if (!page.content) return kPaper;
    if (u >= 12 && u < 27 && v >= 12 && v < 27) return kPatch;
    // Lines of text 2 mm high every 7 mm, 12 mm in from the sides, from
    // 34 mm down to 15 mm before the bottom, broken into words.
    if (u >= 12 && u < page.docWidthMm - 12 && v >= 34 && v < page.docHeightMm - 15) {
        const double line = v - 34, word = u - 12;
        if (line - 7 * std::floor(line / 7) < 2 && word - 11 * std::floor(word / 11) < 9) return kInk;
    }
    return kPaper;
}

double Cover(double inside) { return std::clamp(inside + 0.5, 0.0, 1.0); }

// Whether the point (u, v) mm of the document's rectangle shows the backing
// through a punch hole or where the corner is torn off.
bool Missing(const CropPage& page, double u, double v) {
    if (page.punchHoles) {
        for (double centre : {page.docHeightMm / 2 - 40, page.docHeightMm / 2 + 40})
            if ((u - 12) * (u - 12) + (v - centre) * (v - centre) < 9) return true;
    }
    return (page.docWidthMm - u) + v < page.tornCornerMm;
}

// Whether (u, v) mm lies on the tab beside the right side.
bool OnTab(const CropPage& page, double u, double v) {
    return page.tabMm > 0 && u >= page.docWidthMm && u < page.docWidthMm + page.tabMm && v >= 30 && v < 50;
}

}  // namespace

double RowOnEdge(const double a[2], const double b[2], double x) {
    return a[1] + (b[1] - a[1]) * (x - a[0]) / (b[0] - a[0]);
}

TestImage DrawCropPage(const CropPage& page, PageTruth* truth) {
    const double px = page.dpi / 25.4;  // pixels per mm
    TestImage image;
    Tz4ImageInfo& info = image.info;
    info.bitsPerPixel = page.bits;
    info.width = static_cast<int32_t>(page.imageWidthMm * px);
    info.height = static_cast<int32_t>(page.imageHeightMm * px);
    const int32_t bytes = page.bits == 24 ? 3 : 1;
    info.stride = (info.width * bytes + 3) & ~3;
    info.size = info.stride * info.height;
    info.resX = info.resY = page.dpi;
    info.right = info.width - 1;
    info.bottom = info.height - 1;
    image.pixels.assign(static_cast<size_t>(info.size), 0);
    info.data = image.pixels.data();

    const double w = page.docWidthMm * px, h = page.docHeightMm * px;
    const double a = page.angle * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double cx = page.leftMm * px + w / 2, cy = page.topMm * px + h / 2;
    if (truth) {
        const double local[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        for (int i = 0; i < 4; ++i) {
            const double dx = local[i][0] - w / 2, dy = local[i][1] - h / 2;
            truth->corners[i][0] = cx + dx * c - dy * s - 0.5;
            truth->corners[i][1] = cy + dx * s + dy * c - 0.5;
        }
    }
    const Colour& backing = page.whiteBacking ? kWhiteBacking : kBlackBacking;
    const double shadow = page.whiteBacking ? page.shadowMm * px : 0;
    const double runOn = page.runOnMm * px;
    // Each row is backing except where it meets the document, its
    // anti-aliased rim or the shadow band: only that stretch is computed.
    const double reach = std::max(shadow, 0.0) + runOn + page.tabMm * px + 2;
    const double halfW = w / 2 + reach, halfH = h / 2 + reach;
    const double extentX = std::fabs(c) * halfW + std::fabs(s) * halfH;
    for (int32_t y = 0; y < info.height; ++y) {
        uint8_t* row = info.data + static_cast<size_t>(y) * info.stride;
        for (int32_t x = 0; x < info.width; ++x) {
            if (bytes == 1) {
                row[x] = backing.grey;
            } else {
                for (int k = 0; k < 3; ++k) row[3 * x + k] = backing.rgb[k];
            }
        }
        const double dy = y + 0.5 - cy;
        // The columns where the expanded document's rectangle can meet this row.
        double from = cx - extentX, to = cx + extentX;
        if (std::fabs(s) > 1e-12 && std::fabs(c) > 1e-12) {
            // u = dx c + dy s within [-halfW, halfW] and v = -dx s + dy c within [-halfH, halfH].
            const double u0 = (-halfW - dy * s) / c, u1 = (halfW - dy * s) / c;
            const double v0 = (dy * c - halfH) / s, v1 = (dy * c + halfH) / s;
            from = std::max(std::min(u0, u1), std::min(v0, v1)) + cx;
            to = std::min(std::max(u0, u1), std::max(v0, v1)) + cx;
        } else if (std::fabs(dy) > halfH) {
            continue;
        }
        const int32_t x0 = std::max(0, static_cast<int32_t>(std::floor(from)) - 1);
        const int32_t x1 = std::min(info.width, static_cast<int32_t>(std::ceil(to)) + 1);
        const double dx0 = x0 + 0.5 - cx;
        // The point in the unskewed document, pixels from its top-left.
        double u = dx0 * c + dy * s + w / 2;
        double v = -dx0 * s + dy * c + h / 2;
        for (int32_t x = x0; x < x1; ++x, u += c, v -= s) {
            double cover = Cover(std::min(u, w - u)) * Cover(std::min(v, h - v));
            if (cover > 0 && Missing(page, u / px, v / px)) cover = 0;
            if (OnTab(page, u / px, v / px)) cover = 1;
            // Outside: the backing, or the shadow band beside the top or
            // bottom edge, darkest at the edge.
            double outside[3] = {double(backing.rgb[0]), double(backing.rgb[1]), double(backing.rgb[2])};
            double outsideGrey = backing.grey;
            double band = -1;
            const bool along = u >= -runOn && u <= w + runOn;
            if (page.shadowAtBottom && v >= h && v - h < shadow && along) band = v - h;
            if (page.shadowAtTop && v < 0 && -v < shadow && along) band = -v;
            if (band >= 0) {
                const double t = band / shadow;
                for (int k = 0; k < 3; ++k) outside[k] = kShadowDark + (outside[k] - kShadowDark) * t;
                outsideGrey = kShadowDark + (outsideGrey - kShadowDark) * t;
            }
            const Colour& inside = cover > 0 ? DocumentColour(page, u / px, v / px) : kPaper;
            if (bytes == 1) {
                row[x] = static_cast<uint8_t>(inside.grey * cover + outsideGrey * (1 - cover) + 0.5);
            } else {
                for (int k = 0; k < 3; ++k)
                    row[3 * x + k] = static_cast<uint8_t>(inside.rgb[k] * cover + outside[k] * (1 - cover) + 0.5);
            }
        }
    }
    return image;
}

}  // namespace tz4_test
