/*
 * Maps detected holes from the work image to the output image and paints them over. CoverPHs picks
 * one of four template instances by pixel depth and backing, and CoverHoles then chooses a fill
 * for each hole and hands it to CoverHole, which paints the quadrilateral row by row through
 * PaintSpan. A ring fill is the most frequent coarse colour on a circle around the hole, counted
 * in a histogram that is shared by all holes of a call. Hole records use y = -row, so the signs
 * flip wherever a pixel is addressed. ScaleHolesToOutput has to run first if the holes were
 * measured at another scale.
 */
#include "plugins/OnxipDeskewCropping/gorbcrop/PunchHoleCovering.h"

#include "plugins/OnxipDeskewCropping/gorbcrop/Conversions.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/LineGeometry.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/ScanBuffers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gorbcrop {

namespace {

// Pixels of the image rectangle tested here: the last column and the last
// row are excluded.
inline bool InRect(const WorkImage& image, int32_t x, int32_t row) {
    return x >= 0 && row >= 0 && x < image.width - 1 && row < image.height - 1;
}

// A pixel that shows the backing through a hole: below 192 on a dark
// backing, above 64 on a light one (every byte of a colour pixel).
template <int Bpp, bool Light>
inline bool ShowsBacking(const uint8_t* p) {
    for (int c = 0; c < Bpp; ++c)
        if (Light ? p[c] <= 64 : p[c] >= 192) return false;
    return true;
}

// A ring pixel that does not look like the backing: above 64 (dark
// backing) or below 191 (light backing) in any byte.
template <int Bpp, bool Light>
inline bool CountsOnRing(const uint8_t* p) {
    // This is not the opposite of ShowsBacking: the ranges overlap, and a grey of 100 passes both
    // tests on either backing.
    for (int c = 0; c < Bpp; ++c)
        if (Light ? p[c] < 191 : p[c] > 64) return true;
    return false;
}

// The edge line through two corners (x, row), as y = slope x + intercept
// with y = -row, and the column where it meets a row.
struct EdgeLine {
    double slope, intercept;
    EdgeLine(const Point& a, const Point& b) {
        // The corners must differ in x here, and in y for ColumnAt, or a division by zero results.
        // Corners (0, 10) and (10, 0) give slope 1 and intercept -10, so row 5 is met at column 5.
        slope = static_cast<double>(-a.y + b.y) / (a.x - b.x);
        intercept = -a.y - slope * a.x;
    }
    int32_t ColumnAt(int32_t row) const { return TruncToInt(0.5 + (-row - intercept) / slope); }
};

template <int Bpp, bool Light>
void PaintSpan(WorkImage* image, int32_t row, int32_t from, int32_t to, const uint8_t fill[3]) {
    if (row < 0 || row >= image->height - 1) return;
    from = std::max(from, 0);
    // The last column and row are left alone, as in InRect: in an image 100 pixels wide, painting
    // stops at column 98.
    to = std::min(to, image->width - 2);
    uint8_t* line = image->data + static_cast<ptrdiff_t>(row) * image->stride;
    for (int32_t x = from; x <= to; ++x) {
        uint8_t* p = line + x * Bpp;
        // Pixels unlike the backing inside the quadrilateral, such as paper next to a round hole,
        // keep their value.
        if (ShowsBacking<Bpp, Light>(p)) std::memcpy(p, fill, Bpp);
    }
}

template <int Bpp, bool Light>
void CoverHole(WorkImage* image, const HoleRecord& hole, const uint8_t fill[3]) {
    Point p[4];
    // The y values become rows here. After sorting, the code takes p[0] as top left, p[1] as
    // bottom left, p[2] as bottom right and p[3] as top right.
    for (int32_t k = 0; k < 4; ++k) p[k] = {hole.corners[k][0], -hole.corners[k][1]};
    SortCornerPoints(p);
    // The sloped path needs top and bottom edges that are not horizontal and side edges that are
    // not vertical, since EdgeLine divides by both differences. Everything else is painted as the
    // upright rectangle from p[0] to p[2].
    const bool tilted = !hole.axis.vertical && hole.axis.slope != 0 && p[0].x != p[1].x && p[0].y != p[3].y &&
                        p[2].y != p[1].y && p[3].x != p[2].x;
    if (!tilted) {
        for (int32_t r = p[0].y; r <= p[2].y; ++r) PaintSpan<Bpp, Light>(image, r, p[0].x, p[2].x, fill);
        return;
    }
    const EdgeLine top(p[0], p[3]), left(p[0], p[1]), bottom(p[1], p[2]), right(p[2], p[3]);
    // Paints the rows from up to but not including to, between two edges, clipped to the columns
    // of the outermost corners. The last band therefore adds 1 to reach the lowest corner's row.
    const auto band = [&](int32_t from, int32_t to, const EdgeLine& lo, const EdgeLine& hi, int32_t minX,
                          int32_t maxX) {
        for (int32_t r = from; r < to; ++r)
            PaintSpan<Bpp, Light>(image, r, std::max(lo.ColumnAt(r), minX), std::min(hi.ColumnAt(r), maxX), fill);
    };
    // With y = -row a positive slope means the top edge climbs to the right, so p[3] is the
    // highest corner and p[1] the lowest. The bands change where a row passes the next corner and
    // another edge takes over as left or right limit.
    if (top.slope > 0) {
        band(p[3].y, p[0].y, top, right, p[0].x, p[2].x);
        band(p[0].y, p[2].y, left, right, p[0].x, p[2].x);
        band(p[2].y, p[1].y + 1, left, bottom, p[0].x, p[2].x);
    } else {
        band(p[0].y, p[3].y, left, top, p[1].x, p[3].x);
        band(p[3].y, p[1].y, left, right, p[1].x, p[3].x);
        band(p[1].y, p[2].y + 1, bottom, right, p[1].x, p[3].x);
    }
}

// The mode of the ring's colour classes (the first on ties, 0 when nothing
// was counted).
template <int Bpp, bool Light>
int32_t RingMode(const HoleRecord& hole, const WorkImage& image, uint16_t* histogram) {
    // Each byte is reduced to its upper four bits, giving 16 classes for grey and 16 * 16 * 16 for
    // colour.
    const int32_t bins = Bpp == 3 ? 4096 : 16;
    std::fill(histogram, histogram + bins, uint16_t{0});
    const int64_t dx = static_cast<int64_t>(hole.centreX) - hole.corners[0][0];
    const int64_t dy = static_cast<int64_t>(hole.centreY) - hole.corners[0][1];
    const int32_t radius = TruncToInt(std::sqrt(static_cast<double>(dx * dx + dy * dy)) + 0.5);
    for (int32_t i = -radius; i <= radius; ++i)
        for (int32_t j = -radius; j <= radius; ++j) {
            const auto t = static_cast<int32_t>(std::sqrt(static_cast<float>(i * i + j * j)));
            // Keeps a band about three pixels wide: for radius 10 the truncated distances 9, 10
            // and 11 pass.
            if (std::abs(radius - t) > 1) continue;
            const int32_t x = hole.centreX + j, row = -hole.centreY + i;
            if (!InRect(image, x, row)) continue;
            const uint8_t* p = image.data + static_cast<ptrdiff_t>(row) * image.stride + x * Bpp;
            if (!CountsOnRing<Bpp, Light>(p)) continue;
            // Bytes 200, 100 and 50 reduce to 12, 6 and 3, which gives bin 12 * 256 + 6 * 16 + 3 =
            // 3171.
            const int32_t bin = Bpp == 3 ? (p[0] >> 4) * 256 + (p[1] >> 4) * 16 + (p[2] >> 4) : p[0] >> 4;
            ++histogram[bin];
        }
    int32_t mode = 0;
    for (int32_t b = 1; b < bins; ++b)
        if (histogram[b] > histogram[mode]) mode = b;
    return mode;
}

template <int Bpp, bool Light>
void CoverHoles(WorkImage* image, const HoleList& holes, bool ring) {
    // One block serves all holes, as RingMode clears it on entry. The loop tests the pointer
    // rather than ring, so a null block means the plain fill.
    uint16_t* histogram = ring ? static_cast<uint16_t*>(AllocEngineBlock((Bpp == 3 ? 4096 : 16) * sizeof(uint16_t)))
                               : nullptr;
    const uint8_t plain = Light ? 0 : 255;
    for (const HoleRecord& hole : holes) {
        uint8_t fill[3] = {plain, plain, plain};
        if (histogram) {
            if constexpr (Bpp == 3)
                RingFillColour(hole, *image, histogram, fill);
            else
                fill[0] = RingFillGrey(hole, *image, histogram);
        }
        CoverHole<Bpp, Light>(image, hole, fill);
    }
    FreeEngineBlock(histogram);
}

}  // namespace

void ScaleHolesToOutput(HoleList* holes, int32_t offsetX, int32_t offsetY, double scale) {
    // Scales first and shifts afterwards, so the offsets are in output pixels: with scale 0.5 and
    // offset 10, position 100 becomes 190.
    const auto move = [&](int32_t* x, int32_t* y) {
        *x = TruncToInt(*x / scale - offsetX);
        *y = TruncToInt(*y / scale - offsetY);
    };
    for (HoleRecord& h : *holes) {
        for (auto& corner : h.corners) move(&corner[0], &corner[1]);
        move(&h.centreX, &h.centreY);
        LineRecord& axis = h.axis;
        // Scaling both directions equally keeps the slope, so the axis only has to be laid through
        // the moved centre. The centre must be moved before this.
        if (axis.vertical)
            axis.x = h.centreX;
        else if (axis.slope == 0)
            axis.intercept = h.centreY;
        else
            axis.intercept = h.centreY - axis.slope * h.centreX;
        h.along *= 1 / scale;
        h.across *= 1 / scale;
    }
}

uint8_t RingFillGrey(const HoleRecord& record, const WorkImage& image, uint16_t* histogram) {
    const int32_t mode = Engine().whiteIsZero ? RingMode<1, true>(record, image, histogram)
                                              : RingMode<1, false>(record, image, histogram);
    // Returns the middle of the class: class 12 covers 192 to 207 and gives 200. An empty ring
    // yields class 0 and so 8.
    return static_cast<uint8_t>(mode * 16 + 8);
}

void RingFillColour(const HoleRecord& record, const WorkImage& image, uint16_t* histogram, uint8_t colour[3]) {
    const int32_t mode = Engine().whiteIsZero ? RingMode<3, true>(record, image, histogram)
                                              : RingMode<3, false>(record, image, histogram);
    // Undoes the packing of the bin number: 3171 splits into 12, 6 and 3 and gives 200, 104 and
    // 56.
    colour[0] = static_cast<uint8_t>((mode >> 8) * 16 + 8);
    colour[1] = static_cast<uint8_t>(((mode >> 4) & 15) * 16 + 8);
    colour[2] = static_cast<uint8_t>((mode & 15) * 16 + 8);
}

void CoverHolesGreyDark(WorkImage* image, const HoleList& holes, bool ring) { CoverHoles<1, false>(image, holes, ring); }

void CoverHolesColourDark(WorkImage* image, const HoleList& holes, bool ring) {
    CoverHoles<3, false>(image, holes, ring);
}

void CoverHolesGreyLight(WorkImage* image, const HoleList& holes, bool ring) { CoverHoles<1, true>(image, holes, ring); }

void CoverHolesColourLight(WorkImage* image, const HoleList& holes, bool ring) {
    CoverHoles<3, true>(image, holes, ring);
}

void CoverPHs(WorkImage* image, const HoleList& holes, uint32_t fillColor) {
    const bool ring = fillColor == kFillAroundHole;
    const bool light = Engine().whiteIsZero;
    // Every depth other than 24 is handled as one byte per pixel, so binary images must be
    // expanded before they come here.
    if (image->bitsPerPixel == 24)
        light ? CoverHolesColourLight(image, holes, ring) : CoverHolesColourDark(image, holes, ring);
    else
        light ? CoverHolesGreyLight(image, holes, ring) : CoverHolesGreyDark(image, holes, ring);
}

}  // namespace gorbcrop
