/*
 * Decides which punch holes of a sheet are real by checking each side's candidates against the
 * other side, in both directions. Single holes are tested against the other side's hole records,
 * pattern holes against its pixels. An x position is carried across by mirroring it in the image
 * width and subtracting a learned gap. MatchDuplexHoles fixes the order of the steps, since later
 * ones use lists that earlier ones have shortened. The gaps and the backing flag come from the
 * shared engine state, so they must be set beforehand.
 */
#include "plugins/OnxipDeskewCropping/gorbcrop/DuplexHoleMatching.h"

#include "plugins/OnxipDeskewCropping/gorbcrop/DuplexAlignment.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/LineGeometry.h"

#include <algorithm>
#include <cmath>

namespace gorbcrop {

namespace {

// The gap is in tenths of a millimetre and the result truncates toward zero: 25 tenths at 300 dpi
// is 29.5, giving 29, and -25 gives -29.
int32_t GapToPixels(int32_t tenths, int32_t dpi) { return static_cast<int32_t>(dpi * (tenths / 10.0) / 25.4); }

// Equal x values take the vertical form because the slope would divide by zero.
LineRecord LineThroughPoints(const Point& p, const Point& q) {
    if (p.x == q.x) return VerticalLine(p.x);
    const double slope = static_cast<double>(q.y - p.y) / static_cast<double>(q.x - p.x);
    return SlopedLine(slope, p.y - slope * p.x);
}

// Removes the holes of a single list whose centre is that of a pattern
// hole.
void DropPatternCopies(HoleList* single, const HoleList& pattern) {
    // The centres must be exactly equal; a hole one pixel away stays in the single list and has to
    // be confirmed on its own.
    std::erase_if(*single, [&](const HoleRecord& s) {
        return std::any_of(pattern.begin(), pattern.end(),
                           [&](const HoleRecord& p) { return p.centreX == s.centreX && p.centreY == s.centreY; });
    });
}

// Drops every pattern hole behind which the other image shows paper.
void DropHolesOverPaper(HoleList* pattern, const WorkImage& other, int32_t width, int32_t gapX) {
    std::erase_if(*pattern, [&](const HoleRecord& h) {
        int32_t mirrored[4][2];
        for (int k = 0; k < 4; ++k) {
            // With width 2500 and gap 12, a corner at x 100 lands at 2388.
            mirrored[k][0] = width - h.corners[k][0] - gapX;
            mirrored[k][1] = h.corners[k][1];
        }
        return IsPaperBehindHole(other, mirrored) == 1;
    });
}

}  // namespace

int32_t IsPaperBehindHole(const WorkImage& image, const int32_t corners[4][2]) {
    Point p[4];
    // Corners arrive with y = -row; they are turned into rows for the pixel box, and lineCoords
    // turns them back for the side lines.
    for (int k = 0; k < 4; ++k) p[k] = {corners[k][0], -corners[k][1]};
    SortCornerPoints(p);
    // Sides left, bottom, right, top in line coordinates.
    const auto lineCoords = [](const Point& q) { return Point{q.x, -q.y}; };
    LineRecord sides[4] = {LineThroughPoints(lineCoords(p[0]), lineCoords(p[1])),
                           LineThroughPoints(lineCoords(p[1]), lineCoords(p[2])),
                           LineThroughPoints(lineCoords(p[2]), lineCoords(p[3])),
                           LineThroughPoints(lineCoords(p[3]), lineCoords(p[0]))};
    int32_t x0 = p[0].x, x1 = p[0].x, r0 = p[0].y, r1 = p[0].y;
    for (const Point& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        r0 = std::min(r0, q.y);
        r1 = std::max(r1, q.y);
    }
    // A quadrilateral wholly off the image leaves an empty range here, so no pixel is counted and
    // the answer is 0, which keeps the hole.
    x0 = std::max(x0, 0);
    r0 = std::max(r0, 0);
    x1 = std::min(x1, image.width - 2);
    r1 = std::min(r1, image.height - 2);
    const bool light = Engine().whiteIsZero;
    const int32_t bpp = image.bitsPerPixel == 24 ? 3 : 1;
    int64_t count = 0, paper = 0;
    for (int32_t row = r0; row <= r1; ++row) {
        const uint8_t* line = image.data + static_cast<ptrdiff_t>(row) * image.stride;
        for (int32_t x = x0; x <= x1; ++x) {
            if (!PointInsideSides(sides, x, -row)) continue;
            ++count;
            const uint8_t* px = line + static_cast<ptrdiff_t>(x) * bpp;
            bool isPaper = false;
            // One channel on the paper side of 128 is enough: on a dark backing 10, 10, 200 counts
            // as paper. Raw values are used, not the tone table.
            for (int c = 0; c < bpp; ++c) isPaper = isPaper || (light ? px[c] < 128 : px[c] > 128);
            if (isPaper) ++paper;
        }
    }
    return count != 0 && static_cast<double>(paper) / static_cast<double>(count) >= 0.8 ? 1 : 0;
}

void KeepHolesSeenOnOtherSide(GapSet set, const WorkImage& image, const HoleList& l1, const HoleList& l2,
                              HoleList* own) {
    const DuplexGaps& gaps = Engine().gaps;
    const int32_t dpi = image.xResolution;
    const int32_t gapX = GapToPixels(set == GapSet::AB ? gaps.xAB : gaps.xBA, dpi);
    const int32_t gapY = GapToPixels(set == GapSet::AB ? gaps.yAB : gaps.yBA, dpi);
    HoleList mirrored;
    mirrored.reserve(l1.size() + l2.size());
    for (const HoleList* list : {&l1, &l2})
        for (HoleRecord h : *list) {
            h.centreX = image.width - h.centreX - gapX;
            // The sheet is turned about its vertical axis, so y is shifted but not mirrored.
            h.centreY = h.centreY - gapY;
            mirrored.push_back(h);
        }
    // At 300 dpi the limits are r = 35 and s = 18 pixels. The comparisons are strict, so a rounded
    // distance of 34 passes and 35 fails.
    const auto r = static_cast<int32_t>(dpi * 3 / 25.4 + 0.5);
    const auto s = static_cast<int32_t>(dpi * 1.5 / 25.4 + 0.5);
    std::erase_if(*own, [&](const HoleRecord& g) {
        return std::none_of(mirrored.begin(), mirrored.end(), [&](const HoleRecord& h) {
            const double dx = static_cast<double>(g.centreX) - h.centreX;
            const double dy = static_cast<double>(g.centreY) - h.centreY;
            return static_cast<int32_t>(std::sqrt(dx * dx + dy * dy) + 0.5) < r &&
                   static_cast<int32_t>(std::fabs(g.along - h.along)) < s &&
                   static_cast<int32_t>(std::fabs(g.across - h.across)) < s;
        });
    });
}

void MatchDuplexHoles(const WorkImage& backImage, HoleList* frontSingle, const WorkImage& frontImage,
                      HoleList* frontPattern, HoleList* backSingle, HoleList* backPattern) {
    // Copies must go first: a copy left among the singles could survive there even when its
    // pattern hole is dropped as paper.
    DropPatternCopies(frontSingle, *frontPattern);
    DropPatternCopies(backSingle, *backPattern);
    if (!frontSingle->empty()) KeepHolesSeenOnOtherSide(GapSet::AB, backImage, *backSingle, *backPattern, frontSingle);
    // The front singles are already filtered here, so one refused above cannot confirm a back
    // hole. The pattern lists are still unfiltered and may confirm it.
    if (!backSingle->empty())
        KeepHolesSeenOnOtherSide(GapSet::BA, frontImage, *frontSingle, *frontPattern, backSingle);
    const DuplexGaps& gaps = Engine().gaps;
    DropHolesOverPaper(frontPattern, backImage, backImage.width, GapToPixels(gaps.xAB, frontImage.xResolution));
    DropHolesOverPaper(backPattern, frontImage, frontImage.width, GapToPixels(gaps.xBA, backImage.xResolution));
    frontSingle->insert(frontSingle->end(), frontPattern->begin(), frontPattern->end());
    backSingle->insert(backSingle->end(), backPattern->begin(), backPattern->end());
}

}  // namespace gorbcrop
