// Pixel access and drawing into 1-, 8- and 24-bit images: single pixels,
// lines of a width, boxes and circles, clipped pixel by pixel to the image.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "recognition/barimage/BitKernels.h"
#include "recognition/barimage/ImpImage.h"

namespace {

// Reduces all drawing to two writers: plotInside for single pixels in every mode, and drawSpan for
// plain overwriting runs. Circle and the outlined Box are built from Line calls, while a filled
// Box goes to Fill. The value -1 means black and is resolved by blackValue before it reaches a
// writer, because the writers take values literally. Clipping is also done before plotInside,
// which checks no coordinates. Plot and Line call StandAlone before they change pixels, and the
// drawing methods return the image so that calls can be chained.
constexpr int kMaxLineWidth = 118;

// Works on one 8-bit channel. The operands are promoted to int, so modes 3 and 4 stop at the ends
// of the range instead of wrapping: old 200 with b 100 gives 255 in mode 3, and old 50 with b 100
// gives 0 in mode 4. Mode 0 and unlisted modes replace the old value.
inline unsigned char combine(int mode, unsigned char old, unsigned char b) {
    switch (mode) {
        case 1:
            return static_cast<unsigned char>(old & ~b);
        case 2:
            return static_cast<unsigned char>(old ^ b);
        case 3:
            return static_cast<unsigned char>(std::min(old + b, 255));
        case 4:
            return static_cast<unsigned char>(old < b ? 0 : old - b);
        default:
            return b;
    }
}

// One pixel, known to lie inside, value already resolved.
void plotInside(CImpImage& img, LONG x, LONG y, int mode, LONG value) {
    unsigned char* row = img.lp(y);
    if (img.bitcnt == 1) {
        const unsigned char bit = static_cast<unsigned char>(0x80u >> (x & 7));
        unsigned char& byte = row[x >> 3];
        // On 1-bit images mode 2 flips the pixel whatever the value. Mode 0 sets it for a non-zero
        // value, mode 1 clears it for a non-zero value and sets it for 0, and other modes set it.
        if (mode == 2)
            byte ^= bit;
        else if (mode == 0 ? value != 0 : mode == 1 ? value == 0 : true)
            byte |= bit;
        else
            byte &= static_cast<unsigned char>(~bit);
    } else if (img.bitcnt == 8) {
        row[x] = combine(mode, row[x], static_cast<unsigned char>(value));
    } else {
        unsigned char* p = row + 3 * x;
        // The highest of the three colour bytes goes first: 0x112233 is stored as 0x11, 0x22,
        // 0x33. getPix packs them back in the same order.
        p[0] = combine(mode, p[0], static_cast<unsigned char>(value >> 16));
        p[1] = combine(mode, p[1], static_cast<unsigned char>(value >> 8));
        p[2] = combine(mode, p[2], static_cast<unsigned char>(value));
    }
}

// Black is 1 at 1 bit but 0 at 8 and 24 bits. Resolving twice does no harm, since neither result
// is -1; Circle relies on this when it passes its value on to Line.
LONG blackValue(const CImpImage& img, LONG value) {
    if (value != -1) return value;
    return img.bitcnt == 1 ? 1 : 0;
}

// A width-1 mode-0 span along a row (horizontal) or a column, clipped.
void drawSpan(CImpImage& img, bool horizontal, LONG fixed, LONG from, LONG to, LONG value) {
    const LONG limitFixed = horizontal ? img.ysize : img.xsize;
    const LONG limitRun = horizontal ? img.xsize : img.ysize;
    // Rejecting runs that miss the image has to come before the clamping below, which would
    // otherwise pull them onto the border. The caller must pass from <= to.
    if (fixed < 0 || fixed >= limitFixed || to < 0 || from >= limitRun) return;
    from = std::max(from, LONG{0});
    to = std::min(to, limitRun - 1);
    if (!horizontal) {
        for (LONG y = from; y <= to; ++y) plotInside(img, fixed, y, 0, value);
        return;
    }
    unsigned char* row = img.lp(fixed);
    if (img.bitcnt == 1) {
        barimage::FillBits(row, from, to, value != 0);
    } else if (img.bitcnt == 8) {
        std::memset(row + from, static_cast<unsigned char>(value), static_cast<size_t>(to - from + 1));
    } else {
        const unsigned char r = static_cast<unsigned char>(value >> 16), g = static_cast<unsigned char>(value >> 8),
                            b = static_cast<unsigned char>(value);
        for (unsigned char* p = row + 3 * from; p <= row + 3 * to; p += 3) {
            p[0] = r;
            p[1] = g;
            p[2] = b;
        }
    }
}

}  // namespace

int CImpImage::isIn(const POINT& pt) const {
    return pt.x >= 0 && pt.x < xsize && pt.y >= 0 && pt.y < ysize ? 1 : 0;
}

// Outside the image, or without data, the answer is white in the terms of the bit count: 0, 255 or
// 0xFFFFFF. The row pointer is taken only for a pixel inside.
LONG CImpImage::getPix(LONG x, LONG y) const {
    const bool inside = data != nullptr && x >= 0 && x < xsize && y >= 0 && y < ysize;
    const unsigned char* row = inside ? lp(y) : nullptr;
    switch (bitcnt) {
        case 1:
            return inside ? barimage::testBit(row, x) : 0;
        case 8:
            return inside ? row[x] : 255;
        default: {
            if (!inside) return 0xFFFFFF;
            const unsigned char* p = row + 3 * x;
            return static_cast<LONG>(p[0]) << 16 | static_cast<LONG>(p[1]) << 8 | p[2];
        }
    }
}

LONG CImpImage::getPix(const POINT& pt) const {
    return getPix(pt.x, pt.y);
}

// Any pixel that is not pure white counts as plotted, so grey 254 gives 1. Positions outside give
// 0, which agrees with the white that getPix reports there.
int CImpImage::isPlot(LONG x, LONG y) const {
    if (data == nullptr || x < 0 || x >= xsize || y < 0 || y >= ysize) return 0;
    const unsigned char* row = lp(y);
    switch (bitcnt) {
        case 1:
            return barimage::testBit(row, x) ? 1 : 0;
        case 8:
            return row[x] != 255 ? 1 : 0;
        default: {
            const unsigned char* p = row + 3 * x;
            return p[0] != 255 || p[1] != 255 || p[2] != 255 ? 1 : 0;
        }
    }
}

int CImpImage::isPlot(const POINT& pt) const {
    return isPlot(pt.x, pt.y);
}

CImpImage& CImpImage::Plot(LONG x, LONG y, int mode, LONG value) {
    if (data == nullptr) return *this;
    StandAlone(this);
    value = blackValue(*this, value);
    if (x >= 0 && x < xsize && y >= 0 && y < ysize) plotInside(*this, x, y, mode, value);
    return *this;
}

CImpImage& CImpImage::Plot(const POINT& pt, int mode, LONG value) {
    return Plot(pt.x, pt.y, mode, value);
}

CImpImage& CImpImage::setPix(LONG x, LONG y, LONG value) {
    return Plot(x, y, 0, value);
}

CImpImage& CImpImage::setPix(const POINT& pt, LONG value) {
    return Plot(pt.x, pt.y, 0, value);
}

CImpImage& CImpImage::Line(LONG x1, LONG y1, LONG x2, LONG y2, int mode, int width, LONG value) {
    if (width <= 0 || data == nullptr) return *this;
    StandAlone(this);
    width = std::min(width, kMaxLineWidth);
    value = blackValue(*this, value);

    // A tie goes to x. The major axis has the larger distance, so b moves by at most one pixel per
    // step and the line has no gaps.
    const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
    // Walk along the major axis (a) from the end with the smaller coordinate;
    // b is the minor axis.
    LONG a0 = xMajor ? x1 : y1, b0 = xMajor ? y1 : x1;
    LONG a1 = xMajor ? x2 : y2, b1 = xMajor ? y2 : x2;
    // Both coordinates are swapped together. Starting from the smaller end makes a line cover the
    // same pixels whichever end the caller names first.
    if (a1 < a0) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    // drawSpan overwrites and is one pixel thick, so other modes and widths must take the general
    // loop even for straight lines.
    if (b0 == b1 && width == 1 && mode == 0) {
        drawSpan(*this, xMajor, b0, a0, a1, value);
        return *this;
    }
    const LONG diff = a1 - a0;
    const LONG db = std::abs(b1 - b0);
    const LONG step = b1 < b0 ? -1 : 1;
    const LONG limitA = xMajor ? xsize : ysize;
    const LONG limitB = xMajor ? ysize : xsize;
    // The error term starts at half the length so that the steps are spread evenly. From (0,0) to
    // (4,2), diff is 4, db is 2 and e starts at 2, which gives y = 0, 1, 1, 2, 2.
    LONG e = diff / 2;
    LONG b = b0;
    for (LONG a = a0; a <= a1; ++a) {
        // Positions off the major axis are skipped for drawing only; the error term below still
        // advances, so the visible part keeps its true slope.
        if (a >= 0 && a < limitA) {
            // An even width has its extra pixel on the lower-coordinate side: b = 10 with width 4
            // covers 8 to 11, and width 3 covers 9 to 11.
            const LONG bFirst = std::max(b - width / 2, LONG{0});
            const LONG bLast = std::min(b - width / 2 + width - 1, limitB - 1);
            for (LONG bb = bFirst; bb <= bLast; ++bb)
                xMajor ? plotInside(*this, a, bb, mode, value) : plotInside(*this, bb, a, mode, value);
        }
        e += db;
        if (e >= diff && diff > 0) {
            b += step;
            e -= diff;
        }
    }
    return *this;
}

CImpImage& CImpImage::Line(const POINT& p1, const POINT& p2, int mode, int width, LONG value) {
    return Line(p1.x, p1.y, p2.x, p2.y, mode, width, value);
}

CImpImage& CImpImage::Box(const RECT& rect, int mode, int width, LONG value) {
    if (width > 0) {
        Line(rect.left, rect.top, rect.left, rect.bottom, mode, width, value);
        Line(rect.left, rect.bottom, rect.right, rect.bottom, mode, width, value);
        Line(rect.right, rect.bottom, rect.right, rect.top, mode, width, value);
        Line(rect.right, rect.top, rect.left, rect.top, mode, width, value);
        return *this;
    }
    // A width of 0 or less asks for a filled box, for which mode plays no part. A box wholly
    // outside or with crossed edges draws nothing.
    if (data == nullptr || rect.right < 0 || rect.bottom < 0 || rect.left >= xsize || rect.top >= ysize ||
        rect.right < rect.left || rect.bottom < rect.top)
        return *this;
    // Fill does not know -1 as black: on an 8-bit image it would store 255, which is white. The
    // value is therefore resolved first.
    Fill(std::max(rect.left, LONG{0}), std::max(rect.top, LONG{0}), std::min(rect.right, xsize - 1),
         std::min(rect.bottom, ysize - 1), blackValue(*this, value));
    return *this;
}

CImpImage& CImpImage::Circle(LONG cx, LONG cy, LONG r, LONG width, LONG value, double aspect) {
    if (r <= 0 || aspect <= 0.0) return *this;
    value = blackValue(*this, value);
    if (width <= 0) {
        for (LONG i = 0; i <= r; ++i) {
            // Half the chord at distance i from the centre row. With r = 5, i = 3 and aspect 1 it
            // is 4, so 9 pixels are drawn. The aspect stretches the x direction only.
            const LONG h = static_cast<LONG>(std::sqrt(static_cast<double>(r * r - i * i)) * aspect + 0.5);
            Line(cx - h, cy - i, cx + h, cy - i, 0, 1, value);
            Line(cx - h, cy + i, cx + h, cy + i, 0, 1, value);
        }
        return *this;
    }
    const double quarter = std::numbers::pi / 2.0;
    // Number of chords per quarter circle. A chord over angle t leaves the arc by about r * t * t
    // / 8, so t = sqrt(8 / r) keeps it within about one pixel before the aspect is applied. For r
    // = 50 that is 0.4, and 1.571 / 0.4 rounds up to 4 chords.
    const LONG n = static_cast<LONG>(std::ceil(quarter / std::sqrt(8.0 / static_cast<double>(r))));
    const int w = static_cast<int>(std::min(width, static_cast<LONG>(kMaxLineWidth)));
    LONG px = static_cast<LONG>(static_cast<double>(r) * aspect + 0.5), py = 0;
    for (LONG k = 1; k <= n; ++k) {
        const double theta = static_cast<double>(k) * quarter / static_cast<double>(n);
        const LONG qx = static_cast<LONG>(std::cos(theta) * static_cast<double>(r) * aspect + 0.5);
        const LONG qy = static_cast<LONG>(std::sin(theta) * static_cast<double>(r) + 0.5);
        // One quarter is computed and mirrored into the other three.
        Line(cx + px, cy + py, cx + qx, cy + qy, 0, w, value);
        Line(cx - px, cy + py, cx - qx, cy + qy, 0, w, value);
        Line(cx + px, cy - py, cx + qx, cy - qy, 0, w, value);
        Line(cx - px, cy - py, cx - qx, cy - qy, 0, w, value);
        // The next chord starts at the rounded end of this one, so the outline stays closed.
        px = qx;
        py = qy;
    }
    return *this;
}

CImpImage& CImpImage::Circle(const POINT& centre, LONG r, LONG width, LONG value, double aspect) {
    return Circle(centre.x, centre.y, r, width, value, aspect);
}
